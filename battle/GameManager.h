#pragma once

#include "battle/battle_mode.h"
#include "platform/scene/describe.h"

class EnemyWaveSystem;
class FPSPlayer;

// The battle controller of a battle scene. Its class-wide fields are the session record of
// the running battle and outlive every scene.
class GameManager : public zx::Component {
  ZX_COMPONENT(GameManager)
 public:
  static bool victory;
  static float SensitivityNew;
  static int EnemiesTdm;
  static int SoldiersKilledByPlayerTDM;
  static int ModeNum;  // EnemyType
  static int weapon_upgrade_no;
  static int level_no;
  static int humvee_destroyed;
  static int heli_destroyed;
  static int soldier_killed;
  static int player_killed;
  static bool waves_completed;
  static int head_shot_count;
  static bool game_end_bool;
  static int MapSelected;
  static float PlayerSpeed;
  static zx::Ref<GameManager> instance;

  // Back to the values at the start of the application (tests, a fresh session).
  static void reset_session();

  void awake() override;

  // The mode of this battle, decided when the controller is created.
  BattleMode battle_mode = BattleMode::Campaign;
  bool mode_decided = false;

  // Set when the battle is over; nothing fires after it.
  bool GameEndedStopShooting = false;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  zx::Ref<FPSPlayer> MyPlayer;
  std::vector<zx::Ref<zx::Object>> OnEndObjDisable;

  // Ends of a battle. Virtual so a test can stand in for the results flow.
  virtual void CallGameWon();
  virtual void CallGameWon_AfterTime(float t);
  virtual void CallGameFail();
};
