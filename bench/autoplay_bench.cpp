// The whole autoplayed campaign level 1, from the start-up scene to the results page, as
// simulated seconds per wall second: in one process, and from the command line.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/nav/nav_service.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "state/game_data.h"

namespace {

namespace fs = std::filesystem;

// Each iteration plays the level in a new engine with its own seed and an empty profile. Setting
// up, reading the report and tearing down happen with the clock paused, so the time covers loading
// the start-up scene, installing the autoplayer and playing.
void BM_AutoplayedLevelOne(benchmark::State& state) {
  zx::register_all_components();
  std::string pattern = (fs::temp_directory_path() / "autoplay_bench_XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so the string must be writable
  // and is the real path afterwards.
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  // The battle's navigation mesh is built before the clock runs, and every timed run loads it
  // from disk, as every run after a player's first does (BM_BattleSceneLoad times the build).
  {
    // Session state outlives an engine, so it is reset before a new one is made and again after
    // the old one is gone.
    zx::reset_game_session();
    zx::EngineOptions o;
    o.profile_path = dir / "warm_up.db";
    o.nav_cache_dir = dir / "navmesh";
    zx::Engine engine(o);
    engine.scenes().load_now("1");
  }
  double simulated = 0.0, battle = 0.0;
  long long frames = 0, commits = 0, nav_builds = 0;
  int runs = 0, won = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zx::reset_game_session();
    // Without this the second run would open the profile the first one left behind. The mesh cache
    // beside it is kept on purpose.
    fs::remove(dir / "profile.db");
    zx::EngineOptions o;
    o.profile_path = dir / "profile.db";
    o.nav_cache_dir = dir / "navmesh";
    // Seeds run from 1 to 20 and then repeat: run 0 gets 1, run 19 gets 20, run 20 gets 1 again.
    // The ten iterations set below use 1 to 10.
    o.seed = static_cast<uint64_t>(runs % 20 + 1);
    auto engine = std::make_unique<zx::Engine>(o);
    state.ResumeTiming();

    engine->scenes().load_now("startup");
    zx::AutoplaySettings s;
    s.skill = zx::AutoplaySkill::perfect;
    s.seed = o.seed;
    zx::install_autoplay(engine->world(), engine->profile(), s);
    std::ostringstream out;
    // 60 * 60 * 8 is 28,800 frames, eight minutes at 60 frames a second; the command-line
    // benchmark passes the same number.
    const int code = zx::run_autoplay(*engine, 60LL * 60 * 8, out);

    state.PauseTiming();
    // The report, the clock and the commit count are all reached through the engine, so they must
    // be read before it is reset below.
    const zx::AutoplayReport r = zx::find_autoplay(engine->world())->report();
    simulated += engine->world().time().unscaled_time();
    battle += r.battle_time;
    frames += r.frames;
    commits += engine->profile().commits();
    // Stays at 0 as long as the runs take their mesh from the cache; anything more means that
    // building it has slipped into the measured time.
    if (auto* nav = engine->world().service<zx::NavService>()) nav_builds += nav->build_count();
    ++runs;
    if (code == 0 && r.outcome == "won") ++won;
    // Destroyed while the clock is still paused, so shutting down is not measured here, unlike in
    // the command-line benchmark.
    engine.reset();
    zx::reset_game_session();
    state.ResumeTiming();
  }
  // kIsRate divides the sum by the measured time: 3,000 simulated seconds in 10 measured ones show
  // as 300.
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  // An average per run; the lower bound of 1 avoids a division by zero when no run was completed.
  state.counters["battle_s"] = benchmark::Counter(battle / std::max(runs, 1));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / std::max(runs, 1));
  // A total, not an average: 10 means that all ten iterations were won.
  state.counters["won"] = benchmark::Counter(won);
  state.counters["nav_builds"] = benchmark::Counter(static_cast<double>(nav_builds));
  state.counters["profile_commits"] =
      benchmark::Counter(static_cast<double>(commits) / std::max(runs, 1));
  // With an error code passed in, a failed clean-up does not throw.
  std::error_code ec;
  fs::remove_all(dir, ec);
}
// The fixed iteration count keeps the set of seeds the same from one measurement to the next.
BENCHMARK(BM_AutoplayedLevelOne)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(10);

#ifdef ZORVEX_BINARY
// The value of one "key: value" line of the report, or -1.
double report_value(const std::string& report, const std::string& key) {
  // The colon belongs to the prefix, so asking for "frames" does not match a longer key that
  // begins with the same letters.
  const std::string prefix = key + ": ";
  std::istringstream lines(report);
  // The first matching line wins. For "frames: 18000" the prefix is 8 characters long and strtod
  // reads 18000 from what follows.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix)) return std::strtod(line.c_str() + prefix.size(), nullptr);
  return -1.0;
}

// The same level as `zorvex --headless --autoplay` plays it, one process a run: start-up,
// content and profile opening and shutting down included.
void BM_AutoplayedLevelOneFromTheCommandLine(benchmark::State& state) {
  // Times each process by hand and learns the result from its printed report and exit code, as
  // nothing of its engine can be reached from here.
  std::string pattern = (fs::temp_directory_path() / "autoplay_cli_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  // The quotes keep a temporary path with spaces in one piece when the shell splits the command.
  const std::string common = " --nav-cache '" + (dir / "navmesh").string() + "'";
  // As in process: the navigation mesh is on disk before the first timed run.
  const std::string warm_up = std::string(ZORVEX_BINARY) + " --headless --scene 1 --frames 1" +
                              " --profile '" + (dir / "warm_up.db").string() + "'" + common +
                              " > /dev/null 2>&1";
  if (std::system(warm_up.c_str()) != 0) {
    state.SkipWithError("zorvex cannot load the battle");
    return;
  }
  constexpr double kFrameSeconds = 1.0 / 60.0;  // the binary's default fixed frame time
  double simulated = 0.0, wall = 0.0, battle = 0.0;
  long long frames = 0;
  int runs = 0, won = 0;
  for (auto _ : state) {
    fs::remove(dir / "profile.db");
    const int seed = runs % 20 + 1;
    const std::string cmd =
        std::string(ZORVEX_BINARY) +
        " --headless --autoplay --skill perfect --mode campaign --level 1 --seed " +
        std::to_string(seed) + " --frames " + std::to_string(60 * 60 * 8) + " --profile '" +
        (dir / "profile.db").string() + "'" + common;
    // Taken before the process is started, and read again after pclose has waited for its end, so
    // the whole life of the process is inside.
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("cannot start zorvex");
      break;
    }
    std::string report;
    // Read until the end of the output before pclose, so the process can't stall on a full pipe
    // while this side waits for it.
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) report.append(buf.data(), n);
    const int status = pclose(pipe);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    const double run_frames = report_value(report, "frames");
    // Stops on a process ended by a signal or a report without frames, for which report_value
    // gives -1. A nonzero exit code alone does not stop the benchmark: that run counts, but not as
    // won.
    if (!WIFEXITED(status) || run_frames <= 0) {
      state.SkipWithError(("zorvex failed: " + report).c_str());
      break;
    }
    wall += seconds;
    // The simulated time follows from the frame count: 18,000 frames at 1/60 s are 300 s. It holds
    // as long as the command sets no other frame time.
    simulated += run_frames * kFrameSeconds;
    frames += static_cast<long long>(run_frames);
    battle += report_value(report, "battle_time");
    ++runs;
    if (WEXITSTATUS(status) == 0 && report.find("outcome: won") != std::string::npos) ++won;
  }
  // Divided by hand from the sums of the completed runs; a run that broke off the loop is in
  // neither of them.
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(wall > 0 ? simulated / wall : 0.0);
  state.counters["battle_s"] = benchmark::Counter(battle / std::max(runs, 1));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / std::max(runs, 1));
  state.counters["won"] = benchmark::Counter(won);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
// UseManualTime makes the benchmark report the seconds given to SetIterationTime, which leave out
// deleting the old profile and parsing the report.
BENCHMARK(BM_AutoplayedLevelOneFromTheCommandLine)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(10);
#endif

}  // namespace
