#include "battle/GameManager.h"

#include "enemies/EnemyWaveSystem.h"
#include "player/FPSPlayer.h"

bool GameManager::victory = false;
float GameManager::SensitivityNew = 0.f;
int GameManager::EnemiesTdm = 40;
int GameManager::SoldiersKilledByPlayerTDM = 0;
int GameManager::ModeNum = 0;
int GameManager::weapon_upgrade_no = 0;
int GameManager::level_no = 1;
int GameManager::humvee_destroyed = 0;
int GameManager::heli_destroyed = 0;
int GameManager::soldier_killed = 0;
int GameManager::player_killed = 0;
bool GameManager::waves_completed = false;
int GameManager::head_shot_count = 0;
bool GameManager::game_end_bool = false;
int GameManager::MapSelected = 0;
float GameManager::PlayerSpeed = 19.f;
zx::Ref<GameManager> GameManager::instance;

void GameManager::reset_session() {
  victory = false;
  SensitivityNew = 0.f;
  EnemiesTdm = 40;
  SoldiersKilledByPlayerTDM = 0;
  ModeNum = 0;
  weapon_upgrade_no = 0;
  level_no = 1;
  humvee_destroyed = 0;
  heli_destroyed = 0;
  soldier_killed = 0;
  player_killed = 0;
  waves_completed = false;
  head_shot_count = 0;
  game_end_bool = false;
  MapSelected = 0;
  PlayerSpeed = 19.f;
  instance.reset();
}

void GameManager::describe(zx::Describe<GameManager>& d) {
  d.static_field("victory", &victory)
      .static_field("SensitivityNew", &SensitivityNew)
      .static_field("EnemiesTdm", &EnemiesTdm)
      .static_field("SoldiersKilledByPlayerTDM", &SoldiersKilledByPlayerTDM)
      .static_field("ModeNum", &ModeNum)
      .static_field("weapon_upgrade_no", &weapon_upgrade_no)
      .static_field("level_no", &level_no)
      .static_field("humvee_destroyed", &humvee_destroyed)
      .static_field("heli_destroyed", &heli_destroyed)
      .static_field("soldier_killed", &soldier_killed)
      .static_field("player_killed", &player_killed)
      .static_field("waves_completed", &waves_completed)
      .static_field("head_shot_count", &head_shot_count)
      .static_field("game_end_bool", &game_end_bool)
      .static_field("MapSelected", &MapSelected)
      .static_field("PlayerSpeed", &PlayerSpeed)
      .static_field("instance", &instance)
      .field("GameEndedStopShooting", &GameManager::GameEndedStopShooting)
      .field("WaveSystem", &GameManager::WaveSystem)
      .field("MyPlayer", &GameManager::MyPlayer)
      .field("OnEndObjDisable", &GameManager::OnEndObjDisable)
      .op("CallGameWon", &GameManager::CallGameWon)
      .op("CallGameWon_AfterTime", &GameManager::CallGameWon_AfterTime)
      .op("CallGameFail", &GameManager::CallGameFail);
}

void GameManager::awake() {
  instance = zx::ref_to(*this);
  battle_mode = decide_battle_mode(world());
  mode_decided = true;
}

void GameManager::CallGameWon() {}

void GameManager::CallGameWon_AfterTime(float t) {
  for (auto& o : OnEndObjDisable)
    if (o) o->set_active(false);
  invoke("CallGameWon", t);
}

void GameManager::CallGameFail() {}
