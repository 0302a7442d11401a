#pragma once
// The notifier's own keys, section [Notifier] of halvane.dat:
//   SMTPPort          the port of every mail server (default 25)
//   SMTPReplyTimeout  seconds a server may take for a reply (default 300)
//   SMTPPlainAuth     1: AUTH PLAIN and LOGIN also without TLS (default 0)
//   SMTPVerifyTls     0: take any certificate after STARTTLS (default 1)
//   SMTPTrustFile     a PEM file of authorities trusted beside the system's

#include "common/config/config_file.h"
#include "notifier/smtp_connection.h"

namespace notifier {

SmtpOptions LoadSmtpOptions(const dvr::config::ConfigFile& file);

}  // namespace notifier
