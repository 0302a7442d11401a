/*
 * Cuts each received block into frames, has the component parse them and keeps the latest result.
 * That result links the two directions: OnBlock stores it, and the next Tick reads its poll state
 * to choose the request. Until a Register call has created the component, both do nothing.
 */
#include "collector/polled_protocol.h"

#include <algorithm>

namespace collector {
namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;

}  // namespace

std::unique_ptr<IPolledProtocol> CreatePolledProtocol() { return nullptr; }

std::vector<std::vector<uint8_t>> SplitPolledFrames(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while (at < size && data[at] == kStx) {
    size_t end = size;  // one past the frame
    // An ETX inside the data does not end a frame: in 02 41 03 42 03 the first 03 is followed by
    // 42, so all five bytes form one frame.
    for (size_t i = at + 1; i < size; ++i)
      if (data[i] == kEtx && (i + 1 == size || data[i + 1] == kStx)) {
        end = i + 1;
        break;
      }
    // Only a lone STX at the block's end is this short.
    if (end - at < 2) break;
    frames.emplace_back(data + at, data + end);
    at = end;
  }
  return frames;
}

bool CPolledDevices::Register(size_t tableIndex) {
  // A failed creation is not remembered, so the next Register tries the factory again.
  if (!component_ && factory_) component_ = factory_();
  if (!component_) return false;
  ports_.push_back(tableIndex);
  return true;
}

std::vector<std::string> CPolledDevices::OnBlock(const uint8_t* data, size_t size) {
  std::vector<std::string> texts;
  if (!component_) return texts;
  for (const std::vector<uint8_t>& frame : SplitPolledFrames(data, size)) {
    std::optional<PolledResult> result = component_->Parse(frame);
    // Texts of the earlier frames are still returned, and the last good result stays current.
    if (!result) break;
    current_ = std::move(result);
    if (current_->hasData && current_->status != "No Response")
      texts.push_back(current_->status + " " + current_->detail);
  }
  return texts;
}

void CPolledDevices::Tick(
    const std::function<void(size_t tableIndex, const std::vector<uint8_t>&)>& write) {
  if (!component_) return;
  // Before any result has arrived the request is operation 1.
  const int operation = current_ && current_->pollState != 0 ? 2 : 1;
  const std::optional<std::vector<uint8_t>> request = component_->Request(operation);
  if (!request) return;
  for (const size_t port : ports_) write(port, *request);
}

}  // namespace collector
