/*
 * Turns the recorder's fixed-size mail record into a message ready for sending. ReadMailJob copies
 * the fields into a MailJob without judging them; MakeMessage then splits the recipients, fills in
 * a missing sender and refuses texts that would break the header. IsSnapshotFile stands apart and
 * decides by path and owner whether a file is one of the recorder's snapshots.
 */
#include "notifier/mail_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "common/records/program_records.h"
#include "platform/win/paths.h"

namespace notifier {

namespace {

template <size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen stops at the field's end, so a field filled to its last byte without a zero yields N
  // characters and no read beyond it.
  return std::string(field, strnlen(field, N));
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // The text holds a non-blank here, so the second search always finds one. For " a " both
  // positions are 1 and the length is 1 - 1 + 1 = 1.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

AuthMethod MailJob::Method() const {
  switch (mode) {
    case kModePlain: return AuthMethod::Plain;
    case kModeLogin: return AuthMethod::Login;
    case kModeCram: return AuthMethod::CramMd5;
    default: return AuthMethod::None;
  }
}

std::optional<MailJob> ReadMailJob(std::span<const std::byte> record) {
  dvr::records::tagMAIL_NOTICE notice;
  if (record.size() != sizeof notice) return std::nullopt;
  // Copied rather than cast, because the bytes of the span need not be aligned for the structure.
  std::memcpy(&notice, record.data(), sizeof notice);
  MailJob job;
  job.mode = notice.account.sendMode;
  job.host = Field(notice.account.smtpServer);
  job.recipients = Field(notice.account.toAddress);
  job.fromAddress = Field(notice.account.fromAddress);
  job.senderName = Field(notice.account.senderName);
  job.user = Field(notice.account.account);
  job.password = Field(notice.account.password);
  job.subject = Field(notice.mail.subject);
  job.body = Field(notice.mail.body);
  job.attach = notice.mail.attachImage != 0;
  job.attachmentPath = Field(notice.snapshotPath);
  return job;
}

std::vector<std::string> SplitRecipients(const std::string& recipients) {
  std::vector<std::string> items;
  size_t start = 0;
  // For "a;" the second round starts at 2, the size, and finds an empty item, which is dropped;
  // start then becomes 3 and ends the loop.
  while (start <= recipients.size()) {
    size_t end = recipients.find(';', start);
    if (end == std::string::npos) end = recipients.size();
    std::string item = TrimBlanks(recipients.substr(start, end - start));
    if (!item.empty()) items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

std::optional<CMailMessage> MakeMessage(const MailJob& job) {
  CMailMessage message;
  const std::vector<std::string> recipients = SplitRecipients(job.recipients);
  message.from.name = job.senderName.empty() ? "DVR" : job.senderName;
  message.from.address = !job.fromAddress.empty() ? job.fromAddress
                         : recipients.empty()     ? std::string()
                                                  : recipients.front();
  // This also catches a job with neither sender address nor recipients: the address is then empty,
  // which IsSafeAddress refuses.
  if (!IsSafeAddress(message.from.address) || !IsSafeHeaderText(message.from.name) ||
      !IsSafeHeaderText(job.subject))
    return std::nullopt;
  for (const std::string& address : recipients) {
    if (!IsSafeAddress(address)) return std::nullopt;
    // The address doubles as display name, so the header shows it twice, as in "ann@host"
    // <ann@host>.
    message.to.push_back({address, address});
  }
  message.subject = job.subject;
  message.SetBody(job.body);
  return message;
}

bool IsSnapshotFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both folders are resolved before they are compared, so links and ".." in either path do not
  // matter.
  const fs::path folder = fs::weakly_canonical(win::SystemRoot() / "temp", ec);
  if (ec) return false;
  const fs::path file(path);
  if (!file.is_absolute() || file.filename().empty()) return false;
  // Only the parent is resolved, not the whole path: a link as last component must stay visible to
  // the check below.
  const fs::path parent = fs::weakly_canonical(file.parent_path(), ec);
  if (ec || parent != folder) return false;
  struct stat st{};
  // lstat looks at the link itself, where stat would follow it and report the target as a regular
  // file.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace notifier
