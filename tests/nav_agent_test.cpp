/*
 * Walks navigation agents across a small walled yard in a real World and checks where they end up.
 * The fixture builds the mesh before anything is spawned; a test then places an agent, gives it a
 * destination, steps the world at a fixed rate and reads back position and path state. Tests that
 * loop over cases share one world, so each pass ends by destroying its agent and stepping once.
 * The closing crowd test leaves the fixture aside: it builds its own world twice and compares the
 * two walks sample by sample.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_registration.h"
#include "platform/nav/nav_service.h"
#include "platform/scene/describe.h"

namespace zx {
namespace {

// Sixty steps make one second of world time, so run(30) is half a second and run(120) two.
constexpr float kDt = 1.f / 60.f;

// A 20 x 20 m floor split by a wall with a 5 m gap at the +x end, and an island beyond a
// ditch at +x.
NavGeometry yard() {
  NavGeometry g;
  // The floor spans x and z from -10 to 10. The wall covers x from -10 to 5 at z = 0, leaving x
  // from 5 to 10 as the only way across, and the island starts at x = 12, 2 m past the floor's
  // edge.
  g.add_quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
  g.add_box({-10, 0, -0.25f}, {5, 2, 0.25f});
  g.add_quad({12, 0, -2}, {12, 0, 2}, {16, 0, 2}, {16, 0, -2});
  return g;
}

// Leaves height out, so a target above or below the surface still compares by its place on the
// ground.
float flat_distance(const glm::vec3& a, const glm::vec3& b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// A path still pending never counts as arrival, whatever distance is reported meanwhile. With a
// stopping distance of 0 the remaining distance has to come down to exactly 0.
bool arrived(const NavMeshAgent& a) {
  return !a.path_pending() && a.remaining_distance() <= a.stopping_distance;
}

class NavAgents : public ::testing::Test {
 protected:
  // The service is created from `world`, so `world` must stay declared before `nav`: members are
  // initialised in declaration order. The default seed lets TEST_F construct the fixture without
  // arguments.
  explicit NavAgents(uint64_t seed = 1) : world(seed), nav(world.add_service<NavService>(world)) {
    register_nav_components(registry());
    const NavGeometry g = yard();
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(nav.build("yard", g.vertices, g.indices));
  }

  // Sets the position before adding the agent, so the component starts out where the test wants
  // it; whether it is on the mesh depends on that spot.
  NavMeshAgent& spawn(const glm::vec3& at, const std::string& name = "Walker") {
    Object& o = world.create_object(name);
    o.transform().set_position(at);
    return *o.add_component<NavMeshAgent>();
  }
  static glm::vec3 position(const NavMeshAgent& a) { return a.transform().position(); }

  // Steps until `done` holds; the frames it took, or -1 when it never did.
  int run_until(const std::function<bool()>& done, int max_frames = 1200) {
    // Steps before asking, so the smallest result is 1 even if `done` already held, and callers
    // can test for success with > 0. `done` runs once per frame, which lets it also record or
    // check things along the way.
    for (int f = 1; f <= max_frames; ++f) {
      world.step(kDt);
      if (done()) return f;
    }
    return -1;
  }
  void run(int frames) {
    for (int f = 0; f < frames; ++f) world.step(kDt);
  }

  World world;
  NavService& nav;
};

TEST_F(NavAgents, WalksAroundTheWallAndStopsAtItsStoppingDistance) {
  for (float stopping : {0.f, 0.5f, 2.f}) {
    SCOPED_TRACE("stopping distance " + std::to_string(stopping));
    NavMeshAgent& a = spawn({0, 0, -5});
    a.stopping_distance = stopping;
    const glm::vec3 target(0, 0, 5);
    ASSERT_TRUE(a.set_destination(target));
    // No step has run yet, so the path is still pending and the agent must not look arrived.
    EXPECT_TRUE(a.path_pending());
    EXPECT_FALSE(arrived(a));

    // Starts far below any real x so that the first sample replaces it.
    float max_x = -1e9f;
    const int frames = run_until([&] {
      const glm::vec3 p = position(a);
      max_x = std::max(max_x, p.x);
      // Never through the wall.
      EXPECT_FALSE(p.x < 5.f && std::fabs(p.z) < 0.25f + 0.35f) << p.x << " " << p.z;
      return arrived(a);
    });
    ASSERT_GT(frames, 0);
    // Start and target both lie at x = 0; only a detour round the wall's end at x = 5 takes the
    // agent this far.
    EXPECT_GT(max_x, 5.3f);
    EXPECT_NEAR(position(a).y, 0.f, 0.01f);
    EXPECT_NEAR(flat_distance(position(a), target), stopping, 1e-3f);
    EXPECT_LE(a.remaining_distance(), a.stopping_distance);
    // Arrival drops the path but keeps its status, so a finished walk still reads Complete.
    EXPECT_FALSE(a.has_path());
    EXPECT_EQ(a.path_status(), NavPathStatus::Complete);

    // Arrived means at rest: no creeping on, no circling the target.
    const glm::vec3 rest = position(a);
    run(120);
    EXPECT_LT(glm::distance(position(a), rest), 1e-4f);
    EXPECT_LT(glm::length(a.velocity()), 1e-4f);
    EXPECT_TRUE(arrived(a));
    world.destroy(a.object());
    // The next pass spawns at the same point, so the old agent is removed first and cannot get in
    // its way.
    world.step(kDt);
  }
}

TEST_F(NavAgents, StopHoldsTheAgentAndResumeWalksOn) {
  NavMeshAgent& a = spawn({0, 0, -5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  run(60);
  ASSERT_GT(glm::length(a.velocity()), 1.f);
  a.stop();
  EXPECT_TRUE(a.is_stopped());
  // Read before any further step: stop() itself zeroes the velocity, while the path and remaining
  // distance are kept.
  EXPECT_EQ(glm::length(a.velocity()), 0.f);
  const glm::vec3 held = position(a);
  const float left = a.remaining_distance();
  run(60);
  EXPECT_LT(glm::distance(position(a), held), 1e-4f);
  EXPECT_TRUE(a.has_path());
  EXPECT_FALSE(arrived(a));
  EXPECT_FLOAT_EQ(a.remaining_distance(), left);

  // A new destination while stopped waits for resume, and is not mistaken for arrival.
  ASSERT_TRUE(a.set_destination({-6, 0, -8}));
  EXPECT_FALSE(arrived(a));
  run(30);
  EXPECT_LT(glm::distance(position(a), held), 1e-4f);

  a.resume();
  EXPECT_FALSE(a.is_stopped());
  ASSERT_GT(run_until([&] { return arrived(a); }), 0);
  EXPECT_LT(flat_distance(position(a), {-6, 0, -8}), 1e-3f);
}

TEST_F(NavAgents, WarpMovesOntoTheMeshOrRefuses) {
  // `lands` is read only when `ok` is true; refused warps are compared with the position held just
  // before.
  struct Case {
    const char* what;
    glm::vec3 to;
    bool ok;
    glm::vec3 lands;
  };
  const Case cases[] = {
      {"open floor", {3, 0, -6}, true, {3, 0, -6}},
      {"just above the floor", {-4, 0.5f, 7}, true, {-4, 0, 7}},
      {"far above the floor", {0, 20, -5}, false, {}},
      {"outside the yard", {0, 0, 40}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshAgent& a = spawn({0, 0, -5});
    ASSERT_TRUE(a.set_destination({0, 0, 5}));
    run(10);
    const glm::vec3 before = position(a);
    EXPECT_EQ(a.warp(c.to), c.ok);
    if (c.ok) {
      EXPECT_LT(glm::distance(position(a), c.lands), 0.01f);
      // A successful warp also discards the walk begun above; otherwise the agent would head off
      // again for {0, 0, 5}.
      EXPECT_FALSE(a.has_path());
      run(30);  // nowhere to go: it stays where it was put
      EXPECT_LT(glm::distance(position(a), c.lands), 0.01f);
    } else {
      // Compared exactly: a refused warp must not nudge the agent at all.
      EXPECT_EQ(position(a), before);
    }
    EXPECT_TRUE(a.is_on_nav_mesh());
    world.destroy(a.object());
    world.step(kDt);
  }
}

TEST_F(NavAgents, DestinationsOffTheMeshMoveToTheNearestPoint) {
  struct Case {
    const char* what;
    glm::vec3 target;
    bool accepted;
    NavPathStatus status;
  };
  const Case cases[] = {
      {"inside the wall", {0, 1, 0}, true, NavPathStatus::Complete},
      {"above the floor", {-6, 3, 6}, true, NavPathStatus::Complete},
      {"on the island beyond the ditch", {14, 0, 0}, true, NavPathStatus::Partial},
      {"far outside", {0, 0, 40}, false, NavPathStatus::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshAgent& a = spawn({0, 0, -5});
    EXPECT_EQ(a.set_destination(c.target), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(a.path_status(), NavPathStatus::Invalid);
      EXPECT_FALSE(a.path_pending());
      run(30);
      EXPECT_LT(flat_distance(position(a), {0, 0, -5}), 1e-4f);
    } else {
      ASSERT_GT(run_until([&] { return arrived(a); }), 0);
      EXPECT_EQ(a.path_status(), c.status);
      if (c.status == NavPathStatus::Complete) {
        // Measured against destination(), which holds the point moved onto the mesh, not the raw
        // target, which may lie inside the wall or in the air.
        EXPECT_LT(flat_distance(position(a), a.destination()), 1e-3f);
        EXPECT_TRUE(nav.sample_position(a.destination(), 0.01f));
      } else {
        // As near to the island as the yard goes.
        EXPECT_GT(position(a).x, 9.f);
        // The floor ends at x = 10, so a partial path stops just short of that edge and still
        // counts as arrived.
        EXPECT_LT(position(a).x, 10.f);
      }
    }
    world.destroy(a.object());
    world.step(kDt);
  }
}

TEST_F(NavAgents, OnlyAgentsPlacedNearTheMeshAreOnIt) {
  struct Case {
    const char* what;
    glm::vec3 at;
    bool on;
  };
  const Case cases[] = {
      {"on the floor", {0, 0, -5}, true},
      {"a little above the floor", {0, 0.5f, -5}, true},
      {"high above the floor", {0, 10, -5}, false},
      {"outside the yard", {0, 0, 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshAgent& a = spawn(c.at);
    EXPECT_EQ(a.is_on_nav_mesh(), c.on);
    EXPECT_EQ(a.set_destination({3, 0, -3}), c.on);
    run(30);
    if (c.on) {
      EXPECT_NEAR(position(a).y, 0.f, 0.01f);  // set down on the surface
      EXPECT_GT(flat_distance(position(a), c.at), 0.5f);
    } else {
      // Off the mesh, neither the refused destination nor the steps may touch the transform, so
      // the match is exact.
      EXPECT_EQ(position(a), c.at);
    }
    world.destroy(a.object());
    world.step(kDt);
  }

  // Without a mesh nobody is on one; agents join the next mesh built.
  NavMeshAgent& a = spawn({0, 0, -5});
  // Clearing takes away the mesh but not the component, so the same agent is used again after the
  // rebuild without being respawned.
  nav.clear();
  EXPECT_FALSE(a.is_on_nav_mesh());
  EXPECT_FALSE(a.set_destination({3, 0, -3}));
  const NavGeometry g = yard();
  ASSERT_TRUE(nav.build("yard", g.vertices, g.indices));
  EXPECT_TRUE(a.is_on_nav_mesh());
  EXPECT_TRUE(a.set_destination({3, 0, -3}));
}

TEST_F(NavAgents, TurnsItsObjectOnlyWhenAskedTo) {
  const glm::quat start = from_euler({0, 30, 0});
  for (bool turning : {false, true}) {
    SCOPED_TRACE(turning ? "update_rotation" : "no update_rotation");
    NavMeshAgent& a = spawn({-8, 0, -5});
    a.update_rotation = turning;
    a.transform().set_rotation(start);
    ASSERT_TRUE(a.set_destination({8, 0, -5}));
    run(90);
    // Makes sure the agent really walked, over 3 m from x = -8, so an unchanged rotation is not
    // just that of an agent standing still. When turning, a dot product above 0.99 puts it within
    // about 8 degrees of +x.
    ASSERT_GT(position(a).x, -5.f);
    if (turning)
      EXPECT_GT(glm::dot(a.transform().forward(), glm::vec3(1, 0, 0)), 0.99f);
    else
      EXPECT_LT(angle_between(a.transform().rotation(), start), 1e-3f);
    world.destroy(a.object());
    world.step(kDt);
  }
}

TEST_F(NavAgents, DisabledAgentLeavesTheCrowdAndStands) {
  NavMeshAgent& a = spawn({0, 0, -5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  run(20);
  a.set_enabled(false);
  // Holds at once, with no step between, and so does rejoining after set_enabled(true) below.
  EXPECT_FALSE(a.is_on_nav_mesh());
  EXPECT_FALSE(a.set_destination({0, 0, 5}));
  const glm::vec3 held = position(a);
  run(60);
  EXPECT_EQ(position(a), held);

  a.set_enabled(true);
  EXPECT_TRUE(a.is_on_nav_mesh());
  EXPECT_FALSE(a.has_path());  // a disabled agent forgets where it was going
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  EXPECT_GT(run_until([&] { return arrived(a); }), 0);
}

TEST_F(NavAgents, TimeScaleZeroFreezesAgents) {
  NavMeshAgent& a = spawn({0, 0, -5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  run(20);
  // The world is still stepped with the full kDt; only the scale holds the agent. Its destination
  // must survive, since it has to move again without a new one.
  world.time().set_time_scale(0.f);
  const glm::vec3 held = position(a);
  run(60);
  EXPECT_EQ(position(a), held);
  world.time().set_time_scale(1.f);
  run(5);
  EXPECT_GT(glm::distance(position(a), held), 0.1f);
}

TEST_F(NavAgents, FollowsTheObjectWhenGameplayMovesIt) {
  NavMeshAgent& a = spawn({0, 0, -5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  run(20);
  // Writes the transform directly instead of calling warp(), so the destination is kept and the
  // agent must find its way from the new place.
  a.transform().set_position({-6, 0, -8});  // knocked back
  world.step(kDt);
  // The tolerance leaves room for the walking done within that one step.
  EXPECT_LT(flat_distance(position(a), {-6, 0, -8}), 0.2f);
  EXPECT_TRUE(a.has_path() || a.path_pending());
  ASSERT_GT(run_until([&] { return arrived(a); }), 0);
  EXPECT_LT(flat_distance(position(a), {0, 0, 5}), 1e-3f);
}

TEST_F(NavAgents, DestroyedAgentsLeaveTheService) {
  NavMeshAgent& a = spawn({0, 0, -5});
  // A second agent stays behind, so the count must fall from 2 to 1 and not simply to nothing.
  spawn({1, 0, -5}).set_destination({0, 0, 5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  run(10);
  EXPECT_EQ(nav.agent_count(), 2u);
  world.destroy(a.object());
  run(10);
  EXPECT_EQ(nav.agent_count(), 1u);
}

// Six walkers crossing through the gap in both directions; positions after every step.
std::vector<glm::vec3> crossing(int frames, bool* all_arrived) {
  // World, seed and mesh are made anew on each call, so two calls start from the same state.
  World world(7);
  register_nav_components(registry());
  NavService& nav = world.add_service<NavService>(world);
  const NavGeometry g = yard();
  nav.build("yard", g.vertices, g.indices);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 6; ++i) {
    Object& o = world.create_object("Walker" + std::to_string(i));
    // Even walkers start at z = -6 and odd ones at z = 6, each bound for the other side with the x
    // order reversed. Walker 0 goes from (6, -6) to (9, 6) while walker 5 goes from (9, 6) to (6,
    // -6), so their routes conflict in the gap.
    const float side = i % 2 ? 1.f : -1.f;
    o.transform().set_position({6.f + i * 0.6f, 0, side * 6.f});
    agents.push_back(o.add_component<NavMeshAgent>());
    agents.back()->set_destination({9.f - i * 0.6f, 0, -side * 6.f});
  }
  std::vector<glm::vec3> trace;
  for (int f = 0; f < frames; ++f) {
    world.step(kDt);
    // Samples are stored frame by frame, six to a frame: sample i belongs to walker i % 6 in frame
    // i / 6.
    for (NavMeshAgent* a : agents) trace.push_back(a->transform().position());
  }
  *all_arrived = true;
  for (NavMeshAgent* a : agents) *all_arrived = *all_arrived && arrived(*a);
  return trace;
}

TEST(NavCrowd, SameStepsGiveTheSameWalk) {
  bool first_arrived = false, second_arrived = false;
  const auto first = crossing(900, &first_arrived);
  const auto second = crossing(900, &second_arrived);
  EXPECT_TRUE(first_arrived);  // they get past each other in the gap
  EXPECT_TRUE(second_arrived);
  ASSERT_EQ(first.size(), second.size());
  // Exact comparison, with no tolerance, and it stops at the first sample that differs, which
  // tells where the walks part.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

}  // namespace
}  // namespace zx
