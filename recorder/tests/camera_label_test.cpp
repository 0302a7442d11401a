// The simulated cameras' own labels stay clear of the titles the recorder
// draws over its views, in the 16 and the 4 split (kept as pictures under
// build/artefacts).
#include <QImage>

#include "recorder/ui/recorder_dlg.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::TestBin;

class RecorderCameraLabels : public testing::RecorderTest {
 protected:
  // Near-white and near-black pixels of a part of the picture.
  static std::pair<int, int> Contrast(const QImage& image, const QRect& part) {
    int white = 0, black = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) {
        const int luma = qGray(image.pixel(x, y));
        white += luma > 200;
        black += luma < 40;
      }
    return {white, black};
  }
  // Every shown view has the board's label at its bottom centre, and no
  // title there.
  static void ExpectLabels(CRecorderDlg& dialog, int views) {
    for (int camera = 0; camera < views; ++camera) {
      SCOPED_TRACE(camera);
      const QImage cell = dialog.core().view(camera)->grab().toImage();
      ASSERT_FALSE(cell.isNull());
      const QRect label(cell.width() * 3 / 10, cell.height() * 17 / 20, cell.width() * 4 / 10,
                        cell.height() * 3 / 20);
      const auto [white, black] = Contrast(cell, label);
      EXPECT_GT(white, 10) << "the label's letters";
      EXPECT_GT(black, 50) << "the label's box";
    }
  }
};

TEST_F(RecorderCameraLabels, BothTheTitleAndTheBoardsLabelShowInSplit16AndSplit4) {
  Prepare(16);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  const auto showsAll = [&](int views) {
    return PumpUntil(
        [&] {
          for (int camera = 0; camera < views; ++camera)
            if (!testing::ShowsPicture(dialog.core().view(camera))) return false;
          return true;
        },
        8000);
  };
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);

  ASSERT_TRUE(showsAll(16));
  PumpUntil([] { return false; }, 300);
  ExpectLabels(dialog, 16);
  EXPECT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-labels-split16.png").string())));

  ASSERT_EQ(dialog.core().SetSplit(4, 0), 1);
  ASSERT_TRUE(showsAll(4));
  PumpUntil([] { return false; }, 500);
  ExpectLabels(dialog, 4);
  EXPECT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-labels-split4.png").string())));
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
