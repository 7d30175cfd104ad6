#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"
#include "state/battle_outcomes.h"
#include "state/battle_session.h"

class EnemyWaveSystem;
class FPSPlayer;

// The battle controller of a battle scene. The session record's fields are bound under its
// class-wide names; the record itself lives in state/.
class GameManager : public zx::Component, public BattleOutcomes {
  ZX_COMPONENT(GameManager)
 public:
  static zx::Ref<GameManager> instance;

  // The session's battle table and this handle back to the values at the start of the
  // application (tests, a fresh session).
  static void reset_session();

  void awake() override;
  void on_enable() override;
  void start() override;
  void update() override;

  // Set when the battle is over; nothing fires after it.
  bool GameEndedStopShooting = false;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  zx::Ref<FPSPlayer> MyPlayer;
  std::vector<zx::Ref<zx::Object>> OnEndObjDisable;

  // The generic end path (scene triggers).
  bool game_end_called = false;
  bool is_game_status = false;  // outcome of the first end: true = won
  bool is_game_ended_or_not = false;
  // Survival: the stored record to beat, and the seconds it adds to the countdown.
  int EnemyKillTarget = 0;
  int EnemyKillTarget_TimeOffset = 0;
  zx::Ref<zx::Object> PlayerCanvas;  // hidden during the death replay

  // The death replay: a camera on one attacking enemy glides to its replay point.
  bool AllowMoveDeathCam = false;
  zx::Ref<zx::Object> SelectedEnemy;
  zx::Ref<zx::Object> Cam;
  zx::Ref<zx::Object> target;
  std::vector<zx::Ref<zx::Object>> AttackingEnemies;
  float frames = 20.f;  // replay length in frames
  float time_Fac = 0.1f;
  glm::vec3 InitalPos{0.f};
  glm::vec3 DestPos{0.f};

  // Ends of a battle. Virtual so a test can stand in for the results flow.
  virtual void CallGameWon();
  virtual void CallGameWon_AfterTime(float t);
  virtual void CallGameFail();

  // What the fighting reports.
  void player_died() override { CallGameFail(); }
  void battle_won() override { CallGameWon(); }
  void battle_won_after(float seconds) override;
  bool battle_over() const override { return GameEndedStopShooting; }

  void player_dead();
  void game_lost_called();
  void game_won_called();
  void call_game_end(bool won);
  void send_msg_for_game_end();
  bool is_game_ended() const { return game_end_called; }

  // Every end of a battle goes through here: marks the battle over, then the HUD pays out.
  void end_battle(bool won);
  // The battle is over (won or lost), or the session says so.
  static bool battle_ended();
  // The level starter has put the player back: the next death is handled again.
  void death_handled() { handling_death_ = false; }
  bool handling_death() const { return handling_death_; }

 private:
  void find_links();
  void start_replay();
  void end_replay();
  zx::Object* replay_subject() const;
  bool subject_alive() const;
  float replay_frames() const;
  bool handling_death_ = false;
  int replay_step_ = 0;
  bool replay_set_view_ = false;
  bool view_before_replay_ = false;
};
