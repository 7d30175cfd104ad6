#pragma once

#include <filesystem>

namespace zx {

// The folder of the running executable (from /proc/self/exe, so it holds wherever the binary
// was copied or installed to); empty when the system does not say.
std::filesystem::path running_binary_folder();

}  // namespace zx
