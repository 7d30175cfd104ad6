// The autoplay bot's reports for a fixed set of seeds, compared with the ones committed in
// tests/autoplay_reference.txt: a change meant to leave the game's behaviour alone (a faster
// query, a cache, a pool) must leave every report the same, to the frame.
//
// When a change is meant to alter the battles, record the new reports with
//     tools/update_autoplay_reference.sh [BUILD_DIR]
// (it runs this test with ZORVEX_UPDATE_AUTOPLAY_REFERENCE=1, which writes instead of
// comparing) and say so in the commit.
//
// Every battle is played to its end, the survival one with its countdown shortened. The
// sanitized build plays the same code many times slower: it checks a few seeds of each mode
// (kSanitizedSeeds), the normal build all of them; ZORVEX_ALL_SEEDS=1 in the environment of
// the test binary has the sanitized build play them all too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Simulated minutes a whole run may take before it counts as unfinished: start-up, menu,
// loading and a battle at 60 frames a second.
constexpr long long kFrameCap = 60LL * 60 * 8;
constexpr int kSeeds = 20;

const fs::path kReference = fs::path(ZORVEX_TEST_DIR) / "autoplay_reference.txt";

struct ReferenceRun {
  AutoplayMode mode;
  uint64_t seed;
  std::string key() const {
    return std::string(autoplay_mode_name(mode)) + " seed " + std::to_string(seed);
  }
};

std::string run_name(const ::testing::TestParamInfo<ReferenceRun>& info) {
  return std::string(autoplay_mode_name(info.param.mode)) + "_seed_" +
         std::to_string(info.param.seed);
}

std::vector<ReferenceRun> all_runs() {
  std::vector<ReferenceRun> runs;
  for (AutoplayMode mode : {AutoplayMode::Campaign, AutoplayMode::Survival, AutoplayMode::Tdm})
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) runs.push_back({mode, seed});
  return runs;
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// Spread over the range, so that the first and the last seeds are among them.
constexpr uint64_t kSanitizedSeeds[] = {1, 10, 20};

// The runs this build plays: every one, or in the sanitized build the few seeds.
std::vector<ReferenceRun> checked_runs() {
  std::vector<ReferenceRun> runs = all_runs();
  const char* all = std::getenv("ZORVEX_ALL_SEEDS");
  if (kSanitized && !(all && std::string(all) == "1"))
    std::erase_if(runs, [](const ReferenceRun& r) {
      return std::find(std::begin(kSanitizedSeeds), std::end(kSanitizedSeeds), r.seed) ==
             std::end(kSanitizedSeeds);
    });
  return runs;
}

// The file is a list of blocks: a "== KEY ==" line, then the report as printed. Kept in the
// order of all_runs() so a rewrite changes only the blocks that differ.
using Blocks = std::map<std::string, std::string>;

Blocks read_reference(const fs::path& path) {
  Blocks blocks;
  std::ifstream in(path);
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0 && line.size() > 6 &&
        line.compare(line.size() - 3, 3, " ==") == 0) {
      key = line.substr(3, line.size() - 6);
      blocks[key];
    } else if (!key.empty() && !line.empty()) {
      blocks[key] += line + "\n";
    }
  }
  return blocks;
}

void write_reference(const fs::path& path, const Blocks& blocks) {
  std::ostringstream out;
  out << "# Autoplay reports, one block per run, compared by autoplay_reference_test.cpp.\n"
      << "# Rewrite with tools/update_autoplay_reference.sh when a change is meant to alter "
         "them.\n";
  for (const ReferenceRun& r : all_runs()) {
    const auto it = blocks.find(r.key());
    if (it == blocks.end()) continue;
    out << "\n== " << it->first << " ==\n" << it->second;
  }
  // Written beside and renamed over, so a reader never sees half a file.
  const fs::path temp = path.string() + ".new";
  {
    std::ofstream file(temp, std::ios::trunc);
    file << out.str();
    ASSERT_TRUE(file.good()) << "cannot write " << temp;
  }
  fs::rename(temp, path);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line by line: "  same", "- expected" / "+ actual".
std::string line_diff(const std::string& expected, const std::string& actual) {
  const auto e = lines_of(expected), a = lines_of(actual);
  std::string diff;
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const bool has_e = i < e.size(), has_a = i < a.size();
    if (has_e && has_a && e[i] == a[i]) {
      diff += "    " + e[i] + "\n";
      continue;
    }
    if (has_e) diff += "  - " + e[i] + "\n";
    if (has_a) diff += "  + " + a[i] + "\n";
  }
  return diff;
}

class AutoplayReference : public ::testing::TestWithParam<ReferenceRun> {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }

  // A fresh launch on a fresh profile, as `zorvex --autoplay --seed N` starts, and the report
  // printed at the end.
  std::string play(const ReferenceRun& run, bool sound_off = false) {
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    o.seed = run.seed;
    engine_ = std::make_unique<Engine>(o);
    if (sound_off) engine_->profile().set_string("Sound", "yes");
    if (!engine_->scenes().load_now("startup")) return "the start-up scene did not load\n";
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.mode = run.mode;
    s.seed = run.seed;
    install_autoplay(engine_->world(), engine_->profile(), s);
    if (run.mode == AutoplayMode::Survival) {
      // The countdown shortened as the survival autoplay test does, from a script beside the bot.
      Driver driver(*engine_);
      std::ostringstream out, err;
      driver.set_output(out);
      driver.set_errors(err);
      std::istringstream script(
          "until scene 1 timeout 60\n"
          "set field \"Player/FPS Player\" PlayerTimer.maxTime 15\n");
      if (driver.run(script, "survival") != 0) return "the survival script failed: " + err.str();
    }
    std::ostringstream out;
    run_autoplay(*engine_, kFrameCap, out);
    return out.str();
  }

  test::TempFolder dir_{"autoplay_reference_"};
  std::unique_ptr<Engine> engine_;
};

// Several runs may update the file at once under ctest -j; each rewrites it under a lock.
class FileLock {
 public:
  explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

TEST_P(AutoplayReference, ReportIsTheCommittedOne) {
  const ReferenceRun run = GetParam();
  const std::string actual = play(run);
  const char* update = std::getenv("ZORVEX_UPDATE_AUTOPLAY_REFERENCE");
  if (update && std::string(update) == "1") {
    const FileLock lock(fs::temp_directory_path() / "zorvex_autoplay_reference.lock");
    ASSERT_TRUE(lock.ok());
    Blocks blocks = read_reference(kReference);
    blocks[run.key()] = actual;
    write_reference(kReference, blocks);
    std::cout << "recorded " << run.key() << "\n" << actual;
    return;
  }
  const Blocks blocks = read_reference(kReference);
  const auto it = blocks.find(run.key());
  ASSERT_NE(it, blocks.end()) << "no report for " << run.key() << " in " << kReference
                              << "; record it with tools/update_autoplay_reference.sh\n"
                              << actual;
  EXPECT_EQ(it->second, actual) << run.key() << " plays differently from the reference ("
                                << kReference.filename().string() << "):\n"
                                << line_diff(it->second, actual);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayReference, ::testing::ValuesIn(checked_runs()), run_name);

// Muted sound skips the voice lines and their variant draws; the battle must not notice.
using AutoplaySoundOff = AutoplayReference;
TEST_P(AutoplaySoundOff, PlaysAsTheReferenceWithSoundOn) {
  const ReferenceRun run = GetParam();
  const Blocks blocks = read_reference(kReference);
  const auto it = blocks.find(run.key());
  ASSERT_NE(it, blocks.end()) << "no report for " << run.key();
  const std::string actual = play(run, true);
  EXPECT_EQ(it->second, actual) << run.key() << " with the sound off plays differently:\n"
                                << line_diff(it->second, actual);
}
INSTANTIATE_TEST_SUITE_P(Seeds, AutoplaySoundOff,
                         ::testing::Values(ReferenceRun{AutoplayMode::Campaign, 3},
                                           ReferenceRun{AutoplayMode::Tdm, 3}),
                         run_name);

// The reader and the diff the comparison stands on.
TEST(AutoplayReferenceFile, BlocksReadBackAndDiffsShowTheLinesThatDiffer) {
  test::TempFolder dir("autoplay_reference_file_");
  const fs::path path = dir.path() / "reference.txt";
  Blocks blocks{{"campaign seed 1", "mode: campaign\nseed: 1\nkills: 4\n"},
                {"tdm seed 20", "mode: tdm\nseed: 20\nkills: 9\n"}};
  write_reference(path, blocks);
  EXPECT_EQ(read_reference(path), blocks);
  EXPECT_EQ(line_diff("a: 1\nb: 2\nc: 3\n", "a: 1\nb: 5\nc: 3\nd: 4\n"),
            "    a: 1\n  - b: 2\n  + b: 5\n    c: 3\n  + d: 4\n");
}

}  // namespace
}  // namespace zx
