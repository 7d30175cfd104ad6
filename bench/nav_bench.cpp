/*
 * Times navigation at three scales: a crowd on a small made-up mesh, whole frames of the arena
 * scene, and the loading of the battle scene. The two crowd benchmarks place walkers at random
 * spots, run some frames untimed, then time one frame per iteration while keep_walking hands out
 * new destinations. The loading benchmark builds whole engines and keeps its own clock. A failed
 * setup ends in SkipWithError, so a broken scene does not pass for a fast one.
 */
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_registration.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/render/render_registration.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "state/game_data.h"

namespace zx {
namespace {

constexpr float kDt = 1.f / 60.f;

// A 60 x 60 m field with a grid of pillars, so routes bend and agents meet.
NavGeometry field() {
  NavGeometry g;
  // The corners run so that the right-hand normal points up: the edges (0, 0, 60) and (60, 0, 0)
  // cross to +y.
  g.add_quad({-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, {30, 0, -30});
  // Both loops take -20, -10, 0, 10 and 20, which gives 25 pillars 2 m wide with 8 m gaps between
  // neighbours.
  for (int x = -20; x <= 20; x += 10)
    for (int z = -20; z <= 20; z += 10) g.add_box({x - 1.f, 0, z - 1.f}, {x + 1.f, 2, z + 1.f});
  return g;
}

// Stays 2 m inside the field's edge but does not avoid the pillars: (0.5, 0, 0.5) lies within the
// middle one. The braces fix the order of the draws, x before z.
glm::vec3 random_spot(Random& r) {
  return {r.range(-28.f, 28.f), 0.f, r.range(-28.f, 28.f)};
}

// Sends every agent that has arrived somewhere new, so the crowd never settles.
void keep_walking(const std::vector<NavMeshAgent*>& agents, Random& r) {
  // An agent whose path is still pending keeps its destination. Random numbers are drawn only for
  // agents that have arrived, so the order of the list decides who gets which spot.
  for (NavMeshAgent* a : agents)
    if (!a->path_pending() && a->remaining_distance() <= a->stopping_distance)
      a->set_destination(random_spot(r));
}

void BM_NavCrowdUpdate(benchmark::State& state) {
  World world(3);
  NavService& nav = world.add_service<NavService>(world);
  const NavGeometry g = field();
  if (!nav.build("field", g.vertices, g.indices)) {
    state.SkipWithError("no mesh");
    return;
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    Object& o = world.create_object("Walker");
    o.transform().set_position(random_spot(world.random()));
    agents.push_back(o.add_component<NavMeshAgent>());
    agents.back()->set_destination(random_spot(world.random()));
  }
  // 120 frames are two seconds of game time, so timing starts with the crowd under way and not
  // with the first burst of path requests.
  for (int f = 0; f < 120; ++f) {
    keep_walking(agents, world.random());
    nav.update(kDt);
  }
  for (auto _ : state) {
    keep_walking(agents, world.random());
    nav.update(kDt);
  }
  // An item is one agent's update, which makes the rates for 50 and 200 agents comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NavCrowdUpdate)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// One whole frame of the arena scene (physics, navigation and every hook) with 200 walkers.
void BM_NavArenaFrame(benchmark::State& state) {
  register_physics_components(registry());
  register_nav_components(registry());
  register_render_components(registry());
  World world(5);
  world.add_service<Physics>(world, ZORVEX_SOURCE_CONTENT);
  NavService& nav = world.add_service<NavService>(world);
  world.set_scenes(std::make_unique<SceneManager>(world, ZORVEX_SOURCE_CONTENT));
  // The mesh is asked for only after the load has succeeded. Nothing here builds one by hand, so
  // it has to come with the scene.
  if (!world.scenes().load_now("arena") || !nav.has_mesh()) {
    state.SkipWithError("the arena has no mesh");
    return;
  }
  std::vector<NavMeshAgent*> agents;
  // A spot with no mesh within reach is thrown away and drawn again, so the loop ends with exactly
  // the requested number of walkers. Their destinations are left to keep_walking.
  while (static_cast<int>(agents.size()) < state.range(0)) {
    const auto spot = nav.sample_position(random_spot(world.random()), 0.5f);
    if (!spot) continue;
    Object& o = world.create_object("Walker");
    o.transform().set_position(*spot);
    agents.push_back(o.add_component<NavMeshAgent>());
  }
  for (int f = 0; f < 120; ++f) {
    keep_walking(agents, world.random());
    world.step(kDt);
  }
  for (auto _ : state) {
    keep_walking(agents, world.random());
    world.step(kDt);
  }
}
BENCHMARK(BM_NavArenaFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

// Loading the battle scene with its navigation mesh built afresh (an empty cache folder, as on
// a first run) and then read back from the folder, in new engines each time. The iteration
// time is the warm load; the counters give both and their ratio.
void BM_BattleSceneLoad(benchmark::State& state) {
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  register_all_components();
  std::string pattern = (fs::temp_directory_path() / "nav_bench_XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so the path is taken from the string only
  // after this call.
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  auto load = [&](bool& ok, int& builds) {
    zx::reset_game_session();
    EngineOptions o;
    o.profile_path = dir / "profile.db";
    o.nav_cache_dir = dir / "navmesh";
    auto engine = std::make_unique<Engine>(o);
    // The engine is already built here, so the time covers the scene load and the mesh check
    // alone.
    const auto t0 = Clock::now();
    ok = engine->scenes().load_now("1") && engine->world().service<NavService>()->has_mesh();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Has to be read before the reset below destroys the engine and its service.
    builds = engine->world().service<NavService>()->build_count();
    engine.reset();
    zx::reset_game_session();
    return seconds;
  };
  double cold = 0.0, warm = 0.0;
  for (auto _ : state) {
    std::error_code ec;
    // Only the mesh folder goes, which forces the first load to build; the second then finds what
    // the first one stored.
    fs::remove_all(dir / "navmesh", ec);
    bool cold_ok = false, warm_ok = false;
    int cold_builds = 0, warm_builds = 0;
    cold += load(cold_ok, cold_builds);
    const double w = load(warm_ok, warm_builds);
    warm += w;
    // One build when cold and none when warm proves that the cache was used; otherwise the warm
    // time would measure something else.
    if (!cold_ok || !warm_ok || cold_builds != 1 || warm_builds != 0) {
      state.SkipWithError("the battle scene did not load its mesh as expected");
      break;
    }
    state.SetIterationTime(w);
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cold_ms"] = benchmark::Counter(cold / n * 1e3);
  state.counters["warm_ms"] = benchmark::Counter(warm / n * 1e3);
  state.counters["cold_per_warm"] = benchmark::Counter(warm > 0.0 ? cold / warm : 0.0);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
// Each iteration makes two engines, so the count is fixed at ten.
BENCHMARK(BM_BattleSceneLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace zx
