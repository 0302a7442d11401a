// The core's side of the channels' overlay texts: the text-capture settings
// handed to every channel, the text link's texts and the dwell-time check.

#include <vector>

#include "common/config/capture_settings.h"
#include "common/module_folder.h"
#include "recorder/recorder_core.h"

namespace recorder {

int CRecorderCore::ReloadCaptureOverlays() {
  const int channels = channelCount();
  std::vector<dvr::config::tagCAMSETTING> settings(static_cast<size_t>(std::max(channels, 0)));
  dvr::config::CCaptureSettings().ReadCameras(settings);
  const auto* sys = system();
  const std::string bitmaps = dvr::GetModuleFolder().string();
  for (int c = 0; c < channels; ++c) {
    CCameraChannel* channel = channelAt(c);
    if (!channel) continue;
    const dvr::config::tagCAMSETTING& s = settings[static_cast<size_t>(c)];
    const auto* camera = channel->recorder().camera();
    // The overlay board draws a board camera's pictures: its text goes on
    // the screen only, unless the overlay asks for it burnt in anyway.
    const bool boardDraws = sys && sys->overlayBoard != 0 && camera && camera->type == 0;
    const uint32_t mode = boardDraws && s.useOverlay < 2 ? 0 : s.useOverlay;
    channel->text().Setup(bitmaps, s.font, s.color, s.xPos, s.yPos, s.lines, s.dwellTime, mode);
  }
  return 1;
}

void CRecorderCore::ShowText(int camera, uint32_t device, std::string_view text,
                             std::string_view data, int lines) {
  if (CCameraChannel* channel = camera < channelCount() ? channelAt(camera) : nullptr)
    channel->ShowText(device, text, data, lines);
  UpdatePosText(camera, text.empty() && data.empty());
}

void CRecorderCore::ExpireTexts() {
  for (int c = 0; c < channelCount(); ++c) {
    CCameraChannel* channel = channelAt(c);
    if (channel != nullptr && channel->ExpireText()) UpdatePosText(c, true);
  }
}

}  // namespace recorder
