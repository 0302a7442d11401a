/*
 * Turns the bytes of one text-link message into calls on the ITextLinkTarget. OnTextLink checks
 * the lengths, copies out the record and picks Show, OpenReplay or Clear by its kind. These walk
 * the cameras up to Cameras() and keep nothing between records.
 */
#include "recorder/text_link.h"

#include <algorithm>
#include <cstring>

#include "common/records/program_arguments.h"

namespace recorder {

// Bounds each index into the record's camera arrays: a channel count of 40 gives 32, a negative
// one 0.
int CTextLink::Cameras() const { return std::clamp(target_.channelCount(), 0, kMaxCameras); }

int CTextLink::OnTextLink(std::span<const std::byte> bytes) {
  tagTEXT_LINK_RECORD record;
  if (bytes.size() < sizeof record) return 0;
  // Copied because the bytes need not be aligned for the record.
  std::memcpy(&record, bytes.data(), sizeof record);
  // The size check above keeps this subtraction from wrapping. With 10 bytes after the record, a
  // dataLength of 11 is refused; surplus bytes are ignored.
  if (record.dataLength > bytes.size() - sizeof record) return 0;
  const auto data = bytes.subspan(sizeof record, record.dataLength);
  switch (record.kind) {
    case 1:
      Show(record, data);
      break;
    case 2:
      OpenReplay(record);
      break;
    case 4:
      Clear(record);
      break;
    default:  // 3: no action
      break;
  }
  return 1;
}

void CTextLink::Show(const tagTEXT_LINK_RECORD& record, std::span<const std::byte> data) {
  // A text that fills its field has no terminating zero.
  const std::string_view text(record.text, strnlen(record.text, sizeof record.text));
  for (int camera = 0; camera < Cameras(); ++camera) {
    if (record.cameraFlags[camera] != 1) continue;
    target_.ShowText(camera, record.device, text, data, record.lines);
    if (record.showFull != 0) target_.ShowCameraAlone(camera);
    if (record.eventCode > 0) target_.RaiseTextEvent(camera, record.device, record.eventCode);
  }
  // Presets are stored plus one, with 0 for none: 5 goes to preset 4, whether or not the camera is
  // flagged.
  for (int camera = 0; camera < Cameras(); ++camera) {
    if (record.presets[camera] != 0) target_.GoToPreset(camera, record.presets[camera] - 1);
  }
  for (int relay = 0; relay < kLinkRelays; ++relay) {
    if (record.relays[relay] != 0) target_.SetRelay(relay, true);
  }
}

void CTextLink::Clear(const tagTEXT_LINK_RECORD& record) {
  for (int camera = 0; camera < Cameras(); ++camera) {
    if (record.cameraFlags[camera] == 1) target_.ShowText(camera, 0, {}, {}, 0);
  }
}

void CTextLink::OpenReplay(const tagTEXT_LINK_RECORD& record) {
  int camera = 0;
  while (camera < Cameras() && record.cameraFlags[camera] == 0) ++camera;
  if (camera == Cameras()) return;
  const auto jump = dvr::records::JumpText({record.time[0], record.time[1], record.time[2],
                                            record.time[3], record.time[4], record.time[5], camera});
  if (!jump || target_.SendJump(*jump)) return;
  target_.StartReplay(dvr::records::ReplayArguments({.jump = *jump, .user = target_.SearchingUser()}));
}

}  // namespace recorder
