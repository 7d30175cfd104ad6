// A soak: 200 autoplayed battles in one process, campaign, survival and team deathmatch in
// turn, from the start-up scene through the menu's buttons and back after each results page.
// The process's resident memory is read after battle 20 and after battle 200; what a run of
// battles leaves behind shows as growth between the two.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace {

namespace fs = std::filesystem;

// Resident memory of this process in MiB, from /proc/self/statm.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

void BM_SoakBattlesOfEveryMode(benchmark::State& state) {
  const int battles = static_cast<int>(state.range(0));
  constexpr int kEarly = 20;
  zx::register_all_components();
  std::string pattern = (fs::temp_directory_path() / "soak_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  for (auto _ : state) {
    zx::reset_game_session();
    zx::EngineOptions o;
    o.profile_path = dir / "profile.db";
    o.nav_cache_dir = dir / "navmesh";
    o.seed = 1;
    auto engine = std::make_unique<zx::Engine>(o);
    engine->scenes().load_now("startup");
    zx::AutoplaySettings s;
    s.battles = battles;
    // It measures memory, not skill: the quick all-seeing bot gets through the battles soonest.
    s.skill = zx::AutoplaySkill::perfect;
    zx::Autoplay& bot = zx::install_autoplay(engine->world(), engine->profile(), s);
    constexpr std::array<zx::AutoplayMode, 3> kModes = {
        zx::AutoplayMode::Campaign, zx::AutoplayMode::Survival, zx::AutoplayMode::Tdm};
    double early = 0.0;
    // In the menu before each battle after the first: the next mode in turn, and the memory
    // once the early battles are behind.
    bot.set_between_battles([&](zx::Autoplay& b) {
      const size_t played = b.reports().size() - 1;
      if (static_cast<int>(played) == kEarly) early = resident_mib();
      b.set_mode(kModes[played % kModes.size()]);
      return true;
    });
    std::ostringstream out;
    const int code = zx::run_autoplay(*engine, std::nullopt, out);
    const double late = resident_mib();
    std::map<std::string, int> outcomes;
    for (const zx::AutoplayReport& r : bot.reports())
      ++outcomes[std::string(zx::autoplay_mode_name(r.mode)) + " " + r.outcome];
    std::cout << "soak: " << bot.reports().size() << " battles, exit " << code << "\n";
    for (const auto& [what, n] : outcomes) std::cout << "soak:   " << what << ": " << n << "\n";
    std::cout << "soak: resident memory after battle " << kEarly << ": " << early
              << " MiB, after battle " << bot.reports().size() << ": " << late << " MiB, growth "
              << (early > 0 ? (late - early) / early * 100.0 : 0.0) << " %\n";
    state.counters["rss_early_mib"] = early;
    state.counters["rss_late_mib"] = late;
    state.counters["growth_pct"] = early > 0 ? (late - early) / early * 100.0 : 0.0;
    state.counters["battles"] = static_cast<double>(bot.reports().size());
    if (code != 0) state.SkipWithError("not every battle was played to its end");
    engine.reset();
    zx::reset_game_session();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_SoakBattlesOfEveryMode)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
