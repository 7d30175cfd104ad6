// Frames per second of the desktop client drawing the battle scene at 1280x720 off-screen,
// with 20 soldiers hunting the player, at each picture quality (0 low, 1 medium, 2 high), and
// the main thread's own processor time per frame (the game's step and the drawing calls; the
// driver's worker threads, Mesa's GL thread among them, and the wait for them do not count).
// Needs a display: run under xvfb-run (software GL there).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/desktop.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/registration.h"
#include "enemies/AI.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSoldiers = 20;
constexpr int kWarmFrames = 20;

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Soldiers in a ring around the field's centre, all going for the player.
void add_soldiers(zx::Engine& engine) {
  zx::World& world = engine.world();
  for (int i = 0; i < kSoldiers; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSoldiers;
    const glm::vec3 at(18.f * std::cos(a), 0.f, 18.f * std::sin(a));
    zx::Object* s =
        world.scenes().instantiate(zx::TemplateRef{"soldier"}, at, glm::quat(1, 0, 0, 0));
    if (AI* ai = s ? s->get_component<AI>() : nullptr) {
      ai->huntPlayer = true;
      ai->IsAllowToAttack = true;
    }
  }
}

void BM_BattleFrame(benchmark::State& state) {
  zx::register_all_components();
  const fs::path dir = fs::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  zx::DesktopSettings settings;
  settings.content_dir = ZORVEX_SOURCE_CONTENT;
  settings.size = {1280, 720};
  settings.offscreen = true;
  std::string error;
  auto desktop = zx::DesktopClient::open(settings, error);
  if (!desktop) {
    state.SkipWithError(("no display for the desktop client: " + error).c_str());
    return;
  }
  zx::EngineOptions options;
  options.profile_path = dir / "profile.db";
  desktop->prepare(options);
  {
    zx::Engine engine(options);
    const auto level = static_cast<zx::QualityLevel>(state.range(0));
    engine.profile().set_string(keys::kQuality, zx::quality_name(level));
    state.SetLabel(zx::quality_name(level));
    desktop->attach(engine);
    engine.scenes().load_now("1");
    zx::Driver driver(engine);
    driver.run_line("frames 2");
    driver.run_line("call \"Level Starter\" start_the_game");
    add_soldiers(engine);
    // First frames load what they first show (pictures, the driver's shader variants): a
    // cost of start-up, not of a frame of the battle.
    for (int i = 0; i < kWarmFrames; ++i) desktop->step_offscreen(engine);
    double main_thread = 0.0;
    for (auto _ : state) {
      const double before = thread_seconds();
      desktop->step_offscreen(engine);
      main_thread += thread_seconds() - before;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["main_thread_ms"] =
        benchmark::Counter(1000.0 * main_thread / static_cast<double>(state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BattleFrame)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The same battle without drawing: the game's share of the main thread's frame.
void BM_BattleStepOnly(benchmark::State& state) {
  zx::register_all_components();
  const fs::path dir = fs::temp_directory_path() / ("step_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  zx::EngineOptions options;
  options.profile_path = dir / "profile.db";
  {
    zx::Engine engine(options);
    engine.scenes().load_now("1");
    zx::Driver driver(engine);
    driver.run_line("frames 2");
    driver.run_line("call \"Level Starter\" start_the_game");
    add_soldiers(engine);
    for (int i = 0; i < kWarmFrames; ++i) engine.step();
    double main_thread = 0.0;
    for (auto _ : state) {
      const double before = thread_seconds();
      engine.step();
      main_thread += thread_seconds() - before;
    }
    state.counters["main_thread_ms"] =
        benchmark::Counter(1000.0 * main_thread / static_cast<double>(state.iterations()));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BattleStepOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
