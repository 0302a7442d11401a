#include "remotegate/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "remotegate/address_filter.h"
#include "remotegate/client_sock.h"

namespace rgate {

CListener::~CListener() { Stop(); }

bool CListener::Start(int port, int kind, SessionFactory factory, StateCallback onState,
                      std::filesystem::path configFile, ListenerLimits limits,
                      const std::string& bindAddress) {
  Stop();
  kind_ = kind;
  factory_ = std::move(factory);
  onState_ = std::move(onState);
  configFile_ = std::move(configFile);
  limits_ = limits;

  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  bool ok = listenFd_ >= 0 &&
            ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
            ::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) == 1 &&
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(listenFd_, SOMAXCONN) == 0 &&
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (!ok) {
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (onState_) onState_(kind_, 0);
    return false;
  }
  port_ = ntohs(addr.sin_port);
  running_ = true;
  if (onState_) onState_(kind_, 1);
  thread_ = std::thread(&CListener::AcceptLoop, this);
  return true;
}

void CListener::AcceptLoop() {
  while (running_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    int ready = ::poll(&pfd, 1, 200);
    if (!running_) break;
    if (ready <= 0) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED || errno == EMFILE ||
          errno == ENFILE)
        continue;
      break;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const std::string address = text;
    // A refused connection is closed without a byte; so is one over the limits.
    if (!IsAddressAllowed(address, configFile_) || Count() >= limits_.sessionsPerPort ||
        CountFrom(address) >= limits_.sessionsPerAddress) {
      ::close(fd);
      continue;
    }
    std::unique_ptr<CClientSock> session = factory_ ? factory_(*this) : nullptr;
    if (!session) {
      ::close(fd);
      continue;
    }
    session->Attach(fd);
    session->OnStarted();
    CClientSock* started = session.get();
    Add(std::move(session));
    started->Start();
  }
  running_ = false;
  if (onState_) onState_(kind_, 0);
}

void CListener::Stop() {
  const bool wasRunning = thread_.joinable();
  running_ = false;
  if (wasRunning) thread_.join();
  if (listenFd_ >= 0) {
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    listenFd_ = -1;
  }
  StopAll();
}

}  // namespace rgate
