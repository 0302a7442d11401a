#include "remotegate/rgate_frame.h"

#include <ctime>

#include "common/config/config_file.h"
#include "platform/win/winmsg.h"
#include "remotegate/copydata_intake.h"
#include "remotegate/main_session.h"
#include "remotegate/rgate_records.h"

namespace rgate {
namespace {
constexpr size_t kClientListBytes = 4096;
constexpr std::chrono::milliseconds kIdleExitRecheck{60000};
}  // namespace

CRGateMainFrame::CRGateMainFrame(FrameOptions options)
    : options_(std::move(options)),
      context_(options_.configFile.empty() ? dvr::config::ConfigFilePath() : options_.configFile,
               options_.recorderTitle, options_.loginPolicy) {}

CRGateMainFrame::~CRGateMainFrame() {
  StopListening();
  intake_.reset();
  window_.reset();
}

bool CRGateMainFrame::Create() {
  window_ = std::make_unique<win::Endpoint>(
      kServerTitle, [this](const win::Message& message) { return OnMessage(message); });
  if (!window_->IsValid()) return false;
  intake_ = std::make_unique<CCopyDataIntake>(
      [this](uint32_t kind, const std::vector<std::byte>& data) { OnRecord(kind, data); });
  // With remote access off the frame stays idle: no port is opened.
  if (!context_.settings.Load()) return true;
  StartListening();
  const int idleExit = context_.settings.GetIdleExitMinutes();
  if (idleExit >= 1) loop_.SetTimer(kIdleExitTimer, std::chrono::minutes(idleExit));
  return true;
}

void CRGateMainFrame::Run() {
  if (window_) loop_.Run(*window_, [this](int id) { OnTimer(id); });
}

void CRGateMainFrame::FlushIntake() {
  if (intake_) intake_->Flush();
}

void CRGateMainFrame::StartListening() {
  const CNetSettings& settings = context_.settings;
  ListenerLimits limits{static_cast<size_t>(settings.GetMaxSessions()),
                        static_cast<size_t>(settings.GetMaxSessionsPerAddress())};
  if (options_.limits) limits = *options_.limits;
  mainListener_.Start(
      options_.mainPort.value_or(settings.GetPort(0)), 0,
      [this](CSessionList& owner) { return std::make_unique<CMainSession>(owner, context_); },
      nullptr, settings.ConfigFile(), limits, options_.bindAddress);
  loop_.SetTimer(kClientListTimer, options_.clientListPeriod);
}

void CRGateMainFrame::StopListening() {
  loop_.KillTimer(kClientListTimer);
  mainListener_.Stop();
}

intptr_t CRGateMainFrame::OnMessage(const win::Message& message) {
  switch (message.message) {
    case win::WM_COPYDATA:
      intake_->Queue(static_cast<uint32_t>(message.dwData), message.data);
      break;
    case win::WM_CLOSE:
      Close();
      break;
    default:
      break;
  }
  return 0;
}

void CRGateMainFrame::OnTimer(int id) {
  switch (id) {
    case kClientListTimer:
      SendClientList();
      break;
    case kIdleExitTimer:
      loop_.KillTimer(kIdleExitTimer);
      if (mainListener_.Count() == 0)
        Close();
      else
        loop_.SetTimer(kIdleExitTimer, kIdleExitRecheck);
      break;
    default:
      break;
  }
}

void CRGateMainFrame::SendClientList() {
  std::string list;
  mainListener_.GetPeerList(list, kClientListBytes);
  context_.recorder.SendRecord(CDS_CLIENT_LIST, list);
}

void CRGateMainFrame::OnRecord(uint32_t kind, const std::vector<std::byte>& data) {
  switch (kind) {
    case CDS_EVENT_NOTICE:
      context_.settings.SetLastEventTime(std::time(nullptr));
      break;
    case CDS_POS_RECORD:
      if (data.size() == kPosRecordBytes && posSink_) posSink_(data);
      break;
    default:
      break;  // the other records are taken by the services that use them
  }
}

}  // namespace rgate
