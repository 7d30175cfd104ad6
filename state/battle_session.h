#pragma once

#include "platform/core/component.h"
#include "state/battle_mode.h"

namespace zx {
class World;
}

// The battle controller's class-wide table (`GameManager`): the running battle and the
// choices that lead to it.
struct BattleTable {
  bool victory = false;
  float SensitivityNew = 0.f;
  int EnemiesTdm = 40;
  int SoldiersKilledByPlayerTDM = 0;
  int ModeNum = 0;  // EnemyType
  int weapon_upgrade_no = 0;
  int level_no = 1;
  int humvee_destroyed = 0;
  int heli_destroyed = 0;
  int soldier_killed = 0;
  int player_killed = 0;
  bool waves_completed = false;
  int head_shot_count = 0;
  bool game_end_bool = false;
  int MapSelected = 0;
  float PlayerSpeed = 19.f;
  // The HUD's class-wide flag (`InGameGUI.agent_arrive_or_not`): a mission's escort has
  // been sent for.
  bool agent_arrive_or_not = false;

  // The mode of the open battle, decided when its controller is created; it holds while
  // that controller lives.
  BattleMode decided_mode = BattleMode::Campaign;
  zx::Ref<zx::Component> mode_decided_by;
};

// The settings holder's class-wide table (`GameManager1`).
struct SettingsTable {
  bool isMusicMute = false;
  bool isSoundMute = false;
  float music_volume = 0.f;
  float sound_volume = 0.f;
  float PLayerSen = 0.f;
  bool make_weapon_selection = false;
};

// The session record: what outlives every scene and what every component of one may read.
// `GameManager` and `GameManager1` bind its fields under their class-wide names, so scenes
// and scripts address them as before.
struct BattleSession : BattleTable, SettingsTable {
  void decide_mode(const zx::World& world, zx::Component& controller);
  // Each table back to its values at the start of the application (tests, a fresh session).
  void reset_battle() { static_cast<BattleTable&>(*this) = BattleTable(); }
  void reset_settings() { static_cast<SettingsTable&>(*this) = SettingsTable(); }
};

// The one session record of the application.
BattleSession& battle_session();
