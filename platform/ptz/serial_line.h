#pragma once
// SerialLine: one open serial device in raw mode at a baud rate, parity
// ('N', 'E', 'O', 'M', 'S', either case), data bits (5-8) and stop bits
// (1 or 2), written whole. Closed on destruction. One caller at a time.
// A pseudo-terminal refuses parity once it has been set raw: lines that
// stand in for cameras in tests run without parity.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace ptz {

class SerialLine {
 public:
  SerialLine() = default;
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // False, with the reason in error(), for a device that does not open or
  // settings the line cannot take (an unknown baud rate among them).
  bool Open(const std::filesystem::path& device, int baud, char parity, int dataBits,
            int stopBits);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // True when every byte was written (at most 1 s waiting for the line).
  bool Write(std::span<const uint8_t> bytes);
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace ptz
