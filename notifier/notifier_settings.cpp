/*
 * Reads the SMTP settings on top of the defaults in SmtpOptions, ignoring numbers out of range.
 */
#include "notifier/notifier_settings.h"

namespace notifier {

namespace {
constexpr std::string_view kSection = "Notifier";
}  // namespace

SmtpOptions LoadSmtpOptions(const dvr::config::ConfigFile& file) {
  SmtpOptions options;
  const int port = file.Int(kSection, "SMTPPort", options.port);
  // A port such as 70000 leaves the default in place.
  if (port > 0 && port <= 65535) options.port = port;
  const int seconds = file.Int(kSection, "SMTPReplyTimeout", 300);
  if (seconds > 0) options.replyTimeout = std::chrono::seconds(seconds);
  // Only exactly 1 switches this on, whereas below anything but 0 keeps verification on.
  options.plainAuthWithoutTls = file.Int(kSection, "SMTPPlainAuth", 0) == 1;
  options.tls.verify = file.Int(kSection, "SMTPVerifyTls", 1) != 0;
  options.tls.caFile = file.String(kSection, "SMTPTrustFile");
  return options;
}

}  // namespace notifier
