#pragma once
// What becomes of each block a device sends: the device's reply goes back
// to it when its type has one, and the block goes to the recorder as the
// text of the device's cameras. A DK1835 controller's block goes as the
// lines of its records, a type-7 device's block as the texts of its
// polled-protocol frames. The recorder stores the text with the cameras'
// frames and publishes it for the text database.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collector/card_events.h"
#include "collector/device_table.h"
#include "collector/dk1835_decoder.h"
#include "collector/polled_protocol.h"

namespace collector {

inline constexpr int kPolledDeviceType = 7;

struct DeviceLinks {
  // PTL_SendShow's arguments; non-zero when sent.
  std::function<int(int tableIndex, int deviceType, uint32_t cameraMask, int cameraCount,
                    const char* text, int length)>
      show;
  // Writes to the device of the table index (a serial port, or the reply
  // target of a network link).
  std::function<bool(size_t tableIndex, const std::vector<uint8_t>& bytes)> write;
};

class CDeviceDataPath {
 public:
  // `year` is the DK1835 decoders' clock (the local one when empty);
  // `polled` serves the type-7 devices (none: their blocks give nothing).
  CDeviceDataPath(const DeviceTable& table, DeviceLinks links, std::function<int()> year = {},
                  CPolledDevices* polled = nullptr);
  // A block from serial port COMn; one of no device in the table is dropped.
  void OnSerialData(int portNumber, const uint8_t* data, size_t size);
  // A block from the network device of the table index.
  void OnNetworkData(size_t tableIndex, const uint8_t* data, size_t size);
  // A reader's card event, for the cameras of its device (ITDC: of its
  // reader and door).
  void OnCardEvent(ReaderFamily family, size_t tableIndex, const CardEvent& event);
  // The poll tick (every 2 s): 'Y' to each DK1835 controller that has not
  // answered yet.
  void Poll();

 private:
  struct Device {
    int deviceType;
    uint32_t cameraMask;
    bool useXml;
    const std::vector<uint8_t>* reply;
    std::string name;
  };
  Device DeviceAt(size_t index) const;
  void OnData(size_t index, const uint8_t* data, size_t size);
  void Show(size_t index, uint32_t mask, const std::string& text);

  const DeviceTable& table_;
  DeviceLinks links_;
  CPolledDevices* polled_;
  std::map<size_t, std::unique_ptr<CDK1835Decoder>> decoders_;  // by table index
};

}  // namespace collector
