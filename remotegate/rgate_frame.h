#pragma once
// The network server's hidden main frame, titled "RemoteGate": it owns the
// settings and the listeners, takes the records other programs send it,
// reports the main-port client list to the recorder every 10 seconds (the
// recorder's heartbeat of the server), shows the listening state in the
// notification area, and ends the server after RGATEKILL minutes without
// clients.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/shell/hidden_frame.h"
#include "remotegate/cms_client.h"
#include "common/records/program_records.h"
#include "remotegate/control_session.h"
#include "remotegate/reverse_audio_ring.h"
#include "remotegate/listener.h"
#include "remotegate/live_stream_server.h"
#include "remotegate/login_guard.h"
#include "remotegate/notice_sender.h"
#include "remotegate/server_context.h"
#include "remotegate/setup_service.h"
#include "remotegate/setup_session.h"
#include "remotegate/sibling_watcher.h"

namespace rgate {

class CCopyDataIntake;

struct FrameOptions {
  std::filesystem::path configFile;  // empty: halvane.dat of the system folder
  std::string bindAddress = "0.0.0.0";
  std::optional<int> mainPort;       // in place of NETPORT1 (0: any free port)
  std::optional<int> livePort;       // in place of NETPORT9 (0: any free port)
  std::optional<int> controlPort;    // in place of NETPORT2 (0: any free port)
  std::optional<int> audioPort;      // in place of NETPORT5 (0: any free port)
  std::optional<int> setupPort;      // in place of NETPORT3 (0: any free port)
  // How long a setup upload's declared data may take to arrive.
  uint32_t setupDataDeadlineMs = 120000;
  std::chrono::milliseconds clientListPeriod{10000};
  std::string recorderTitle = "Dvr";
  LoginGuardPolicy loginPolicy;
  std::optional<ListenerLimits> limits;  // in place of the settings' limits
  // In place of RGATEKILL minutes and the minute between later checks.
  std::optional<std::chrono::milliseconds> idleExitPeriod;
  // The sibling watcher's waits; the time the closing frame gives the
  // central stations its last report.
  CSiblingWatcher::Options watcher;
  std::chrono::milliseconds cmsClosingWait{5000};
  std::filesystem::path deviceFolder;  // empty: DV beside the program
};

class CRGateMainFrame : public shell::CHiddenFrame {
 public:
  static constexpr win::UINT kClientListTimer = 998;
  static constexpr win::UINT kRegistrationTimer = 999;
  static constexpr win::UINT kIdleExitTimer = 1001;
  // The notification-area icons.
  static constexpr int kIconListening = 129;
  static constexpr int kIconIdle = 130;
  static constexpr int kIconFailed = 132;

  // Takes a point-of-sale record for the central stations.
  using PosRecordSink = std::function<void(const std::vector<std::byte>& record)>;

  explicit CRGateMainFrame(FrameOptions options = {});
  ~CRGateMainFrame() override;

  // Loads the settings and, with remote access on, starts listening. False
  // when the title is taken (another server runs).
  bool Create();
  // Closes the frame from any thread.
  void Close();

  // True when the settings were loaded and the main port listens.
  bool IsServing() const { return mainListener_.IsRunning(); }
  int MainPort() const { return mainListener_.Port(); }
  int ControlPort() const { return controlListener_.Port(); }
  int AudioPort() const { return audioListener_.Port(); }
  int SetupPort() const { return setupListener_.Port(); }
  // What every logged-in main-port session of the address may do.
  AddressRights CommonRights(const std::string& address) {
    return mainListener_.CommonRights(address);
  }
  // Sends to every control client whose address has a logged-in main session.
  void PushToControlClients(const std::string& bytes);
  CLiveStreamServer& LiveServer() { return liveServer_; }
  CServerContext& Context() { return context_; }
  CListener& MainListener() { return mainListener_; }
  CNoticeSender& Notices() { return notices_; }
  // Built by Create.
  CCmsClient* CentralStations() { return cms_.get(); }
  void SetPosRecordSink(PosRecordSink sink) { posSink_ = std::move(sink); }
  // Waits until the records queued so far are handled.
  void FlushIntake();

  int TrayIconId() const { return icon_; }
  const std::string& TrayTip() const { return tip_; }

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;
  // Closing stops listening: every session ends before the program does.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Whether the record comes from the program that may send its kind: the
  // recorder's from the owner of the recorder's window, point-of-sale
  // records from the collector's.
  bool IsFromItsSender(const win::Message& message) const;
  void OnRecord(uint32_t kind, const std::vector<std::byte>& data);
  void OnEventNotice(const std::vector<std::byte>& data);
  void OnIoState(const std::vector<std::byte>& data);
  // A listener of `kind` started (up) or stopped listening; any thread.
  void ReportListenState(int kind, bool up);
  void OnListenState(int kind, bool up);
  void SendClientList();
  void StartListening();
  // Starts the listener of `kind` on `port`; a failure is reported.
  void StartPort(CListener& listener, int port, int kind, CListener::SessionFactory factory,
                 const ListenerLimits& limits);
  void OnCameraColor(const std::vector<std::byte>& data);
  // The notice's report to the central stations, by its kind.
  void ReportToStations(const dvr::records::tagEVENT_NOTICE& notice);
  // Each relay whose state the mask changes, to the central stations.
  void ReportRelayChanges(uint32_t relays);
  void StartCentralStations();
  void PushSpeakerStates();
  void SendAudioToClients(const std::string& packet);
  // The live-stream port beside the main port, with the main port's cap of
  // sessions an address.
  void StartLiveStream(const ListenerLimits& limits);
  // A port that could not be opened is named, with the reason, in the
  // server's log and on standard error.
  void ReportListenFailure(int port, const std::string& reason);
  void StopListening();
  void SetTray(int icon, const std::string& tip);

  FrameOptions options_;
  CServerContext context_;
  CListener mainListener_;
  CListener controlListener_;
  CListener audioListener_;
  CListener setupListener_;
  CSetupService setupService_{context_.settings.ConfigFile(), context_.recorder};
  SetupPortLinks setupLinks_{mainListener_, setupService_, options_.setupDataDeadlineMs};
  ControlPortLinks controlLinks_{context_, mainListener_,
                                 [this](const std::string& bytes) { PushToControlClients(bytes); },
                                 [this] { Close(); }};
  CLiveStreamServer liveServer_{context_.liveTickets};
  CNoticeSender notices_{context_.events, [this](const std::string& address,
                                                 const std::string& record) {
    return mainListener_.SendToEventClients(address, record.data(),
                                            static_cast<int>(record.size()));
  }};
  // Goes before the listeners it sends to.
  CReverseAudioRing audioRing_{[this](const std::string& packet) { SendAudioToClients(packet); }};
  std::unique_ptr<CCmsClient> cms_;
  std::unique_ptr<CSiblingWatcher> watcher_;
  uint32_t relayStates_ = 0;  // the relays on in the last I/O-state record
  std::unique_ptr<CCopyDataIntake> intake_;
  PosRecordSink posSink_;
  uint32_t listenMask_ = 0;  // bit 2^kind of each listener that listens
  uint32_t wantedMask_ = 0;  // the same bits of every listener started
  int icon_ = kIconIdle;
  std::string tip_;
};

}  // namespace rgate
