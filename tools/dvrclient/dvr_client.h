#pragma once
// A client of the recorder's network protocol on its main port: login, the
// hello and status reply, camera names, echo and version. Every read waits
// a bounded time, so a server that does not answer gives an error.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dvrclient {

struct LoginReply {
  std::string result;  // "OK", "OO" (with a time limit) or "NO"
  std::string rights;  // the first 10 (12 on 32 channels) rights characters
};

struct HelloReply {
  std::string version;
  uint32_t sessionKey = 0;
  int posButton = 0;
  int channels = 0;
  std::string cameras;  // per channel '1' shown, '0' not
};

class DvrClient {
 public:
  explicit DvrClient(int timeoutMs = 5000) : timeoutMs_(timeoutMs) {}
  ~DvrClient();
  DvrClient(const DvrClient&) = delete;
  DvrClient& operator=(const DvrClient&) = delete;

  bool Connect(const std::string& host, int port);
  // Plain, or scrambled under `loginKey` when it is given.
  std::optional<LoginReply> Login(const std::string& name, const std::string& password,
                                  std::optional<uint8_t> loginKey = std::nullopt);
  std::optional<HelloReply> Hello();
  // (camera, name) pairs; camera 99 asks for all.
  std::optional<std::vector<std::pair<int, std::string>>> CameraNames(int camera);
  std::optional<std::string> Echo();     // "ST"
  std::optional<std::string> Version();  // "FV000000"

  const std::string& error() const { return error_; }

  // Raw bytes out; exactly `count` bytes in within the time-out, or none.
  bool Send(const std::string& bytes);
  std::optional<std::string> Read(size_t count);

 private:

  int fd_ = -1;
  int timeoutMs_;
  std::string error_;
};

}  // namespace dvrclient
