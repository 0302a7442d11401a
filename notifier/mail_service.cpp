/*
 * Works queued mail off in batches. Run paces the batches, RunBatch draws jobs through NextJob,
 * and Connect and Send treat one job each over the connection RunBatch owns for that batch.
 * Consecutive jobs share the open connection while mode, host, user and password stay equal.
 * lastBatch_ has no lock, so Run and RunBatch belong on one thread.
 */
#include "notifier/mail_service.h"

#include <unistd.h>

#include <span>
#include <vector>

namespace notifier {

namespace {
constexpr uint32_t kIdleSleepMs = 100;
}  // namespace

CMailService::CMailService(dvr::CRingQueue& queue, IResolver& resolver, IServiceClock& clock,
                           ConnectionFactory connections, Reporter report)
    : queue_(queue),
      resolver_(resolver),
      clock_(clock),
      connections_(std::move(connections)),
      report_(std::move(report)) {}

void CMailService::Report(const std::string& line) const {
  if (report_) report_(line);
}

void CMailService::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    // lastBatch_ is empty until a batch has connected, so the first one starts at once. With a
    // batch ended at 5000 ms, the next starts from 25000 ms; sleeping in short steps lets a stop
    // request through meanwhile.
    if (lastBatch_ && clock_.NowMs() - *lastBatch_ < kBatchGapMs) {
      clock_.SleepMs(kIdleSleepMs);
      continue;
    }
    if (!RunBatch(stop)) clock_.SleepMs(kIdleSleepMs);
  }
}

std::optional<MailJob> CMailService::NextJob() {
  std::vector<std::byte> slot(queue_.SlotSize());
  // A length of 0 ends the loop. A record that cannot be read is discarded and the next one tried,
  // so nullopt means that Pop had nothing more to give.
  while (const uint32_t length = queue_.Pop(slot.data())) {
    std::optional<MailJob> job = ReadMailJob(std::span(slot.data(), length));
    if (job) return job;
  }
  return std::nullopt;
}

bool CMailService::RunBatch(const std::atomic<bool>& stop) {
  std::unique_ptr<CSMTPConnection> connection = connections_();
  std::optional<Target> open;
  bool connected = false;
  // A job that fails to connect also uses up one of the five turns.
  for (int taken = 0; taken < kJobsPerBatch && !stop; ++taken) {
    std::optional<MailJob> job = NextJob();
    if (!job) break;
    Target target{job->mode, job->host, job->user, job->password};
    // The looked-up host goes in before the comparison, so jobs for two domains with the same mail
    // host can share a connection.
    if (job->mode == kModeLookup) target.host = LookupMailHost(resolver_, job->recipients);
    if (open && !(*open == target)) {
      connection->Disconnect();
      open.reset();
    }
    if (!open) {
      if (!Connect(*job, target, *connection)) continue;
      open = target;
      connected = true;
    }
    const bool sent = Send(*job, *connection);
    // The job has already left the queue, so it is not tried again; the jobs behind it wait for a
    // later batch.
    if (!sent) break;
    clock_.SleepMs(1);
  }
  if (connected) {
    connection->Disconnect();
    lastBatch_ = clock_.NowMs();
  }
  return connected;
}

bool CMailService::Connect(const MailJob& job, const Target& target,
                           CSMTPConnection& connection) {
  if (!job.HasKnownMode() || target.host.empty()) {
    Report("mail dropped: no server for send mode " + std::to_string(job.mode));
    return false;
  }
  if (connection.Connect(target.host, job.Method(), job.user, job.password)) return true;
  Report("mail dropped: cannot connect to " + target.host + ": " + connection.lastReply());
  return false;
}

bool CMailService::Send(const MailJob& job, CSMTPConnection& connection) {
  const bool snapshot = job.attach && IsSnapshotFile(job.attachmentPath);
  if (job.attach && !snapshot)
    Report("attachment refused: not a snapshot of the system folder's temp/");
  std::optional<CMailMessage> message = MakeMessage(job);
  bool sent = false;
  if (!message) {
    Report("mail refused: an address, the name or the subject holds a character it must not");
  } else {
    if (snapshot && !message->AddAttachment(job.attachmentPath))
      Report("attachment unreadable, mail sent without it");
    sent = connection.SendMessage(*message);
    Report(sent ? "mail sent" : "mail not sent: " + connection.lastReply());
  }
  // The snapshot goes whether the mail was sent, failed or was refused. The test keeps a path that
  // IsSnapshotFile turned down from being deleted.
  if (snapshot) ::unlink(job.attachmentPath.c_str());
  // A refused job ends nothing: the connection stays good for the next.
  return sent || !message;
}

}  // namespace notifier
