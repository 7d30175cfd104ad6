/*
 * Checks that write_file_atomically either replaces a file whole or fails and leaves the old
 * contents, with no temporary file left beside it. It goes through a replacement, a missing
 * directory and a write cut short, the last in a child process so that the size limit doesn't bind
 * the test itself.
 */
#include "platform/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/test_files.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::read_file;

TEST(AtomicFile, ReplacesWholeOrLeavesTheOldFile) {
  std::string pattern = (fs::path(::testing::TempDir()) / "atomic_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern, file = dir / "state.json";
  std::string error;
  ASSERT_TRUE(write_file_atomically(file, "old", error)) << error;
  ASSERT_TRUE(write_file_atomically(file, std::string(10000, 'n'), error)) << error;
  EXPECT_EQ(read_file(file), std::string(10000, 'n'));
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));

  EXPECT_FALSE(write_file_atomically(dir / "gone" / "x.json", "x", error));
  EXPECT_NE(error.find("gone/x.json.tmp"), std::string::npos) << error;

  // A full disk, as a file size limit: the write fails and the old file stays whole.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process; ignored, the oversized write returns an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
    std::string why;
    // Exits with 0 when the write failed as wanted. _exit skips the cleanup and buffered output
    // copied from the parent.
    _exit(write_file_atomically(file, std::string(8192, 'z'), why) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(file), std::string(10000, 'n'));
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zx
