#pragma once
// The game's saved progress: typed values (32-bit int, 32-bit float, string) by key.
//
// Reads come from memory, loaded once when the store opens. Every write goes through to the file
// at once as one committed statement, so a killed process loses nothing it wrote. A read with
// another type than the key holds gets the caller's default, exactly like a missing key.
//
// When the file refuses a write (disk full, file made read-only) the game keeps running on the
// value in memory: the setter returns false, lastWriteFailed() turns true, one log line says so,
// and every later write first retries what is still unsaved. Only the main thread uses a store.
//
// Beside the values the store keeps blobs: data that is the game's own and no rule reads (a best
// run's ghost), in a table of their own in the same file. A write of values and blobs together
// reaches the file in one transaction, so a kill leaves all of it or none; deleteAll clears the
// blobs too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/prefs/prefs_backend.h"

namespace sg {

class Log;

class PrefsStore {
 public:
  // A store that keeps nothing past its own lifetime: tests and `--memory` runs.
  static std::unique_ptr<PrefsStore> inMemory();
  // Opens (creating if needed) the file store at `path`, made absolute. A new store is made
  // whole under a temporary name and renamed into place, so a game killed at any moment leaves
  // no store or a good one; a journal left by a killed game is rolled back or replayed. A
  // regular file there that reads cleanly and is plainly not a store (not SQLite, another
  // program's database) is renamed aside (path + ".unreadable-<n>", never replacing anything)
  // together with its journal files; the store then starts empty at `path` and one log line
  // names both files. A store of a later version is read when its table still has our columns
  // (one log line says so).
  // Returns nullptr, with one line naming the path and the reason in *error, whenever else no
  // store can be had there, and then every file is left exactly as it was: the folder is missing
  // or not writable, the file is not writable, the path is a folder, device, FIFO or socket, the
  // file cannot be read (disk full, no descriptors, I/O error), is damaged or is a store of ours
  // this version cannot read (its version is named), or another running game holds it. Of two
  // games started together on one store, exactly one gets it.
  // The store stays locked against other games until it is destroyed.
  // `log` must outlive the store; write failures are reported there.
  // Made by the SQLite backend (platform/prefs_sqlite), which only the host links.
  static std::unique_ptr<PrefsStore> openFile(const std::string& path, Log& log, std::string* error = nullptr);
  // $XDG_DATA_HOME/stuntgame/prefs.db, else $HOME/.local/share/stuntgame/prefs.db; creates the
  // directories.
  static std::string defaultPath();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = "") const;

  // Each returns true once the change is safe in the file (always, for an in-memory store). A
  // key written with a new type loses its old value.
  bool setInt(std::string_view key, int v);
  bool setFloat(std::string_view key, float v);
  bool setString(std::string_view key, std::string_view v);
  // Every key and every blob goes, in one step.
  bool deleteAll();

  // The blob stored under `key`; nullptr when there is none.
  const std::vector<std::uint8_t>* getBlob(std::string_view key) const;
  bool setBlob(std::string_view key, std::vector<std::uint8_t> bytes);
  bool removeBlob(std::string_view key);
  std::vector<std::string> blobKeys() const;  // sorted bytewise

  // Values and blobs written together: after a kill at any moment the file holds all of them or
  // none. Returns true once they are safe in the file.
  struct Together {
    std::vector<std::pair<std::string, PrefsValue>> values;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blobs;
    std::vector<std::string> removedBlobs;
  };
  bool writeTogether(Together changes);

  bool hasKey(std::string_view key) const;
  std::size_t size() const { return cache_.size(); }
  std::vector<std::string> keys() const;  // sorted bytewise
  const std::string& path() const { return path_; }

  // True while the latest write could not be stored: some values live only in memory until a
  // later write gets them to the file.
  bool lastWriteFailed() const { return unsavedDeleteAll_ || !unsaved_.empty() || !unsavedBlobs_.empty(); }
  // Called after every write that reached the file: where the file itself is only a cache of
  // slower storage (the browser's), this is where it is flushed.
  void setCommitListener(std::function<void()> listener) { committed_ = std::move(listener); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Cache = std::unordered_map<std::string, PrefsValue, KeyHash, std::equal_to<>>;
  using Blobs = std::unordered_map<std::string, std::vector<std::uint8_t>, KeyHash, std::equal_to<>>;

  PrefsStore(std::string path, std::unique_ptr<PrefsBackend> backend, Log* log);
  void noteCommitted() {
    if (committed_) committed_();
  }
  std::function<void()> committed_;

  Cache::iterator slot(std::string_view key);
  bool persist(const std::string& key, const PrefsValue& value);
  bool saveUnsaved();
  bool writePending(std::string* failed);
  bool noteFailure(std::string_view what);

  Cache cache_;
  Blobs blobs_;
  std::string path_;
  std::unique_ptr<PrefsBackend> backend_;  // null for an in-memory store
  Log* log_ = nullptr;
  std::set<std::string, std::less<>> unsaved_;       // keys whose current value only memory holds
  std::set<std::string, std::less<>> unsavedBlobs_;  // blobs (or their removal) only memory holds
  bool unsavedDeleteAll_ = false;                    // a deleteAll the file has not seen yet
  bool failing_ = false;                             // the file refused the latest attempt; logged
};

}  // namespace sg
