#include "platform/prefs_sqlite/sqlite_backend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace sg {

namespace {

// Journal files SQLite keeps next to a database. They belong to the file they sit beside: when a
// file is moved aside they go with it, or a fresh store at the old path would replay them.
constexpr const char* kSidecarSuffixes[] = {"-wal", "-shm", "-journal"};

bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Rename that fails instead of replacing an existing target.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // The file system cannot rename without replacing: a hard link refuses an existing target.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  if (errno == EEXIST) return false;
  if (pathExists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool moveAside(const std::string& path, std::string* target, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = path + ".unreadable-" + std::to_string(n);
    bool taken = pathExists(candidate);
    for (const char* suffix : kSidecarSuffixes) taken = taken || pathExists(candidate + suffix);
    if (taken) continue;
    if (pathExists(path) && !renameNoReplace(path, candidate)) {
      if (errno == EEXIST) continue;  // someone took the name meanwhile
      *error = "cannot rename " + path + " to " + candidate + ": " + std::strerror(errno);
      return false;
    }
    for (const char* suffix : kSidecarSuffixes) {
      const std::string from = path + suffix;
      if (pathExists(from) && !renameNoReplace(from, candidate + suffix)) {
        *error = "cannot rename " + from + " to " + candidate + suffix + ": " + std::strerror(errno);
        return false;
      }
    }
    *target = candidate;
    return true;
  }
  *error = "no free name to move " + path + " aside";
  return false;
}

std::string describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* msg = sqlite3_errmsg(db);
    if (msg != nullptr && text != msg) text = text + ": " + msg;
  }
  return text;
}

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db != nullptr) sqlite3_close_v2(db);
  }
  sqlite3* release() {
    sqlite3* out = db;
    db = nullptr;
    return out;
  }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
  sqlite3_stmt* release() {
    sqlite3_stmt* out = stmt;
    stmt = nullptr;
    return out;
  }
};

// A failed step of opening: the message, and what kind of failure it was. Only `foreign` says
// something about the file itself; everything else (disk full, no descriptors left, I/O errors,
// damage) may be passing, or is the player's to look at, and leaves the file alone.
struct Failure {
  std::string message;
  bool busy = false;     // another connection holds the file locked
  bool foreign = false;  // the file is not an SQLite database at all
};

Failure failure(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  return Failure{describe(db, rc), isBusy(rc), primary == SQLITE_NOTADB};
}

// Runs a query that yields one row with one column and hands back that column as text.
bool singleValue(sqlite3* db, const char* sql, std::string* out, Failure* fail) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s.stmt);
  if (rc != SQLITE_ROW) {
    *fail = rc == SQLITE_DONE ? Failure{std::string("no result from ") + sql} : failure(db, rc);
    return false;
  }
  const unsigned char* text = sqlite3_column_text(s.stmt, 0);
  *out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  return true;
}

enum class FileState {
  Missing,  // nothing at the path: a new store is made there
  Fresh,    // an empty file or database: it becomes the store
  Ours,     // a store of ours that reads cleanly
  Foreign,  // reads cleanly and is plainly not our store: moved aside
  Busy,     // held locked by someone else
  Failed,   // could not be read or is damaged: left exactly as it is
};

struct Classified {
  FileState state;
  std::string reason;
};

Classified classifiedFailure(const Failure& f) {
  if (f.busy) return {FileState::Busy, f.message};
  if (f.foreign) return {FileState::Foreign, "not a database: " + f.message};
  return {FileState::Failed, f.message};
}

bool hasOurColumns(sqlite3* db, Failure* fail) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &s.stmt, nullptr);
  int seen = 0;
  bool shapeOk = true;
  while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    const std::string_view column = name != nullptr ? name : "";
    const bool primary = sqlite3_column_int(s.stmt, 1) != 0;
    ++seen;
    shapeOk = shapeOk && (column == "key" ? primary : (column == "type" || column == "value") && !primary);
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    *fail = failure(db, rc);
    return false;
  }
  if (seen != 3 || !shapeOk) {
    *fail = Failure{"its prefs table is missing or has another shape", false, true};
    return false;
  }
  return true;
}

// Looks at the file without changing a byte of it, so that whatever is moved aside is exactly
// what was found.
Classified classify(const std::string& path) {
  if (!pathExists(path)) {
    for (const char* suffix : {"-wal", "-journal"}) {
      if (pathExists(path + suffix)) return {FileState::Foreign, "journal files without their store"};
    }
    return {FileState::Missing, {}};
  }
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) return classifiedFailure(failure(c.db, rc));
  // Another game holds its store locked for as long as it runs: no point waiting long for it.
  sqlite3_busy_timeout(c.db, 250);
  Failure f;
  std::string appId;
  std::string tables;
  if (!singleValue(c.db, "PRAGMA application_id", &appId, &f) ||
      !singleValue(c.db, "SELECT count(*) FROM sqlite_master", &tables, &f)) {
    return classifiedFailure(f);
  }
  if (appId == "0" && tables == "0") return {FileState::Fresh, {}};  // an empty database
  if (appId != std::to_string(SqliteBackend::kApplicationId)) {
    return {FileState::Foreign, "a database of another program"};
  }
  std::string check;
  if (!hasOurColumns(c.db, &f) || !singleValue(c.db, "PRAGMA quick_check", &check, &f)) {
    return classifiedFailure(f);
  }
  if (check != "ok") return {FileState::Failed, "damaged: " + check.substr(0, check.find('\n'))};
  return {FileState::Ours, {}};
}

const char* kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Only regular files are ever opened, written or renamed: a folder, device, FIFO or socket at the
// path (or at one of its journal names) is refused before anything touches it. SQLite would wait
// for ever on a FIFO, and moving a folder aside would take everything in it along.
bool checkRegularFiles(const std::string& path, std::string* error) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string name = path + suffix;
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) continue;
      *error = name + " is " + kindOfFile(st.st_mode) + ", not a preferences file; nothing was changed";
      return false;
    }
    const int statErrno = errno;
    if (pathExists(name)) {
      *error = name + " is a link to nothing that can be read (" + std::strerror(statErrno) + "); nothing was changed";
      return false;
    }
  }
  return true;
}

// The store and its journals live in the folder: a folder that cannot be written to cannot hold
// a working store, even when the file itself reads fine.
bool checkFolder(const std::string& path, std::string* error) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    *error = "cannot open " + path + ": its folder " + folder + " cannot be used (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = "cannot open " + path + ": " + folder + " is not a folder";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot open " + path + ": the folder " + folder + " is not writable (" + std::strerror(errno) +
             "); nothing was changed";
    return false;
  }
  return true;
}

// Turns one row into a cache entry; false for a row this version cannot read.
bool readRow(sqlite3_stmt* s, SqliteBackend::Opened& out) {
  if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return false;
  const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  std::string key(keyText != nullptr ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  const int valueType = sqlite3_column_type(s, 2);
  const sqlite3_int64 number = sqlite3_column_int64(s, 2);
  switch (sqlite3_column_int(s, 1)) {
    case static_cast<int>(PrefsType::Int):
      if (valueType != SQLITE_INTEGER || number < std::numeric_limits<std::int32_t>::min() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        return false;
      }
      out.entries.emplace_back(std::move(key), PrefsValue(static_cast<std::int32_t>(number)));
      return true;
    case static_cast<int>(PrefsType::Float):
      if (valueType != SQLITE_INTEGER || number < 0 || number > std::numeric_limits<std::uint32_t>::max()) {
        return false;
      }
      out.entries.emplace_back(std::move(key), PrefsValue(std::bit_cast<float>(static_cast<std::uint32_t>(number))));
      return true;
    case static_cast<int>(PrefsType::String): {
      if (valueType != SQLITE_TEXT) return false;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      out.entries.emplace_back(
          std::move(key),
          PrefsValue(std::string(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)))));
      return true;
    }
    default:
      return false;
  }
}

struct Handles {
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* removeAll = nullptr;
};

// Opens the file for writing, sets it up and reads every row into `out`.
bool openReadWrite(const std::string& path, bool fresh, SqliteBackend::Opened& out, Handles* handles, Failure* fail) {
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c.db, SqliteBackend::kPragmasSql, nullptr, nullptr, nullptr);
  std::string mode;
  if (rc != SQLITE_OK || !singleValue(c.db, "PRAGMA journal_mode", &mode, fail)) {
    if (rc != SQLITE_OK) *fail = failure(c.db, rc);
    return false;
  }
  if (mode != "wal") out.notice = "journal mode of " + path + " is " + mode + ", not wal";
  // In exclusive locking mode the lock a transaction takes is kept until the store closes: from
  // here on, no other game can read or write this save while this one runs.
  rc = sqlite3_exec(c.db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *fail = failure(c.db, rc);
    return false;
  }
  // A locked store needs no shared-memory index, and with the lock held nobody else can be using
  // one: a -shm left by an earlier look at the file goes, so only the store and its journal stay.
  ::unlink((path + "-shm").c_str());
  if (fresh) {
    const std::string setup = std::string("BEGIN IMMEDIATE; ") + SqliteBackend::kSchemaSql +
                              "; PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) + "; COMMIT";
    rc = sqlite3_exec(c.db, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      *fail = failure(c.db, rc);
      return false;
    }
  }
  Statement put;
  Statement removeAll;
  Statement load;
  rc = sqlite3_prepare_v3(c.db, SqliteBackend::kPutSql, -1, SQLITE_PREPARE_PERSISTENT, &put.stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc =
        sqlite3_prepare_v3(c.db, SqliteBackend::kRemoveAllSql, -1, SQLITE_PREPARE_PERSISTENT, &removeAll.stmt, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(c.db, "SELECT key, type, value FROM prefs", -1, &load.stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
    if (!readRow(load.stmt, out)) ++out.skippedRows;
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    *fail = failure(c.db, rc);
    out.entries.clear();
    out.skippedRows = 0;
    return false;
  }
  *handles = Handles{c.release(), put.release(), removeAll.release()};
  return true;
}

}  // namespace

std::string SqliteBackend::literalPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  // Not normalised: "a/../b" must reach whatever the system reaches through a linked folder "a".
  std::string absolute = std::filesystem::absolute(path, ec).string();
  return ec ? std::string() : absolute;
}

SqliteBackend::Opened SqliteBackend::open(const std::string& given) {
  Opened out;
  // SQLite reads a name that starts with "file:" as a URI, while every check here looks at the
  // literal path. An absolute path is never read as a URI, so both see the same file.
  const std::string path = literalPath(given);
  out.path = path;
  if (path.empty()) {
    out.error = "cannot open \"" + given + "\": not a usable file path";
    return out;
  }
  if (!checkRegularFiles(path, &out.error) || !checkFolder(path, &out.error)) return out;

  Handles handles;
  Failure fail;
  const Classified found = classify(path);
  switch (found.state) {
    case FileState::Busy:
      out.error = path + ": " + kInUse;
      return out;
    case FileState::Failed:
      out.error = "cannot read " + path + " (" + found.reason + "); the file is left as it was";
      return out;
    case FileState::Missing:
    case FileState::Fresh:
    case FileState::Ours:
      if (openReadWrite(path, found.state != FileState::Ours, out, &handles, &fail)) {
        out.backend.reset(new SqliteBackend(handles.db, handles.put, handles.removeAll));
        withBlobs(out);
        return out;
      }
      if (fail.busy) {
        out.error = path + ": " + kInUse;
      } else {
        out.error = "cannot open " + path + " (" + fail.message + ")" +
                    (found.state == FileState::Missing ? "" : "; the file is left as it was");
      }
      return out;
    case FileState::Foreign:
      break;
  }
  std::string moveError;
  if (!moveAside(path, &out.movedAsideTo, &moveError)) {
    out.error = path + " is not a preferences store (" + found.reason + ") and " + moveError;
    return out;
  }
  out.unreadableReason = found.reason;
  if (!openReadWrite(path, true, out, &handles, &fail)) {
    out.error = fail.busy ? path + ": " + kInUse : "cannot create " + path + ": " + fail.message;
    return out;
  }
  out.backend.reset(new SqliteBackend(handles.db, handles.put, handles.removeAll));
  withBlobs(out);
  return out;
}

void SqliteBackend::withBlobs(Opened& out) {
  if (!out.backend->openBlobs(out)) {
    out.error = "cannot open " + out.path + " (" + out.backend->lastError() + "); the file is left as it was";
    out.backend.reset();
    out.entries.clear();
    out.blobs.clear();
  }
}

bool SqliteBackend::openBlobs(Opened& out) {
  int rc = sqlite3_exec(db_, kBlobSchemaSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, kPutBlobSql, -1, SQLITE_PREPARE_PERSISTENT, &putBlob_, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db_, kRemoveBlobSql, -1, SQLITE_PREPARE_PERSISTENT, &removeBlob_, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_, kRemoveAllBlobsSql, -1, SQLITE_PREPARE_PERSISTENT, &removeAllBlobs_, nullptr);
  }
  Statement load;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "SELECT key, data FROM blobs", -1, &load.stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    if (sqlite3_column_type(load.stmt, 0) != SQLITE_TEXT || sqlite3_column_type(load.stmt, 1) != SQLITE_BLOB) {
      ++out.skippedRows;
      continue;
    }
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(load.stmt, 0));
    const std::size_t keyLength = static_cast<std::size_t>(sqlite3_column_bytes(load.stmt, 0));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(load.stmt, 1));
    const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(load.stmt, 1));
    out.blobs.emplace_back(std::string(key, keyLength), std::vector<std::uint8_t>(data, data + size));
  }
  if (rc != SQLITE_DONE) {
    lastError_ = describe(db_, rc);
    return false;
  }
  return true;
}

SqliteBackend::SqliteBackend(sqlite3* db, sqlite3_stmt* put, sqlite3_stmt* removeAll)
    : db_(db), put_(put), removeAll_(removeAll) {}

SqliteBackend::~SqliteBackend() {
  sqlite3_finalize(put_);
  sqlite3_finalize(removeAll_);
  sqlite3_finalize(putBlob_);
  sqlite3_finalize(removeBlob_);
  sqlite3_finalize(removeAllBlobs_);
  sqlite3_close_v2(db_);
}

bool SqliteBackend::put(std::string_view key, const PrefsValue& value) {
  // An empty view may carry no pointer at all, which SQLite would store as NULL.
  static constexpr char kEmpty[] = "";
  sqlite3_bind_text64(put_, 1, key.empty() ? kEmpty : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(put_, 2, static_cast<int>(prefsTypeOf(value)));
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(put_, 3, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_int64(put_, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(*f)));
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text64(put_, 3, s.empty() ? kEmpty : s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  return finish(put_);
}

bool SqliteBackend::removeAll() { return finish(removeAll_) && finish(removeAllBlobs_); }

bool SqliteBackend::putBlob(std::string_view key, std::span<const std::uint8_t> bytes) {
  static constexpr char kEmpty[] = "";
  sqlite3_bind_text64(putBlob_, 1, key.empty() ? kEmpty : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  // A zero-length blob still needs a pointer, or SQLite stores NULL.
  sqlite3_bind_blob64(putBlob_, 2, bytes.empty() ? static_cast<const void*>(kEmpty) : bytes.data(), bytes.size(),
                      SQLITE_STATIC);
  return finish(putBlob_);
}

bool SqliteBackend::removeBlob(std::string_view key) {
  static constexpr char kEmpty[] = "";
  sqlite3_bind_text64(removeBlob_, 1, key.empty() ? kEmpty : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  return finish(removeBlob_);
}

bool SqliteBackend::begin() { return exec("BEGIN IMMEDIATE"); }
bool SqliteBackend::commit() { return exec("COMMIT"); }

void SqliteBackend::rollback() {
  // Already rolled back when SQLite gave up on the transaction itself (a full disk, an I/O error).
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteBackend::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) lastError_ = describe(db_, rc);
  return rc == SQLITE_OK;
}

bool SqliteBackend::finish(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) lastError_ = describe(db_, rc);
  sqlite3_reset(stmt);
  return ok;
}

}  // namespace sg
