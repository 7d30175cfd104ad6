/*
 * Opens a URL by running xdg-open as a child process with its standard streams on /dev/null.
 */
#include "platform/device/desktop_url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "platform/device/device.h"

extern char** environ;

namespace zx {

pid_t spawn_url_opener(const std::string& program, const std::string& url) {
  if (program.empty() || !url_refusal(url).empty()) return -1;
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return -1;
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // argv takes non-const char pointers, so both strings are copied into locals that outlive the
  // spawn call.
  std::string arg0 = program, arg1 = url;
  std::vector<char*> argv = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  // Returns an error number instead of setting errno; a bare program name is looked up in PATH.
  const int failed = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return failed ? -1 : pid;
}

bool open_with_desktop_opener(const std::string& url) {
  const pid_t pid = spawn_url_opener("xdg-open", url);
  if (pid < 0) return false;
  // waitpid blocks until the opener exits, so a detached thread reaps it; unreaped, it would stay
  // a zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  // The opener has started; its exit status is never reported.
  return true;
}

}  // namespace zx
