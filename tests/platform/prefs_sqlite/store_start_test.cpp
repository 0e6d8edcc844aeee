// Starting games on a save: a first run killed while it makes its save, and two games started at
// the same moment. Each game is a child process, as a player's game would be.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "support/sanitized.h"

namespace sg {
namespace {

using test::kSanitized;
using test::TempDir;

bool anyNameContains(const std::string& dir, const std::string& part) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().find(part) != std::string::npos) return true;
  }
  return false;
}

// A first run of the game: makes its save, stores the first coins and goes on writing, as the
// menus do, until it is killed. Writes 'W' once the coins are stored.
[[noreturn]] void playFirstRun(const std::string& path, int toParent) {
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::openFile(path, log);
  if (!store) ::_exit(3);
  if (!store->setInt("TotalCoins", 500)) ::_exit(4);
  if (::write(toParent, "W", 1) != 1) ::_exit(5);
  for (int frame = 0;; ++frame) store->setInt("frames", frame);
}

// Killed at moments spread over its first 50 ms (densest at the start, where the save is made),
// the first run leaves either no save or a good one: the next start opens it, quietly, with the
// coins it stored, nothing is moved aside and no half-made save is left behind.
TEST(StoreStart, AFirstRunKilledAtAnyMomentLeavesAGoodSaveOrNone) {
  const int runs = kSanitized ? 30 : 80;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TempDir dir;
    const std::string path = dir.file("p.db");
    const double at = static_cast<double>(run) / (runs - 1);
    const auto delay = std::chrono::microseconds(static_cast<long>(50000.0 * at * at));
    int wrote[2];
    ASSERT_EQ(::pipe(wrote), 0);
    // No SQLite handle is open in this process before the fork.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(wrote[0]);
      playFirstRun(path, wrote[1]);
    }
    ::close(wrote[1]);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the first run stopped by itself with " << WEXITSTATUS(status);
    char signal = 0;
    const bool coinsStored = ::read(wrote[0], &signal, 1) == 1;
    ::close(wrote[0]);

    Log log;
    log.setEcho(false);
    std::string error;
    auto store = PrefsStore::openFile(path, log, &error);
    ASSERT_NE(store, nullptr) << "killed after " << delay.count() << " us: " << error;
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    if (coinsStored) {
      EXPECT_EQ(store->getInt("TotalCoins"), 500);
    }
    EXPECT_TRUE(store->setInt("TotalCoins", 600));
    store.reset();
    EXPECT_FALSE(anyNameContains(dir.path(), "unreadable"));
    EXPECT_FALSE(anyNameContains(dir.path(), ".creating")) << "a killed build was left behind";
    if (HasFailure()) return;
  }
}

// What one of two games started together reports: "R" when it plays, else its error.
[[noreturn]] void startGame(const std::string& path, int go, int toParent, int done) {
  char signal = 0;
  if (::read(go, &signal, 1) != 1) ::_exit(2);
  Log log;
  log.setEcho(false);
  std::string error;
  auto store = PrefsStore::openFile(path, log, &error);
  const std::string result = store ? "R" : "E" + error;
  if (::write(toParent, result.data(), result.size()) != static_cast<ssize_t>(result.size())) ::_exit(2);
  // The one that plays keeps its save until the other has its answer.
  if (::read(done, &signal, 1) < 0) ::_exit(2);
  ::_exit(0);
}

std::string readAll(int fd) {
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Two games started at the same moment on one save, new or existing: exactly one plays and the
// other is told at once that the save is in use.
TEST(StoreStart, OfTwoGamesStartedTogetherExactlyOnePlays) {
  const int rounds = kSanitized ? 20 : 60;
  for (int round = 0; round < rounds; ++round) {
    const bool existing = round % 2 == 1;
    SCOPED_TRACE("round " + std::to_string(round) + (existing ? ", existing save" : ", new save"));
    TempDir dir;
    const std::string path = dir.file("p.db");
    if (existing) {
      Log log;
      log.setEcho(false);
      auto store = PrefsStore::openFile(path, log);
      ASSERT_NE(store, nullptr);
      ASSERT_TRUE(store->setInt("TotalCoins", 7));
    }
    int go[2], done[2], results[2][2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(::pipe(results[k]), 0);
      pids[k] = ::fork();
      ASSERT_GE(pids[k], 0);
      if (pids[k] == 0) {
        ::close(go[1]);
        ::close(done[1]);
        ::close(results[k][0]);
        startGame(path, go[0], results[k][1], done[0]);
      }
      ::close(results[k][1]);
    }
    ::close(go[0]);
    ::close(done[0]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    // Each game writes its one answer and then waits: read exactly what it wrote.
    std::string answers[2];
    for (int k = 0; k < 2; ++k) {
      char buffer[512];
      const ssize_t n = ::read(results[k][0], buffer, sizeof buffer);
      answers[k] = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "(no answer)";
    }
    ::close(done[1]);  // lets both go
    for (int k = 0; k < 2; ++k) {
      answers[k] += readAll(results[k][0]);
      ::close(results[k][0]);
      int status = 0;
      ASSERT_EQ(::waitpid(pids[k], &status, 0), pids[k]);
    }
    ::close(go[1]);
    const int playing = (answers[0] == "R") + (answers[1] == "R");
    ASSERT_EQ(playing, 1) << answers[0] << " | " << answers[1];
    const std::string& refused = answers[0] == "R" ? answers[1] : answers[0];
    ASSERT_EQ(refused, "E" + path + ": the save is in use by another running game");

    Log log;
    log.setEcho(false);
    auto store = PrefsStore::openFile(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("TotalCoins"), existing ? 7 : 0);
    EXPECT_TRUE(log.lines().empty()) << log.joined();
  }
}

}  // namespace
}  // namespace sg
