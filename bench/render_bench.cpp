// Frames per second of the desktop client drawing the arena at 1280x720 off-screen, with 20
// soldiers in it. Needs a display: run under xvfb-run (software GL there).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/desktop.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSoldiers = 20;

// Soldiers from their template when it exists, else plain capsules of a soldier's size.
void add_soldiers(zx::Engine& engine) {
  zx::World& world = engine.world();
  const bool templated = fs::exists(world.scenes().content_dir() / "templates" / "soldier.json");
  for (int i = 0; i < kSoldiers; ++i) {
    const glm::vec3 at(-18.f + 4.f * static_cast<float>(i % 10), 0.f, -6.f + 8.f * (i / 10));
    if (templated) {
      world.scenes().instantiate(zx::TemplateRef{"soldier"}, at, glm::quat(1, 0, 0, 0));
      continue;
    }
    zx::Object& o = world.create_object("Soldier " + std::to_string(i));
    o.transform().set_position(at + glm::vec3(0.f, 1.f, 0.f));
    auto* r = o.add_component<zx::MeshRenderer>();
    r->mesh = "capsule";
    r->size = {0.8f, 2.f, 0.8f};
  }
}

void BM_ArenaFrame(benchmark::State& state) {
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
    desktop->attach(engine);
    engine.scenes().load_now("arena");
    add_soldiers(engine);
    // The arena has no art of its own yet: its blocks show as their colliders.
    zx::Driver driver(engine);
    desktop->add_commands(driver);
    driver.run_line("view colliders on");
    for (int i = 0; i < 3; ++i) desktop->step_offscreen(engine);
    for (auto _ : state) desktop->step_offscreen(engine);
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
