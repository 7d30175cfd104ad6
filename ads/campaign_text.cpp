/*
 * Turns two kinds of server answer, the campaign text and the geolocation reply, into checked
 * values. Both go through split and are then read by position, so the order of the pieces carries
 * the meaning. Package ids are trimmed first and checked afterwards; names are only filtered and
 * shortened.
 */
#include "ads/campaign_text.h"

#include <vector>

namespace {

bool lower(char c) {
  return c >= 'a' && c <= 'z';
}

// Text a server may send us: no NUL or other control characters besides line breaks and
// tabs, and no markup (an error page is not a campaign).
bool plain_text(std::string_view body) {
  for (char c : body) {
    // The unsigned copy matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be
    // negative and count as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u == 0x7f || c == '<' || c == '>')
      return false;
  }
  return true;
}

std::vector<std::string_view> split(std::string_view body, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (from <= body.size()) {
    const size_t at = body.find_first_of(separators, from);
    const size_t end = at == std::string_view::npos ? body.size() : at;
    // Empty pieces are dropped, so "a,,b" gives two pieces and later positions move up by one.
    if (end > from) out.push_back(body.substr(from, end - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> clean_package_entry(std::string_view entry) {
  std::string s;
  for (char c : entry)
    if (c != ' ' && c != '\n' && c != '\r') s += c;
  size_t first = 0;
  while (first < s.size() && !lower(s[first])) ++first;
  if (first == s.size()) return std::nullopt;
  // Needs no lower bound: the forward scan has already found a lowercase letter. For example,
  // "1com.ab.cd2" becomes "com.ab.cd".
  size_t last = s.size() - 1;
  while (!lower(s[last])) --last;
  return s.substr(first, last - first + 1);
}

bool usable_package_id(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '.'))
      return false;
  return true;
}

std::string plain_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n') || u == 0x7f) continue;
    out += c;
  }
  if (out.size() > kCampaignNameMax) {
    // out[cut] is the first byte to go. If a three-byte character fills bytes 39 to 41, byte 40 is
    // a continuation, so cut drops to 39 and the whole character goes.
    size_t cut = kCampaignNameMax;
    // Back up over continuation bytes so the last character stays whole.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

std::optional<CampaignText> parse_campaign_text(std::string_view body) {
  if (body.empty() || body.size() > kCampaignTextMax || !plain_text(body)) return std::nullopt;
  const std::vector<std::string_view> entries = split(body, ",");
  // The first entry is a package id, or this is not a campaign text.
  if (entries.empty()) return std::nullopt;
  const auto first = clean_package_entry(entries[0]);
  if (!first || !usable_package_id(*first)) return std::nullopt;

  CampaignText out;
  for (size_t p = 0; p < 16; ++p) {
    // Pair p sits at entries 2p and 2p + 1 and fills slot p + 1. With five entries, p = 2 would
    // need entry 5, so two pairs are kept and complete stays false.
    if (2 * p + 1 >= entries.size()) return out;  // the last pair is incomplete
    const auto package = clean_package_entry(entries[2 * p]);
    if (!package) return out;
    // An unusable id leaves its slot empty without shifting the following pairs.
    if (usable_package_id(*package)) {
      out.packages[p + 1] = *package;
      out.names[p + 1] = plain_name(entries[2 * p + 1]);
    }
  }
  // Reached only with at least 32 entries, so the subtraction cannot wrap. With 37 entries, slot 1
  // takes entry 36 and slot 5 takes entry 32.
  for (size_t i = 1; i <= 5; ++i) {
    const auto package = clean_package_entry(entries[entries.size() - i]);
    if (!package) return out;
    if (usable_package_id(*package)) out.inst_packages[i] = *package;
  }
  out.complete = true;
  return out;
}

std::optional<std::string> parse_geo_answer(std::string_view body) {
  if (body.size() > 4096) return std::nullopt;
  const std::vector<std::string_view> pieces = split(body, ",:\"");
  if (pieces.size() < 5) return std::nullopt;
  // For {"status":"success","country":"France"} the pieces are {, status, success, country, France
  // and }, so index 4 is France.
  const std::string_view country = pieces[4];
  if (country.size() > 64) return std::nullopt;
  for (char c : country) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '{' || c == '}' || c == '[' || c == ']') return std::nullopt;
  }
  return std::string(country);
}
