/*
 * Runs a list of programs with a limit on how many are alive at once, collecting each one's
 * output, exit status and time used. run_children is a single-threaded loop: it starts jobs while
 * there is room, waits on their pipes, then reads, reaps or kills. The results vector is sized at
 * the start and each running child carries its job's index, so results keep the order of the jobs
 * whatever order the children end in. The done callback runs inside that loop, so a slow one
 * delays the reading and the timeouts of the other children.
 */
#include "app/simulate_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace zx {
namespace {

using Clock = std::chrono::steady_clock;

// One child that has been started and not yet reaped. A descriptor of -1 marks a pipe already
// closed, which drain, close_pipes and the poll list skip.
struct Running {
  size_t index = 0;
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  Clock::time_point started;
};

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

void append(std::string& to, const char* data, size_t n, size_t cap, bool keep_tail) {
  if (!keep_tail) {
    // The inner min keeps the subtraction from wrapping when the text is already at or over the
    // cap. With a cap of 10 and 8 characters held, 5 new ones have room for 2; with keep_tail all
    // 5 go in and the first 3 are erased.
    to.append(data, std::min(n, cap - std::min(cap, to.size())));
    return;
  }
  to.append(data, n);
  if (to.size() > cap) to.erase(0, to.size() - cap);
}

// Reads whatever the pipe holds now; closes it at its end.
void drain(int& fd, std::string& to, size_t cap, bool keep_tail) {
  char buffer[8192];
  while (fd >= 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      append(to, buffer, static_cast<size_t>(n), cap, keep_tail);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe whose writer is still open stays open for the next round. A read of 0, or any
    // other error, falls through to the close.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    close(fd);
    fd = -1;
  }
}

void close_pipes(Running& r) {
  if (r.out_fd >= 0) close(r.out_fd);
  if (r.err_fd >= 0) close(r.err_fd);
  r.out_fd = r.err_fd = -1;
}

// Output past its cap loses its end, while error text loses its beginning, because the last lines
// before a failure say the most.
void read_all(Running& r, ChildResult& result) {
  drain(r.out_fd, result.out, kMaxChildOutput, false);
  drain(r.err_fd, result.err, kMaxChildErrors, true);
}

void record_status(int status, ChildResult& result) {
  if (WIFEXITED(status)) {
    result.end = ChildResult::End::Exited;
    result.code = WEXITSTATUS(status);
  } else {
    result.end = ChildResult::End::Signalled;
    result.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
}

// False with the result filled in when the program could not be started.
bool start(const ChildJob& job, Running& r, ChildResult& result) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec keeps these ends out of children started later; one holding a write end would
  // stop this pipe from ever reaching its end. The copies made on 1 and 2 do not carry the flag,
  // so the child keeps those.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    result.end = ChildResult::End::NotStarted;
    result.err = std::string("no pipe: ") + std::strerror(errno);
    for (int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_adddup2(&files, err[1], 2);
  // A parent started with SIGINT ignored (in the background of a script) would hand that on,
  // and its own handlers must not stay blocked in the child either.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) sigaddset(&defaults, sig);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  // posix_spawn wants writable char pointers, so they point into this copy, which must not change
  // once argv is filled.
  std::vector<std::string> args = job.args;
  if (args.empty()) args.push_back(job.program);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, job.program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  // The parent's write ends must go, or its reads would never see the end of the output.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    result.end = ChildResult::End::NotStarted;
    result.err = job.program + ": " + std::strerror(rc);
    return false;
  }
  // Only the parent's read ends are made non-blocking, so drain can return when a pipe is empty
  // instead of waiting on one child.
  fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
  fcntl(err[0], F_SETFL, fcntl(err[0], F_GETFL) | O_NONBLOCK);
  r.pid = pid;
  r.out_fd = out[0];
  r.err_fd = err[0];
  r.started = Clock::now();
  return true;
}

// Ends what still runs: asked first, then forced, and every child reaped either way.
void end_all(std::vector<Running>& running, std::vector<ChildResult>& results) {
  for (Running& r : running) kill(r.pid, SIGTERM);
  const Clock::time_point asked = Clock::now();
  while (!running.empty()) {
    for (auto it = running.begin(); it != running.end();) {
      read_all(*it, results[it->index]);
      int status = 0;
      if (waitpid(it->pid, &status, WNOHANG) == it->pid) {
        close_pipes(*it);
        it = running.erase(it);
      } else {
        ++it;
      }
    }
    if (running.empty()) break;
    if (seconds_since(asked) > 2.0) {
      for (Running& r : running) {
        kill(r.pid, SIGKILL);
        int status = 0;
        waitpid(r.pid, &status, 0);
        close_pipes(r);
      }
      running.clear();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::vector<ChildResult> run_children(const std::vector<ChildJob>& jobs,
                                      const ChildRunSettings& settings) {
  std::vector<ChildResult> results(jobs.size());
  std::vector<Running> running;
  const size_t parallel = static_cast<size_t>(std::max(1, settings.parallel));
  size_t next = 0;
  // Called for jobs that ended, timed out or could not start, but not for those that end_all
  // stops.
  auto finish = [&](size_t index) {
    if (settings.done) settings.done(index, results[index]);
  };
  for (;;) {
    if (settings.stop && settings.stop()) {
      end_all(running, results);
      break;
    }
    while (running.size() < parallel && next < jobs.size()) {
      Running r;
      r.index = next++;
      if (start(jobs[r.index], r, results[r.index]))
        running.push_back(r);
      else
        finish(r.index);
    }
    if (running.empty()) break;

    std::vector<pollfd> fds;
    double wait = 0.1;
    for (const Running& r : running) {
      for (int fd : {r.out_fd, r.err_fd})
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
      // The sleep is at most 0.1 s and shorter when a deadline is near: with a limit of 300 s and
      // a child 299.95 s old, it is about 50 ms. Rounding up below avoids a run of zero-length
      // waits just before the deadline.
      wait = std::min(wait, settings.timeout_seconds - seconds_since(r.started));
    }
    const int wait_ms = static_cast<int>(std::ceil(std::max(0.0, wait) * 1000.0));
    // A signal cuts the wait short, which is all it needs to do.
    poll(fds.data(), fds.size(), wait_ms);
    // Children that the same interrupt ended are no results of their own.
    if (settings.stop && settings.stop()) {
      end_all(running, results);
      break;
    }

    for (auto it = running.begin(); it != running.end();) {
      ChildResult& result = results[it->index];
      read_all(*it, result);
      int status = 0;
      bool ended = false;
      rusage usage{};
      // Asked before the time limit is checked, so a child that has already exited keeps its own
      // status even if the limit has passed.
      if (wait4(it->pid, &status, WNOHANG, &usage) == it->pid) {
        record_status(status, result);
        ended = true;
      } else if (seconds_since(it->started) >= settings.timeout_seconds) {
        kill(it->pid, SIGKILL);
        wait4(it->pid, &status, 0, &usage);
        result.end = ChildResult::End::TimedOut;
        ended = true;
      }
      if (!ended) {
        ++it;
        continue;
      }
      // Read again after the child is reaped, since it may have written more between the first
      // read and its exit.
      read_all(*it, result);
      result.seconds = seconds_since(it->started);
      result.processor_seconds =
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
      close_pipes(*it);
      // Copied before the erase, which makes the iterator's old element invalid.
      const size_t index = it->index;
      it = running.erase(it);
      finish(index);
    }
  }
  return results;
}

// Gives short texts such as "exit 3", for messages and the problem of a row. The time of a timeout
// is rounded to whole seconds, so 300.04 reads as 300.
std::string describe_end(const ChildResult& result) {
  std::ostringstream s;
  switch (result.end) {
    case ChildResult::End::Exited:
      s << "exit " << result.code;
      break;
    case ChildResult::End::Signalled:
      s << "signal " << result.code << " (" << strsignal(result.code) << ")";
      break;
    case ChildResult::End::TimedOut:
      s << "timed out after " << static_cast<long long>(std::lround(result.seconds)) << " s";
      break;
    case ChildResult::End::NotStarted:
      s << "could not start: " << result.err;
      break;
    case ChildResult::End::Stopped:
      s << "stopped";
      break;
  }
  return s.str();
}

}  // namespace zx
