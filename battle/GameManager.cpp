/*
 * Runs a battle from its reset to its end. A death reported through CallGameFail() either ends the
 * battle or starts a replay, in which update() glides a camera towards an enemy's replay point,
 * and end_replay() then has the level starter bring the player back. Ends reach the HUD in two
 * ways: directly from end_battle(), and by a delayed message from call_game_end(), which scene
 * triggers can also cause. Counters and outcome flags live in the shared battle session, so
 * awake(), on_enable() and start() must clear them before fighting begins.
 */
#include "battle/GameManager.h"

#include <algorithm>
#include <limits>

#include "battle/InGameGUI.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "state/battle_mode.h"
#include "state/profile_keys.h"

namespace {

// Seconds between the generic end and the message that tells the HUD.
constexpr float kEndMessageDelay = 0.4f;
// Lifts the camera's aim 2 units above the subject's own position.
const glm::vec3 kReplayLookOffset{0.f, 2.f, 0.f};

// An enemy without a CharacterDamage component counts as alive. With one, it must be neither
// flagged dead nor at 0 hit points or below.
bool enemy_alive(const zx::Object& enemy) {
  if (enemy.destroyed()) return false;
  const auto* health = enemy.get_component<CharacterDamage>();
  return !health || (!health->dead && health->hitPoints > 0.f);
}

zx::Object* replay_point(const zx::Object& enemy) {
  const AI* ai = enemy.get_component<AI>();
  return ai ? ai->PlayerDeathCamTargetPoint.get() : nullptr;
}

// The handle is tested first because the two other checks dereference it.
bool replay_candidate(const zx::Ref<zx::Object>& enemy) {
  return enemy && enemy_alive(*enemy) && replay_point(*enemy);
}

}  // namespace

zx::Ref<GameManager> GameManager::instance;

void GameManager::reset_session() {
  battle_session().reset_battle();
  instance.reset();
}

void GameManager::describe(zx::Describe<GameManager>& d) {
  // The static fields are bound to addresses inside the session record, so that record must stay
  // in place for as long as the description is used.
  BattleSession& s = battle_session();
  d.static_field("victory", &s.victory)
      .static_field("SensitivityNew", &s.SensitivityNew)
      .static_field("EnemiesTdm", &s.EnemiesTdm)
      .static_field("SoldiersKilledByPlayerTDM", &s.SoldiersKilledByPlayerTDM)
      .static_field("ModeNum", &s.ModeNum)
      .static_field("weapon_upgrade_no", &s.weapon_upgrade_no)
      .static_field("level_no", &s.level_no)
      .static_field("humvee_destroyed", &s.humvee_destroyed)
      .static_field("heli_destroyed", &s.heli_destroyed)
      .static_field("soldier_killed", &s.soldier_killed)
      .static_field("player_killed", &s.player_killed)
      .static_field("waves_completed", &s.waves_completed)
      .static_field("head_shot_count", &s.head_shot_count)
      .static_field("game_end_bool", &s.game_end_bool)
      .static_field("MapSelected", &s.MapSelected)
      .static_field("PlayerSpeed", &s.PlayerSpeed)
      .static_field("instance", &instance)
      .field("GameEndedStopShooting", &GameManager::GameEndedStopShooting)
      .field("WaveSystem", &GameManager::WaveSystem)
      .field("MyPlayer", &GameManager::MyPlayer)
      .field("OnEndObjDisable", &GameManager::OnEndObjDisable)
      .field("game_end_called", &GameManager::game_end_called)
      .field("is_game_status", &GameManager::is_game_status)
      .field("is_game_ended_or_not", &GameManager::is_game_ended_or_not)
      .field("EnemyKillTarget", &GameManager::EnemyKillTarget)
      .field("EnemyKillTarget_TimeOffset", &GameManager::EnemyKillTarget_TimeOffset)
      .field("PlayerCanvas", &GameManager::PlayerCanvas)
      .field("AllowMoveDeathCam", &GameManager::AllowMoveDeathCam)
      .field("SelectedEnemy", &GameManager::SelectedEnemy)
      .field("Cam", &GameManager::Cam)
      .field("target", &GameManager::target)
      .field("AttackingEnemies", &GameManager::AttackingEnemies)
      .field("frames", &GameManager::frames)
      .field("time_Fac", &GameManager::time_Fac)
      .field("InitalPos", &GameManager::InitalPos)
      .field("DestPos", &GameManager::DestPos)
      .op("CallGameWon", &GameManager::CallGameWon)
      .op("CallGameWon_AfterTime", &GameManager::CallGameWon_AfterTime)
      .op("CallGameFail", &GameManager::CallGameFail)
      .op("player_dead", &GameManager::player_dead)
      .op("game_lost_called", &GameManager::game_lost_called)
      .op("game_won_called", &GameManager::game_won_called)
      .op("send_msg_for_game_end", &GameManager::send_msg_for_game_end);
}

void GameManager::awake() {
  instance = zx::ref_to(*this);
  BattleSession& s = battle_session();
  // The mode is decided here, before start() and before any death, since CallGameFail() branches
  // on it.
  s.decide_mode(world(), *this);
  s.game_end_bool = false;
  s.victory = false;
  const zx::ProfileStore* profile = world().profile();
  EnemyKillTarget = profile ? profile->get_int(keys::kSurvivalHighScore, 0) : 0;
  const bool offset = profile && profile->get_int(keys::kAllowTimeOffset, 0) == 1;
  // Integer division comes first, so only full tens count: a record of 37 gives 3 * 20 = 60, and a
  // record below 10 gives 0.
  EnemyKillTarget_TimeOffset = offset ? EnemyKillTarget / 10 * 20 : 0;
}

// Reopens the battle for shooting and zeroes the kill counters; start() repeats the counters and
// adds vehicles, head shots and waves.
void GameManager::on_enable() {
  GameEndedStopShooting = false;
  BattleSession& s = battle_session();
  s.SoldiersKilledByPlayerTDM = 0;
  s.soldier_killed = 0;
  s.player_killed = 0;
}

void GameManager::start() {
  find_links();
  BattleSession& s = battle_session();
  s.victory = false;
  s.SoldiersKilledByPlayerTDM = 0;
  s.soldier_killed = 0;
  s.player_killed = 0;
  s.humvee_destroyed = 0;
  s.heli_destroyed = 0;
  s.head_shot_count = 0;
  s.waves_completed = false;
}

// The HUD template cannot point into the scene, so what it leaves empty is found here.
void GameManager::find_links() {
  // Fills only links that are still empty, so it can run again on a death and pick up a player or
  // spawner that was absent at start().
  if (!WaveSystem) WaveSystem = EnemyWaveSystem::instance;
  if (!MyPlayer) MyPlayer = FPSPlayer::instance;
  if (!PlayerCanvas)
    if (InGameGUI* gui = object().get_component<InGameGUI>()) PlayerCanvas = gui->GamePlayCanvas;
}

bool GameManager::battle_ended() {
  // The leading :: selects the free function; without it this member would call itself without
  // end.
  return ::battle_ended();
}

void GameManager::end_battle(bool won) {
  // Marked before the HUD is told, so anything the HUD starts already sees the battle as over. The
  // HUD on this object is preferred to the global one.
  GameEndedStopShooting = true;
  InGameGUI* gui = object().get_component<InGameGUI>();
  if (!gui) gui = InGameGUI::instance.get();
  if (gui) gui->game_is_ended(won);
}

// The real ends also take the generic end path, which has the voice line said.
void GameManager::CallGameWon() {
  end_battle(true);
  game_won_called();
}

void GameManager::CallGameWon_AfterTime(float t) {
  for (auto& o : OnEndObjDisable)
    if (o) o->set_active(false);
  // Invoked by its described name, so the "CallGameWon" entry in describe() must keep matching.
  invoke("CallGameWon", t);
}

void GameManager::battle_won_after(float seconds) {
  CallGameWon_AfterTime(seconds);
  // Shooting stops at once, although the win itself arrives only after the delay.
  GameEndedStopShooting = true;
}

// A survival death never ends the battle: the player kit puts the robot back itself.
void GameManager::CallGameFail() {
  // After the end nothing more is lost or counted.
  if (handling_death_ || battle_mode(world()) == BattleMode::Survival || battle_ended()) return;
  // Stays set until death_handled(), so several hits reported for one death cost a single life.
  // After a lost battle this class leaves it set.
  handling_death_ = true;
  find_links();
  if (MyPlayer) MyPlayer->MyLifes -= 1;
  const float f = replay_frames();
  if (battle_mode(world()) == BattleMode::TeamDeathmatch) {
    // Lives are not tested in this mode, so a death leads to a replay and not to defeat. The list
    // is emptied so that attackers from an earlier death are not filmed.
    AttackingEnemies.clear();
  } else {
    // A missing player counts as having no lives left. With 3 lives, the first two deaths go on to
    // the replay and the third ends the battle.
    if (!MyPlayer || MyPlayer->MyLifes <= 0) {
      if (WaveSystem) WaveSystem->StopAllEnemies();
      end_battle(false);
      player_dead();
      return;
    }
    if (WaveSystem) WaveSystem->StopAllEnemies();
  }
  if (PlayerCanvas) PlayerCanvas->set_active(false);
  time_Fac = 1.f / f;
  if (WaveSystem) AttackingEnemies = WaveSystem->GiveAttackingEnemies();
  start_replay();
}

float GameManager::replay_frames() const {
  // At least one step, which keeps the divisions by this value away from zero.
  return std::max(frames, 1.f);
}

// A random attacker that can be filmed; with none attacking, the nearest living soldier
// with a replay point.
zx::Object* GameManager::replay_subject() const {
  // Filtered before the draw, so the random pick cannot land on a dead enemy or on one without a
  // replay point.
  std::vector<zx::Object*> attackers;
  for (const auto& e : AttackingEnemies)
    if (replay_candidate(e)) attackers.push_back(e.get());
  if (!attackers.empty())
    return attackers[static_cast<size_t>(
        world().random().range(0, static_cast<int>(attackers.size())))];
  if (!WaveSystem) return nullptr;
  const glm::vec3 from = MyPlayer ? MyPlayer->transform().position() : transform().position();
  zx::Object* nearest = nullptr;
  // Starting at the largest float lets the first candidate win; on equal distances the earlier one
  // is kept.
  float best = std::numeric_limits<float>::max();
  for (const auto& e : WaveSystem->EnemySpawned) {
    if (!replay_candidate(e)) continue;
    const float d = glm::distance(e->transform().position(), from);
    if (d < best) best = d, nearest = e.get();
  }
  return nearest;
}

void GameManager::start_replay() {
  zx::Object* subject = replay_subject();
  zx::Object* cam = MyPlayer ? MyPlayer->MyDeathReplyCam.get() : nullptr;
  if (!subject || !cam) {
    // Nothing to film: the player comes back without the glide.
    SelectedEnemy.reset();
    end_replay();
    return;
  }
  SelectedEnemy = subject->ref();
  target = replay_point(*subject)->ref();
  Cam = cam->ref();
  if (CameraControl* control = MyPlayer->CameraControlComponent.get()) {
    // Remembered only when there is a camera control to change; replay_set_view_ tells
    // end_replay() that there is a view to restore.
    view_before_replay_ = control->thirdPersonActive;
    replay_set_view_ = true;
    control->thirdPersonActive = true;
  }
  cam->set_active(true);
  if (zx::Object* start = MyPlayer->StartingPointforDeathCam.get())
    cam->transform().set_position(start->transform().position());
  // The camera follows the subject without riding on it, so a subject removed mid-glide
  // cannot take the player's replay camera with it.
  cam->transform().set_parent(nullptr);
  // Read after the camera has been moved to its starting point, otherwise the glide would begin at
  // its old place.
  InitalPos = cam->transform().position();
  DestPos = target->transform().position();
  replay_step_ = 1;
  time_Fac = 1.f / replay_frames();
  // Set last: from here on update() drives the camera, and it needs the fields above.
  AllowMoveDeathCam = true;
}

// Also covers a lost camera, which lets update() use Cam without a further test.
bool GameManager::subject_alive() const {
  return SelectedEnemy && enemy_alive(*SelectedEnemy) && Cam;
}

void GameManager::update() {
  if (!AllowMoveDeathCam) return;
  // A subject killed mid-glide (its body is removed later) ends the replay at once.
  if (!subject_alive()) {
    end_replay();
    return;
  }
  // Follows a moving target; if the target is gone, the last known destination is kept.
  if (target) DestPos = target->transform().position();
  if (time_Fac <= 1.f) {
    // With 20 frames the factor runs 0.05, 0.10 and so on to 1, which is 20 moves. The next update
    // finds 1.05 and ends the replay. Steps are counted as whole numbers so that rounding does not
    // build up.
    Cam->transform().set_position(zx::lerp(InitalPos, DestPos, std::clamp(time_Fac, 0.f, 1.f)));
    ++replay_step_;
    time_Fac = static_cast<float>(replay_step_) / replay_frames();
  } else {
    end_replay();
  }
  if (Cam && SelectedEnemy)
    Cam->transform().look_at(SelectedEnemy->transform().position() + kReplayLookOffset);
}

void GameManager::end_replay() {
  AllowMoveDeathCam = false;
  // The player comes back in the view they had: the battle is played in third person, and
  // a death does not switch it to first.
  if (MyPlayer && replay_set_view_)
    if (CameraControl* control = MyPlayer->CameraControlComponent.get())
      control->thirdPersonActive = view_before_replay_;
  // Cleared so that a later replay without a camera control does not restore an outdated view.
  replay_set_view_ = false;
  game_starter* starter = nullptr;
  if (InGameGUI* gui = object().get_component<InGameGUI>()) starter = gui->StarterScript.get();
  if (!starter && InGameGUI::instance) starter = InGameGUI::instance->StarterScript.get();
  if (!starter) starter = world().find_object_of_type<game_starter>();
  // The routine is started on the starter, not on this object. The starter is looked for on this
  // object's HUD, then on the global HUD, then in the whole scene.
  if (starter) starter->start_routine(starter->RespawPlayer());
}

void GameManager::player_dead() {
  // Takes the generic end as a loss, but unlike game_lost_called() leaves the session's
  // game_end_bool as it is.
  call_game_end(false);
}

void GameManager::game_lost_called() {
  battle_session().game_end_bool = true;
  call_game_end(false);
}

void GameManager::game_won_called() {
  battle_session().game_end_bool = true;
  call_game_end(true);
}

// Only the first end counts: a later, opposite report must not flip the voice line or the
// outcome the HUD is sent.
void GameManager::call_game_end(bool won) {
  is_game_ended_or_not = true;
  if (game_end_called) return;
  game_end_called = true;
  is_game_status = won;
  GameEndedStopShooting = true;
  // Sent later by name, so the outcome is kept in is_game_status until then.
  invoke("send_msg_for_game_end", kEndMessageDelay);
  if (zx::Object* voice = world().find_with_tag("interactive_sound"))
    voice->send_message(is_game_status ? "play_mission_accomplished" : "play_generic_mission_fail");
}

void GameManager::send_msg_for_game_end() {
  // Arrives at InGameGUI::game_is_ended(). After end_battle() the HUD has already been told and
  // ignores this; after a bare scene trigger it is what starts the pay-out.
  object().send_message("game_is_ended", is_game_status);
}
