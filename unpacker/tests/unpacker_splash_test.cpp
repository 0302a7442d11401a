// The extractor's splash: its picture and status line (a picture of it is
// kept as build/artefacts/unpacker-splash.png), and a press and drag on it
// that neither moves nor hides it.

#include <gtest/gtest.h>

#include <QTest>

#include "common/shell/tests/qt_test_app.h"
#include "unpacker/unpacker_splash.h"

namespace unpacker {
namespace {

TEST(UnpackerSplash, ShowsItsPictureAndStaysPutWhenPressedOrDragged) {
  shell::testing::App();
  CUnpackerSplash* splash = CUnpackerSplash::Open();
  splash->SetText("Please Wait.");
  ASSERT_TRUE(QTest::qWaitFor([&] { return splash->isVisible(); }, 2000));
  EXPECT_EQ(splash->size(), QSize(260, 90));

  const std::filesystem::path artefacts = shell::testing::TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(artefacts);
  QTest::qWait(600);  // the fade-in
  EXPECT_TRUE(splash->grab().save(QString::fromStdString((artefacts / "unpacker-splash.png").string())));

  const QPoint before = splash->pos();
  QTest::mousePress(splash, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(splash, QPoint(130, 80));
  QTest::mouseRelease(splash, Qt::LeftButton, {}, QPoint(130, 80));
  QTest::keyClick(splash, Qt::Key_Escape);
  QTest::qWait(300);
  EXPECT_EQ(splash->pos(), before);
  EXPECT_TRUE(splash->isVisible());
  splash->Destroy();
}

}  // namespace
}  // namespace unpacker
