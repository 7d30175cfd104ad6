#pragma once

// The balance run's results: one row a battle, read from the autoplay report a child printed,
// written as a CSV table and summed up per level.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zx {

struct BattleRow {
  uint64_t seed = 0;
  std::string mode;
  int level = 0;
  std::string skill;
  std::string outcome;  // the report's (won, lost, timeout, unfinished), else error or timeout
  int kills = 0;
  int head_shots = 0;
  int deaths = 0;
  double damage_taken = 0.0;
  double battle_time = 0.0;
  long long coins_paid = 0;  // coins after the battle less coins before it
  // The battle ended by its rules: its time and coins count in the summary.
  bool ended() const { return outcome == "won" || outcome == "lost"; }
};

// The "key: value" lines of an autoplay report; the first of a key wins.
std::map<std::string, std::string> parse_report(std::string_view text);

// Fills the row's outcome and figures from a report of the battle the row names (its seed,
// mode and level set). Figures the report lacks count as 0 (a bot that does not count them);
// returns what is wrong when the report has no outcome, a figure is not a number or the
// report is of another battle.
std::string fill_from_report(const std::map<std::string, std::string>& report, BattleRow& row);

constexpr const char* kBalanceCsvHeader =
    "seed,mode,level,skill,outcome,kills,head_shots,deaths,damage_taken,battle_time,coins_paid";

// Sorted by level, then seed.
void sort_rows(std::vector<BattleRow>& rows);
// The header line and one line a row, in the rows' order.
std::string balance_csv(const std::vector<BattleRow>& rows);

// Per level: battles, win rate, and the median and spread of coins paid and battle time over
// the battles that ended by their rules. `title` is the first line.
std::string balance_summary(const std::vector<BattleRow>& rows, const std::string& title);

// Linear interpolation between the closest ranks (`q` from 0 to 1) of sorted values.
double quantile(const std::vector<double>& sorted, double q);

}  // namespace zx
