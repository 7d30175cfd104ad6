/*
 * Appends each message to an in-memory list, mirrors it to stderr while echo is on, and answers
 * exact-text queries against that list.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace zx {

void Log::write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
}

void Log::once(LogLevel level, std::string_view text) {
  // Only the text is compared, so a line seen as Info is also dropped as Error; clear() does not
  // reset this list.
  if (std::find(once_seen_.begin(), once_seen_.end(), text) != once_seen_.end()) return;
  once_seen_.emplace_back(text);
  write(level, text);
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

size_t Log::count(std::string_view text) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                           [&](const Line& l) { return l.text == text; }));
}

}  // namespace zx
