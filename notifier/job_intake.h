#pragma once
// The notifier's intake of the recorder's jobs: WM_COPYDATA with dwData 0
// and exactly 364 bytes goes to the phone queue, dwData 1 and exactly 1,092
// bytes to the mail queue, each only from the recorder's live endpoint; anything
// else is ignored and a full queue drops the job.

#include <cstdint>

#include "common/ring_queue.h"
#include "platform/win/winmsg.h"

namespace notifier {

class CJobIntake {
 public:
  static constexpr uint32_t kQueueSlots = 100;

  CJobIntake();

  enum class Result { Queued, NotARecord, NotFromRecorder, QueueFull };
  Result Take(const win::Message& message);

  dvr::CRingQueue& phoneQueue() { return phone_; }
  dvr::CRingQueue& mailQueue() { return mail_; }

 private:
  dvr::CRingQueue phone_;
  dvr::CRingQueue mail_;
};

}  // namespace notifier
