/*
 * Keeps the one session, built on first use, and records the mode with its controller.
 */
#include "state/battle_session.h"

BattleSession& battle_session() {
  static BattleSession session;
  return session;
}

void BattleSession::decide_mode(const zx::World& world, zx::Component& controller) {
  decided_mode = decide_battle_mode(world);
  mode_decided_by = controller.ref();
}
