/*
 * Takes phone jobs from a queue one at a time and places their calls through the dialer until stop
 * is set. Run moves each job into held_ before working on it, and RunJob's result decides whether
 * the job is finished or stays held for another try. While a job is held the queue is not read, so
 * a line that cannot be set up delays later jobs instead of losing this one.
 */
#include "notifier/phone_service.h"

#include <cstring>

#include "platform/win/paths.h"

namespace notifier {

namespace {

constexpr uint32_t kIdleSleepMs = 10;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kAfterJobMs = 1000;

// strnlen stops at the field's end, so a number or path that fills its field without a zero is not
// read past it.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

CPhoneService::CPhoneService(dvr::CRingQueue& queue, CPhoneDialer& dialer, IServiceClock& clock,
                             Reporter report)
    : queue_(queue), dialer_(dialer), clock_(clock), report_(std::move(report)) {}

void CPhoneService::Report(const std::string& line) const {
  if (report_) report_(line);
}

void CPhoneService::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    if (!held_) {
      dvr::records::tagPHONE_NOTICE job;
      if (queue_.Pop(&job) != sizeof job) {
        clock_.SleepMs(kIdleSleepMs);
        continue;
      }
      held_ = job;
    }
    // On false held_ stays set, and the next round starts the same job again from its first
    // number.
    if (RunJob(*held_, stop)) {
      held_.reset();
      clock_.SleepMs(kAfterJobMs);
      continue;
    }
    // The 60000 ms pause is cut into 600 steps of 100 ms, so stop ends it within about one step.
    for (uint32_t waited = 0; waited < kRetryMs && !stop; waited += kPollMs) clock_.SleepMs(kPollMs);
  }
}

bool CPhoneService::RunJob(const dvr::records::tagPHONE_NOTICE& job,
                           const std::atomic<bool>& stop) {
  const std::string voice = win::ToNativePath(Field(job.waveFile, sizeof job.waveFile)).string();
  for (int i = 0; i < 3 && !stop; ++i) {
    const std::string number = Field(job.phone[i], sizeof job.phone[i]);
    if (number.empty()) continue;
    const std::string which = "number " + std::to_string(i + 1);
    const int started = dialer_.MakeCall(number, voice, job.playTime);
    if (started == -2 || started == -4) {
      Report(started == -2 ? "phone stopped: the telephone line layer is not available"
                           : "phone stopped: no line that carries voice and makes calls");
      return false;
    }
    if (started != 1) {
      Report("call to " + which + " not placed (" + std::to_string(started) + ")");
      continue;
    }
    while (dialer_.GetCallState() == CPhoneDialer::kRunning && !stop) clock_.SleepMs(kPollMs);
    // The state is taken before TearDown, so the report does not depend on what the teardown
    // leaves behind.
    const int state = dialer_.GetCallState();
    dialer_.TearDown();
    if (state == CPhoneDialer::kFailed)
      Report("call to " + which + ": busy or no answer");
    else if (state == CPhoneDialer::kUnplayable)
      Report("call to " + which + ": the voice file cannot be played (" +
             std::to_string(dialer_.lastVoiceResult()) + ")");
    else
      Report("call to " + which + " made");
  }
  // True also covers numbers that were busy or not placed: they are reported, not retried.
  return true;
}

}  // namespace notifier
