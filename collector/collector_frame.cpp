/*
 * Drives the capture program from one hidden window: timers start the devices, poll them and retry
 * the text link, while messages reopen single ports. The constructor just reads the device table;
 * StartCapture does the opening later, then creates the text database writer from what was opened.
 * status_ collects the bits of the start and the link, and tray_ is derived from it, though the
 * writer's activity changes the icon in between. Shutdown ends everything once, whether it comes
 * from closing or from the destructor.
 */
#include "collector/collector_frame.h"

#include <QAction>
#include <QMenu>
#include <cstdio>
#include <thread>

#include "common/config/capture_settings.h"
#include "common/records/program_records.h"
#include "platform/portlink/portlink.h"
#include "platform/recordkit/device_type_file.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

namespace collector {
namespace {

constexpr win::UINT kPolledPeriodMs = 1000;
constexpr win::UINT kControllerPollMs = 2000;
constexpr win::UINT kLinkRetryMs = 5000;

QColor TrayColour(int icon) {
  switch (icon) {
    case kIconCapturing: return QColor(40, 170, 60);
    case kIconStored: return QColor(40, 120, 220);
    case kIconStoreFailed: return QColor(210, 50, 40);
    default: return QColor(140, 140, 140);
  }
}

void SendToServer(const dvr::records::tagPOS_CMS_RECORD& record) {
  // An absent server window is an ordinary case and passes silently; a send that fails is logged
  // and the notice is not repeated here.
  if (!win::FindWindow(dvr::records::kServerTitle)) return;
  win::SendOptions from;
  from.sender = kCollectorTitle;
  const win::SendReply reply = win::SendCopyData(
      dvr::records::kServerTitle, dvr::records::to_server::CDS_POS_RECORD, win::RecordBytes(record), from);
  if (!reply.ok()) std::fprintf(stderr, "Collector: the notice of row %d did not reach RemoteGate\n", record.rowId);
}

// Whether COM record n exists with a device type.
bool RecordHasDevice(int recordNumber, int recordCount) {
  if (recordNumber < 1 || recordNumber > recordCount) return false;
  // The registry is read at each request, so a record changed since the start counts as it stands
  // now. A missing key or DeviceType means no device.
  const std::optional<win::RegKey> key = win::RegKey::Open(
      win::Hive::LocalMachine, std::string(dvr::config::kCollectorComKey) + "\\" + std::to_string(recordNumber));
  return key && key->GetDword("DeviceType").value_or(0) != 0;
}

}  // namespace

CMainFrame::CMainFrame(FrameOptions options) : CHiddenFrame(kCollectorTitle), options_(std::move(options)) {
  if (options_.programFolder.empty()) options_.programFolder = win::ProgramFolder();
  deviceFolder_ = recordkit::DeviceTypeFolder(options_.programFolder);
  std::vector<std::string> problems;
  DeviceTable table = ReadDeviceTable(deviceFolder_, problems);
  // Problems in the table are reported but do not stop the program; it goes on with the devices
  // that were read.
  for (const std::string& problem : problems) std::fprintf(stderr, "Collector: %s\n", problem.c_str());
  capture_ = std::make_unique<CCapture>(std::move(table), options_.backends);
  SetTimer(kStartTimer, static_cast<win::UINT>(options_.startDelayMs));
}

// Does nothing more when closeEvent has already shut down, thanks to shutDown_.
CMainFrame::~CMainFrame() { Shutdown(); }

bool CMainFrame::Create() {
  if (!IsRegistered()) return false;
  // Without a tray icon the menu is left out and the frame still works.
  if (QSystemTrayIcon* tray = trayIcon()) {
    auto* menu = new QMenu(this);
    QObject::connect(menu->addAction("Setup"), &QAction::triggered, this, [this] { RunSetup(); });
    menu->addSeparator();
    QObject::connect(menu->addAction("E&xit"), &QAction::triggered, this, [this] { close(); });
    tray->setContextMenu(menu);
    tray->show();
  }
  SetTrayState(DotIcon(TrayColour(tray_.icon)), QString::fromStdString(tray_.tip));
  return true;
}

void CMainFrame::OnTimer(win::UINT id) {
  switch (id) {
    case kStartTimer:
      // The timer would fire again if left running, so it is killed before the start, which may
      // take a while.
      KillTimer(kStartTimer);
      StartCapture();
      break;
    case kPolledTimer:
      capture_->PollTick();
      break;
    case kControllerPollTimer:
      capture_->PollControllers();
      break;
    case kLinkRetryTimer:
      // Nothing happens while the link holds. After a loss, a successful connect sets the bit
      // again; a failed one clears it once, so the tray is not redrawn at every retry.
      if (!capture_->TextLinked() && capture_->ConnectTextLink()) {
        status_ |= kStatusLinked;
        UpdateTrayStatus();
      } else if (!capture_->TextLinked() && (status_ & kStatusLinked)) {
        status_ &= ~kStatusLinked;
        UpdateTrayStatus();
      }
      break;
    default:
      break;
  }
}

void CMainFrame::StartCapture() {
  if (started_) return;
  started_ = true;
  if (capture_->table().serial.empty() && capture_->table().network.empty())
    status_ |= kStatusAllOpened;  // nothing configured
  else
    status_ |= capture_->Start();
  if (capture_->ConnectTextLink())
    status_ |= kStatusLinked;
  else
    std::fprintf(stderr, "Collector: Fail to connect to DVR\n");
  // The two poll timers run just when there is something to poll; the link timer runs in any case,
  // as a link can be lost later.
  if (capture_->HasPolledComponent()) SetTimer(kPolledTimer, kPolledPeriodMs);
  if (capture_->HasControllers()) SetTimer(kControllerPollTimer, kControllerPollMs);
  SetTimer(kLinkRetryTimer, kLinkRetryMs);
  UpdateTrayStatus();

  // Made after Start, because DatabasesInUse lists the device types that were opened.
  writer_ = std::make_unique<CTextDbWriter>(capture_->DatabasesInUse(), deviceFolder_);
  writer_->SetFailedStatementLog(
      std::make_shared<CFailedStatementLog>(win::ToNativePath("C:\\Collect.dat")));
  if (options_.useCms) writer_->SetNotice(SendToServer);
  // From the writer's thread: the icon changes on this one.
  writer_->SetActivity([this](bool succeeded) {
    // With this as context object, Qt discards a queued call whose frame has been destroyed in the
    // meantime.
    QMetaObject::invokeMethod(
        this,
        [this, succeeded] {
          tray_.icon = succeeded ? kIconStored : kIconStoreFailed;
          SetTrayState(DotIcon(TrayColour(tray_.icon)), QString::fromStdString(tray_.tip));
        },
        Qt::QueuedConnection);
  });
  db::Error error;
  // A failed Prepare is logged and the writer is started all the same.
  if (!writer_->Prepare(error))
    std::fprintf(stderr, "Collector: text database: %s\n", error.description.c_str());
  // Comes last, so that the log, the notice and the activity callback are in place before the
  // writer's thread needs them.
  writer_->Start();
}

void CMainFrame::UpdateTrayStatus() {
  // Derives the icon from the status bits again, so it replaces a stored or failed icon set by the
  // writer's activity.
  tray_ = TrayStateOf(status_);
  SetTrayState(DotIcon(TrayColour(tray_.icon)), QString::fromStdString(tray_.tip));
  std::printf("Collector: %s\n", tray_.tip.c_str());
  // Flushed so that the line appears at once when the output goes to a pipe or file.
  std::fflush(stdout);
}

win::LRESULT CMainFrame::OnMessage(const win::Message& message) {
  if (message.message == WM_REOPEN_SERIAL) return OnReopenSerial(message);
  return CHiddenFrame::OnMessage(message);
}

win::LRESULT CMainFrame::OnReopenSerial(const win::Message& message) {
  if (!win::IsFromWindow(message, kSetupProgramTitle)) {
    std::fprintf(stderr, "Collector: a port request from \"%s\" (pid %d) ignored: only %s's are taken\n",
                 message.sender.c_str(), static_cast<int>(message.senderPid), kSetupProgramTitle);
    return 0;
  }
  const int recordNumber = static_cast<int>(message.lParam);
  if (!RecordHasDevice(recordNumber, capture_->table().serialRecordCount)) return 0;
  std::vector<std::string> problems;
  // The table is read again for the record's present settings; capture_ keeps the table from its
  // start. `device` points into `current`, which must therefore live until ReopenSerial returns,
  // and stays null when the port is no longer listed.
  const DeviceTable current = ReadDeviceTable(deviceFolder_, problems);
  const SerialDevice* device = nullptr;
  for (const SerialDevice& d : current.serial)
    if (d.portNumber == recordNumber) device = &d;
  if (capture_->ReopenSerial(recordNumber, message.wParam != 0, device) != 1) {
    std::fprintf(stderr, "Collector: COM%d did not open again\n", recordNumber);
    // The reply is still 1 after a failure: it says that the record names a device, while the
    // failure shows in the status.
    status_ &= ~kStatusAllOpened;
    UpdateTrayStatus();
  }
  return 1;
}

bool CMainFrame::RunSetup() {
  const std::filesystem::path program = options_.programFolder / kSetupProgramTitle;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(program, ec)) return false;
  const std::optional<pid_t> pid =
      win::StartProcess(std::vector<std::string>{program.string()}, options_.programFolder);
  if (!pid) return false;
  // A child nobody waits for would stay behind as a zombie. The thread holds a copy of the pid and
  // nothing of the frame, so it may outlive the frame.
  std::thread([child = *pid] { win::WaitForProcess(child); }).detach();  // reaped when it ends
  return true;
}

void CMainFrame::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // The devices stop first, so that no new block arrives while the writer stops, and the recorder
  // link ends last. writer_ is still null when the program closes before the start timer fires.
  capture_->Stop();
  if (writer_) writer_->Stop();
  PTL_End();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  Shutdown();
  CHiddenFrame::closeEvent(event);
}

}  // namespace collector
