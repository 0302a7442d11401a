// The login panel the backup window hands the gatekeeper, from the built
// backup skin (panel 360 x 200 at 0,0), and none from a skin without it.
#include <gtest/gtest.h>

#include "archiver/app/login_panel.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/facekit/facekit.h"

namespace archiver {
namespace {

TEST(LoginPanel, CentredOnTheWindowWithTheSkinsPiecesInTheGatekeepersOrder) {
  ASSERT_GE(facekit::LoadSkin(shell::testing::TestBin() / "skin" / "backupSkin.ini"), 1);
  struct Case {
    QRect window;
    QPoint panel;
  } cases[] = {
      {QRect(100, 50, 800, 600), {320, 250}},
      {QRect(0, 0, 801, 601), {220, 200}},   // odd halves truncated
      {QRect(10, 10, 300, 150), {-20, -15}},  // a window smaller than the panel
      {QRect(0, 0, 301, 151), {-29, -24}},   // ... truncated toward zero
  };
  for (const Case& c : cases) {
    const auto rects = LoginPanelRects(c.window);
    ASSERT_TRUE(rects);
    EXPECT_EQ(rects->window, QRect(c.panel, QSize(360, 200)));
  }
  const auto r = *LoginPanelRects(QRect(0, 0, 800, 600));
  const auto item = [](int n) {
    QRect place;
    facekit::GetItemRect(n, place);
    return place;
  };
  const auto image = [](int n, int state) {
    QRect source;
    facekit::GetItemImageRect(n, state, source);
    return source;
  };
  EXPECT_EQ(r.idEdit, item(75));
  EXPECT_EQ(r.passwordEdit, item(76));
  EXPECT_EQ(r.ok, item(77));
  EXPECT_EQ(r.keyboard, item(78));
  EXPECT_EQ(r.cancel, item(79));
  EXPECT_EQ(r.background, image(74, facekit::kImageNormal));
  EXPECT_EQ(r.okPressed, image(77, facekit::kImagePressed));
  EXPECT_EQ(r.okNormal, image(77, facekit::kImageNormal));
  EXPECT_EQ(r.keyboardPressed, image(78, facekit::kImagePressed));
  EXPECT_EQ(r.keyboardNormal, image(78, facekit::kImageNormal));
  EXPECT_EQ(r.cancelPressed, image(79, facekit::kImagePressed));
  EXPECT_EQ(r.cancelNormal, image(79, facekit::kImageNormal));
  EXPECT_NE(r.okPressed, r.okNormal);
  // A skin without the panel: no rectangles (the gatekeeper's plain form).
  ASSERT_GE(facekit::LoadSkin(shell::testing::TestBin() / "skin" / "Configurator.ini"), 1);
  EXPECT_FALSE(LoginPanelRects(QRect(0, 0, 800, 600)));
}

}  // namespace
}  // namespace archiver
