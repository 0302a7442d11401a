/*
 * Owns a listening socket and the thread that accepts on it. Start opens the socket and launches
 * AcceptLoop, which turns each admitted connection into a session and hands it to the session list
 * this class inherits. Stop works in the reverse order: it ends the thread, closes the socket,
 * then stops the sessions.
 */
#include "remotegate/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "remotegate/address_filter.h"
#include "remotegate/client_sock.h"

namespace rgate {

// The thread uses this object's members, so it must be joined before they are destroyed.
CListener::~CListener() { Stop(); }

bool CListener::Start(int port, int kind, SessionFactory factory, StateCallback onState,
                      std::filesystem::path configFile, ListenerLimits limits,
                      const std::string& bindAddress) {
  // Joins an earlier accept thread before the fields it reads are replaced.
  Stop();
  kind_ = kind;
  factory_ = std::move(factory);
  onState_ = std::move(onState);
  configFile_ = std::move(configFile);
  limits_ = limits;

  failure_.clear();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  const char* failedStep = nullptr;
  int on = 1;
  // Each step runs when the ones before it succeeded, so the first failure ends the chain and is
  // the one reported.
  if (port < 0 || port > 65535) {
    failure_ = "not a port number";
  } else if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1) {
    failure_ = "not an address: " + bindAddress;
  } else if ((listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0) {
    failedStep = "socket";
  } else if (::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    failedStep = "setsockopt";
  } else if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    failedStep = "bind";
  } else if (::listen(listenFd_, SOMAXCONN) != 0) {
    failedStep = "listen";
  } else if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    failedStep = "getsockname";
  }
  if (failedStep) failure_ = std::string(failedStep) + ": " + std::strerror(errno);
  if (!failure_.empty()) {
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (onState_) onState_(kind_, 0);
    return false;
  }
  // The address was read back from the socket, so for port 0 this is the port the system picked.
  port_ = ntohs(addr.sin_port);
  // Set before the thread starts, because AcceptLoop leaves at once when it finds this false.
  running_ = true;
  if (onState_) onState_(kind_, 1);
  thread_ = std::thread(&CListener::AcceptLoop, this);
  return true;
}

void CListener::AcceptLoop() {
  while (running_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    // The 200 ms limit bounds how long an idle loop takes to notice that Stop has cleared
    // `running_`.
    int ready = ::poll(&pfd, 1, 200);
    if (!running_) break;
    if (ready <= 0) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory: the connection stays queued until
        // sessions end; waiting here keeps the thread from spinning on it.
        std::this_thread::sleep_for(kResourcePause);
        continue;
      }
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      break;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const std::string address = text;
    // A refused connection is closed without a byte; so is one over the limits.
    if (!IsAddressAllowed(address, configFile_) || !Admit(address, limits_)) {
      ::close(fd);
      continue;
    }
    // Until Attach, this loop must close the descriptor itself on each way out.
    std::unique_ptr<CClientSock> session = factory_ ? factory_(*this) : nullptr;
    if (!session) {
      ::close(fd);
      continue;
    }
    session->Attach(fd);
    session->OnStarted();
    // Add takes the ownership and leaves `session` empty, so the pointer is taken first.
    CClientSock* started = session.get();
    Add(std::move(session));
    started->Start();
  }
  running_ = false;
  if (onState_) onState_(kind_, 0);
}

void CListener::Stop() {
  // Asks the thread object rather than `running_`: a loop that ended on an accept error has
  // cleared the flag but still needs joining. For the same reason Stop must not be called on the
  // accept thread.
  const bool wasRunning = thread_.joinable();
  running_ = false;
  if (wasRunning) thread_.join();
  // Closing after the join keeps the loop from polling a descriptor number that is already closed,
  // and no session can be added once StopAll begins.
  if (listenFd_ >= 0) {
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    listenFd_ = -1;
  }
  StopAll();
}

}  // namespace rgate
