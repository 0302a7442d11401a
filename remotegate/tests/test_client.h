#pragma once
// A plain TCP client of the main port for the tests: raw bytes out, exact
// byte counts in, with time-outs so that a missing reply fails the test
// rather than hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

class TestClient {
 public:
  // Connects to 127.0.0.1:port from `localAddress`.
  explicit TestClient(int port, const char* localAddress = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, localAddress, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~TestClient() { ::close(fd_); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Exactly `count` bytes, or nothing when they do not come in time.
  std::optional<std::string> Read(size_t count, int timeoutMs = 3000) {
    std::string bytes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd pfd{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
        return std::nullopt;
      char buffer[4096];
      ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
      if (n <= 0) return std::nullopt;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  // True when the server closes the connection in time without another byte.
  bool ClosedWithoutData(int timeoutMs = 3000) {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, 0) <= 0;
  }

  // "FA" with a plain name and password.
  static std::string Login(const std::string& name, const std::string& password) {
    std::string request = "FA" + std::string(40, '\0');
    request.replace(2, std::min<size_t>(name.size(), 20), name.substr(0, 20));
    request.replace(22, std::min<size_t>(password.size(), 17), password.substr(0, 17));
    return request;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};
