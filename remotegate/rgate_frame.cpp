/*
 * Runs the server from one hidden window. Create loads the settings and opens the ports; after
 * that timers, copied records and listener callbacks drive the frame. A WM_COPYDATA record is
 * checked for its sender, queued in the intake and handed to OnRecord, which passes it to the
 * control clients, the audio ring, the central stations or the notice sender. Listener states are
 * posted to the frame's thread before they touch the masks and the tray. Closing reports the end
 * to the central stations first and then stops the ports.
 */
#include "remotegate/rgate_frame.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/config/config_file.h"
#include "remotegate/audio_session.h"
#include "common/local_ip.h"
#include "remotegate/copydata_intake.h"
#include "remotegate/disk_place.h"
#include "remotegate/main_session.h"
#include "remotegate/server_log.h"
#include "common/records/rgate_records.h"

namespace rgate {
namespace {

constexpr size_t kClientListBytes = 4096;
using dvr::records::tagEVENT_NOTICE;
constexpr const char* kCollectorTitle = "Collector";
constexpr int kNoticeKindIoState = 2;
constexpr int kNoticeKindIo = 6;  // how the notifier takes an I/O state
constexpr int kNoticeKindSpeaker = 7;
constexpr int kNoticeKindMotion = 0;
constexpr int kNoticeKindSensor = 1;
constexpr int kNoticeKindDisk = 4;
// Equal to kNoticeKindIo, yet the two do not meet in ReportToStations: OnIoState gives its notice
// to the notice sender and does not pass through there.
constexpr int kNoticeKindVideoLoss = 6;  // extra non-zero: raised
constexpr int kNoticeKindDiskWarning = 10;
// The state codes the central stations hear besides the watcher's.
constexpr uint8_t kStateStarted = 2;
constexpr uint8_t kStateEnding = 3;
constexpr uint8_t kStateDiskWarning = 11;
constexpr win::UINT kIdleExitRecheckMs = 60000;

// The tray icons: a dot, green while listening, grey while idle, red when a
// port could not be opened.
QColor TrayColour(int id) {
  return id == CRGateMainFrame::kIconListening ? QColor(40, 160, 60)
         : id == CRGateMainFrame::kIconFailed  ? QColor(200, 40, 40)
                                               : QColor(140, 140, 140);
}

}  // namespace

CRGateMainFrame::CRGateMainFrame(FrameOptions options)
    : CHiddenFrame(kServerTitle),
      options_(std::move(options)),
      context_(options_.configFile.empty() ? dvr::config::ConfigFilePath() : options_.configFile,
               options_.recorderTitle, options_.loginPolicy) {
  // The recorder's audio of the old mode must not reach the clients of the new.
  context_.onAudioModeChange = [this] { audioRing_.Reset(); };
  if (!options_.deviceFolder.empty()) context_.deviceFolder = options_.deviceFolder;
}

// Repeats the stops for a frame destroyed without a close event. The intake goes before the notice
// sender because its record handlers queue notices.
CRGateMainFrame::~CRGateMainFrame() {
  StopListening();
  if (watcher_) watcher_->Stop();
  intake_.reset();
  notices_.Stop();
}

bool CRGateMainFrame::Create() {
  if (!IsRegistered()) return false;
  ShowTrayWithExit();
  SetTray(kIconIdle, "Idle...");
  // Comes before the intake, since the record handlers use cms_ without a null check. It needs
  // only the path of the settings file, so it can run before Load.
  StartCentralStations();
  intake_ = std::make_unique<CCopyDataIntake>(
      [this](uint32_t kind, const std::vector<std::byte>& data) { OnRecord(kind, data); });
  // With remote access off the frame stays idle: no port is opened.
  const bool remoteAccess = context_.settings.Load();
  // Reported before the remote-access test, so problems in the settings are logged for an idle
  // server too.
  for (const std::string& line : context_.settings.Problems().Lines()) {
    AppendServerLog("Settings", line);
    std::fprintf(stderr, "RemoteGate: %s\n", line.c_str());
  }
  if (!remoteAccess) {
    std::fprintf(stderr, "RemoteGate: up, idle: RemoteNetUse is 0 in %s, no port is open\n",
                 context_.settings.ConfigFile().c_str());
    return true;
  }
  StartListening();
  cms_->ReportDvrState(kStateStarted);
  notices_.Start(context_.settings.GetNotify());
  // The first registration runs one second after the start; OnTimer then sets the timer again with
  // the interval from the settings.
  constexpr win::UINT kFirstRegistrationMs = 1000;
  if (context_.settings.IsServerUse()) SetTimer(kRegistrationTimer, kFirstRegistrationMs);
  // Below 1 the server does not end by itself. A value of 5 gives a first check after 300,000 ms,
  // unless idleExitPeriod replaces it.
  const int idleExit = context_.settings.GetIdleExitMinutes();
  if (idleExit >= 1)
    SetTimer(kIdleExitTimer, options_.idleExitPeriod
                                 ? static_cast<win::UINT>(options_.idleExitPeriod->count())
                                 : static_cast<win::UINT>(idleExit) * 60000u);
  return true;
}

void CRGateMainFrame::StartCentralStations() {
  CCmsClient::Options cms;
  cms.settings = ReadCmsSettings(context_.settings.ConfigFile());
  char address[dvr::kLocalIPTextSize] = {};
  if (dvr::GetLocalIPText(address)) cms.localAddress = address;
  cms.serial = MachineSerialText();
  cms.log = [](const std::string& line) { AppendServerLog("CMS", line); };
  cms_ = std::make_unique<CCmsClient>(std::move(cms));
  // Built after cms_, which its callback uses. Codes that arrive while the client is not running
  // are dropped.
  watcher_ = std::make_unique<CSiblingWatcher>(
      [this](int code) {
        if (cms_->IsRunning()) cms_->ReportDvrState(static_cast<uint8_t>(code));
      },
      options_.watcher);
  watcher_->Start();
}

// The watcher stops before the ending state is reported, so that its own codes do not follow that
// report. WaitIdle then gives the report up to cmsClosingWait (5 seconds by default) to go out
// before the ports close.
void CRGateMainFrame::closeEvent(QCloseEvent* event) {
  if (watcher_) watcher_->Stop();
  if (cms_ && cms_->IsEnabled() && cms_->IsRunning()) {
    cms_->ReportDvrState(kStateEnding);
    cms_->WaitIdle(static_cast<int>(options_.cmsClosingWait.count()));
  }
  StopListening();
  notices_.Stop();
  CHiddenFrame::closeEvent(event);
}

void CRGateMainFrame::Close() {
  // Queued, not called directly: the control links hand this function to sessions, and close()
  // stops the very listener such a session belongs to.
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void CRGateMainFrame::FlushIntake() {
  if (intake_) intake_->Flush();
}

void CRGateMainFrame::SetTray(int icon, const std::string& tip) {
  // Both are kept so that StartListening can change the tip under the current icon. The tray gets
  // at most 63 bytes of the tip, while TrayTip returns it whole.
  icon_ = icon;
  tip_ = tip;
  SetTrayState(DotIcon(TrayColour(icon)), QString::fromStdString(tip.substr(0, 63)));
}

// Opens the ports with one set of limits for all of them. A kind is both the index of its port in
// the settings and its bit number in the listen masks, so the values must stay distinct and below
// 32. A port that fails to open does not keep the others from starting.
void CRGateMainFrame::StartListening() {
  const CNetSettings& settings = context_.settings;
  ListenerLimits limits{static_cast<size_t>(settings.GetMaxSessions()),
                        static_cast<size_t>(settings.GetMaxSessionsPerAddress())};
  if (options_.limits) limits = *options_.limits;
  SetTray(icon_, "Trying to listen ... ");
  constexpr int kMainKind = 0;
  constexpr int kControlKind = 1;
  StartPort(mainListener_, options_.mainPort.value_or(settings.GetPort(0)), kMainKind,
            [this](CSessionList& owner) { return std::make_unique<CMainSession>(owner, context_); },
            limits);
  StartPort(controlListener_, options_.controlPort.value_or(settings.GetPort(1)), kControlKind,
            [this](CSessionList& owner) {
              return std::make_unique<CControlSession>(owner, controlLinks_);
            },
            limits);
  constexpr int kSetupKind = 2;
  StartPort(setupListener_, options_.setupPort.value_or(settings.GetPort(2)), kSetupKind,
            [this](CSessionList& owner) {
              return std::make_unique<CSetupSession>(owner, setupLinks_);
            },
            limits);
  constexpr int kAudioKind = 4;
  // With sound off the audio kind is not wanted, so the tray can show "Listening" without that
  // port.
  if (settings.IsSoundUse())
    StartPort(audioListener_, options_.audioPort.value_or(settings.GetPort(4)), kAudioKind,
              [this](CSessionList& owner) {
                return std::make_unique<CAudioSession>(owner, context_, mainListener_);
              },
              limits);
  StartLiveStream(limits);
  SetTimer(kClientListTimer, static_cast<win::UINT>(options_.clientListPeriod.count()));
}

void CRGateMainFrame::StartPort(CListener& listener, int port, int kind,
                                CListener::SessionFactory factory, const ListenerLimits& limits) {
  // Set before Start and kept when Start fails: the wanted bit that is then missing from
  // listenMask_ keeps the tray from showing "Listening".
  wantedMask_ |= 1u << kind;
  if (!listener.Start(
          port, kind, std::move(factory),
          [this](int k, int up) { ReportListenState(k, up != 0); },
          context_.settings.ConfigFile(), limits, options_.bindAddress))
    ReportListenFailure(port, listener.Failure());
}

void CRGateMainFrame::PushToControlClients(const std::string& bytes) {
  controlListener_.SendWhere(
      [this](CClientSock& s) { return mainListener_.CommonRights(s.GetPeerAddress()).loggedIn; },
      bytes.data(), static_cast<int>(bytes.size()));
}

void CRGateMainFrame::SendAudioToClients(const std::string& packet) {
  audioListener_.SendWhere(
      [this](CClientSock& s) {
        // The class mask must equal kAudioClass exactly; a session with another mask gets no
        // audio, even from a logged-in address.
        return s.ClassMask() == kAudioClass &&
               mainListener_.CommonRights(s.GetPeerAddress()).loggedIn;
      },
      packet.data(), static_cast<int>(packet.size()));
}

void CRGateMainFrame::ReportListenFailure(int port, const std::string& reason) {
  const std::string text = "cannot listen on port " + std::to_string(port) + ": " + reason;
  AppendServerLog("Listen", text);
  std::fprintf(stderr, "RemoteGate: %s\n", text.c_str());
}

// This port has no bit in the listen masks, so a failure here reaches the log and standard error
// but does not turn the tray icon red.
void CRGateMainFrame::StartLiveStream(const ListenerLimits& limits) {
  const CNetSettings& settings = context_.settings;
  LiveStreamOptions live;
  live.port = options_.livePort.value_or(settings.GetPort(8));
  live.bindAddress = options_.bindAddress;
  live.configFile = settings.ConfigFile();
  live.maxPerAddress = static_cast<int>(limits.sessionsPerAddress);
  live.modemSpeed = settings.GetModemSpeed();
  if (!liveServer_.Start(live)) ReportListenFailure(live.port, liveServer_.Failure());
}

// The main listener stops last because the sessions of the audio, setup and control ports were
// built with links to it. Clearing wantedMask_ makes OnListenState ignore reports still in the
// queue, which would otherwise repaint the idle icon.
void CRGateMainFrame::StopListening() {
  KillTimer(kClientListTimer);
  liveServer_.Stop();
  audioListener_.Stop();
  setupListener_.Stop();
  controlListener_.Stop();
  mainListener_.Stop();
  wantedMask_ = 0;
  listenMask_ = 0;
  SetTray(kIconIdle, "Idle ...");
}

void CRGateMainFrame::ReportListenState(int kind, bool up) {
  // Listeners may call this from their own threads; the queued call moves the change to the
  // frame's thread, so the masks need no lock.
  QMetaObject::invokeMethod(this, [this, kind, up] { OnListenState(kind, up); },
                            Qt::QueuedConnection);
}

void CRGateMainFrame::OnListenState(int kind, bool up) {
  if (wantedMask_ == 0) return;  // reported after the stop
  const uint32_t bit = 1u << kind;
  // Example: with the main, control and setup ports wanted the mask is 1 + 2 + 4 = 7, and with
  // audio (kind 4) 23. While only kinds 0 and 1 are up, 3 & 7 is not 7 and the icon is red; when
  // kind 2 reports, it turns green.
  listenMask_ = up ? listenMask_ | bit : listenMask_ & ~bit;
  if ((listenMask_ & wantedMask_) == wantedMask_)
    SetTray(kIconListening, "Listening");
  else
    SetTray(kIconFailed, "Fail to listen");
  if (up && kind == 0) {
    std::fprintf(stderr, "RemoteGate: up, listening on %s port %d (main port)\n",
                 options_.bindAddress.c_str(), mainListener_.Port());
  }
}

// A record from the wrong sender is dropped, and the answer is 0 either way, so the sender cannot
// tell the difference.
win::LRESULT CRGateMainFrame::OnMessage(const win::Message& message) {
  if (message.message == win::WM_COPYDATA) {
    if (intake_ && IsFromItsSender(message))
      intake_->Queue(static_cast<uint32_t>(message.dwData), message.data);
    return 0;
  }
  return CHiddenFrame::OnMessage(message);
}

void CRGateMainFrame::OnTimer(win::UINT id) {
  switch (id) {
    case kClientListTimer:
      SendClientList();
      break;
    case kRegistrationTimer:
      // Killed and set again on each run, because the interval is read anew from the settings; an
      // interval of 0 ends the registrations.
      KillTimer(kRegistrationTimer);
      notices_.QueueRegistration();
      if (const uint32_t period = context_.settings.GetServerCheckInterval(); period > 0)
        SetTimer(kRegistrationTimer, period);
      break;
    case kIdleExitTimer:
      KillTimer(kIdleExitTimer);
      // Sessions of the main port alone keep the server up; control, setup, audio and live-stream
      // clients do not count. When one is connected the next check comes a minute later, not after
      // the full idle time again.
      if (mainListener_.Count() == 0)
        close();
      else
        SetTimer(kIdleExitTimer, options_.idleExitPeriod
                                     ? static_cast<win::UINT>(options_.idleExitPeriod->count())
                                     : kIdleExitRecheckMs);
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

bool CRGateMainFrame::IsFromItsSender(const win::Message& message) const {
  switch (message.dwData) {
    case CDS_AUDIO_IN:
    case CDS_CAMERA_COLOR:
    case CDS_IO_STATE:
    case CDS_EVENT_NOTICE:
      return win::IsFromWindow(message, options_.recorderTitle);
    case CDS_POS_RECORD:
      return win::IsFromWindow(message, kCollectorTitle);
    default:
      return true;  // no effect
  }
}

// The record must have exactly the structure's size, as its bytes are copied straight into it. A
// notice of any kind sets the last event time and is queued, including kinds that ReportToStations
// ignores.
void CRGateMainFrame::OnEventNotice(const std::vector<std::byte>& data) {
  tagEVENT_NOTICE notice;
  if (data.size() != sizeof notice) return;
  std::memcpy(&notice, data.data(), sizeof notice);
  if (notice.kind == kNoticeKindSpeaker) PushSpeakerStates();
  ReportToStations(notice);
  context_.settings.SetLastEventTime(std::time(nullptr));
  (void)notices_.QueueNotice(notice);  // a full queue drops it
}

void CRGateMainFrame::OnIoState(const std::vector<std::byte>& data) {
  tagEVENT_NOTICE notice;
  if (data.size() != sizeof notice) return;
  std::memcpy(&notice, data.data(), sizeof notice);
  if (notice.kind != kNoticeKindIoState) return;
  // One bit for each input: sensors 0 and 3 on give masks[0] = 9. The first mask holds 32 sensors,
  // the second 16 relays in its low half.
  uint32_t masks[2] = {0, 0};
  for (int i = 0; i < 32; ++i)
    if (notice.sensorStates[i]) masks[0] |= 1u << i;
  for (int i = 0; i < 16; ++i)
    if (notice.relayStates[i]) masks[1] |= 1u << i;
  std::string di = "DI";
  di.append(reinterpret_cast<const char*>(masks), sizeof masks);
  // Sent for every I/O record, changed or not: "DI" and two 4-byte masks, 10 bytes in all. The
  // central stations get only the relay changes.
  PushToControlClients(di);
  notice.kind = kNoticeKindIo;
  context_.settings.SetLastEventTime(std::time(nullptr));
  (void)notices_.QueueNotice(notice);
  ReportRelayChanges(masks[1]);
}

void CRGateMainFrame::ReportToStations(const tagEVENT_NOTICE& notice) {
  switch (notice.kind) {
    case kNoticeKindDiskWarning:
      cms_->ReportDvrState(kStateDiskWarning);
      break;
    case kNoticeKindDisk:
      // No disk report is made when the current place cannot be read.
      if (uint32_t volume = 0, drive = 0; ReadCurrentDiskPlace(&volume, &drive))
        cms_->ReportDisk(volume, drive);
      break;
    case kNoticeKindMotion:
      cms_->ReportVideoEvent(CmsReport::kMotion, notice.cameraMask);
      break;
    case kNoticeKindVideoLoss:
      if (notice.extra != 0) cms_->ReportVideoEvent(CmsReport::kVideoLoss, notice.cameraMask);
      break;
    case kNoticeKindSensor:
      // The range test keeps the shift within the 32 bits of the mask.
      if (notice.index >= 0 && notice.index < 32)
        cms_->ReportSensor(notice.cameraMask, 1u << notice.index);
      break;
    default:
      break;
  }
}

// The exclusive-or with the last mask finds the changes, and relayStates_ starts at 0, so the
// first record reports just the relays that are on. Example: from 1 to 5 the changed bit is 4, and
// the highest relay on at or below it is 4. Back from 5 to 1 the changed bit is 4 again, but the
// highest one still on is 1.
void CRGateMainFrame::ReportRelayChanges(uint32_t relays) {
  const uint32_t changed = relays ^ relayStates_;
  relayStates_ = relays;
  for (int position = 0; position < 32; ++position) {
    const uint32_t bit = 1u << position;
    if (!(changed & bit)) continue;
    // The highest relay at or below the position that is on now.
    const uint32_t onBelow = relays & (bit | (bit - 1));
    // The zero test is needed because __builtin_clz is undefined for 0; with no relay on at or
    // below the position the value is 0.
    const uint32_t highest = onBelow ? 1u << (31 - __builtin_clz(onBelow)) : 0;
    cms_->ReportRelay(bit, highest);
  }
}

void CRGateMainFrame::PushSpeakerStates() {
  uint8_t states[16];
  context_.settings.ReadSpeakerStates(states);
  std::string as = "AS";
  as.append(reinterpret_cast<const char*>(states), sizeof states);
  PushToControlClients(as);
}

void CRGateMainFrame::OnCameraColor(const std::vector<std::byte>& data) {
  dvr::records::tagCAMERA_COLOR color;
  if (data.size() != sizeof color) return;
  std::memcpy(&color, data.data(), sizeof color);
  char text[64];
  // Camera 3 with 128 for all four values gives "CA03128128128128", the 16 characters sent below.
  // The remainder keeps the camera number to two digits.
  std::snprintf(text, sizeof text, "CA%02u%03u%03u%03u%03u", color.camera % 100u,
                unsigned{color.brightness}, unsigned{color.contrast}, unsigned{color.saturation},
                unsigned{color.hue});
  PushToControlClients(std::string(text, 16));
}

// Takes the records that the intake has queued. Each handler checks the size of its own record and
// drops one that does not fit.
void CRGateMainFrame::OnRecord(uint32_t kind, const std::vector<std::byte>& data) {
  switch (kind) {
    case CDS_EVENT_NOTICE:
      OnEventNotice(data);
      break;
    case CDS_IO_STATE:
      OnIoState(data);
      break;
    case CDS_CAMERA_COLOR:
      OnCameraColor(data);
      break;
    case CDS_AUDIO_IN:
      (void)audioRing_.Put(data.data(), data.size());  // above 5,120 bytes: ignored
      break;
    case CDS_POS_RECORD:
      if (data.size() != kPosRecordBytes) break;
      // The bytes go to the central stations unchanged; the sink is optional and gets the same
      // record afterwards.
      cms_->ReportPos(std::string(reinterpret_cast<const char*>(data.data()), data.size()));
      if (posSink_) posSink_(data);
      break;
    default:
      break;  // the other records are taken by the services that use them
  }
}

}  // namespace rgate
