/*
 * Places a call and follows it on two threads: LineThread handles the line's events and starts
 * PlayThread on the answer. Any of the threads may finish the call through EndCall, where the
 * first caller fixes the final state. lock_ guards callEnded_ and placed_, and ended_ wakes a
 * waiting PlayThread. TearDown joins both threads before it releases the line they use.
 */
#include "notifier/phone_dialer.h"

#include "notifier/voice_file.h"

namespace notifier {

namespace {
constexpr std::chrono::milliseconds kMessageWait{100};
}  // namespace

CPhoneDialer::CPhoneDialer(LineFactory lines, DialerTiming timing)
    : lines_(std::move(lines)), timing_(timing) {}

CPhoneDialer::~CPhoneDialer() { TearDown(); }

int CPhoneDialer::MakeCall(const std::string& number, const std::string& voiceFile,
                           int playSeconds) {
  // Comes before the check of the play time, so even a rejected request ends the previous call.
  TearDown();
  if (playSeconds <= 0) return -6;
  line_ = lines_();
  if (!line_ || line_->Initialize() != 0) {
    line_.reset();
    return -2;
  }
  int device = -1;
  for (int d = 0; d < line_->DeviceCount() && device < 0; ++d) {
    line::LineCaps caps;
    if (line_->GetCaps(d, caps) == 0 && caps.voiceBearer && caps.interactiveVoice &&
        caps.canMakeCall && line_->Open(d) == 0)
      device = d;
  }
  if (device < 0) {
    line_->Shutdown();
    line_.reset();
    return -4;
  }
  // placed_ is still false here, so TearDown would do nothing; each failure path therefore
  // releases the line itself.
  if (line_->MakeCall(number) != 0) {
    line_->Close();
    line_->Shutdown();
    line_.reset();
    return -5;
  }
  voiceFile_ = voiceFile;
  playSeconds_ = playSeconds;
  voiceResult_ = 1;
  {
    std::lock_guard guard(lock_);
    // Set before the thread starts, because LineThread returns at once when it finds callEnded_
    // true.
    callEnded_ = false;
    placed_ = true;
  }
  state_ = kRunning;
  lineThread_ = std::thread([this] { LineThread(); });
  return 1;
}

bool CPhoneDialer::Wait(std::chrono::milliseconds time) {
  std::unique_lock guard(lock_);
  // The predicate guards against spurious wake-ups. A time of 0 only checks whether the call has
  // ended.
  return !ended_.wait_for(guard, time, [this] { return callEnded_; });
}

void CPhoneDialer::EndCall(int state) {
  std::lock_guard guard(lock_);
  // The first end wins: a call that failed keeps kFailed when TearDown later passes kEnded, and
  // the line is dropped and closed once.
  if (callEnded_) return;
  callEnded_ = true;
  line_->Drop();
  line_->Close();
  state_ = state;
  ended_.notify_all();
}

void CPhoneDialer::LineThread() {
  const auto dialled = std::chrono::steady_clock::now();
  bool answered = false;
  for (;;) {
    {
      std::lock_guard guard(lock_);
      if (callEnded_) return;
    }
    if (!answered && std::chrono::steady_clock::now() - dialled > timing_.answerWait) {
      EndCall(kFailed);
      return;
    }
    // The bounded wait brings the loop back to the checks above even when the line stays silent.
    const std::optional<line::LineMessage> message = line_->WaitMessage(kMessageWait);
    if (!message) continue;
    switch (message->event) {
      case line::CallEvent::Connected:
        // A repeated Connected must not start a second player; assigning to a thread that is still
        // joinable would terminate the program.
        if (!answered) playThread_ = std::thread([this] { PlayThread(); });
        answered = true;
        break;
      case line::CallEvent::Busy: EndCall(kFailed); return;
      case line::CallEvent::Disconnected:
        if (message->mode == line::DisconnectMode::Normal) break;  // Idle follows
        EndCall(answered ? kEnded : kFailed);
        return;
      case line::CallEvent::Idle:
      case line::CallEvent::LineClosed: EndCall(answered ? kEnded : kFailed); return;
    }
  }
}

void CPhoneDialer::PlayThread() {
  if (!Wait(timing_.pause)) return;
  VoiceSound voice;
  int result = LoadVoiceFile(voiceFile_, voice);
  std::unique_ptr<line::ILineSound> sound;
  // Each step runs only while result is 1, so the first failure's code is the one kept.
  if (result == 1 && !line_->SupportsSound(voice.format)) result = -8;
  if (result == 1 && !(sound = line_->OpenSound(voice.format))) result = -11;
  voiceResult_ = result;
  if (result != 1) {
    EndCall(kUnplayable);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto playTime = std::chrono::seconds(playSeconds_);
  // Time is checked between plays, so the message starts at least once and is not cut off by the
  // limit. If each play takes 20 s and the play time is 30 s, the checks at 20 s and 40 s give two
  // plays.
  do {
    if (!Wait(std::chrono::milliseconds(0))) return;
    if (!sound->Play(voice.frames)) break;
  } while (std::chrono::steady_clock::now() - start < playTime);
  EndCall(kEnded);
}

int CPhoneDialer::TearDown() {
  {
    std::lock_guard guard(lock_);
    if (!placed_) return -1;
  }
  // Called without holding lock_, which EndCall takes itself and which is not recursive.
  EndCall(kEnded);
  // LineThread is joined first because it is the one that assigns playThread_; after that the
  // member no longer changes.
  if (lineThread_.joinable()) lineThread_.join();
  if (playThread_.joinable()) playThread_.join();
  line_->Shutdown();
  line_.reset();
  std::lock_guard guard(lock_);
  placed_ = false;
  return 0;
}

}  // namespace notifier
