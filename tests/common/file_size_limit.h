#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

// Runs `write` in a child process whose files cannot grow beyond `bytes`, as on a disk that
// has just filled up: a write past the limit fails (EFBIG) after what fitted was written,
// instead of the child being killed. The child shares the parent's memory as it was at the
// fork, so `write` may use the test's station. What `write` returned, or nothing when the
// child did not get to its end.
inline std::optional<bool> Run_With_File_Limit(rlim_t bytes, const std::function<bool()>& write) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(write() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  if (WEXITSTATUS(status) > 1) return std::nullopt;
  return WEXITSTATUS(status) == 0;
}
