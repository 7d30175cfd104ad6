#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zx {

// Replaces `file` with `bytes` so that a crash or a power cut leaves either the old file or
// the new one, never half of one: written beside it, synced, renamed over it, and the folder
// synced. False, with `error` filled, when any step fails; the old file is then untouched.
bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
                           std::string& error);

}  // namespace zx
