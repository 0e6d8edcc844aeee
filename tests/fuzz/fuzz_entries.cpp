/*
 * Turns raw fuzzer bytes into one run of the game or of its store. A script is costed first and
 * refused if it would play too long or write pictures; a scene text goes through the asset loader
 * under a fresh runtime; a preferences input is cut into a main file and its journal in a folder
 * made once per process. Faults show as crashes or escaping exceptions, since the return value
 * only tells whether the input was played.
 */
#include "fuzz/fuzz_entries.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "app/scenario.h"
#include "platform/assets/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"
#include "platform/physics_bullet/bullet_physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/runtime/runtime.h"

namespace sg::fuzz {

namespace {

// The script plays at most this many frames; longer waits only cost the fuzzer time.
constexpr double kFrameBudget = 240;

double numberOr(const std::string& text, double fallback) {
  try {
    return sg::parseFloatText(text);
  } catch (const sg::LoadError&) {
    return fallback;  // the interpreter refuses it without running a frame
  }
}

// Frames the script asks for, roughly; false for a line that writes outside the game (pictures).
bool frameCost(const std::string& text, double& frames) {
  // Until an fps line comes, a second is costed at 60 frames: "fps 30" and then "seconds 5" adds
  // 150, the other order 300.
  double fps = 60.0;
  for (const std::string& line : app::splitScenarioLines(text)) {
    std::vector<std::string> t;
    try {
      t = app::tokenizeScenarioLine(line);
    } catch (const std::runtime_error&) {
      continue;
    }
    if (t.empty()) continue;
    if (t[0] == "snapshot") return false;
    if (t[0] == "fps" && t.size() == 2) fps = std::max(1.0, numberOr(t[1], fps));
    if (t[0] == "frames" && t.size() == 2) frames += numberOr(t[1], 0.0);
    if (t[0] == "seconds" && t.size() == 2) frames += numberOr(t[1], 0.0) * fps;
    if (t[0] == "key" && t.size() == 4 && t[1] == "hold") frames += numberOr(t[3], 0.0);
    if (t[0] == "load" || t[0] == "start") frames += 1;
  }
  return true;
}

// One private folder per fuzz process for the store's files.
const std::string& scratchFolder() {
  // The initialiser runs on the first call only; mkdtemp replaces the X's in pattern with a unique
  // name and creates the folder.
  static const std::string folder = [] {
    char pattern[] = "/tmp/sg-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    return std::string(pattern);
  }();
  return folder;
}

void emptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int scenario(const std::uint8_t* data, std::size_t size) {
  // A static is initialised once per process, so the autopilot is installed once however many
  // inputs are played.
  static const bool installed = (app::installAutopilot(), true);
  (void)installed;
  const std::string text(reinterpret_cast<const char*>(data), size);
  double frames = 0;
  // Written as a negated <= so that a NaN total is turned away as well; a plain > would let it
  // through.
  if (!frameCost(text, frames) || !(frames <= kFrameBudget)) return -1;
  app::HostOptions options;
  options.memoryPrefs = true;
  options.echoLog = false;
  std::ostringstream out, err;
  app::Scenario s(options, out, err);
  s.runText(text, "fuzz.scn");
  return 0;
}

int scene(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sg::Runtime rt(sg::PrefsStore::inMemory());
  rt.log().setEcho(false);
  auto assets = std::make_unique<sg::Assets>(app::defaultAssetDir());
  std::string error;
  // Clips that fail to load mean a broken setup and not a bad input, so this throws instead of
  // returning.
  if (!assets->loadClips(rt.audio(), rt.log(), error)) throw std::runtime_error(error);
  rt.setAssets(std::move(assets));
  rt.setPhysics(sg::makePhysicsSystem(rt));
  rt.scenes().setSceneList({"Fuzz"});
  // The local unique_ptr is empty after the move, so the builder takes its pointer from the
  // runtime, which now holds the assets.
  const sg::Assets* loaded = rt.assets();
  // text is captured by reference; it is declared before rt and so outlives the builder.
  rt.scenes().setBuilder([&text, loaded](sg::Services& s, const std::string& name, int index, std::string& e) {
    return loaded->buildSceneFromText(s, name, index, text, "fuzz.json", e);
  });
  if (rt.scenes().loadNow("Fuzz", &error)) rt.frames(2);
  return 0;
}

int prefsFile(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = scratchFolder();
  emptyFolder(folder);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = folder + "/prefs.db";
  const std::size_t cut = bytes.find(kWalSeparator);
  // With no separator cut is npos, and the whole input becomes the main file.
  writeFile(path, bytes.substr(0, cut));
  // sizeof counts the closing null, hence the - 1: the separator is 12 bytes, so one found at
  // offset 100 puts the start of the journal at 112.
  if (cut != std::string_view::npos) writeFile(path + "-wal", bytes.substr(cut + sizeof kWalSeparator - 1));
  sg::Log log;
  log.setEcho(false);
  std::string error;
  // The store lives only within this if, so it is gone before the folder is emptied.
  if (auto store = sg::PrefsStore::openFile(path, log, &error)) {
    for (const std::string& key : store->keys()) {
      // Each key is read as all three types, whatever type it was stored with.
      store->getInt(key);
      store->getFloat(key);
      store->getString(key);
    }
    store->setInt("TotalCoins", store->getInt("TotalCoins") + 1);
    store->setString("fuzz", "value");
  }
  emptyFolder(folder);
  return 0;
}

}  // namespace sg::fuzz
