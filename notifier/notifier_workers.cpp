/*
 * Runs the phone and mail services on a thread each, both fed from intake_ and ended through
 * stop_. Each thread sets its done flag last, which is how Release tells a join that returns
 * promptly from one that could block.
 */
#include "notifier/notifier_workers.h"

#include <cstdio>

#include "notifier/mail_service.h"
#include "notifier/phone_service.h"

namespace notifier {

namespace {
void Say(const std::string& line) { std::fprintf(stderr, "Notifier: %s\n", line.c_str()); }
}  // namespace

CNotifierWorkers::CNotifierWorkers(SmtpOptions smtp) : smtp_(std::move(smtp)) {}

CNotifierWorkers::~CNotifierWorkers() {
  stop_ = true;
  Release();
}

void CNotifierWorkers::Start() {
  // Each thread keeps the object alive for as long as it runs.
  std::shared_ptr<CNotifierWorkers> self = shared_from_this();
  phone_ = std::thread([self] { self->PhoneThread(); });
  mail_ = std::thread([self] { self->MailThread(); });
}

void CNotifierWorkers::PhoneThread() {
  CPhoneService(intake_.phoneQueue(), dialer_, clock_, Say).Run(stop_);
  // Ends any call and joins the dialer's threads first, so that phoneDone_ also covers them.
  dialer_.TearDown();
  phoneDone_ = true;
}

void CNotifierWorkers::MailThread() {
  CMailService service(intake_.mailQueue(), resolver_, clock_,
                       [this] { return std::make_unique<CSMTPConnection>(smtp_); }, Say);
  service.Run(stop_);
  mailDone_ = true;
}

void CNotifierWorkers::Release() {
  for (auto [thread, done] : {std::pair{&phone_, &phoneDone_}, std::pair{&mail_, &mailDone_}}) {
    if (!thread->joinable()) continue;
    // The last reference can be dropped by a worker itself, which runs the destructor on that
    // thread; a thread cannot join itself, so it is detached.
    if (*done && thread->get_id() != std::this_thread::get_id())
      thread->join();
    else
      thread->detach();
  }
}

}  // namespace notifier
