#include "battle/battle_registration.h"

#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/MissileMovement.h"
#include "battle/PlayerTimer.h"
#include "battle/air_strike_movement.h"
#include "battle/game_starter.h"
#include "battle/store_item_controller.h"

void register_battle_components(zx::Registry& r) {
  r.add<GameManager>();
  r.add<InGameGUI>();
  r.add<game_starter>();
  r.add<store_item_controller>();
  r.add<air_strike_movement>();
  r.add<MissileMovement>();
  r.add<PlayerTimer>();
}
