#include "platform/prefs_sqlite/sqlite_backend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/file_kind.h"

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
  int code = SQLITE_OK;  // SQLite's extended result code, when SQLite said no
};

Failure failure(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  return Failure{describe(db, rc), isBusy(rc), primary == SQLITE_NOTADB, rc};
}

// A journal left by a killed program that a look without write access cannot roll back or
// replay. SQLite recovers it as soon as the file is opened for writing.
bool needsRecovery(int code) {
  return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT;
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
  Fresh,         // an empty file or database: a new store takes its place
  Ours,          // a store of ours that reads cleanly
  OtherVersion,  // ours, but its prefs table is not one this version can read: left alone
  Foreign,       // reads cleanly and is plainly not our store: moved aside
  Busy,          // held locked by someone else
  Recover,       // holds a journal that only opening it for writing can recover
  Failed,        // could not be read or is damaged: left exactly as it is
};

struct Classified {
  FileState state;
  std::string reason;
  int version = 0;  // user_version of a file of ours
};

Classified classifiedFailure(const Failure& f) {
  if (needsRecovery(f.code)) return {FileState::Recover, f.message};
  if (f.busy) return {FileState::Busy, f.message};
  if (f.foreign) return {FileState::Foreign, "not a database: " + f.message};
  return {FileState::Failed, f.message};
}

// Whether the prefs table has the columns this version reads and writes: "key" as its only
// primary key, "type" and "value". A later version may have added columns of its own.
bool hasOurColumns(sqlite3* db, bool* ours, Failure* fail) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &s.stmt, nullptr);
  bool keyIsKey = false, hasType = false, hasValue = false, otherKey = false;
  while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    const std::string_view column = name != nullptr ? name : "";
    const bool primary = sqlite3_column_int(s.stmt, 1) != 0;
    if (column == "key") {
      keyIsKey = primary;
    } else {
      otherKey = otherKey || primary;
      hasType = hasType || column == "type";
      hasValue = hasValue || column == "value";
    }
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    *fail = failure(db, rc);
    return false;
  }
  *ours = keyIsKey && hasType && hasValue && !otherKey;
  return true;
}

// Looks at the file without changing a byte of it, so that whatever is moved aside is exactly
// what was found.
Classified lookAt(const std::string& path) {
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) return classifiedFailure(failure(c.db, rc));
  // Another program holding the file locked is not worth a long wait.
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
  // From here on the file is ours, whatever is in it: it is read or left where it is.
  std::string version;
  bool ours = false;
  if (!singleValue(c.db, "PRAGMA user_version", &version, &f) || !hasOurColumns(c.db, &ours, &f)) {
    return classifiedFailure(f);
  }
  const int v = std::atoi(version.c_str());
  if (!ours) return {FileState::OtherVersion, {}, v};
  std::string check;
  if (!singleValue(c.db, "PRAGMA quick_check", &check, &f)) return classifiedFailure(f);
  if (check != "ok") return {FileState::Failed, "damaged: " + check.substr(0, check.find('\n'))};
  return {FileState::Ours, {}, v};
}

// Opens the file for writing just long enough for SQLite to roll back or replay the journal a
// killed program left, then closes it with the journal's remains as they are.
bool recover(const std::string& path, Failure* fail) {
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) {
    *fail = failure(c.db, rc);
    return false;
  }
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(c.db, 250);
  std::string tables;
  return singleValue(c.db, "SELECT count(*) FROM sqlite_master", &tables, fail);
}

Classified classify(const std::string& path) {
  Classified found = lookAt(path);
  if (found.state != FileState::Recover) return found;
  Failure f;
  if (!recover(path, &f)) {
    Classified failed = classifiedFailure(f);
    if (failed.state != FileState::Busy) failed.state = FileState::Failed;
    return failed;
  }
  found = lookAt(path);
  if (found.state == FileState::Recover) found.state = FileState::Failed;
  return found;
}

// Only regular files are ever opened, written or renamed: a folder, device, FIFO or socket at the
// path (or at one of its journal names) is refused before anything touches it. SQLite would wait
// for ever on a FIFO, and moving a folder aside would take everything in it along.
bool checkRegularFile(const std::string& name, std::string* error) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return true;
    *error = name + " is " + kindOfFile(st.st_mode) + ", not a preferences file; nothing was changed";
    return false;
  }
  const int statErrno = errno;
  if (pathExists(name)) {
    *error = name + " is a link to nothing that can be read (" + std::strerror(statErrno) + "); nothing was changed";
    return false;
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

// A store whose file (or journal) cannot be written is refused before SQLite opens it: SQLite
// would report an I/O error only later, after making journal files beside it.
bool checkFileAccess(const std::string& name, std::string* error) {
  if (!pathExists(name)) return true;
  if (::access(name.c_str(), R_OK) != 0) {
    *error = "cannot read " + name + " (" + std::strerror(errno) + "); nothing was changed";
    return false;
  }
  if (::access(name.c_str(), W_OK) != 0) {
    *error = "cannot open " + name + ": the file is not writable (" + std::strerror(errno) + "); nothing was changed";
    return false;
  }
  return true;
}

// The journals beside the store get the same checks, once the game's lock is held (or there is no
// store to hold): before that, another game starting at the same moment may be making them.
bool checkJournals(const std::string& path, std::string* error) {
  for (const char* suffix : kSidecarSuffixes) {
    if (!checkRegularFile(path + suffix, error) || !checkFileAccess(path + suffix, error)) return false;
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

// Opens a store of ours for writing, sets it up and reads every row into `out`. `version` is the
// store's user_version: one from before the number was written gets it now.
bool openReadWrite(const std::string& path, int version, SqliteBackend::Opened& out, Handles* handles, Failure* fail) {
  Connection c;
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c.db, SqliteBackend::kPragmasSql, nullptr, nullptr, nullptr);
  std::string mode;
  if (rc != SQLITE_OK || !singleValue(c.db, "PRAGMA journal_mode", &mode, fail)) {
    if (rc != SQLITE_OK) *fail = failure(c.db, rc);
    return false;
  }
  if (mode != "wal") out.notice = "journal mode of " + path + " is " + mode + ", not wal";
  // In exclusive locking mode the lock a transaction takes is kept until the store closes: from
  // here on, no other program can read or write this save while this game runs.
  const std::string lockSql =
      version < SqliteBackend::kStoreVersion
          ? "BEGIN EXCLUSIVE; PRAGMA user_version=" + std::to_string(SqliteBackend::kStoreVersion) + "; COMMIT"
          : std::string("BEGIN EXCLUSIVE; COMMIT");
  rc = sqlite3_exec(c.db, lockSql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *fail = failure(c.db, rc);
    return false;
  }
  // A locked store needs no shared-memory index, and with the lock held nobody else can be using
  // one: a -shm left by an earlier look at the file goes, so only the store and its journal stay.
  ::unlink((path + "-shm").c_str());
  if (version > SqliteBackend::kStoreVersion) {
    if (!out.notice.empty()) out.notice += "; ";
    out.notice += path + " was saved by a later version of the game (save version " + std::to_string(version) +
                  ", this one writes version " + std::to_string(SqliteBackend::kStoreVersion) +
                  "); playing on with the values this version knows";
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

// A descriptor whose lock (flock, apart from SQLite's own locks) tells other games the save is
// taken. It may only be closed once no SQLite connection of this process has the file open:
// closing any descriptor of a file drops every POSIX lock the process holds on it.
struct LockFd {
  int fd = -1;
  LockFd() = default;
  explicit LockFd(int f) : fd(f) {}
  LockFd(const LockFd&) = delete;
  LockFd& operator=(const LockFd&) = delete;
  LockFd& operator=(LockFd&& o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~LockFd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

enum class Locking {
  Locked,   // the lock is held on the file now at the path
  Missing,  // nothing at the path
  InUse,    // another game holds it
  Retry,    // the path changed under us: look again
  Failed,   // `error` says why
};

bool sameFile(int fd, const std::string& path, bool follow) {
  struct stat held;
  struct stat named;
  if (::fstat(fd, &held) != 0) return false;
  if ((follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Takes the game's lock on an open descriptor of `path` at once, or learns that another game has
// it. Taken before SQLite touches the file, so two games starting together never both hold a
// read lock while each waits for the other to let go: the first one plays, the second is told.
Locking lockDescriptor(LockFd& lock, const std::string& path, bool follow, std::string* error) {
  if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK || errno == EINTR) return Locking::InUse;
    *error = "cannot lock " + path + " (" + std::strerror(errno) + "); nothing was changed";
    return Locking::Failed;
  }
  // Renamed or replaced between the open and the lock: the lock is on a file nobody plays.
  return sameFile(lock.fd, path, follow) ? Locking::Locked : Locking::Retry;
}

Locking lockExisting(const std::string& path, LockFd& lock, std::string* error) {
  lock = LockFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (lock.fd < 0) {
    if (errno == ENOENT) return pathExists(path) ? Locking::Retry : Locking::Missing;
    *error = "cannot read " + path + " (" + std::strerror(errno) + "); nothing was changed";
    return Locking::Failed;
  }
  return lockDescriptor(lock, path, true, error);
}

// Where a new store is built before it is renamed into place.
std::string newStorePath(const std::string& path) { return path + ".creating"; }

void removeWithJournals(const std::string& path) {
  for (const char* suffix : kSidecarSuffixes) ::unlink((path + suffix).c_str());
  ::unlink(path.c_str());
}

bool syncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Writes a complete, empty store (table, WAL mode, our mark and version) into the file `temp`.
bool buildStore(const std::string& temp, Failure* fail) {
  Connection c;
  int rc = sqlite3_open_v2(temp.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  // No journal and no syncs while building: until the rename nobody can see the file, and the
  // whole of it is synced once when it is done.
  const std::string setup = std::string("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN IMMEDIATE; ") +
                            SqliteBackend::kSchemaSql +
                            "; PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(SqliteBackend::kStoreVersion) + "; COMMIT";
  if (rc == SQLITE_OK) rc = sqlite3_exec(c.db, setup.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    *fail = failure(c.db, rc);
    return false;
  }
  std::string mode;
  if (!singleValue(c.db, "PRAGMA journal_mode=WAL", &mode, fail)) return false;
  if (mode != "wal") {
    *fail = Failure{"the file system cannot keep a write-ahead journal (journal mode " + mode + ")"};
    return false;
  }
  rc = sqlite3_close(c.release());
  if (rc != SQLITE_OK) {
    *fail = Failure{sqlite3_errstr(rc)};
    return false;
  }
  return true;
}

enum class Creation { Created, Exists, InUse, Retry, Failed };

// Makes a new store at `path`: built and synced under newStorePath(path), then renamed into place
// (over an empty file when `replace`, else only where nothing is). Until the rename there is no
// store at `path`; after it, a complete one. On Created `lock` holds the new store's lock.
Creation createStore(const std::string& path, bool replace, LockFd& lock, std::string* error) {
  const std::string temp = newStorePath(path);
  LockFd building(::open(temp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
  if (building.fd < 0) {
    *error = "cannot create " + path + ": " + temp + " (" + std::strerror(errno) + ")";
    return Creation::Failed;
  }
  struct stat st {};
  if (::fstat(building.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "cannot create " + path + ": " + temp + " is " + kindOfFile(st.st_mode);
    return Creation::Failed;
  }
  // Another game building its store right now: it plays, this one does not.
  switch (lockDescriptor(building, temp, false, error)) {
    case Locking::Locked:
      break;
    case Locking::InUse:
      return Creation::InUse;
    case Locking::Failed:
      return Creation::Failed;
    default:
      return Creation::Retry;
  }
  // Whatever a killed build left here is ours to start again from.
  for (const char* suffix : kSidecarSuffixes) ::unlink((temp + suffix).c_str());
  Failure fail;
  const bool built = ::ftruncate(building.fd, 0) == 0 && buildStore(temp, &fail);
  if (!built || ::fsync(building.fd) != 0) {
    if (built || fail.message.empty()) fail.message = std::strerror(errno);
    removeWithJournals(temp);
    *error = "cannot create " + path + " (" + fail.message + ")";
    return Creation::Failed;
  }
  if (replace) {
    // The journals of the empty file would otherwise be read as the new store's.
    for (const char* suffix : kSidecarSuffixes) ::unlink((path + suffix).c_str());
  }
  if (!(replace ? ::rename(temp.c_str(), path.c_str()) == 0 : renameNoReplace(temp, path))) {
    const int renameErrno = errno;
    removeWithJournals(temp);
    if (renameErrno == EEXIST) return Creation::Exists;  // another game made it first
    *error = "cannot create " + path + ": cannot rename " + temp + " (" + std::strerror(renameErrno) + ")";
    return Creation::Failed;
  }
  syncFolderOf(path);  // the rename itself survives a power cut
  lock = std::move(building);
  return Creation::Created;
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
  if (!checkRegularFile(path, &out.error) || !checkFolder(path, &out.error) || !checkFileAccess(path, &out.error)) {
    return out;
  }
  const std::string inUse = path + ": " + kInUse;
  // Moves what is at `path` aside; false, with the error set, when it cannot be.
  const auto moveAsideFor = [&](const std::string& reason) {
    std::string moveError;
    if (moveAside(path, &out.movedAsideTo, &moveError)) {
      out.unreadableReason = reason;
      return true;
    }
    out.error = path + " is not a preferences store (" + reason + ") and " + moveError;
    return false;
  };

  // A few rounds at most: another game starting at the same moment can create, replace or move
  // the file between two steps; each round ends with a verdict or a change seen.
  for (int round = 0; round < 5; ++round) {
    LockFd lock;
    int version = kStoreVersion;
    Creation created = Creation::Failed;
    switch (lockExisting(path, lock, &out.error)) {
      case Locking::InUse:
        out.error = inUse;
        return out;
      case Locking::Failed:
        return out;
      case Locking::Retry:
        continue;
      case Locking::Missing:
        if (!checkJournals(path, &out.error)) {
          if (pathExists(path)) continue;  // another game made its store meanwhile
          return out;
        }
        if (pathExists(path + "-wal") || pathExists(path + "-journal")) {
          // A store's journals appear only once the store is in place: with the store still
          // missing after they were seen, they are strays, not those of a game that made one.
          if (pathExists(path)) continue;
          if (!moveAsideFor("journal files without their store")) return out;
        }
        created = createStore(path, false, lock, &out.error);
        break;
      case Locking::Locked: {
        if (!checkJournals(path, &out.error)) return out;
        const Classified found = classify(path);
        switch (found.state) {
          case FileState::Busy:
            out.error = inUse;
            return out;
          case FileState::Failed:
          case FileState::Recover:
            out.error = "cannot read " + path + " (" + found.reason + "); the file is left as it was";
            return out;
          case FileState::OtherVersion:
            out.error = "cannot read " + path + ": it is a save of version " + std::to_string(found.version) +
                        (found.version > kStoreVersion ? " from a later version of the game, whose prefs table "
                                                         "this version cannot read"
                                                       : " whose prefs table is missing or has another shape") +
                        "; the file is left as it was";
            return out;
          case FileState::Ours:
            version = found.version;
            created = Creation::Created;
            break;
          case FileState::Fresh:
          case FileState::Foreign: {
            // An empty file is replaced by the new store; anything else is moved aside first.
            const bool empty = found.state == FileState::Fresh;
            if (!empty && !moveAsideFor(found.reason)) return out;
            LockFd made;
            created = createStore(path, empty, made, &out.error);
            if (created == Creation::Created) lock = std::move(made);
            break;
          }
        }
        break;
      }
    }
    switch (created) {
      case Creation::Created:
        break;
      case Creation::InUse:
        out.error = inUse;
        return out;
      case Creation::Failed:
        return out;
      case Creation::Exists:
      case Creation::Retry:
        continue;
    }
    Handles handles;
    Failure fail;
    if (!openReadWrite(path, version, out, &handles, &fail)) {
      out.error = fail.busy ? inUse : "cannot open " + path + " (" + fail.message + "); the file is left as it was";
      return out;
    }
    out.backend.reset(new SqliteBackend(handles.db, handles.put, handles.removeAll, lock.release()));
    withBlobs(out);
    return out;
  }
  out.error = "cannot open " + path + ": it kept changing while the game opened it";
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

SqliteBackend::SqliteBackend(sqlite3* db, sqlite3_stmt* put, sqlite3_stmt* removeAll, int lockFd)
    : db_(db), put_(put), removeAll_(removeAll), lockFd_(lockFd) {}

SqliteBackend::~SqliteBackend() {
  sqlite3_finalize(put_);
  sqlite3_finalize(removeAll_);
  sqlite3_finalize(putBlob_);
  sqlite3_finalize(removeBlob_);
  sqlite3_finalize(removeAllBlobs_);
  sqlite3_close_v2(db_);
  if (lockFd_ >= 0) ::close(lockFd_);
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
