#pragma once
// A Unix-domain stream socket that takes one text line a connection, hands
// it to a handler on the server's own thread and writes back the handler's
// reply. A stale socket file left behind is replaced.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace m4sim {

class ControlServer {
 public:
  using Handler = std::function<std::string(std::string_view line)>;

  // Null when the socket cannot be created.
  static std::unique_ptr<ControlServer> Start(const std::filesystem::path& path, Handler handler);
  ~ControlServer();  // stops the thread and removes the socket file
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

 private:
  ControlServer() = default;
  void Run();
  void Serve(int client);

  std::filesystem::path path_;
  Handler handler_;
  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace m4sim
