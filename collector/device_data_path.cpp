#include "collector/device_data_path.h"

#include <cstdio>

namespace collector {

CDeviceDataPath::CDeviceDataPath(const DeviceTable& table, DeviceLinks links)
    : table_(table), links_(std::move(links)) {}

void CDeviceDataPath::OnSerialData(int portNumber, const uint8_t* data, size_t size) {
  for (size_t index = 0; index < table_.serial.size(); ++index) {
    const SerialDevice& device = table_.serial[index];
    if (device.portNumber != portNumber) continue;
    if (!device.reply.empty() && links_.write && !links_.write(index, device.reply))
      std::fprintf(stderr, "Collector: COM%d: the reply was not sent\n", portNumber);
    if (links_.show &&
        !links_.show(static_cast<int>(index), device.deviceType, device.cameraMask,
                     table_.cameraCount, reinterpret_cast<const char*>(data),
                     static_cast<int>(size)))
      std::fprintf(stderr, "Collector: COM%d: the text did not reach the recorder\n", portNumber);
    return;
  }
}

}  // namespace collector
