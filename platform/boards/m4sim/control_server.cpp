/*
 * Runs a one-thread line server on a local socket. Start opens the socket and a wake-up pipe and
 * then launches Run, which waits on both and passes one client at a time to Serve, so handler
 * calls never overlap. The destructor writes to the pipe to end Run. The handler runs on the
 * server's thread, so what it touches must allow for that.
 */
#include "platform/boards/m4sim/control_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace m4sim {
namespace {

constexpr size_t kMaxLine = 1024;
constexpr int kClientTimeoutMs = 2000;

}  // namespace

std::unique_ptr<ControlServer> ControlServer::Start(const std::filesystem::path& path,
                                                    Handler handler) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, as strcpy also needs room for the closing
  // zero.
  if (path.native().size() >= sizeof addr.sun_path) return nullptr;
  std::strcpy(addr.sun_path, path.c_str());

  std::unique_ptr<ControlServer> server(new ControlServer());
  server->path_ = path;
  server->handler_ = std::move(handler);
  server->listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server->listenFd_ < 0 || ::pipe2(server->wakeFd_, O_CLOEXEC) != 0) return nullptr;
  ::unlink(path.c_str());
  if (::bind(server->listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(server->listenFd_, 8) != 0)
    return nullptr;
  ::chmod(path.c_str(), 0600);
  // Started last, because Run reads the descriptors and the handler without a lock.
  server->thread_ = std::thread([s = server.get()] { s->Run(); });
  return server;
}

ControlServer::~ControlServer() {
  if (wakeFd_[1] >= 0) {
    const char stop = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_[1], &stop, 1);
  }
  // Waits for a client still being served. The descriptors are closed only afterwards, since Run
  // polls them until it returns.
  if (thread_.joinable()) thread_.join();
  for (int fd : {listenFd_, wakeFd_[0], wakeFd_[1]})
    if (fd >= 0) ::close(fd);
  if (!path_.empty() && listenFd_ >= 0) ::unlink(path_.c_str());
}

void ControlServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Checked before the listening socket, so a stop wins over waiting clients.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    ::close(client);
  }
}

void ControlServer::Serve(int client) {
  std::string line;
  char buffer[256];
  // The client's time is the monotonic clock's (a sped-up faked clock
  // shortens each wait).
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientTimeoutMs);
  while (line.find('\n') == std::string::npos && line.size() < kMaxLine) {
    // The deadline covers the whole line, not each read. Rounding up turns a remaining 0.4 ms into
    // a 1 ms wait instead of giving up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{client, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0) return;
    if (ready == 0) continue;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    // A client that closes its sending side without a newline still gets its text handled.
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  if (const size_t end = line.find_first_of("\r\n"); end != std::string::npos) line.resize(end);
  std::string reply = line.size() >= kMaxLine ? "ERR line too long" : handler_(line);
  if (reply.empty() || reply.back() != '\n') reply += '\n';
  size_t done = 0;
  while (done < reply.size()) {
    // Without MSG_NOSIGNAL, a client that has already gone would raise SIGPIPE and could end the
    // process.
    const ssize_t n = ::send(client, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace m4sim
