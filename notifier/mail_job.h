#pragma once
// The recorder's e-mail job (tagMAIL_NOTICE) as the notifier reads it, and
// the mail it makes. The job's texts end at their zero within their fields;
// the body at most 255 characters (its field ends before the recorder's own
// interval at 816).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "notifier/mail_message.h"
#include "notifier/smtp_connection.h"

namespace notifier {

enum MailMode : int { kModeLookup = 0, kModeHost = 1, kModePlain = 2, kModeLogin = 3, kModeCram = 4 };

struct MailJob {
  int mode = 0;
  std::string host;
  std::string recipients;  // ";"-separated
  std::string fromAddress;
  std::string senderName;
  std::string user;
  std::string password;
  std::string subject;
  std::string body;
  bool attach = false;
  std::string attachmentPath;

  // The method of modes 2..4; None for 0 and 1.
  AuthMethod Method() const;
  bool HasKnownMode() const { return mode >= kModeLookup && mode <= kModeCram; }
};

// Nothing when the record is not a whole job.
std::optional<MailJob> ReadMailJob(std::span<const std::byte> record);

// The items of a ";"-separated list, blanks around them cut, empty items
// left out.
std::vector<std::string> SplitRecipients(const std::string& recipients);

// The mail of a job (without its attachment): from the display name, or
// "DVR", and the sender address, or the first recipient; to every recipient.
// Nothing when an address, the name or the subject would break the header
// or a command (a control character such as CR or LF, a blank or an angle
// bracket in an address).
std::optional<CMailMessage> MakeMessage(const MailJob& job);

// Whether the notifier may mail and delete the file: a regular file of this
// user, no link, directly in the system folder's private temp/ where the
// recorder makes its snapshots.
bool IsSnapshotFile(const std::string& path);

}  // namespace notifier
