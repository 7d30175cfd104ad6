/*
 * Turns one command line into a batch of battles, runs each as a child process of this same
 * binary, and writes their figures as a table, a summary and a chart. parse_simulate fills the
 * options, run_simulate builds two parallel lists of battles and jobs, and run_children calls back
 * as each child ends. battle_row then turns that child's output into a row, and the rows are
 * sorted before writing. The signal handler only sets g_stop, which the child runner and the later
 * steps check. The output folder must be prepared before the jobs are built, because profile
 * copies go into it.
 */
#include "app/simulate.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

#include "app/engine.h"
#include "app/simulate_processes.h"
#include "app/simulate_table.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
// 128 + 2, the code a shell gives for a process ended by SIGINT. SIGTERM leads to the same code
// here, since both signals set the same flag.
constexpr int kInterrupted = 130;
constexpr int kMaxBattles = 10000;
constexpr int kMaxJobs = 256;
constexpr const char* kPython = "/usr/bin/python3";
// The plotting helper says so with this code when its library is not installed.
constexpr int kPlotterMissingLibrary = 3;

// A signal handler may interrupt the program at any point, so it does no more than store into this
// type, which the language allows there. The stop callbacks below read it.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
  g_stop = 1;
}

// The whole text has to be the number: for "12x" from_chars stops at the x, p is not the end, and
// the result is false. out may already hold 12 by then, so a caller must not use it after a false.
// Leading spaces and a plus sign are refused too, and so is a minus for an unsigned type.
template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// "3-7" splits at the dash into 3 and 7. For "5" find gives npos, the first substr takes the whole
// text, and last copies first, so the range is 5 to 5. "7-3" is refused. out is written only after
// both ends have passed, so an error leaves the earlier range in place.
std::string parse_levels(std::string_view v, SimulateOptions& out) {
  const std::string error =
      "--level needs a level from 1 to 999 or a range FIRST-LAST, found '" + std::string(v) + "'";
  const size_t dash = v.find('-');
  AutoplaySettings first, last;
  if (!parse_autoplay_level(v.substr(0, dash), first).empty()) return error;
  last.level = first.level;
  if (dash != std::string_view::npos && !parse_autoplay_level(v.substr(dash + 1), last).empty())
    return error;
  if (last.level < first.level) return error;
  out.first_level = first.level;
  out.last_level = last.level;
  return {};
}

// The binary itself, so the children are exactly this build.
std::string own_executable() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

bool write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the state is tested, because buffered text may reach the disk only now and a
  // full disk would otherwise go unnoticed.
  out.close();
  return static_cast<bool>(out);
}

// The profile and its write-ahead log, which holds whatever was not folded in yet.
std::string copy_profile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy the profile to " + to.string() + ": " + ec.message();
  // SQLite looks for the log under the database's own name with -wal added, so the copy's log
  // takes the copy's name.
  const fs::path wal = from.string() + "-wal";
  if (fs::exists(wal, ec)) {
    fs::copy_file(wal, to.string() + "-wal", fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot copy the profile's log to " + to.string() + "-wal: " + ec.message();
  }
  return {};
}

// Line ends at the back are cut first, or text such as "a\nb\n" would give an empty last line
// instead of "b". Text without any line break comes back whole.
std::string last_line(const std::string& text) {
  std::string_view s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  const size_t nl = s.rfind('\n');
  return std::string(nl == std::string_view::npos ? s : s.substr(nl + 1));
}

struct Battle {
  int level = 1;
  uint64_t seed = 1;
};

// Draws balance.png with the plotting helper; false with a message when it was not drawn.
// `missing` tells apart a machine without the helper from a helper that failed.
bool draw_chart(const fs::path& content, const fs::path& csv, const fs::path& png,
                std::string& message, bool& missing) {
  // Starts as true so that the early returns for an absent script or interpreter count as missing.
  // Once the helper has been launched, the value is worked out again from how it ended.
  missing = true;
  std::error_code ec;
  const fs::path script = content.parent_path() / "tools" / "plot_balance.py";
  if (!fs::is_regular_file(script, ec)) {
    message = "the plotting helper is not next to the content (looked for " + script.string() + ")";
    return false;
  }
  if (access(kPython, X_OK) != 0) {
    message = std::string(kPython) + " is missing; install python3-matplotlib";
    return false;
  }
  ChildRunSettings settings;
  settings.timeout_seconds = 120.0;
  settings.stop = [] { return g_stop != 0; };
  const ChildJob job{kPython, {"python3", script.string(), csv.string(), png.string()}};
  const ChildResult r = run_children({job}, settings).front();
  // Exit code 0 alone is not enough; the picture must be there as well. run_simulate removes an
  // earlier balance.png before the battles, so a file found here comes from this run.
  if (r.end == ChildResult::End::Exited && r.code == 0 && fs::is_regular_file(png, ec)) return true;
  missing = r.end == ChildResult::End::NotStarted ||
            (r.end == ChildResult::End::Exited && r.code == kPlotterMissingLibrary);
  message = "the plotting helper failed (" + describe_end(r) + ")";
  if (const std::string line = last_line(r.err); !line.empty()) message += ": " + line;
  return false;
}

}  // namespace

// Seed, level, mode and skill go in before the result is looked at, so a failed battle can still
// be identified in the table. An empty problem means the report was read; the caller counts
// anything else as a failure.
BattleRow battle_row(int level, uint64_t seed, const std::string& mode, const std::string& skill,
                     const ChildResult& r, std::string& problem) {
  BattleRow row;
  row.seed = seed;
  row.level = level;
  row.mode = mode;
  row.skill = skill;
  problem.clear();
  // A battle that ends against its rules (its time ran out) still exits 1 with its report.
  if (r.end == ChildResult::End::Exited && (r.code == 0 || r.code == 1)) {
    problem = fill_from_report(parse_report(r.out), row);
  } else if (r.end == ChildResult::End::TimedOut) {
    row.outcome = "timeout";
    problem = describe_end(r);
    // Returns here so that the block below does not replace "timeout" with "error".
    return row;
  } else {
    problem = describe_end(r);
  }
  if (!problem.empty()) {
    row.outcome = "error";
    if (const std::string line = last_line(r.err); !line.empty()) problem += ": " + line;
  }
  return row;
}

const char* const kSimulateUsage =
    "usage: zorvex --simulate N [options]\n"
    "  --simulate N       autoplay N battles a level (seeds FIRST to FIRST+N-1), each in a\n"
    "                     process of its own on a fresh profile\n"
    "  --mode MODE        campaign, survival or tdm (default campaign)\n"
    "  --level L|A-B      one level or a range of them (default 1)\n"
    "  --skill SKILL      the bot's skill, handed on to each battle (default: the bot's own)\n"
    "  --jobs J           battles at once, 1 to 256 (default: one a processor)\n"
    "  --out DIR          where balance.csv, summary.txt and balance.png go (default\n"
    "                     simulate-out)\n"
    "  --profile FILE     each battle starts on a copy of this profile instead\n"
    "  --seed FIRST       the first seed (default 1)\n"
    "  --content DIR      the content folder the battles load\n"
    "  --timeout SECONDS  wall time one battle may take before it is ended (default 300)\n";

bool wants_simulate(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--simulate" || a.starts_with("--simulate=")) return true;
  }
  return false;
}

// Reads the arguments from left to right and returns at the first error, with the options read so
// far already stored in out. If an option is repeated, the later value wins. A value may follow as
// the next argument or after an equals sign: "--seed 5" and "--seed=5" do the same.
std::string parse_simulate(const std::vector<std::string>& args, SimulateOptions& out) {
  bool battles_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inline_value;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    std::string v;
    // Puts the option's value in v and returns an error text, empty when there was one. Taking the
    // next argument also advances the outer loop's i, so the value is not read again as an option.
    auto value = [&]() -> std::string {
      if (inline_value) {
        v = *inline_value;
      } else if (i + 1 < args.size()) {
        v = args[++i];
      } else {
        return arg + " needs a value";
      }
      return {};
    };
    std::string error;
    if (arg == "--headless") {
      // Every battle is headless anyway.
      if (inline_value) error = arg + " takes no value";
    } else if (arg == "--simulate") {
      if ((error = value()).empty()) {
        battles_given = true;
        if (!parse_number(v, out.battles) || out.battles < 1 || out.battles > kMaxBattles)
          error = "--simulate needs a number of battles from 1 to " + std::to_string(kMaxBattles) +
                  ", found '" + v + "'";
      }
    } else if (arg == "--mode") {
      AutoplaySettings s;
      if ((error = value()).empty() && (error = parse_autoplay_mode(v, s)).empty())
        out.mode = s.mode;
    } else if (arg == "--level") {
      if ((error = value()).empty()) error = parse_levels(v, out);
    } else if (arg == "--skill") {
      if ((error = value()).empty()) {
        if (v == "novice" || v == "average" || v == "expert" || v == "perfect")
          out.skill = v;
        else
          error = "--skill needs novice, average, expert or perfect, found '" + v + "'";
      }
    } else if (arg == "--jobs") {
      if ((error = value()).empty() &&
          (!parse_number(v, out.jobs) || out.jobs < 1 || out.jobs > kMaxJobs))
        error =
            "--jobs needs a number from 1 to " + std::to_string(kMaxJobs) + ", found '" + v + "'";
    } else if (arg == "--out") {
      if ((error = value()).empty()) out.out = v;
      if (error.empty() && v.empty()) error = "--out needs a folder";
    } else if (arg == "--profile") {
      std::error_code ec;
      if ((error = value()).empty()) out.profile = v;
      if (error.empty() && !fs::is_regular_file(v, ec))
        error = "--profile needs an existing profile file, found '" + v + "'";
    } else if (arg == "--content") {
      if ((error = value()).empty()) out.content = v;
      if (error.empty() && v.empty()) error = "--content needs a folder";
    } else if (arg == "--seed") {
      if ((error = value()).empty() && !parse_number(v, out.first_seed))
        error = "--seed needs a whole number of 0 or more, found '" + v + "'";
    } else if (arg == "--timeout") {
      // The test is written as a negated >= so that it refuses "nan", which from_chars accepts and
      // for which each comparison is false. "inf" fails the upper limit.
      if ((error = value()).empty() &&
          (!parse_number(v, out.timeout_seconds) || !(out.timeout_seconds >= 1.0) ||
           out.timeout_seconds > 86400.0))
        error = "--timeout needs seconds from 1 to 86400, found '" + v + "'";
    } else {
      // No value was taken on this path, so args[i] is still the argument as typed, including any
      // part after an equals sign.
      error = "unknown option '" + args[i] + "' for --simulate";
    }
    if (!error.empty()) return error;
  }
  if (!battles_given) return "--simulate needs a number of battles";
  // The last seed is first_seed + battles - 1. Subtracting from the maximum avoids the overflow
  // being tested for: with 10 battles the first seed may be at most the maximum less 9. battles is
  // at least 1 here, so the subtraction cannot go negative.
  if (out.first_seed > std::numeric_limits<uint64_t>::max() - (out.battles - 1))
    return "--seed is too large for " + std::to_string(out.battles) + " battles";
  return {};
}

// Works in a fixed order: options, output folder, jobs, signal handlers, battles, tables, chart.
// --help is looked for before anything is parsed, so it works beside options that would be
// refused.
int run_simulate(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::cout << kSimulateUsage;
      return 0;
    }
  }
  SimulateOptions o;
  if (const std::string error = parse_simulate({argv + 1, argv + argc}, o); !error.empty()) {
    std::cerr << "zorvex: " << error << "\n" << kSimulateUsage;
    return kUsageError;
  }
  const auto began = std::chrono::steady_clock::now();
  const std::string self = own_executable();
  if (self.empty()) {
    std::cerr << "zorvex: simulate cannot find its own executable\n";
    return 1;
  }
  // sysconf gives -1 when it cannot tell the number of processors; max turns that into one job.
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  const fs::path content = o.content ? *o.content : default_content_dir();
  const fs::path csv = o.out / "balance.csv", summary_file = o.out / "summary.txt",
                 png = o.out / "balance.png", profiles = o.out / "profiles";

  // Every battle starts on a fresh profile: what an earlier run left there goes first.
  std::error_code ec;
  // Each step runs only if the one before it left ec clear, so the message below names the first
  // failure. Removing something that does not exist is no error, which lets a new folder pass.
  fs::create_directories(o.out, ec);
  if (!ec) fs::remove_all(profiles, ec);
  if (!ec) fs::create_directories(profiles, ec);
  if (!ec) fs::remove(png, ec);
  if (ec) {
    std::cerr << "zorvex: cannot prepare " << o.out.string() << ": " << ec.message() << "\n";
    return 1;
  }

  const std::string mode = autoplay_mode_name(o.mode);
  std::vector<Battle> battles;
  std::vector<ChildJob> jobs;
  // Higher levels take longer: started first, they leave no long battle for the end alone.
  for (int level = o.last_level; level >= o.first_level; --level) {
    for (int i = 0; i < o.battles; ++i) {
      const Battle b{level, o.first_seed + static_cast<uint64_t>(i)};
      const fs::path profile = profiles / ("level-" + std::to_string(b.level) + "-seed-" +
                                           std::to_string(b.seed) + ".db");
      if (o.profile) {
        if (const std::string error = copy_profile(*o.profile, profile); !error.empty()) {
          std::cerr << "zorvex: " << error << "\n";
          return 1;
        }
      }
      // The first string is the path to run; the list after it is the child's argv, so "zorvex" is
      // its argv[0] and not an option.
      ChildJob job{
          self,
          {"zorvex", "--headless", "--autoplay", "--mode", mode, "--level", std::to_string(b.level),
           "--seed", std::to_string(b.seed), "--profile", profile.string()}};
      if (o.skill) job.args.insert(job.args.end(), {"--skill", *o.skill});
      if (o.content) job.args.insert(job.args.end(), {"--content", o.content->string()});
      battles.push_back(b);
      jobs.push_back(std::move(job));
    }
  }

  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the signal must cut the wait for the children short.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const bool tty = isatty(STDERR_FILENO) == 1;
  const size_t total = jobs.size();
  size_t done = 0, failed = 0;
  // Against the wall time, how much of it the battles spent running rather than waiting.
  double battle_seconds = 0.0, processor_seconds = 0.0;
  const auto progress = [&] {
    std::cerr << "simulate: " << done << "/" << total << " battles done" << (tty ? "\r" : "\n")
              << std::flush;
  };
  std::vector<BattleRow> rows;
  ChildRunSettings settings;
  settings.parallel = o.jobs;
  settings.timeout_seconds = o.timeout_seconds;
  settings.stop = [] { return g_stop != 0; };
  // run_children calls this on the same thread, so the counters and rows need no lock. Calls come
  // in the order battles end, not the order they were queued. Battles cut off by an interrupt
  // bring no call and so get no row and do not count as done.
  settings.done = [&](size_t index, const ChildResult& r) {
    battle_seconds += r.seconds;
    processor_seconds += r.processor_seconds;
    std::string problem;
    rows.push_back(battle_row(battles[index].level, battles[index].seed, mode, o.skill.value_or(""),
                              r, problem));
    ++done;
    if (!problem.empty()) {
      ++failed;
      std::cerr << (tty ? "\n" : "") << "simulate: level " << battles[index].level << " seed "
                << battles[index].seed << ": " << problem << "\n";
    }
    progress();
  };
  progress();
  run_children(jobs, settings);
  if (tty) std::cerr << "\n";

  // Finishing order changes from run to run, so the rows are sorted before they are written.
  sort_rows(rows);
  std::string skill = o.skill.value_or("");
  // Without --skill the rows begin with an empty skill; the title uses whatever the first row
  // holds after its report was read.
  if (skill.empty() && !rows.empty()) skill = rows.front().skill;
  std::ostringstream title;
  title << "balance run: " << mode << ", skill " << (skill.empty() ? "default" : skill)
        << ", seeds " << o.first_seed << "-" << o.first_seed + (o.battles - 1) << ", "
        << rows.size() << " of " << total << " battles";
  const std::string summary = balance_summary(rows, title.str());
  // Comes before the check of g_stop, so an interrupted run still leaves the table and summary of
  // the battles that finished.
  if (!write_text(csv, balance_csv(rows)) || !write_text(summary_file, summary)) {
    std::cerr << "zorvex: cannot write into " << o.out.string() << "\n";
    return 1;
  }
  std::cout << summary << std::flush;
  // Taken before the chart is drawn, so the plotting time is not counted.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (g_stop) {
    std::cerr << "simulate: stopped after " << done << " of " << total << " battles\n";
    return kInterrupted;
  }

  std::string message;
  bool missing = false;
  const bool drawn = draw_chart(content, csv, png, message, missing);
  // An interrupt during plotting ends the helper too, which would otherwise be reported as a chart
  // that failed.
  if (g_stop) return kInterrupted;
  if (!drawn) std::cerr << "simulate: no chart: " << message << "\n";
  char figures[160];
  std::snprintf(figures, sizeof figures,
                "%.1f s, %d %s (the battles ran %.1f s, %.1f s of it on a processor)", seconds,
                o.jobs, o.jobs == 1 ? "job" : "jobs", battle_seconds, processor_seconds);
  std::cerr << "simulate: " << total << " battles in " << figures << "; wrote " << csv.string()
            << ", " << summary_file.string() << (drawn ? ", " + png.string() : std::string())
            << "\n";
  // A chart that could not be drawn for lack of the helper or its library keeps the code at 0; a
  // helper that ran and failed gives 1, as does any failed battle.
  return failed > 0 || (!drawn && !missing) ? 1 : 0;
}

}  // namespace zx
