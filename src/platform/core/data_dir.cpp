/*
 * Picks the player's data folder from the environment, then the password database, then the
 * working directory, and tries to create it.
 */
#include "platform/core/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sg {

std::string userDataDir() {
  std::string base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {  // relative values are to be ignored
    // An XDG_DATA_HOME of "data" fails the slash test, so with HOME=/home/u the result is
    // /home/u/.local/share/stuntgame.
    base = dataHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.local/share";
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    base = std::string(user->pw_dir) + "/.local/share";
  } else {
    base = ".";
  }
  const std::string dir = base + "/stuntgame";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace sg
