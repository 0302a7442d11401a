#pragma once
// The devices of type 7 speak a polled frame protocol through an outside
// component: a frame parser that turns one STX..ETX frame into a result, a
// request builder that gives the next poll, and the current result with a
// has-data flag, a status text, a detail text and a poll state. No back-end
// of that component exists on this system: CreatePolledProtocol gives none,
// and a type-7 device then leaves "Fail to open library" in the tray.
// CPolledDevices does what the program does with the component: it splits
// each block into frames, shows the results that hold data, and polls every
// registered port on the poll tick.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace collector {

struct PolledResult {
  bool hasData = false;
  std::string status;   // "No Response" when the device did not answer
  std::string detail;
  int pollState = 0;    // which request comes next
};

class IPolledProtocol {
 public:
  virtual ~IPolledProtocol() = default;
  // The parser's result of one frame; nullopt when the call fails.
  virtual std::optional<PolledResult> Parse(const std::vector<uint8_t>& frame) = 0;
  // The builder's request of operation 1 or 2; nullopt when the call fails.
  virtual std::optional<std::vector<uint8_t>> Request(int operation) = 0;
};

using PolledProtocolFactory = std::function<std::unique_ptr<IPolledProtocol>()>;

// The component of this system: none.
std::unique_ptr<IPolledProtocol> CreatePolledProtocol();

// The frames of a block: each runs from an STX (0x02) to the first ETX
// (0x03) followed by an STX or the block's end, else to the end. A block
// position that is not an STX ends the walk, as does a frame under 2 bytes.
std::vector<std::vector<uint8_t>> SplitPolledFrames(const uint8_t* data, size_t size);

class CPolledDevices {
 public:
  explicit CPolledDevices(PolledProtocolFactory factory) : factory_(std::move(factory)) {}

  // Registers a serial port (its table index) for the poll, creating the
  // component once; false when the component cannot be created (the port
  // is then not registered).
  bool Register(size_t tableIndex);
  bool Present() const { return component_ != nullptr; }

  // The texts of a block's frames ("status detail"), for the results that
  // hold data and answered; a failing call ends the block.
  std::vector<std::string> OnBlock(const uint8_t* data, size_t size);
  // The poll tick: the next request (operation 2 when the current result's
  // poll state is not 0, else 1) to every registered port.
  void Tick(const std::function<void(size_t tableIndex, const std::vector<uint8_t>&)>& write);

 private:
  PolledProtocolFactory factory_;
  std::unique_ptr<IPolledProtocol> component_;
  std::optional<PolledResult> current_;
  std::vector<size_t> ports_;
};

}  // namespace collector
