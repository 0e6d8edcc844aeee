#pragma once
// The preferences file: one SQLite table, one row per key, written through one prepared
// statement per change. Only the preferences store uses this class.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs/prefs_backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sg {

class SqliteBackend final : public PrefsBackend {
 public:
  // The file format. The benchmark compares us against raw SQLite on exactly these.
  //
  // A float is kept as its 32-bit pattern in an INTEGER so that every value, -0 and NaN
  // payloads included, reads back bit for bit (SQLite turns a NaN REAL into NULL).
  static constexpr std::int32_t kApplicationId = 0x53675072;  // "SgPr": marks a file as ours
  // The layout of our tables, kept in user_version. A file of ours with a higher number comes from
  // a later version of the game: it is read as long as its prefs table still has our columns.
  // 0 is a store from before the number was written; it is the same layout as 1.
  static constexpr int kStoreVersion = 1;
  static constexpr const char* kSchemaSql =
      "CREATE TABLE IF NOT EXISTS prefs("
      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
  // Exclusive locking: the game holds its store for as long as it runs, so a second game on the
  // same save cannot overwrite what the first one writes (two games each adding coins would
  // otherwise lose one's coins). It also keeps the WAL index in memory instead of a -shm file.
  // WAL + synchronous=NORMAL: a commit has been handed to the OS before it returns, so a killed
  // process loses nothing it wrote; only a power cut or OS crash can drop the last commits, and
  // even then the file stays consistent. FULL would add an fsync to every single write.
  static constexpr const char* kPragmasSql =
      "PRAGMA locking_mode=EXCLUSIVE; PRAGMA busy_timeout=2000; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";
  // An update in place rather than INSERT OR REPLACE: a later version's columns of the row keep
  // their values when this version writes the key.
  static constexpr const char* kPutSql =
      "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  static constexpr const char* kRemoveAllSql = "DELETE FROM prefs";
  // The game's own data beside the values (the best runs' ghosts): made in every store it opens,
  // old or new, so the prefs table and its readers stay exactly as they were.
  static constexpr const char* kBlobSchemaSql =
      "CREATE TABLE IF NOT EXISTS blobs(key TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL) WITHOUT ROWID";
  static constexpr const char* kPutBlobSql = "INSERT OR REPLACE INTO blobs(key, data) VALUES(?1, ?2)";
  static constexpr const char* kRemoveBlobSql = "DELETE FROM blobs WHERE key = ?1";
  static constexpr const char* kRemoveAllBlobsSql = "DELETE FROM blobs";

  // What a second game on a store that a running game holds is told.
  static constexpr const char* kInUse = "the save is in use by another running game";

  struct Opened {
    std::string path;                        // the absolute path that was opened
    std::unique_ptr<SqliteBackend> backend;  // null when no store could be had at the path
    std::vector<std::pair<std::string, PrefsValue>> entries;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blobs;
    std::size_t skippedRows = 0;   // rows of unknown type or shape, left out of entries
    std::string movedAsideTo;      // where an unreadable file was moved, "" when none was
    std::string unreadableReason;  // why it was moved
    std::string notice;            // something worth a log line that did not stop the open
    std::string error;             // why backend is null
  };

  // Opens or creates the store at `path`, made absolute first (never read as a URI). A new store
  // is built complete under a temporary name beside it and renamed into place, so a kill at any
  // moment leaves either no store or a good one. A journal that SQLite can roll back or replay is
  // recovered. Only a regular file that reads cleanly and is plainly not a store (not SQLite,
  // another program's database) is renamed to path + ".unreadable-<n>" with its journal files,
  // never replacing anything, and a fresh store is created at `path`. A file with our mark is
  // ours: read when its prefs table has our columns (also one of a later version), otherwise
  // refused with its version named. Everything else that goes wrong (disk full, no descriptors,
  // I/O errors, a damaged store, a file or folder that is not writable, a path that is not a
  // regular file, a store held by another game) leaves every file as it was and is reported in
  // `error`. The open store stays locked against other games until closed.
  static Opened open(const std::string& path);
  // The absolute form of `path` that open() uses; "" when there is none.
  static std::string literalPath(const std::string& path);

  ~SqliteBackend() override;
  SqliteBackend(const SqliteBackend&) = delete;
  SqliteBackend& operator=(const SqliteBackend&) = delete;

  bool put(std::string_view key, const PrefsValue& value) override;
  bool removeAll() override;
  bool putBlob(std::string_view key, std::span<const std::uint8_t> bytes) override;
  bool removeBlob(std::string_view key) override;
  bool begin() override;
  bool commit() override;
  void rollback() override;
  const std::string& lastError() const override { return lastError_; }

 private:
  // Sets up the blob table and its statements and reads every blob into `out`; false with
  // lastError() set when the file refuses.
  bool openBlobs(Opened& out);
  // open()'s last step: a backend whose blobs cannot be had is no backend.
  static void withBlobs(Opened& out);
  bool exec(const char* sql);
  SqliteBackend(sqlite3* db, sqlite3_stmt* put, sqlite3_stmt* removeAll, int lockFd);
  bool finish(sqlite3_stmt* stmt);

  sqlite3* db_;
  sqlite3_stmt* put_;
  sqlite3_stmt* removeAll_;
  sqlite3_stmt* putBlob_ = nullptr;
  sqlite3_stmt* removeBlob_ = nullptr;
  sqlite3_stmt* removeAllBlobs_ = nullptr;
  int lockFd_;  // holds the file's lock against other games; closed after the database
  std::string lastError_;
};

}  // namespace sg
