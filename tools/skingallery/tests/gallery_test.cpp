// The gallery on a real event log: the recorder runs headless on the
// simulated board while a camera's video is cut and restored, and the
// gallery's list then holds what dvrlog prints, sorts by its date header and
// scrolls to its end by the thumb; a picture of the window is kept under
// build/artefacts and checked at a few pixels.
#include <QDateTime>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <QTest>
#include <csignal>
#include <iostream>
#include <sstream>

#include "common/eventlog/log_kinds.h"
#include "platform/facekit/facekit.h"
#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/sim_control.h"
#include "skinctl/skin_scroll_bar.h"
#include "skinctl/skin_static.h"
#include "tools/skingallery/gallery_window.h"

namespace skingallery {
namespace {

using recorder::testing::PumpUntil;
using recorder::testing::RecorderProcess;
using recorder::testing::RunTool;
using recorder::testing::SimControl;
using recorder::testing::TestBin;

constexpr int kToggles = 12;
constexpr int kLogLoss = 6;  // the log kind of a video loss and its end

class GalleryOnALog : public recorder::testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    ASSERT_GE(facekit::LoadSkin(TestBin() / "skin" / "searchSkin.ini"), 1);
  }
  static std::filesystem::path LogFile() { return win::ToNativePath("C:\\RecorderLog.dat"); }
  static int LossRecords() {
    const auto rows = ReadLogRows(LogFile());
    int count = 0;
    if (rows)
      for (const LogRow& row : *rows) count += row.type == QString::number(dvr::eventlog::FindLogKind(kLogLoss)->typeCode);
    return count;
  }
};

// dvrlog's lines as date-less fields: type, mask and text of each record.
std::vector<std::string> DvrlogRecords() {
  std::vector<std::string> records;
  std::istringstream lines(RunTool("dvrlog", ""));
  for (std::string line; std::getline(lines, line);) {
    const auto type = line.find(" type="), mask = line.find(" mask="), sub = line.find(" sub=");
    const auto text = line.find(" text=");
    if (type == std::string::npos || text == std::string::npos) continue;
    records.push_back(line.substr(type + 6, mask - type - 6) + " " +
                      line.substr(mask + 6, sub - mask - 6) + " " + line.substr(text + 6));
  }
  return records;
}

std::vector<std::string> ListRecords(const QTreeWidget& list) {
  std::vector<std::string> records;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list.topLevelItem(row);
    records.push_back((item->text(1) + " " + item->text(2) + " " + item->text(3)).toStdString());
  }
  return records;
}

std::vector<QString> Column(const QTreeWidget& list, int column) {
  std::vector<QString> texts;
  for (int row = 0; row < list.topLevelItemCount(); ++row)
    texts.push_back(list.topLevelItem(row)->text(column));
  return texts;
}

QRgb At(const QImage& image, const QWidget& widget, QPoint inside) {
  return image.pixel(widget.mapTo(widget.window(), inside)) & 0xFFFFFF;
}

TEST_F(GalleryOnALog, ListsTheRecordersLogSortsByDateAndScrollsToTheEnd) {
  Prepare(4);
  {
    RecorderProcess recorder(TestBin() / "Recorder", root_ / "recorder.txt");
    ASSERT_TRUE(PumpUntil([&] { return win::FindWindow("DVR") || recorder.Wait(0); }, 15000) &&
                win::FindWindow("DVR"))
        << recorder.Errors();
    const qint64 startSecond = QDateTime::currentSecsSinceEpoch();
    for (int toggle = 0; toggle < kToggles; ++toggle) {
      for (const char* state : {"on", "off"}) {
        const int before = LossRecords();
        const std::string command = std::string("loss 1 ") + state;
        std::string answer;
        // The board opens its control socket a moment after the window shows.
        ASSERT_TRUE(PumpUntil([&] { return (answer = SimControl(command)).rfind("OK", 0) == 0; },
                              10000))
            << answer;
        ASSERT_TRUE(PumpUntil([&] { return LossRecords() > before; }, 10000))
            << "toggle " << toggle << " " << state << "\n" << RunTool("dvrlog", "");
      }
    }
    // The stop record falls in a later second than the start, so the dates
    // have an order to reverse.
    PumpUntil([&] { return QDateTime::currentSecsSinceEpoch() > startSecond; }, 1500);
    recorder.Signal(SIGTERM);
    ASSERT_EQ(recorder.Wait(15000), std::optional<int>(0)) << recorder.Errors();
  }

  const auto rows = ReadLogRows(LogFile());
  ASSERT_TRUE(rows);
  GalleryWindow gallery;
  ASSERT_TRUE(gallery.Build(*rows));
  gallery.show();
  QApplication::processEvents();
  skinctl::CSkinListCtrl& list = gallery.List();
  const std::vector<std::string> logged = DvrlogRecords();
  EXPECT_EQ(ListRecords(list), logged);
  EXPECT_EQ(LossRecords(), 2 * kToggles);
  ASSERT_GE(logged.size(), 2u * kToggles + 2);
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& r) { return r.find("Recorder started") != r.npos; }),
            1);
  EXPECT_NE(logged.back().find("ended"), std::string::npos) << logged.back();

  // The date header: descending, then ascending again (equal times keep
  // their order, so the file's order comes back).
  const std::vector<QString> dates = Column(list, 0);
  QHeaderView* header = list.header();
  const QPoint dateHeader(header->sectionViewportPosition(0) + 20, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
  EXPECT_FALSE(gallery.Ascending());
  const std::vector<QString> descending = Column(list, 0);
  const QLocale locale = QLocale::system();
  for (size_t i = 1; i < descending.size(); ++i)
    EXPECT_GE(locale.toDateTime(descending[i - 1], QLocale::ShortFormat),
              locale.toDateTime(descending[i], QLocale::ShortFormat))
        << i;
  EXPECT_TRUE(descending != dates);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
  EXPECT_TRUE(gallery.Ascending());
  EXPECT_EQ(ListRecords(list), logged);

  // The vertical thumb dragged past the bar's end shows the last record.
  skinctl::CSkinScrollBar* bar = list.VerticalBar();
  ASSERT_NE(bar, nullptr);
  const QPoint thumb = bar->ThumbRect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QMouseEvent drag(QEvent::MouseMove, QPointF(thumb.x(), bar->height() + 40),
                   bar->mapToGlobal(QPointF(thumb.x(), bar->height() + 40)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &drag);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb.x(), bar->height() - 1));
  QApplication::processEvents();
  EXPECT_EQ(bar->Thumb(), bar->height() - 50);
  QTreeWidgetItem* last = list.topLevelItem(list.topLevelItemCount() - 1);
  EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
  const QRect lastRow = list.visualItemRect(last);
  EXPECT_TRUE(lastRow.isValid() && lastRow.top() >= 0 && lastRow.top() < list.viewport()->height())
      << lastRow.top() << " in " << list.viewport()->height();

  // The picture: the disabled combo's face, the corner piece, and the round
  // button showing the window's background in its mask's white corner.
  const QImage shot = gallery.grab().toImage();
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(shot.save(QString::fromStdString((folder / "skingallery.png").string())));
  EXPECT_EQ(At(shot, gallery.DisabledCombo(), {60, 12}), 0xA0A8CBu);  // 0xCBA8A0 as BGR
  EXPECT_EQ(At(shot, *list.viewport(), {list.viewport()->width() - 4, 4}), 0xFFFFFFu);
  skinctl::CSkinStatic* corner = list.Corner();
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(corner->isVisible());
  const QImage cornerImage =
      facekit::GetSkinBitmap(kListItem).copy((*facekit::ListImagesOfItem(kListItem))[facekit::kListCorner]);
  EXPECT_EQ(At(shot, *corner, {7, 7}), cornerImage.scaled(corner->size()).pixel(7, 7) & 0xFFFFFF);
  EXPECT_EQ(At(shot, gallery.SplashButton(), {1, 1}), 0x1F2A36u);
  EXPECT_NE(At(shot, gallery.SplashButton(), {24, 24}), 0x1F2A36u);
}

}  // namespace
}  // namespace skingallery
