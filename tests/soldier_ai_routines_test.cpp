// A soldier's timed routines in the arena: the shooting cycle, chasing and turning, patrols,
// a soldier off the navigation mesh, companions' commands and soldiers that leave the battle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/NPCAttack.h"
#include "enemies/WaypointGroup.h"
#include "platform/anim/animator.h"
#include "soldier_test_scene.h"
#include "state/battle_session.h"

namespace soldier_test {
namespace {

// One sixtieth of a second, about 0.0167 s. The shooting test allows this much slack because it
// sees a change only once a whole step has run, and the turning test passes it to the world as the
// length of a step.
constexpr float kFrame = 1.f / 60;
// The lane z = -25 is clear of every obstacle of the arena from x = -29 to x = 16.
constexpr glm::vec3 kLaneSoldier{-15.f, 0.f, -25.f};
constexpr float kFacingEast = 90.f;

// Fixture for behaviour that unfolds over time. Tests set up a soldier, step the world until a
// moment or a condition is reached, then compare its public state with what the routine should
// have done by then.
class SoldierRoutines : public SoldierScene {
 protected:
  float now() { return static_cast<float>(world().time().time()); }
  // Runs whole steps until the clock reaches or passes the end, so the wait can overshoot by up to
  // one step. It relies on step() moving the world's clock forward.
  void run_for(float seconds) {
    const float until = now() + seconds;
    while (now() < until) step();
  }
  // The component is dereferenced without a check, so the soldier's template must carry an
  // NPCAttack.
  static NPCAttack& gun(AI& ai) { return *ai.object().get_component<NPCAttack>(); }
  static int anim_state(AI& ai) { return ai.AnimatorComponent->get_int("AnimState"); }
  // Height is removed from the direction to the point, so a target above or below adds no angle.
  // The soldier's own forward is left as it is, so a tilt of its body would still count.
  static float horizontal_angle(const AI& ai, glm::vec3 point) {
    glm::vec3 to = point - ai.transform().position();
    to.y = 0.f;
    return zx::angle_between(ai.transform().forward(), to);
  }
  // A soldier that shoots without spread at a player straight ahead.
  AI& gunner(float distance) {
    // Yaw 90 faces +x, and the player is placed along +x, so the soldier has no turn to make
    // before its first shot.
    make_player(kLaneSoldier + glm::vec3(distance, 0.f, 0.f));
    AI& ai = spawn("soldier", kLaneSoldier, kFacingEast);
    ai.IsAllowToAttack = true;
    ai.standWatch = true;
    gun(ai).inaccuracy = 0.f;
    return ai;
  }
};

// Follows attackFinished from step to step: a change to false opens a cycle and a change back to
// true closes it. The shot between them shows as a change of attackTime.
TEST_F(SoldierRoutines, ShootingCycleWaitsFiresAndRecovers) {
  AI& ai = gunner(8.f);
  struct Cycle {
    // A negative time marks a phase that has not been seen yet.
    float began = -1.f, fired = -1.f, ended = -1.f;
  };
  std::vector<Cycle> cycles;
  bool was_shooting = false;
  float last_attack_time = ai.attackTime;
  // Four cycles must begin, so that the first three are complete. The 30 s limit ends the loop
  // when the soldier stops shooting, and the size check after it then fails.
  while (cycles.size() < 4 && now() < 30.f) {
    step();
    if (!ai.attackFinished && !was_shooting) {
      cycles.push_back({now()});
      EXPECT_EQ(anim_state(ai), 3);
      EXPECT_TRUE(ai.AmAttacking);
    }
    if (ai.attackTime != last_attack_time) {
      last_attack_time = ai.attackTime;
      ASSERT_FALSE(cycles.empty());
      // The test takes attackTime to be two seconds past the shot: a value of 7.0 puts the shot at
      // 5.0.
      cycles.back().fired = ai.attackTime - 2.f;
    }
    if (ai.attackFinished && was_shooting) {
      cycles.back().ended = now();
      EXPECT_EQ(anim_state(ai), 0);
    }
    // Updated after both checks above, because they compare this step's state with the last one's.
    was_shooting = !ai.attackFinished;
  }
  ASSERT_EQ(cycles.size(), 4u);
  EXPECT_GE(gun(ai).shotsFired, 1);
  // Recovery lasts at least the shoot delay plus the shot's duration, and at most 0.75 s more.
  const float lo = ai.delayShootTime + ai.shotDuration, hi = lo + 0.75f;
  // Stops one short of the end: the loop above leaves as soon as the fourth cycle begins, so that
  // one has no end time.
  for (size_t i = 0; i + 1 < cycles.size(); ++i) {
    SCOPED_TRACE(i);
    const Cycle& c = cycles[i];
    EXPECT_NEAR(c.fired - c.began, 0.35f, kFrame + 1e-3f);
    // The end is read after a step and can be seen up to a frame late, so the upper bound gets a
    // frame of slack and the lower bound just a rounding margin.
    EXPECT_GE(c.ended - c.fired, lo - 1e-3f);
    EXPECT_LE(c.ended - c.fired, hi + kFrame + 1e-3f);
  }
}

TEST_F(SoldierRoutines, AStoppedSoldierNeverFiresTheQueuedShot) {
  AI& ai = gunner(8.f);
  while (ai.attackFinished && now() < 10.f) step();
  ASSERT_FALSE(ai.attackFinished) << "a cycle began";
  // Permission is withdrawn after the cycle has begun but before the shot, which comes about 0.35
  // s later. The waiting routine has to notice the change itself.
  ai.IsAllowToAttack = false;
  run_for(4.f);
  EXPECT_EQ(gun(ai).shotsFired, 0);
  // attackTime holds -16 as long as no shot has been fired.
  EXPECT_FLOAT_EQ(ai.attackTime, -16.f);
  EXPECT_TRUE(ai.isenemyfound);
  EXPECT_EQ(ai.target, FPSPlayer::instance->object().ref()) << "it keeps trying";
  ai.IsAllowToAttack = true;
  // The window has to fit exactly one shot: none or two would both fail the check.
  run_for(1.5f);
  EXPECT_EQ(gun(ai).shotsFired, 1);
}

TEST_F(SoldierRoutines, ChasesBeyondShootRangeAndTurnsBeforeFiring) {
  struct Case {
    std::string name;
    float distance;
    float offDegrees;
    bool moves;
  };
  const Case cases[] = {
      {"straight ahead at 15.5", 15.5f, 0.f, true},
      {"at 10, five degrees off", 10.f, 5.f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float off = glm::radians(c.offDegrees);
    // The offset swings from +x towards +z. At 10 units and 5 degrees the player stands about 9.96
    // along x and 0.87 along z from the soldier.
    const glm::vec3 at = kLaneSoldier + c.distance * glm::vec3(std::cos(off), 0.f, std::sin(off));
    FPSPlayer& player = make_player(at);
    AI& ai = spawn("soldier", kLaneSoldier, kFacingEast);
    ai.IsAllowToAttack = true;
    ai.standWatch = true;
    gun(ai).inaccuracy = 0.f;
    // The loop ends on the step of the first shot, so the distance and angle below are those at
    // the moment of firing.
    const float until = now() + 15.f;
    while (gun(ai).shotsFired == 0 && now() < until) step();
    ASSERT_EQ(gun(ai).shotsFired, 1);
    const float d = glm::distance(ai.transform().position(), at);
    EXPECT_LT(d, ai.shootRange + 0.2f) << "no shot from beyond the shoot range";
    // A shift of up to 0.3 units still counts as standing still.
    EXPECT_EQ(glm::distance(ai.transform().position(), kLaneSoldier) > 0.3f, c.moves);
    EXPECT_LT(horizontal_angle(ai, at), ai.shootAngle);
    world().destroy(ai.object());
    world().destroy(player.object());
    // The static reference is cleared by hand so that the next case starts with its own player
    // alone.
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(SoldierRoutines, AHunterRunsForThePlayerBeyondItsSightAndKeepsHim) {
  FPSPlayer& player = make_player({0.f, 0.f, 20.f});
  AI& ai = spawn("soldier", {20.f, 0.f, -25.f});
  ai.huntPlayer = true;
  const float start = glm::distance(ai.transform().position(), player.transform().position());
  // Guards the setup: the two stand about 49 units apart, the root of 20² + 45².
  ASSERT_GT(start, 45.f);
  run_for(6.f);
  EXPECT_EQ(ai.factionNum, 2);
  EXPECT_EQ(ai.target, player.object().ref());
  EXPECT_LT(glm::distance(ai.transform().position(), player.transform().position()), start - 15.f);
}

TEST_F(SoldierRoutines, TurnsTowardPointsOnSharedAxesWithinTheFrame) {
  struct Case {
    std::string name;
    glm::vec3 offset;
    // Length of a world step in seconds. The half-second case shows that one large step does not
    // swing the soldier past the point.
    float frame;
  };
  const Case cases[] = {
      {"same x, behind", {0.f, 0.f, -6.f}, kFrame},
      {"same z, to the left", {-6.f, 0.f, 0.f}, kFrame},
      {"same z, to the right, one long frame", {6.f, 0.f, 0.f}, 0.5f},
      {"diagonal", {4.f, 0.f, 4.f}, kFrame},
  };
  const glm::vec3 post{-20.f, 0.f, -20.f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI& ai = spawn("soldier", post);
    step(3);
    // The soldier's own routines could turn it as well, so they are stopped and the turn under
    // test runs alone.
    ai.stop_all_routines();
    ai.start_routine(ai.RotateTowards(post + c.offset, 20.f, 2.f, false));
    // Ends when the routine clears turning, or after 60 steps if it never does.
    for (int i = 0; i < 60 && ai.turning; ++i) world().step(c.frame);
    EXPECT_LT(horizontal_angle(ai, post + c.offset), 1.f);
    const glm::vec3 f = ai.transform().forward();
    EXPECT_NEAR(f.y, 0.f, 1e-4f) << "turns about the vertical only";
    world().destroy(ai.object());
    step();
  }
  // A point right where the soldier stands gives no direction: the turn ends at once.
  AI& ai = spawn("soldier", post, 30.f);
  step(3);
  ai.stop_all_routines();
  const glm::quat before = ai.transform().rotation();
  ai.start_routine(ai.RotateTowards(ai.transform().position(), 20.f, 2.f, false));
  // No step runs between the start and this check, so the routine has to finish within
  // start_routine itself.
  EXPECT_FALSE(ai.turning);
  EXPECT_LT(zx::angle_between(ai.transform().rotation(), before), 1e-3f);
}

// Adds a route and a recorder of headings, so a patrol can be checked as a list of waypoint
// indices.
class SoldierPatrols : public SoldierRoutines {
 protected:
  // Three waypoints six units apart along z = -20.
  WaypointGroup& route() {
    zx::Object& r = world().create_object("Route");
    auto* group = r.add_component<WaypointGroup>();
    for (float x : {-22.f, -16.f, -10.f}) {
      zx::Object& wp = world().create_object("WP", &r.transform());
      wp.transform().set_position({x, 0.f, -20.f});
      // The order of this list gives the indices the tests use: x = -22 is 0, -16 is 1 and -10 is
      // 2.
      group->wayPoints.push_back(wp.ref());
    }
    return *group;
  }
  // Gives -1 for a waypoint outside the group, which walk() leaves out of its record.
  static int index_of(const WaypointGroup& g, const zx::Ref<zx::Object>& wp) {
    for (size_t i = 0; i < g.wayPoints.size(); ++i)
      if (g.wayPoints[i] == wp) return static_cast<int>(i);
    return -1;
  }
  // The waypoints the soldier heads for, in order, over `seconds`.
  std::vector<int> walk(AI& ai, const WaypointGroup& g, float seconds) {
    std::vector<int> order;
    const float until = now() + seconds;
    while (now() < until) {
      step();
      const int i = index_of(g, ai.curWayPoint);
      // Repeats in a row are dropped, so readings of 0, 0, 1, 1, 2 become 0, 1, 2. Going back to
      // an earlier waypoint is still recorded.
      if (i >= 0 && (order.empty() || order.back() != i)) order.push_back(i);
    }
    return order;
  }
};

TEST_F(SoldierPatrols, WalksTheRouteBackAndForth) {
  WaypointGroup& g = route();
  AI& ai = spawn("soldier", {-22.f, 0.f, -24.f});
  ai.waypointGroup = zx::ref_to(g);
  // The sixth heading is set after 4 + 4 × 6 = 28 units of walking, about 7 s at 4 units a second,
  // which leaves room for pauses within the 20 s.
  ai.walkSpeed = 4.f;
  const std::vector<int> order = walk(ai, g, 20.f);
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6),
            (std::vector<int>{0, 1, 2, 1, 0, 1}));
}

TEST_F(SoldierPatrols, PatrolOnceStandsWatchAtTheLastWaypoint) {
  WaypointGroup& g = route();
  AI& ai = spawn("soldier", {-22.f, 0.f, -24.f});
  ai.waypointGroup = zx::ref_to(g);
  ai.walkSpeed = 4.f;
  ai.patrolOnce = true;
  // The whole list is compared here, so a turn back towards waypoint 1 would fail.
  EXPECT_EQ(walk(ai, g, 20.f), (std::vector<int>{0, 1, 2}));
  const glm::vec3 last = g.wayPoints[2]->transform().position();
  EXPECT_EQ(ai.startPosition, last);
  EXPECT_LT(glm::distance(ai.transform().position(), last), ai.pickNextDestDist + 0.5f);
  // Checks the position again later, to tell a soldier that stays from one that was just passing.
  run_for(3.f);
  EXPECT_LT(glm::distance(ai.transform().position(), last), ai.pickNextDestDist + 0.5f);
}

TEST_F(SoldierRoutines, ASoldierOffTheMeshStaysIdle) {
  // Outside the arena's walls, where there is no ground and no navigation mesh.
  const glm::vec3 outside{0.f, 0.f, 45.f};
  // The player is two units away, so distance cannot be what keeps the soldier idle.
  make_player(outside + glm::vec3(0.f, 0.f, 2.f));
  AI& ai = spawn("soldier", outside);
  ai.IsAllowToAttack = true;
  run_for(1.f);
  EXPECT_EQ(world().scheduler().count_for(ai), 0u) << "no routine runs";
  // Makes the player's weapon look as if it had just fired, which the idle soldier must not hear.
  weapon_->lastFireTime = now();
  run_for(2.f);
  EXPECT_FALSE(ai.heardPlayer);
  EXPECT_FALSE(ai.target);
  EXPECT_EQ(gun(ai).shotsFired, 0);
  EXPECT_EQ(anim_state(ai), 0);
  // Exact equality: the soldier must not even sink, though there is no ground under it.
  EXPECT_EQ(ai.transform().position(), outside);
}

TEST_F(SoldierRoutines, ACompanionFollowsAndStaysOnCommand) {
  FPSPlayer& player = make_player({-10.f, 0.f, -20.f});
  AI& mate = spawn("companion", {-22.f, 0.f, -24.f});
  auto to_player = [&] {
    return glm::distance(mate.transform().position(), player.transform().position());
  };
  run_for(6.f);
  EXPECT_LT(to_player(), mate.pickNextDestDist + 0.5f) << "it follows";

  run_for(1.f);
  mate.CommandNPC();
  EXPECT_FALSE(mate.followPlayer);
  EXPECT_TRUE(mate.vocalFx->is_playing()) << "a stay line";
  const glm::vec3 post = mate.transform().position();
  EXPECT_EQ(mate.startPosition, post);
  // Moves the player ten units away. A companion that was still following would leave its post by
  // more than the half unit allowed.
  player.transform().set_position({-10.f, 0.f, -10.f});
  run_for(4.f);
  EXPECT_LT(glm::distance(mate.transform().position(), post), 0.5f) << "it stays";

  mate.CommandNPC();
  EXPECT_TRUE(mate.followPlayer);
  run_for(6.f);
  EXPECT_LT(to_player(), mate.pickNextDestDist + 0.5f) << "it follows again";
}

TEST_F(SoldierRoutines, ThirtyFourQuickCommandsPlayTheJoke) {
  make_player({-10.f, 0.f, -20.f});
  AI& mate = spawn("companion", {-14.f, 0.f, -20.f});
  run_for(1.f);
  const float before = mate.jokePlaying;
  // A negative start value cannot be mistaken for the clock time that the joke writes later.
  ASSERT_LT(before, 0.f);
  for (int i = 1; i <= 33; ++i) {
    mate.CommandNPC();
    // Six steps are about 0.1 s, so the 33 commands take some 3.3 s and still count as one quick
    // run.
    step(6);
  }
  EXPECT_EQ(mate.jokePlaying, before) << "33 commands are still counted";
  EXPECT_EQ(mate.jokeCount, 33);
  mate.CommandNPC();
  // No step follows the 34th command, so the recorded time must equal the present one.
  EXPECT_FLOAT_EQ(mate.jokePlaying, now());
  EXPECT_EQ(mate.jokeCount, 0);
}

TEST_F(SoldierRoutines, ASoldierThatLeavesTheBattleLeavesTheWaveRight) {
  struct Case {
    std::string name;
    int inWave;
    bool waveEnds;
  };
  for (const Case& c : {Case{"one of two", 2, false}, Case{"the last of the last wave", 1, true}}) {
    SCOPED_TRACE(c.name);
    // Victory and kill counts live in the session, so the first case would otherwise show through
    // in the second.
    GameManager::reset_session();
    RecordingWaveSystem& waves = make_wave_system();
    EnemyWaveSystem::instance = zx::ref_to(waves);
    AI& ai = spawn("soldier", {-20.f, 0.f, -20.f});
    // With a chance of 0 the soldier takes itself out of the battle within the next two steps.
    ai.randomSpawnChance = 0.f;
    waves.EnemySpawned.push_back(ai.object().ref());
    // Set by hand, whatever the list holds. From 2 the count falls to 1 and the battle goes on;
    // from 1 it falls to 0 and brings victory.
    waves.TotalEnemiesSpawned = c.inWave;
    const zx::Ref<AI> gone = zx::ref_to(ai);
    step(2);
    EXPECT_FALSE(gone) << "destroyed";
    EXPECT_TRUE(registry_->Npcs.empty());
    EXPECT_EQ(waves.TotalEnemiesSpawned, c.inWave - 1);
    EXPECT_EQ(waves.deaths, 0);
    EXPECT_EQ(battle_session().soldier_killed, 0) << "no kill counted";
    EXPECT_EQ(battle_session().victory, c.waveEnds) << "the wave system goes on";
    world().destroy(waves.object());
    EnemyWaveSystem::instance.reset();
    step();
  }
}

}  // namespace
}  // namespace soldier_test
