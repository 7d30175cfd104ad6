/*
 * Fills a sibling temporary file and publishes it with a rename, so a failed write or sync only
 * has to delete that sibling.
 */
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zx {

namespace {

// One write may take only part of the bytes: if 6 of 10 go out, the view shrinks to the last 4 for
// the next pass. An interrupted call is repeated with the view unchanged.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
                           std::string& error) {
  const std::filesystem::path tmp = std::filesystem::path(file) += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  // The sync has to come before the rename, or a power cut could leave the final name on data that
  // never reached the disk.
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  // Taken before close and unlink, which may overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (!written) {
    error = tmp.string() + ": " + std::strerror(saved);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    error = file.string() + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is only durable once the folder is.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace zx
