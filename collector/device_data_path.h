#pragma once
// What becomes of each block a device sends: the device's reply goes back
// to it when its type has one, and the block goes to the recorder as the
// text of the device's cameras; a DK1835 controller's block goes as the
// lines of its records. The recorder stores the text with the
// cameras' frames and publishes it for the text database.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "collector/device_table.h"
#include "collector/dk1835_decoder.h"

namespace collector {

struct DeviceLinks {
  // PTL_SendShow's arguments; non-zero when sent.
  std::function<int(int tableIndex, int deviceType, uint32_t cameraMask, int cameraCount,
                    const char* text, int length)>
      show;
  // Writes to the device of the table index.
  std::function<bool(size_t tableIndex, const std::vector<uint8_t>& bytes)> write;
};

class CDeviceDataPath {
 public:
  // `year` is the DK1835 decoders' clock (the local one when empty).
  CDeviceDataPath(const DeviceTable& table, DeviceLinks links, std::function<int()> year = {});
  // A block from serial port COMn; one of no device in the table is dropped.
  void OnSerialData(int portNumber, const uint8_t* data, size_t size);
  // The poll tick (every 2 s): 'Y' to each DK1835 controller that has not
  // answered yet.
  void Poll();

 private:
  void Show(size_t index, const char* text, size_t length);

  const DeviceTable& table_;
  DeviceLinks links_;
  std::map<size_t, std::unique_ptr<CDK1835Decoder>> decoders_;  // by table index
};

}  // namespace collector
