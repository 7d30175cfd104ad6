#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace zx {

enum class DevicePlatform { Headless, Desktop };

// A calendar day in UTC.
struct UtcDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const UtcDate&) const = default;
};
// "yyyy-mm-dd" of a real calendar day (years 1..9999), strictly; nothing otherwise.
std::optional<UtcDate> parse_utc_date(std::string_view text);

// Checks a URL the game is asked to open (store pages, links from downloaded news): printable
// ASCII without spaces, at most 2048 characters, one of the schemes https, market, itms-apps
// or amzn (any case) followed by "://" and something after it. Returns an empty text when it
// may be opened, else why not.
std::string url_refusal(std::string_view url);

// The device the game runs on: which platform, the request to quit, opening URLs outside
// the game, and whether the internet can be reached.
class Device : public Service {
 public:
  // Hands an accepted URL to the system (the desktop starts the desktop's opener with an
  // argument vector, never through a shell); false when it could not.
  using UrlOpener = std::function<bool(const std::string& url)>;

  explicit Device(World& world, DevicePlatform platform = DevicePlatform::Headless)
      : world_(world), platform_(platform) {}

  DevicePlatform platform() const { return platform_; }
  const char* platform_name() const;

  // The application loop ends after the frame in which this was asked.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Refuses (and logs) a URL that url_refusal rejects. An accepted URL is recorded, then
  // given to the opener if one is set; headless runs have none and only record it.
  bool open_url(std::string_view url);
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }
  void set_url_opener(UrlOpener opener) { opener_ = std::move(opener); }

  // The identifier the running application is installed under.
  const std::string& package_id() const { return package_id_; }
  void set_package_id(std::string id) { package_id_ = std::move(id); }

  bool internet_reachable() const { return internet_reachable_; }
  void set_internet_reachable(bool reachable) { internet_reachable_ = reachable; }

  // Today in UTC: the date a script set, else the system clock's.
  UtcDate utc_date() const;
  void set_utc_date(std::optional<UtcDate> date) { date_ = date; }

 private:
  World& world_;
  DevicePlatform platform_;
  bool quit_requested_ = false;
  bool internet_reachable_ = true;
  std::vector<std::string> opened_urls_;
  std::string package_id_;
  UrlOpener opener_;
  std::optional<UtcDate> date_;
};

}  // namespace zx
