/*
 * Adjusts sound frames and decides how often each is written. The expected counts go by the padded
 * length, so PadAudioFrame has to run before AudioCatchUp.
 */
#include "replay/export/export_audio.h"

#include <cstring>

namespace replay::exporting {

uint32_t AudioPadding(ExportFormat format, uint32_t length) {
  if (length == 0 || length % kPaddingUnit != 0) return 0;
  // 7,104 bytes are two units and grow by 8 for AVI or 260 otherwise. One unit becomes 3,556 or
  // 3,682, the lengths ExpectedAudioFrames looks for.
  return length / kPaddingUnit * (format == ExportFormat::kAvi ? 4 : 130);
}

bool PadAudioFrame(ExportFormat format, recstore::tagSAVEPARAM& header, std::span<uint8_t> data) {
  if (header.audio != 1) return true;
  const uint32_t length = header.dataLength;
  const uint32_t grow = AudioPadding(format, length);
  if (grow == 0) return true;
  // Comparing the length with the buffer first keeps the unsigned subtraction from wrapping.
  if (length > data.size() || grow > data.size() - length || grow > length) return false;
  std::memmove(data.data() + length, data.data() + length - grow, grow);
  header.dataLength += grow;
  header.totalLength += grow;
  return true;
}

int ExpectedAudioFrames(uint32_t length) {
  int expected = 0;
  if (length % 2000 == 0) expected = 80;
  if (length % 3556 == 0 || length % 3682 == 0) expected = 45;
  if (length % 2018 == 0) expected = 80;
  return expected;
}

int AudioCatchUp(ExportFormat format, const recstore::tagSAVEPARAM& header, CatchUpState& state) {
  if (header.audio != 1) return 0;
  const int second = header.time.wSecond;
  int extra = 0;
  if (second != state.windowSecond) {
    if (format != ExportFormat::kAvi && second == 0 && header.dataLength % 2000 == 0) extra = 1;
    if (second % 10 == 0) {
      const int shortfall = ExpectedAudioFrames(header.dataLength) - state.windowCount;
      // The run's first short window adds no copies. From the second on, 78 frames where 80 are
      // expected give 2 extra, while a gap above 3 gives none.
      if (shortfall > 0 && ++state.shortfallWindows >= 2) extra = shortfall > 3 ? 0 : shortfall;
      state.windowCount = 0;
      state.windowSecond = second;
    }
  }
  // The frame itself counts towards the window now open; its extra copies do not.
  ++state.windowCount;
  return extra;
}

std::optional<win::SYSTEMTIME> NextCopyTime(const win::SYSTEMTIME& time) {
  win::SYSTEMTIME next = time;
  if (++next.wMilliseconds > 999) {
    next.wMilliseconds = 0;
    if (++next.wSecond > 59) return std::nullopt;
  }
  return next;
}

}  // namespace replay::exporting
