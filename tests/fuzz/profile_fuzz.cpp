// libFuzzer target: the profile store opens whatever file it finds at its path (a damaged
// disk, another program's database), reads it, and takes a write.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/storage/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "profile.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  zx::Log log;
  bool saved = false;
  {
    zx::ProfileStore store(file, &log);
    for (const auto& e : store.entries()) (void)store.get_string(e.key);
    store.set_int("total_coins", 7);
    if (store.get_int("total_coins") != 7) std::abort();
    // A file that cannot be opened, or that takes no writes (a read-only format), leaves the
    // value in memory and says progress is not being saved; a write it kept must read back.
    saved = store.saving();
  }
  zx::ProfileStore again(file, &log);
  if (saved && again.saving() && again.get_int("total_coins") != 7) std::abort();
  return 0;
}
