#pragma once
// The mail thread's work: jobs taken from the mail queue in batches of up to
// five over one SMTP connection, a batch that connected followed by 20 s
// before the next. A job of another mode, host or account than the open
// connection's gets a connection of its own. A job whose connect fails is
// dropped and its attachment kept; after a send attempt the attachment is
// deleted; a failed send ends the batch. Attachments are taken only from the
// system folder's temp/ (IsSnapshotFile); another path is mailed without it
// and left alone.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/ring_queue.h"
#include "notifier/mail_job.h"
#include "notifier/mx_lookup.h"
#include "notifier/service_clock.h"
#include "notifier/smtp_connection.h"

namespace notifier {

class CMailService {
 public:
  static constexpr uint64_t kBatchGapMs = 20000;
  static constexpr int kJobsPerBatch = 5;
  using ConnectionFactory = std::function<std::unique_ptr<CSMTPConnection>()>;
  // A line for the log; never a password or a job's texts.
  using Reporter = std::function<void(const std::string&)>;

  CMailService(dvr::CRingQueue& queue, IResolver& resolver, IServiceClock& clock,
               ConnectionFactory connections, Reporter report = {});

  // Works the queue until the flag is set.
  void Run(const std::atomic<bool>& stop);
  // One batch now; true when it connected.
  bool RunBatch(const std::atomic<bool>& stop);

 private:
  struct Target {
    int mode = 0;
    std::string host, user, password;
    bool operator==(const Target&) const = default;
  };
  std::optional<MailJob> NextJob();
  bool Connect(const MailJob& job, const Target& target, CSMTPConnection& connection);
  bool Send(const MailJob& job, CSMTPConnection& connection);
  void Report(const std::string& line) const;

  dvr::CRingQueue& queue_;
  IResolver& resolver_;
  IServiceClock& clock_;
  ConnectionFactory connections_;
  Reporter report_;
  std::optional<uint64_t> lastBatch_;
};

}  // namespace notifier
