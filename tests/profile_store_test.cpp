#include "platform/storage/profile_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "tests/test_files.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;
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

// Runs `unit` in a child process for unit 0, 1, 2... reporting each one once it has returned,
// kills the child with SIGKILL after the 50th, and returns the last unit reported.
int last_unit_before_kill(const std::function<void(int)>& unit) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(pipe_fds[0]);
    for (int i = 0; i < 1'000'000; ++i) {
      unit(i);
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
  if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) return -1;
  return last;
}

TEST_F(ProfileStoreTest, CompletedWritesSurviveKill9) {
  std::unique_ptr<ProfileStore> writer;
  const int last = last_unit_before_kill([&](int i) {
    if (!writer) writer = std::make_unique<ProfileStore>(path_);
    writer->set_int("key." + std::to_string(i), i);
  });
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
// values still add up, and every purchase that returned is kept.
TEST_F(ProfileStoreTest, IntsWrittenTogetherSurviveKill9Together) {
  constexpr int kTotal = 1'000'000;
  std::unique_ptr<ProfileStore> writer;
  const int last = last_unit_before_kill([&](int i) {
    if (!writer) writer = std::make_unique<ProfileStore>(path_);
    if (!writer->set_ints({{"coins", kTotal - i}, {"items", i}})) _exit(1);
  });
  ASSERT_GE(last, 50);
  ProfileStore store(path_, &log_);
  const int items = store.get_int("items", -1);
  EXPECT_GE(items, last);
  EXPECT_EQ(store.get_int("coins", -1) + items, kTotal);
}

// A batch is all or nothing: every batch that closed before the kill is there whole, and the
// one in flight is there whole or not at all.
TEST_F(ProfileStoreTest, CommittedBatchesSurviveKill9Whole) {
  std::unique_ptr<ProfileStore> writer;
  const int last = last_unit_before_kill([&](int i) {
    if (!writer) writer = std::make_unique<ProfileStore>(path_);
    const ProfileStore::Batch frame(writer.get());
    for (const char* part : {"a.", "b.", "c."}) writer->set_int(part + std::to_string(i), i);
  });
  ASSERT_GE(last, 50);

  ProfileStore store(path_, &log_);
  EXPECT_TRUE(log_.lines().empty());
  for (int i = 0; i <= last + 1; ++i) {
    int found = 0;
    for (const char* part : {"a.", "b.", "c."})
      found += store.get_int(part + std::to_string(i), -1) == i ? 1 : 0;
    if (i <= last) {
      ASSERT_EQ(found, 3) << "committed batch " << i << " lost";
    } else {
      EXPECT_TRUE(found == 0 || found == 3) << "batch in flight landed in part: " << found;
    }
  }
  EXPECT_LE(store.entries().size(), (static_cast<size_t>(last) + 2) * 3);
}

// Writes a few keys every frame, as a battle's components do.
class FrameWriter : public Component {
  ZX_COMPONENT(FrameWriter)
 public:
  void update() override {
    ProfileStore* p = world().profile();
    const long long frame = world().time().frame_count();
    p->set_int("frame", static_cast<int>(frame));
    p->set_int("seen.frame", p->get_int("frame"));  // reads back the frame's own write
    p->set_string("name", "frame " + std::to_string(frame));
  }
};
void FrameWriter::describe(Describe<FrameWriter>&) {}

TEST_F(ProfileStoreTest, AFrameCommitsItsWritesOnceWhenItEnds) {
  registry().add<FrameWriter>();
  ProfileStore store(path_, &log_);
  World world;
  world.set_profile(&store);
  world.create_object("Writer").add_component<FrameWriter>();
  for (int frame = 1; frame <= 3; ++frame) {
    const long long before = store.commits();
    world.step(1.f / 60.f);
    EXPECT_EQ(store.commits(), before + 1);
    EXPECT_EQ(store.pending_writes(), 0u);
    ProfileStore other(path_);
    EXPECT_EQ(other.get_int("frame", -1), frame);
    EXPECT_EQ(other.get_int("seen.frame", -1), frame);
    EXPECT_EQ(other.get_string("name"), "frame " + std::to_string(frame));
  }
  store.set_int("outside", 1);  // between frames a write commits on its own, as before
  EXPECT_EQ(ProfileStore(path_).get_int("outside"), 1);
  EXPECT_TRUE(log_.lines().empty());
}

// Reads inside a batch see its writes; nothing reaches the file, for another connection,
// before the last scope closes, and then in one commit. A transaction commits at its own close.
TEST_F(ProfileStoreTest, BatchedWritesAreReadBackAndCommittedTogether) {
  ProfileStore store(path_, &log_);
  store.set_int("coins", 10);
  store.set_string("name", "Zed");
  const long long before = store.commits();
  {
    const ProfileStore::Batch frame(&store);
    store.set_int("coins", 25);
    store.set_float("armour", 1.5f);
    store.set_string("name", "");  // an empty text is a value, not an absence
    EXPECT_EQ(store.get_int("coins"), 25);
    EXPECT_EQ(store.type_of("armour"), Type::Float);
    EXPECT_TRUE(store.has_key("name"));
    EXPECT_EQ(store.get_string("name", "fallback"), "");
    EXPECT_EQ(store.get_float("coins", -1.f), -1.f);  // a waiting write keeps its type too
    const auto all = store.entries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "armour");
    EXPECT_EQ(all[0].float_value, 1.5);
    EXPECT_EQ(all[1].key, "coins");
    EXPECT_EQ(all[1].int_value, 25);
    EXPECT_EQ(all[2].key, "name");
    EXPECT_EQ(all[2].text_value, "");
    {
      const ProfileStore::Batch nested(&store);
      store.set_int("lives", 3);
    }
    EXPECT_EQ(store.commits(), before);
    ProfileStore other(path_);
    EXPECT_EQ(other.get_int("coins"), 10);
    EXPECT_FALSE(other.has_key("armour"));
    EXPECT_EQ(other.get_string("name"), "Zed");
  }
  EXPECT_EQ(store.commits(), before + 1);
  EXPECT_EQ(store.pending_writes(), 0u);
  ProfileStore other(path_);
  EXPECT_EQ(other.get_int("coins"), 25);
  EXPECT_EQ(other.get_float("armour"), 1.5f);
  EXPECT_EQ(other.get_string("name", "fallback"), "");
  EXPECT_EQ(other.get_int("lives"), 3);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ProfileStoreTest, TransactionCommitsAtItsCloseInsideABatch) {
  ProfileStore store(path_, &log_);
  const long long before = store.commits();
  const ProfileStore::Batch frame(&store);
  store.set_int("seen", 1);
  {
    const ProfileStore::Transaction payout(&store);
    store.set_int("coins", 100);
    {
      const ProfileStore::Transaction inner(&store);  // part of the outer one
      store.set_int("unlocked", 2);
    }
    EXPECT_EQ(store.commits(), before);
    EXPECT_FALSE(ProfileStore(path_).has_key("coins"));
  }
  EXPECT_EQ(store.commits(), before + 1);
  ProfileStore other(path_);
  EXPECT_EQ(other.get_int("seen"), 1);  // written before it in the frame: committed with it
  EXPECT_EQ(other.get_int("coins"), 100);
  EXPECT_EQ(other.get_int("unlocked"), 2);
  store.set_int("after", 1);
  EXPECT_FALSE(ProfileStore(path_).has_key("after"));  // waits for the frame's end again
  EXPECT_EQ(store.pending_writes(), 1u);
}

// A commit that cannot be made is reported for each write it held, as a lone write's failure
// is; the writes are kept, read back as written, and saved by the next commit that can be made.
TEST_F(ProfileStoreTest, FailedCommitIsReportedForEveryWriteAndKeptForTheNext) {
  ProfileStore store(path_, &log_);
  std::vector<std::pair<bool, std::string>> told;
  store.set_saving_listener(
      [&](bool saving, const std::string& why) { told.emplace_back(saving, why); });
  store.set_int("coins", 10);
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.set_int("lone", 1);
  {
    const ProfileStore::Batch frame(&store);
    store.set_int("coins", 20);
    store.set_string("name", "Zed");
  }
  std::vector<std::string> errors;
  for (const auto& line : log_.lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "profile write of 'lone' failed: database is locked",
                        "progress is not being saved (database is locked); it is kept and saving "
                        "is retried",
                        "profile write of 'coins' failed: database is locked",
                        "profile write of 'name' failed: database is locked"}));
  EXPECT_EQ(told, (std::vector<std::pair<bool, std::string>>{{false, "database is locked"}}));
  EXPECT_FALSE(store.saving());
  EXPECT_EQ(store.unsaved_writes(), 3u);
  EXPECT_EQ(store.get_int("coins"), 20);
  EXPECT_EQ(store.get_string("name"), "Zed");
  EXPECT_EQ(store.entries().size(), 3u);
  EXPECT_EQ(ProfileStore(path_).get_int("coins"), 10) << "nothing of it reached the file yet";

  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  store.set_int("coins", 30);
  EXPECT_TRUE(store.saving());
  EXPECT_EQ(store.unsaved_writes(), 0u);
  EXPECT_EQ(told.back(), (std::pair<bool, std::string>{true, ""}));
  ProfileStore reopened(path_);
  EXPECT_EQ(reopened.get_int("coins"), 30);
  EXPECT_EQ(reopened.get_int("lone"), 1);
  EXPECT_EQ(reopened.get_string("name"), "Zed");
}

// Rows of a damaged store that still read go into the fresh store, and the log says how many.
TEST_F(ProfileStoreTest, ADamagedStoreKeepsTheKeysThatStillRead) {
  const fs::path scratch = dir_ / "full.db";
  {
    ProfileStore store(scratch);
    const ProfileStore::Batch frame(&store);
    store.set_int("a.coins", 1234);
    store.set_int("a.weapon.2", 1);
    for (int i = 0; i < 400; ++i)
      store.set_string("key." + std::to_string(1000 + i), std::string(60, 'x'));
  }
  // The last page of the file gets a page type no store has: the scan stops there.
  std::string bytes = read_file(scratch);
  ASSERT_EQ(bytes.size() % 4096, 0u);
  ASSERT_GT(bytes.size(), 4u * 4096);
  bytes[bytes.size() - 4096] = '\x7f';
  write_file(path_, bytes);

  ProfileStore store(path_, &log_);
  const size_t kept = store.entries().size();
  EXPECT_GT(kept, 2u);
  EXPECT_LT(kept, 402u);
  EXPECT_EQ(store.get_int("a.coins"), 1234);
  EXPECT_EQ(store.get_int("a.weapon.2"), 1);
  ASSERT_EQ(asides().size(), 1u);
  EXPECT_EQ(read_file(asides()[0]), bytes);
  bool said = false;
  for (const auto& line : log_.lines())
    said |= line.text.ends_with("started a fresh store with the " + std::to_string(kept) +
                                " keys that could still be read");
  EXPECT_TRUE(said);
  EXPECT_EQ(store.unsaved_writes(), 0u);
  EXPECT_EQ(ProfileStore(path_).entries().size(), kept) << "the salvaged keys are in the file";
}

// A disk that fills (here a file size limit) fails every commit: the values are kept and read
// back, a purchase is refused whole, and everything is saved once the disk has room again.
TEST_F(ProfileStoreTest, AFullDiskKeepsValuesAndSavesThemOnceItCan) {
  {
    ProfileStore store(path_);
    store.set_int("coins", 100);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Past the limit a write fails with EFBIG instead of killing the process.
    signal(SIGXFSZ, SIG_IGN);
    ProfileStore store(path_);
    store.set_int("warm", 1);  // the log file exists and holds one commit
    const fs::path wal = fs::path(path_) += "-wal";
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{static_cast<rlim_t>(fs::file_size(wal)), limit.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(10);
    store.set_int("coins", 90);
    if (store.saving() || store.get_int("coins") != 90) _exit(11);
    {
      const ProfileStore::Batch frame(&store);
      store.set_int("level", 3);
    }
    if (store.unsaved_writes() != 2 || store.get_int("level") != 3) _exit(12);
    if (store.set_ints({{"coins", 40}, {"gun", 1}})) _exit(13);
    if (store.get_int("coins") != 90 || store.has_key("gun")) _exit(14);
    if (ProfileStore(path_).get_int("coins") != 100) _exit(15);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(16);
    if (!store.commit() || !store.saving() || store.unsaved_writes() != 0) _exit(17);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the check that failed, counted from 10";
  ProfileStore reopened(path_);
  EXPECT_EQ(reopened.get_int("coins"), 90);
  EXPECT_EQ(reopened.get_int("level"), 3);
  EXPECT_FALSE(reopened.has_key("gun"));
}

// A disk already full when the game starts: the store's shared-memory file cannot be made,
// so the store cannot open for writing, yet the file reads. The run keeps the player's values
// in memory, says it is not saving, and leaves the file as it was.
TEST_F(ProfileStoreTest, AStoreThatCannotOpenOnAFullDiskStillReadsThePlayersValues) {
  {
    ProfileStore store(path_);
    store.set_ints({{"coins", 100}, {"levels_unlocked", 3}});
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit full{0, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(10);
    Log log;
    ProfileStore store(path_, &log);
    if (store.get_int("coins") != 100 || store.get_int("levels_unlocked") != 3) _exit(11);
    if (store.saving()) _exit(12);
    store.set_int("coins", 150);
    if (store.get_int("coins") != 150 || store.saving()) _exit(13);
    bool told = false;
    for (const auto& line : log.lines())
      told |= line.text.find("in memory only") != std::string::npos;
    if (!told) _exit(14);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the check that failed, counted from 10";
  ProfileStore reopened(path_);
  EXPECT_EQ(reopened.get_int("coins"), 100);
  EXPECT_TRUE(reopened.saving());
}

}  // namespace
}  // namespace zx
