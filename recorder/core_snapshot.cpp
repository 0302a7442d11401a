// The core's snapshot: a camera's current picture as a JPEG file.
#include <string>
#include <system_error>
#include <vector>

#include "platform/codecs/snapshot.h"
#include "recorder/recorder_core.h"

namespace recorder {

// An empty path means failure: no such channel, no decoded picture, no file created or no JPEG
// written.
std::filesystem::path CRecorderCore::SaveSnapshot(int camera, long number) {
  CCameraChannel* channel = camera < channelCount() ? channels_.at(camera) : nullptr;
  if (channel == nullptr) return {};
  std::vector<uint8_t> rgb;
  int width = 0, height = 0, flag = 0;
  const int length = channel->recorder().DecodeLivePicture(&rgb, &width, &height, &flag);
  // Checked before a file is created, so a camera without a picture leaves nothing on disk.
  if (length <= 0) return {};
  std::filesystem::path file = CreateSnapshotFile(std::to_string(camera) + std::to_string(number));
  if (file.empty()) return {};
  if (WriteJpegFile(rgb.data(), length, width, height, 0, file) != 0) {
    std::error_code ec;
    // The file already exists by now, so a failed write must remove it; the error code keeps a
    // failed removal from throwing.
    std::filesystem::remove(file, ec);
    return {};
  }
  return file;
}

}  // namespace recorder
