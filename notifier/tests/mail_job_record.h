/*
 * Builds a complete mail record from a few plain fields. A test takes JobFields with its defaults,
 * changes what it is about, and passes it to MailRecord, which copies the strings into the
 * record's fixed fields.
 */
#pragma once
// A mail job record (tagMAIL_NOTICE) as the recorder sends it, for tests.

#include <string>

#include "common/config/config_file.h"
#include "common/records/program_records.h"

namespace notifier::testing {

struct JobFields {
  // The defaults alone make a job that can be mailed, so a test names only the fields it checks.
  int mode = 1;
  std::string host = "127.0.0.1";
  std::string to = "alarm@example.com";
  std::string from = "dvr@example.com";
  std::string name;
  std::string user, password;
  std::string subject = "Motion";
  std::string body = "Camera 1";
  bool attach = false;
  std::string path;
};

inline dvr::records::tagMAIL_NOTICE MailRecord(const JobFields& f) {
  using dvr::config::CopyField;
  // Value-initialised, so fields not set below are zero instead of stray stack bytes.
  dvr::records::tagMAIL_NOTICE job{};
  job.account.sendMode = f.mode;
  CopyField(job.account.smtpServer, f.host);
  CopyField(job.account.toAddress, f.to);
  CopyField(job.account.fromAddress, f.from);
  CopyField(job.account.senderName, f.name);
  CopyField(job.account.account, f.user);
  CopyField(job.account.password, f.password);
  CopyField(job.mail.subject, f.subject);
  CopyField(job.mail.body, f.body);
  job.mail.attachImage = f.attach ? 1 : 0;
  job.mail.sendInterval = 60000;
  job.mail.lastSendTick = 0x12345678;
  CopyField(job.snapshotPath, f.path);
  return job;
}

}  // namespace notifier::testing
