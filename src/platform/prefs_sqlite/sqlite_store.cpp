// The file store is the SQLite backend's: the preferences layer itself knows only the backend
// interface, so the game never links SQLite.
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs_sqlite/sqlite_backend.h"

namespace sg {

// Turns an opened SQLite backend into a ready PrefsStore, logging what happened to the file on the
// way. A file set aside is logged before the failure check, so the move is on record even when
// opening then fails. Entries and blobs are moved into the store's in-memory maps before the
// caller gets it.
std::unique_ptr<PrefsStore> PrefsStore::openFile(const std::string& given, Log& log, std::string* error) {
  SqliteBackend::Opened opened = SqliteBackend::open(given);
  const std::string& path = opened.path;
  if (!opened.movedAsideTo.empty()) {
    log.line("prefs: " + path + " is not a preferences store (" + opened.unreadableReason + "); moved it to " +
             opened.movedAsideTo + " and starting with an empty store");
  }
  // On failure the caller gets null, and the reason too if it passed somewhere to put it.
  if (!opened.backend) {
    if (error != nullptr) *error = opened.error;
    return nullptr;
  }
  if (!opened.notice.empty()) log.line("prefs: " + opened.notice);
  if (opened.skippedRows > 0) {
    log.line("prefs: ignored " + std::to_string(opened.skippedRows) + " unreadable entries in " + path);
  }
  std::unique_ptr<PrefsStore> store(new PrefsStore(path, std::move(opened.backend), &log));
  store->cache_.reserve(opened.entries.size());
  // If a key came twice, the later value would win.
  for (auto& [key, value] : opened.entries) store->cache_.insert_or_assign(std::move(key), std::move(value));
  for (auto& [key, bytes] : opened.blobs) store->blobs_.insert_or_assign(std::move(key), std::move(bytes));
  return store;
}

}  // namespace sg
