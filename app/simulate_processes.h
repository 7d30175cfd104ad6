#pragma once

// Runs programs as parallel child processes (posix_spawn with an argument vector, never a
// shell), each with its standard output and error captured through pipes; used by the balance
// runs to play many battles at once.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zx {

struct ChildJob {
  std::string program;            // a path, run as it is (no search of PATH)
  std::vector<std::string> args;  // argv[0] first
};

struct ChildResult {
  enum class End {
    Exited,      // `code` holds the exit status
    Signalled,   // ended by signal `code` (a crash, or killed by someone else)
    TimedOut,    // still running after the time allowed: killed
    NotStarted,  // the program could not be started; `err` says why
    Stopped,     // the run was stopped before this one finished (or started)
  };
  End end = End::Stopped;
  int code = 0;
  std::string out;                 // standard output, whole up to kMaxOutput
  std::string err;                 // the end of standard error
  double seconds = 0.0;            // wall time from start to end
  double processor_seconds = 0.0;  // the child's own, user and system
};

struct ChildRunSettings {
  int parallel = 1;
  double timeout_seconds = 300.0;  // wall time a child may take
  // Asked between waits; once true the running children are ended and no more start.
  std::function<bool()> stop;
  // Told of each child as it ends, in the order they end (not when stopped).
  std::function<void(size_t index, const ChildResult&)> done;
};

// Standard output beyond this is dropped; standard error keeps only its last part.
constexpr size_t kMaxChildOutput = 1 << 20;
constexpr size_t kMaxChildErrors = 4096;

// Runs every job, at most `parallel` at a time; one result a job, in the jobs' order.
std::vector<ChildResult> run_children(const std::vector<ChildJob>& jobs,
                                      const ChildRunSettings& settings);

// "exit 3", "signal 11 (Segmentation fault)", "timed out after 300 s", ...
std::string describe_end(const ChildResult& result);

}  // namespace zx
