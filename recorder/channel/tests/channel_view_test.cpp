#include "recorder/channel/channel_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "recorder/channel/cell_marks.h"
#include "recorder/channel/ptz_cursors.h"
#include "recorder/channel/ptz_drag.h"
#include "recorder/channel/renderer.h"
#include "recorder/channel/tests/channel_fakes.h"
#include "common/shell/tests/qt_test_app.h"

namespace channel {
namespace {

using namespace channel::testing;

TEST(CellMarks, Titles) {
  char empty[50] = {};
  char door[50] = "Door";
  EXPECT_EQ(CameraTitle(2, empty, sizeof empty), "3");
  EXPECT_EQ(CameraTitle(2, door, sizeof door), "3 : Door");
  EXPECT_EQ(CameraTitle(0, nullptr, 0), "1");
}

TEST(CellMarks, MasksScaleFromTheirBaseSize) {
  const dvr::config::tagRECT mask{10, 10, 100, 50};
  const auto r = ScaleMask(mask, 352, 240, 704, 480);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->left(), 22);
  EXPECT_EQ(r->top(), 22);
  EXPECT_EQ(r->right(), 199);  // x2 = 200, exclusive
  EXPECT_EQ(r->bottom(), 99);
  // No base size (keys missing): no masks, never a division by zero.
  EXPECT_FALSE(ScaleMask(mask, 0, 240, 704, 480).has_value());
  EXPECT_FALSE(ScaleMask(mask, 352, 0, 704, 480).has_value());
}

TEST(PtzDrag, Directions) {
  struct Case {
    int dx, dy;
    bool right;
    int want;
  };
  const Case cases[] = {
      {5, 5, false, -1},   {-5, 5, false, -1}, {6, 0, false, 2},   {-6, 0, false, 6},
      {10, 15, false, 3},  {10, -15, false, 1}, {-10, 15, false, 5}, {-10, -15, false, 7},
      {2, 10, false, 4},   {2, -10, false, 0},  {0, 6, false, 4},    {0, -6, false, 0},
      {20, 3, false, 2},   {0, 0, true, 11},    {0, 3, true, 12},    {40, -1, true, 11},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DragDirection(c.dx, c.dy, c.right), c.want) << c.dx << "," << c.dy;
}

TEST(PtzCursors, EachDirectionHasItsOwnCursor) {
  const int resources[][2] = {{0, 142}, {1, 143}, {2, 144}, {3, 140}, {4, 139}, {5, 138},
                              {6, 137}, {7, 141}, {11, 131}, {12, 132}, {-1, 0}, {8, 0}};
  for (const auto& r : resources) EXPECT_EQ(PtzCursorResource(r[0]), r[1]) << r[0];
  shell::testing::App();
  EXPECT_EQ(PtzCursor(-1).shape(), Qt::ArrowCursor);
  EXPECT_NE(PtzCursor(0).pixmap().toImage(), PtzCursor(4).pixmap().toImage());
  EXPECT_NE(PtzCursor(11).pixmap().toImage(), PtzCursor(12).pixmap().toImage());
}

class ChannelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::App();
    camera_.use = 1;
    std::strcpy(camera_.name, "Door");
    for (auto& day : camera_.schedule)
      for (int& h : day) h = 1;
    system_.channelCount = 16;
    renderer_ = std::make_unique<CRenderer>([] { return false; });
    ASSERT_EQ(renderer_->Init(nullptr, 4, 0, false), 1);
    recorder_.Init(2, &system_, &camera_, nullptr,
                   ChannelPorts{&store_, &feed_, &clock_, &host_, nullptr, nullptr, nullptr, nullptr});
    view_ = std::make_unique<CChannelView>(nullptr, recorder_, renderer_.get(), &viewHost_);
    const Rect cell{0, 0, 176, 144};
    view_->Place(&cell, 2, 0, true);
    view_->SetEnabled(true);
  }
  // A board frame through the recording path, which keeps the loss state.
  void BoardFrame(int loss) {
    uint8_t frame[16] = {};
    recorder_.OnEncodedFrame(1, 0, 0, kKeyFrame, frame, 352, 240, sizeof frame, loss);
  }
  // A 24-bit grey picture through the preview path, then drawn.
  void Preview(uint8_t grey = 128) {
    picture_.assign(352 * 240 * 3, grey);
    view_->OnPreviewFrame(0, 352, 240, 0, uint32_t(picture_.size()), picture_.data(), true, 0);
    view_->Draw(0, picture_.data(), 352, 240, 0, uint32_t(picture_.size()));
  }
  // The spare view (88 x 72), repeating the view.
  CChannelView& MirrorIntoSpare() {
    spareRecorder_.Init(32, &system_, nullptr, nullptr, ChannelPorts{nullptr, &feed_, &clock_});
    spare_ = std::make_unique<CChannelView>(nullptr, spareRecorder_, renderer_.get(), &viewHost_);
    const Rect cell{0, 0, 88, 72};
    spare_->Place(&cell, 32, 32, true);
    view_->SetMirror(spare_.get());
    return *spare_;
  }
  // A two-byte board picture of one colour (176 x 144) taken on a board
  // thread, then the events of 200 ms: drawn and painted.
  void TakeUyvyAndPaint(uint8_t u, uint8_t luma, uint8_t v) {
    std::vector<uint8_t> picture;
    for (int i = 0; i < 176 * 144 / 2; ++i) picture.insert(picture.end(), {u, luma, v, luma});
    view_->OnPreviewFrame(0, 176, 144, 1, uint32_t(picture.size()), picture.data(), false, 0);
    std::thread board([&] { view_->TakePicture(picture, 176, 144, 1); });
    board.join();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // What the screen shows of a view.
  static QImage ScreenOf(QWidget& view) {
    return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  bool AnyRed(const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
      }
    return false;
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, QPointF(at), view_->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(view_.get(), &event);
  }
  // Runs the event loop until the host saw `count` moves (or two seconds).
  void WaitForMoves(size_t count) {
    QElapsedTimer timer;
    timer.start();
    while (viewHost_.moves.size() < count && timer.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  dvr::config::tagSYSTEM_CONFIG system_;
  dvr::config::tagCAMERA_CONFIG camera_;
  FakeStore store_;
  FakeFeed feed_;
  FakeClock clock_;
  FakeHost host_;
  FakeViewHost viewHost_;
  CChannelRecorder recorder_;
  std::unique_ptr<CRenderer> renderer_;
  // Declared before the view, so that the view leaves its spare first.
  CChannelRecorder spareRecorder_;
  std::unique_ptr<CChannelView> spare_;
  std::unique_ptr<CChannelView> view_;
  std::vector<uint8_t> picture_;
};

TEST_F(ChannelViewTest, PictureWithTitleAndMask) {
  camera_.maskWidth = 352;
  camera_.maskHeight = 240;
  camera_.masks = {{176, 120, 352, 240}};  // the bottom-right quarter
  Preview();
  const QImage cell = view_->CellPicture();
  EXPECT_EQ(cell.pixelColor(40, 100), QColor(128, 128, 128));
  EXPECT_EQ(cell.pixelColor(140, 110), QColor(Qt::black));
  EXPECT_FALSE(AnyRed(cell, QRect(0, 0, 80, 20)));  // white title: not recording yet
  BoardFrame(0);                                      // stored: the indicator is on
  view_->Draw(0, nullptr, 0, 0, 0, 0);                // repaint from the held picture
  const QImage recording = view_->CellPicture();
  EXPECT_TRUE(AnyRed(recording, QRect(0, 0, 80, 20)));
  EXPECT_EQ(recording.pixelColor(40, 100), QColor(128, 128, 128));
}

// Pictures from the board's thread are only taken there; the user-interface
// thread draws the newest, and only for a cell on the screen.
TEST_F(ChannelViewTest, BoardPicturesAreDrawnLaterOnTheInterfaceThreadNewestOnly) {
  auto takeOnBoardThread = [&](uint8_t grey) {
    std::vector<uint8_t> picture(352 * 240 * 3, grey);
    view_->OnPreviewFrame(0, 352, 240, 0, uint32_t(picture.size()), picture.data(), false, 0);
    std::thread board([&] { view_->TakePicture(picture, 352, 240, 0); });
    board.join();
    return picture;  // what the view gave back in exchange
  };
  auto drawnGrey = [&] { return view_->CellPicture().pixelColor(40, 100); };
  auto processEvents = [] {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  processEvents();
  const QColor before = drawnGrey();

  // Taken, not drawn yet: the board never waits for a drawing.
  EXPECT_TRUE(takeOnBoardThread(60).empty());
  EXPECT_EQ(drawnGrey(), before);
  EXPECT_EQ(takeOnBoardThread(90).size(), size_t(352 * 240 * 3));  // the first, given back
  processEvents();
  EXPECT_EQ(drawnGrey(), QColor(90, 90, 90));

  // A hidden cell keeps nothing and draws nothing.
  view_->hide();
  EXPECT_EQ(takeOnBoardThread(30).size(), size_t(352 * 240 * 3));
  processEvents();
  EXPECT_EQ(drawnGrey(), QColor(90, 90, 90));
}

// A hidden cell repeated in the spare view is taken while the spare is on
// the screen, and not at all once the spare is hidden too (the window away).
TEST_F(ChannelViewTest, HiddenCellIsTakenOnlyForASpareOnTheScreen) {
  CChannelView& spare = MirrorIntoSpare();
  size_t size = 352 * 240 * 3;
  auto taken = [&] {
    std::vector<uint8_t> picture(++size, 70);  // a size of its own
    std::thread board([&] { view_->TakePicture(picture, 352, 240, 0); });
    board.join();
    return picture.size() != size;  // swapped for what the view held
  };
  view_->hide();
  EXPECT_TRUE(taken());
  spare.hide();
  EXPECT_FALSE(taken());
  spare.show();
  EXPECT_TRUE(taken());
  view_->SetMirror(nullptr);
}

// A board picture in the two-byte format is drawn when the cell paints,
// straight into the window: the screen shows what the cell's own picture
// holds (picture, title and border), for a picture and for the cell of a
// camera without right.
TEST_F(ChannelViewTest, TheScreenShowsTheCellAsItsOwnPictureHoldsIt) {
  BoardFrame(0);  // recording: the red title
  for (bool noRight : {false, true}) {
    view_->SetNoRight(noRight);
    TakeUyvyAndPaint(90, noRight ? 60 : 150, 200);
    const QImage cell = view_->CellPicture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = ScreenOf(*view_);
    ASSERT_EQ(shown.size(), cell.size());
    EXPECT_EQ(shown, cell) << (noRight ? "no right" : "picture");
  }
  EXPECT_NE(view_->CellPicture().pixelColor(40, 100), QColor(150, 150, 150));
}

// A widget over the cell that paints a red square and lets the rest of the
// cell show through.
class SeeThroughMark : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(10, 10, 20, 20, Qt::red); }
};

// A cell partly under a sibling (a panel over the split screen, or a mark
// that lets the picture show through around it) is painted around it or
// under it: the sibling keeps its pixels on the screen, the rest of the cell
// shows the picture.
TEST_F(ChannelViewTest, ACellUnderASiblingLeavesTheSiblingShown) {
  for (bool opaque : {true, false}) {
    QWidget window;
    window.resize(176, 144);
    view_->setParent(&window);
    const Rect cell{0, 0, 176, 144};
    view_->Place(&cell, 2, 0, true);
    std::unique_ptr<QWidget> over;
    if (opaque) {
      over = std::make_unique<QWidget>(&window);
      over->setAutoFillBackground(true);
      QPalette red = over->palette();
      red.setColor(QPalette::Window, QColor(255, 0, 0));
      over->setPalette(red);
    } else {
      over = std::make_unique<SeeThroughMark>(&window);
    }
    over->setGeometry(100, 30, 76, 114);
    over->raise();
    window.show();
    TakeUyvyAndPaint(128, 150, 128);  // grey
    const QImage shown = ScreenOf(window);
    EXPECT_EQ(shown.pixelColor(120, 50), QColor(255, 0, 0)) << "the sibling, opaque " << opaque;
    EXPECT_NEAR(shown.pixelColor(40, 80).green(), 156, 3) << "the picture beside it";
    EXPECT_NEAR(shown.pixelColor(140, 20).green(), 156, 3) << "the picture above it";
    if (!opaque) {
      EXPECT_NEAR(shown.pixelColor(150, 100).green(), 156, 3) << "the picture under it";
    }
    view_->setParent(nullptr);
  }
}

// The first picture under a new title draws its marks with a painter (and
// stamps the title); the next ones write the stamp and the border straight
// into the window: the screen shows the same.
TEST_F(ChannelViewTest, LaterPicturesShowTheSameTitleAndBorderAsTheFirst) {
  BoardFrame(0);  // recording: the red title
  TakeUyvyAndPaint(90, 150, 200);
  const QImage first = ScreenOf(*view_);
  TakeUyvyAndPaint(90, 150, 200);
  EXPECT_EQ(ScreenOf(*view_), first);
  EXPECT_TRUE(AnyRed(first, QRect(0, 0, 80, 20)));
}

// A board picture taken for a cell repeated in the spare view is drawn in
// both, each straight into the window: the spare's screen shows the same
// picture as its own cell picture.
TEST_F(ChannelViewTest, TheSpareViewShowsTheTakenPictureToo) {
  CChannelView& spare = MirrorIntoSpare();
  TakeUyvyAndPaint(128, 170, 128);
  const QImage cell = spare.CellPicture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(cell.pixelColor(40, 50), view_->CellPicture().pixelColor(80, 100));
  EXPECT_NEAR(cell.pixelColor(40, 50).green(), 179, 3);  // luma 170
  const QImage shown = ScreenOf(spare);
  ASSERT_EQ(shown.size(), cell.size());
  EXPECT_EQ(shown, cell);
  view_->SetMirror(nullptr);
}

// A board picture the channel published is drawn from where the feed holds
// it, not from the board's buffer, which the board uses again at once. A
// picture the feed is writing over when the cell draws it (the cell drawn
// late) is drawn again from the feed's newest: never the rows of two.
TEST_F(ChannelViewTest, APublishedPictureIsDrawnWholeFromTheFeed) {
  const auto uyvy = [](uint8_t luma) {
    std::vector<uint8_t> picture;
    for (int i = 0; i < 176 * 144 / 2; ++i) picture.insert(picture.end(), {128, luma, 128, luma});
    return picture;
  };
  const auto publish = [&](std::vector<uint8_t> picture, bool take) {
    const auto length = uint32_t(picture.size());
    view_->OnPreviewFrame(0, 176, 144, 1, length, picture.data(), false, 0, {}, false);
    if (take) std::thread([&] { view_->TakePicture(picture.data(), length, 176, 144, 1); }).join();
    std::fill(picture.begin(), picture.end(), 0);
  };
  const auto shown = [&](int y) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return view_->CellPicture().pixelColor(40, y).green();
  };
  publish(uyvy(200), true);
  EXPECT_NEAR(shown(40), 214, 3);  // luma 200

  // Taken, then the next picture published, and the feed starting to write
  // a third over the taken one before the cell draws it.
  publish(uyvy(40), true);
  auto& taken = feed_.pictureSlots[2]->buffers[feed_.slotStates[2].current];
  publish(uyvy(120), false);
  sharedfeed::Atomic(taken.sequence).fetch_add(1);
  std::fill_n(taken.data.begin(), taken.dataLength / 2, 0);
  EXPECT_NEAR(shown(40), 121, 3);  // luma 120, the whole cell
  EXPECT_NEAR(shown(130), 121, 3);
}

// The feed copies a picture nobody reads only when the view reads it there:
// a cell off the screen, or one handed its own copy, does not ask for it.
TEST_F(ChannelViewTest, OnlyACellOnTheScreenAsksWhereTheFeedHoldsItsPicture) {
  std::vector<uint8_t> picture(176 * 144 * 2, 128);
  const auto length = uint32_t(picture.size());
  view_->OnPreviewFrame(0, 176, 144, 1, length, picture.data(), false, 0, {}, false);
  ASSERT_FALSE(feed_.images.empty());
  EXPECT_TRUE(feed_.images.back().readHere);
  // A picture of the caller's own, handed over whole, is not read there.
  view_->OnPreviewFrame(0, 176, 144, 1, length, picture.data(), false, 0, {}, true);
  EXPECT_FALSE(feed_.images.back().readHere);
  view_->hide();
  view_->OnPreviewFrame(0, 176, 144, 1, length, picture.data(), false, 0, {}, false);
  EXPECT_FALSE(feed_.images.back().readHere);
  EXPECT_TRUE(feed_.images.back().hasData);  // published all the same
}

TEST_F(ChannelViewTest, VideoLossShowsTheBlueCell) {
  Preview();
  BoardFrame(1);
  view_->Draw(0, nullptr, 0, 0, 0, 0);
  const QImage cell = view_->CellPicture();
  EXPECT_EQ(cell.pixelColor(88, 60), QColor(0, 0, 255));
  // Highlighting is refused during the loss.
  view_->SetHighlight(true);
  EXPECT_FALSE(view_->highlighted());
  BoardFrame(0);
  Preview();
  EXPECT_EQ(view_->CellPicture().pixelColor(88, 60), QColor(128, 128, 128));
}

TEST_F(ChannelViewTest, CameraOffShowsOnlyItsNumber) {
  camera_.use = 0;
  Preview();
  const QImage cell = view_->CellPicture();
  // No picture, the key colour behind the number.
  EXPECT_EQ(cell.pixelColor(88, 100), QColor(16, 0, 16));
}

TEST_F(ChannelViewTest, SpareViewRepeatsTheMirroredView) {
  CChannelView& spare = MirrorIntoSpare();
  const size_t published = feed_.images.size();
  Preview(200);
  EXPECT_EQ(spare.CellPicture().pixelColor(20, 60), QColor(200, 200, 200));
  // Only the channel itself publishes; the spare never does.
  EXPECT_EQ(feed_.images.size(), published + 1);
  view_->SetMirror(nullptr);
}

// A camera outside the user's mask: no picture and no title in its cell nor
// in the spare view repeating it; the live feed still gets every picture.
TEST_F(ChannelViewTest, NoRightCellHidesPictureAndTitle) {
  CChannelView& spare = MirrorIntoSpare();
  BoardFrame(0);  // recording: a red title when shown
  view_->SetNoRight(true);
  const size_t published = feed_.images.size();
  Preview(200);
  EXPECT_EQ(feed_.images.size(), published + 1);
  for (const QImage& shown : {view_->CellPicture(), spare.CellPicture()}) {
    EXPECT_NE(shown.pixelColor(10, shown.height() - 10), QColor(200, 200, 200));
    EXPECT_FALSE(AnyRed(shown, QRect(0, 0, shown.width(), 20)));
  }
  view_->SetNoRight(false);  // back to the held picture at once
  EXPECT_EQ(view_->CellPicture().pixelColor(40, 100), QColor(200, 200, 200));
  EXPECT_EQ(spare.CellPicture().pixelColor(20, 60), QColor(200, 200, 200));
  view_->SetMirror(nullptr);
}

TEST_F(ChannelViewTest, ClicksSelectAndDragsMoveTheCamera) {
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {50, 50});
  EXPECT_EQ(viewHost_.selected, std::vector<int>{2});
  Mouse(QEvent::MouseMove, Qt::LeftButton, {60, 65});  // 10 right, 15 down
  WaitForMoves(1);
  Mouse(QEvent::MouseMove, Qt::LeftButton, {52, 60});  // 2 right, 10 down
  WaitForMoves(3);
  EXPECT_EQ(view_->cursor().shape(), Qt::BitmapCursor);  // the "down" cursor
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {52, 60});
  EXPECT_EQ(view_->cursor().shape(), Qt::ArrowCursor);
  using Move = FakeViewHost::Move;
  EXPECT_EQ(viewHost_.moves, (std::vector<Move>{{3, 1, 2}, {3, 0, 2}, {4, 1, 2}, {4, 0, 2}}));

  viewHost_.moves.clear();
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});  // no movement: zoom in
  WaitForMoves(1);
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, {50, 50});
  EXPECT_EQ(viewHost_.moves, (std::vector<Move>{{11, 1, 2}, {11, 0, 2}}));
  EXPECT_EQ(viewHost_.selected.size(), 1u);  // the right button selects nothing

  viewHost_.moves.clear();
  viewHost_.ptz = false;
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
  QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, {50, 50});
  EXPECT_TRUE(viewHost_.moves.empty());

  Mouse(QEvent::MouseButtonDblClick, Qt::RightButton, {50, 50});
  EXPECT_EQ(viewHost_.toggles, (std::vector<std::pair<int, int>>{{2, 1}}));
}

}  // namespace
}  // namespace channel
