// The clip player against a fake engine that fails the test on any
// overlapping call: jumps arriving while it plays, steps, Go, the rights
// and the hour test, and the end of play.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "eventplayer/clip_player.h"

namespace eventplayer {
namespace {

using namespace std::chrono_literals;

class OverlapCheckingEngine : public IClipEngine {
 public:
  bool HasRecordingAt(const SYSTEMTIME& time, int) override {
    Guard guard(*this);
    return time.wHour != 5;  // hour 5 holds no recording
  }
  bool JumpTo(const SYSTEMTIME& time, int camera) override {
    Guard guard(*this);
    std::lock_guard lock(mutex_);
    jumps_.push_back({time.wMinute, camera});
    framesLeft_ = frames;
    return true;
  }
  bool Step(bool forward, int n) override {
    Guard guard(*this);
    std::this_thread::sleep_for(1ms);  // room for a second caller to overlap
    std::lock_guard lock(mutex_);
    steps_.push_back({forward, n});
    return framesLeft_-- > 0;
  }

  std::vector<std::pair<int, int>> jumps() {
    std::lock_guard lock(mutex_);
    return jumps_;
  }
  std::vector<std::pair<bool, int>> steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  int overlaps() const { return overlaps_; }
  int frames = 1'000'000;  // frames after a jump before the recording ends

 private:
  struct Guard {
    explicit Guard(OverlapCheckingEngine& e) : engine(e) {
      if (engine.inside_.exchange(true)) ++engine.overlaps_;
    }
    ~Guard() { engine.inside_ = false; }
    OverlapCheckingEngine& engine;
  };
  std::atomic<bool> inside_{false};
  std::atomic<int> overlaps_{0};
  std::mutex mutex_;
  std::vector<std::pair<int, int>> jumps_;
  std::vector<std::pair<bool, int>> steps_;
  int framesLeft_ = 1'000'000;
};

class Reports {
 public:
  CClipPlayer::Reporter reporter() {
    return [this](const PlayerReport& r) {
      std::lock_guard lock(mutex_);
      kinds_.push_back(r.kind);
    };
  }
  std::vector<PlayerReport::Kind> kinds() {
    std::lock_guard lock(mutex_);
    return kinds_;
  }
  int count(PlayerReport::Kind kind) {
    int n = 0;
    for (PlayerReport::Kind k : kinds()) n += k == kind;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<PlayerReport::Kind> kinds_;
};

JumpTime At(int hour, int minute, int camera) { return {2026, 3, 28, hour, minute, 0, camera}; }

CameraRights AllBut(int camera) {
  CameraRights rights;
  rights.set();
  rights.reset(size_t(camera));
  return rights;
}

bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
  return done();
}

TEST(ClipPlayer, JumpsArrivingWhilePlayingNeverOverlapTheSteps) {
  OverlapCheckingEngine engine;
  Reports reports;
  CClipPlayer player(engine, reports.reporter());
  player.SetRights(AllBut(31));
  player.SetSpeed(8);
  player.Play(PlayState::kForward);
  ASSERT_TRUE(WaitFor([&] { return engine.steps().size() > 5; }));

  // Jumps from several threads at once, each with its own time.
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&player, t] {
      for (int i = 0; i < 10; ++i) {
        player.Jump(At(1, t * 10 + i, t));
        player.Play(PlayState::kForward);
      }
    });
  for (std::thread& s : senders) s.join();
  player.Flush();
  EXPECT_EQ(engine.overlaps(), 0);
  const auto jumps = engine.jumps();
  ASSERT_EQ(jumps.size(), 40u);
  // Every jump's own minute and camera arrived, in each sender's order.
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    for (const auto& [minute, camera] : jumps) {
      if (camera != t) continue;
      EXPECT_EQ(minute / 10, t);
      EXPECT_GT(minute, last);
      last = minute;
    }
  }
  EXPECT_EQ(reports.count(PlayerReport::kJumped), 40);
  player.Stop();
  player.Flush();
  EXPECT_EQ(player.state(), PlayState::kIdle);
}

TEST(ClipPlayer, RightsAndTheHourDecideWhatAJumpDoes) {
  OverlapCheckingEngine engine;
  Reports reports;
  CClipPlayer player(engine, reports.reporter());
  player.SetRights(AllBut(2));

  player.Jump(At(1, 0, 2));  // no right
  player.Jump(At(5, 0, 1));  // no recording that hour
  player.Go(At(5, 0, 1));    // Go says nothing about it
  player.Go(At(1, 0, 2));    // but refuses a camera without right
  player.Jump(At(1, 7, 3));
  player.Flush();
  EXPECT_EQ(reports.kinds(),
            (std::vector<PlayerReport::Kind>{PlayerReport::kNoRight, PlayerReport::kNoImage,
                                             PlayerReport::kJumped, PlayerReport::kNoRight,
                                             PlayerReport::kJumped}));
  EXPECT_EQ(engine.jumps(), (std::vector<std::pair<int, int>>{{7, 3}}));

  // No rights at all (no user): nothing is shown.
  player.SetRights({});
  player.Jump(At(1, 8, 0));
  player.Flush();
  EXPECT_EQ(engine.jumps().size(), 1u);
}

TEST(ClipPlayer, PlayStepsAtItsSpeedUntilTheRecordingEnds) {
  OverlapCheckingEngine engine;
  engine.frames = 3;
  Reports reports;
  CClipPlayer player(engine, reports.reporter());
  player.SetRights(AllBut(31));
  player.Jump(At(1, 0, 0));
  player.SetSpeed(-1);
  player.Play(PlayState::kBackward);
  ASSERT_TRUE(WaitFor([&] { return reports.count(PlayerReport::kPlayEnded) == 1; }));
  EXPECT_EQ(player.state(), PlayState::kIdle);
  // Three frames shown, the fourth step found none.
  EXPECT_EQ(engine.steps(), (std::vector<std::pair<bool, int>>(4, {false, -1})));

  // A step button: one step with skip value 0, which also ends play.
  player.Jump(At(1, 0, 0));
  player.SetSpeed(2);
  player.Play(PlayState::kForward);
  ASSERT_TRUE(WaitFor([&] { return engine.steps().size() > 4; }));
  player.Step(false);
  player.Flush();
  EXPECT_EQ(player.state(), PlayState::kIdle);
  const auto steps = engine.steps();
  EXPECT_EQ(steps.back(), (std::pair<bool, int>{false, 0}));
  EXPECT_EQ(steps[steps.size() - 2], (std::pair<bool, int>{true, 2}));
  EXPECT_EQ(engine.overlaps(), 0);
}

TEST(ClipPlayer, ASlowSpeedPausesBetweenStepsAndStopEndsIt) {
  OverlapCheckingEngine engine;
  Reports reports;
  CClipPlayer player(engine, reports.reporter());
  player.SetRights(AllBut(31));
  player.SetSpeed(-5);  // 150 ms after each step
  const auto start = std::chrono::steady_clock::now();
  player.Play(PlayState::kForward);
  ASSERT_TRUE(WaitFor([&] { return engine.steps().size() >= 3; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  player.Stop();
  player.Flush();
  EXPECT_EQ(player.state(), PlayState::kIdle);
}

}  // namespace
}  // namespace eventplayer
