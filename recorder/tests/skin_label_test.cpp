// The skinned label: its place and tooltip from its element, Show keeping
// or changing the element, the on and off looks, a picture stretched over
// it; and the main window's logo from the program folder.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/facekit/facekit.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/ui/skin_label.h"

namespace recorder {
namespace {

// An element's own tooltip is the skin text numbered 1000 above it, so 107 uses text 1107. kPosTip
// is a text number, not an element.
constexpr int kBackupLamp = 107;
constexpr int kNetLamp = 106;
constexpr int kPosTip = 1367;

// An element that isn't found fails the test with its number, but the test carries on.
QRect Place(int element) {
  QRect place;
  EXPECT_TRUE(facekit::GetItemRect(element, place)) << element;
  return place;
}

class SkinLabelTest : public testing::RecorderTest {
 protected:
  // One plain colour, so that after stretching each pixel can still be compared exactly. The file
  // goes into the test's own root folder.
  std::filesystem::path Picture(const char* name, QColor colour) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    const std::filesystem::path file = root_ / name;
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
    return file;
  }
};

TEST_F(SkinLabelTest, ElementLooksTooltipAndPicture) {
  QWidget window;
  window.resize(1024, 768);
  CSkinLabel label(&window, kBackupLamp);
  EXPECT_EQ(label.geometry(), Place(kBackupLamp));
  // The window is never shown, so visibility is asked relative to it; isVisible would be false
  // throughout.
  EXPECT_TRUE(label.isVisibleTo(&window));
  EXPECT_EQ(label.tooltip(), GetSkinText(kBackupLamp + 1000));
  const QImage off = label.grab().toImage();
  // A state of 5 reads back as 1 and looks different from off; returning to 0 must restore the
  // first picture exactly.
  label.SetState(5);
  EXPECT_EQ(label.GetState(), 1);
  EXPECT_NE(label.grab().toImage(), off);
  label.SetState(0);
  EXPECT_EQ(label.grab().toImage(), off);

  struct Step {
    bool show;
    int element, tipText;
    int shownElement;
    std::string tip;
  };
  // The steps build on each other: the third passes element 0 and so keeps 106 from the second.
  // Its tip text 1367 lasts for that call only, since the fourth passes 0 and gets text 1106
  // again.
  const Step steps[] = {
      {true, 0, 0, kBackupLamp, GetSkinText(kBackupLamp + 1000)},  // element 0 keeps it
      {true, kNetLamp, 0, kNetLamp, GetSkinText(kNetLamp + 1000)},
      {true, 0, kPosTip, kNetLamp, "Pos"},
      {false, 0, 0, kNetLamp, GetSkinText(kNetLamp + 1000)},
  };
  for (const Step& step : steps) {
    label.Show(step.show, step.element, step.tipText);
    EXPECT_EQ(label.element(), step.shownElement) << step.element;
    EXPECT_EQ(label.geometry(), Place(step.shownElement)) << step.element;
    EXPECT_EQ(label.tooltip(), step.tip) << step.element;
    EXPECT_EQ(label.isVisibleTo(&window), step.show) << step.element;
  }
  label.SetTooltipText("clients: 2");
  EXPECT_EQ(label.tooltip(), "clients: 2");
  // With 0 the tooltip returns to that of the current element, 106 by now, not the one the label
  // was built with.
  label.ResetTooltip(0);
  EXPECT_EQ(label.tooltip(), GetSkinText(kNetLamp + 1000));
  label.SetNumber(-42);
  EXPECT_EQ(label.text(), "-42");

  // A picture covers the whole label, stretched; one that does not load
  // leaves the element.
  label.Show(true);
  EXPECT_FALSE(label.LoadBitmap(root_ / "none.bmp"));
  EXPECT_FALSE(label.hasBitmap());
  ASSERT_TRUE(label.LoadBitmap(Picture("green.bmp", Qt::green)));
  // The text -42 set above would otherwise be drawn over the picture and could spoil the pixel at
  // the centre.
  label.SetText("");
  const QImage shown = label.grab().toImage();
  // A 4 by 4 picture drawn at its own size would miss at least one of these points; only a
  // stretched one covers both corners and the centre.
  for (const QPoint at : {QPoint(0, 0), shown.rect().center(), shown.rect().bottomRight()})
    EXPECT_EQ(shown.pixel(at), qRgb(0, 255, 0)) << at.x() << "," << at.y();
}

// The logo is "slogo.bmp" of the program folder, shown in display mode 0.
TEST_F(SkinLabelTest, TheLogoComesFromTheProgramFolder) {
  Prepare(4);
  const std::filesystem::path folder = root_ / "programs";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Picture("blue.bmp", Qt::blue), folder / "slogo.bmp");
  CRecorderDlg dialog(1, testing::TestBin());
  // Set before StartUp, so that the logo is looked for in the test's folder and not in the real
  // program folder.
  dialog.core().engine().siblings().SetFolder(folder);
  ASSERT_TRUE(dialog.StartUp());
  ASSERT_NE(dialog.logo(), nullptr);
  EXPECT_TRUE(dialog.logo()->hasBitmap());
  EXPECT_EQ(dialog.logo()->geometry(), Place(110));
  const QImage window = dialog.grab().toImage();
  // Read from a grab of the whole dialog, which shows that the logo is really painted at its place
  // and not covered.
  EXPECT_EQ(window.pixel(Place(110).center()), qRgb(0, 0, 255));
  // Another display mode hides the logo, and going back to 0 must show it again.
  dialog.SetDisplayMode(1);
  EXPECT_FALSE(dialog.logo()->isVisibleTo(&dialog));
  dialog.SetDisplayMode(0);
  EXPECT_TRUE(dialog.logo()->isVisibleTo(&dialog));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
