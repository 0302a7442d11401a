#pragma once
// The network server's hidden main frame, titled "RemoteGate": it owns the
// settings and the listeners, takes the records other programs send it,
// reports the main-port client list to the recorder every 10 seconds (the
// recorder's heartbeat of the server) and ends the server after RGATEKILL
// minutes without clients.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remotegate/frame_loop.h"
#include "remotegate/listener.h"
#include "remotegate/login_guard.h"
#include "remotegate/server_context.h"

namespace win {
class Endpoint;
struct Message;
}  // namespace win

namespace rgate {

class CCopyDataIntake;

struct FrameOptions {
  std::filesystem::path configFile;  // empty: halvane.dat of the system folder
  std::string bindAddress = "0.0.0.0";
  std::optional<int> mainPort;       // in place of NETPORT1 (0: any free port)
  std::chrono::milliseconds clientListPeriod{10000};
  std::string recorderTitle = "Dvr";
  LoginGuardPolicy loginPolicy;
  std::optional<ListenerLimits> limits;  // in place of the settings' limits
};

class CRGateMainFrame {
 public:
  static constexpr int kClientListTimer = 998;
  static constexpr int kIdleExitTimer = 1001;

  // Takes a point-of-sale record for the central stations.
  using PosRecordSink = std::function<void(const std::vector<std::byte>& record)>;

  explicit CRGateMainFrame(FrameOptions options = {});
  ~CRGateMainFrame();
  CRGateMainFrame(const CRGateMainFrame&) = delete;
  CRGateMainFrame& operator=(const CRGateMainFrame&) = delete;

  // Makes the window and, with remote access on, starts listening. False
  // when the window cannot be made (another one has the title). Call on the
  // thread that then calls Run.
  bool Create();
  // The message loop, until the frame is closed.
  void Run();
  // Closes the frame; any thread (and signal handlers).
  void Close() { loop_.Quit(); }

  // True when the settings were loaded and the main port listens.
  bool IsServing() const { return mainListener_.IsRunning(); }
  int MainPort() const { return mainListener_.Port(); }
  CServerContext& Context() { return context_; }
  CListener& MainListener() { return mainListener_; }
  void SetPosRecordSink(PosRecordSink sink) { posSink_ = std::move(sink); }
  // Waits until the records queued so far are handled.
  void FlushIntake();

 private:
  intptr_t OnMessage(const win::Message& message);
  void OnTimer(int id);
  void OnRecord(uint32_t kind, const std::vector<std::byte>& data);
  void SendClientList();
  void StartListening();
  void StopListening();

  FrameOptions options_;
  CServerContext context_;
  CListener mainListener_;
  CFrameLoop loop_;
  std::unique_ptr<win::Endpoint> window_;
  std::unique_ptr<CCopyDataIntake> intake_;
  PosRecordSink posSink_;
};

}  // namespace rgate
