#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace zx {

// One custom event: a name and integer parameters.
struct AnalyticsEvent {
  std::string name;
  std::map<std::string, int> params;
  bool operator==(const AnalyticsEvent&) const = default;
};

// Stand-in for the analytics service on the device. It keeps every event of the run in
// memory and appends each as one JSON line to a file, synced to disk before the call
// returns, so a crash loses no event that was reported.
class Analytics : public Service {
 public:
  static constexpr size_t kMaxNameLength = 256;

  // `events_file` empty: events are kept in memory only.
  explicit Analytics(std::filesystem::path events_file = {}, Log* log = nullptr);

  // An empty or over-long name is refused (and logged once); the game never looks at the
  // answer.
  void custom_event(const std::string& name, const std::map<std::string, int>& params);

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  // Events of this run with that name.
  int count(const std::string& name) const;
  const std::filesystem::path& events_file() const { return events_file_; }

 private:
  void append(const AnalyticsEvent& e);

  std::filesystem::path events_file_;
  Log* log_;
  std::vector<AnalyticsEvent> events_;
  bool write_failed_ = false;
};

}  // namespace zx
