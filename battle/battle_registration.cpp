/*
 * Adds the battle's component types to the registry and installs three lookups through which other
 * code reaches the GameManager, the HUD and the level. The lookups read the instances when called,
 * so they follow whichever controller is current.
 */
#include "battle/battle_registration.h"

#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/MissileMovement.h"
#include "battle/PlayerTimer.h"
#include "battle/air_strike_movement.h"
#include "battle/game_starter.h"
#include "battle/get_ammo_offer.h"
#include "battle/store_item_controller.h"
#include "state/battle_outcomes.h"

namespace {

template <class T>
zx::Ref<BattleOutcomes> outcomes_of(const zx::Ref<T>& handle) {
  // Rewraps the handle as its BattleOutcomes base with the same anchor; a handle whose object is
  // gone gives an empty one.
  T* t = handle.get();
  return t ? zx::Ref<BattleOutcomes>(t, t->anchor()) : zx::Ref<BattleOutcomes>();
}

// The starter is found through the HUD, so the result is empty if either is absent.
zx::Ref<LevelLayout> level_of_hud() {
  InGameGUI* hud = InGameGUI::instance.get();
  game_starter* starter = hud ? hud->StarterScript.get() : nullptr;
  return starter ? zx::Ref<LevelLayout>(starter, starter->anchor()) : zx::Ref<LevelLayout>();
}

}  // namespace

void register_battle_components(zx::Registry& r) {
  r.add<GameManager>();
  r.add<InGameGUI>();
  r.add<game_starter>();
  r.add<store_item_controller>();
  r.add<air_strike_movement>();
  r.add<MissileMovement>();
  r.add<PlayerTimer>();
  r.add<get_ammo_offer>();
  // The fighting reaches the battle's single controllers through these.
  set_battle_answerers({[] { return outcomes_of(GameManager::instance); },
                        [] { return outcomes_of(InGameGUI::instance); }, level_of_hud});
}
