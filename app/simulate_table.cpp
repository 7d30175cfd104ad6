/*
 * Turns autoplay reports into rows, and rows into a CSV table and a text summary. parse_report
 * splits a report into a map, then fill_from_report checks that map against the battle the row
 * already names before the row gets its outcome. balance_csv writes rows in the order given, so
 * sort_rows has to run first where order matters, while balance_summary groups by level itself and
 * takes rows in any order. Nothing is kept between calls.
 */
#include "app/simulate_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace zx {
namespace {

// Succeeds only when the whole text is one number: "12" passes, but "12x", an empty text, or "3.5"
// read into an int do not. from_chars skips no leading blanks, so callers trim first.
template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is cut only at the back, where splitting a CRLF text at the line feed leaves
  // it.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A text field as CSV wants it: quoted only when it holds a comma, a quote or a line break.
std::string csv_text(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string quoted = "\"";
  // Doubling each inner quote keeps the field in one piece: a"b becomes "a""b".
  for (char c : s) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Coins are whole, but a median of an even count may fall between two.
std::string coins(double v) {
  // The tolerance absorbs rounding left by interpolation, so 12.0000000001 prints as 12 while 12.5
  // keeps its decimal.
  return std::abs(v - std::round(v)) < 1e-9 ? fixed(v, 0) : fixed(v, 1);
}

}  // namespace

std::map<std::string, std::string> parse_report(std::string_view text) {
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    // find gives npos, the largest size_t, when no line feed is left; the minimum turns that into
    // the end of the text.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // A last line without a line feed has end equal to the size, and removing one more than that
    // would be undefined, hence the clamp.
    text.remove_prefix(std::min(end + 1, text.size()));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, colon));
    if (key.empty()) continue;
    // The split is at the first colon, so a value may hold colons itself. emplace leaves an
    // existing key alone, which is how the first one wins.
    out.emplace(std::string(key), std::string(trim(line.substr(colon + 1))));
  }
  return out;
}

std::string fill_from_report(const std::map<std::string, std::string>& report, BattleRow& row) {
  const auto find = [&](const char* key) -> const std::string* {
    auto it = report.find(key);
    return it == report.end() ? nullptr : &it->second;
  };
  std::string error;
  // A missing key leaves the target as it was. Only the first error is kept, so the message names
  // the earliest problem found.
  const auto number = [&](const char* key, auto& out) {
    const std::string* v = find(key);
    if (!v) return;
    if (!parse_number(*v, out) && error.empty())
      error = std::string("the report's ") + key + " is not a number: '" + *v + "'";
  };
  const std::string* outcome = find("outcome");
  if (!outcome || outcome->empty()) return "the report has no outcome";
  // The report must be of the battle asked for; anything else is a mix-up, not a result.
  uint64_t seed = row.seed;
  // Both start from the row's own values, so a report without a seed or level line passes the
  // check below; only a differing value is refused.
  int level = row.level;
  number("seed", seed);
  number("level", level);
  if (const std::string* mode = find("mode"); mode && *mode != row.mode && error.empty())
    error = "the report is of mode " + *mode;
  if (error.empty() && (seed != row.seed || level != row.level))
    error = "the report is of level " + std::to_string(level) + " seed " + std::to_string(seed);
  long long before = 0, after = 0;
  number("kills", row.kills);
  number("head_shots", row.head_shots);
  number("deaths", row.deaths);
  number("damage_taken", row.damage_taken);
  number("battle_time", row.battle_time);
  number("coins_before", before);
  number("coins_after", after);
  // from_chars accepts "inf" and "nan" for a double, so such figures get past number() and have to
  // be caught here.
  if (error.empty() && (!std::isfinite(row.damage_taken) || !std::isfinite(row.battle_time)))
    error = "the report holds a figure that is not finite";
  // The outcome, skill and coins are set only past this point, so a refused report leaves them as
  // they were; the counts read above may already have changed.
  if (!error.empty()) return error;
  if (const std::string* skill = find("skill")) row.skill = *skill;
  row.outcome = *outcome;
  row.coins_paid = after - before;
  return {};
}

void sort_rows(std::vector<BattleRow>& rows) {
  // Stable, so rows with the same level and seed keep their relative order.
  std::stable_sort(rows.begin(), rows.end(), [](const BattleRow& a, const BattleRow& b) {
    return a.level != b.level ? a.level < b.level : a.seed < b.seed;
  });
}

std::string balance_csv(const std::vector<BattleRow>& rows) {
  std::string out = std::string(kBalanceCsvHeader) + "\n";
  for (const BattleRow& r : rows) {
    // The fields must stay in the order of kBalanceCsvHeader, as nothing else ties a value to its
    // column.
    out += std::to_string(r.seed) + "," + csv_text(r.mode) + "," + std::to_string(r.level) + "," +
           csv_text(r.skill) + "," + csv_text(r.outcome) + "," + std::to_string(r.kills) + "," +
           std::to_string(r.head_shots) + "," + std::to_string(r.deaths) + "," +
           fixed(r.damage_taken, 2) + "," + fixed(r.battle_time, 2) + "," +
           std::to_string(r.coins_paid) + "\n";
  }
  return out;
}

double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  // The position is a fractional index: for 10, 20, 30, 40 and q 0.25 it is 0.75, which gives 10 +
  // (20 - 10) * 0.75 = 17.5.
  const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(std::floor(at));
  // At q 1 low is already the last index, so high is held there and the difference becomes 0.
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

std::string balance_summary(const std::vector<BattleRow>& rows, const std::string& title) {
  std::ostringstream s;
  s << title << "\n";
  std::vector<int> levels;
  for (const BattleRow& r : rows)
    if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
  std::sort(levels.begin(), levels.end());
  for (int level : levels) {
    int battles = 0, won = 0;
    std::map<std::string, int> unended;  // outcomes that are neither won nor lost
    std::vector<double> paid, time;
    for (const BattleRow& r : rows) {
      if (r.level != level) continue;
      ++battles;
      if (r.outcome == "won") ++won;
      // Both lists grow together here, so testing paid for emptiness below covers time as well.
      if (r.ended()) {
        paid.push_back(static_cast<double>(r.coins_paid));
        time.push_back(r.battle_time);
      } else {
        ++unended[r.outcome];
      }
    }
    // quantile, front and back all rely on ascending order.
    std::sort(paid.begin(), paid.end());
    std::sort(time.begin(), time.end());
    // Each level comes from a row, so battles is at least 1 and the division is sound. The rate is
    // over all battles, not just the ended ones: 3 won, 1 timeout gives 75.0%.
    s << "level " << level << ": " << battles << (battles == 1 ? " battle" : " battles") << ", "
      << won << " won (" << fixed(100.0 * won / battles, 1) << "%)";
    if (paid.empty()) {
      s << ", none ended";
    } else {
      s << ", coins paid median " << coins(quantile(paid, 0.5)) << " (quartiles "
        << coins(quantile(paid, 0.25)) << "-" << coins(quantile(paid, 0.75)) << ", range "
        << coins(paid.front()) << "-" << coins(paid.back()) << ")"
        << ", battle time median " << fixed(quantile(time, 0.5), 1) << " s (quartiles "
        << fixed(quantile(time, 0.25), 1) << "-" << fixed(quantile(time, 0.75), 1) << ", range "
        << fixed(time.front(), 1) << "-" << fixed(time.back(), 1) << ")";
    }
    for (const auto& [outcome, count] : unended) s << ", " << count << " " << outcome;
    s << "\n";
  }
  return s.str();
}

}  // namespace zx
