/*
 * Resolves the /proc/self/exe link and drops the file name; a failed read gives an empty path.
 */
#include "platform/core/self_path.h"

#include <system_error>

namespace zx {

std::filesystem::path running_binary_folder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace zx
