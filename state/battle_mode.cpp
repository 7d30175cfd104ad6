/*
 * Answers which mode a battle runs in, preferring the one fixed in the session.
 */
#include "state/battle_mode.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

BattleMode decide_battle_mode(const zx::World& world) {
  if (battle_session().ModeNum != 0) return BattleMode::TeamDeathmatch;
  const zx::ProfileStore* profile = world.profile();
  // Reached only when ModeNum is 0, so a stored survival choice cannot override team deathmatch.
  if (profile && profile->get_int(keys::kSurvivalMode, 0) == 1) return BattleMode::Survival;
  return BattleMode::Campaign;
}

BattleMode battle_mode(const zx::World& world) {
  const BattleSession& s = battle_session();
  if (s.mode_decided_by) return s.decided_mode;
  return decide_battle_mode(world);
}
