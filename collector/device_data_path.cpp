/*
 * Routes each device block to its reply and its text. One table index covers both kinds of device,
 * the serial ones first and the network ones after them, and the link callbacks receive that same
 * index. OnData answers the device, then picks the DK1835 decoder, the polled component or the raw
 * bytes, and Show passes the result to the recorder.
 */
#include "collector/device_data_path.h"

#include <cstdio>

namespace collector {

CDeviceDataPath::CDeviceDataPath(const DeviceTable& table, DeviceLinks links,
                                 std::function<int()> year, CPolledDevices* polled)
    : table_(table), links_(std::move(links)), polled_(polled) {
  // Each controller has its own decoder, since Poll asks each one whether it has answered. Network
  // devices get none.
  for (size_t index = 0; index < table_.serial.size(); ++index)
    if (table_.serial[index].deviceType == kDk1835DeviceType)
      decoders_[index] = std::make_unique<CDK1835Decoder>(table_.serial[index].useXml, year);
}

// The index must lie below the sum of both lists. With two serial devices, index 2 is network[0].
// The reply pointer leads into table_ and is not a copy.
CDeviceDataPath::Device CDeviceDataPath::DeviceAt(size_t index) const {
  if (index < table_.serial.size()) {
    const SerialDevice& d = table_.serial[index];
    return {d.deviceType, d.cameraMask, d.useXml, &d.reply, "COM" + std::to_string(d.portNumber)};
  }
  const NetworkDevice& d = table_.network[index - table_.serial.size()];
  return {d.deviceType, d.cameraMask, d.useXml, &d.reply, "LAN" + std::to_string(d.recordIndex + 1)};
}

void CDeviceDataPath::OnSerialData(int portNumber, const uint8_t* data, size_t size) {
  for (size_t index = 0; index < table_.serial.size(); ++index)
    if (table_.serial[index].portNumber == portNumber) return OnData(index, data, size);
}

void CDeviceDataPath::OnNetworkData(size_t tableIndex, const uint8_t* data, size_t size) {
  // Serial indexes are refused as well as those past the end, so DeviceAt stays within the network
  // list.
  if (tableIndex >= table_.serial.size() &&
      tableIndex < table_.serial.size() + table_.network.size())
    OnData(tableIndex, data, size);
}

void CDeviceDataPath::OnData(size_t index, const uint8_t* data, size_t size) {
  const Device device = DeviceAt(index);
  // The reply goes out once per block, before any decoding; if it fails, the text is still shown.
  if (!device.reply->empty() && links_.write && !links_.write(index, *device.reply))
    std::fprintf(stderr, "Collector: %s: the reply was not sent\n", device.name.c_str());
  if (const auto decoder = decoders_.find(index); decoder != decoders_.end()) {
    for (const std::string& line : decoder->second->Decode(data, size))
      Show(index, device.cameraMask, line);
  } else if (device.deviceType == kPolledDeviceType) {
    if (polled_ != nullptr)
      for (const std::string& text : polled_->OnBlock(data, size))
        Show(index, device.cameraMask, text);
  } else {
    Show(index, device.cameraMask, std::string(reinterpret_cast<const char*>(data), size));
  }
}

void CDeviceDataPath::OnCardEvent(ReaderFamily family, size_t tableIndex, const CardEvent& event) {
  if (tableIndex >= table_.serial.size() + table_.network.size()) return;
  const Device device = DeviceAt(tableIndex);
  // An ITDC device serves several doors, so its mask is cut down to the cameras of the event's
  // reader and door; STAR uses the whole device mask.
  const uint32_t mask = family == ReaderFamily::Itdc
                            ? ItdcCameraMask(device.cameraMask, table_.cameras, event)
                            : device.cameraMask;
  Show(tableIndex, mask, FormatCardEvent(family, event, device.useXml));
}

void CDeviceDataPath::Show(size_t index, uint32_t mask, const std::string& text) {
  const Device device = DeviceAt(index);
  // Data and length go separately, so zero bytes in a raw block do not cut the text short.
  if (links_.show && !links_.show(static_cast<int>(index), device.deviceType, mask,
                                  table_.cameraCount, text.data(), static_cast<int>(text.size())))
    std::fprintf(stderr, "Collector: %s: the text did not reach the recorder\n", device.name.c_str());
}

void CDeviceDataPath::Poll() {
  static const std::vector<uint8_t> kPoll = {kDk1835Poll};
  // The write's result is not needed: a controller that has not answered is asked again at the
  // next tick.
  for (const auto& [index, decoder] : decoders_)
    if (!decoder->Answered() && links_.write) links_.write(index, kPoll);
}

}  // namespace collector
