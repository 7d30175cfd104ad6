#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zx {

class Log;

// The persistent key/value store of the player's profile: one SQLite file, typed values. A
// write outside any Batch or Transaction is committed and synced before the call returns;
// inside one it waits in memory, where reads see it, until the scope commits. Every commit is
// one synced transaction. Runs on the main thread only.
class ProfileStore {
 public:
  enum class Type { Int, Float, Text };

  // Holds the writes made while it is open and commits them together when the last open
  // Batch or Transaction closes. The world keeps one open over each frame, so a frame pays for
  // one synced commit however many keys it writes.
  class Batch {
   public:
    explicit Batch(ProfileStore* store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ProfileStore* store_;
  };

  // One logical operation (a purchase, a pay-out): when the outermost open Transaction closes,
  // its writes, with any made before them in the frame, are committed as one unit, without
  // waiting for the frame's end.
  class Transaction {
   public:
    explicit Transaction(ProfileStore* store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    ProfileStore* store_;
  };
  struct Entry {
    std::string key;
    Type type;
    long long int_value;
    double float_value;
    std::string text_value;
  };

  // Opens or creates the store at `path`, creating parent folders. A file that is not a valid
  // store is renamed aside to "<path>.damaged-YYYYMMDD-HHMMSS" (local time, "-1", "-2"... added
  // when taken), reported once through `log` with how many keys were recovered, and a fresh
  // store starts with the rows that still read. A store that cannot be
  // opened at all is reported and kept in memory for this run.
  explicit ProfileStore(std::filesystem::path path, Log* log = nullptr);
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // $XDG_DATA_HOME/zorvex/profile.db, else $HOME/.local/share/zorvex/profile.db.
  static std::filesystem::path default_path();

  bool has_key(std::string_view key) const;
  std::optional<Type> type_of(std::string_view key) const;

  // An absent key, or one written with another type, reads the fallback.
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.f) const;
  std::string get_string(std::string_view key, std::string_view fallback = "") const;

  // A set replaces any value, and type, of that key.
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  // Writes all of these integers or none, as one Transaction: a purchase never keeps the
  // payment without the goods. False when the commit failed, or writes wait unsaved and still
  // cannot be saved: then none of these is written, not even in memory.
  bool set_ints(std::initializer_list<std::pair<std::string_view, int>> values);

  // Every entry, sorted by key.
  std::vector<Entry> entries() const;

  // Commits the waiting writes now, with any that an earlier commit could not save. A commit
  // that fails reports every write it held, as a failed write, and keeps them: reads see
  // them, and the next commit (at a frame's end, about once a second) tries them again.
  // False then.
  bool commit();
  size_t pending_writes() const { return pending_.size(); }
  // Writes that a commit could not save, kept until one can.
  size_t unsaved_writes() const { return unsaved_.size(); }
  // False while commits fail, and for a store kept in memory only because its file could not
  // be opened.
  bool saving() const { return !failing_ && !memory_only_; }
  // Told when saving stops working (false, and why) and when it works again (true).
  void set_saving_listener(std::function<void(bool saving, const std::string& why)> listener) {
    on_saving_ = std::move(listener);
  }
  // Synced commits made so far by this store.
  long long commits() const { return commits_; }

  const std::filesystem::path& path() const { return path_; }
  // Where failures are reported; null for nowhere (the log is gone before the store).
  void set_log(Log* log) { log_ = log; }

 private:
  // One value as kept in the file: an integer, a float's bit pattern, or a text.
  struct Stored {
    Type type;
    long long number;
    std::string text;
  };

  bool prepare_statements();
  void close();
  std::optional<Stored> find(std::string_view key) const;
  std::optional<Stored> read_row(sqlite3_stmt* stmt) const;
  void write(std::string_view key, Type type, long long number, std::string_view text);
  int upsert(const std::string& key, const Stored& value);
  void report_once(const std::string& text) const;
  void close_scope(int& depth);
  bool commit(bool now);
  void saving_changed(const std::string& why);
  std::map<std::string, Stored, std::less<>> salvage() const;

  std::filesystem::path path_;
  Log* log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_one_ = nullptr;
  sqlite3_stmt* select_all_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, Stored, std::less<>> pending_;
  std::map<std::string, Stored, std::less<>> unsaved_;
  // Rows as last read from the file (absent ones too), so that a setting read every frame
  // costs no query; a write to the file drops its key.
  mutable std::map<std::string, std::optional<Stored>, std::less<>> read_;
  bool failing_ = false;
  bool memory_only_ = false;
  std::chrono::steady_clock::time_point next_retry_{};
  std::function<void(bool, const std::string&)> on_saving_;
  int batch_depth_ = 0;
  int transaction_depth_ = 0;
  long long commits_ = 0;
};

}  // namespace zx
