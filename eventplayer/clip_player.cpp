/*
 * Runs queued requests and play steps on one worker thread, which calls the engine with the mutex
 * released. The public calls append a closure to requests_ and wake the thread; Run takes them
 * from the front and makes a play step only when none waits and state_ is not idle. The mutex
 * guards the queue, the rights, running_ and quit_, while speed and play state are atomics.
 */
#include "eventplayer/clip_player.h"

#include "eventplayer/play_speed.h"

namespace eventplayer {

CClipPlayer::CClipPlayer(IClipEngine& engine, Reporter reporter)
    : engine_(engine), reporter_(std::move(reporter)), thread_([this] { Run(); }) {}

CClipPlayer::~CClipPlayer() {
  {
    std::lock_guard lock(mutex_);
    // Run tests quit_ before the queue, so requests still waiting are dropped; one already under
    // way finishes before join returns.
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CClipPlayer::SetRights(const CameraRights& rights) {
  std::lock_guard lock(mutex_);
  rights_ = rights;
}

void CClipPlayer::Post(std::function<void()> request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  wake_.notify_all();
}

void CClipPlayer::Jump(const JumpTime& jump) {
  Post([this, jump] { RunJump(jump, true); });
}

void CClipPlayer::Go(const JumpTime& jump) {
  Post([this, jump] { RunJump(jump, false); });
}

void CClipPlayer::Step(bool forward) {
  Post([this, forward] {
    EndPlay();
    engine_.Step(forward, 0);
  });
}

void CClipPlayer::Play(PlayState direction) {
  Post([this, direction] { state_ = direction; });
}

void CClipPlayer::Stop() {
  Post([this] { EndPlay(); });
}

void CClipPlayer::Flush() {
  std::unique_lock lock(mutex_);
  // A request taken from the queue is still counted in running_ until it returns, so an empty
  // queue alone is not enough. Play steps are not waited for.
  wake_.wait(lock, [this] { return requests_.empty() && running_ == 0; });
}

void CClipPlayer::EndPlay() {
  // The exchange hands back the old state, so ending play that is already idle reports nothing.
  if (state_.exchange(PlayState::kIdle) != PlayState::kIdle && reporter_)
    reporter_({PlayerReport::kPlayEnded, {}});
}

void CClipPlayer::RunJump(const JumpTime& jump, bool fromOutside) {
  EndPlay();
  bool allowed;
  {
    std::lock_guard lock(mutex_);
    // The range tests come first because they keep the index inside rights_.
    allowed = jump.camera >= 0 && jump.camera < kMaxCameras && rights_[size_t(jump.camera)];
  }
  if (!allowed) {
    if (reporter_) reporter_({PlayerReport::kNoRight, jump});
    return;
  }
  const recstore::SYSTEMTIME time = TimeOf(jump);
  if (engine_.HasRecordingAt(time, jump.camera)) {
    engine_.JumpTo(time, jump.camera);
  } else if (fromOutside && reporter_) {
    reporter_({PlayerReport::kNoImage, jump});
  }
  // Sent even after kNoImage, so the pickers move to the time asked for although nothing was found
  // there.
  if (fromOutside && reporter_) reporter_({PlayerReport::kJumped, jump});
}

void CClipPlayer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      return quit_ || !requests_.empty() || state_ != PlayState::kIdle;
    });
    if (quit_) return;
    if (!requests_.empty()) {
      std::function<void()> request = std::move(requests_.front());
      requests_.pop_front();
      ++running_;
      // RunJump locks the same non-recursive mutex, so a request run with it held would deadlock.
      lock.unlock();
      request();
      lock.lock();
      --running_;
      wake_.notify_all();
      continue;
    }
    // Playing: one step, then the pause of a slow speed (cut short by a
    // request).
    const int speed = speed_;
    const bool forward = state_ == PlayState::kForward;
    lock.unlock();
    const bool shown = engine_.Step(forward, speed);
    if (!shown) EndPlay();
    lock.lock();
    const auto pause = PauseAfterStep(speed);
    if (shown && pause.count() > 0)
      wake_.wait_for(lock, pause, [this] { return quit_ || !requests_.empty(); });
  }
}

}  // namespace eventplayer
