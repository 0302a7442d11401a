#pragma once
// CSerialPort: one capture device's serial port with its monitor thread.
// The monitor hands the bytes it reads to the receiver in blocks: a block
// starts with the first byte and collects up to 1024 bytes for one second
// (the devices send a record in one go, so a block is a record or a few).
// The receiver runs on the monitor thread and must not wait for another
// thread that may be closing the port: it copies the bytes and posts them.
// A port whose reads keep failing is marked failed and stops reading.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "collector/serial_line.h"

namespace collector {

inline constexpr size_t kSerialBlockBytes = 1024;
inline constexpr int kSerialBlockMs = 1000;

class CSerialPort {
 public:
  using Receiver = std::function<void(int portNumber, const uint8_t* data, size_t size)>;

  CSerialPort() = default;
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;
  ~CSerialPort();

  // Opens the terminal for this process alone, applies the line and starts
  // the monitor. `portNumber` (COMn's n) goes with each block. False with
  // the failing step and its reason in `error`.
  bool Open(int portNumber, const std::string& device, const SerialLine& line, Receiver receiver,
            std::string& error);
  // Writes the bytes and waits until they are sent (one second at most).
  // Bytes received and not yet read are kept.
  bool Write(const void* data, size_t size);
  // Stops the monitor and closes the terminal; safe to call again.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // The reads failed repeatedly and the monitor gave up.
  bool Failed() const { return failed_; }
  int PortNumber() const { return portNumber_; }

 private:
  void Monitor();
  // Waits for input or the stop signal up to `timeoutMs` (-1: no limit);
  // false when stopping.
  bool WaitReadable(int timeoutMs, bool& readable, bool& broken);
  void ReadBlock();

  int fd_ = -1;
  int stopFd_ = -1;
  int portNumber_ = 0;
  Receiver receiver_;
  std::thread monitor_;
  std::mutex writeLock_;
  std::atomic<bool> failed_{false};
};

}  // namespace collector
