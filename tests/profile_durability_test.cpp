// The real zorvex binary playing a battle on a Profile that is killed at random moments, or
// that finds its disk full: nothing a completed write saved is lost, the store never needs
// salvage, and a player whose progress cannot be saved is told while the game plays on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The Profile as another program sees it: every key with its value, read straight from the
// file; "integrity" holds SQLite's own verdict.
struct Snapshot {
  std::map<std::string, long long> ints;
  std::string integrity;
  bool opened = false;
};

Snapshot snapshot(const fs::path& file) {
  Snapshot s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return s;
  }
  s.opened = true;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  st = nullptr;
  // Integers are type 0; every key a run wrote is listed, whatever its type.
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM profile", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      s.ints[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          sqlite3_column_int(st, 1) == 0 ? sqlite3_column_int64(st, 2) : 0;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return s;
}

// A value the report printed ("coins_after: 478").
long long report_value(const std::string& report, const std::string& name) {
  const std::string tag = name + ": ";
  const size_t at = report.find(tag);
  return at == std::string::npos ? -1 : std::atoll(report.c_str() + at + tag.size());
}

struct Child {
  pid_t pid = -1;
  int pipe = -1;  // the read end of its stdout and stderr
};

// zorvex on `profile`, its stdout and stderr into one pipe (no file: a full disk must not
// swallow them). SIGXFSZ is ignored, so that past a file size limit (RLIMIT_FSIZE, set on it
// as a full disk) a write fails instead of ending the process.
Child spawn(const fs::path& profile, std::vector<std::string> args) {
  args.insert(args.begin(), {ZORVEX_BINARY, "--headless", "--profile", profile.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

// Reads the child's output into `text` until it holds `wanted` (or, without one, to its end);
// false when the output ended first.
bool read_until(Child& c, std::string& text, const std::string& wanted = "") {
  char buf[4096];
  while (wanted.empty() || text.find(wanted) == std::string::npos) {
    pollfd p{c.pipe, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) return false;
    const ssize_t n = read(c.pipe, buf, sizeof buf);
    if (n <= 0) return wanted.empty();
    text.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Waits for the child, its output read to the end; its exit code, or 128 + the signal that
// ended it.
int finish(Child& c, std::string& text) {
  read_until(c, text);
  close(c.pipe);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProfileDurability : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "durability_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    profile_ = dir_ / "profile.db";
    // A Profile with progress in it: one won battle.
    Child c = spawn(profile_, {"--autoplay", "--seed", "1"});
    std::string err;
    ASSERT_EQ(finish(c, err), 0) << err;
    ASSERT_GT(snapshot(profile_).ints["total_coins"], 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // No file was put aside as damaged beside the Profile.
  bool nothing_put_aside() const {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".damaged") != std::string::npos) return false;
    return true;
  }

  fs::path dir_, profile_;
};

// kill -9 at a random moment of an autoplayed battle, again and again on one Profile. After
// each the store opens whole (no salvage, SQLite finds it sound), no key a run had saved is
// gone, coins never fall below what was saved before (the bot buys nothing) and unlocked
// levels never shrink; a run that ended by itself left exactly the coins it reported.
// By default 20 trials; ZORVEX_DURABILITY_TRIALS=200 runs the full set.
TEST_F(ProfileDurability, KillNineAtRandomMomentsLosesNoCompletedWrite) {
  int trials = 20;
  if (const char* n = std::getenv("ZORVEX_DURABILITY_TRIALS")) trials = std::max(1, std::atoi(n));
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("delays drawn with seed " + std::to_string(seed));
  std::mt19937 random(seed);

  // How long one whole run takes here, so that kills fall everywhere in it, the results
  // page's pay-out too, and a few runs end on their own. Later runs play later levels and
  // take longer: the guess grows with every kill and is set again by every run that ends.
  auto t0 = Clock::now();
  {
    Child c = spawn(profile_, {"--autoplay", "--seed", "2"});
    std::string err;
    ASSERT_EQ(finish(c, err), 0) << err;
  }
  double run_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  Snapshot floor = snapshot(profile_);
  int killed = 0, ended = 0, paid_then_killed = 0;
  for (int i = 0; i < trials; ++i) {
    SCOPED_TRACE("trial " + std::to_string(i));
    const double delay = std::uniform_real_distribution<double>(0.0, run_ms * 1.05)(random);
    Child c = spawn(profile_, {"--autoplay", "--seed", std::to_string(i + 3)});
    t0 = Clock::now();
    int status = 0;
    bool exited = false;
    for (double ms = 0; ms < delay && !exited;
         ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count()) {
      exited = waitpid(c.pid, &status, WNOHANG) == c.pid;
      if (exited)
        run_ms = ms;
      else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!exited) {
      run_ms *= 1.05;
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
    }
    std::string output;
    read_until(c, output);
    close(c.pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const Snapshot now = snapshot(profile_);
    ASSERT_TRUE(now.opened);
    ASSERT_EQ(now.integrity, "ok");
    ASSERT_TRUE(nothing_put_aside());
    for (const auto& [key, value] : floor.ints) EXPECT_TRUE(now.ints.count(key)) << key;
    EXPECT_GE(now.ints.at("total_coins"), floor.ints.at("total_coins"));
    EXPECT_GE(now.ints.at("levels_unlocked"), floor.ints.at("levels_unlocked"));
    if (code == 128 + SIGKILL) {
      ++killed;
      if (now.ints.at("total_coins") > floor.ints.at("total_coins")) ++paid_then_killed;
    } else {
      ASSERT_EQ(code, 0) << output;
      ++ended;
      EXPECT_EQ(now.ints.at("total_coins"), report_value(output, "coins_after"));
    }
    floor = now;
  }
  EXPECT_GT(killed, 0);
  std::cout << "durability: " << trials << " trials, " << killed << " killed (" << paid_then_killed
            << " after their pay-out was saved), " << ended << " ended on their own; coins "
            << floor.ints.at("total_coins") << "\n";
}

// The disk fills while the game plays (from just after the Profile opened, no file may
// grow), for the rest of the run or until space is freed part-way: the battle is played to its
// end on the values the Profile held, the player is told progress is not being saved, and the
// file keeps its old coins and unlocks; freed, the kept progress is saved.
TEST_F(ProfileDurability, ADiskThatFillsKeepsTheOldValuesAndThePlayerIsTold) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed part-way" : "full to the end");
    const Snapshot before = snapshot(profile_);
    // The run's first commit writes the write-ahead log: then the store has opened. A log
    // left by the last run (a full disk keeps it from being folded in) is older.
    const fs::path log = profile_.string() + "-wal";
    std::error_code ec;
    const auto left =
        fs::exists(log, ec) ? fs::last_write_time(log, ec) : fs::file_time_type::min();
    Child c = spawn(profile_, {"--autoplay", "--seed", "5"});
    for (int i = 0; i < 20000 && !(fs::exists(log, ec) && fs::file_size(log, ec) > 0 &&
                                   fs::last_write_time(log, ec) > left);
         ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    const rlimit full{0, RLIM_INFINITY};
    ASSERT_EQ(prlimit(c.pid, RLIMIT_FSIZE, &full, nullptr), 0);
    std::string output;
    ASSERT_TRUE(read_until(c, output, "progress is not being saved")) << output;
    if (freed) {
      const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
      ASSERT_EQ(prlimit(c.pid, RLIMIT_FSIZE, &unlimited, nullptr), 0);
    }
    ASSERT_EQ(finish(c, output), 0) << output;
    EXPECT_NE(output.find("outcome: won"), std::string::npos) << output;
    EXPECT_EQ(report_value(output, "coins_before"), before.ints.at("total_coins"));
    const Snapshot after = snapshot(profile_);
    ASSERT_EQ(after.integrity, "ok");
    EXPECT_TRUE(nothing_put_aside());
    if (freed) {
      EXPECT_NE(output.find("progress is saved again"), std::string::npos) << output;
      EXPECT_EQ(after.ints.at("total_coins"), report_value(output, "coins_after"));
      EXPECT_GT(after.ints.at("total_coins"), before.ints.at("total_coins"));
    } else {
      EXPECT_EQ(output.find("progress is saved again"), std::string::npos) << output;
      EXPECT_EQ(after.ints.at("total_coins"), before.ints.at("total_coins"));
      EXPECT_EQ(after.ints.at("levels_unlocked"), before.ints.at("levels_unlocked"));
    }
  }
}

}  // namespace
