// The whole autoplayed campaign level 1, from the start-up scene to the results page, as
// simulated seconds per wall second.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "state/game_data.h"

namespace {

namespace fs = std::filesystem;

void BM_AutoplayedLevelOne(benchmark::State& state) {
  zx::register_all_components();
  std::string pattern = (fs::temp_directory_path() / "autoplay_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  double simulated = 0.0, battle = 0.0;
  long long frames = 0;
  int runs = 0, won = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zx::reset_game_session();
    fs::remove(dir / "profile.db");
    zx::EngineOptions o;
    o.profile_path = dir / "profile.db";
    // The first run builds the battle's navigation mesh, the rest load it, as from the shell.
    o.nav_cache_dir = dir / "navmesh";
    o.seed = static_cast<uint64_t>(runs % 20 + 1);
    auto engine = std::make_unique<zx::Engine>(o);
    state.ResumeTiming();

    engine->scenes().load_now("startup");
    zx::AutoplaySettings s;
    s.seed = o.seed;
    zx::install_autoplay(engine->world(), engine->profile(), s);
    std::ostringstream out;
    const int code = zx::run_autoplay(*engine, 60LL * 60 * 8, out);

    state.PauseTiming();
    const zx::AutoplayReport r = zx::find_autoplay(engine->world())->report();
    simulated += engine->world().time().unscaled_time();
    battle += r.battle_time;
    frames += r.frames;
    ++runs;
    if (code == 0 && r.outcome == "won") ++won;
    engine.reset();
    zx::reset_game_session();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["battle_s"] = benchmark::Counter(battle / std::max(runs, 1));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / std::max(runs, 1));
  state.counters["won"] = benchmark::Counter(won);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_AutoplayedLevelOne)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(10);

}  // namespace
