// The core window's members, its start-up order and the numbered causes.
#include "recorder/recorder_core.h"

#include <cstdio>

#include <QPainter>

#include "common/config/config_file.h"
#include "platform/win/process.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"

namespace recorder {

// Members are built in the order the class declares them, not in the order of this list. ptz_
// moves libraryFolder away, so it must be declared after engine_, overlayWnd_ and netLens_, which
// still read it.
CRecorderCore::CRecorderCore(std::filesystem::path libraryFolder)
    : engine_(libraryFolder, *this, this),
      screen_(*this, engine_.board(), renderer_, channels_,
              [this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
                engine_.NotifyOwner(message, wParam, lParam);
              },
              [this] { engine_.dispatcher().SilenceBuzzer(); }),  // the operator has seen the alarm
      overlayWnd_(libraryFolder),
      router_(channels_, engine_.diskWarning(),
              [this](uint32_t message) { engine_.PostToOwner(message, 0, 0); }),
      netLens_(libraryFolder),
      ptz_(std::move(libraryFolder), engine_.config(), netLens_,
           [this] { return screen_.selectedCamera(); }) {
  // These links are set in the body because they run both ways: screen_ gets ptz_, while ptz_ asks
  // screen_ for the selected camera. Here all the members exist.
  screen_.SetPtz(&ptz_);
  screen_.SetNetLens(&netLens_);
  screen_.SetFrameRouter(&router_);
  setObjectName("RecorderCore");
  engine_.notices().SetJobs(&noticeJobs_);
  // Qt no longer erases the window before paintEvent, so the painting has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  engine_.SetTextLinkReceiver([this](std::span<const std::byte> bytes) { OnTextLink(bytes); });
  router_.SetSoundTaker([this](int camera, const uint8_t* data, uint32_t length) {
    OnCameraSound(camera, data, length);
  });
  router_.SetBoardNoticeWaker([this] { engine_.WakeTimerTail(); });
}

CRecorderCore::~CRecorderCore() {
  // No capture thread may reach a channel once the members go.
  engine_.board().Close();
}

bool CRecorderCore::OpenEventLog() { return engine_.OpenEventLog(); }

int CRecorderCore::CheckDatabase() { return engine_.CheckDatabase(); }

int CRecorderCore::OpenDatabase() { return engine_.OpenDatabase(); }

// An overlay board forces display mode 2 whatever the image format setting says. Only a result of
// exactly 1 counts as success. The configuration and the channel count must be set before this.
bool CRecorderCore::InitRenderer() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system();
  const int displayMode = s.overlayBoard != 0 ? 2 : s.imageFormat;
  return renderer_.Init(this, displayMode, s.videoStandard, channels_.channelCount() == 32) == 1;
}

// The board calls plain functions and hands &router_ back to them as context, so router_ must
// outlive the open board; the destructor closes the board for that reason.
int CRecorderCore::OpenBoard() {
  return engine_.OpenBoard(channels_.channelCount(), &router_, &CFrameRouter::PreviewCallback,
                           &CFrameRouter::EncodeCallback);
}

// Falls back to this window as owner when there is no parent. The screen learns of the overlay
// window only once it has been made, so a failure returns 0 with nothing attached.
int CRecorderCore::CreateOverlayWindow() {
  QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
  const int made = overlayWnd_.Create(owner, &screen_, system()->videoStandard, &screen_.layout(),
                                      channels_.channelCount(),
                                      engine_.config().GetCameraRecords());
  if (!made) return 0;
  screen_.SetOverlayWindow(&overlayWnd_);
  overlayWnd_.SetViewPainter([this](QPainter& painter) { RedrawViews(painter); });
  return 1;
}

void CRecorderCore::RedrawViews(QPainter& painter) {
  for (int camera = 0; camera < channels_.viewCount(); ++camera) {
    channel::CChannelView* view = channels_.view(camera);
    const auto cell = overlayWnd_.CellRect(camera);
    if (view == nullptr || !cell) continue;
    // The cell's right and bottom lie just outside it, while a QRect built from two points
    // includes both. A cell from 0 to 352 therefore ends at 351 and stays 352 wide.
    view->DrawOverBoard(painter, QRect(QPoint(cell->left, cell->top),
                                       QPoint(cell->right - 1, cell->bottom - 1)));
  }
}

// Stops at the first step that fails and returns its cause; steps already done are not undone
// here. A restart keeps the window's parent and the screen chosen earlier, and raises no start-up
// event.
int CRecorderCore::Init(CoreOwner* owner, bool restart) {
  // The owner, and the core window inside it.
  engine_.SetOwner(owner);
  if (!restart && owner != nullptr && owner->OwnerWindow() != nullptr) {
    setParent(owner->OwnerWindow());
    hide();
  }
  const dvr::config::tagSYSTEM_CONFIG* s = engine_.LoadConfiguration();
  const dvr::config::SettingProblems& problems = engine_.config().Problems();
  // The event log is not open yet, so the problems go to stderr here and are logged again once it
  // is.
  for (const std::string& line : problems.Lines())
    std::fprintf(stderr, "Recorder: %s\n", line.c_str());
  // Set first, because the pinning, the renderer, the board and the views below all take their
  // number of channels from it.
  channels_.SetChannelCount(s->channelCount);
  screen_.InitLayout(s);
  const dvr::config::ConfigFile file(engine_.config().FilePath());
  router_.SetDiskWarningPopup(file.Int("System", "DiskWarningPopup", 0) != 0);
  // Only the lowest bit of frameCount counts: 1 or 3 hands over the frame rates, 0 or 2 a null
  // pointer.
  router_.SetFrameRates((s->frameCount & 1) != 0 ? &frameRates_ : nullptr);
  // The recorder of 32 channels keeps to the first processor, the programs
  // it starts to the second.
  const bool pin = channels_.channelCount() == 32 && file.Int("System", "USE_AFFINITY", 1) != 0;
  if (pin) win::SetProcessAffinity(0, 1);
  engine_.siblings().SetPinning(pin);
  if (!OpenEventLog()) return kCauseEventLog;
  for (const std::string& line : problems.Lines()) Log(1, 0, 0, line);
  // The two results read in opposite ways: a positive value is the failure of the check, zero the
  // failure of the opening.
  if (CheckDatabase() > 0) return kCauseDatabaseCheck;
  if (OpenDatabase() == 0) return kCauseDatabaseOpen;
  engine_.WatchDatabase();
  if (!InitRenderer()) return kCauseRenderer;
  // Network cameras, in hybrid mode only: without the library every camera
  // is a board camera.
  netLens_.Bind(
      engine_.config(),
      {.picture = [this](int camera, const uint8_t* picture, int width, int height,
                         uint32_t length, int state) {
         router_.OnNetworkPicture(camera, picture, width, height, length, state);
       },
       // The main dialog hears of these after the caller has returned.
       .color = [this](int camera) {
         engine_.PostToOwner(WM_COLOR_CHANGED, static_cast<uintptr_t>(camera), 0);
       },
       .io = [this](int camera, int value, int extra) {
         // States that arrive while the core is not running are dropped and not kept for later.
         if (!running()) return;
         // Packs both numbers into one message parameter: the value in the low 16 bits, the low
         // byte of extra above them. Value 3 with extra 1 gives 0x10003.
         const intptr_t state = ((extra & 0xFF) << 16) | (value & 0xFFFF);
         engine_.PostToOwner(WM_IO_STATE, static_cast<uintptr_t>(camera), state);
       },
       // The configuration is written on this thread only.
       .ptzType = [this](int camera, int ptzType) {
         // Naming this as the receiver also makes Qt drop a call still waiting when the core is
         // destroyed.
         QMetaObject::invokeMethod(
             this, [this, camera, ptzType] { engine_.config().SaveWebPtType(camera, ptzType); },
             Qt::QueuedConnection);
       }});
  if (OpenBoard() == 0) return kCauseBoardOpen;
  if (s->overlayBoard != 0 && CreateOverlayWindow() == 0) return kCauseBoardOpen;
  engine_.PrepareBoard();
  engine_.CreateAudioManager();
  // Comes after the renderer and the board, which the views are given or fed from, and before
  // SetUpCameras, which asks for each camera's view.
  CreateViews();
  netLens_.SetUpCameras(engine_.config().GetCameraRecords(), channels_.channelCount(),
                        [this](int camera) -> void* { return view(camera); });
  router_.SetQuadSources(netLens_.quadSources());
  ptz_.Create(owner != nullptr ? owner->OwnerWindow() : nullptr);
  engine_.SetupWatchdog();
  if (!restart) screen_.ChooseFirstScreen();
  // No view takes pictures before Start.
  SetActiveViewCount(0);
  // The board's window shows the cameras in place of the core window.
  if (!UseOverlayBoard()) show();
  // Sibling programs and the text link.
  engine_.StartSiblings();
  // Start record with the time of the newest recording.
  engine_.LogStart();
  engine_.PublishSpeakOutState();
  if (!restart) engine_.RaiseStartupEvent();
  return kStartOk;
}

// The ports are largely addresses of this object's own members and not copies, so those must stay
// alive as long as the channels use them. engine_ serves twice, as host and as receiver of events.
void CRecorderCore::CreateViews() {
  const SharedChannelPorts shared{.store = engine_.frameStore(),
                                  .feed = engine_.liveFeed(),
                                  .host = &engine_,
                                  .viewHost = &screen_,
                                  .renderer = &renderer_,
                                  .events = &engine_,
                                  .diskWarning = &engine_.diskWarning(),
                                  .encoders = netLens_.encoders()};
  channels_.Create(this, system(), engine_.config().GetCameraRecords(), shared);
}

void CRecorderCore::moveEvent(QMoveEvent*) { renderer_.SetOutputRect(nullptr); }

void CRecorderCore::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  renderer_.PaintBackground(painter, &area);
}

}  // namespace recorder
