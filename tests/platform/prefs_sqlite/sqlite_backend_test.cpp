// The preferences file itself: what happens to files that are not a store, to a process that is
// killed mid-game, and to writes the disk refuses.
#include "platform/prefs_sqlite/sqlite_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "support/in_child.h"

namespace sg {
namespace {

using test::inChild;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Runs SQL on a database of the test's own, outside the store.
void runSql(const std::string& path, const std::string& sql, bool keepWal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Leaves the journal beside the file, as a crashed program would.
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

std::string queryText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void makeStoreWithRows(const std::string& path, int rows) {
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < rows; ++i) store->setString("key" + std::to_string(i), std::string(100, 'v'));
}

struct UnreadableCase {
  const char* what;
  std::function<void(const std::string&)> make;
  friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.what; }
};

class UnreadableStoreFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableStoreFile, IsMovedAsideUntouchedAndTheGameStartsEmpty) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  GetParam().make(path);
  const std::string original = readBytes(path);
  ASSERT_FALSE(original.empty());

  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->size(), 0u);

  const std::string moved = path + ".unreadable-1";
  EXPECT_EQ(readBytes(moved), original);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(occurrences(log.lines()[0], path), 2u) << log.lines()[0];  // on its own and inside `moved`
  EXPECT_NE(log.lines()[0].find(moved), std::string::npos) << log.lines()[0];

  // What now lives at `path` is a working store, and opening it again is quiet.
  EXPECT_TRUE(store->setInt("TotalCoins", 10));
  store.reset();
  store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->keys(), std::vector<std::string>{"TotalCoins"});
  EXPECT_EQ(store->getInt("TotalCoins"), 10);
  EXPECT_EQ(log.lines().size(), 1u) << log.joined();
  EXPECT_EQ(readBytes(moved), original);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableStoreFile,
    ::testing::Values(
        UnreadableCase{"TextFile", [](const std::string& p) { writeBytes(p, "TotalCoins=500\nselectionMode=1\n"); }},
        UnreadableCase{"ForeignDatabase",
                       [](const std::string& p) {
                         runSql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
                       }},
        UnreadableCase{"RandomBytes",
                       [](const std::string& p) {
                         std::mt19937 random(7);
                         std::string bytes(4096, '\0');
                         for (char& c : bytes) c = static_cast<char>(random());
                         writeBytes(p, bytes);
                       }}),
    [](const auto& info) { return std::string(info.param.what); });

// Everything under a folder: each path with its kind, and a regular file's bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const auto status = entry.symlink_status();
    const std::string name = entry.path().string().substr(dir.size());
    out[name] = status.type() == std::filesystem::file_type::regular
                    ? "file:" + readBytes(entry.path().string())
                    : "kind " + std::to_string(static_cast<int>(status.type()));
  }
  return out;
}

// A store holding progress whose last writes are still in its journal, as a game leaves it when
// it is killed.
void makeStoreWithJournal(const std::string& path) {
  const std::string failure = inChild([&]() -> std::string {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::openFile(path, log);
    if (!store || !store->setInt("TotalCoins", 500) || !store->setInt("Level1", 1)) return "no store";
    (void)store.release();  // no clean close: the journal stays
    return "";
  });
  ASSERT_EQ(failure, "");
  ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
}

// A path where no store can be had, or can be had only by losing what is there. `prepare` makes
// the files (false: this machine cannot make them); `limit` runs in the child just before the
// open (resource limits, another user). `reason` must appear in the error.
struct LeftAloneCase {
  const char* what;
  std::function<bool(const TempDir&, const std::string& path)> prepare;
  std::function<std::string()> limit;
  const char* reason;
  // Refused before SQLite looks at the file: not even an empty journal may appear.
  bool nothingAppears = false;
  friend void PrintTo(const LeftAloneCase& c, std::ostream* out) { *out << c.what; }
};

class StoreLeftAlone : public ::testing::TestWithParam<LeftAloneCase> {};

// Nothing is renamed, opened for writing or waited on: the open fails at once with one line
// naming the path and the reason, and every file in the folder is exactly as it was.
TEST_P(StoreLeftAlone, OpenFailsWithTheReasonAndChangesNothing) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  if (!GetParam().prepare(dir, path)) GTEST_SKIP() << "this machine cannot make " << GetParam().what;
  const auto before = snapshot(dir.path());
  const std::string failure = inChild([&]() -> std::string {
    ::alarm(20);  // a FIFO used to block the open for ever
    if (GetParam().limit) {
      if (std::string problem = GetParam().limit(); !problem.empty()) return problem;
    }
    Log log;
    log.setEcho(false);
    std::string error;
    if (PrefsStore::openFile(path, log, &error) != nullptr) return "the store opened";
    std::string out;
    if (error.find(path) == std::string::npos) out += "the error does not name " + path + ": " + error + "\n";
    if (error.find(GetParam().reason) == std::string::npos) out += "the error does not say why: " + error + "\n";
    if (error.find('\n') != std::string::npos) out += "the error is more than one line: " + error + "\n";
    if (!log.lines().empty()) out += "the open logged: " + log.joined() + "\n";
    return out;
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(failure, "");
  const auto after = snapshot(dir.path());
  for (const auto& [name, content] : before) {
    const auto it = after.find(name);
    EXPECT_TRUE(it != after.end() && it->second == content) << name << " changed or went";
  }
  // Looking at a file through SQLite may leave its shared-memory index and an empty journal
  // beside it; neither holds anything.
  for (const auto& [name, content] : after) {
    const bool holdsNothing = name == "/prefs.db-shm" || (name == "/prefs.db-wal" && content == "file:");
    EXPECT_TRUE(before.count(name) || (holdsNothing && !GetParam().nothingAppears)) << name << " appeared";
  }
}

std::string limitResource(int resource, rlim_t value) {
  rlimit limit{};
  ::getrlimit(resource, &limit);
  limit.rlim_cur = value;
  return ::setrlimit(resource, &limit) == 0 ? "" : "setrlimit failed";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StoreLeftAlone,
    ::testing::Values(
        // A real store whose first table page was overwritten: the player's to look at, not ours
        // to move away.
        LeftAloneCase{"DamagedStore",
                      [](const TempDir&, const std::string& p) {
                        makeStoreWithRows(p, 300);
                        std::string bytes = readBytes(p);
                        if (bytes.size() <= 8192u) return false;
                        std::fill(bytes.begin() + 4096, bytes.begin() + 8192, 'Z');
                        writeBytes(p, bytes);
                        return true;
                      },
                      nullptr, "damaged"},
        // The disk is full (here: no file may grow): the journal cannot be read back.
        LeftAloneCase{"DiskFull",
                      [](const TempDir&, const std::string& p) {
                        makeStoreWithJournal(p);
                        return true;
                      },
                      [] {
                        ::signal(SIGXFSZ, SIG_IGN);
                        return limitResource(RLIMIT_FSIZE, 0);
                      },
                      "cannot read"},
        LeftAloneCase{"NoFileDescriptorsLeft",
                      [](const TempDir&, const std::string& p) {
                        makeStoreWithJournal(p);
                        return true;
                      },
                      [] {
                        const int lowestFree = ::dup(0);
                        ::close(lowestFree);
                        return limitResource(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
                      },
                      "cannot read"},
        // Ours by its mark, but its prefs table is not one this version reads: the progress in it
        // may still be read by the version that wrote it.
        LeftAloneCase{"OurMarkWithoutOurTable",
                      [](const TempDir&, const std::string& p) {
                        runSql(p, "PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) +
                                      "; CREATE TABLE prefs(k TEXT, v); INSERT INTO prefs VALUES('TotalCoins', 5000)");
                        return true;
                      },
                      nullptr, "it is a save of version 0 whose prefs table is missing or has another shape"},
        LeftAloneCase{"LaterVersionWithAnotherTable",
                      [](const TempDir&, const std::string& p) {
                        runSql(p, "PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) +
                                      "; PRAGMA user_version=3; CREATE TABLE prefs(name TEXT PRIMARY KEY, data BLOB)");
                        return true;
                      },
                      nullptr, "it is a save of version 3 from a later version of the game"},
        LeftAloneCase{"ReadOnlyFile",
                      [](const TempDir& d, const std::string& p) {
                        makeStoreWithRows(p, 3);
                        return ::chmod(p.c_str(), 0444) == 0 && ::chmod(d.path().c_str(), 0777) == 0;
                      },
                      [] {
                        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "setuid failed";
                        return "";
                      },
                      "the file is not writable", true},
        LeftAloneCase{"ReadOnlyFolder",
                      [](const TempDir& d, const std::string& p) {
                        makeStoreWithRows(p, 3);
                        return ::chmod(d.path().c_str(), 0555) == 0;
                      },
                      [] {
                        // root writes anywhere: play as an ordinary user
                        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "setuid failed";
                        return "";
                      },
                      "is not writable", true},
        LeftAloneCase{"Folder",
                      [](const TempDir&, const std::string& p) {
                        std::filesystem::create_directory(p);
                        writeBytes(p + "/keep.txt", "the folder's own file");
                        return true;
                      },
                      nullptr, "is a folder", true},
        LeftAloneCase{"Fifo", [](const TempDir&, const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
                      nullptr, "is a FIFO", true},
        LeftAloneCase{"Socket",
                      [](const TempDir&, const std::string& p) {
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        if (p.size() >= sizeof address.sun_path) return false;
                        std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
                        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                        ::close(fd);
                        return bound;
                      },
                      nullptr, "is a socket", true},
        // The null device's numbers, made in the test's own folder.
        LeftAloneCase{"Device",
                      [](const TempDir&, const std::string& p) {
                        return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // makedev may be a macro: no ::
                      },
                      nullptr, "is a device", true},
        LeftAloneCase{"JournalIsAFolder",
                      [](const TempDir&, const std::string& p) {
                        makeStoreWithRows(p, 3);
                        return std::filesystem::create_directory(p + "-wal");
                      },
                      nullptr, "-wal is a folder", true}),
    [](const auto& info) { return std::string(info.param.what); });

// SQLite reads a name that starts with "file:" as a URI: "file:important.db" would be the file
// important.db. The store opens the literal name only.
TEST(PrefsStoreFile, AFileNameThatLooksLikeAUriIsTakenLiterally) {
  TempDir dir;
  runSql(dir.file("important.db"), "CREATE TABLE accounts(name TEXT); INSERT INTO accounts VALUES('kept')");
  const auto before = snapshot(dir.path());
  const std::string failure = inChild([&]() -> std::string {
    if (::chdir(dir.path().c_str()) != 0) return "chdir failed";
    Log log;
    log.setEcho(false);
    std::string error;
    auto store = PrefsStore::openFile("file:important.db", log, &error);
    if (!store) return "no store: " + error;
    if (store->path() != dir.file("file:important.db")) return "the store is at " + store->path();
    if (!store->setInt("TotalCoins", 5)) return "cannot write";
    if (!log.lines().empty()) return "the open logged: " + log.joined();
    return "";
  });
  ASSERT_EQ(failure, "");
  auto after = snapshot(dir.path());
  EXPECT_EQ(after["/important.db"], before.at("/important.db"));
  EXPECT_EQ(queryText(dir.file("file:important.db"), "SELECT value FROM prefs WHERE key = 'TotalCoins'"), "5");
}

// Two games on one save: the second is refused with one line and writes nothing, so the coins
// the first one adds are all kept.
TEST(PrefsStoreFile, ASecondGameOnTheSameSaveIsRefused) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  // No SQLite handle is open in this process before the fork.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::openFile(path, log);
    char signal = store && store->setInt("TotalCoins", 100) ? 'R' : 'E';
    if (::write(ready[1], &signal, 1) != 1) ::_exit(2);
    if (::read(done[0], &signal, 1) != 1) ::_exit(2);
    // Still running: its next write goes through as if nobody had tried.
    ::_exit(store->setInt("TotalCoins", store->getInt("TotalCoins") + 100) ? 0 : 3);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ASSERT_EQ(signal, 'R');

  Log log;
  log.setEcho(false);
  std::string error;
  EXPECT_EQ(PrefsStore::openFile(path, log, &error), nullptr);
  EXPECT_EQ(error, path + ": the save is in use by another running game");
  EXPECT_TRUE(log.lines().empty()) << log.joined();

  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto store = PrefsStore::openFile(path, log, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("TotalCoins"), 200);
}

TEST(PrefsStoreFile, JournalOfAMovedFileGoesWithIt) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  runSql(path, "PRAGMA journal_mode=WAL; CREATE TABLE scores(points INTEGER); INSERT INTO scores VALUES(77)",
         /*keepWal=*/true);
  ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
  const std::string wal = readBytes(path + "-wal");

  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  const std::string moved = path + ".unreadable-1";
  EXPECT_EQ(readBytes(moved + "-wal"), wal);
  // Had the journal stayed, the new store would have replayed the other program's table.
  store->setInt("x", 1);
  store.reset();
  EXPECT_EQ(queryText(path, "SELECT count(*) FROM sqlite_master WHERE name = 'scores'"), "0");
  EXPECT_EQ(queryText(moved, "SELECT points FROM scores"), "77");
}

TEST(PrefsStoreFile, AnEmptyFileBecomesTheStore) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  writeBytes(path, "");
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->setInt("privacy", 1));
  store.reset();
  store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("privacy"), 1);
  EXPECT_TRUE(log.lines().empty()) << log.joined();
  for (const auto& name : namesIn(dir.path())) EXPECT_EQ(name.find("unreadable"), std::string::npos) << name;
}

// Rows this version cannot make sense of are left out; the rest of the progress still loads.
TEST(PrefsStoreFile, RowsOfUnknownShapeAreSkippedAndTheRestLoads) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  makeStoreWithRows(path, 2);
  runSql(path,
         "INSERT INTO prefs VALUES('futureType', 9, 1);"
         "INSERT INTO prefs VALUES('intAsText', 1, 'seven');"
         "INSERT INTO prefs VALUES('intTooWide', 1, 4294967296);"
         "INSERT INTO prefs VALUES('floatAsReal', 2, 1.5);"
         "INSERT INTO prefs VALUES('stringAsInt', 3, 12);"
         "INSERT INTO prefs VALUES(X'07', 1, 1);"  // a key that is not text
         "INSERT INTO prefs VALUES('good', 1, 5)");
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"good", "key0", "key1"}));
  EXPECT_EQ(store->getInt("good"), 5);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("ignored 6"), std::string::npos) << log.lines()[0];
}

TEST(PrefsStoreFile, MovingAsideNeverReplacesAnEarlierMovedFile) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  writeBytes(path + ".unreadable-1", "first");
  writeBytes(path + ".unreadable-2-wal", "journal of the second");  // the name is taken by its journal
  writeBytes(path, "third");
  Log log;
  log.setEcho(false);
  ASSERT_NE(PrefsStore::openFile(path, log), nullptr);
  EXPECT_EQ(readBytes(path + ".unreadable-1"), "first");
  EXPECT_EQ(readBytes(path + ".unreadable-2-wal"), "journal of the second");
  EXPECT_FALSE(std::filesystem::exists(path + ".unreadable-2"));
  EXPECT_EQ(readBytes(path + ".unreadable-3"), "third");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(path + ".unreadable-3"), std::string::npos) << log.lines()[0];
}

TEST(PrefsStoreFile, NoStoreWhereNoFileCanBeCreated) {
  TempDir dir;
  const std::string path = dir.file("missing-dir/prefs.db");
  Log log;
  log.setEcho(false);
  std::string error;
  EXPECT_EQ(PrefsStore::openFile(path, log, &error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

// Another running copy of the game holds the store: it must not be mistaken for an unreadable
// file and moved away under that copy's feet.
TEST(PrefsStoreFile, AStoreLockedByAnotherProcessIsLeftAlone) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  makeStoreWithRows(path, 3);
  const std::vector<std::string> before = namesIn(dir.path());
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM prefs WHERE key='key0'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  Log log;
  log.setEcho(false);
  std::string error;
  EXPECT_EQ(PrefsStore::openFile(path, log, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log.lines().empty()) << log.joined();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(namesIn(dir.path()), before);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->size(), 3u);
}

// A later version of the game added a column to the prefs table: its save is still ours. This
// version reads the values, writes its own columns only, and leaves the later version's
// number and column as they were.
TEST(PrefsStoreFile, ASaveOfALaterVersionWithOurColumnsIsReadAndKept) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  runSql(path, "PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) +
                   "; PRAGMA user_version=2; PRAGMA journal_mode=WAL;"
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value,"
                   " changed INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
                   "INSERT INTO prefs VALUES('TotalCoins', 1, 5000, 41)");
  Log log;
  log.setEcho(false);
  std::string error;
  auto store = PrefsStore::openFile(path, log, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("TotalCoins"), 5000);
  ASSERT_EQ(log.lines().size(), 1u) << log.joined();
  EXPECT_NE(log.lines()[0].find("later version of the game (save version 2"), std::string::npos) << log.lines()[0];
  EXPECT_TRUE(store->setInt("TotalCoins", 5100));
  EXPECT_TRUE(store->setInt("Level1", 1));
  store.reset();
  for (const auto& name : namesIn(dir.path())) EXPECT_EQ(name.find("unreadable"), std::string::npos) << name;
  EXPECT_EQ(queryText(path, "SELECT value || ',' || changed FROM prefs WHERE key = 'TotalCoins'"), "5100,41");
  EXPECT_EQ(queryText(path, "PRAGMA user_version"), "2");
  store = PrefsStore::openFile(path, log, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("Level1"), 1);
}

// A new store is whole before the game writes a thing: our mark, our version and its journal mode
// are in the file, and nothing of its making is left beside it. A store from before the version
// was written gets it when it is opened.
TEST(PrefsStoreFile, ANewStoreIsCompleteAndAnOlderOneGetsItsVersion) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"prefs.db", "prefs.db-wal"}));
  store.reset();
  EXPECT_EQ(queryText(path, "PRAGMA application_id"), std::to_string(SqliteBackend::kApplicationId));
  EXPECT_EQ(queryText(path, "PRAGMA user_version"), std::to_string(SqliteBackend::kStoreVersion));
  EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), "wal");

  const std::string older = dir.file("older.db");
  runSql(older, "PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) + "; " +
                    SqliteBackend::kSchemaSql + "; INSERT INTO prefs VALUES('TotalCoins', 1, 300)");
  store = PrefsStore::openFile(older, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("TotalCoins"), 300);
  store.reset();
  EXPECT_EQ(queryText(older, "PRAGMA user_version"), std::to_string(SqliteBackend::kStoreVersion));
  EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// A program killed inside a transaction of a rollback journal leaves changed pages in the file and
// the journal that undoes them. `setup` runs first and is kept; `unfinished` is never committed.
void leaveHotJournal(const std::string& path, const std::string& setup, const std::string& unfinished) {
  const std::string failure = inChild([&]() -> std::string {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "cannot open";
    // A tiny page cache spills the unfinished changes into the file itself.
    const std::string sql = setup + "; PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN; " + unfinished +
                            "; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                            " INSERT INTO filler SELECT randomblob(500) FROM n";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    ::_exit(0);  // killed: no commit, no rollback
  });
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
}

struct HotJournalCase {
  const char* what;
  std::string setup;
  std::string unfinished;
  int coins;  // what the store holds once the journal is rolled back
  friend void PrintTo(const HotJournalCase& c, std::ostream* out) { *out << c.what; }
};

class HotJournal : public ::testing::TestWithParam<HotJournalCase> {};

// SQLite can undo what the killed program did, so the game does: the store opens with what was
// committed, quietly, and nothing is moved aside or refused.
TEST_P(HotJournal, IsRolledBackAndTheStoreOpens) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  leaveHotJournal(path, GetParam().setup, GetParam().unfinished);
  Log log;
  log.setEcho(false);
  std::string error;
  auto store = PrefsStore::openFile(path, log, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("TotalCoins"), GetParam().coins);
  EXPECT_EQ(store->size(), GetParam().coins > 0 ? 1u : 0u);
  EXPECT_TRUE(log.lines().empty()) << log.joined();
  EXPECT_TRUE(store->setInt("TotalCoins", 1));
  store.reset();
  for (const auto& name : namesIn(dir.path())) EXPECT_EQ(name.find("unreadable"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HotJournal,
    ::testing::Values(HotJournalCase{"OverAStoreWithProgress",
                                     "PRAGMA application_id=" + std::to_string(SqliteBackend::kApplicationId) + "; " +
                                         SqliteBackend::kSchemaSql +
                                         "; INSERT INTO prefs VALUES('TotalCoins', 1, 500); CREATE TABLE filler(b)",
                                     "UPDATE prefs SET value = 0 WHERE key = 'TotalCoins'", 500},
                      // How a game killed while it set up a new file in place used to leave it.
                      HotJournalCase{"OverANewEmptyFile", "SELECT 1", "CREATE TABLE filler(b)", 0}),
    [](const auto& info) { return std::string(info.param.what); });

constexpr int kKillValues = 200;

float killFloat(int i) { return std::bit_cast<float>(0x3f800000u + static_cast<std::uint32_t>(i) * 977u); }
std::string killString(int i) {
  return "value " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '*');
}

TEST(PrefsStoreFile, AKilledProcessLosesNothingItWrote) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // No SQLite handle is open in this process before the fork.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::openFile(path, log);
    bool ok = store != nullptr;
    for (int i = 0; ok && i < kKillValues; ++i) {
      ok = store->setInt("int" + std::to_string(i), i * 1000 - 7) &&
           store->setFloat("float" + std::to_string(i), killFloat(i)) &&
           store->setString("string" + std::to_string(i), killString(i));
    }
    const char signal = ok ? 'R' : 'E';
    if (::write(ready[1], &signal, 1) != 1) ::_exit(2);
    for (;;) ::pause();  // waits for the parent's SIGKILL with the store still open
  }
  ::close(ready[1]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_EQ(signal, 'R') << "the child could not write its values";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The values sit in the write-ahead journal, not yet in the main file: reopening must replay it.
  ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);

  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->size(), 3u * kKillValues);
  for (int i = 0; i < kKillValues; ++i) {
    SCOPED_TRACE(i);  // stops at the first lost value
    ASSERT_EQ(store->getInt("int" + std::to_string(i), 1), i * 1000 - 7);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("float" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(killFloat(i)));
    ASSERT_EQ(store->getString("string" + std::to_string(i)), killString(i));
  }
  EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// The disk fills up mid-game (here: a file size limit on the process). The game keeps its values
// in memory, is told, logs once, and the file catches up as soon as writing works again.
TEST(PrefsStoreFile, RefusedWritesStayInMemoryAndReachTheFileLater) {
  TempDir dir;
  const std::string path = dir.file("prefs.db");
  const std::string big(1 << 20, 'b');
  const std::string failure = inChild([&]() -> std::string {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::openFile(path, log);
    if (!store || !store->setInt("before", 1)) return "could not set up the store";
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit normal{};
    ::getrlimit(RLIMIT_FSIZE, &normal);
    rlimit tight = normal;
    tight.rlim_cur = 256 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return "setrlimit failed";

    if (store->setString("big", big)) return "a 1 MiB write went through a 256 KiB file limit";
    if (!store->lastWriteFailed()) return "the failure is not visible";
    if (store->getString("big") != big) return "memory lost the refused value";
    // The next write retries the big value first, which is still refused.
    if (store->setInt("during", 2)) return "a write succeeded while older values were still unsaved";
    if (store->getInt("during") != 2) return "memory lost the second value";
    if (log.lines().size() != 1) return "expected one log line while failing, got:\n" + log.joined();
    if (log.lines()[0].find(path) == std::string::npos || log.lines()[0].find("big") == std::string::npos) {
      return "the log line names neither file nor key: " + log.lines()[0];
    }

    if (::setrlimit(RLIMIT_FSIZE, &normal) != 0) return "could not lift the limit";
    if (!store->setInt("after", 3)) return "a write failed after the disk recovered";
    if (store->lastWriteFailed()) return "still failing after recovery";
    if (log.lines().size() != 2) return "expected a second line on recovery, got:\n" + log.joined();
    (void)store.release();  // the file must hold everything without a clean close
    return "";
  });
  ASSERT_EQ(failure, "");

  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("before"), 1);
  EXPECT_TRUE(store->getString("big") == big);  // 1 MiB: no dump on failure
  EXPECT_EQ(store->getInt("during"), 2);
  EXPECT_EQ(store->getInt("after"), 3);
}

}  // namespace
}  // namespace sg
