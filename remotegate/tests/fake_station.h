#pragma once
// A central station on loopback for the tests: a listening socket whose
// connections each bring one report, taken on the station's own thread (so
// the test thread can run the client's event loop meanwhile).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rgate::testing {

class FakeStation {
 public:
  FakeStation() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(fd_, 64) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
      return;
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeStation() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FakeStation(const FakeStation&) = delete;
  FakeStation& operator=(const FakeStation&) = delete;

  int port() const { return port_; }

  // The reports received within waitMs from now, each read to its end (the
  // client closes after its one record); they are taken out.
  std::vector<std::string> Take(int waitMs = 300) {
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    std::lock_guard lock(mutex_);
    return std::move(reports_);
  }
  size_t Count() {
    std::lock_guard lock(mutex_);
    return reports_.size();
  }

 private:
  void Serve() {
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      if (::poll(&p, 1, 20) != 1) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string report = ReadToEnd(c);
      ::close(c);
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    }
  }
  static std::string ReadToEnd(int c) {
    std::string bytes;
    char buffer[4096];
    pollfd p{c, POLLIN, 0};
    while (::poll(&p, 1, 2000) == 1) {
      const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> reports_;
  std::thread thread_;
};

}  // namespace rgate::testing
