/*
 * Sends one command line over a Unix stream socket and gathers the answer until the peer closes
 * the connection, which is what marks the end of the reply. Each failure puts its reason into
 * reply in place of an answer.
 */
#include "platform/boards/m4sim_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/paths.h"

namespace boards {

std::filesystem::path SimControlSocketPath() { return win::RunDirectory() / "m4sim.sock"; }

bool SimControlRequest(const std::filesystem::path& socket, std::string_view command,
                       std::string& reply) {
  reply.clear();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Equal length is refused too, because the strcpy below also needs room for the closing NUL.
  if (socket.native().size() >= sizeof addr.sun_path) {
    reply = "socket path too long: " + socket.string();
    return false;
  }
  std::strcpy(addr.sun_path, socket.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reply = std::strerror(errno);
    return false;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    reply = "cannot reach the simulated board at " + socket.string() + ": " +
            std::strerror(errno);
    ::close(fd);
    return false;
  }
  std::string line(command);
  line += '\n';
  // A partly sent line counts as a failure; MSG_NOSIGNAL makes a closed peer an error here, not a
  // SIGPIPE that ends the process.
  bool ok = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  char buffer[4096];
  while (ok) {
    pollfd p{fd, POLLIN, 0};
    // The 5 seconds limit each wait, not the whole reply. After a timeout the text received so far
    // is replaced by the error message.
    if (::poll(&p, 1, 5000) <= 0) {
      ok = false;
      break;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) ok = false;
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) reply = "no reply from the simulated board";
  return ok;
}

}  // namespace boards
