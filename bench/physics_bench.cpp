/*
 * Times physics queries: rays and spheres cast through the arena, then the player's ground check
 * in a running battle. The first two benchmarks each build an Arena, which loads the scene and
 * draws its rays before timing starts. The third has to load the battle, tap its start button and
 * let the robot settle before it can read the walker's probe. It then repeats that one downward
 * sweep in three ways per iteration and reports the cost of each through counters.
 */
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/shapes.h"
#include "platform/render/render_registration.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui_events.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "state/game_data.h"

namespace {

// Casts per iteration. The item counts multiply by it, so the reported rate is casts per second.
constexpr int kCasts = 10000;

// The shipped arena, and sight lines of the kind soldiers look along: from eye height in the
// arena, mostly level, up to 40 m.
struct Arena {
  // The direction keeps the components as drawn, not scaled to unit length; the 40 m reach is
  // passed to the cast separately.
  struct Ray {
    glm::vec3 origin, direction;
  };

  Arena() {
    zx::register_physics_components(zx::registry());
    zx::register_render_components(zx::registry());
    world.set_scenes(std::make_unique<zx::SceneManager>(world, ZORVEX_SOURCE_CONTENT));
    // Physics is in place before the scene loads. The world owns the service and this pointer only
    // borrows it.
    physics = &world.add_service<zx::Physics>(world, ZORVEX_SOURCE_CONTENT);
    world.scenes().load_now("arena");
    zx::Random& rnd = world.random();
    for (int i = 0; i < kCasts; ++i) {
      const glm::vec3 origin(rnd.range(-28.f, 28.f), rnd.range(0.5f, 2.f), rnd.range(-28.f, 28.f));
      // The tilt leans downwards: with a level part of 1 and y at -0.2, a line from 2 m up comes
      // down to ground height after 10 m.
      const glm::vec3 dir(rnd.range(-1.f, 1.f), rnd.range(-0.2f, 0.1f), rnd.range(-1.f, 1.f));
      rays.push_back({origin, dir});
    }
  }

  zx::World world{3};
  zx::Physics* physics = nullptr;
  std::vector<Ray> rays;
};

void BM_ArenaRaycasts(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    int hits = 0;
    for (const Arena::Ray& r : arena.rays)
      hits += arena.physics->raycast(r.origin, r.direction, 40.f).has_value();
    // Keeps the count in use, so that the compiler cannot drop the casts as dead work.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_ArenaRaycasts)->Unit(benchmark::kMillisecond);

void BM_ArenaSphereCasts(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    int hits = 0;
    // The same loop as for the rays but with a ball of 0.3 m radius, so the two results show what
    // the thickness costs.
    for (const Arena::Ray& r : arena.rays)
      hits += arena.physics->sphere_cast(r.origin, 0.3f, r.direction, 40.f).has_value();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_ArenaSphereCasts)->Unit(benchmark::kMillisecond);

// The player's ground check in the battle scene, standing where the battle starts it, against
// the same sphere swept straight on Bullet against the ground collider alone. "before" is the
// same check with the player's own layers let in: the capsule it starts in is tested and its
// hit thrown away, which is what every check cost while the filter let whole bodies through.
void BM_BattleGroundCheck(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  // One check is too short to time by itself; a pass of this many spreads the cost of reading the
  // clock.
  constexpr int kChecks = 20000;
  zx::register_all_components();
  std::string pattern = (std::filesystem::temp_directory_path() / "ground_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  // The reset comes first so that it cannot undo the mode and level set after it.
  zx::reset_game_session();
  battle_session().ModeNum = 0;
  battle_session().level_no = 1;
  zx::EngineOptions o;
  o.profile_path = dir / "profile.db";
  auto engine = std::make_unique<zx::Engine>(o);
  if (!engine->scenes().load_now("1")) {
    state.SkipWithError("the battle scene did not load");
    return;
  }
  zx::World& world = engine->world();
  engine->step();
  zx::Object* start = world.find("HUD/StartPanel/Start");
  auto* events = world.service<zx::UiEvents>();
  // Each test guards the next: the button and the event service must exist before the tap is
  // tried.
  if (!start || !events || !events->tap(*start).ok) {
    state.SkipWithError("the battle did not start");
    return;
  }
  for (int i = 0; i < 60; ++i) engine->step();  // the robot settles on the ground
  auto* walker = FPSPlayer::instance
                     ? FPSPlayer::instance->object().get_component<FPSRigidBodyWalker>()
                     : nullptr;
  auto* physics = world.service<zx::Physics>();
  if (!walker || !physics) {
    state.SkipWithError("no player in the battle");
    return;
  }
  // Read once, so that all three passes sweep the same sphere along the same path.
  const FPSRigidBodyWalker::GroundProbe g = walker->ground_probe();
  zx::LayerMask with_own = g.mask;
  // Adds one bit per layer: a collider on layer 8 adds 256, and a second one on that layer changes
  // nothing.
  for (zx::Collider* c : walker->object().get_components_in_children<zx::Collider>(true))
    with_own.bits |= 1u << c->object().layer();
  // This untimed sweep finds the collider under the robot, whose shape is then copied into the
  // bare world.
  const auto ground = physics->sphere_cast(g.origin, g.radius, -zx::kUp, g.distance, g.mask,
                                           zx::QueryTriggers::Ignore);
  if (!ground) {
    state.SkipWithError("the robot is not on the ground");
    return;
  }

  // The ground collider alone in a bare Bullet world.
  const zx::ColliderShape shape = ground->collider->shape();
  const zx::ShapePose pose = zx::pose_of(ground->collider->transform());
  zx::BuiltShape built = zx::make_bullet_shape(shape, pose.scale);
  const glm::vec3 centre = zx::shape_center(shape, pose);
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld raw(&dispatcher, &broadphase, &config);
  btCollisionObject floor;
  // Bullet keeps only the pointer, so the built shape has to outlive the floor object.
  floor.setCollisionShape(built.shape.get());
  floor.setWorldTransform(
      btTransform(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                  btVector3(centre.x, centre.y, centre.z)));
  raw.addCollisionObject(&floor);
  raw.updateAabbs();
  btSphereShape sphere(g.radius);
  const btVector3 from(g.origin.x, g.origin.y, g.origin.z);
  const btVector3 to = from - btVector3(0, g.distance, 0);
  const btTransform from_t(btQuaternion::getIdentity(), from);
  const btTransform to_t(btQuaternion::getIdentity(), to);

  double after_s = 0, before_s = 0, raw_s = 0;
  uint64_t tests_after = 0, tests_before = 0;
  long long checks = 0;
  for (auto _ : state) {
    int hits = 0;
    // The test counter keeps running, so each pass takes the difference between its value before
    // and after.
    uint64_t t0 = physics->narrow_phase_tests();
    // A time point that hides the button pointer of the same name further up.
    auto start = Clock::now();
    for (int i = 0; i < kChecks; ++i)
      hits += physics
                  ->sphere_cast(g.origin, g.radius, -zx::kUp, g.distance, g.mask,
                                zx::QueryTriggers::Ignore)
                  .has_value();
    after_s += std::chrono::duration<double>(Clock::now() - start).count();
    tests_after += physics->narrow_phase_tests() - t0;

    t0 = physics->narrow_phase_tests();
    start = Clock::now();
    // The same sweep with the wider mask, so the difference from the first pass is the price of
    // testing the player's own colliders.
    for (int i = 0; i < kChecks; ++i)
      hits += physics
                  ->sphere_cast(g.origin, g.radius, -zx::kUp, g.distance, with_own,
                                zx::QueryTriggers::Ignore)
                  .has_value();
    before_s += std::chrono::duration<double>(Clock::now() - start).count();
    tests_before += physics->narrow_phase_tests() - t0;

    start = Clock::now();
    for (int i = 0; i < kChecks; ++i) {
      // A new callback for each sweep, because it remembers the closest hit so far and would cut
      // the next sweep short.
      btCollisionWorld::ClosestConvexResultCallback cb(from, to);
      raw.convexSweepTest(&sphere, from_t, to_t, cb);
      hits += cb.hasHit();
    }
    raw_s += std::chrono::duration<double>(Clock::now() - start).count();
    checks += kChecks;
    benchmark::DoNotOptimize(hits);
    // Every sweep of all three passes has to hit: 60000 per iteration. A single miss means the
    // passes no longer measure the same thing.
    if (hits != 3 * kChecks) {
      state.SkipWithError("a check missed the ground");
      break;
    }
  }
  // Counts the checks of one pass, which is the same for all three; the floor of 1 avoids dividing
  // by zero. With 0.02 s for 20000 checks, us_check is 1.
  const double n = static_cast<double>(std::max(checks, 1LL));
  state.counters["us_check"] = after_s / n * 1e6;
  state.counters["us_before"] = before_s / n * 1e6;
  state.counters["us_raw_ground"] = raw_s / n * 1e6;
  // Cost relative to the bare sweep: 3 means that the engine's check takes three times as long.
  state.counters["x_raw"] = after_s / raw_s;
  state.counters["x_raw_before"] = before_s / raw_s;
  state.counters["tests_check"] = static_cast<double>(tests_after) / n;
  state.counters["tests_before"] = static_cast<double>(tests_before) / n;
  // The engine goes before the folder that holds its profile. The walker, physics and ground
  // pointers are dead from here on.
  engine.reset();
  zx::reset_game_session();
  std::filesystem::remove_all(dir);
}
// The benchmark's own time covers all three passes together, so the cost of one check is found in
// the counters.
BENCHMARK(BM_BattleGroundCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
