#pragma once
// CClipPlayer: the one thread that drives the clip window's engine. Jumps,
// Go, steps and play all run on it in the order they were asked for, so the
// engine never has two users: a request first ends play (between two
// steps), then runs. Each jump carries its own copy of its time.
//
// Play repeats steps in its direction at the speed last set (SetSpeed may
// be called from any thread) until a step shows no frame, or a request or
// Stop ends it. Outcomes are reported on the player's thread; the window
// hands them on to its own thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "eventplayer/camera_rights.h"
#include "eventplayer/clip_jump.h"
#include "eventplayer/event_play_engine.h"

namespace eventplayer {

enum class PlayState { kIdle = 0, kForward = 1, kBackward = 2 };

struct PlayerReport {
  enum Kind {
    kNoRight,    // "You have no authority to view the camera"
    kNoImage,    // "Can't find Image" (a jump into an hour without recording)
    kJumped,     // the pickers follow `jump`
    kPlayEnded,  // play stopped: by the end of the recording or a request
  };
  Kind kind;
  JumpTime jump{};
};

class CClipPlayer {
 public:
  using Reporter = std::function<void(const PlayerReport&)>;

  CClipPlayer(IClipEngine& engine, Reporter reporter);
  // Ends play and joins the thread.
  ~CClipPlayer();
  CClipPlayer(const CClipPlayer&) = delete;
  CClipPlayer& operator=(const CClipPlayer&) = delete;

  void SetRights(const CameraRights& rights);
  void SetSpeed(int speed) { speed_ = speed; }

  // The jump of the command line or of another program: the right, then
  // the hour test ("Can't find Image"), then the seek; the pickers follow.
  void Jump(const JumpTime& jump);
  // The Go button: the same, but an hour without recording says nothing
  // and the pickers stay.
  void Go(const JumpTime& jump);
  // One frame forward or backward (ends play first).
  void Step(bool forward);
  // Starts play in a direction (a request already playing changes it).
  void Play(PlayState direction);
  // Ends play after the step under way.
  void Stop();

  PlayState state() const { return state_; }
  // Blocks until every request asked for so far has run (tests and the
  // window's close).
  void Flush();

 private:
  void Post(std::function<void()> request);
  void Run();
  void RunJump(const JumpTime& jump, bool fromOutside);
  void EndPlay();

  IClipEngine& engine_;
  Reporter reporter_;
  std::atomic<int> speed_{1};
  std::atomic<PlayState> state_{PlayState::kIdle};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> requests_;
  CameraRights rights_;  // read and written under mutex_
  int running_ = 0;      // requests taken but not finished
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace eventplayer
