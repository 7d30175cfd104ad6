// Balance runs: the child processes, the rows read from their reports, and `zorvex --simulate`
// run for real on a few battles.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/simulate.h"
#include "platform/core/picture.h"
#include "tests/test_files.h"

// Checks balance runs at three depths: run_children with small shell jobs, the row and summary
// functions with hand-made results, and the built program as a separate process. In the last group
// spawn starts the program with its output sent to files, finish waits for it and reads them back,
// and table splits the CSV it wrote. The files are complete only after finish, except where the
// interrupt test polls one on purpose. Expected texts are compared exactly where they are fixed
// and by prefix or substring where the rest may vary.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;
using zx::ChildJob;
using zx::ChildResult;

// Empty parts in the middle are kept, but a separator at the very end adds no part: "a\nb\n" gives
// two lines and "" gives none. The line counts expected below rely on this.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) out.push_back(part);
  return out;
}

// ---------------------------------------------------------------------------------------------
// The child processes.

TEST(SimulateChildren, EachEndIsToldAndOutputIsCapturedWhole) {
  // A result is found at its job's index, so the order here is the order of the checks on r. With
  // five jobs and three at a time, some have to wait for a free place.
  const std::vector<ChildJob> jobs = {
      {"/bin/sh", {"sh", "-c", "echo report; echo trouble >&2; exit 3"}},
      {"/bin/sh", {"sh", "-c", "kill -SEGV $$"}},
      {"/bin/sleep", {"sleep", "30"}},
      {"/no/such/program", {"program"}},
      // Far more than a pipe holds: it is read while the child writes, or the child would
      // block and time out.
      {"/bin/sh", {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x"}},
  };
  zx::ChildRunSettings settings;
  settings.parallel = 3;
  // Long enough for the short jobs and far below the sleeper's 30 seconds, so only the sleeper
  // should run into it.
  settings.timeout_seconds = 2.0;
  std::vector<size_t> told;
  // Jobs end in an order that is not fixed, so the indexes are gathered as they come and compared
  // as a set later.
  settings.done = [&](size_t index, const ChildResult&) { told.push_back(index); };
  const auto began = std::chrono::steady_clock::now();
  const std::vector<ChildResult> r = zx::run_children(jobs, settings);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ASSERT_EQ(r.size(), jobs.size());

  EXPECT_EQ(r[0].end, ChildResult::End::Exited);
  EXPECT_EQ(r[0].code, 3);
  EXPECT_EQ(r[0].out, "report\n");
  EXPECT_EQ(r[0].err, "trouble\n");
  EXPECT_EQ(zx::describe_end(r[0]), "exit 3");

  EXPECT_EQ(r[1].end, ChildResult::End::Signalled);
  EXPECT_EQ(r[1].code, SIGSEGV);
  // rfind with position 0 tests for a prefix. What follows the bracket is the system's wording for
  // the signal, so it is left open.
  EXPECT_EQ(zx::describe_end(r[1]).rfind("signal 11 (", 0), 0u) << zx::describe_end(r[1]);

  EXPECT_EQ(r[2].end, ChildResult::End::TimedOut);
  EXPECT_EQ(zx::describe_end(r[2]).rfind("timed out after ", 0), 0u) << zx::describe_end(r[2]);
  EXPECT_GE(r[2].seconds, 2.0);
  EXPECT_LT(took, 20.0) << "the sleeper was ended, not waited for";

  EXPECT_EQ(r[3].end, ChildResult::End::NotStarted);
  // The program never ran, so this text can only come from the runner itself.
  EXPECT_NE(r[3].err.find("/no/such/program"), std::string::npos) << r[3].err;

  EXPECT_EQ(r[4].end, ChildResult::End::Exited);
  EXPECT_EQ(r[4].code, 0);
  EXPECT_EQ(r[4].out, std::string(300000, 'x'));

  EXPECT_EQ(std::set<size_t>(told.begin(), told.end()), (std::set<size_t>{0, 1, 2, 3, 4}));
  // The set above hides repeats; the count shows that each job was told exactly once.
  EXPECT_EQ(told.size(), jobs.size());
}

TEST(SimulateChildren, AStopEndsTheRunningAndStartsNoMore) {
  const std::vector<ChildJob> jobs(4, ChildJob{"/bin/sleep", {"sleep", "30"}});
  zx::ChildRunSettings settings;
  settings.parallel = 2;
  const auto began = std::chrono::steady_clock::now();
  // Turns true after 300 ms, while the first two sleepers are running and the other two have not
  // started. Both kinds must end as Stopped, and done is called for neither.
  settings.stop = [&] {
    return std::chrono::steady_clock::now() - began > std::chrono::milliseconds(300);
  };
  int told = 0;
  settings.done = [&](size_t, const ChildResult&) { ++told; };
  const std::vector<ChildResult> r = zx::run_children(jobs, settings);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_LT(took, 20.0);
  EXPECT_EQ(told, 0);
  for (const ChildResult& c : r) EXPECT_EQ(c.end, ChildResult::End::Stopped);
}

// ---------------------------------------------------------------------------------------------
// Rows and the summary.

ChildResult exited(int code, std::string out, std::string err = "") {
  ChildResult r;
  r.end = ChildResult::End::Exited;
  r.code = code;
  r.out = std::move(out);
  r.err = std::move(err);
  return r;
}

TEST(SimulateRows, ReportsAndFailuresBecomeRows) {
  // Coins paid are the difference of the two balances, here 1350 - 1000 = 350. The report's skill,
  // expert, wins over the "average" passed to battle_row, and keys with no column, such as frames,
  // are passed over.
  const std::string fair =
      "mode: campaign\nlevel: 4\nseed: 9\noutcome: lost\nkills: 7\nhead_shots: 2\n"
      "coins_before: 1000\ncoins_after: 1350\nbattle_time: 95.25\nframes: 5715\nads_shown: 0\n"
      "double_coins: none\nskill: expert\ndeaths: 1\ndamage_taken: 212.50\nshots_fired: 80\n"
      "hits: 30\nhit_rate: 0.38\n";
  // Without a skill key the row takes the skill passed in, and the missing deaths and damage count
  // as 0.
  const std::string older =
      "mode: campaign\nlevel: 4\nseed: 9\noutcome: won\nkills: 5\nhead_shots: 0\n"
      "coins_before: 0\ncoins_after: 468\nbattle_time: 8.28\n";
  ChildResult crashed;
  crashed.end = ChildResult::End::Signalled;
  crashed.code = SIGSEGV;
  crashed.err = "first line\nlast words\n";
  ChildResult slow;
  // A child ended for its time gets the outcome "timeout", not "error" like the other failures,
  // but a problem is still reported. A battle that reports its own timeout has the same outcome
  // and no problem.
  slow.end = ChildResult::End::TimedOut;
  slow.seconds = 300;
  struct Case {
    const char* name;
    ChildResult result;
    std::string csv;      // the row as balance.csv writes it
    std::string problem;  // found in what is said of it ("" for none)
  };
  // A report that fails a check is dropped whole. With "kills: many" the row does not keep the
  // "won" it had already read: it becomes an error row of zeros. Level and seed in the row come
  // from the arguments, so a report that names level 5 is refused and the row still says level 4.
  const Case cases[] = {
      {"a fair bot's report", exited(0, fair), "9,campaign,4,expert,lost,7,2,1,212.50,95.25,350",
       ""},
      {"a report without the fair bot's keys", exited(0, older),
       "9,campaign,4,average,won,5,0,0,0.00,8.28,468", ""},
      {"the battle's own time limit",
       exited(1, "mode: campaign\nlevel: 4\nseed: 9\noutcome: timeout\n"),
       "9,campaign,4,average,timeout,0,0,0,0.00,0.00,0", ""},
      {"a crash", crashed, "9,campaign,4,average,error,0,0,0,0.00,0.00,0", "last words"},
      {"a process ended for its time", slow, "9,campaign,4,average,timeout,0,0,0,0.00,0.00,0",
       "timed out after 300 s"},
      {"a refused command line", exited(2, "", "zorvex: unknown option '--skill'\nusage"),
       "9,campaign,4,average,error,0,0,0,0.00,0.00,0", "exit 2"},
      {"no report at all", exited(0, "content ok\n"),
       "9,campaign,4,average,error,0,0,0,0.00,0.00,0", "no outcome"},
      {"a figure that is no number", exited(0, "outcome: won\nkills: many\n"),
       "9,campaign,4,average,error,0,0,0,0.00,0.00,0", "kills is not a number"},
      {"a report of another battle", exited(0, "level: 5\nseed: 9\noutcome: won\n"),
       "9,campaign,4,average,error,0,0,0,0.00,0.00,0", "level 5 seed 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with text in it, so a good report has to clear it and not merely leave it alone.
    std::string problem = "left over";
    const zx::BattleRow row = zx::battle_row(4, 9, "campaign", "average", c.result, problem);
    EXPECT_EQ(zx::balance_csv({row}), std::string(zx::kBalanceCsvHeader) + "\n" + c.csv + "\n");
    if (c.problem.empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(SimulateRows, TheSummaryGivesEachLevelsRateMedianAndSpread) {
  auto row = [](int level, uint64_t seed, const char* outcome, long long coins, double time) {
    zx::BattleRow r;
    r.level = level;
    r.seed = seed;
    r.mode = "campaign";
    r.outcome = outcome;
    r.coins_paid = coins;
    r.battle_time = time;
    return r;
  };
  // Given out of order on purpose: balance_summary gets its rows after sort_rows has put them in
  // order of level, then seed.
  std::vector<zx::BattleRow> rows = {
      row(3, 4, "lost", 40, 100.0), row(1, 1, "won", 5, 60.0),  row(3, 1, "won", 10, 70.0),
      row(3, 2, "won", 20, 80.0),   row(3, 5, "error", 0, 0.0), row(3, 3, "lost", 30, 90.0),
      row(2, 1, "timeout", 0, 0.0),
  };
  zx::sort_rows(rows);
  const std::vector<std::string> lines = split(zx::balance_summary(rows, "a title"), '\n');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a title");
  EXPECT_EQ(lines[1],
            "level 1: 1 battle, 1 won (100.0%), coins paid median 5 (quartiles 5-5, range 5-5), "
            "battle time median 60.0 s (quartiles 60.0-60.0, range 60.0-60.0)");
  // A timeout counts as a battle that was not won, but it gives no figures, so a level with
  // nothing else has no medians.
  EXPECT_EQ(lines[2], "level 2: 1 battle, 0 won (0.0%), none ended, 1 timeout");
  // The error's zeros stay out of the figures, which are of the four battles that ended.
  EXPECT_EQ(lines[3],
            "level 3: 5 battles, 2 won (40.0%), coins paid median 25 (quartiles 17.5-32.5, range "
            "10-40), battle time median 85.0 s (quartiles 77.5-92.5, range 70.0-100.0), 1 error");
  // Level and seed together identify a row, so this shows the whole order, with the error row in
  // its place by seed.
  std::vector<std::string> order;
  for (const auto& r : rows)
    order.push_back(std::to_string(r.level) + "/" + std::to_string(r.seed));
  EXPECT_EQ(order, (std::vector<std::string>{"1/1", "2/1", "3/1", "3/2", "3/3", "3/4", "3/5"}));
}

// ---------------------------------------------------------------------------------------------
// The real executable.

struct Outcome {
  // Stays -1 when the program could not be started, which matches none of the exit codes the tests
  // expect.
  int code = -1;
  std::string out, err;
};

// Runs the built program in a temporary folder made for each test and removed after it. Starting
// and waiting are separate steps so that a test can act on a running process; zorvex joins them
// for the plain case. Output goes to files and not pipes, so nobody has to read while the program
// runs.
class SimulateCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "simulate_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and pattern
    // holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  pid_t spawn(std::vector<std::string> args, const std::string& name) {
    const fs::path out = dir_ / (name + ".out"), err = dir_ / (name + ".err");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // By custom the first argument is the program itself. It goes in before the pointers are taken
    // below, because inserting may move the strings.
    args.insert(args.begin(), ZORVEX_BINARY);
    std::vector<char*> argv;
    // These pointers reach into args, which must stay unchanged until posix_spawn has returned.
    for (auto& a : args) argv.push_back(a.data());
    // The argument list has no length of its own; the null pointer marks its end.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns an error number, with 0 for success, and does not use errno. Passing environ gives
    // the program the test's own environment.
    const int spawned = posix_spawn(&pid, ZORVEX_BINARY, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(spawned, 0);
    return spawned == 0 ? pid : -1;
  }

  Outcome finish(pid_t pid, const std::string& name) {
    Outcome o;
    // A pid of -1 must not reach waitpid, which would take it to mean any child.
    if (pid < 0) return o;
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal becomes 128 plus its number, as shells report it, so a crash with signal 11 reads
    // as 139 and cannot pass for a normal 0 or 2.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = read_file(dir_ / (name + ".out"));
    o.err = read_file(dir_ / (name + ".err"));
    return o;
  }

  Outcome zorvex(const std::vector<std::string>& args) { return finish(spawn(args, "run"), "run"); }

  // Fields of balance.csv's rows, the header checked.
  std::vector<std::vector<std::string>> table(const fs::path& out) {
    const std::vector<std::string> lines = split(read_file(out / "balance.csv"), '\n');
    std::vector<std::vector<std::string>> rows;
    // ASSERT macros work only in functions that return void, so this reports the failure and then
    // returns before lines[0] is read.
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return rows;
    EXPECT_EQ(lines[0], zx::kBalanceCsvHeader);
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(split(lines[i], ','));
    return rows;
  }

  // Processes whose command line names `text` (every battle's names its profile's folder).
  int processes_naming(const std::string& text) {
    int found = 0;
    // With an error code the iterator starts out empty when the folder cannot be opened, where the
    // plain form would throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      // The arguments in this file are parted by NUL bytes, so text is found within one argument
      // but not across two.
      const std::string cmdline = read_file(entry.path() / "cmdline");
      if (cmdline.find(text) != std::string::npos) ++found;
    }
    return found;
  }

  fs::path dir_;
};

TEST_F(SimulateCli, BattlesOfTwoLevelsGiveTheTableTheSummaryAndTheChart) {
  const fs::path out = dir_ / "out";
  // The number is battles per level: two levels with seeds 1 and 2 make four battles.
  const Outcome o =
      zorvex({"--simulate", "2", "--level", "1-2", "--jobs", "2", "--out", out.string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("simulate: 4/4 battles done"), std::string::npos) << o.err;

  // Sorted by level, then seed, whichever battle ended first.
  const auto rows = table(out);
  ASSERT_EQ(rows.size(), 4u);
  // Pairs of level and seed. The columns are the other way round, seed in 0 and level in 2, hence
  // the crossed indexes below.
  const char* const order[][2] = {{"1", "1"}, {"1", "2"}, {"2", "1"}, {"2", "2"}};
  // Indexed by level, so slot 0 is unused.
  int won[3] = {0, 0, 0};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& r = rows[i];
    // Stops here on a short row, since the checks below read up to column 10.
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0], order[i][1]);
    EXPECT_EQ(r[1], "campaign");
    EXPECT_EQ(r[2], order[i][0]);
    EXPECT_TRUE(r[4] == "won" || r[4] == "lost") << r[4];
    EXPECT_GT(std::stod(r[9]), 0.0) << "battle time";
    if (r[4] == "won") {
      ++won[std::stoi(r[2])];
      EXPECT_GT(std::stoll(r[10]), 0) << "a won battle pays";
    }
    EXPECT_TRUE(
        fs::is_regular_file(out / "profiles" / ("level-" + r[2] + "-seed-" + r[0] + ".db")));
  }

  // Each row is that battle as one autoplay run of the same seed and level plays it.
  const fs::path lone = dir_ / "lone.db";
  // Repeats the battle of rows[3], level 2 with seed 2, on a new profile. The comparison holds
  // only if a battle depends on its level and seed and not on what runs beside it.
  const Outcome single = zorvex(
      {"--headless", "--autoplay", "--level", "2", "--seed", "2", "--profile", lone.string()});
  const auto report = zx::parse_report(single.out);
  // The at calls below throw on a missing key, so a run without a report has to stop the test here
  // and show its output.
  ASSERT_TRUE(report.count("outcome")) << single.out << single.err;
  const auto& r = rows[3];
  EXPECT_EQ(r[4], report.at("outcome"));
  EXPECT_EQ(r[5], report.at("kills"));
  EXPECT_EQ(r[6], report.at("head_shots"));
  EXPECT_EQ(r[9], report.at("battle_time"));
  // The fair bot's figures, where the bot counts them.
  for (const auto& [column, key] : {std::pair{7, "deaths"}, std::pair{8, "damage_taken"}})
    if (report.count(key)) {
      EXPECT_EQ(r[column], report.at(key)) << key;
    }
  EXPECT_EQ(std::stoll(r[10]),
            std::stoll(report.at("coins_after")) - std::stoll(report.at("coins_before")));

  // The summary is written and printed, a line a level that agrees with the table.
  const std::string summary = read_file(out / "summary.txt");
  // Standard output holds the summary and nothing else; progress goes to the error stream.
  EXPECT_EQ(o.out, summary);
  const std::vector<std::string> lines = split(summary, '\n');
  ASSERT_EQ(lines.size(), 3u) << summary;
  EXPECT_EQ(lines[0].rfind("balance run: campaign, skill ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("seeds 1-2, 4 of 4 battles"), std::string::npos) << lines[0];
  for (int level : {1, 2}) {
    const std::string& line = lines[level];
    SCOPED_TRACE(line);
    // Rows are sorted with two to a level, so level 1 has rows 0 and 1 and level 2 has rows 2 and
    // 3. Column 10 is the coins paid.
    const std::string& a = rows[2 * (level - 1)][10];
    const std::string& b = rows[2 * (level - 1) + 1][10];
    std::ostringstream median;
    // The median of two values is their mean. It is built in whole numbers to match the printed
    // form: 100 and 151 add up to 251, which gives "125.5", while 250 gives "125" with no
    // decimals.
    const long long sum = std::stoll(a) + std::stoll(b);
    if (sum % 2 == 0)
      median << sum / 2;
    else
      median << sum / 2 << ".5";
    EXPECT_EQ(line.rfind("level " + std::to_string(level) + ": 2 battles, " +
                             std::to_string(won[level]) + " won (",
                         0),
              0u);
    EXPECT_NE(line.find("coins paid median " + median.str() + " ("), std::string::npos);
    EXPECT_NE(line.find("battle time median "), std::string::npos);
  }

  // The chart is a real picture of a readable size.
  zx::DecodedPicture chart;
  std::string error;
  ASSERT_TRUE(zx::decode_picture_bytes(read_file(out / "balance.png"), 4096, chart, error))
      << error << "\n"
      << o.err;
  EXPECT_GE(chart.width, 400);
  EXPECT_GE(chart.height, 300);
  // Looks at every seventh pixel, four bytes each, and stops once 16 colours are found. A blank
  // picture would give just one. Alpha is left out of the packed value.
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < chart.rgba.size() && colours.size() < 16; i += 4 * 7)
    colours.insert(chart.rgba[i] << 16 | chart.rgba[i + 1] << 8 | chart.rgba[i + 2]);
  EXPECT_GE(colours.size(), 4u) << "something is drawn on it";
}

// Each battle starts on its own copy of the given profile, which itself stays as it was; with
// no plotting helper beside the content the run says so and still writes its table.
TEST_F(SimulateCli, AGivenProfileIsCopiedAndAMissingPlotterIsTold) {
  const fs::path given = dir_ / "given.db";
  const fs::path marker = dir_ / "marker.zxs";
  write_file(marker, "set profile simulate.marker int 7\n");
  // This run creates the profile and stores the marker in it. The marker is what later tells a
  // copy of this profile from a fresh one.
  ASSERT_EQ(zorvex({"--headless", "--scene", "demo", "--profile", given.string(), "--script",
                    marker.string()})
                .code,
            0);
  // Taken after the marker run, so the comparison at the end covers just what the balance run
  // does.
  const std::string before = read_file(given);
  // The real content, but no tools folder beside it.
  const fs::path content = dir_ / "elsewhere" / "content";
  // Creates the parent folder alone, because the last part of the path has to be free for the
  // link.
  fs::create_directories(content.parent_path());
  fs::create_directory_symlink(fs::path(ZORVEX_TEST_DIR).parent_path() / "content", content);

  const fs::path out = dir_ / "out";
  const Outcome o = zorvex({"--simulate", "1", "--jobs", "1", "--seed", "3", "--profile",
                            given.string(), "--content", content.string(), "--out", out.string()});
  // A missing chart is told but does not make the run fail.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("simulate: no chart: the plotting helper is not next to the content"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(out / "balance.png"));
  const auto rows = table(out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "3");
  EXPECT_TRUE(rows[0][4] == "won" || rows[0][4] == "lost") << rows[0][4];
  EXPECT_TRUE(fs::is_regular_file(out / "summary.txt"));

  EXPECT_EQ(read_file(given), before);
  const fs::path check = dir_ / "check.zxs";
  // A battle on a fresh profile would have no such key, so finding 7 in the battle's own file
  // shows that it started from the given one.
  write_file(check, "expect profile simulate.marker == 7\n");
  const Outcome copied =
      zorvex({"--headless", "--scene", "demo", "--profile",
              (out / "profiles" / "level-1-seed-3.db").string(), "--script", check.string()});
  EXPECT_EQ(copied.code, 0) << copied.err;
}

TEST_F(SimulateCli, BadOptionsAreRefused) {
  // The folder is new for this test, so nothing can exist at this path.
  const std::string missing = (dir_ / "missing.db").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Most cases sit just past a limit: 0 below the lowest level, 1-1000 above the highest, 999. The
  // large seed is the highest a 64-bit number holds, so a second battle, whose seed is one more,
  // would have none.
  const Case cases[] = {
      {{"--simulate"}, "--simulate needs a value"},
      {{"--simulate", "0"}, "--simulate needs a number of battles from 1 to 10000, found '0'"},
      {{"--simulate", "ten"}, "--simulate needs a number of battles"},
      {{"--simulate=20000"}, "found '20000'"},
      {{"--simulate", "2", "--level", "0"}, "--level needs a level from 1 to 999"},
      {{"--simulate", "2", "--level", "5-3"}, "or a range FIRST-LAST, found '5-3'"},
      {{"--simulate", "2", "--level", "1-"}, "found '1-'"},
      {{"--simulate", "2", "--level", "1-1000"}, "found '1-1000'"},
      {{"--simulate", "2", "--mode", "arena"}, "--mode needs campaign, survival or tdm"},
      {{"--simulate", "2", "--skill", "bogus"},
       "--skill needs novice, average, expert or perfect, found 'bogus'"},
      {{"--simulate", "2", "--jobs", "0"}, "--jobs needs a number from 1 to 256, found '0'"},
      {{"--simulate", "2", "--jobs", "4x"}, "found '4x'"},
      {{"--simulate", "2", "--seed", "-1"}, "--seed needs a whole number"},
      {{"--simulate", "2", "--seed", "18446744073709551615"}, "--seed is too large for 2 battles"},
      {{"--simulate", "2", "--out", ""}, "--out needs a folder"},
      {{"--simulate", "2", "--profile", missing}, "--profile needs an existing profile file"},
      {{"--simulate", "2", "--timeout", "0"}, "--timeout needs seconds from 1 to 86400"},
      {{"--simulate", "2", "--touch"}, "unknown option '--touch' for --simulate"},
      {{"--headless=1", "--simulate", "2"}, "--headless takes no value"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Outcome o = zorvex(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("usage: zorvex --simulate N"), std::string::npos);
    // The message and the usage text both go to the error stream, so a script that reads the
    // output gets nothing.
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(SimulateCli, AnInterruptStopsEveryBattle) {
  const fs::path out = dir_ / "out";
  // So many battles that the run is far from done when the signal arrives.
  const pid_t pid =
      spawn({"--simulate", "500", "--jobs", "2", "--out", out.string()}, "interrupted");
  ASSERT_GT(pid, 0);
  // Once a battle has reported, the children are well under way.
  const fs::path err = dir_ / "interrupted.err";
  // The main process names only the out folder on its command line; the profiles folder inside it
  // marks the battles.
  const std::string battles = (out / "profiles").string();
  bool under_way = false;
  // Waits for up to a minute or a little more, 12000 turns of at least 5 ms, and ends as soon as
  // both signs are seen.
  for (int i = 0; i < 12000 && !under_way; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    under_way = read_file(err).find("simulate: 1/500") != std::string::npos &&
                processes_naming(battles) > 0;
  }
  EXPECT_TRUE(under_way) << read_file(err);
  // If the run never got under way it is killed outright, so that finish does not wait for 500
  // battles.
  ASSERT_EQ(kill(pid, under_way ? SIGINT : SIGKILL), 0);
  const Outcome o = finish(pid, "interrupted");
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(o.code, 130) << o.err;
  EXPECT_NE(o.err.find("simulate: stopped after "), std::string::npos) << o.err;
  // Counted after the main process has been waited for, so the battles must be gone by the time it
  // exits.
  EXPECT_EQ(processes_naming(battles), 0) << "no battle is left running";
  const auto rows = table(out);
  // The battle seen in the progress text must be in the table, so an interrupted run still writes
  // what it has.
  EXPECT_GE(rows.size(), 1u);
  EXPECT_LT(rows.size(), 500u);
  for (const auto& r : rows) EXPECT_NE(r[4], "error") << "a stopped battle is no row";
}

}  // namespace
