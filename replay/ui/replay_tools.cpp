// The main window's tools: image processing, picture save and print, the
// search program with the picture on screen, the CD burn and the outside
// backup and verification tools.
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

#include "common/clip/file_stamp.h"
#include "common/config/config_file.h"
#include "common/shell/headless.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "replay/frame_dump.h"
#include "replay/launch.h"
#include "replay/picture_save.h"
#include "replay/print_layout.h"
#include "common/discbinding/disc_writer_library.h"
#include "replay/export/export_burn.h"
#include "replay/ui/export_dlg.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

using dvr::config::ConfigFile;

namespace {

// A text number the skin does not have gives an empty string, so callers can join the result into
// captions and messages without testing it.
std::string Text(int number) { return facekit::GetText(number).value_or(std::string()); }

void Say(int text) { win::MessageBox(Text(text), kWindowTitle, win::MB_OK); }

// Cameras count from 0 but the config sections from 1: camera 2 is read from "Camera3". With an
// empty fallback the section name itself is the default, so the result for that camera would be
// "Camera3".
std::string CameraName(const ConfigFile& config, int camera, std::string_view fallback) {
  const std::string section = "Camera" + std::to_string(camera + 1);
  return config.String(section, "CAMERA_NAME", fallback.empty() ? std::string_view(section) : fallback);
}

// A failure to create the folder is ignored here; PrintCurrentPicture finds out when its painter
// cannot begin. The name is stamped to the second, so two prints within one second get the same
// path.
std::filesystem::path DefaultPrintFile() {
  const std::filesystem::path folder = win::SystemRoot() / "print";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  return folder / ("DVR Image Print File " + stamp.toStdString() + ".pdf");
}

// A program of the program folder or, when its setting names a path, that path.
std::filesystem::path ToolProgram(const std::filesystem::path& programFolder, const std::string& name) {
  const std::filesystem::path named(name);
  return named.is_absolute() ? named : programFolder / named;
}

// The error_code overload makes an unreadable or missing path count as false instead of throwing.
// A folder is false too, since only a regular file can be started.
bool Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(file, ignored);
}

}  // namespace

void CReplayDlg::SetToolHooks(ToolHooks hooks) { hooks_ = std::move(hooks); }

int CReplayDlg::RunModal(QDialog& dialog) { return hooks_.runModal ? hooks_.runModal(dialog) : dialog.exec(); }

// With no user logged in the text is empty, which differs from the text of a mask of 0 for a user
// without cameras. Otherwise bit n stands for camera n, and only a permission of exactly 1 sets
// it: cameras 0 and 2 give 1 + 4 = 5.
std::string CReplayDlg::CameraMaskText() const {
  if (rights_.name.empty()) return {};
  uint32_t mask = 0;
  for (int camera = 0; camera < 32; ++camera) {
    if (rights_.permission[camera] == 1) mask |= 1u << camera;
  }
  // The qualification is needed because this method hides the free function of the same name.
  return replay::CameraMaskText(mask);
}

// Playback is stopped before the panel takes its picture from the display, so the play thread is
// no longer delivering frames while it loads.
void CReplayDlg::EnterImageProcessing() {
  StopPlayback();
  imageProcessing_ = true;
  imagePanel_->LoadFromDisplay();
  update();
}

void CReplayDlg::LeaveImageProcessing() {
  imagePanel_->EndZoomSelection();
  imageProcessing_ = false;
  update();
}

void CReplayDlg::SavePictureAsJpeg() {
  // CheckExportRight(true) may let the user log in again. The picture must also be alone on
  // screen, because the selected frame is what gets saved.
  if (!CheckExportRight(true) || display_.splitCount() != 1) return;
  const std::optional<std::filesystem::path> chosen =
      hooks_.chooseJpegPath ? hooks_.chooseJpegPath() : [this]() -> std::optional<std::filesystem::path> {
        const QString name = QFileDialog::getSaveFileName(this, "Zapisz obraz   ", "*.JPG",
                                                          "JPG File (*.JPG);;Wszystkie (*.*)");
        if (name.isEmpty()) return std::nullopt;
        return std::filesystem::path(name.toStdString());
      }();
  // A cancelled choice and a name without a JPEG extension both end here without a message.
  if (!chosen || !HasJpegExtension(*chosen)) return;
  if (!engine_->IsOpen()) return;
  const ShownFrame* frame = display_.GetSelectedFrame();
  if (frame == nullptr || frame->picture.isNull()) return;
  const recstore::tagSAVEPARAM header = frame->header;
  const ConfigFile config;
  std::optional<std::string> caption;
  if (win::MessageBox(Text(kTextAskCaption), kWindowTitle, win::MB_YESNO) == win::IDYES) {
    // The camera name goes into the caption only while the display's text mode is on; otherwise
    // the caption is built from the header alone. If the user answers no, the caption stays
    // nullopt.
    std::optional<std::string_view> name;
    const std::string cameraName = CameraName(config, header.camera, {});
    if (display_.textMode() != 0) name = cameraName;
    caption = SavedPictureCaption(header, name);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool saved = SaveFrameAsJpeg(*chosen, frame->picture, header.sizeCode, caption);
  QApplication::restoreOverrideCursor();
  if (!saved) return;
  // The frame's own camera, not the window's current one.
  if (!clip::stamp::AppendJpegStamp(*chosen, header.camera + 1u, CameraName(config, header.camera, "BACKUP"),
                                  StampTime(header.time), config.String("System", "DVR_Location", "BACKUP PC"))) {
    std::fprintf(stderr, "Replay: %s could not be stamped\n", chosen->c_str());
  }
  // BurnCd puts this file on its list. It is set only after a successful save, so a failed or
  // cancelled one leaves the earlier picture in place.
  lastSavedPicture_ = *chosen;
  Say(kTextPictureSaved);
}

void CReplayDlg::PrintCurrentPicture(int size) {
  if (!CheckExportRight(true) || display_.splitCount() != 1) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("DVR Image Print File");
  printer.setCopyCount(1);
  // Without a display or a printer the page goes to a PDF file and no print dialog is shown.
  if (shell::IsHeadless() || QPrinterInfo::availablePrinters().isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((hooks_.printFile ? hooks_.printFile() : DefaultPrintFile()).string()));
  } else {
    QPrintDialog dialog(&printer, this);
    if (RunModal(dialog) != QDialog::Accepted) return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    std::fprintf(stderr, "Replay: the printer could not be started\n");
    return;
  }
  const int width = painter.device()->width(), height = painter.device()->height();
  const PrintLayout page = LayOutPrintPage(width, height, size);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(page.frame);
  painter.fillRect(page.frame.adjusted(20, 20, -20, -20), QColor(128, 128, 128));

  const int dpi = printer.logicalDpiY();
  QFont title("Arial");
  // Converts 40 points to device pixels, 72 points to the inch: at 600 dpi 40 * 600 / 72 gives
  // 333.
  title.setPixelSize(40 * dpi / 72);
  title.setWeight(QFont::Bold);
  painter.setFont(title);
  painter.drawText(QRect(page.title, QSize(width - page.title.x(), 2 * page.lineHeight)), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(Text(kTextPrintTitle)));

  const ShownFrame* frame = display_.GetSelectedFrame();
  if (frame != nullptr && !frame->picture.isNull()) {
    const recstore::tagSAVEPARAM& h = frame->header;
    // The overlay text is burned into a deep copy, so the picture held by the display stays
    // unchanged.
    QImage picture = frame->picture.copy();
    BurnOverlayText(picture, frame->textHeader, frame->text);
    painter.drawImage(page.picture, picture);

    const ConfigFile config;
    const win::SYSTEMTIME& t = h.time;
    char time[64];
    std::snprintf(time, sizeof time, "%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    // The size printed can differ from the stored one: a width of 368 is given as 352, and a
    // half-height picture has its rows doubled, 288 becoming 576.
    const int shownWidth = picture.width() == 368 ? 352 : picture.width();
    const int shownHeight = picture.height() * (IsHalfHeightPicture(h.sizeCode, picture.width(), picture.height()) ? 2 : 1);
    const std::string facts[] = {
        Text(24) + " : " + std::to_string(h.camera + 1),
        Text(25) + " : " + CameraName(config, h.camera, {}),
        Text(26) + " : " + time,
        Text(27) + " : " + config.String("System", "DVR_Address", "DVR"),
        Text(31) + " : " + std::to_string(shownWidth) + " * " + std::to_string(shownHeight),
    };
    QFont plain("Arial");
    // A pixel size must be above 0; a line height of 2 would otherwise divide down to 0.
    plain.setPixelSize(std::max(1, page.lineHeight / 3));
    painter.setFont(plain);
    for (size_t i = 0; i < std::size(facts); ++i) {
      // Rows are half a line height apart. Multiplying before dividing keeps the rounding from
      // adding up: with a line height of 25, row 3 lies at 75 / 2 = 37, not 3 * 12 = 36.
      const QPoint at = page.facts + QPoint(0, static_cast<int>(i) * page.lineHeight / 2);
      painter.drawText(QRect(at, QSize(width - at.x(), page.lineHeight / 2)), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromStdString(facts[i]));
    }
    painter.setFont(plain);
    const QString caption = QString::fromLatin1(time);
    const QPoint at = page.picture.topLeft() + QPoint(20, 20);
    // The time is drawn in black and again in white one pixel further right and down, so it can be
    // read on light and dark pictures.
    painter.setPen(Qt::black);
    painter.drawText(QRect(at, page.picture.size()), Qt::AlignLeft | Qt::AlignTop, caption);
    painter.setPen(Qt::white);
    painter.drawText(QRect(at + QPoint(1, 1), page.picture.size()), Qt::AlignLeft | Qt::AlignTop, caption);
  }
  painter.end();
}

void CReplayDlg::OpenExportDialog() {
  if (!CheckExportRight(true)) return;
  CExportDlg dialog(*this, this);
  RunModal(dialog);
}

// Writes the picture on screen to a dump file and then starts the search program with the frame's
// time and camera, the user's camera mask, the database and the export right.
void CReplayDlg::LaunchSifter() {
  StopPlayback();
  if (display_.splitCount() != 1 || !CheckFrameShown()) return;
  const ShownFrame* frame = display_.GetSelectedFrame();
  const std::filesystem::path folder = win::SystemRoot() / "temp";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path dump = folder / "c.tmp";
  QImage picture;
  if (frame != nullptr) {
    picture = frame->picture.copy();
    BurnOverlayText(picture, frame->textHeader, frame->text);
  }
  // The null test comes first and returns, so the frame can be used freely below. The dump has to
  // be written before the program starts.
  if (frame == nullptr || !WriteFrameDump(dump, frame->header.time, frame->header.camera, picture)) {
    Say(kTextSearchProgramFailed);
    return;
  }
  SifterLaunch launch;
  launch.timeText = DumpTimeText(frame->header.time);
  // The camera number is passed counting from 0, unlike the JPEG stamp and the printed page, which
  // add 1.
  launch.cameraText = std::to_string(frame->header.camera);
  launch.maskText = CameraMaskText();
  launch.database = options_.databasePath.string();
  // False means the user is not asked to log in again; the right is passed on as it stands.
  launch.exportRight = CheckExportRight(false);
  if (!LaunchProcess((options_.programFolder / "Sifterm").string(), SifterLaunchArguments(launch))) {
    Say(kTextSearchProgramFailed);
  }
}

void CReplayDlg::BurnCd() {
  MakeTopmost(false);
  // With CDBURN_XP_USE set to 0 this branch is skipped, and the burn below starts with an empty
  // list.
  if (lastSavedPicture_.empty() && ConfigFile().Int("SYSTEM", "CDBURN_XP_USE", 1) != 0) {
    // Nothing saved yet: the burn dialog without a list, to choose in.
    dvr::DiscWriterLibrary writer;
    // The tests run in this order because the library must be loaded before its functions are
    // called. Each failure returns silently, and Uninit is reached only after a successful Init.
    if (!writer.loaded() || writer.IsWindowsXP() == 0 || writer.Init(this) == 0) return;
    writer.Show();
    writer.Uninit();
    return;
  }
  // The picture saved last goes on the list; the dialog lets the user add more.
  std::vector<std::filesystem::path> files;
  if (!lastSavedPicture_.empty()) files.push_back(lastSavedPicture_);
  // Only a burn program that failed to start is reported; other outcomes give no message here.
  if (exporting::BurnExportedFiles(files, dvr::config::ConfigFilePath(), this) == exporting::BurnStart::kProgramFailed) {
    Say(kTextCdProgramFailed);
  }
}

void CReplayDlg::StartBackupTool() {
  const std::filesystem::path program =
      ToolProgram(options_.programFolder, ConfigFile().String("Search", "BackupTool", "Safekeep"));
  showMinimized();
  // The mask is joined to "/R" as a single argument, so with nobody logged in the tool gets "/R"
  // alone. The window is already minimized by now and stays so if the start fails.
  if (!Exists(program) || !LaunchProcess(program.string(), {"/R" + CameraMaskText()})) Say(kTextBackupToolFailed);
}

// The window gives up its topmost place first, so that it does not cover the tool. A missing
// program file and a failed start give the same message.
void CReplayDlg::StartVerificationTool() {
  MakeTopmost(false);
  const std::filesystem::path program =
      ToolProgram(options_.programFolder, ConfigFile().String("Search", "VerifyTool", "Signet"));
  if (!Exists(program) || !LaunchProcess(program.string(), {})) Say(kTextVerifyToolFailed);
}

}  // namespace replay
