/*
 * Moves ghost runs between the preferences store and files. runGhostCommand checks the arguments,
 * builds a quiet Host and calls exportGhost or importGhost on its runtime. Export copies the
 * stored bytes out through a temporary file; import reads a bounded file, decodes it and stores
 * the original bytes under the imported key. Both ask ghostLevelKnown before they write, and
 * failures travel back as text for the command to print.
 */
#include "app/ghost_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "ghost/ghosts.h"
#include "platform/assets/assets.h"
#include "platform/prefs/prefs_store.h"

namespace app {

namespace {

// "Level" followed by a number, alone (a stunt level) or after a space (a race level).
bool levelName(const std::string& name, bool spaced) {
  const std::string prefix = spaced ? "Level " : "Level";
  // The size test refuses a bare "Level", for which all_of over no characters would be true.
  // "Level 2" fails the unspaced form because a space is not a digit.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Reads at most kMaxFileBytes + 1 bytes of a regular file, so a huge one is refused unread.
bool readRunFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, so the file type test
  // below gets its turn.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::string("cannot read it (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // The open descriptor is examined rather than the path, so the file that is checked is the one
  // that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > ghost::kMaxFileBytes) {
    ::close(fd);
    why = "too large for a run (" + std::to_string(st.st_size) + " bytes, at most " +
          std::to_string(ghost::kMaxFileBytes) + ")";
    return false;
  }
  // The spare byte matters when the file grows after fstat: the result then comes out longer than
  // kMaxFileBytes instead of being cut to a length that looks valid.
  bytes.resize(ghost::kMaxFileBytes + 1);
  std::size_t got = 0;
  // One read may return less than asked for, so the loop goes on until end of file or a full
  // buffer. An interrupted read is simply tried again.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      why = std::string("cannot read it (") + std::strerror(errno) + ")";
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

}  // namespace

bool ghostLevelKnown(sg::Runtime& rt, const std::string& level, int vehicle) {
  const auto& list = rt.scenes().sceneList();
  // A stunt level must be in the scene list and goes only with vehicle 0. A race level needs its
  // own template and the vehicle's, where numbers are one apart: vehicle 0 looks for "Car1".
  if (levelName(level, false) && std::find(list.begin(), list.end(), level) != list.end()) return vehicle == 0;
  const sg::Assets* assets = rt.assets();
  return assets != nullptr && levelName(level, true) && assets->hasTemplate(level) && vehicle >= 0 &&
         assets->hasTemplate("Car" + std::to_string(vehicle + 1));
}

bool exportGhost(sg::Runtime& rt, const std::string& level, int vehicle, const std::string& path, std::string& error) {
  if (!ghostLevelKnown(rt, level, vehicle)) {
    error = "no level \"" + level + "\" with vehicle " + std::to_string(vehicle) + " in this game";
    return false;
  }
  const std::vector<std::uint8_t>* bytes = rt.prefs().getBlob(ghost::bestKey(level, vehicle));
  if (bytes == nullptr) {
    error = "\"" + level + "\" has no best run with vehicle " + std::to_string(vehicle) + " to export";
    return false;
  }
  // Written whole under a temporary name and renamed, so FILE is never half a run.
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
  // fclose stands first in the condition so the file is closed even after a short write. Its
  // result counts as well, since buffered bytes may fail to reach the disk only at that point.
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot write the run (" + std::strerror(errno) + ")";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool importGhost(sg::Runtime& rt, const std::string& path, std::string& error, ghost::Run* imported) {
  std::vector<std::uint8_t> bytes;
  ghost::Run run;
  std::string why;
  // The chain stops at the first failure, so decode sees only bytes that were read successfully,
  // and the level lookup only a decoded run.
  if (readRunFile(path, bytes, why) && ghost::decode(bytes, run, why) && !ghostLevelKnown(rt, run.level, run.vehicle))
    why = "a run of level \"" + run.level + "\" with vehicle " + std::to_string(run.vehicle) +
          ", which this game does not have";
  if (!why.empty()) {
    error = path + ": refused: " + why + "; the save is untouched";
    return false;
  }
  // Stored as read, byte for byte, so an export of it is the same file.
  if (!rt.prefs().setBlob(ghost::importedKey(run.level, run.vehicle), std::move(bytes))) {
    error = path + ": the save refused the run (" + rt.prefs().path() + ")";
    return false;
  }
  // Handed over only once the store has taken the bytes, so a refused file leaves the caller's run
  // as it was.
  if (imported != nullptr) *imported = std::move(run);
  return true;
}

// Returns 2 for wrong usage or a host that cannot be built, 1 when the export or import itself
// fails, and 0 on success.
int runGhostCommand(const std::vector<std::string>& args, int vehicle, const HostOptions& options, std::ostream& out,
                    std::ostream& err) {
  const bool exporting = args.size() == 3 && args[0] == "export";
  const bool importing = args.size() == 2 && args[0] == "import";
  if (!exporting && !importing) {
    err << "stuntgame: usage: stuntgame ghost export LEVEL FILE [--vehicle N], stuntgame ghost import FILE\n";
    return 2;
  }
  HostOptions quiet = options;
  quiet.echoLog = false;
  std::unique_ptr<Host> host;
  try {
    host = std::make_unique<Host>(quiet);
  } catch (const std::exception& e) {
    err << "stuntgame: " << e.what() << "\n";
    return 2;
  }
  std::string error;
  if (exporting) {
    if (!exportGhost(host->runtime(), args[1], vehicle, args[2], error)) {
      err << "stuntgame: " << error << "\n";
      return 1;
    }
    out << "exported the best run of " << args[1] << " to " << args[2] << "\n";
    return 0;
  }
  ghost::Run run;
  if (!importGhost(host->runtime(), args[1], error, &run)) {
    err << "stuntgame: " << error << "\n";
    return 1;
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", static_cast<double>(run.time));
  out << "imported a run of " << run.level << " (vehicle " << run.vehicle << ", " << time << " s) from " << args[1]
      << "\n";
  return 0;
}

}  // namespace app
