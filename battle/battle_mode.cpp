/*
 * Tells which mode the battle is in: the GameManager's answer once it has decided, otherwise one
 * worked out afresh, where a nonzero ModeNum outranks the profile's survival flag and a missing
 * profile means Campaign.
 */
#include "battle/battle_mode.h"

#include "battle/GameManager.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

BattleMode decide_battle_mode(const zx::World& world) {
  if (GameManager::ModeNum != 0) return BattleMode::TeamDeathmatch;
  const zx::ProfileStore* profile = world.profile();
  if (profile && profile->get_int(keys::kSurvivalMode, 0) == 1) return BattleMode::Survival;
  return BattleMode::Campaign;
}

BattleMode battle_mode(const zx::World& world) {
  if (GameManager* gm = GameManager::instance.get(); gm && gm->mode_decided) return gm->battle_mode;
  return decide_battle_mode(world);
}
