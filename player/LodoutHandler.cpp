#include "player/LodoutHandler.h"

void LodoutHandler::describe(zx::Describe<LodoutHandler>& d) {
  d.field("PlayerCanGetDamage", &LodoutHandler::PlayerCanGetDamage)
      .field("TimerForLoadOut", &LodoutHandler::TimerForLoadOut);
}
