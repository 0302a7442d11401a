/*
 * Turns alarm events and speaker output changes into notice records and hands them to a queue, so
 * the caller does not wait for the receiving program. An event passes the mute masks first and
 * then, for the network server only, the server switch and a filter on its kind.
 */
#include "recorder/notice_sender.h"

#include "common/config/event_action.h"
#include "platform/win/winmsg.h"

using events::tagALARM_EVENT;

namespace recorder {

namespace records = dvr::records;

namespace {

constexpr int kSpeakerNotice = 7;

// A number outside 0 to 31 gives no bit, which avoids an undefined shift. Muting it changes
// nothing, and a sensor with such an index is never held back.
uint32_t BitOf(int n) { return n >= 0 && n < 32 ? 1u << n : 0; }

}  // namespace

void CNoticeSender::MuteCamera(int camera, bool mute) {
  if (mute) cameraMask_ |= BitOf(camera);
  else cameraMask_ &= ~BitOf(camera);
}

void CNoticeSender::MuteSensor(int sensor, bool mute) {
  if (mute) sensorMask_ |= BitOf(sensor);
  else sensorMask_ &= ~BitOf(sensor);
}

bool CNoticeSender::Passes(int kind, uint32_t cameraMask, int index) const {
  if (kind == dvr::config::EK_SENSOR) return (sensorMask_ & BitOf(index)) == 0;
  // One muted camera holds back the whole notice: with camera 2 muted, mask 0b0110 is stopped
  // although camera 1 is not muted. An empty mask passes.
  return (cameraMask_ & cameraMask) == 0;
}

void CNoticeSender::SendEventNotice(Target target, const tagALARM_EVENT& event) {
  if (!Passes(event.kind, event.cameraMask, event.index)) return;
  const bool toServer = target == Target::RemoteGate;
  if (toServer && !serverEnabled_) return;
  // Sensor and relay notices wait for the sensor poller and relay controller.
  if (toServer && (event.kind == dvr::config::EK_SENSOR || event.kind == 2)) return;
  tagEVENT_NOTICE notice;
  notice.kind = event.kind;
  notice.cameraMask = event.cameraMask;
  notice.index = event.index;
  notice.extra = 1;
  const auto bytes = win::RecordBytes(notice);
  queue_.Queue(toServer ? records::kServerTitle : records::kSpotRouterTitle,
               records::to_server::CDS_EVENT_NOTICE, bytes);
}

// The mute masks are not asked here; only the server switch in SendToServer can stop it.
void CNoticeSender::SendSpeakerNotice(int output, int state) {
  tagEVENT_NOTICE notice;
  notice.kind = kSpeakerNotice;
  notice.index = output;
  notice.extra = state;
  SendToServer(records::to_server::CDS_EVENT_NOTICE, win::RecordBytes(notice));
}

void CNoticeSender::SendToServer(uint32_t dwData, std::span<const std::byte> record) {
  if (!serverEnabled_) return;
  queue_.Queue(records::kServerTitle, dwData, record);
}

}  // namespace recorder
