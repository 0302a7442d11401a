#pragma once
// CMainFrame: the capture program's hidden frame, titled "Collector" (the
// recorder finds it by that title and closes it with WM_CLOSE). It reads the
// device table when it is made; five seconds later (timer 7002, once) it
// opens the devices, connects the text link to the recorder and starts the
// text database writer, then shows the start's state in the notification
// area (tray_status.h). Timer 7001 polls the polled-protocol devices, 7003
// the DK1835 controllers, 7004 retries a lost text link.
//
// WM_REOPEN_SERIAL (0x22AB) comes from the device setup program (the window
// "PeripheralWizard") and no one else: lParam the 1-based COM record, wParam
// 0 closes its port, else opens it again with the record's current
// settings; 1 when the record exists with a device type, else 0. The
// in-process messages of the serial writes and the polled frames are never
// taken from outside. The tray menu's "Setup" starts PeripheralWizard of the
// program folder when it is there; "E&xit" ends the program.

#include <QCloseEvent>
#include <filesystem>
#include <memory>
#include <string>

#include "collector/capture.h"
#include "collector/text_db_writer.h"
#include "collector/tray_status.h"
#include "common/shell/hidden_frame.h"

namespace collector {

inline constexpr const char* kCollectorTitle = "Collector";
inline constexpr const char* kSetupProgramTitle = "PeripheralWizard";
inline constexpr win::UINT WM_REOPEN_SERIAL = 0x22AB;

struct FrameOptions {
  int startDelayMs = 5000;
  bool useCms = false;  // the central-station notice to RemoteGate
  CaptureBackends backends;
  std::filesystem::path programFolder;  // empty: the program's own
};

class CMainFrame : public shell::CHiddenFrame {
 public:
  static constexpr win::UINT kPolledTimer = 7001;
  static constexpr win::UINT kStartTimer = 7002;
  static constexpr win::UINT kControllerPollTimer = 7003;
  static constexpr win::UINT kLinkRetryTimer = 7004;

  explicit CMainFrame(FrameOptions options = {});
  ~CMainFrame() override;

  // False when the title is taken.
  bool Create();

  uint32_t status() const { return status_; }
  const TrayState& trayState() const { return tray_; }
  bool started() const { return started_; }
  CCapture& capture() { return *capture_; }

  // Starts the setup program; false when it is not there or does not start.
  bool RunSetup();

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartCapture();
  win::LRESULT OnReopenSerial(const win::Message& message);
  void UpdateTrayStatus();
  void Shutdown();

  FrameOptions options_;
  std::filesystem::path deviceFolder_;
  std::unique_ptr<CCapture> capture_;
  std::unique_ptr<CTextDbWriter> writer_;
  uint32_t status_ = kStatusCreated;
  TrayState tray_{kIconNormal, "Collector"};
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace collector
