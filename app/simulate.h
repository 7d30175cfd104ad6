#pragma once

// Balance runs: `zorvex --simulate N` autoplays N battles a level, each in a child process of
// this same executable on a profile of its own, and writes balance.csv, summary.txt and a
// chart of them (balance.png, drawn by tools/plot_balance.py) into the output folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/simulate_processes.h"
#include "app/simulate_table.h"

namespace zx {

struct SimulateOptions {
  int battles = 0;  // a level
  AutoplayMode mode = AutoplayMode::Campaign;
  int first_level = 1;
  int last_level = 1;
  std::optional<std::string> skill;  // handed on to the children only when given
  int jobs = 0;                      // 0: one a processor
  std::filesystem::path out = "simulate-out";
  std::optional<std::filesystem::path> profile;  // copied for each battle
  std::optional<std::filesystem::path> content;
  uint64_t first_seed = 1;
  double timeout_seconds = 300.0;  // wall time one battle's process may take
};

// True when the command line asks for a balance run (it then takes the whole command line).
bool wants_simulate(int argc, char** argv);

// Reads the balance run's command line (argv[0] left out); returns an error text or "".
std::string parse_simulate(const std::vector<std::string>& args, SimulateOptions& out);

// The options the balance run understands, for the usage text.
extern const char* const kSimulateUsage;

// The row of one battle's process: the figures of the report it printed, else the outcome
// "error" (it crashed, failed or printed no report) or "timeout" (it was ended for taking too
// long), with `problem` saying what went wrong.
BattleRow battle_row(int level, uint64_t seed, const std::string& mode, const std::string& skill,
                     const ChildResult& r, std::string& problem);

// Runs it and returns the exit code: 0 when every battle ran (whatever its outcome), 1 when
// one could not be run or a file not written, 2 for a bad command line, 130 when interrupted.
int run_simulate(int argc, char** argv);

}  // namespace zx
