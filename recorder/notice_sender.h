#pragma once
// CNoticeSender: the event notices for the network server ("RemoteGate")
// and the spot-monitor program ("SpotRouter"). Notices are queued, at most
// kQueueLimit (the oldest goes when full), and a thread of their own sends
// them (WM_COPYDATA, record 10; CWindowSendQueue), each only when its
// program's window exists; so a program that hangs delays only its notices,
// never the dispatcher or a capture thread. Phone and e-mail jobs are not
// served for the program that dials and mails (see INoticeJobs), and the
// wall display's popups.
//
// The network server gets nothing while it is switched off (RemoteNetUse
// 0). Two masks hold notices back, kept across restarts: a camera's bit in
// the camera mask holds back the notices that name the camera, a sensor's
// bit in the sensor mask those of the sensor (kind 1). Sensor and relay
// notices (kinds 1 and 2) carry the sensor and relay states of the I/O
// source and are sent only while one is set; the states also go to the
// shared feed while the server is switched on.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/records/program_records.h"
#include "recorder/events/event_targets.h"
#include "recorder/sibling_programs.h"
#include "recorder/window_send_queue.h"

namespace recorder {

using dvr::records::tagEVENT_NOTICE;

// The sensor and relay states the I/O notices carry (user-interface thread).
class IIoStates {
 public:
  virtual ~IIoStates() = default;
  // Per sensor 1 while active; per relay 1 while on.
  virtual void GetIoStates(uint8_t sensors[32], uint8_t relays[16]) const = 0;
  // The last raw value read per sensor input.
  virtual void GetRawInputs(uint8_t inputs[32]) const = 0;
};

// What the phone and e-mail jobs and the popups need of the recorder
// (user-interface thread).
class INoticeJobs {
 public:
  virtual ~INoticeJobs() = default;
  // Finds the program's window or starts the program (then looks once
  // more); true when the window is there.
  virtual bool FindOrStart(const SiblingProgram& program,
                           const std::vector<std::string>& arguments) = 0;
  // The program's file in the program folder.
  virtual std::filesystem::path ProgramPath(const SiblingProgram& program) const = 0;
  // The system's mail account; null while the system's UseEmail is off.
  virtual const dvr::config::tagMAIL_SETTINGS* MailAccount() const = 0;
  // The camera's current picture as a JPEG file; empty when there is none.
  virtual std::filesystem::path SaveSnapshot(int camera, long number) = 0;
  // $$3 and the kind names of $$1.
  virtual std::string Address() const = 0;
  virtual std::string SkinText(int id) const = 0;
  // 1 a board camera, 0 a network camera, -1 beyond the channels.
  virtual int CameraKind(int camera) const = 0;
};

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
  // A relay's new state (kind 2, record 5) for the network server.
  void SendRelayNotice(int relay, int state);
  // Null: no sensor or relay notice is sent.
  void SetIoStates(const IIoStates* io) { io_ = io; }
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
  // Null: no job and no popup is sent.
  void SetJobs(INoticeJobs* jobs) { jobs_ = jobs; }
  void SendPhoneJob(const dvr::config::tagACTION_PHONE& phone,
                    const events::tagALARM_EVENT& event) override;
  // An event without a camera sends its mail without a picture.
  MailResult SendMailJob(const dvr::config::tagACTION_MAIL& mail,
                         const events::tagALARM_EVENT& event) override;
  // The camera on the wall display at x, y; 0 when the program is not there.
  int ShowPopup(int camera, int x, int y);

  // Notices dropped because the queue was full.
  uint64_t dropped() const { return queue_.dropped(); }
  // Waits until the queue is empty (tests).
  void Flush() { queue_.Flush(); }

 private:
  // The I/O states into the notice and the shared feed; false without a
  // source.
  bool FillIoStates(tagEVENT_NOTICE& notice);

  // Queues a job for the Notifier of the program folder.
  void QueueJob(uint32_t dwData, std::span<const std::byte> record);

  const IIoStates* io_ = nullptr;
  INoticeJobs* jobs_ = nullptr;
  std::atomic<bool> serverEnabled_{true};
  std::atomic<uint32_t> cameraMask_{0};
  std::atomic<uint32_t> sensorMask_{0};

  CWindowSendQueue queue_{kQueueLimit};
};

}  // namespace recorder
