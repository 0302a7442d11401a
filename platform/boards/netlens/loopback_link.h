#pragma once
// LoopbackLink: a connection to a TCP port on 127.0.0.1 held by one thread
// from Start to Stop (connected again every 500 ms while it is not, and by
// Send at once). What arrives is handed on as it comes; Send writes. Stop returns once the
// thread has ended: nothing is handed on after that.
//
// A network camera's control connection (its own PTZ commands, outputs and
// I/O states, as lines: ControlLines) and its serial tunnel while capturing
// (the bytes the camera's serial port receives) are such links.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace netlens {

class LoopbackLink {
 public:
  using Sink = std::function<void(const char* bytes, size_t length)>;

  LoopbackLink(int port, Sink sink);
  ~LoopbackLink();
  LoopbackLink(const LoopbackLink&) = delete;
  LoopbackLink& operator=(const LoopbackLink&) = delete;

  void Start();
  void Stop();
  // Writes the bytes whole: false while not connected or when the write fails.
  bool Send(std::string_view bytes);

 private:
  void Run();
  // Reads the connection until it ends or Stop.
  void Serve(int socket);
  // The connection (made now when there is none), or -1.
  int Connected();
  void Disconnect();
  void Wake();
  void DrainWake();

  int port_;
  Sink sink_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_ = -1;  // eventfd: Stop wakes the thread's poll
  std::mutex mutex_;
  int socket_ = -1;
};

// The control connection's lines: "IO <kind> <bits>" from the camera
// becomes its I/O state; other lines are passed over. Lines longer than 256
// characters are cut.
class ControlLines {
 public:
  using IoSink = std::function<void(int kind, int bits)>;
  explicit ControlLines(IoSink sink) : sink_(std::move(sink)) {}
  void Take(const char* bytes, size_t length);

 private:
  IoSink sink_;
  std::string line_;
};

// One line of the camera: true with kind and bits for "IO <kind> <bits>".
bool ParseIoLine(const std::string& line, int& kind, int& bits);

// A TCP connection to address:port made when first written to (and again
// after a failed write): where a camera's serial input is forwarded.
class Forwarder {
 public:
  ~Forwarder();
  void Set(std::string address, int port);
  // false when there is no target or it cannot be written.
  bool Write(const char* bytes, size_t length);

 private:
  std::mutex mutex_;
  std::string address_;
  int port_ = 0;
  int socket_ = -1;
};

// A socket connected to address:port (IPv4 text), or -1.
int ConnectTo(const std::string& address, int port);

}  // namespace netlens
