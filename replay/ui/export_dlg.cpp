/*
 * Collects a time span, cameras, a format and a folder from skinned controls, and runs an export
 * from them on another thread. StartExport takes a snapshot of the controls through Request, hands
 * it to a new run and starts a timer. The timer polls for the end of the run on the dialog's
 * thread and calls OnRunEnded, which collects the files and may burn them. watching_ is set while
 * a started run still awaits that step, so it is carried out once at most, and closing the dialog
 * cancels it.
 */
#include "replay/ui/export_dlg.h"

#include <QFileDialog>
#include <QMetaObject>
#include <QPointer>

#include "common/config/config_file.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "replay/export/export_burn.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

namespace {

// Control ids of the start and end fields: month, day, hour, minute, second.
constexpr int kFieldIds[] = {1012, 1013, 1014, 1015, 1016, 1020, 1022, 1023, 1024, 1025};
// Skin items of the two month fields; the other fields follow in order, so the end minute, field
// 3, is item 140.
constexpr int kFirstFieldItem[] = {131, 137};
constexpr int kFolderId = 1053, kBrowseId = 1054, kStatusId = 1055, kBurnId = 1064, kFirstCameraId = 1070;
constexpr int kFormatIds[] = {1102, 1103, 1104};
// The order must match formats_, where Request takes button 0 as AVI, 1 as MP4 and otherwise the
// package.
constexpr int kFormatItems[] = {kItemExportAvi, kItemExportMp4, kItemExportPackage};
constexpr int kTextBurn = 78;
constexpr int kTextNoCamera = 79;
// Fields: first value and count (month 1..12, day 1..31, hour, minute, second from 0).
constexpr int kFieldFirst[] = {1, 1, 0, 0, 0};
constexpr int kFieldCount[] = {12, 31, 24, 60, 60};

std::filesystem::path ReplayIni() { return win::WindowsDirectory() / "Replay.ini"; }

// A lowest of 1 makes 0 count as unset, while a lowest of 0 lets 0 through and refuses -1.
int Pick(int value, int fallback, int lowest) { return value >= lowest ? value : fallback; }

void ToggleImages(skinctl::CSkinButton& button, const QImage& skin, int item) {
  QRect normal, pressed;
  facekit::GetItemImageRect(item, facekit::kImageNormal, normal);
  facekit::GetItemImageRect(item, facekit::kImagePressed, pressed);
  button.SetBitmaps(skin, &normal, &pressed, &normal, nullptr, nullptr, nullptr, skinctl::kFitStretch);
}

QRect ItemRect(int item) {
  QRect rect;
  facekit::GetItemRect(item, rect);
  return rect;
}

}  // namespace

// Each field falls back by itself, so the result can mix both sources: day 0 and hour 0 on the
// 17th at 14:00 give day 17 and hour 0.
win::SYSTEMTIME InitialExportTime(int year, int month, int day, int hour, int minute, int second,
                                  const win::SYSTEMTIME& now) {
  win::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(Pick(year, now.wYear, 1));
  t.wMonth = static_cast<uint16_t>(Pick(month, now.wMonth, 1));
  t.wDay = static_cast<uint16_t>(Pick(day, now.wDay, 1));
  t.wHour = static_cast<uint16_t>(Pick(hour, now.wHour, 0));
  t.wMinute = static_cast<uint16_t>(Pick(minute, now.wMinute, 0));
  t.wSecond = static_cast<uint16_t>(Pick(second, now.wSecond, 0));
  return t;
}

CExportDlg::CExportDlg(CReplayDlg& main, QWidget* parent)
    : CSkinButtonDialog(parent, kItemExportBack, {kItemExportStart, kItemExportStop, kItemExportClose}), main_(main) {
  setObjectName("ExportDlg");
  setWindowTitle(kWindowTitle);
  // When the skin cannot place the dialog, it still gets the size of its background item.
  if (!facekit::CenterDialogBySkinRect(*this, kItemExportBack)) resize(ItemRect(kItemExportBack).size());
  skin_ = facekit::GetSkinBitmap(kItemExportBack);

  builder_.CreateNumSpinEdit(this, skin_, kItemExportStartYear, years_[0]);
  builder_.CreateNumSpinEdit(this, skin_, kItemExportEndYear, years_[1]);
  for (int span = 0; span < 2; ++span) {
    for (int f = 0; f < 5; ++f) {
      // Both spans share one array, five fields each: the end hour is 1 * 5 + 2, entry 7.
      auto& combo = fields_[static_cast<size_t>(span * 5 + f)];
      combo = std::make_unique<skinctl::CSkinComboBox>();
      builder_.CreateCombo(this, skin_, kFirstFieldItem[span] + f, kFieldIds[span * 5 + f], *combo);
      // The items have to be there before SetSpan, which selects them by index.
      for (int n = 0; n < kFieldCount[f]; ++n) combo->addItem(QString::number(kFieldFirst[f] + n));
    }
  }
  // The main window's time where it has one: the frame on screen, else the
  // day and minute chosen on the timeline.
  const ShownFrame* frame = main.display().GetSelectedFrame();
  win::SYSTEMTIME start{};
  const win::SYSTEMTIME now = win::GetLocalTime();
  if (main.frameShown() && frame != nullptr) {
    const win::SYSTEMTIME& t = frame->header.time;
    start = InitialExportTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, now);
  } else {
    // The timeline has no seconds, so -1 makes them come from the clock.
    start = InitialExportTime(main.selectedYear(), main.selectedMonth(), main.selectedDay(), main.timelineHour(),
                              main.timelineMinute(), -1, now);
  }
  SetSpan(0, start);
  SetSpan(1, start);

  const int channels = std::min(32, main.channelCount());
  for (int camera = 0; camera < channels; ++camera) {
    auto button = std::make_unique<skinctl::CSkinButton>();
    button->CreateCheckBox(QString::number(camera + 1), ItemRect(kItemExportFirstCamera + camera), this,
                           kFirstCameraId + camera, 0);
    ToggleImages(*button, skin_, kItemExportFirstCamera + camera);
    // A camera without permission keeps its place in the row but cannot be ticked, and Request
    // leaves out disabled buttons as well.
    button->setEnabled(main.permission()[static_cast<size_t>(camera)] == 1);
    cameras_.push_back(std::move(button));
  }
  for (int i = 0; i < 3; ++i) {
    auto& button = formats_[static_cast<size_t>(i)];
    button = std::make_unique<skinctl::CSkinButton>();
    static const char* const kCaptions[] = {"AVI", "MP4", "Package"};
    button->CreateRadio(kCaptions[i], ItemRect(kFormatItems[i]), this, kFormatIds[i], 1);
    ToggleImages(*button, skin_, kFormatItems[i]);
  }
  formats_[2]->setChecked(true);
  burn_.CreateCheckBox(QString::fromStdString(facekit::GetSkinText(kTextBurn)), ItemRect(kItemExportBurn), this,
                       kBurnId, 0);
  ToggleImages(burn_, skin_, kItemExportBurn);
  builder_.CreateEdit(this, kItemExportFolder, kFolderId, folder_);
  // The user cannot type a path; the text changes through SetFolder.
  folder_.setReadOnly(true);
  browse_.Create("Browse", ItemRect(kItemExportBrowse), this, kBrowseId);
  ToggleImages(browse_, skin_, kItemExportBrowse);
  QObject::connect(&browse_, &QAbstractButton::clicked, this, [this] { BrowseFolder(); });
  builder_.CreateLabel(this, kItemExportStatus, kStatusId, status_);
  // The folder last browsed to is kept in Windows form, so it is converted here and back again in
  // BrowseFolder.
  SetFolder(win::ToNativePath(win::GetPrivateProfileString("SYSTEM", "AVI_PATH", "C:\\", ReplayIni())));

  watch_.setInterval(100);
  // Polling keeps the follow-up work, which touches widgets and may open a message box, on the
  // dialog's thread.
  QObject::connect(&watch_, &QTimer::timeout, this, [this] {
    if (!running()) OnRunEnded();
  });
}

CExportDlg::~CExportDlg() {
  // The run is ended in the body, while the label and the other members its status lines lead to
  // still exist.
  watch_.stop();
  run_.reset();  // stops and joins the run
}

void CExportDlg::SetSpan(int span, const win::SYSTEMTIME& t) {
  years_[static_cast<size_t>(span)].SetValue(static_cast<float>(t.wYear));
  const int values[] = {t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  // An index is the value less the field's first value: month 3 is index 2, hour 0 is index 0.
  for (int f = 0; f < 5; ++f) timeField(span, f).setCurrentIndex(values[f] - kFieldFirst[f]);
}

// Reads the shown text, not the index, so no first value has to be added back. The weekday and
// milliseconds stay 0.
win::SYSTEMTIME CExportDlg::Span(int span) const {
  win::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(years_[static_cast<size_t>(span)].GetValue());
  uint16_t* fields[] = {&t.wMonth, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond};
  for (int f = 0; f < 5; ++f) {
    *fields[f] = static_cast<uint16_t>(fields_[static_cast<size_t>(span * 5 + f)]->currentText().toInt());
  }
  return t;
}

skinctl::CSkinButton* CExportDlg::cameraButton(int camera) const {
  return camera >= 0 && camera < static_cast<int>(cameras_.size()) ? cameras_[static_cast<size_t>(camera)].get()
                                                                   : nullptr;
}

void CExportDlg::SetFolder(const std::filesystem::path& folder) {
  folder_.setText(QString::fromStdString(folder.string()));
}

exporting::ExportRequest CExportDlg::Request() const {
  exporting::ExportRequest request;
  request.database = main_.databasePath().string();
  std::string folder = folder_.text().toStdString().substr(0, 260);
  // One trailing separator goes, so "/clips/" becomes "/clips", but a lone "/" is kept because
  // nothing would be left of it. The cut to 260 bytes comes before this.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  request.folder = folder;
  for (size_t camera = 0; camera < cameras_.size(); ++camera) {
    request.cameras[camera] = cameras_[camera]->isEnabled() && cameras_[camera]->isChecked();
  }
  request.start = Span(0);
  request.end = Span(1);
  request.format = formats_[0]->isChecked()   ? exporting::ExportFormat::kAvi
                   : formats_[1]->isChecked() ? exporting::ExportFormat::kMp4
                                              : exporting::ExportFormat::kPackage;
  request.settings = dvr::config::ConfigFilePath();
  return request;
}

bool CExportDlg::StartExport() {
  if (running()) return false;
  const exporting::ExportRequest request = Request();
  // Without a camera the run is not created; the reason appears in the status label and the files
  // of the last run stay listed.
  if (std::none_of(request.cameras.begin(), request.cameras.end(), [](bool on) { return on; })) {
    status_.SetText(facekit::GetSkinText(kTextNoCamera), true);
    return false;
  }
  made_.clear();
  // Status lines are queued to the dialog's thread, as widgets may be touched only there. The line
  // is captured by value because it is used after the callback has returned, and self is tested
  // again at that time.
  QPointer<CExportDlg> self(this);
  run_ = std::make_unique<exporting::CExportRun>([self](const std::string& line) {
    QMetaObject::invokeMethod(self, [self, line] {
      if (self) self->status_.SetText(line, true);
    }, Qt::QueuedConnection);
  });
  // When the start fails, watching_ stays false, so OnRunEnded has nothing to do for this run.
  if (!run_->Start(request)) return false;
  watching_ = true;
  watch_.start();
  return true;
}

// watching_ stays set, so the timer still sees the end, and files made up to the stop are burnt if
// the box is ticked.
void CExportDlg::StopExport() {
  if (run_) run_->Stop();
}

// Blocks the calling thread, so the timer cannot fire meanwhile and OnRunEnded is called directly.
// Without a started run it returns at once.
void CExportDlg::WaitForRun() {
  if (run_) run_->Wait();
  OnRunEnded();
}

void CExportDlg::OnRunEnded() {
  if (!watching_) return;
  // Cleared before the burn, so that a second call, from the timer or WaitForRun, does not burn
  // the files again.
  watching_ = false;
  watch_.stop();
  made_ = run_->madeFiles();
  if (!burn_.isChecked() || made_.empty()) return;
  // Just a burning program that failed is reported; other results pass without a message.
  if (exporting::BurnExportedFiles(made_, dvr::config::ConfigFilePath(), this) ==
      exporting::BurnStart::kProgramFailed) {
    win::MessageBox(facekit::GetSkinText(kTextCdProgramFailed), kWindowTitle, win::MB_OK);
  }
}

void CExportDlg::BrowseFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(this, "Wybierz katalog do zapisu pliku AVI",
                                                           folder_.text());
  // A cancelled picker leaves both the folder and the stored setting as they were.
  if (chosen.isEmpty()) return;
  SetFolder(chosen.toStdString());
  win::WritePrivateProfileString("SYSTEM", "AVI_PATH", win::ToWindowsPath(chosen.toStdString()), ReplayIni());
}

void CExportDlg::Act(int item) {
  if (item == kItemExportStart) StartExport();
  if (item == kItemExportStop) StopExport();
  if (item == kItemExportClose) reject();
}

void CExportDlg::reject() {
  // The run ends (its file finished under its final name) before the dialog
  // goes; a run cut short by the close is not burnt.
  watch_.stop();
  watching_ = false;
  if (run_) {
    run_->Stop();
    // The files are still collected, so madeFiles() can be read after the dialog has closed.
    made_ = run_->madeFiles();
  }
  QDialog::reject();
}

}  // namespace replay
