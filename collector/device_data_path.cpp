#include "collector/device_data_path.h"

#include <cstdio>

namespace collector {

CDeviceDataPath::CDeviceDataPath(const DeviceTable& table, DeviceLinks links,
                                 std::function<int()> year)
    : table_(table), links_(std::move(links)) {
  for (size_t index = 0; index < table_.serial.size(); ++index)
    if (table_.serial[index].deviceType == kDk1835DeviceType)
      decoders_[index] = std::make_unique<CDK1835Decoder>(table_.serial[index].useXml, year);
}

void CDeviceDataPath::OnSerialData(int portNumber, const uint8_t* data, size_t size) {
  for (size_t index = 0; index < table_.serial.size(); ++index) {
    const SerialDevice& device = table_.serial[index];
    if (device.portNumber != portNumber) continue;
    if (!device.reply.empty() && links_.write && !links_.write(index, device.reply))
      std::fprintf(stderr, "Collector: COM%d: the reply was not sent\n", portNumber);
    if (const auto decoder = decoders_.find(index); decoder != decoders_.end()) {
      for (const std::string& line : decoder->second->Decode(data, size))
        Show(index, line.data(), line.size());
    } else {
      Show(index, reinterpret_cast<const char*>(data), size);
    }
    return;
  }
}

void CDeviceDataPath::Show(size_t index, const char* text, size_t length) {
  const SerialDevice& device = table_.serial[index];
  if (links_.show && !links_.show(static_cast<int>(index), device.deviceType, device.cameraMask,
                                  table_.cameraCount, text, static_cast<int>(length)))
    std::fprintf(stderr, "Collector: COM%d: the text did not reach the recorder\n",
                 device.portNumber);
}

void CDeviceDataPath::Poll() {
  static const std::vector<uint8_t> kPoll = {kDk1835Poll};
  for (const auto& [index, decoder] : decoders_)
    if (!decoder->Answered() && links_.write) links_.write(index, kPoll);
}

}  // namespace collector
