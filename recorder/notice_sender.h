#pragma once
// CNoticeSender: the event notices for the network server ("RemoteGate")
// and the spot-monitor program ("SpotRouter"). Notices are queued, at most
// kQueueLimit (the oldest goes when full), and a thread of their own sends
// them (WM_COPYDATA, record 10; CWindowSendQueue), each only when its
// program's window exists; so a program that hangs delays only its notices,
// never the dispatcher or a capture thread. Phone and e-mail jobs are not
// served.
//
// The network server gets nothing while it is switched off (RemoteNetUse
// 0). Two masks hold notices back, kept across restarts: a camera's bit in
// the camera mask holds back the notices that name the camera, a sensor's
// bit in the sensor mask those of the sensor (kind 1). Sensor and relay
// notices (kinds 1 and 2) come with the sensor poller and the relay
// controller, which are absent (absent_parts.h): none is sent.

#include <atomic>
#include <cstdint>
#include <span>

#include "common/records/program_records.h"
#include "recorder/events/event_targets.h"
#include "recorder/window_send_queue.h"

namespace recorder {

using dvr::records::tagEVENT_NOTICE;

class CNoticeSender final : public events::INoticeSender {
 public:
  static constexpr size_t kQueueLimit = 256;
  static constexpr int kSendTimeoutMs = CWindowSendQueue::kSendTimeoutMs;

  CNoticeSender() = default;
  CNoticeSender(const CNoticeSender&) = delete;
  CNoticeSender& operator=(const CNoticeSender&) = delete;

  void SendEventNotice(Target target, const events::tagALARM_EVENT& event) override;
  // A speaker-out output's new state (kind 7) for the network server.
  void SendSpeakerNotice(int output, int state);
  // Any record for the network server (the colour reply), through the same
  // queue; nothing while the server is switched off.
  void SendToServer(uint32_t dwData, std::span<const std::byte> record);

  void SetServerEnabled(bool enabled) { serverEnabled_ = enabled; }
  void MuteCamera(int camera, bool mute);
  void MuteSensor(int sensor, bool mute);
  uint32_t cameraMask() const { return cameraMask_; }
  uint32_t sensorMask() const { return sensorMask_; }
  // Whether a notice of this kind, camera mask and index passes the masks.
  bool Passes(int kind, uint32_t cameraMask, int index) const;
  void SendPhoneJob(const dvr::config::tagACTION_PHONE&, const events::tagALARM_EVENT&) override {}
  MailResult SendMailJob(const dvr::config::tagACTION_MAIL&, const events::tagALARM_EVENT&) override {
    return MailResult::NotSent;
  }

  // Notices dropped because the queue was full.
  uint64_t dropped() const { return queue_.dropped(); }
  // Waits until the queue is empty (tests).
  void Flush() { queue_.Flush(); }

 private:

  std::atomic<bool> serverEnabled_{true};
  std::atomic<uint32_t> cameraMask_{0};
  std::atomic<uint32_t> sensorMask_{0};

  CWindowSendQueue queue_{kQueueLimit};
};

}  // namespace recorder
