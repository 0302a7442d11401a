/*
 * Dials by running nmcli as a child process and judging it by its exit code. Dial first stores the
 * number and user in the profile, then brings it up with the password sent through a pipe; HangUp
 * takes down the profile named in the last Dial.
 */
#include "platform/dialup/nm_dialup.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace dialup {

bool CNetworkManagerDialUp::RunNmcli(const std::vector<std::string>& arguments,
                                     const std::string& input) {
  int pipeFds[2];
  // Close-on-exec drops the child's own copy of the write end. Without it nmcli would hold its
  // input open and never see the end of it.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  static char program[] = "nmcli";
  argv.push_back(program);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    ::dup2(pipeFds[0], STDIN_FILENO);
    ::execvp("nmcli", argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  // nmcli may end before it read the password: a write to its closed pipe
  // must fail, not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = ::write(pipeFds[1], input.data() + written, input.size() - written);
    // A failed write only stops the sending; the exit code decides the result.
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(pipeFds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // 127 is what the child gives when execvp fails.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    std::fprintf(stderr, "dial-up: nmcli (NetworkManager) could not be started\n");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CNetworkManagerDialUp::Dial(const std::string& entry, const std::string& number,
                                 const std::string& user, const std::string& password) {
  // Kept even if the dial fails, so HangUp then still names this profile.
  entry_ = entry;
  if (!RunNmcli({"connection", "modify", "id", entry, "gsm.number", number, "gsm.username", user},
                {}))
    return false;
  // A passwd-file holds one "setting:value" line for each secret.
  return RunNmcli({"connection", "up", "id", entry, "passwd-file", "/dev/stdin"},
                  "gsm.password:" + password + "\n");
}

bool CNetworkManagerDialUp::HangUp() {
  // Nothing was dialled yet, which counts as hung up.
  if (entry_.empty()) return true;
  return RunNmcli({"connection", "down", "id", entry_}, {});
}

}  // namespace dialup
