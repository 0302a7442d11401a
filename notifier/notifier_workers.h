#pragma once
// The notifier's queues and its two worker threads. The threads hold the
// object, so one that outlives its wait at shut-down is let go with it.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "notifier/job_intake.h"
#include "notifier/mx_lookup.h"
#include "notifier/phone_dialer.h"
#include "notifier/service_clock.h"
#include "notifier/smtp_connection.h"

namespace notifier {

class CNotifierWorkers : public std::enable_shared_from_this<CNotifierWorkers> {
 public:
  explicit CNotifierWorkers(SmtpOptions smtp);
  ~CNotifierWorkers();

  CJobIntake& intake() { return intake_; }

  void Start();
  void RequestStop() { stop_ = true; }
  bool PhoneDone() const { return phoneDone_; }
  bool MailDone() const { return mailDone_; }
  // Joins the threads that ended and lets the others go.
  void Release();

 private:
  void PhoneThread();
  void MailThread();

  SmtpOptions smtp_;
  CJobIntake intake_;
  CSystemResolver resolver_;
  CSteadyServiceClock clock_;
  CPhoneDialer dialer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> phoneDone_{false}, mailDone_{false};
  std::thread phone_, mail_;
};

}  // namespace notifier
