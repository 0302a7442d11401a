#include "recorder/notice_sender.h"

#include <algorithm>
#include <iterator>

#include "common/config/event_action.h"
#include "common/config/config_file.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "recorder/mail_expansion.h"
#include "platform/win/winmsg.h"

using events::tagALARM_EVENT;

namespace recorder {

namespace records = dvr::records;

namespace {

constexpr int kRelayNotice = 2;
constexpr int kSpeakerNotice = 7;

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
  return (cameraMask_ & cameraMask) == 0;
}

void CNoticeSender::SendEventNotice(Target target, const tagALARM_EVENT& event) {
  if (!Passes(event.kind, event.cameraMask, event.index)) return;
  const bool toServer = target == Target::RemoteGate;
  if (toServer && !serverEnabled_) return;
  tagEVENT_NOTICE notice;
  notice.kind = event.kind;
  notice.cameraMask = event.cameraMask;
  notice.index = event.index;
  notice.extra = 1;
  if (toServer && event.kind == dvr::config::EK_SENSOR && !FillIoStates(notice)) return;
  if (!toServer && io_ != nullptr) io_->GetRawInputs(notice.sensorStates);
  const auto bytes = win::RecordBytes(notice);
  queue_.Queue(toServer ? records::kServerTitle : records::kSpotRouterTitle,
               records::to_server::CDS_EVENT_NOTICE, bytes);
}

void CNoticeSender::SendSpeakerNotice(int output, int state) {
  tagEVENT_NOTICE notice;
  notice.kind = kSpeakerNotice;
  notice.index = output;
  notice.extra = state;
  SendToServer(records::to_server::CDS_EVENT_NOTICE, win::RecordBytes(notice));
}

void CNoticeSender::SendRelayNotice(int relay, int state) {
  tagEVENT_NOTICE notice;
  notice.kind = kRelayNotice;
  notice.index = relay;
  notice.extra = state;
  if (!Passes(notice.kind, 0, relay) || !serverEnabled_ || !FillIoStates(notice)) return;
  queue_.Queue(records::kServerTitle, records::to_server::CDS_IO_STATE, win::RecordBytes(notice));
}

bool CNoticeSender::FillIoStates(tagEVENT_NOTICE& notice) {
  if (io_ == nullptr) return false;
  io_->GetIoStates(notice.sensorStates, notice.relayStates);
  tagIO_STATE shared{};
  std::copy(std::begin(notice.sensorStates), std::end(notice.sensorStates), shared.sensors);
  std::copy(std::begin(notice.relayStates), std::end(notice.relayStates), shared.relays);
  SHF_WriteIOState(&shared);
  return true;
}

void CNoticeSender::SendToServer(uint32_t dwData, std::span<const std::byte> record) {
  if (!serverEnabled_) return;
  queue_.Queue(records::kServerTitle, dwData, record);
}

void CNoticeSender::QueueJob(uint32_t dwData, std::span<const std::byte> record) {
  queue_.Queue(records::kNotifierTitle, dwData, record, jobs_->ProgramPath(kNotifierProgram));
}

void CNoticeSender::SendPhoneJob(const dvr::config::tagACTION_PHONE& phone,
                                 const tagALARM_EVENT&) {
  if (jobs_ == nullptr || !jobs_->FindOrStart(kNotifierProgram, {})) return;
  const records::tagPHONE_NOTICE job = phone;
  QueueJob(records::to_notifier::CDS_PHONE_NOTICE, win::RecordBytes(job));
}

CNoticeSender::MailResult CNoticeSender::SendMailJob(const dvr::config::tagACTION_MAIL& mail,
                                                     const tagALARM_EVENT& event) {
  const dvr::config::tagMAIL_SETTINGS* account = jobs_ ? jobs_->MailAccount() : nullptr;
  if (account == nullptr || !jobs_->FindOrStart(kNotifierProgram, {})) return MailResult::NotSent;
  records::tagMAIL_NOTICE job{};
  job.account = *account;
  job.mail = mail;
  const int camera = events::FirstCamera(event.cameraMask);
  if (job.mail.attachImage != 0 && camera < 0) job.mail.attachImage = 0;
  if (job.mail.attachImage != 0) {
    const std::string path = jobs_->SaveSnapshot(camera, static_cast<long>(event.time)).string();
    if (path.empty() || path.size() >= sizeof job.snapshotPath) return MailResult::SnapshotFailed;
    dvr::config::CopyField(job.snapshotPath, path);
  }
  ExpandMailTexts(job.mail, MailValuesOf(event, jobs_->Address(),
                                         [this](int id) { return jobs_->SkinText(id); }));
  QueueJob(records::to_notifier::CDS_MAIL_NOTICE, win::RecordBytes(job));
  return MailResult::Sent;
}

int CNoticeSender::ShowPopup(int camera, int x, int y) {
  if (jobs_ == nullptr || camera < 0) return 0;
  const records::tagPOPUP_NOTICE popup{camera, jobs_->CameraKind(camera), x, y};
  if (!jobs_->FindOrStart(kWallDisplayProgram,
                          WallDisplayArguments(x, y, camera, popup.kind)))
    return 0;
  queue_.Queue(records::kWallDisplayTitle, static_cast<uint32_t>(camera), win::RecordBytes(popup));
  return 1;
}

}  // namespace recorder
