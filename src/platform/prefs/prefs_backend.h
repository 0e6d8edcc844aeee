#pragma once
// What the preferences cache keeps behind it: one typed value per key, and a place that persists
// them. The cache owns every read; a backend only ever sees writes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace sg {

// Alternatives in this order, so a value's index() is its PrefsType minus one.
using PrefsValue = std::variant<std::int32_t, float, std::string>;

// Stored next to every value so that a read with another type than written falls back to the
// caller's default. The numbers are part of the file format; never renumber them.
enum class PrefsType : int { Int = 1, Float = 2, String = 3 };

inline PrefsType prefsTypeOf(const PrefsValue& value) {
  return static_cast<PrefsType>(static_cast<int>(value.index()) + 1);
}

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  // Each call is one committed step: when it returns true the value survives the process being
  // killed. On false nothing was changed and lastError() says why.
  virtual bool put(std::string_view key, const PrefsValue& value) = 0;
  // Every key and every blob goes.
  virtual bool removeAll() = 0;
  // Blobs: data of the game's own (a best run's ghost) by key, in a table apart from the values.
  virtual bool putBlob(std::string_view key, std::span<const std::uint8_t> bytes) = 0;
  virtual bool removeBlob(std::string_view key) = 0;
  // Between begin() and commit() every put is held back and reaches the file with the commit, all
  // together or not at all; rollback() drops them. begin() false: nothing was started.
  virtual bool begin() = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;
  virtual const std::string& lastError() const = 0;
};

}  // namespace sg
