/*
 * Decides whether a URL may leave the game, reads strict dates and answers which day and platform
 * the game has. open_url puts the text through url_refusal first: a refusal is logged, shortened
 * by quoted_for_log, and goes no further, while an accepted URL is recorded and then handed to the
 * opener. utc_date prefers the date that was set and reads the system clock otherwise.
 */
#include "platform/device/device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>

namespace zx {

namespace {

constexpr size_t kMaxUrlLength = 2048;
constexpr std::array<std::string_view, 4> kAllowedSchemes = {"https", "market", "itms-apps",
                                                             "amzn"};

bool printable_without_space(char c) {
  return c > ' ' && c < 0x7f;
}

// A URL quoted in a log line: bounded and without control characters.
std::string quoted_for_log(std::string_view url) {
  constexpr size_t kShown = 120;
  std::string out;
  for (char c : url.substr(0, kShown)) out += (c >= ' ' && c < 0x7f) ? c : '?';
  if (url.size() > kShown) out += "...";
  return "'" + out + "'";
}

}  // namespace

std::string url_refusal(std::string_view url) {
  if (url.empty()) return "empty URL";
  if (url.size() > kMaxUrlLength) return "URL longer than 2048 characters";
  if (!std::all_of(url.begin(), url.end(), printable_without_space))
    return "URL with a space, control or non-ASCII character";

  // The first colon ends the scheme, so a port later in the URL does not matter; a colon at 0 is
  // refused, which keeps scheme[0] below valid.
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "URL without a scheme";
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '+' || c == '-' || c == '.')) return "URL without a scheme";
    // Lower case here lets "HTTPS" match the list, whose entries are all lower case.
    scheme += static_cast<char>(std::tolower(u));
  }
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "URL without a scheme";
  if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) == kAllowedSchemes.end())
    return "scheme '" + scheme + "' is not allowed";

  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/')
    return "URL without a destination after '" + scheme + "://'";
  return {};
}

std::optional<UtcDate> parse_utc_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](size_t at, size_t len, int& out) {
    // from_chars alone would take "-1" or stop early at "1x", so each character must be a digit
    // first.
    for (size_t i = at; i < at + len; ++i)
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return std::from_chars(text.data() + at, text.data() + at + len, out).ec == std::errc();
  };
  UtcDate d;
  if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return std::nullopt;
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year, 1900 is not: centuries count only when divisible by 400.
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
  if (d.day > days) return std::nullopt;
  return d;
}

UtcDate Device::utc_date() const {
  if (date_) return *date_;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

const char* Device::platform_name() const {
  return platform_ == DevicePlatform::Desktop ? "desktop" : "headless";
}

bool Device::open_url(std::string_view url) {
  if (const std::string why = url_refusal(url); !why.empty()) {
    world_.log().warning("open_url refused " + quoted_for_log(url) + ": " + why);
    return false;
  }
  const std::string accepted(url);
  // Recorded before the opener runs, so the list also holds URLs the opener failed on.
  opened_urls_.push_back(accepted);
  return opener_ ? opener_(accepted) : true;
}

}  // namespace zx
