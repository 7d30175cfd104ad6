#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The publisher's campaign text: comma-separated entries, first 16 pairs of package id and
// display name in icon order, the last five entries the packages of interstitial pictures 1
// to 5. Read defensively: it comes from the network.
struct CampaignText {
  // Slots 1..16; a slot whose package id is unusable stays empty (link and name).
  std::array<std::string, 17> packages;
  std::array<std::string, 17> names;
  // Slot i (1..5) holds the package of the entry at position count - i; empty when unusable.
  std::array<std::string, 6> inst_packages;
  // All 16 pairs and the five trailing entries were read; the follow-up downloads start
  // only then.
  bool complete = false;
};

inline constexpr size_t kCampaignNameMax = 40;
inline constexpr size_t kCampaignTextMax = 64 * 1024;

// Spaces and line breaks removed, then cut to the span from the first to the last lowercase
// letter; nothing when there is no lowercase letter.
std::optional<std::string> clean_package_entry(std::string_view entry);
// Letters, digits, '_' and '.' only, and not empty.
bool usable_package_id(std::string_view id);
// A display name as plain text: control characters other than line breaks dropped, at most
// kCampaignNameMax bytes, never cutting a UTF-8 character in two.
std::string plain_name(std::string_view name);

// Nothing when the body is not a campaign text at all (empty, too large, binary, markup).
// Stops at the last complete pair, or at an entry without a lowercase letter.
std::optional<CampaignText> parse_campaign_text(std::string_view body);

// The country name of the geolocation answer: the fifth piece when split at every comma,
// colon and double quote; nothing with fewer pieces or a piece that is not a short plain
// name.
std::optional<std::string> parse_geo_answer(std::string_view body);
