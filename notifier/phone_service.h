#pragma once
// The phone thread's work: each job's numbers (the three at 0, 30 and 60,
// empty ones skipped) called in turn through the dialer, each call watched
// until it ends. A busy or unanswered number, or a message that cannot be
// played, is logged and the next number called; only a line that cannot be
// set up (-2, -4) stops the service, which keeps the job and tries it
// again after a while.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "common/records/program_records.h"
#include "common/ring_queue.h"
#include "notifier/phone_dialer.h"
#include "notifier/service_clock.h"

namespace notifier {

class CPhoneService {
 public:
  static constexpr uint32_t kRetryMs = 60000;
  using Reporter = std::function<void(const std::string&)>;

  CPhoneService(dvr::CRingQueue& queue, CPhoneDialer& dialer, IServiceClock& clock,
                Reporter report = {});

  // Works the queue until the flag is set.
  void Run(const std::atomic<bool>& stop);
  // Calls the numbers of one job; false when the line could not be set up
  // (the job is kept for the next try).
  bool RunJob(const dvr::records::tagPHONE_NOTICE& job, const std::atomic<bool>& stop);

 private:
  void Report(const std::string& line) const;

  dvr::CRingQueue& queue_;
  CPhoneDialer& dialer_;
  IServiceClock& clock_;
  Reporter report_;
  std::optional<dvr::records::tagPHONE_NOTICE> held_;
};

}  // namespace notifier
