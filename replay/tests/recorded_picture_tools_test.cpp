// The picture tools and the export dialog on the shared recording: camera 2's frame saved as a
// stamped JPEG the right way up at its recorded size (one stamp however
// often it is saved), a name without ".JPG" saving nothing, and the frame
// printed in the three sizes to PDF files whose text holds the facts and
// whose pages are kept as pictures under build/artefacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

#include "common/clip/file_stamp.h"
#include "platform/codecs/jpeg.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/profile.h"
#include "replay/tests/recorded_window.h"
#include "replay/ui/export_dlg.h"
#include "tools/dvrrecord/child_process.h"

namespace replay {
namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordedPictureTools : public testing::RecordedWindowTest {
 protected:
  std::unique_ptr<CReplayDlg> MakeOnCameraTwo() {
    auto dialog = Make();
    EXPECT_EQ(dialog->ExecuteJump("2026032823595902"), JumpResult::kShown);
    ToolHooks hooks;
    hooks.chooseJpegPath = [this] { return std::optional<std::filesystem::path>(jpegPath); };
    hooks.printFile = [this] { return printPath; };
    dialog->SetToolHooks(hooks);
    return dialog;
  }
  // The disc writer's image pseudo-recorder writes into `image`.
  void UseDiscImage(const std::filesystem::path& image) {
    const std::filesystem::path ini = root() / "disc.ini";
    ASSERT_TRUE(win::WritePrivateProfileString("Image", "Path", image.string(), ini));
    ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", "360000", ini));
  }
  // Drives the burn dialog once it is up: notes its entries, writes them
  // under "DVR" on the image pseudo-recorder, waits, closes it.
  void BurnWhenAsked(std::vector<QString>& entries) {
    QTimer::singleShot(0, [&entries] {
      auto* burn = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(burn, nullptr);
      auto* list = burn->findChild<QTreeWidget*>("1008");
      for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
        entries.push_back(list->topLevelItem(i)->text(0));
      }
      auto* recorders = burn->findChild<QComboBox*>("1002");
      recorders->setCurrentIndex(recorders->count() - 1);
      burn->findChild<QLineEdit*>("4003")->setText("DVR");
      burn->findChild<QPushButton*>("1010")->click();
      EXPECT_TRUE(QTest::qWaitFor([&] { return burn->findChild<QPushButton*>("1010")->isEnabled(); }, 60000));
      EXPECT_EQ(burn->findChild<QLineEdit*>("1005")->text(), "burning is completed");
      burn->findChild<QPushButton*>("1")->click();
      if (burn->isVisible()) burn->done(0);
    });
  }
  std::filesystem::path jpegPath, printPath;
};

TEST_F(RecordedPictureTools, TheSavedPictureIsUprightAtItsSizeWithOneStamp) {
  auto dialog = MakeOnCameraTwo();
  const ShownFrame* frame = dialog->display().GetSelectedFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->header.camera, 2);
  jpegPath = root() / "camera 2.jpg";  // the extension in any case
  answer = win::IDNO;                  // no caption
  dialog->SavePictureAsJpeg();
  EXPECT_TRUE(Said(kTextPictureSaved));
  const std::vector<uint8_t> first = ReadAll(jpegPath);
  ASSERT_FALSE(first.empty());

  std::vector<uint8_t> picture;
  int width = 0, height = 0;
  ASSERT_TRUE(codecs::DecodeJpeg(first.data(), first.size(), codecs::PixelLayout::Bgr24TopDown, picture, width,
                                 height));
  EXPECT_EQ(width, frame->picture.width());
  EXPECT_EQ(height, frame->picture.height());
  // Upright: the scene's bright colour bars above its dark lower half.
  const auto rowMean = [&](int y) {
    long sum = 0;
    for (int x = 0; x < width * 3; ++x) sum += picture[static_cast<size_t>(y * width * 3 + x)];
    return sum / (width * 3);
  };
  EXPECT_GT(rowMean(height / 12), rowMean(height * 5 / 6) + 40);

  // The stamp names the frame's own camera (1-based) and its time.
  const std::optional<clip::stamp::StampReading> stamp = clip::stamp::ReadStamp(first);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->fields.camera, 3u);
  EXPECT_EQ(stamp->fields.recorded.year, 2026u);
  EXPECT_EQ(stamp->fields.recorded.hour, frame->header.time.wHour);
  EXPECT_EQ(stamp->fields.recorded.second, frame->header.time.wSecond);
  EXPECT_TRUE(stamp->checkMatches);

  // Saved again to the same name: one file, one stamp.
  dialog->SavePictureAsJpeg();
  const std::vector<uint8_t> second = ReadAll(jpegPath);
  EXPECT_EQ(second.size(), first.size());
  ASSERT_TRUE(clip::stamp::ReadStamp(second));

  // With the caption: a different picture, still at its size.
  answer = win::IDYES;
  dialog->SavePictureAsJpeg();
  const std::vector<uint8_t> captioned = ReadAll(jpegPath);
  EXPECT_NE(captioned, first);
  ASSERT_TRUE(codecs::DecodeJpeg(captioned.data(), captioned.size(), codecs::PixelLayout::Bgr24TopDown, picture,
                                 width, height));
  EXPECT_EQ(height, frame->picture.height());

  // A name without ".JPG" saves nothing and says nothing.
  messages.clear();
  jpegPath = root() / "camera 2.png";
  dialog->SavePictureAsJpeg();
  EXPECT_FALSE(std::filesystem::exists(jpegPath));
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

TEST_F(RecordedPictureTools, PrintedInThreeSizesWithTheFacts) {
  auto dialog = MakeOnCameraTwo();
  const ShownFrame* frame = dialog->display().GetSelectedFrame();
  ASSERT_NE(frame, nullptr);
  const win::SYSTEMTIME& t = frame->header.time;
  char time[64];
  std::snprintf(time, sizeof time, "%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  std::vector<uint64_t> pictureSizes;
  for (int size = 0; size <= 2; ++size) {
    printPath = root() / ("print-" + std::to_string(size) + ".pdf");
    dialog->PrintCurrentPicture(size);
    ASSERT_TRUE(std::filesystem::exists(printPath)) << size;
    const auto text = recording_run::RunProgram("/usr/bin/pdftotext", {"-layout", printPath.string(), "-"});
    ASSERT_EQ(text.status, 0) << text.output;
    for (const std::string& fact :
         {facekit::GetSkinText(kTextPrintTitle), facekit::GetSkinText(24) + " : 3",
          facekit::GetSkinText(26) + " : " + time, facekit::GetSkinText(27) + " : DVR",
          facekit::GetSkinText(31) + " : " + std::to_string(frame->picture.width()) + " * " +
              std::to_string(frame->picture.height())}) {
      EXPECT_NE(text.output.find(fact), std::string::npos) << size << ": " << fact << "\n" << text.output;
    }
    const std::filesystem::path png = Artefacts() / ("replay-print-size-" + std::to_string(size));
    const auto page = recording_run::RunProgram("/usr/bin/pdftoppm",
                                                {"-r", "40", "-png", "-singlefile", printPath.string(), png.string()});
    ASSERT_EQ(page.status, 0) << page.output;
    // The picture's share of the page shrinks with the size: count the
    // pixels that are neither the white page nor the grey frame.
    const QImage image(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(image.isNull());
    uint64_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool white = c.red() > 245 && c.green() > 245 && c.blue() > 245;
        const bool grey = std::abs(c.red() - 128) < 6 && std::abs(c.green() - 128) < 6 && std::abs(c.blue() - 128) < 6;
        if (!white && !grey) ++count;
      }
    }
    pictureSizes.push_back(count);
  }
  EXPECT_GT(pictureSizes[0], pictureSizes[1]);
  EXPECT_GT(pictureSizes[1], pictureSizes[2]);
  EXPECT_GT(pictureSizes[2], 0u);
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

TEST_F(RecordedPictureTools, TheCdButtonBurnsTheSavedPicture) {
  auto dialog = MakeOnCameraTwo();
  jpegPath = root() / "saved.JPG";
  answer = win::IDNO;
  dialog->SavePictureAsJpeg();
  ASSERT_TRUE(std::filesystem::exists(jpegPath));
  UseDiscImage(root() / "picture.iso");
  std::vector<QString> entries;
  BurnWhenAsked(entries);
  dialog->BurnCd();
  EXPECT_EQ(entries, std::vector<QString>{QString::fromStdString(jpegPath.string())});
  const std::filesystem::path out = root() / "picture disc";
  ASSERT_TRUE(disc::testing::ExtractImage(root() / "picture.iso", out));
  EXPECT_EQ(ReadAll(out / "DVR" / "saved.JPG"), ReadAll(jpegPath));
}

TEST_F(RecordedPictureTools, TheExportDialogExportsCameraZeroAndBurnsTheFile) {
  auto dialog = MakeOnCameraTwo();
  CExportDlg exportDlg(*dialog, dialog.get());
  // The span opens at the frame on screen.
  EXPECT_EQ(exportDlg.startYear().GetValue(), 2026.0f);
  EXPECT_EQ(exportDlg.timeField(0, 0).currentText(), "3");
  EXPECT_EQ(exportDlg.timeField(1, 2).currentText(), "23");
  // No camera: said, nothing starts.
  EXPECT_FALSE(exportDlg.StartExport());
  EXPECT_EQ(exportDlg.statusText(), facekit::GetSkinText(79));

  // Camera 0 from 23:59:50 to 00:00:05 of the next day, as MP4, burnt after.
  for (const auto& [field, text] : {std::pair{3, "59"}, std::pair{4, "50"}}) {
    exportDlg.timeField(0, field).setCurrentText(text);
  }
  exportDlg.timeField(1, 1).setCurrentText("29");
  for (const auto& [field, text] : {std::pair{2, "0"}, std::pair{3, "0"}, std::pair{4, "5"}}) {
    exportDlg.timeField(1, field).setCurrentText(text);
  }
  ASSERT_NE(exportDlg.cameraButton(0), nullptr);
  exportDlg.cameraButton(0)->setChecked(true);
  QApplication::processEvents();  // as after the opening
  exportDlg.formatButton(exporting::ExportFormat::kMp4).click();
  QApplication::processEvents();  // the radio group's rule runs queued
  EXPECT_FALSE(exportDlg.formatButton(exporting::ExportFormat::kPackage).isChecked());
  exportDlg.burnButton().setChecked(true);
  const std::filesystem::path folder = root() / "export folder";
  std::filesystem::create_directories(folder);
  exportDlg.SetFolder(folder.string() + "/");
  exportDlg.show();
  EXPECT_TRUE(exportDlg.grab().save(QString::fromStdString((Artefacts() / "replay-export-dialog.png").string())));
  const exporting::ExportRequest request = exportDlg.Request();
  EXPECT_EQ(request.folder, folder);
  EXPECT_EQ(request.format, exporting::ExportFormat::kMp4);
  EXPECT_TRUE(request.cameras[0]);
  EXPECT_FALSE(request.cameras[2]);
  EXPECT_EQ(request.start.wDay, 28);
  EXPECT_EQ(request.end.wDay, 29);
  EXPECT_EQ(request.end.wSecond, 5);

  UseDiscImage(root() / "export.iso");
  std::vector<QString> entries;
  ASSERT_TRUE(exportDlg.StartExport());
  BurnWhenAsked(entries);
  exportDlg.WaitForRun();
  ASSERT_EQ(exportDlg.madeFiles().size(), 1u);
  const std::filesystem::path made = exportDlg.madeFiles()[0];
  EXPECT_EQ(made.extension(), ".mp4");
  EXPECT_EQ(made.filename().string().rfind("Cam01[23_59_5", 0), 0u) << made;
  EXPECT_EQ(entries, std::vector<QString>{QString::fromStdString(made.string())});
  const std::filesystem::path out = root() / "export disc";
  ASSERT_TRUE(disc::testing::ExtractImage(root() / "export.iso", out));
  EXPECT_EQ(ReadAll(out / "DVR" / made.filename()), ReadAll(made));
  // The status lines arrive by queued calls: the last one says the end.
  QTest::qWait(50);
  QApplication::processEvents();
  EXPECT_EQ(exportDlg.statusText(), "Zakończono  ");

  // Closed during a run: the run stops first and keeps its file; nothing is burnt.
  entries.clear();
  ASSERT_TRUE(exportDlg.StartExport());
  exportDlg.Act(kItemExportClose);
  EXPECT_FALSE(exportDlg.running());
  EXPECT_FALSE(exportDlg.isVisible());
  QTest::qWait(150);
  EXPECT_TRUE(entries.empty());
  for (const std::filesystem::path& file : exportDlg.madeFiles()) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace replay
