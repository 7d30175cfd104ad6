// Every test process gets a cache folder of its own, so no test (nor a zorvex binary it starts,
// which inherits the environment) ever writes into the real home's cache.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class CacheHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / "zorvex_cache_XXXXXX").string();
    // Without a folder of its own the run must not fall back on the real one.
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

[[maybe_unused]] ::testing::Environment* const kCacheHome =
    ::testing::AddGlobalTestEnvironment(new CacheHome);

}  // namespace
