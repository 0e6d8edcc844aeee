#pragma once
// Runs part of a test in a child process: for what must not touch the test process itself
// (resource limits, a peak memory figure of its own, a process that is killed or holds a lock).
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace sg::test {

// Runs `body` in a forked child. Whatever text it returns comes back through a pipe; an empty
// text means the child's checks passed.
inline std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    const std::string result = body();
    const char* at = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t n = ::write(fds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child did not exit cleanly)";
  return out;
}

}  // namespace sg::test
