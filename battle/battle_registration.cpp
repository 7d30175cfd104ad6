#include "battle/battle_registration.h"

#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/game_starter.h"

void register_battle_components(zx::Registry& r) {
  r.add<GameManager>();
  r.add<InGameGUI>();
  r.add<game_starter>();
}
