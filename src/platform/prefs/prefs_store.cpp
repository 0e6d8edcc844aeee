/*
 * Keeps values and blobs in memory maps and mirrors changes to an optional backend. Setters change
 * memory first; a value then goes out as a single put while nothing is pending, otherwise it joins
 * the pending sets and everything goes in one transaction. Blob and grouped writes use that
 * transaction from the start. The pending sets hold keys, not data, so a retry writes whatever
 * memory holds by then. Without a backend nothing is marked pending, which matters because
 * saveUnsaved() uses the backend unchecked.
 */
#include "platform/prefs/prefs_store.h"

#include <algorithm>
#include <utility>

#include "platform/core/data_dir.h"
#include "platform/core/log.h"

namespace sg {

// setInt and getInt pass int straight into and out of the int32 alternative, so a wider int would
// be cut.
static_assert(sizeof(int) == sizeof(std::int32_t), "the store keeps 32-bit ints");

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore(std::string(), nullptr, nullptr));
}

std::string PrefsStore::defaultPath() { return userDataDir() + "/prefs.db"; }

PrefsStore::PrefsStore(std::string path, std::unique_ptr<PrefsBackend> backend, Log* log)
    : path_(std::move(path)), backend_(std::move(backend)), log_(log) {}

PrefsStore::~PrefsStore() {
  // A last attempt for what is still pending; the line is logged only if that fails as well. The
  // backend test must come first, since an in-memory store has none.
  if (backend_ && lastWriteFailed() && !saveUnsaved() && log_ != nullptr) {
    log_->line("prefs: closing " + path_ + " with " + std::to_string(unsaved_.size()) + " unsaved values");
  }
}

int PrefsStore::getInt(std::string_view key, int def) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  // Types are not converted: a key holding the float 2.5, read with getInt(key, 7), gives 7.
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
  const auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(def);
}

bool PrefsStore::hasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

std::vector<std::string> PrefsStore::keys() const {
  std::vector<std::string> out;
  out.reserve(cache_.size());
  for (const auto& entry : cache_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

// Finds or creates the entry for a key. A new one starts as int 0, so callers must assign the
// value before persisting. Map nodes do not move on a rehash, which lets persist() take the key
// and value by reference.
PrefsStore::Cache::iterator PrefsStore::slot(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(std::string(key), PrefsValue()).first;
  return it;
}

bool PrefsStore::setInt(std::string_view key, int v) {
  const auto it = slot(key);
  it->second.emplace<std::int32_t>(v);
  return persist(it->first, it->second);
}

bool PrefsStore::setFloat(std::string_view key, float v) {
  const auto it = slot(key);
  it->second.emplace<float>(v);
  return persist(it->first, it->second);
}

bool PrefsStore::setString(std::string_view key, std::string_view v) {
  const auto it = slot(key);
  if (auto* s = std::get_if<std::string>(&it->second)) {
    s->assign(v);  // keeps the buffer: the same key is often rewritten
  } else {
    it->second.emplace<std::string>(v);
  }
  return persist(it->first, it->second);
}

bool PrefsStore::deleteAll() {
  cache_.clear();
  blobs_.clear();
  if (!backend_) return true;
  // Older pending keys must not outlive the reset; values set later are added again and written
  // after it.
  unsaved_.clear();  // nothing of theirs is left to save
  unsavedBlobs_.clear();
  // Set before the attempt, so a refused reset stays pending and is repeated by the next write.
  unsavedDeleteAll_ = true;
  return saveUnsaved();
}

// The pointer leads into the store's own map: removing the blob or deleteAll() ends its life, and
// setBlob() on the same key changes what it shows.
const std::vector<std::uint8_t>* PrefsStore::getBlob(std::string_view key) const {
  const auto it = blobs_.find(key);
  return it == blobs_.end() ? nullptr : &it->second;
}

std::vector<std::string> PrefsStore::blobKeys() const {
  std::vector<std::string> out;
  out.reserve(blobs_.size());
  for (const auto& entry : blobs_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

bool PrefsStore::setBlob(std::string_view key, std::vector<std::uint8_t> bytes) {
  Together one;
  one.blobs.emplace_back(std::string(key), std::move(bytes));
  return writeTogether(std::move(one));
}

bool PrefsStore::removeBlob(std::string_view key) {
  Together one;
  one.removedBlobs.emplace_back(key);
  return writeTogether(std::move(one));
}

// Applies everything to memory, marks the keys, then saves once. Removals come last, so a key in
// both blobs and removedBlobs ends up removed. Earlier pending changes travel in the same
// transaction.
bool PrefsStore::writeTogether(Together changes) {
  for (auto& [key, value] : changes.values) {
    slot(key)->second = std::move(value);
    if (backend_) unsaved_.insert(key);
  }
  for (auto& [key, bytes] : changes.blobs) {
    blobs_.insert_or_assign(key, std::move(bytes));
    if (backend_) unsavedBlobs_.insert(key);
  }
  for (auto& key : changes.removedBlobs) {
    blobs_.erase(key);
    if (backend_) unsavedBlobs_.insert(std::move(key));
  }
  return !backend_ || saveUnsaved();
}

bool PrefsStore::persist(const std::string& key, const PrefsValue& value) {
  if (!backend_) return true;
  // With nothing pending, one put is enough and needs no transaction around it.
  if (!lastWriteFailed()) {
    if (backend_->put(key, value)) {
      noteCommitted();
      return true;
    }
    unsaved_.insert(key);
    return noteFailure("key \"" + key + "\"");
  }
  // If "a" was refused earlier and "b" is set now, both are pending and are written together;
  // success clears both, a refusal keeps both.
  unsaved_.insert(key);
  return saveUnsaved();
}

// Brings the file up to date with memory in one transaction: a pending deleteAll first, then each
// key and blob that could not be written. On a refusal nothing of it reaches the file and all of
// it stays pending, so values written together are also retried together.
bool PrefsStore::saveUnsaved() {
  // A refused begin started nothing, so there is nothing to roll back.
  if (!backend_->begin()) return noteFailure("the unsaved changes");
  std::string failed;
  // When the commit is what fails, no single key is to blame: failed is still empty and the
  // general wording is logged.
  if (!writePending(&failed) || !backend_->commit()) {
    backend_->rollback();  // keeps the backend's lastError
    return noteFailure(failed.empty() ? "the unsaved changes" : failed);
  }
  // Cleared only after the commit, and before the listener runs, so lastWriteFailed() is already
  // false when it is called.
  unsavedDeleteAll_ = false;
  unsaved_.clear();
  unsavedBlobs_.clear();
  noteCommitted();
  if (failing_) {
    failing_ = false;
    log_->line("prefs: saving to " + path_ + " works again; nothing is left unsaved");
  }
  return true;
}

bool PrefsStore::writePending(std::string* failed) {
  // The reset has to run before the puts, or it would wipe the values written since.
  if (unsavedDeleteAll_ && !backend_->removeAll()) {
    *failed = "the reset of every key";
    return false;
  }
  for (const std::string& key : unsaved_) {
    const auto it = cache_.find(key);
    if (it != cache_.end() && !backend_->put(it->first, it->second)) {
      *failed = "key \"" + key + "\"";
      return false;
    }
  }
  for (const std::string& key : unsavedBlobs_) {
    const auto it = blobs_.find(key);
    // The set does not say whether a blob was written or removed; memory decides. A key present in
    // blobs_ is put, an absent one is removed from the file.
    if (!(it != blobs_.end() ? backend_->putBlob(key, it->second) : backend_->removeBlob(key))) {
      *failed = "blob \"" + key + "\"";
      return false;
    }
  }
  return true;
}

// One line when the file starts refusing writes, not one per write: a full disk would otherwise
// flood the log every frame.
bool PrefsStore::noteFailure(std::string_view what) {
  if (!failing_) {
    failing_ = true;
    log_->line("prefs: cannot save " + std::string(what) + " to " + path_ + " (" + backend_->lastError() +
               "); keeping it in memory and retrying with every later write");
  }
  // Constantly false, so callers can report and return the failure in one statement.
  return false;
}

}  // namespace sg
