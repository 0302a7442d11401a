#include "recorder/channel/draw_pacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/shell/tests/qt_test_app.h"

namespace channel {
namespace {

// A view that has a picture when told so, and counts the pacer's looks,
// its draws and the threads they ran on.
class FakeView : public IPacedView {
 public:
  bool DrawTaken() override {
    ++looks;
    if (!taken.exchange(false)) return false;
    ++draws;
    onInterfaceThread = onInterfaceThread && QThread::currentThread() == qApp->thread();
    return true;
  }
  bool HasTaken() const override { return taken; }

  std::atomic<bool> taken{false};
  int looks = 0;
  int draws = 0;
  bool onInterfaceThread = true;
};

void RunEventsFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Pictures taken on a board thread are drawn on the user-interface thread,
// each view's once, and the pacer wakes again after it fell asleep.
TEST(DrawPacer, DrawsEveryTakenPictureOnTheInterfaceThread) {
  shell::testing::App();
  CDrawPacer pacer;
  std::vector<FakeView> views(3);
  for (FakeView& view : views) pacer.Add(&view);
  auto takeOnBoardThread = [&](std::vector<int> which) {
    std::thread board([&] {
      for (int i : which) {
        views[static_cast<size_t>(i)].taken = true;
        pacer.Request();
      }
    });
    board.join();
  };

  takeOnBoardThread({0, 2});
  RunEventsFor(100);
  EXPECT_EQ(views[0].draws, 1);
  EXPECT_EQ(views[1].draws, 0);
  EXPECT_EQ(views[2].draws, 1);

  // Long asleep: a new picture wakes it, and is drawn in that wake, not
  // after another turn of the event loop.
  takeOnBoardThread({1});
  QCoreApplication::processEvents();
  EXPECT_EQ(views[1].draws, 1);
  RunEventsFor(100);
  EXPECT_EQ(views[1].draws, 1);
  for (const FakeView& view : views) EXPECT_TRUE(view.onInterfaceThread);

  // A removed view is no longer drawn.
  pacer.Remove(&views[0]);
  takeOnBoardThread({0});
  RunEventsFor(60);
  EXPECT_EQ(views[0].draws, 1);
}

// A picture taken while a tick looks at the views (the pacer still awake,
// so the board asks nothing) is drawn all the same.
TEST(DrawPacer, APictureTakenDuringATickIsNotLeftBehind) {
  shell::testing::App();
  CDrawPacer pacer;
  FakeView late;
  // The first view's draw takes the second's picture, as a board thread
  // would during the tick.
  class TakingView : public FakeView {
   public:
    explicit TakingView(FakeView& other, CDrawPacer& pacer) : other_(other), pacer_(pacer) {}
    bool DrawTaken() override {
      const bool drew = FakeView::DrawTaken();
      if (drew) {
        other_.taken = true;
        pacer_.Request();
      }
      return drew;
    }

   private:
    FakeView& other_;
    CDrawPacer& pacer_;
  } taking(late, pacer);
  pacer.Add(&late);
  pacer.Add(&taking);
  taking.taken = true;
  pacer.Request();
  RunEventsFor(100);
  EXPECT_EQ(taking.draws, 1);
  EXPECT_EQ(late.draws, 1);
}

// A board that delivers all its cameras at once, less often than the
// screen refreshes: each burst is drawn in one tick, and the pacer sleeps
// until the next instead of ticking once more for nothing.
TEST(DrawPacer, BurstsFurtherApartThanARefreshAreDrawnWithoutEmptyTicks) {
  shell::testing::App();
  CDrawPacer pacer;
  std::vector<FakeView> views(3);
  for (FakeView& view : views) pacer.Add(&view);
  for (int burst = 1; burst <= 3; ++burst) {
    std::thread board([&] {
      for (FakeView& view : views) {
        view.taken = true;
        pacer.Request();
      }
    });
    board.join();
    RunEventsFor(60);
    for (const FakeView& view : views) {
      EXPECT_EQ(view.draws, burst);
      EXPECT_EQ(view.looks, burst);
    }
  }
}

// A board that delivers its cameras 30 times a second to a screen that
// refreshes 60 times: after a burst that came in two parts (drawn in two
// ticks), each burst is drawn in one tick, not followed by one that finds
// nothing and makes the next burst look as if pictures came every refresh.
TEST(DrawPacer, BurstsAThirtiethOfASecondApartTakeATickEach) {
  shell::testing::App();
  CDrawPacer pacer;
  std::vector<FakeView> views(3);
  for (FakeView& view : views) pacer.Add(&view);
  constexpr int kBursts = 12;
  std::atomic<bool> done{false};
  std::thread board([&] {
    auto next = std::chrono::steady_clock::now();
    for (int burst = 0; burst < kBursts; ++burst) {
      // Each burst whole before it is asked for (this loop outruns a
      // board's), but the first, whose second part comes 5 ms later.
      for (size_t i = 0; i < views.size(); ++i) {
        views[i].taken = true;
        if (burst == 0 && i == 0) {
          pacer.Request();
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }
      pacer.Request();
      next += std::chrono::microseconds(33333);
      std::this_thread::sleep_until(next);
    }
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  board.join();
  RunEventsFor(60);
  // A tick a burst, and two more for the first (its second part, then one
  // that found nothing), with two to spare for a busy machine; a tick that
  // found nothing after every burst would make twice as many.
  EXPECT_LE(views[0].looks, kBursts + 5);
  EXPECT_GE(views[0].draws, kBursts - 2);
}

}  // namespace
}  // namespace channel
