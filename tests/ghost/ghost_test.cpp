// The best run's ghost: recording a run, the run file, storing a new best with its ghost in one
// transaction of the save, and racing the ghost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/autopilot.h"
#include "app/host.h"
#include "ghost/ghosts.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "progress/prefs_keys.h"
#include "stunt/car.h"
#include "stunt/ingame_ui_control.h"

namespace {

using GhostRun = ghost::Run;

// A run of `samples` along a straight line, with four wheels.
GhostRun lineRun(const std::string& level, float seconds) {
  GhostRun run;
  run.level = level;
  run.time = seconds;
  run.wheelCount = 4;
  run.wheelRadius = {0.35f, 0.35f, 0.4f, 0.4f};
  const auto n = static_cast<std::size_t>(seconds / ghost::kSampleInterval) + 1;
  for (std::size_t k = 0; k < n; ++k) {
    ghost::Sample s;
    s.body.position = {0.5f * static_cast<float>(k), 1.0f, static_cast<float>(k)};
    s.body.rotation = sg::Quaternion::fromEuler({0.0f, static_cast<float>(k % 360), 0.0f});
    for (std::size_t w = 0; w < 4; ++w) s.wheels[w].position = {w < 2 ? -0.8f : 0.8f, -0.3f, w % 2 ? 1.2f : -1.2f};
    s.nitrous = k % 7 == 0;
    run.samples.push_back(s);
  }
  return run;
}

void expectSamePose(const ghost::Pose& a, const ghost::Pose& b, float positionSlack, const std::string& where) {
  EXPECT_NEAR(a.position.x, b.position.x, positionSlack) << where;
  EXPECT_NEAR(a.position.y, b.position.y, positionSlack) << where;
  EXPECT_NEAR(a.position.z, b.position.z, positionSlack) << where;
  // q and -q are one rotation.
  const float dot = a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y + a.rotation.z * b.rotation.z +
                    a.rotation.w * b.rotation.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << where;
}

TEST(GhostFile, ReadsBackWhatWasWritten) {
  const GhostRun run = lineRun("Level2", 3.0f);
  const std::vector<std::uint8_t> bytes = ghost::encode(run);
  GhostRun back;
  std::string why;
  ASSERT_TRUE(ghost::decode(bytes, back, why)) << why;
  EXPECT_EQ(back.level, "Level2");
  EXPECT_EQ(back.time, 3.0f);
  ASSERT_EQ(back.samples.size(), run.samples.size());
  for (std::size_t k = 0; k < run.samples.size(); ++k) {
    expectSamePose(back.samples[k].body, run.samples[k].body, 0.0f, "body " + std::to_string(k));
    for (std::size_t w = 0; w < 4; ++w)
      expectSamePose(back.samples[k].wheels[w], run.samples[k].wheels[w], 0.0006f, "wheel " + std::to_string(w));
    EXPECT_EQ(back.samples[k].nitrous, run.samples[k].nitrous);
  }
}

// Files saved by earlier builds carry the plain bit-by-bit CRC-32 of everything before it: the
// table-driven one must agree at every length (the tail bytes after the eight-byte rounds too).
TEST(GhostFile, EndsWithTheCrc32OfEverythingBeforeIt) {
  auto bitwiseCrc = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  for (const std::string level : {"L", "Level1", "Level12", "ALevelNamedAtSomeLength"})
    for (float seconds : {0.0f, 0.04f, 0.2f, 1.0f, 9.96f}) {
      const std::vector<std::uint8_t> bytes = ghost::encode(lineRun(level, seconds));
      ASSERT_GT(bytes.size(), 4u);
      std::uint32_t stored = 0;
      for (int k = 0; k < 4; ++k)
        stored |= std::uint32_t{bytes[bytes.size() - 4 + static_cast<std::size_t>(k)]} << (8 * k);
      EXPECT_EQ(stored, bitwiseCrc(bytes.data(), bytes.size() - 4)) << level << " " << seconds << " s";
      std::uint32_t payload = 0;
      for (int k = 0; k < 4; ++k) payload |= std::uint32_t{bytes[10 + static_cast<std::size_t>(k)]} << (8 * k);
      EXPECT_EQ(payload, bytes.size() - 14 - 4) << level;
    }
}

// Files already saved and shared must keep reading, and a file written now must read in earlier
// builds: the bytes of a run are pinned, on values at every edge of the millimetre and rotation
// rounding (halves either side of zero, the clamp, signed zero, infinities, not-a-number).
TEST(GhostFile, WritesTheSameBytesAsEveryEarlierBuild) {
  const float inf = std::numeric_limits<float>::infinity();
  const float edges[] = {0.0f,     -0.0f,    0.0005f, -0.0005f, 0.0015f, -0.0025f, 0.00049999f, 1.2345f,
                         -1.2345f, 32.7665f, 32.767f, 32.7675f, 40.0f,   -40.0f,   1e-9f,       -1e-9f,
                         inf,      -inf,     1e30f,   -1e30f,   0.4999f, 0.5f,     -0.5f,       std::nanf("")};
  GhostRun run = lineRun("Level1", 0.2f);
  std::size_t e = 0;
  const auto next = [&] { return edges[e++ % std::size(edges)]; };
  for (ghost::Sample& s : run.samples)
    for (ghost::Pose& w : s.wheels) {
      w.position = {next(), next(), next()};
      w.rotation = {next() / 32.0f, next(), next() / 64.0f, next()};
    }
  run.samples[1].body.rotation = {0.70710677f, 0.0f, -0.70710677f, 0.0f};
  const std::vector<std::uint8_t> bytes = ghost::encode(run);
  std::uint32_t crc = 0;
  for (int k = 0; k < 4; ++k) crc |= std::uint32_t{bytes[bytes.size() - 4 + static_cast<std::size_t>(k)]} << (8 * k);
  EXPECT_EQ(bytes.size(), 522u);
  EXPECT_EQ(crc, 834464466u);  // of every byte before it
}

TEST(GhostFile, RefusesEveryFileThatIsNotAWholeSoundRun) {
  const std::vector<std::uint8_t> good = ghost::encode(lineRun("Level1", 2.0f));
  const auto with = [&](auto change) {
    std::vector<std::uint8_t> b = good;
    change(b);
    return b;
  };
  GhostRun otherGame = lineRun("Level1", 2.0f);
  otherGame.gameVersion = "0.9";
  GhostRun nanPose = lineRun("Level1", 2.0f);
  nanPose.samples[10].body.position.y = std::nanf("");
  GhostRun tooShort = lineRun("Level1", 2.0f);
  tooShort.time = 30.0f;  // claims far more than its samples cover
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"damaged", with([](auto& b) { b[b.size() / 2] ^= 0x10; }), "damaged"},
      {"truncated", with([](auto& b) { b.resize(b.size() - 9); }), "truncated"},
      {"empty", {}, "not a run file"},
      {"another format version", with([](auto& b) { b[8] = 2; }), "format version 2"},
      {"another game version", ghost::encode(otherGame), "game version 0.9"},
      {"huge", std::vector<std::uint8_t>(ghost::kMaxFileBytes + 1, 0), "too large"},
      {"crafted: a pose that is not a number", ghost::encode(nanPose), "out of range"},
      {"crafted: a time its samples do not cover", ghost::encode(tooShort), "does not fit"},
  };
  for (const auto& c : cases) {
    GhostRun out;
    std::string why;
    EXPECT_FALSE(ghost::decode(c.bytes, out, why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(GhostFile, ASixtySecondRunIsSmall) {
  const std::size_t size = ghost::encode(lineRun("Level1", 60.0f)).size();
  EXPECT_LT(size, 128u * 1024u) << size;
}

// ---- the save -----------------------------------------------------------------------------------

TEST(GhostSave, AStoreResetRemovesTheGhosts) {
  sg::test::TempDir dir;
  sg::Log log;
  {
    auto prefs = sg::PrefsStore::openFile(dir.file("prefs.db"), log);
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(ghost::storeBest(*prefs, lineRun("Level1", 2.0f), keys::bestTime("Level1")));
    ASSERT_TRUE(prefs->setBlob(ghost::importedKey("Level1", 0), ghost::encode(lineRun("Level1", 3.0f))));
  }
  {
    auto prefs = sg::PrefsStore::openFile(dir.file("prefs.db"), log);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->blobKeys().size(), 2u);
    EXPECT_EQ(ghost::bestRunTime(*prefs, "Level1", 0), 2.0f);
    ASSERT_TRUE(prefs->deleteAll());
    EXPECT_TRUE(prefs->blobKeys().empty());
  }
  auto prefs = sg::PrefsStore::openFile(dir.file("prefs.db"), log);
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(prefs->blobKeys().empty());
  EXPECT_FALSE(prefs->hasKey(keys::bestTime("Level1")));
}

// A game killed at any moment while it saves new bests leaves a best time and the ghost of exactly
// that time: the old pair or the new one, never one of each.
TEST(GhostSave, AKillDuringTheSaveLeavesTheBestTimeWithItsOwnGhost) {
  sg::test::TempDir dir;
  const std::string path = dir.file("prefs.db");
  const std::string key = keys::bestTime("Level1");
  std::mt19937 random(20);
  int pairsSeen = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sg::Log log;
      auto prefs = sg::PrefsStore::openFile(path, log);
      if (!prefs) ::_exit(3);
      GhostRun run = lineRun("Level1", 40.0f);
      for (int k = 0;; ++k) {
        // Every run a little faster, each with its own line.
        run.time = 40.0f - 0.00001f * static_cast<float>(round * 1000 + k);
        run.samples[0].body.position.x = run.time;
        if (!ghost::storeBest(*prefs, run, key)) ::_exit(4);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(30000 + random() % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving game stopped by itself, status " << status;
    sg::Log log;
    auto prefs = sg::PrefsStore::openFile(path, log);
    ASSERT_TRUE(prefs) << "round " << round;
    const float best = prefs->getFloat(key, 0.0f);
    GhostRun stored;
    const bool hasGhost = ghost::load(*prefs, ghost::bestKey("Level1", 0), stored);
    ASSERT_EQ(keys::isBestTime(best), hasGhost) << "round " << round;
    if (!hasGhost) continue;
    ++pairsSeen;
    EXPECT_EQ(stored.time, best) << "round " << round;
    EXPECT_EQ(stored.samples[0].body.position.x, best) << "round " << round;
  }
  EXPECT_GT(pairsSeen, 20);
}

// ---- recording and racing the ghost --------------------------------------------------------------

// Takes the car's pose at every physics step, as the recorder sees it.
class PoseTap : public sg::Component {
 public:
  std::vector<ghost::Pose>* poses = nullptr;
  void fixedUpdate() override {
    ghost::Pose p;
    transform().worldPose(p.position, p.rotation);
    poses->push_back(p);
  }
};

struct Drive {
  bool finished = false;
  float time = 0.0f;
};

// Drives Level1 with the autopilot to its result, tapping the car's pose at every physics step
// and calling `eachFrame` after each frame.
template <class EachFrame>
Drive driveLevel1(app::Host& host, std::vector<ghost::Pose>* poses, EachFrame eachFrame) {
  sg::Runtime& rt = host.runtime();
  std::string error;
  EXPECT_TRUE(rt.scenes().loadNow("Level1", &error)) << error;
  app::Autopilot pilot;
  bool tapped = false;
  for (int f = 0; f < 60 * 90; ++f) {
    pilot.beforeFrame(rt);
    rt.frame();
    Car* car = Car::Static.get();
    if (car != nullptr && !tapped && poses != nullptr) {
      // Added after the car's first frame: its first step was not tapped, as the recorder's was.
      poses->clear();
      tapped = true;
    }
    eachFrame();
    const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
    if (hud != nullptr && hud->finishHandled() && hud->menuActive()) return Drive{true, hud->currentRaceTime};
    if (car != nullptr && tapped && poses != nullptr && car->gameObject().getComponent<PoseTap>() == nullptr) {
      car->gameObject().addComponent<PoseTap>()->poses = poses;
    }
  }
  return Drive{};
}

app::HostOptions quietMemoryHost() {
  app::HostOptions o;
  o.memoryPrefs = true;
  o.echoLog = false;
  return o;
}

// The step of the recording at which `tap` began: the recorder starts with the car, the tap a
// frame later. Found where a sample in the middle of the run matches the tap exactly.
std::size_t tapStart(const GhostRun& run, const std::vector<ghost::Pose>& tap) {
  const std::size_t k = run.samples.size() / 2;
  for (std::size_t start = 0; start < 8 && start <= 2 * k; ++start) {
    const std::size_t at = 2 * k - start;
    if (at < tap.size() && tap[at].position.x == run.samples[k].body.position.x &&
        tap[at].position.z == run.samples[k].body.position.z)
      return start;
  }
  return SIZE_MAX;
}

TEST(GhostRace, TheAutopilotsLevel1RunReplaysPoseForPose) {
  app::Host host(quietMemoryHost());
  std::vector<ghost::Pose> driven;  // the car at every physics step of the first run
  const Drive first = driveLevel1(host, &driven, [] {});
  ASSERT_TRUE(first.finished);
  sg::PrefsStore& prefs = host.runtime().prefs();
  GhostRun run;
  ASSERT_TRUE(ghost::load(prefs, ghost::bestKey("Level1", 0), run));
  EXPECT_EQ(run.time, prefs.getFloat(keys::bestTime("Level1")));
  EXPECT_EQ(run.time, first.time);
  EXPECT_EQ(run.wheelCount, 4u);
  const std::size_t start = tapStart(run, driven);
  ASSERT_NE(start, SIZE_MAX) << "no sample of the recording is a pose the car had";
  std::size_t compared = 0;
  for (std::size_t k = 0; k < run.samples.size(); ++k) {
    if (2 * k < start || 2 * k - start >= driven.size()) continue;
    expectSamePose(run.samples[k].body, driven[2 * k - start], 0.0f, "sample " + std::to_string(k));
    ++compared;
  }
  EXPECT_GT(compared, run.samples.size() - 4);

  // The second run races the first one's ghost: after every even step it is exactly where the car
  // was after as many steps, and its clock keeps to the run clock.
  std::size_t checked = 0;
  driveLevel1(host, nullptr, [&] {
    sg::GameObject* g = host.runtime().scenes().find("Ghost");
    const Zor_IngameUiControl* hud = Zor_IngameUiControl::Static.get();
    if (g == nullptr || hud == nullptr || hud->finishHandled()) return;
    const GhostCar* car = g->getComponent<GhostCar>();
    ASSERT_NE(car, nullptr);
    const float runClock = host.runtime().time().timeSinceLevelLoad() - hud->startGameTime;
    EXPECT_NEAR(car->clock(), runClock, 0.045f);
    const auto steps = static_cast<std::size_t>(std::lround(car->clock() / sg::Time::kFixedDeltaTime));
    if (steps % 2 != 0 || steps < start || steps - start >= driven.size()) return;
    ghost::Pose p;
    g->transform().worldPose(p.position, p.rotation);
    expectSamePose(p, driven[steps - start], 1e-4f, "ghost after step " + std::to_string(steps));
    ++checked;
  });
  EXPECT_GT(checked, 100u);
  sg::GameObject* g = host.runtime().scenes().find("Ghost");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getComponentInChildren<sg::Collider>(), nullptr) << "a ghost has no body";
  EXPECT_EQ(g->getComponentInChildren<sg::Rigidbody>(), nullptr) << "a ghost has no body";
}

// A new best replaces the ghost, a slower run keeps it, and with ghosts off none is shown.
TEST(GhostRace, ANewBestReplacesTheGhostAndASlowerRunDoesNot) {
  app::Host host(quietMemoryHost());
  sg::PrefsStore& prefs = host.runtime().prefs();
  const std::string key = keys::bestTime("Level1");
  ASSERT_TRUE(ghost::storeBest(prefs, lineRun("Level1", 1.0f), key));  // unbeatable
  ASSERT_TRUE(driveLevel1(host, nullptr, [] {}).finished);
  EXPECT_EQ(prefs.getFloat(key), 1.0f);
  EXPECT_EQ(ghost::bestRunTime(prefs, "Level1", 0), 1.0f);

  ASSERT_TRUE(ghost::storeBest(prefs, lineRun("Level1", 500.0f), key));  // easily beaten
  host.runtime().settings().set("ghosts", "off");
  bool ghostShown = false;
  const Drive drive =
      driveLevel1(host, nullptr, [&] { ghostShown = ghostShown || host.runtime().scenes().find("Ghost"); });
  ASSERT_TRUE(drive.finished);
  EXPECT_FALSE(ghostShown) << "ghosts are off";
  EXPECT_EQ(prefs.getFloat(key), drive.time);
  GhostRun run;
  ASSERT_TRUE(ghost::load(prefs, ghost::bestKey("Level1", 0), run));
  EXPECT_EQ(run.time, drive.time);
  EXPECT_GT(run.samples.size(), 100u);
}

}  // namespace
