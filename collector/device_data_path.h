#pragma once
// What becomes of each block a device sends: the device's reply goes back
// to it when its type has one, and the block goes to the recorder as the
// text of the device's cameras. The recorder stores the text with the
// cameras' frames and publishes it for the text database.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "collector/device_table.h"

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
  CDeviceDataPath(const DeviceTable& table, DeviceLinks links);
  // A block from serial port COMn; one of no device in the table is dropped.
  void OnSerialData(int portNumber, const uint8_t* data, size_t size);

 private:
  const DeviceTable& table_;
  DeviceLinks links_;
};

}  // namespace collector
