// Campaign and survival battles in scene "1": waves, victory, deaths, replays and respawns.

#include <algorithm>

#include <glm/glm.hpp>

#include "battle_flow_fixture.h"
#include "player/CameraControl.h"
#include "player/PlayerCharacter.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

namespace battle_flow {
namespace {

using BattleFlowCampaign = BattleFlow;

// The distance is absolute, in world units, and a distance equal to eps still passes. Checks on
// the moving replay camera pass 1e-2f, because its position builds up over several frames.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  return glm::distance(a, b) <= eps;
}

// The life count goes through the profile hook because launch() runs that hook before it loads the
// scene, so the battle starts with it. A level left out is 1.
Launch with_lives(int lives, int level = 1) {
  return {.level = level,
          .profile = [lives](zx::ProfileStore& p) { p.set_int(keys::kPlayerLives, lives); }};
}

TEST_F(BattleFlowCampaign, WavesFollowThePlayerAndTheLastOneEndsInVictoryAfterThePose) {
  launch();
  press_start();
  step(10);
  // WaveSpawned counts the waves brought out so far, so the second wave, at count 2, has its
  // settings at index 1.
  ASSERT_EQ(waves().WaveSpawned, 1);
  ASSERT_EQ(living_enemies().size(), 2u);

  // The player has walked to another spawning point when the first wave falls.
  const auto& points = starter().SpawningPoints;
  // The remainder keeps the index inside the list: with 8 points and a start at 6, (6 + 5) % 8
  // gives 3. It differs from the starting point unless the list holds exactly 1 or 5 points.
  const size_t other = (static_cast<size_t>(starter().PlayerSpawnedPoint) + 5) % points.size();
  const glm::vec3 here = points[other]->transform().position() + glm::vec3(0, 1, 0);
  player().transform().set_position(here);
  // No frame runs between moving the player and measuring, so `here` is still where the player
  // stands. kill_all() walks a list copied beforehand, so soldiers who appear when the last one
  // falls are left alive for the checks.
  kill_all();
  ASSERT_EQ(waves().WaveSpawned, 2);
  const auto second = living_enemies();
  ASSERT_EQ(second.size(), 2u);
  const float min = waves().MinDistEnemiesFromPlayer[1], max = waves().MaxDistEnemiesFromPlayer[1];
  for (zx::Object* e : second) {
    const float d = glm::distance(e->transform().position(), here);
    EXPECT_GE(d, min);
    EXPECT_LE(d, max);
    EXPECT_TRUE(e->get_component<AI>()->IsAllowToAttack) << "later waves attack at once";
  }
  EXPECT_FALSE(battle_session().victory);

  // Every wave of the level before the last leaves the battle going.
  const int wave_count = static_cast<int>(waves().MyLevels[1].NumOfWaves.size());
  ASSERT_GE(wave_count, 2);
  // Each kill_all() must bring the next wave within the call, which raises the count. With three
  // waves the loop starts at 2, kills the second wave, sees the count reach 3 and leaves with the
  // last wave still standing.
  while (waves().WaveSpawned < wave_count) {
    kill_all();
    EXPECT_FALSE(battle_session().victory) << "after wave " << waves().WaveSpawned - 1;
  }
  // Victory is set in the session within this call, before any frame runs. The HUD learns of it
  // only after the pose, as the timing below shows.
  kill_all();
  EXPECT_TRUE(battle_session().victory);
  auto* character = player().object().get_component<PlayerCharacter>();
  ASSERT_NE(character, nullptr);
  // Waits at most 120 frames, two seconds, for the pose. The loop stops on the frame that shows
  // it, so the times below count from there.
  int frames = 0;
  while (!character->posing() && frames++ < 120) step();
  ASSERT_TRUE(character->posing());
  EXPECT_TRUE(manager().GameEndedStopShooting);
  // 36 frames without the end on the HUD, then 9 more with it: the end must arrive between 0.6 and
  // 0.75 seconds into the pose.
  step_seconds(0.6f);
  EXPECT_FALSE(hud().is_game_ended);
  step_seconds(0.15f);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_TRUE(hud().game_status);
}

// The profile is written once a frame at most, plus once for a pay-out, which is on disk for
// any other reader of the file as soon as the frame that paid it has run.
TEST_F(BattleFlowCampaign, ProfileWritesCommitOnceAFrameAndThePayOutAtOnce) {
  launch();
  const int coins = profile().get_int(keys::kTotalCoins);
  press_start();
  step(10);
  // Ten rounds are a ceiling, so a level that never reaches victory fails the assertion below
  // instead of looping on.
  for (int wave = 0; wave < 10 && !battle_session().victory; ++wave) {
    kill_all();
    step();
  }
  ASSERT_TRUE(battle_session().victory);
  // Keeps the largest number of commits seen in a single frame. Watching stops with the frame that
  // raises the coins, or after 600 frames.
  long long most = 0;
  for (int frames = 0; profile().get_int(keys::kTotalCoins) == coins && frames < 600; ++frames) {
    const long long before = profile().commits();
    step();
    most = std::max(most, profile().commits() - before);
  }
  ASSERT_GT(profile().get_int(keys::kTotalCoins), coins);
  EXPECT_LE(most, 2);
  EXPECT_EQ(profile().pending_writes(), 0u);
  // A second store opened on the same path has to read the file, so it would miss coins held only
  // in the first store's memory.
  EXPECT_EQ(zx::ProfileStore(profile().path()).get_int(keys::kTotalCoins),
            profile().get_int(keys::kTotalCoins));
}

TEST_F(BattleFlowCampaign, DeathWithALifeLeftPlaysTwentyFramesOfReplayThenRespawnsTwoSecondsLater) {
  launch(with_lives(2));
  press_start();
  step(10);
  zx::Object& attacker = *living_enemies().at(1);
  attacker.get_component<AI>()->AmAttacking = true;
  // Both ends of the glide are read before the damage, while nothing has moved. InitalPos and
  // DestPos are then compared with them without a frame in between.
  const glm::vec3 cam_start = player().StartingPointforDeathCam->transform().position();
  const glm::vec3 replay_point =
      attacker.get_component<AI>()->PlayerDeathCamTargetPoint->transform().position();

  // One hit large enough to kill. The whole reaction happens inside this call: the life is taken,
  // the subject chosen, the camera switched and the soldiers stopped.
  player().ApplyDamage(1e6f);
  EXPECT_EQ(player().MyLifes, 1);
  ASSERT_TRUE(manager().AllowMoveDeathCam);
  EXPECT_EQ(manager().SelectedEnemy.get(), &attacker);
  zx::Object& cam = *manager().Cam;
  EXPECT_EQ(&cam, player().MyDeathReplyCam.get());
  EXPECT_TRUE(cam.active_self());
  EXPECT_EQ(cam.transform().parent(), nullptr) << "it follows the attacker without riding on it";
  EXPECT_TRUE(near(manager().InitalPos, cam_start));
  EXPECT_TRUE(near(manager().DestPos, replay_point));
  EXPECT_TRUE(player().CameraControlComponent->thirdPersonActive);
  EXPECT_FALSE(hud().GamePlayCanvas->active_self());
  for (zx::Object* e : living_enemies()) EXPECT_FALSE(e->get_component<AI>()->IsAllowToAttack);

  // A second report of the same death changes nothing.
  manager().CallGameFail();
  EXPECT_EQ(player().MyLifes, 1);

  // Ten of twenty frames is half the way, hence the mix at 0.5: the glide is linear.
  step(10);
  EXPECT_TRUE(near(cam.transform().position(), glm::mix(cam_start, replay_point, 0.5f), 1e-2f));
  step(10);
  // After frame 20 the camera has arrived but the replay is still on. Frame 21 closes it, and only
  // then is the death counted in player_killed.
  EXPECT_TRUE(manager().AllowMoveDeathCam);
  EXPECT_TRUE(near(cam.transform().position(), replay_point, 1e-2f));
  EXPECT_EQ(battle_session().player_killed, 0);
  step();
  EXPECT_FALSE(manager().AllowMoveDeathCam);
  EXPECT_EQ(cam.transform().parent(), nullptr);
  // Back in the view the player had before dying: third person, as the battle began.
  EXPECT_TRUE(player().CameraControlComponent->thirdPersonActive);
  EXPECT_EQ(battle_session().player_killed, 1);

  // 114 frames still dead, then 12 more and alive: the respawn falls around frame 120, counted
  // from the end of the replay.
  step_seconds(1.9f);
  EXPECT_TRUE(player().dead());
  step_seconds(0.2f);
  EXPECT_FALSE(player().dead());
  // The index is read after the respawn, so the check holds whichever point was picked.
  const zx::Object& point = *starter().SpawningPoints.at(starter().PlayerSpawnedPoint);
  EXPECT_TRUE(near(starter().Player->transform().position(), point.transform().position()));
  EXPECT_TRUE(hud().GamePlayCanvas->active_self());
  for (zx::Object* e : living_enemies()) EXPECT_TRUE(e->get_component<AI>()->IsAllowToAttack);
  EXPECT_FALSE(hud().is_game_ended);

  // Once back, the next death is handled again.
  step(5);
  player().ApplyDamage(1e6f);
  EXPECT_EQ(player().MyLifes, 0);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_FALSE(hud().game_status);
}

TEST_F(BattleFlowCampaign, RespawnWaitingWhenTheBattleEndsLeavesThePlayerDown) {
  launch(with_lives(2));
  press_start();
  step(10);
  living_enemies().at(0)->get_component<AI>()->AmAttacking = true;
  player().ApplyDamage(1e6f);
  // 20 frames of glide and one to close it leave the test four frames into the two-second wait for
  // the respawn.
  step(25);
  ASSERT_FALSE(manager().AllowMoveDeathCam);
  ASSERT_EQ(battle_session().player_killed, 1);
  const glm::vec3 rig = starter().Player->transform().position();
  manager().CallGameWon();
  // 150 frames outlast the 120-frame wait, so a respawn that survived the victory would show up
  // here.
  step_seconds(2.5f);
  EXPECT_TRUE(player().dead());
  EXPECT_TRUE(near(starter().Player->transform().position(), rig));
  for (zx::Object* e : living_enemies()) EXPECT_FALSE(e->get_component<AI>()->IsAllowToAttack);
}

TEST_F(BattleFlowCampaign, DeathOnTheLastLifeLosesAtOnceWithoutReplayOrRespawn) {
  // No life count is written, and the test relies on that meaning a single life.
  launch();
  press_start();
  step(10);
  living_enemies().at(0)->get_component<AI>()->AmAttacking = true;
  player().ApplyDamage(1e6f);
  EXPECT_FALSE(manager().AllowMoveDeathCam);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_FALSE(hud().game_status);
  EXPECT_TRUE(manager().GameEndedStopShooting);
  for (zx::Object* e : living_enemies()) EXPECT_FALSE(e->get_component<AI>()->IsAllowToAttack);
  // Longer than a glide and a respawn wait together, so neither can start late without being
  // noticed.
  step_seconds(3.f);
  EXPECT_EQ(battle_session().player_killed, 0);
  EXPECT_TRUE(player().dead());
}

// Who the replay films when nobody attacks, when the subject falls, and a bad frame count.
TEST_F(BattleFlowCampaign, ReplayFindsAnotherSubjectOrRespawnsAtOnce) {
  {
    SCOPED_TRACE("nobody attacking: the nearest living soldier");
    // Each block launches again, which replaces the engine and resets the session, so nothing
    // carries over from the block before.
    launch(with_lives(3));
    press_start();
    step(10);
    zx::Object* nearest = nullptr;
    for (zx::Object* e : living_enemies())
      if (!nearest ||
          glm::distance(e->transform().position(), player().transform().position()) <
              glm::distance(nearest->transform().position(), player().transform().position()))
        nearest = e;
    player().ApplyDamage(1e6f);
    EXPECT_TRUE(manager().AllowMoveDeathCam);
    EXPECT_EQ(manager().SelectedEnemy.get(), nearest);
  }
  {
    SCOPED_TRACE("the subject is killed during the glide");
    launch(with_lives(3));
    press_start();
    step(10);
    zx::Object& attacker = *living_enemies().at(0);
    attacker.get_component<AI>()->AmAttacking = true;
    player().ApplyDamage(1e6f);
    step(5);
    ASSERT_TRUE(manager().AllowMoveDeathCam);
    kill(attacker);
    // One frame is enough to notice the fallen subject. The rest of the 20-frame glide is dropped,
    // yet the death still counts.
    step();
    EXPECT_FALSE(manager().AllowMoveDeathCam);
    EXPECT_EQ(manager().Cam->transform().parent(), nullptr);
    EXPECT_EQ(battle_session().player_killed, 1);
  }
  {
    SCOPED_TRACE("the subject's body is removed during the glide");
    launch(with_lives(3));
    press_start();
    step(10);
    zx::Object& attacker = *living_enemies().at(0);
    attacker.get_component<AI>()->AmAttacking = true;
    player().ApplyDamage(1e6f);
    step(5);
    // Here the object itself goes away, so the replay loses its subject altogether instead of
    // finding it dead.
    world().destroy(attacker);
    step();
    EXPECT_FALSE(manager().AllowMoveDeathCam);
    ASSERT_TRUE(manager().Cam) << "the replay camera outlives its subject";
    step_seconds(2.1f);
    EXPECT_FALSE(player().dead());
    // The next death is filmed again.
    living_enemies().at(0)->get_component<AI>()->AmAttacking = true;
    player().ApplyDamage(1e6f);
    EXPECT_TRUE(manager().AllowMoveDeathCam);
  }
  {
    SCOPED_TRACE("no soldier left at all: back without a glide");
    launch(with_lives(3));
    press_start();
    step(10);
    // The soldiers are destroyed and not killed, because killing a whole wave would bring the next
    // one and give the replay a subject.
    for (const auto& e : waves().EnemySpawned) world().destroy(*e);
    step();
    player().ApplyDamage(1e6f);
    EXPECT_FALSE(manager().AllowMoveDeathCam);
    EXPECT_EQ(battle_session().player_killed, 1);
    step_seconds(2.1f);
    EXPECT_FALSE(player().dead());
  }
  {
    SCOPED_TRACE("a frame count below one glides in one frame");
    launch(with_lives(3));
    press_start();
    step(10);
    // Set after launch(), since the manager comes with the scene that launch() loads.
    manager().frames = 0.f;
    living_enemies().at(0)->get_component<AI>()->AmAttacking = true;
    player().ApplyDamage(1e6f);
    // The order is that of a full glide: one frame to arrive with the replay still on, the next to
    // close it.
    step();
    EXPECT_TRUE(manager().AllowMoveDeathCam);
    EXPECT_TRUE(near(manager().Cam->transform().position(), manager().DestPos, 1e-2f));
    step();
    EXPECT_FALSE(manager().AllowMoveDeathCam);
  }
}

TEST_F(BattleFlowCampaign, SurvivalRefillsTwoOrThreeOnFreeRoutesAndIsNeverLostByDying) {
  launch({.profile = [](zx::ProfileStore& p) { p.set_int(keys::kSurvivalMode, 1); }});
  press_start();
  tap("HUD/MissionPanel/Close");
  step(10);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    kill_all();
    const auto fresh = living_enemies();
    ASSERT_GE(fresh.size(), 2u);
    ASSERT_LE(fresh.size(), 3u);
    // The total covers the current batch only: after a batch of three and then one of two it must
    // read 2, not 5.
    EXPECT_EQ(waves().TotalEnemiesSpawned, static_cast<int>(fresh.size()));
    // A set drops repeats, so two soldiers sharing a route would make it smaller than the batch.
    // The target check also ensures that the route points back at its own soldier.
    std::set<const WaypointGroup*> routes;
    for (zx::Object* e : fresh) {
      const WaypointGroup* route = e->get_component<AI>()->waypointGroup.get();
      ASSERT_NE(route, nullptr);
      EXPECT_EQ(route->target.get(), e);
      routes.insert(route);
    }
    EXPECT_EQ(routes.size(), fresh.size());
    step();
  }
  EXPECT_FALSE(battle_session().victory);

  player().ApplyDamage(1e6f);
  // Back at full health at once; the hunters may well hit it again in the seconds after.
  EXPECT_EQ(player().hitPoints, player().maximumHitPoints);
  // Even an outright report of failure must be ignored in survival. The three seconds after it
  // would reveal a delayed end, and the life count stays at 1.
  manager().CallGameFail();
  step_seconds(3.f);
  EXPECT_FALSE(hud().is_game_ended);
  EXPECT_FALSE(manager().GameEndedStopShooting);
  EXPECT_GT(player().hitPoints, 0.f);
  EXPECT_EQ(player().MyLifes, 1);
}

}  // namespace
}  // namespace battle_flow
