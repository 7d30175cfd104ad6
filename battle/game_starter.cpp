#include "battle/game_starter.h"

void game_starter::describe(zx::Describe<game_starter>& d) {
  d.field("SpawningPoints", &game_starter::SpawningPoints)
      .op("CompanionDiedTdm", &game_starter::CompanionDiedTdm);
}

void game_starter::CompanionDiedTdm() {}
