// Writing one int to the preferences file: our store against the same write done with raw SQLite
// (same file format, pragmas and statement). The store should cost at most a few percent more.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs_sqlite/sqlite_backend.h"

namespace {

// Both write loops cycle through this many keys and store the iteration number, so iteration 256
// returns to key 0 with the value 256 and a key never gets the same value twice in a row.
constexpr int kKeys = 256;

// Owns a fresh temporary directory for one benchmark run. Declare it before whatever opens file(),
// so that the database is closed before the directory is removed.
class BenchDir {
 public:
  BenchDir() {
    // mkdtemp fills in the X's in place, so this must be a writable array. On failure path_ stays
    // empty, which ok() reports and the destructor skips.
    char pattern[] = "/tmp/sg-prefs-bench-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }
  std::string file() const { return path_ + "/prefs.db"; }

 private:
  std::string path_;
};

std::vector<std::string> benchKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("unlockLevel" + std::to_string(i));
  return keys;
}

void BM_PrefsStoreSetInt(benchmark::State& state) {
  BenchDir dir;
  sg::Log log;
  log.setEcho(false);
  auto store = dir.ok() ? sg::PrefsStore::openFile(dir.file(), log) : nullptr;
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::string> keys = benchKeys();
  int i = 0;
  for (auto _ : state) {
    // i picks the key and is also the value: iteration 300 writes 300 to key 44.
    const bool ok = store->setInt(keys[static_cast<std::size_t>(i % kKeys)], i);
    benchmark::DoNotOptimize(ok);
    ++i;
  }
  if (store->lastWriteFailed()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_PrefsStoreSetInt);

// Finalizes the statement before closing its connection. Both calls accept null, so a setup that
// stopped halfway is cleaned up too.
struct RawDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  ~RawDb() {
    sqlite3_finalize(put);
    sqlite3_close_v2(db);
  }
};

void BM_RawSqliteStatementWrite(benchmark::State& state) {
  BenchDir dir;
  RawDb raw;
  const std::string path = dir.file();
  // The same open flags, pragmas, table and statement as the store's file.
  const bool ready =
      dir.ok() &&
      sqlite3_open_v2(path.c_str(), &raw.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) == SQLITE_OK &&
      sqlite3_exec(raw.db, sg::SqliteBackend::kPragmasSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(raw.db, sg::SqliteBackend::kSchemaSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v3(raw.db, sg::SqliteBackend::kPutSql, -1, SQLITE_PREPARE_PERSISTENT, &raw.put, nullptr) ==
          SQLITE_OK;
  if (!ready) {
    state.SkipWithError("cannot set up the raw database");
    return;
  }
  const std::vector<std::string> keys = benchKeys();
  bool ok = true;
  int i = 0;
  for (auto _ : state) {
    const std::string& key = keys[static_cast<std::size_t>(i % kKeys)];
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so keys must stay unchanged
    // while the loop runs.
    sqlite3_bind_text64(raw.put, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(raw.put, 2, static_cast<int>(sg::PrefsType::Int));
    sqlite3_bind_int(raw.put, 3, i);
    // The step comes first in the && so that it still runs after an earlier failure, while ok
    // stays false.
    ok = sqlite3_step(raw.put) == SQLITE_DONE && ok;
    // A stepped statement must be reset before the next round can bind to it.
    sqlite3_reset(raw.put);
    ++i;
  }
  if (!ok) state.SkipWithError("a raw write failed");
}
BENCHMARK(BM_RawSqliteStatementWrite);

// Reads never touch the file: this is the cost a component pays per lookup.
void BM_PrefsStoreGetInt(benchmark::State& state) {
  auto store = sg::PrefsStore::inMemory();
  const std::vector<std::string> keys = benchKeys();
  // Filled before timing, so every lookup finds its key and the -1 default is not returned.
  for (int k = 0; k < kKeys; ++k) store->setInt(keys[static_cast<std::size_t>(k)], k);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(keys[static_cast<std::size_t>(i % kKeys)], -1));
    ++i;
  }
}
BENCHMARK(BM_PrefsStoreGetInt);

}  // namespace

BENCHMARK_MAIN();
