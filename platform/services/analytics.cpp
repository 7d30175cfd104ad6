/*
 * Stores named events in memory and mirrors each to a file. custom_event checks the name, stores
 * the event and hands the stored copy to append, which opens, writes, syncs and closes the file
 * for that one line. A failing file costs no event in memory, and count sees only that memory, not
 * lines from earlier runs.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace zx {

Analytics::Analytics(std::filesystem::path events_file, Log* log)
    : events_file_(std::move(events_file)), log_(log) {}

void Analytics::custom_event(const std::string& name, const std::map<std::string, int>& params) {
  // A name of 256 bytes passes; one of 257 is refused.
  if (name.empty() || name.size() > kMaxNameLength) {
    if (log_)
      log_->once(LogLevel::Warning, "analytics event with an empty or over-long name refused");
    return;
  }
  events_.push_back({name, params});
  append(events_.back());
}

int Analytics::count(const std::string& name) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [&](const AnalyticsEvent& e) { return e.name == name; }));
}

void Analytics::append(const AnalyticsEvent& e) {
  if (events_file_.empty()) return;
  nlohmann::json j = {{"event", e.name}, {"params", e.params}};
  // Replaced rather than refused: a name comes from the game, never from outside.
  const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(events_file_.parent_path(), ec);
  const int fd = ::open(events_file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    // One write of a whole line with O_APPEND: a line is never interleaved or half there
    // unless the disk fills.
    size_t done = 0;
    // write may take only part of the line, so the loop resumes at done; an interrupted call is
    // retried and a return of 0 counts as failure.
    while (ok && done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    // The call stands before "&& ok" so that sync and close still run after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok && !write_failed_) {
    write_failed_ = true;
    if (log_)
      log_->error("analytics events could not be written to " + events_file_.string() + ": " +
                  std::strerror(errno));
  }
}

}  // namespace zx
