/*
 * Checks the preferences store through its public interface: typed reads and writes, exact keys,
 * deletion, persistence and the default file location. The parameterised tests write through
 * store(), call settle() and then check, so the same expectations run against memory, an open file
 * and a reopened file. A separate randomised test compares a file store with an in-memory model
 * over thousands of operations and several reopens. The last test changes environment variables
 * through a guard that restores them, and checks the path chosen. File tests work in a temporary
 * directory that must outlive the store using it.
 */
#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_test_support.h"

namespace sg {
namespace {

using test::TempDir;

// Compares floats by representation: == would call 0.0 and -0.0 equal and a NaN unequal to itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The same behaviour is owed by a store in memory, by a file store while open, and by what a
// file store reads back after being closed and opened again.
enum class StoreKind { Memory, File, FileReopened };

// Holds one store of the kind named by the parameter. File and FileReopened start out identical
// and differ only in what settle() does.
class PrefsStoreKinds : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    log_.setEcho(false);
    if (GetParam() == StoreKind::Memory) {
      store_ = PrefsStore::inMemory();
    } else {
      store_ = PrefsStore::openFile(dir_.file("prefs.db"), log_);
    }
    // A fatal failure in SetUp keeps the test body from running, so store() never dereferences a
    // null pointer there.
    ASSERT_NE(store_, nullptr);
  }

  // Fetch it anew after settle(), which may destroy the store; a reference kept from before would
  // dangle.
  PrefsStore& store() { return *store_; }

  // Call after writing, before checking: a reopened store must read everything from the file.
  void settle() {
    if (GetParam() != StoreKind::FileReopened) return;
    // Closes the old store first. Assigning directly would open the second one while the first
    // still held the file, since the right side is evaluated before the old object is destroyed.
    store_.reset();
    store_ = PrefsStore::openFile(dir_.file("prefs.db"), log_);
    ASSERT_NE(store_, nullptr);
  }

  // Members are destroyed in reverse order, so the store closes first, then the log it was given
  // goes, and the directory is removed last.
  TempDir dir_;
  Log log_;
  std::unique_ptr<PrefsStore> store_;
};

// The names become part of each test's name. The return after the switch is reached by none of the
// three listed kinds.
INSTANTIATE_TEST_SUITE_P(All, PrefsStoreKinds,
                         ::testing::Values(StoreKind::Memory, StoreKind::File, StoreKind::FileReopened),
                         [](const auto& info) {
                           switch (info.param) {
                             case StoreKind::Memory:
                               return std::string("Memory");
                             case StoreKind::File:
                               return std::string("File");
                             case StoreKind::FileReopened:
                               return std::string("FileReopened");
                           }
                           return std::string("Unknown");
                         });

TEST_P(PrefsStoreKinds, PathIsEmptyOnlyInMemory) {
  EXPECT_EQ(store().path().empty(), GetParam() == StoreKind::Memory);
  EXPECT_TRUE(log_.lines().empty());
}

// One key, the writes made to it and what each typed read must then give. At most one of the three
// results is set, because a key holds a value of one type.
struct TypedCase {
  const char* key;
  std::function<void(PrefsStore&, const char*)> write;
  // What each typed read yields; nullopt means "the caller's default".
  std::optional<int> asInt;
  std::optional<float> asFloat;
  std::optional<std::string> asString;
};

TEST_P(PrefsStoreKinds, ReadsGiveTheStoredValueOnlyForTheStoredType) {
  // Close to the largest float, about 3.4e38, so it is lost if the value passes through a narrower
  // form.
  const float kBig = 3.0e38f;
  const std::vector<TypedCase> cases = {
      {"missing", [](PrefsStore&, const char*) {}, {}, {}, {}},
      {"int", [](PrefsStore& s, const char* k) { s.setInt(k, 42); }, 42, {}, {}},
      // A stored zero is a value, not "missing": the default must not show through.
      {"intZero", [](PrefsStore& s, const char* k) { s.setInt(k, 0); }, 0, {}, {}},
      {"intMin",
       [](PrefsStore& s, const char* k) { s.setInt(k, std::numeric_limits<int>::min()); },
       std::numeric_limits<int>::min(),
       {},
       {}},
      {"intMax",
       [](PrefsStore& s, const char* k) { s.setInt(k, std::numeric_limits<int>::max()); },
       std::numeric_limits<int>::max(),
       {},
       {}},
      {"float", [](PrefsStore& s, const char* k) { s.setFloat(k, 1.25f); }, {}, 1.25f, {}},
      {"floatZero", [](PrefsStore& s, const char* k) { s.setFloat(k, 0.0f); }, {}, 0.0f, {}},
      {"floatBig", [kBig](PrefsStore& s, const char* k) { s.setFloat(k, kBig); }, {}, kBig, {}},
      // Text that looks like a number is still text.
      {"numericString", [](PrefsStore& s, const char* k) { s.setString(k, "12"); }, {}, {}, "12"},
      {"emptyString", [](PrefsStore& s, const char* k) { s.setString(k, ""); }, {}, {}, ""},
      // A new type replaces the old value entirely.
      {"intThenString",
       [](PrefsStore& s, const char* k) {
         s.setInt(k, 5);
         s.setString(k, "x");
       },
       {},
       {},
       "x"},
      {"stringThenFloat",
       [](PrefsStore& s, const char* k) {
         s.setString(k, "x");
         s.setFloat(k, 2.5f);
       },
       {},
       2.5f,
       {}},
      {"floatThenInt",
       [](PrefsStore& s, const char* k) {
         s.setFloat(k, 2.5f);
         s.setInt(k, 3);
       },
       3,
       {},
       {}},
      {"rewrittenInt",
       [](PrefsStore& s, const char* k) {
         s.setInt(k, 1);
         s.setInt(k, 2);
       },
       2,
       {},
       {}},
      {"rewrittenString",
       [](PrefsStore& s, const char* k) {
         s.setString(k, "long first value");
         s.setString(k, "b");
       },
       {},
       {},
       "b"},
  };
  // All cases are written before the single settle(), so they also have to coexist in one store
  // without disturbing each other.
  for (const auto& c : cases) c.write(store(), c.key);
  settle();

  std::vector<std::string> expectedKeys;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Tests whether the optionals are engaged, not their contents: intZero holds 0 and emptyString
    // holds "", and both count as stored.
    const bool stored = c.asInt || c.asFloat || c.asString;
    if (stored) expectedKeys.push_back(c.key);
    EXPECT_EQ(store().hasKey(c.key), stored);
    // Each type is read with an explicit default and with the implied one. For the key "int",
    // getInt gives 42 both times, while getFloat gives 7.5 then 0 and getString gives "dflt" then
    // "".
    EXPECT_EQ(store().getInt(c.key, 7), c.asInt.value_or(7));
    EXPECT_EQ(store().getInt(c.key), c.asInt.value_or(0));
    EXPECT_EQ(bits(store().getFloat(c.key, 7.5f)), bits(c.asFloat.value_or(7.5f)));
    EXPECT_EQ(bits(store().getFloat(c.key)), bits(c.asFloat.value_or(0.0f)));
    EXPECT_EQ(store().getString(c.key, "dflt"), c.asString.value_or("dflt"));
    EXPECT_EQ(store().getString(c.key), c.asString.value_or(""));
  }
  // keys() promises sorted order, so the expected list is sorted before the comparison. "missing"
  // was never added to it.
  std::sort(expectedKeys.begin(), expectedKeys.end());
  EXPECT_EQ(store().keys(), expectedKeys);
  EXPECT_EQ(store().size(), expectedKeys.size());
}

TEST_P(PrefsStoreKinds, FloatsComeBackBitForBit) {
  // Kept as integers, so that the expected values are never altered by float handling. The list
  // covers signed zero, the subnormal and normal limits, infinities and NaNs.
  const std::vector<std::uint32_t> patterns = {
      bits(0.1f),
      bits(1.0f / 3.0f),
      bits(-0.0f),
      bits(std::numeric_limits<float>::denorm_min()),
      bits(std::numeric_limits<float>::min()),
      bits(std::numeric_limits<float>::max()),
      bits(std::numeric_limits<float>::lowest()),
      bits(std::numeric_limits<float>::infinity()),
      bits(-std::numeric_limits<float>::infinity()),
      0x7fc12345u,  // quiet NaN with a payload
      0xffa00001u,  // negative signalling NaN
  };
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    store().setFloat("f" + std::to_string(i), std::bit_cast<float>(patterns[i]));
  }
  settle();
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // The default 1.0f is not among the patterns, so a lost key cannot pass for a stored value.
    EXPECT_EQ(bits(store().getFloat("f" + std::to_string(i), 1.0f)), patterns[i]) << "value " << i;
  }
}

TEST_P(PrefsStoreKinds, OddKeysAndValuesAreKeptExactly) {
  // The explicit length 10 keeps the whole text with its NUL byte; without it the string would end
  // at "nul". The empty text comes first, so it serves as a key too and, by wrapping round, as the
  // value of the 5000-character key.
  const std::vector<std::string> texts = {
      "",
      "ключ",
      "日本語のキー",
      "🚗💨",
      std::string("nul\0inside", 10),
      "'; DROP TABLE prefs; --",
      "?1",
      "TotalCoins",
      "totalcoins",  // keys are case-sensitive
      std::string(5000, 'x'),
  };
  // Each text is a key holding the next text as its value, so odd values meet odd keys.
  for (std::size_t i = 0; i < texts.size(); ++i) store().setString(texts[i], texts[(i + 1) % texts.size()]);
  settle();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(store().hasKey(texts[i]));
    EXPECT_EQ(store().getString(texts[i], "dflt"), texts[(i + 1) % texts.size()]);
  }
  // std::string compares byte by byte, so "TotalCoins" sorts before "totalcoins" and the non-ASCII
  // keys come after the ASCII ones. keys() must use the same order.
  std::vector<std::string> sorted = texts;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(store().keys(), sorted);
  EXPECT_FALSE(store().hasKey("nul"));  // the key after the NUL byte matters
}

TEST_P(PrefsStoreKinds, DeleteAllForgetsEveryKeyAndLaterWritesStay) {
  store().setInt("TotalCoins", 500);
  store().setFloat("Level1_BestTime", 31.5f);
  store().setString("137", "Awarded");
  EXPECT_TRUE(store().deleteAll());
  // For the reopened kind this shows that the deletion reached the file, not just the values in
  // memory.
  settle();
  EXPECT_EQ(store().size(), 0u);
  EXPECT_FALSE(store().hasKey("TotalCoins"));
  // Defaults other than zero tell a forgotten key from one that was reset to 0.
  EXPECT_EQ(store().getInt("TotalCoins", -1), -1);
  EXPECT_EQ(store().getFloat("Level1_BestTime", -1.0f), -1.0f);
  EXPECT_EQ(store().getString("137", "none"), "none");

  // Writing after the reset must work as on a new store, and only this key may turn up after the
  // second settle().
  store().setInt("unlockLevel0", 22);
  settle();
  EXPECT_EQ(store().keys(), std::vector<std::string>{"unlockLevel0"});
  EXPECT_EQ(store().getInt("unlockLevel0"), 22);
}

// A long run of random writes, resets and reopens must leave the file holding exactly what the
// game last wrote, key by key and type by type.
TEST(PrefsFileStore, FileHoldsExactlyTheLastWriteOfEveryKey) {
  TempDir dir;
  Log log;
  log.setEcho(false);
  const std::string path = dir.file("prefs.db");
  auto store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);

  // The reference copy, changed only after the store has accepted the same operation. Being a
  // std::map, it also yields its keys in the order that keys() must return.
  std::map<std::string, PrefsValue> model;
  // A fixed seed makes a failing run repeatable.
  std::mt19937 rng(1234);
  for (int op = 0; op < 3000; ++op) {
    // With only 40 keys for 3000 operations, keys are rewritten many times, often with another
    // type.
    const std::string key = "key" + std::to_string(rng() % 40);
    // Values 0 to 99 write an int, 100 to 199 a float and 200 to 299 a string. The single value
    // 300 deletes everything, which comes to about ten resets in the run.
    const int action = static_cast<int>(rng() % 301);
    if (action == 300) {
      ASSERT_TRUE(store->deleteAll());
      model.clear();
    } else if (action < 100) {
      const int v = static_cast<int>(rng());
      ASSERT_TRUE(store->setInt(key, v));
      model[key] = v;
    } else if (action < 200) {
      // Takes any 32-bit pattern, NaNs included, which is why the final check compares bits.
      const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      ASSERT_TRUE(store->setFloat(key, v));
      model[key] = v;
    } else {
      // The length runs from 0 to 49, so empty strings occur as well.
      const std::string v(rng() % 50, static_cast<char>('a' + rng() % 26));
      ASSERT_TRUE(store->setString(key, v));
      model[key] = v;
    }
    // True at operations 699, 1399, 2099 and 2799. The last 200 operations are then covered by the
    // reopen after the loop.
    if (op % 700 == 699) {  // reopen now and then: loaded values and new writes must combine
      store.reset();
      store = PrefsStore::openFile(path, log);
      ASSERT_NE(store, nullptr);
    }
  }
  store.reset();
  store = PrefsStore::openFile(path, log);
  ASSERT_NE(store, nullptr);

  std::vector<std::string> modelKeys;
  for (const auto& [key, value] : model) {
    modelKeys.push_back(key);
    SCOPED_TRACE(key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      // The default is the complement of the expected value and so can never equal it: a missing
      // key fails whatever number was stored.
      EXPECT_EQ(store->getInt(key, ~*i), *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      EXPECT_EQ(bits(store->getFloat(key, 0.5f)), bits(*f));
      // The key may have held an int earlier in the run. Getting the default back shows that the
      // float write replaced it.
      EXPECT_EQ(store->getInt(key, 9), 9);
    } else {
      EXPECT_EQ(store->getString(key, "dflt"), std::get<std::string>(value));
    }
  }
  // Catches keys that the model no longer has, such as ones that survived a deleteAll(); the loop
  // above only visits keys that should exist.
  EXPECT_EQ(store->keys(), modelKeys);
  EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  void set(const char* name, const char* value) {
    // Saves only the first time a name is touched, so a second set() does not overwrite the
    // original with the test's own value.
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name);
      // Copies the text, since the pointer from getenv may become invalid once the variable is
      // changed. A nullopt records that the variable was not set, which differs from set but
      // empty.
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Unsets the variables that did not exist before instead of leaving them empty.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PrefsDefaultPath, FollowsXdgDataHomeThenHome) {
  TempDir dir;
  const std::string xdg = dir.file("xdg");
  const std::string home = dir.file("home");
  struct Case {
    const char* what;
    std::optional<std::string> xdgValue;  // nullopt: unset
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"xdg set", xdg, xdg + "/stuntgame/prefs.db"},
      {"xdg unset", std::nullopt, home + "/.local/share/stuntgame/prefs.db"},
      {"xdg empty", std::string(), home + "/.local/share/stuntgame/prefs.db"},
      // A relative XDG_DATA_HOME is invalid and must be ignored.
      {"xdg relative", std::string("relative/data"), home + "/.local/share/stuntgame/prefs.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives inside the loop, so both variables are restored after each case and before the next
    // one saves them.
    ScopedEnv env;
    env.set("HOME", home.c_str());
    env.set("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
    EXPECT_EQ(PrefsStore::defaultPath(), c.expected);
    // dir.file() only builds a name, so the directory found here was made by defaultPath() itself.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(c.expected).parent_path()));
  }
  // Looks relative to the working directory, where a relative value would have landed had it been
  // used.
  EXPECT_FALSE(std::filesystem::exists("relative/data/stuntgame"));
}

}  // namespace
}  // namespace sg
