#pragma once
// ControlLink: a network camera's control connection, a TCP connection to
// 127.0.0.1 on the camera's control port, held by one thread from Start to
// Stop (connected again every 500 ms while it is not). The camera's own PTZ
// commands and output values are written to it as text lines; the lines it
// sends, "IO <kind> <bits>", are handed on as the camera's I/O states. Stop
// returns once the thread has ended: nothing is handed on after that.
//
// Lines written: "PTZ <command> <speed> <value>" and "OUT <mask>".

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace netlens {

class ControlLink {
 public:
  using IoSink = std::function<void(int kind, int bits)>;

  ControlLink(int port, IoSink sink);
  ~ControlLink();
  ControlLink(const ControlLink&) = delete;
  ControlLink& operator=(const ControlLink&) = delete;

  void Start();
  void Stop();
  // Writes one line (a newline is added): false while not connected or
  // when the write fails.
  bool Send(const std::string& line);

 private:
  void Run();
  // Reads the connection's lines until it ends or Stop.
  void Serve(int socket);
  void SetSocket(int socket);

  int port_;
  IoSink sink_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_ = -1;  // eventfd: Stop wakes the thread's poll
  std::mutex mutex_;
  int socket_ = -1;
};

// One line of the camera: true with kind and bits for "IO <kind> <bits>".
bool ParseIoLine(const std::string& line, int& kind, int& bits);

}  // namespace netlens
