#include "platform/storage/profile_store.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"

namespace zx {

namespace fs = std::filesystem;

namespace {

// The stored type tag is the enum's value: never reorder Type.
static_assert(static_cast<int>(ProfileStore::Type::Int) == 0 &&
              static_cast<int>(ProfileStore::Type::Float) == 1 &&
              static_cast<int>(ProfileStore::Type::Text) == 2);

// The value column has no declared type, so SQLite keeps each value exactly as bound.
constexpr const char* kCreateTable =
    "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) "
    "WITHOUT ROWID";
constexpr const char* kSchemaVersion = "1";
constexpr const char* kSelectOne = "SELECT key, type, value FROM profile WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM profile ORDER BY key";
constexpr const char* kUpsert =
    "INSERT INTO profile (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr int kBusyTimeoutMs = 2000;

// SQLite's side files of a store; a stale one left beside a fresh store would be replayed into it.
constexpr std::array<const char*, 3> kSideFiles = {"-wal", "-shm", "-journal"};

enum class Health { Ok, Damaged, Failed };

struct Verdict {
  Health health;
  std::string reason;
};

Verdict verdict_of(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  return {damaged ? Health::Damaged : Health::Failed, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs a statement without parameters and collects its first column; SQLITE_DONE on success.
int first_column(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  rows.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Checks what is in the file, creates the schema in an empty one, and sets up the connection.
Verdict prepare_store(sqlite3* db) {
  std::vector<std::string> rows;
  int rc = first_column(db, "PRAGMA quick_check", rows);
  if (rc != SQLITE_DONE) return verdict_of(db, rc);
  if (rows != std::vector<std::string>{"ok"}) {
    return {Health::Damaged, rows.empty() ? "integrity check failed" : rows.front()};
  }
  rc = first_column(db, "SELECT sql FROM sqlite_master", rows);
  if (rc != SQLITE_DONE) return verdict_of(db, rc);
  const bool empty = rows.empty();
  if (!empty) {
    if (rows != std::vector<std::string>{kCreateTable}) return {Health::Damaged, "unknown schema"};
    rc = first_column(db, "PRAGMA user_version", rows);
    if (rc != SQLITE_DONE) return verdict_of(db, rc);
    if (rows != std::vector<std::string>{kSchemaVersion}) {
      return {Health::Damaged, "unknown schema version"};
    }
  }
  // Write-ahead log: a commit is one synced append, and whatever a kill interrupts is rolled
  // back on the next open. FULL syncs the log at every commit.
  rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr,
                    nullptr);
  if (rc == SQLITE_OK && empty) {
    const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                               "; PRAGMA user_version = " + kSchemaVersion + "; COMMIT";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
  }
  return rc == SQLITE_OK ? Verdict{Health::Ok, {}} : verdict_of(db, rc);
}

Verdict open_store(const std::string& file, sqlite3** db) {
  const int rc =
      sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return verdict_of(*db, rc);
  sqlite3_busy_timeout(*db, kBusyTimeoutMs);
  return prepare_store(*db);
}

fs::path with_suffix(fs::path path, const std::string& suffix) {
  path += suffix;
  return path;
}

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

bool taken(const fs::path& path) {
  if (present(path)) return true;
  for (const char* side : kSideFiles) {
    if (present(with_suffix(path, side))) return true;
  }
  return false;
}

std::string local_timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the store and its side files to a free "<path>.damaged-YYYYMMDD-HHMMSS[-N]".
std::optional<fs::path> move_aside(const fs::path& path, std::string& error) {
  const fs::path base = with_suffix(path, ".damaged-" + local_timestamp());
  fs::path aside = base;
  for (int n = 1; taken(aside); ++n) aside = with_suffix(base, "-" + std::to_string(n));
  std::error_code ec;
  fs::rename(path, aside, ec);
  for (const char* side : kSideFiles) {
    if (!ec && present(with_suffix(path, side))) {
      fs::rename(with_suffix(path, side), with_suffix(aside, side), ec);
    }
  }
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  return aside;
}

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty view is still an empty text.
  return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// Leaves a reused statement ready for its next use, without the views bound to it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

std::string column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

float float_of(long long bits) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

}  // namespace

ProfileStore::ProfileStore(fs::path path, Log* log) : path_(std::move(path)), log_(log) {
  // A folder that cannot be made shows up below as a store that cannot be opened.
  std::error_code ignored;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ignored);

  Verdict verdict = open_store(path_.string(), &db_);
  std::map<std::string, Stored, std::less<>> salvaged;
  std::string moved;  // what the log says of the damaged file
  if (verdict.health == Health::Damaged) {
    // Closing would otherwise fold the write-ahead log into the damaged file and delete it: the
    // copy put aside keeps both as found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Most rows of a damaged store usually still read: they go into the fresh one.
    salvaged = salvage();
    close();
    std::string error;
    if (const auto aside = move_aside(path_, error)) {
      moved = "profile store " + path_.string() + " is damaged (" + verdict.reason +
              "); moved it aside to " + aside->string() + " and started a fresh store";
      verdict = open_store(path_.string(), &db_);
    } else {
      verdict = {Health::Failed, verdict.reason + ", and moving it aside failed: " + error};
    }
  }
  if (verdict.health == Health::Ok && !prepare_statements()) {
    verdict = {Health::Failed, sqlite3_errmsg(db_)};
  }
  if (verdict.health != Health::Ok) {
    if (log_) {
      log_->error("profile store " + path_.string() + " cannot be opened (" + verdict.reason +
                  "); this run keeps the profile in memory only");
    }
    close();
    // A full disk cannot even make the store's shared-memory file, yet the file reads: the
    // run plays on the player's values rather than on a new player's, and says it is not
    // saving.
    if (verdict.health == Health::Failed && salvaged.empty() && present(path_)) {
      std::string uri = "file:";
      for (const char c : path_.string()) {
        if (c == '%' || c == '?' || c == '#') {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
          uri += hex;
        } else {
          uri += c;
        }
      }
      uri += "?immutable=1";
      if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
          SQLITE_OK)
        salvaged = salvage();
      close();
    }
    open_store(":memory:", &db_);
    prepare_statements();
    memory_only_ = true;
  }
  if (!salvaged.empty()) {
    Transaction together(this);
    for (auto& [key, value] : salvaged) pending_.insert_or_assign(key, std::move(value));
  }
  if (log_ && !moved.empty()) {
    const size_t n = salvaged.size();
    log_->error(moved + " with the " + std::to_string(n) + (n == 1 ? " key" : " keys") +
                " that could still be read");
  }
}

// Every row that still reads, until the first that does not.
std::map<std::string, ProfileStore::Stored, std::less<>> ProfileStore::salvage() const {
  std::map<std::string, Stored, std::less<>> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM profile", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const std::string key = column_string(stmt, 0);
      if (auto stored = read_row(stmt); stored && !key.empty()) rows[key] = std::move(*stored);
    }
  }
  sqlite3_finalize(stmt);
  return rows;
}

ProfileStore::~ProfileStore() {
  commit();
  close();
}

bool ProfileStore::prepare_statements() {
  return prepare(db_, kSelectOne, &select_one_) && prepare(db_, kSelectAll, &select_all_) &&
         prepare(db_, kUpsert, &upsert_);
}

void ProfileStore::close() {
  for (sqlite3_stmt** stmt : {&select_one_, &select_all_, &upsert_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  read_.clear();
}

fs::path ProfileStore::default_path() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The XDG rules say a relative value is to be ignored.
  if (data_home && fs::path(data_home).is_absolute()) {
    return fs::path(data_home) / "zorvex" / "profile.db";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".local" / "share" / "zorvex" / "profile.db";
}

bool ProfileStore::has_key(std::string_view key) const {
  return find(key).has_value();
}

std::optional<ProfileStore::Type> ProfileStore::type_of(std::string_view key) const {
  const auto stored = find(key);
  return stored ? std::optional<Type>(stored->type) : std::nullopt;
}

int ProfileStore::get_int(std::string_view key, int fallback) const {
  const auto stored = find(key);
  if (!stored || stored->type != Type::Int) return fallback;
  if (stored->number < INT_MIN || stored->number > INT_MAX) return fallback;
  return static_cast<int>(stored->number);
}

float ProfileStore::get_float(std::string_view key, float fallback) const {
  const auto stored = find(key);
  return stored && stored->type == Type::Float ? float_of(stored->number) : fallback;
}

std::string ProfileStore::get_string(std::string_view key, std::string_view fallback) const {
  auto stored = find(key);
  return stored && stored->type == Type::Text ? std::move(stored->text) : std::string(fallback);
}

void ProfileStore::set_int(std::string_view key, int value) {
  write(key, Type::Int, value, {});
}

void ProfileStore::set_float(std::string_view key, float value) {
  // Kept as its bit pattern: SQLite would turn a NaN into NULL.
  write(key, Type::Float, std::bit_cast<std::uint32_t>(value), {});
}

void ProfileStore::set_string(std::string_view key, std::string_view value) {
  write(key, Type::Text, 0, value);
}

bool ProfileStore::set_ints(std::initializer_list<std::pair<std::string_view, int>> values) {
  // While nothing can be saved a purchase is not made: the player keeps what they had.
  if (!unsaved_.empty() && !commit()) return false;
  std::vector<std::pair<std::string, std::optional<Stored>>> before;
  for (const auto& [key, value] : values) {
    auto it = unsaved_.find(key);
    before.emplace_back(std::string(key),
                        it == unsaved_.end() ? std::nullopt : std::optional<Stored>(it->second));
  }
  {
    Transaction together(this);
    for (const auto& [key, value] : values) set_int(key, value);
  }
  if (unsaved_.empty()) return true;
  // The commit failed: the other writes it held wait for the next try, these are undone.
  for (auto& [key, value] : before) {
    if (value)
      unsaved_.insert_or_assign(key, std::move(*value));
    else
      unsaved_.erase(key);
  }
  return false;
}

std::vector<ProfileStore::Entry> ProfileStore::entries() const {
  std::vector<Entry> all;
  if (!select_all_) return all;
  StatementUse use(select_all_);
  int rc;
  while ((rc = sqlite3_step(select_all_)) == SQLITE_ROW) {
    auto stored = read_row(select_all_);
    if (!stored) continue;
    const Type type = stored->type;
    all.push_back({column_string(select_all_, 0), type, type == Type::Int ? stored->number : 0,
                   type == Type::Float ? float_of(stored->number) : 0.0, std::move(stored->text)});
  }
  if (rc != SQLITE_DONE) report_once(std::string("profile read failed: ") + sqlite3_errmsg(db_));
  if (pending_.empty() && unsaved_.empty()) return all;
  std::map<std::string, Stored, std::less<>> waiting = unsaved_;
  for (const auto& [key, value] : pending_) waiting.insert_or_assign(key, value);
  // Both lists are sorted by key: merge the waiting writes in, replacing what they overwrite.
  std::vector<Entry> merged;
  merged.reserve(all.size() + waiting.size());
  auto stored = all.begin();
  for (const auto& [key, value] : waiting) {
    while (stored != all.end() && stored->key < key) merged.push_back(std::move(*stored++));
    if (stored != all.end() && stored->key == key) ++stored;
    merged.push_back({key, value.type, value.type == Type::Int ? value.number : 0,
                      value.type == Type::Float ? float_of(value.number) : 0.0, value.text});
  }
  std::move(stored, all.end(), std::back_inserter(merged));
  return merged;
}

std::optional<ProfileStore::Stored> ProfileStore::find(std::string_view key) const {
  if (auto waiting = pending_.find(key); waiting != pending_.end()) return waiting->second;
  if (auto kept = unsaved_.find(key); kept != unsaved_.end()) return kept->second;
  if (auto known = read_.find(key); known != read_.end()) return known->second;
  if (!select_one_) return std::nullopt;
  StatementUse use(select_one_);
  int rc = bind_text(select_one_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(select_one_);
  if (rc == SQLITE_ROW)
    return read_.insert_or_assign(std::string(key), read_row(select_one_)).first->second;
  if (rc == SQLITE_DONE) {
    read_.insert_or_assign(std::string(key), std::nullopt);
  } else {
    report_once("profile read of '" + std::string(key) + "' failed: " + sqlite3_errmsg(db_));
  }
  return std::nullopt;
}

// Profile values are outside input: a row whose value does not match its type tag reads as
// absent.
std::optional<ProfileStore::Stored> ProfileStore::read_row(sqlite3_stmt* stmt) const {
  const long long tag =
      sqlite3_column_type(stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 1) : -1;
  const int storage = sqlite3_column_type(stmt, 2);
  const long long number = storage == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 2) : 0;
  if (tag == static_cast<int>(Type::Int) && storage == SQLITE_INTEGER) {
    return Stored{Type::Int, number, {}};
  }
  if (tag == static_cast<int>(Type::Float) && storage == SQLITE_INTEGER && number >= 0 &&
      number <= UINT32_MAX) {
    return Stored{Type::Float, number, {}};
  }
  if (tag == static_cast<int>(Type::Text) && storage == SQLITE_TEXT) {
    return Stored{Type::Text, 0, column_string(stmt, 2)};
  }
  report_once("profile key '" + column_string(stmt, 0) + "' holds an unreadable value");
  return std::nullopt;
}

// Outside a scope the statement commits on its own, so the write is synced when it returns.
void ProfileStore::write(std::string_view key, Type type, long long number, std::string_view text) {
  Stored value{type, number, std::string(text)};
  // Behind writes that wait for a retry, a lone write goes with them, in one commit.
  if (batch_depth_ > 0 || transaction_depth_ > 0 || !unsaved_.empty()) {
    pending_.insert_or_assign(std::string(key), std::move(value));
    if (batch_depth_ == 0 && transaction_depth_ == 0) commit(true);
    return;
  }
  if (!upsert_) return;
  if (upsert(std::string(key), value) == SQLITE_DONE) {
    ++commits_;
  } else {
    const std::string why = sqlite3_errmsg(db_);
    report_once("profile write of '" + std::string(key) + "' failed: " + why);
    unsaved_.insert_or_assign(std::string(key), std::move(value));
    saving_changed(why);
  }
}

int ProfileStore::upsert(const std::string& key, const Stored& value) {
  read_.erase(key);
  StatementUse use(upsert_);
  int rc = bind_text(upsert_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(value.type));
  if (rc == SQLITE_OK) {
    rc = value.type == Type::Text ? bind_text(upsert_, 3, value.text)
                                  : sqlite3_bind_int64(upsert_, 3, value.number);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  return rc;
}

bool ProfileStore::commit() {
  return commit(true);
}

bool ProfileStore::commit(bool now) {
  if (pending_.empty() && unsaved_.empty()) return true;
  // A store that fails (a full disk, a read-only file) is tried again about once a second,
  // not at every frame's end.
  const auto clock = std::chrono::steady_clock::now();
  if (pending_.empty() && !now && clock < next_retry_) return false;
  auto writes = std::move(unsaved_);
  unsaved_.clear();
  for (auto& [key, value] : pending_) writes.insert_or_assign(key, std::move(value));
  pending_.clear();
  int rc =
      upsert_ ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_MISUSE;
  for (auto it = writes.begin(); rc == SQLITE_OK && it != writes.end(); ++it) {
    rc = upsert(it->first, it->second);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    ++commits_;
    saving_changed({});
    return true;
  }
  const std::string why = db_ ? sqlite3_errmsg(db_) : "no store";
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  for (const auto& [key, value] : writes)
    report_once("profile write of '" + key + "' failed: " + why);
  // Kept, and read back as written, until a later commit saves them.
  unsaved_ = std::move(writes);
  next_retry_ = clock + std::chrono::seconds(1);
  saving_changed(why);
  return false;
}

void ProfileStore::saving_changed(const std::string& why) {
  const bool failing = !why.empty();
  if (failing == failing_) return;
  failing_ = failing;
  if (log_) {
    if (failing)
      log_->error("progress is not being saved (" + why + "); it is kept and saving is retried");
    else
      log_->info("progress is saved again");
  }
  if (on_saving_) on_saving_(!failing, why);
}

void ProfileStore::close_scope(int& depth) {
  --depth;
  // A frame that ends inside an operation leaves its writes to the operation's commit; an
  // operation's own commit is made at once, a frame's retry of unsaved writes now and then.
  if (depth == 0 && transaction_depth_ == 0) commit(&depth == &transaction_depth_);
}

ProfileStore::Batch::Batch(ProfileStore* store) : store_(store) {
  if (store_) ++store_->batch_depth_;
}

ProfileStore::Batch::~Batch() {
  if (store_) store_->close_scope(store_->batch_depth_);
}

ProfileStore::Transaction::Transaction(ProfileStore* store) : store_(store) {
  if (store_) ++store_->transaction_depth_;
}

ProfileStore::Transaction::~Transaction() {
  if (store_) store_->close_scope(store_->transaction_depth_);
}

void ProfileStore::report_once(const std::string& text) const {
  if (log_) log_->once(LogLevel::Error, text);
}

}  // namespace zx
