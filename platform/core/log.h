#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zx {

enum class LogLevel { Info, Warning, Error };

// Keeps every line exactly as written, so tests and the driver can read them back.
class Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Writes a line only the first time this exact text is seen: for states that
  // would otherwise be reported every frame.
  void once(LogLevel level, std::string_view text);

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }

  // Mirror lines to stderr as they are written (the desktop client and --verbose).
  void set_echo(bool echo) { echo_ = echo; }

 private:
  std::vector<Line> lines_;
  std::vector<std::string> once_seen_;
  bool echo_ = false;
};

}  // namespace zx
