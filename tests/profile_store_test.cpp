#include "platform/storage/profile_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "platform/core/log.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using Type = ProfileStore::Type;

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "profile_store_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ / "nested" / "profile.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The store files put aside in the store's folder (their side files left out).
  std::vector<fs::path> asides() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("profile.db.damaged-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  fs::path dir_;
  fs::path path_;
  Log log_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST_F(ProfileStoreTest, TypedRoundTripAndFallbacks) {
  struct Case {
    std::string key;
    Type type;
    int int_value;
    float float_value;
    std::string text_value;
  };
  const std::vector<Case> cases = {
      {"int.zero", Type::Int, 0, 0.f, ""},
      {"int.min", Type::Int, INT_MIN, 0.f, ""},
      {"int.max", Type::Int, INT_MAX, 0.f, ""},
      {"float.third", Type::Float, 0, 1.f / 3.f, ""},
      {"float.negative-zero", Type::Float, 0, -0.f, ""},
      {"float.denormal", Type::Float, 0, std::numeric_limits<float>::denorm_min(), ""},
      {"float.infinity", Type::Float, 0, -std::numeric_limits<float>::infinity(), ""},
      {"float.nan-payload", Type::Float, 0, std::bit_cast<float>(0x7fc01234u), ""},
      {"float.signalling-nan", Type::Float, 0, std::bit_cast<float>(0x7f800001u), ""},
      {"text.empty", Type::Text, 0, 0.f, ""},
      {"text.utf8", Type::Text, 0, 0.f, "Zörvex ✓ 'quoted'; DROP TABLE profile; --"},
      {"text.embedded-nul", Type::Text, 0, 0.f, std::string("a\0b", 3)},
      {"text.long", Type::Text, 0, 0.f, std::string(100000, 'x')},
      {std::string("key\0with nul", 12), Type::Text, 0, 0.f, "nul key"},
      {"", Type::Int, 42, 0.f, ""},
  };
  ProfileStore store(path_, &log_);
  for (const Case& c : cases) {
    if (c.type == Type::Int) store.set_int(c.key, c.int_value);
    if (c.type == Type::Float) store.set_float(c.key, c.float_value);
    if (c.type == Type::Text) store.set_string(c.key, c.text_value);
  }
  const int int_fallback = -7;
  const float float_fallback = 2.5f;
  const std::string text_fallback = "fallback";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(store.has_key(c.key));
    EXPECT_EQ(store.type_of(c.key), c.type);
    EXPECT_EQ(store.get_int(c.key, int_fallback), c.type == Type::Int ? c.int_value : int_fallback);
    EXPECT_EQ(bits(store.get_float(c.key, float_fallback)),
              bits(c.type == Type::Float ? c.float_value : float_fallback));
    EXPECT_EQ(store.get_string(c.key, text_fallback),
              c.type == Type::Text ? c.text_value : text_fallback);
  }
  EXPECT_FALSE(store.has_key("absent"));
  EXPECT_EQ(store.type_of("absent"), std::nullopt);
  EXPECT_EQ(store.get_int("absent", int_fallback), int_fallback);
  EXPECT_EQ(store.get_float("absent", float_fallback), float_fallback);
  EXPECT_EQ(store.get_string("absent", text_fallback), text_fallback);
  EXPECT_EQ(store.get_int("absent"), 0);
  EXPECT_EQ(store.get_string("absent"), "");
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ProfileStoreTest, SetReplacesValueAndType) {
  ProfileStore store(path_, &log_);
  store.set_int("coins", 5);
  store.set_string("coins", "many");
  EXPECT_EQ(store.type_of("coins"), Type::Text);
  EXPECT_EQ(store.get_int("coins", -1), -1);
  EXPECT_EQ(store.get_string("coins"), "many");
  store.set_float("coins", 1.5f);
  EXPECT_EQ(store.type_of("coins"), Type::Float);
  EXPECT_EQ(store.get_string("coins", "none"), "none");
  EXPECT_EQ(store.get_float("coins"), 1.5f);
  store.set_int("coins", 9);
  EXPECT_EQ(store.get_int("coins"), 9);
  ASSERT_EQ(store.entries().size(), 1u);
}

TEST_F(ProfileStoreTest, ValuesSurviveReopenAndListSortedByKey) {
  {
    ProfileStore store(path_, &log_);
    EXPECT_EQ(store.path(), path_);
    store.set_string("name", "Robo");
    store.set_float("b.volume", 0.75f);
    store.set_int("a.level", 12);
  }
  ProfileStore store(path_, &log_);
  const auto entries = store.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a.level");
  EXPECT_EQ(entries[0].type, Type::Int);
  EXPECT_EQ(entries[0].int_value, 12);
  EXPECT_EQ(entries[1].key, "b.volume");
  EXPECT_EQ(entries[1].type, Type::Float);
  EXPECT_EQ(entries[1].float_value, 0.75);
  EXPECT_EQ(entries[2].key, "name");
  EXPECT_EQ(entries[2].type, Type::Text);
  EXPECT_EQ(entries[2].text_value, "Robo");
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(asides().empty());
}

// A real store of some pages, cut in half.
std::string truncated_store(const fs::path& scratch) {
  {
    ProfileStore store(scratch);
    for (int i = 0; i < 300; ++i)
      store.set_string("key." + std::to_string(i), std::string(40, 'x'));
  }
  const std::string bytes = read_file(scratch);
  return bytes.substr(0, bytes.size() / 2);
}

// A valid SQLite database that is not a profile store.
std::string foreign_database(const fs::path& scratch) {
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return read_file(scratch);
}

TEST_F(ProfileStoreTest, DamagedFileIsMovedAsideAndFreshStoreStarts) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string wal;  // a write-ahead log found beside it, if not empty
  };
  const std::vector<Case> cases = {
      {"garbage bytes", std::string(5000, '\x5a') + "not a database", ""},
      {"garbage beside a stale log", std::string(8192, '\x5a'), "stale log bytes"},
      {"truncated store", truncated_store(dir_ / "scratch.db"), ""},
      {"wrong schema", foreign_database(dir_ / "foreign.db"), ""},
  };
  const fs::path wal = fs::path(path_) += "-wal";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path_.parent_path());
    log_.clear();
    write_file(path_, c.bytes);
    if (!c.wal.empty()) write_file(wal, c.wal);
    {
      ProfileStore store(path_, &log_);
      EXPECT_TRUE(store.entries().empty());
      store.set_int("fresh", 1);
    }
    const auto moved = asides();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].filename().string().size(),
              std::string("profile.db.damaged-YYYYMMDD-HHMMSS").size());
    EXPECT_EQ(read_file(moved[0]), c.bytes);
    if (!c.wal.empty()) {
      EXPECT_EQ(read_file(fs::path(moved[0]) += "-wal"), c.wal);
    }
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log_.lines()[0].text.find(moved[0].string()), std::string::npos);

    ProfileStore reopened(path_, &log_);
    EXPECT_EQ(reopened.get_int("fresh"), 1);
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(asides().size(), 1u);
  }
}

std::string aside_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  std::strftime(text, sizeof text, "profile.db.damaged-%Y%m%d-%H%M%S", &local);
  return text;
}

TEST_F(ProfileStoreTest, TakenAsideNameGetsCounter) {
  // Take the names of the next few seconds so the store must add a counter.
  const std::time_t now = std::time(nullptr);
  std::set<std::string> taken;
  for (int s = 0; s < 3; ++s) {
    taken.insert(aside_name(now + s));
    write_file(path_.parent_path() / aside_name(now + s), "older");
  }
  write_file(path_, "garbage");
  ProfileStore store(path_, &log_);
  const auto moved = asides();
  ASSERT_EQ(moved.size(), 4u);
  std::vector<std::string> counted;
  for (const auto& p : moved) {
    if (!taken.contains(p.filename().string())) counted.push_back(p.filename().string());
  }
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_TRUE(taken.contains(counted[0].substr(0, counted[0].size() - 2)));
  EXPECT_TRUE(counted[0].ends_with("-1"));
  EXPECT_EQ(read_file(path_.parent_path() / counted[0]), "garbage");
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ProfileStoreTest, DefaultPathHonoursXdgDataHome) {
  const ScopedEnv home("HOME", "/home/player");
  {
    const ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(ProfileStore::default_path(), fs::path("/srv/data/zorvex/profile.db"));
  }
  const ScopedEnv no_xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(ProfileStore::default_path(), fs::path("/home/player/.local/share/zorvex/profile.db"));
}

bool read_index(int fd, int& index) {
  char* out = reinterpret_cast<char*>(&index);
  size_t got = 0;
  while (got < sizeof index) {
    const ssize_t n = read(fd, out + got, sizeof index - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST_F(ProfileStoreTest, CompletedWritesSurviveKill9) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    ProfileStore store(path_);
    for (int i = 0; i < 1'000'000; ++i) {
      store.set_int("key." + std::to_string(i), i);
      if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  int last = -1;
  int index = 0;
  while (last < 50 && read_index(pipe_fds[0], index)) last = index;
  kill(child, SIGKILL);
  while (read_index(pipe_fds[0], index)) last = index;
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 50);

  ProfileStore store(path_, &log_);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(asides().empty());
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(store.get_int("key." + std::to_string(i), -1), i)
        << "completed write " << i << " lost";
  }
  // At most the one write in flight at the kill may have landed beyond the last reported.
  EXPECT_LE(store.entries().size(), static_cast<size_t>(last) + 2);
}

// A payment and its goods are written together: whenever the writer is killed, the two
// values still add up.
TEST_F(ProfileStoreTest, IntsWrittenTogetherSurviveKill9Together) {
  constexpr int kTotal = 1'000'000;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    ProfileStore store(path_);
    for (int i = 1; i < kTotal; ++i) {
      if (!store.set_ints({{"coins", kTotal - i}, {"items", i}})) _exit(1);
      if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  int last = -1;
  int index = 0;
  while (last < 50 && read_index(pipe_fds[0], index)) last = index;
  kill(child, SIGKILL);
  while (read_index(pipe_fds[0], index)) last = index;
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 50);

  ProfileStore store(path_, &log_);
  const int items = store.get_int("items", -1);
  EXPECT_GE(items, last);
  EXPECT_EQ(store.get_int("coins", -1) + items, kTotal);
}

}  // namespace
}  // namespace zx
