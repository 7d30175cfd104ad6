// Hunting soldiers of the real battle scene against a player who stands still: held back
// behind the start panel and while paused, blind in their first second, then they find the
// player on the navigation mesh, see him and shoot.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "battle_flow_fixture.h"
#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "enemies/WaypointGroup.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace battle_flow {
namespace {

class SoldiersInBattle : public BattleFlow {
 protected:
  int shots_fired() {
    int shots = 0;
    for (zx::Object* e : living_enemies())
      if (NPCAttack* gun = e->get_component_in_children<NPCAttack>()) shots += gun->shotsFired;
    return shots;
  }
  // A lane of the chosen environment clear of every obstacle from 6 m behind to 31 m in front
  // of its start, at a soldier's eye height, looking along +x.
  std::optional<glm::vec3> clear_lane() {
    zx::Physics& physics = *world().service<zx::Physics>();
    const zx::LayerMask solid = zx::LayerMask::of({0});
    for (float z = -30.f; z <= 30.f; z += 2.5f)
      for (float x = -30.f; x <= 0.f; x += 2.5f) {
        const glm::vec3 eye(x, 1.6f, z);
        if (!physics.raycast(eye, {1, 0, 0}, 32.f, solid, zx::QueryTriggers::Ignore) &&
            !physics.raycast(eye, {-1, 0, 0}, 6.f, solid, zx::QueryTriggers::Ignore) &&
            !physics.raycast(eye + glm::vec3(0, -0.8f, 0), {1, 0, 0}, 32.f, solid,
                             zx::QueryTriggers::Ignore))
          return glm::vec3(x, 0.f, z);
      }
    return std::nullopt;
  }
  // The battle started, the wave's soldiers gone (they would walk into the lane), and one
  // soldier at the start of a clear lane looking along it, its routines stopped so each case
  // drives its senses by hand.
  void lane_soldier(std::optional<glm::vec3>& lane, AI*& soldier) {
    launch();
    press_start();
    step(5);
    for (const auto& e : waves().EnemySpawned)
      if (e) world().destroy(*e);
    step();
    lane = clear_lane();
    ASSERT_TRUE(lane) << "the battle scene has no open lane to test sight in";
    zx::Object* o = world().scenes().instantiate(zx::TemplateRef{"soldier"}, *lane,
                                                 zx::from_euler({0.f, 90.f, 0.f}));
    ASSERT_NE(o, nullptr);
    soldier = o->get_component<AI>();
    step(3);
    soldier->stop_all_routines();
  }
  // A soldier standing watch at the start of the lane, allowed to shoot without spread at the
  // player `distance` ahead, who can take any number of hits.
  AI& gunner_in_lane(const glm::vec3& lane, float distance) {
    player().hitPoints = player().maximumHitPoints = 1e9f;
    player().object().transform().set_position(lane + glm::vec3(distance, 1, 0));
    zx::Object* o = world().scenes().instantiate(zx::TemplateRef{"soldier"}, lane,
                                                 zx::from_euler({0.f, 90.f, 0.f}));
    AI& ai = *o->get_component<AI>();
    ai.IsAllowToAttack = true;
    ai.standWatch = true;
    o->get_component<NPCAttack>()->inaccuracy = 0.f;
    return ai;
  }
  float nearest_enemy() {
    float best = 1e9f;
    for (zx::Object* e : living_enemies())
      best =
          std::min(best, glm::distance(e->transform().position(), player().transform().position()));
    return best;
  }
};

TEST_F(SoldiersInBattle, TheyHoldBackUntilTheStartThenComeSeeAndShootAStandingPlayer) {
  launch();
  ASSERT_FALSE(living_enemies().empty());
  // Behind the start panel the world stands still.
  step_seconds(2.f);
  EXPECT_EQ(shots_fired(), 0);
  press_start();
  // As survival and team deathmatch send them: straight for the player.
  for (zx::Object* e : living_enemies()) e->get_component<AI>()->huntPlayer = true;
  const float start_distance = nearest_enemy();
  const float full = player().hitPoints;

  // Nobody sees anything in his first second.
  step_seconds(0.9f);
  EXPECT_EQ(shots_fired(), 0);
  EXPECT_EQ(player().hitPoints, full);

  // Within half a minute they have closed in, seen the player and hit him.
  bool seen = false;
  for (int i = 0; i < 30 * 60 && player().hitPoints == full; ++i) {
    step();
    for (zx::Object* e : living_enemies())
      if (AI* ai = e->get_component<AI>(); ai && ai->targetVisible) seen = true;
  }
  EXPECT_TRUE(seen);
  EXPECT_GT(shots_fired(), 0);
  EXPECT_LT(player().hitPoints, full);
  EXPECT_LT(nearest_enemy(), start_distance);

  // Paused, they stop shooting.
  tap("HUD/InGame/GamePlay/PauseButton");
  const int shots = shots_fired();
  const float hp = player().hitPoints;
  step_seconds(3.f);
  EXPECT_EQ(shots_fired(), shots);
  EXPECT_EQ(player().hitPoints, hp);
}

// The sight table in the battle scene itself: range, the first second, a player behind who
// sprints, is heard or has just hit the soldier, and the scene's boundary wall.
TEST_F(SoldiersInBattle, SightFollowsRangeAngleAlertTimeAndWallsOfTheBattleScene) {
  std::optional<glm::vec3> lane;
  AI* soldier = nullptr;
  ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, soldier));
  AI& ai = *soldier;
  zx::Object* o = &ai.object();
  FPSRigidBodyWalker& walker = *player().FPSWalkerComponent;
  const float now = static_cast<float>(world().time().time());
  struct Case {
    const char* name;
    glm::vec3 offset;  // from the soldier's feet to the player's
    bool sprinting, heard;
    float hit_ago, spawned_ago;
    bool seen;
  };
  const Case cases[] = {
      {"in front", {10, 0, 0}, false, false, 100, 2, true},
      {"at the edge of the range", {29, 0, 0}, false, false, 100, 2, true},
      {"beyond the range", {31, 0, 0}, false, false, 100, 2, false},
      {"in front, in the first second", {3, 0, 0}, false, false, 100, 0.5f, false},
      {"behind", {-5, 0, 0}, false, false, 100, 2, false},
      {"behind, sprinting", {-5, 0, 0}, true, false, 100, 2, true},
      {"behind, heard", {-5, 0, 0}, false, true, 100, 2, true},
      {"behind, hit 3 s ago", {-5, 0, 0}, false, false, 3, 2, true},
      {"behind, hit 7 s ago", {-5, 0, 0}, false, false, 7, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player().object().transform().set_position(*lane + c.offset + glm::vec3(0, 1, 0));
    walker.sprintActive = c.sprinting;
    ai.heardPlayer = c.heard;
    ai.timeout = c.heard ? now + 6.f : 0.f;
    ai.attackedTime = now - c.hit_ago;
    ai.spawnTime = now - c.spawned_ago;
    ai.target = player().object().ref();
    ai.targetEyeHeight = 0.5f;
    ai.targetVisible = false;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.targetVisible, c.seen);
  }
  // The north boundary wall between the soldier and a player beyond it.
  o->transform().set_position({0.f, 0.f, 30.f});
  o->transform().set_rotation(zx::from_euler({0.f, 0.f, 0.f}));
  player().object().transform().set_position({0.f, 1.f, 45.f});
  walker.sprintActive = false;
  ai.heardPlayer = false;
  ai.attackedTime = now - 100.f;
  ai.targetVisible = false;
  ai.CanSeeTarget();
  EXPECT_FALSE(ai.targetVisible);
  EXPECT_TRUE(ai.sightBlocked);
}

// Hearing in the battle scene: the player's own gun, behind the soldier, so only the shot can
// give him away.
TEST_F(SoldiersInBattle, ShotsAreHeardByRangeSilencerAndTime) {
  std::optional<glm::vec3> lane;
  AI* soldier = nullptr;
  ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, soldier));
  AI& ai = *soldier;
  WeaponBehavior& gun = *player().PlayerWeaponsComponent->CurrentWeaponBehaviorComponent;
  FPSRigidBodyWalker& walker = *player().FPSWalkerComponent;
  const float now = static_cast<float>(world().time().time());
  struct Case {
    const char* name;
    float behind, fired_ago;
    bool silenced;
    float dropped_ago;
    bool heard;
  };
  const Case cases[] = {
      {"a shot within range", 20, 0.5f, false, 10, true},
      {"a silenced shot", 20, 0.5f, true, 10, false},
      {"an old shot", 20, 2.5f, false, 10, false},
      {"a shot out of earshot", 33, 0.5f, false, 10, false},
      {"a shot just after dropping to the ground", 20, 0.5f, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player().object().transform().set_position(*lane + glm::vec3(-c.behind, 1, 0));
    gun.lastFireTime = now - c.fired_ago;
    gun.silentShots = c.silenced;
    walker.lastDropTime = now - c.dropped_ago;
    ai.heardPlayer = false;
    ai.target.reset();
    ai.timeout = 0.f;
    ai.spawnTime = now - 2.f;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.heardPlayer, c.heard);
    EXPECT_EQ(ai.target == player().object().ref(), c.heard);
  }
}

// Range 30, sneak factor 0.4: a crouching player counts within 12, a prone one within 9, for a
// soldier standing watch with its back to him.
TEST_F(SoldiersInBattle, CrouchAndProneHideThePlayerFromTheIdleSearch) {
  struct Case {
    const char* name;
    float distance;
    bool crouched, prone, targeted;
  };
  const Case cases[] = {
      {"standing at 20", 20, false, false, true},  {"crouching at 11", 11, true, false, true},
      {"crouching at 13", 13, true, false, false}, {"prone at 8.5", 8.5f, false, true, true},
      {"prone at 10", 10, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<glm::vec3> lane;
    AI* first = nullptr;
    ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, first));
    world().destroy(first->object());
    FPSRigidBodyWalker& walker = *player().FPSWalkerComponent;
    player().object().transform().set_position(*lane + glm::vec3(c.distance, 1, 0));
    walker.crouched = c.crouched;
    walker.prone = c.prone;
    zx::Object* o = world().scenes().instantiate(zx::TemplateRef{"soldier"}, *lane,
                                                 zx::from_euler({0.f, -90.f, 0.f}));
    ASSERT_NE(o, nullptr);
    AI& ai = *o->get_component<AI>();
    ai.standWatch = true;
    for (int i = 0; i < 120; ++i) {
      walker.crouched = c.crouched;
      walker.prone = c.prone;
      step();
    }
    EXPECT_EQ(ai.target == player().object().ref(), c.targeted);
  }
}

// The cycle: 0.35 s, the shot, then 0.35 + a draw from [shotDuration, shotDuration + 0.75].
TEST_F(SoldiersInBattle, ShootingCycleWaitsFiresAndRecovers) {
  std::optional<glm::vec3> lane;
  AI* first = nullptr;
  ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, first));
  world().destroy(first->object());
  AI& ai = gunner_in_lane(*lane, 8.f);
  auto now = [&] { return static_cast<float>(world().time().time()); };
  struct Cycle {
    float began = -1.f, fired = -1.f, ended = -1.f;
  };
  std::vector<Cycle> cycles;
  bool was_shooting = false;
  float last_attack_time = ai.attackTime;
  const float until = now() + 30.f;
  while (cycles.size() < 4 && now() < until) {
    step();
    if (!ai.attackFinished && !was_shooting) cycles.push_back({now()});
    if (ai.attackTime != last_attack_time) {
      last_attack_time = ai.attackTime;
      ASSERT_FALSE(cycles.empty());
      cycles.back().fired = ai.attackTime - 2.f;
    }
    if (ai.attackFinished && was_shooting) cycles.back().ended = now();
    was_shooting = !ai.attackFinished;
  }
  ASSERT_EQ(cycles.size(), 4u);
  constexpr float kFrame = 1.f / 60;
  const float lo = ai.delayShootTime + ai.shotDuration, hi = lo + 0.75f;
  for (size_t i = 0; i + 1 < cycles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cycles[i].fired - cycles[i].began, 0.35f, kFrame + 1e-3f);
    EXPECT_GE(cycles[i].ended - cycles[i].fired, lo - 1e-3f);
    EXPECT_LE(cycles[i].ended - cycles[i].fired, hi + kFrame + 1e-3f);
  }
}

TEST_F(SoldiersInBattle, ATargetAt15Point5IsChasedIntoShootingRange) {
  std::optional<glm::vec3> lane;
  AI* first = nullptr;
  ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, first));
  world().destroy(first->object());
  AI& ai = gunner_in_lane(*lane, 15.5f);
  NPCAttack& gun = *ai.object().get_component<NPCAttack>();
  const glm::vec3 at = *lane + glm::vec3(15.5f, 0, 0);
  for (int i = 0; i < 15 * 60 && gun.shotsFired == 0; ++i) step();
  ASSERT_EQ(gun.shotsFired, 1);
  EXPECT_GT(glm::distance(ai.transform().position(), *lane), 0.3f) << "it moved";
  EXPECT_LT(glm::distance(ai.transform().position(), at), ai.shootRange + 0.2f)
      << "no shot from beyond the shoot range";
}

// A route of the battle scene (below its first spawning point), walked back and forth, or
// once and then watched from its last waypoint.
TEST_F(SoldiersInBattle, PatrolsWalkTheirRouteBackAndForthOrOnce) {
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "patrol once" : "back and forth");
    launch();
    press_start();
    step(5);
    for (const auto& e : waves().EnemySpawned)
      if (e) world().destroy(*e);
    ASSERT_FALSE(starter().SpawningPoints.empty());
    WaypointGroup* g = starter().SpawningPoints[0]->get_component_in_children<WaypointGroup>();
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->wayPoints.size(), 2u);
    const int n = static_cast<int>(g->wayPoints.size());
    const glm::vec3 start = g->wayPoints[0]->transform().position();
    // On the far side of the field, beyond sight and hearing, so nothing draws it off its route.
    player().object().transform().set_position({start.x < 0.f ? start.x + 45.f : start.x - 45.f,
                                                1.f,
                                                start.z < 0.f ? start.z + 45.f : start.z - 45.f});
    zx::Object* o =
        world().scenes().instantiate(zx::TemplateRef{"soldier"}, start, glm::quat(1, 0, 0, 0));
    AI& ai = *o->get_component<AI>();
    ai.waypointGroup = zx::ref_to(*g);
    ai.walkSpeed = 4.f;
    ai.patrolOnce = once;
    std::vector<int> order;
    for (int f = 0; f < 40 * 60; ++f) {
      step();
      for (int i = 0; i < n; ++i)
        if (g->wayPoints[i] == ai.curWayPoint && (order.empty() || order.back() != i))
          order.push_back(i);
    }
    EXPECT_FALSE(ai.target) << "nobody was in sight";
    // Spawned on the first waypoint, it heads for the second at once.
    std::vector<int> expected;
    if (once) {
      for (int i = 1; i < n; ++i) expected.push_back(i);
      EXPECT_EQ(order, expected);
      EXPECT_LT(
          glm::distance(ai.transform().position(), g->wayPoints[n - 1]->transform().position()),
          ai.pickNextDestDist + 0.5f);
    } else {
      for (int i = 1, step_by = 1; expected.size() < 6; i += step_by) {
        expected.push_back(i);
        if (i == n - 1) step_by = -1;
        if (i == 0) step_by = 1;
      }
      ASSERT_GE(order.size(), 6u) << ::testing::PrintToString(order);
      EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), expected);
    }
  }
}

TEST_F(SoldiersInBattle, ASoldierOffTheMeshStaysIdle) {
  launch();
  press_start();
  step(5);
  // Beyond the north boundary wall: no ground and no navigation mesh.
  const glm::vec3 outside{0.f, 0.f, 45.f};
  player().object().transform().set_position(outside + glm::vec3(0, 1, 2));
  zx::Object* o =
      world().scenes().instantiate(zx::TemplateRef{"soldier"}, outside, glm::quat(1, 0, 0, 0));
  AI& ai = *o->get_component<AI>();
  ai.IsAllowToAttack = true;
  step_seconds(3.f);
  EXPECT_EQ(world().scheduler().count_for(ai), 0u) << "no routine runs";
  EXPECT_FALSE(ai.target);
  EXPECT_EQ(o->get_component<NPCAttack>()->shotsFired, 0);
  EXPECT_EQ(ai.transform().position(), outside);
}

TEST_F(SoldiersInBattle, ACompanionFollowsAndStaysOnCommand) {
  std::optional<glm::vec3> lane;
  AI* first = nullptr;
  ASSERT_NO_FATAL_FAILURE(lane_soldier(lane, first));
  world().destroy(first->object());
  player().object().transform().set_position(*lane + glm::vec3(12, 1, 0));
  zx::Object* o =
      world().scenes().instantiate(zx::TemplateRef{"companion"}, *lane, glm::quat(1, 0, 0, 0));
  AI& mate = *o->get_component<AI>();
  auto to_player = [&] {
    glm::vec3 d = mate.transform().position() - player().object().transform().position();
    d.y = 0.f;
    return glm::length(d);
  };
  step_seconds(6.f);
  EXPECT_LT(to_player(), mate.pickNextDestDist + 0.5f) << "it follows";
  step_seconds(1.f);
  mate.CommandNPC();
  EXPECT_FALSE(mate.followPlayer);
  const glm::vec3 post = mate.transform().position();
  player().object().transform().set_position(*lane + glm::vec3(24, 1, 0));
  step_seconds(4.f);
  EXPECT_LT(glm::distance(mate.transform().position(), post), 0.5f) << "it stays";
  mate.CommandNPC();
  EXPECT_TRUE(mate.followPlayer);
  step_seconds(6.f);
  EXPECT_LT(to_player(), mate.pickNextDestDist + 0.5f) << "it follows again";
}

}  // namespace
}  // namespace battle_flow
