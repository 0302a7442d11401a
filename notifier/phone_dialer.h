#pragma once
// CPhoneDialer: one telephone call at a time on a line of platform/line.
// MakeCall opens the first line that carries voice and makes calls, dials,
// and watches the call on a thread of its own: once the called party
// answers, a pause, then the voice file is played over and over for the
// play time (counted from the first play, so that ringing does not eat it)
// and the call ends. A number that is busy or not answered in time ends
// the call as failed. The end of a call runs once, under one lock, from
// whichever thread sees it; TearDown (the phone thread) joins the others.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/line/line_system.h"

namespace notifier {

struct DialerTiming {
  std::chrono::milliseconds answerWait{60000};  // ringing before the call is failed
  std::chrono::milliseconds pause{10000};       // between the answer and the message
};

class CPhoneDialer {
 public:
  enum State : int { kIdle = 0, kRunning = 1, kEnded = 2, kFailed = -1, kUnplayable = -3 };
  using LineFactory = std::function<std::unique_ptr<line::ILineSystem>()>;

  explicit CPhoneDialer(LineFactory lines = line::OpenLineSystem, DialerTiming timing = {});
  ~CPhoneDialer();
  CPhoneDialer(const CPhoneDialer&) = delete;
  CPhoneDialer& operator=(const CPhoneDialer&) = delete;

  // 1 started; -2 the line layer could not be initialised; -4 no usable
  // line; -5 the call could not be placed; -6 play time 0.
  int MakeCall(const std::string& number, const std::string& voiceFile, int playSeconds);
  // A State.
  int GetCallState() const { return state_; }
  // Ends the call (when it runs) and its threads; -1 when no call was placed.
  int TearDown();
  // The voice file's result of the last call (1, or LoadVoiceFile's step code).
  int lastVoiceResult() const { return voiceResult_; }

 private:
  void LineThread();
  void PlayThread();
  // The end of the call with its state, once.
  void EndCall(int state);
  // Waits up to `time`; false when the call ended meanwhile.
  bool Wait(std::chrono::milliseconds time);

  LineFactory lines_;
  DialerTiming timing_;
  std::unique_ptr<line::ILineSystem> line_;
  std::string voiceFile_;
  int playSeconds_ = 0;
  std::atomic<int> state_{kIdle};
  std::atomic<int> voiceResult_{1};

  std::mutex lock_;
  std::condition_variable ended_;
  bool callEnded_ = true;
  bool placed_ = false;
  std::thread lineThread_, playThread_;
};

}  // namespace notifier
