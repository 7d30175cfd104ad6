// Runs the real zorvex binary: exit codes, messages and repeatable script runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_files.h"

// POSIX leaves this declaration to the program; posix_spawn is given it so that the child runs
// with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// What one run left behind. The code stays -1 when the program never started, which no exit status
// can equal, as those run from 0 to 255.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Gives each test a temporary folder for its profiles, scripts and captured streams. zorvex()
// blocks until the program ends; run_script() adds the arguments for a headless run of the demo
// scene with a fresh profile.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "driver_cli_XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh profile file for each run, so that runs never see each other's values.
  std::string profile() { return (dir_ / ("profile" + std::to_string(++runs_) + ".db")).string(); }

  // Runs the binary with its three standard streams tied to files in dir_. Files rather than pipes
  // mean that a long output cannot stall the child while this process waits. Each run overwrites
  // the previous run's files, so the output is read into the Outcome before returning.
  Outcome zorvex(std::vector<std::string> args, const std::string& input = "") {
    const fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
    write_file(in, input);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program's name must go in before the pointers are taken, because an insert moves the
    // strings and may move the whole vector.
    args.insert(args.begin(), ZORVEX_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome o;
    const int spawned = posix_spawn(&pid, ZORVEX_BINARY, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(spawned, 0);
    // Without a child, pid is still 0, and waitpid would then wait for any child of this process
    // group.
    if (spawned != 0) return o;
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes 128 plus its number, as shells report it: SIGSEGV, 11 on Linux,
    // gives 139 and cannot pass for the program's own 1 or 2.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = read_file(out);
    o.err = read_file(err);
    return o;
  }

  Outcome run_script(const std::string& script, const std::string& seed = "1") {
    return zorvex({"--headless", "--profile", profile(), "--scene", "demo", "--seed", seed,
                   "--script", script});
  }

  fs::path dir_;
  int runs_ = 0;
};

const std::string kDemoScript = std::string(ZORVEX_TEST_DIR) + "/scripts/demo.zxs";

TEST_F(CliTest, DemoScriptPasses) {
  const Outcome o = run_script(kDemoScript);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // Searching for both lines as one string also requires the Beacon to come directly after the
  // scene's heading.
  EXPECT_NE(o.out.find("scene demo\nBeacon  active"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("demo.score int 5\n"), std::string::npos) << o.out;
}

TEST_F(CliTest, BrokenScriptsFailWithTheirLine) {
  struct Case {
    const char* file;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"bad.zxs", "frames 2\nfly away\n", ":2: unknown command 'fly'"},
      {"fail.zxs",
       "# the score starts at 0\ncall Hud/Score add 2\nexpect field Hud/Score count == 3\ndump "
       "profile\n",
       ":3: expected field Hud/Score count == 3, found 2"},
      {"selector.zxs", "call Hud/Nothing add 1\n", ":1: no such object 'Hud/Nothing'"},
      {"quote.zxs", "expect text Hud/Score/Caption \"count: 0\ndump scene\n",
       ":1: unterminated quote"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / c.file;
    write_file(file, c.script);
    const Outcome o = run_script(file.string());
    EXPECT_EQ(o.code, 1) << c.file;
    // The whole stream is compared, so a second message would fail the test as well.
    EXPECT_EQ(o.err, file.string() + c.message + "\n") << c.file;
    EXPECT_EQ(o.out, "") << c.file << ": nothing after the failing line runs";
  }
  // A script named - is read from standard input and called stdin in messages.
  const Outcome piped =
      zorvex({"--headless", "--profile", profile(), "--scene", "demo", "--script", "-"},
             "frames 1\nexpect scene menu\n");
  EXPECT_EQ(piped.code, 1);
  EXPECT_EQ(piped.err, "stdin:2: expected scene menu, found \"demo\"\n");
}

// Each run has its own profile file, so equal output for seed 7 owes nothing to stored values.
// Seed 8 must also pass the script, but with different output.
TEST_F(CliTest, SameSeedSameRun) {
  const Outcome first = run_script(kDemoScript, "7");
  const Outcome second = run_script(kDemoScript, "7");
  const Outcome other = run_script(kDemoScript, "8");
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_FALSE(first.out.empty());
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out, other.out) << "the beacon's jitter comes from the seed";
}

TEST_F(CliTest, OptionsAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;  // expected to be found in each stream
  };
  // Exit code 2 marks a command line that was refused, 1 a run that could not do its work, 0
  // success. Rows use profile() and dir_, so the table has to be built inside a test.
  const Case cases[] = {
      {{"--version"}, 0, "zorvex " ZORVEX_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "unknown option '--bogus'"},
      {{"--seed", "abc"}, 2, "", "--seed needs a whole number"},
      {{"--seed", "-1"}, 2, "", "--seed needs a whole number"},
      {{"--frames", "-3"}, 2, "", "--frames needs a count"},
      {{"--frames", "3x"}, 2, "", "--frames needs a count"},
      {{"--frames"}, 2, "", "--frames needs a value"},
      {{"--dt", "0"}, 2, "", "--dt needs seconds"},
      {{"--dt", "nan"}, 2, "", "--dt needs seconds"},
      {{"--dt", "0.00005"}, 2, "", "--dt needs seconds from 0.0001 to 1, found '0.00005'"},
      {{"--headless=yes"}, 2, "", "--headless takes no value"},
      {{"--quality", "ultra"}, 2, "", "--quality needs low, medium or high, found 'ultra'"},
      {{"--quality"}, 2, "", "--quality needs a value"},
      {{"--skill", "bogus"},
       2,
       "",
       "--skill needs novice, average, expert or perfect, found 'bogus'"},
      {{"--skill"}, 2, "", "--skill needs a value"},
#ifdef ZORVEX_DEV_BUILD
      {{"--dev", "--headless", "--scene", "demo", "--frames", "1", "--profile", profile()},
       0,
       "",
       ""},
#else
      {{"--dev"}, 2, "", "--dev needs a development build"},
#endif
      {{"--headless", "--scene=demo", "--frames", "3", "--dt=0.1", "--seed=9", "--profile",
        profile()},
       0,
       "",
       ""},
      {{"--headless", "--scene", "nowhere", "--profile", profile()},
       1,
       "",
       "the scene 'nowhere' could not be loaded"},
      {{"--headless", "--profile", profile(), "--script", (dir_ / "none.zxs").string()},
       1,
       "",
       "cannot read the script"},
      {{"--headless", "--profile", profile(), "--script", dir_.string()},
       1,
       "",
       "the script '" + dir_.string() + "' is a folder"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    const Outcome o = zorvex(c.args);
    EXPECT_EQ(o.code, c.code) << line << "\n" << o.err;
    EXPECT_NE(o.out.find(c.out), std::string::npos) << line << "\n" << o.out;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << line << "\n" << o.err;
    // Finding an empty string succeeds in any text, so a row that expects no error text needs this
    // exact check.
    if (c.err.empty()) {
      EXPECT_EQ(o.err, "") << line;
    }
    if (c.code == 2) {
      EXPECT_NE(o.err.find("usage: zorvex"), std::string::npos) << line;
    }
  }

  const Outcome help = zorvex({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* option :
       {"--headless", "--profile FILE", "--content DIR", "--seed N", "--dt SECONDS", "--scene NAME",
        "--quality LEVEL", "--script FILE|-", "--frames N", "--check-content", "--dev", "--verbose",
        "--help", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The quality given on the command line is kept in the profile for the runs after it.
TEST_F(CliTest, ASignalEndsALongScriptLoop) {
  for (int sig : {SIGINT, SIGTERM}) {
    // zorvex() would wait for the program to end, so this test spawns it itself and keeps the pid
    // to signal.
    const fs::path script = dir_ / "long.zxs", out = dir_ / "long.out", err = dir_ / "long.err";
    write_file(script, "set profile a int 1\ndump profile\nframes 2000000000\n");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {ZORVEX_BINARY, "--headless", "--profile", profile(),
                                     "--scene",     "demo",       "--script",  script.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ZORVEX_BINARY, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    // The dump is flushed before the loop starts: from then on the signal finds the loop.
    for (int i = 0; i < 6000 && read_file(out).find("a int 1") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The polling gives up after 6000 rounds of 5 ms, at least 30 seconds, and the signal is then
    // sent regardless.
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program must catch the signal and return; the default action would make WIFSIGNALED true
    // instead.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(err), script.string() + ":3: stopped (interrupted)\n");
  }
}

// A profile that takes no writes for the whole run (here another program holds it locked):
// the run goes on, says so on stderr without --verbose, and ends cleanly.
TEST_F(CliTest, AProfileThatCannotBeSavedIsToldOnStderr) {
  const std::string file = profile();
  // A first run creates the profile while nothing holds it, so the second run meets only the lock.
  ASSERT_EQ(zorvex({"--headless", "--profile", file, "--scene", "demo", "--frames", "1"}).code, 0);
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing a value. The other process
  // can still read, but its writes find the database locked.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The script reads back the value it just set, so the value must be held in the running program
  // even though the write fails.
  const Outcome o = zorvex({"--headless", "--profile", file, "--scene", "demo", "--script", "-"},
                           "set profile a int 1\nexpect profile a == 1\n");
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err,
            "zorvex: progress is not being saved (database is locked); it is kept and saving is "
            "retried\n");
}

TEST_F(CliTest, QualityIsKeptInTheProfile) {
  const std::string kept = profile();
  const fs::path check = dir_ / "quality.zxs";
  // Two levels in one profile: a fixed default could satisfy one of them but not both, and high
  // has to replace the stored low.
  for (const std::string level : {"low", "high"}) {
    Outcome o = zorvex(
        {"--headless", "--profile", kept, "--scene", "demo", "--frames", "1", "--quality", level});
    EXPECT_EQ(o.code, 0) << o.err;
    write_file(check, "expect profile Quality == " + level + "\n");
    o = zorvex({"--headless", "--profile", kept, "--scene", "demo", "--script", check.string()});
    EXPECT_EQ(o.code, 0) << level << ": " << o.err;
  }
}

TEST_F(CliTest, ContentFolderChoosesTheStartSceneAndIsChecked) {
  const fs::path content = dir_ / "content";
  write_file(content / "scenes" / "demo.json", R"({"objects": []})");
  const std::string check_demo = (dir_ / "demo.zxs").string();
  write_file(check_demo, "expect scene demo\n");
  // No --scene is given. With only demo.json in the folder the run starts in demo.
  Outcome o = zorvex({"--headless", "--content", content.string(), "--profile", profile(),
                      "--script", check_demo});
  EXPECT_EQ(o.code, 0) << o.err;

  write_file(content / "scenes" / "startup.json", R"({"objects": [{"name": "Gate"}]})");
  const std::string check_startup = (dir_ / "startup.zxs").string();
  write_file(check_startup, "expect scene startup\nexpect active Gate\n");
  // demo.json is still there, so startup is preferred when both exist.
  o = zorvex({"--headless", "--content", content.string(), "--profile", profile(), "--script",
              check_startup});
  EXPECT_EQ(o.code, 0) << o.err;

  o = zorvex({"--check-content", "--content", content.string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "content ok\n");

  // One bad scene among good ones fails the whole check, and the message leads to it by file and
  // by path inside the scene.
  write_file(content / "scenes" / "broken.json",
             R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})");
  o = zorvex({"--check-content", "--content", content.string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("scenes/broken.json: objects/X/components/NoSuchThing: unknown component "
                       "'NoSuchThing'\n"),
            std::string::npos)
      << o.err;
}

// The developer's selection scenes open straight from the command line, their overlay saying
// what the next battle would use.
TEST_F(CliTest, TheSelectionScenesOpenByName) {
  for (const char* scene : {"weapon_selection", "test_weapon_selection"}) {
    SCOPED_TRACE(scene);
    // The overlay's text is looked for on stderr of a run with --verbose. Only the weapon number
    // is pinned to a value; the other labels may carry any figure.
    const Outcome o = zorvex(
        {"--headless", "--verbose", "--profile", profile(), "--scene", scene, "--frames", "3"});
    EXPECT_EQ(o.code, 0) << o.err;
    for (const char* line : {"Weapon no = 1\n", "clip size = ", "damage = ", "zoom = "})
      EXPECT_NE(o.err.find(line), std::string::npos) << line << "\n" << o.err;
  }
}

}  // namespace
