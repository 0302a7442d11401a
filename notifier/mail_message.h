#pragma once
// One e-mail as the SMTP client sends it: the sender, the recipients (To,
// Cc, Bcc; Bcc never appears in the header), the subject, the body and the
// attached files, and the text that goes after DATA.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace notifier {

struct CMailAddress {
  std::string name;     // display name, may be empty
  std::string address;  // "user@host"

  // "name <address>" (the name quoted or encoded when it needs it), or the
  // bare address without a name.
  std::string HeaderText() const;
};

// An address or display name that would break the header or the command
// it goes into: a control character (CR and LF among them), and in an
// address also blanks, "<", ">" and an empty text.
bool IsSafeAddress(std::string_view address);
bool IsSafeHeaderText(std::string_view text);

struct CMailAttachment {
  std::string fileName;  // name and extension, no folder
  std::string content;   // the file's bytes
};

// "%a, %d %b %Y %H:%M:%S +hhmm" of a local time with its offset east of UTC
// in seconds (English names).
std::string FormatMailDate(const std::tm& local, long offsetSeconds);
// The current local time so formatted.
std::string CurrentMailDate();

class CMailMessage {
 public:
  static constexpr std::string_view kMailer = "CSMTPConnection v1.3";

  CMailAddress from;
  CMailAddress replyTo;  // none when the address is empty
  std::vector<CMailAddress> to, cc, bcc;
  std::string subject;
  std::string date;      // empty: the current time when the text is built
  std::string boundary;  // empty: one made for the message

  // The body as written; lines may end in CR, LF or CRLF.
  void SetBody(std::string_view body) { body_ = body; }
  // False when the file cannot be read.
  bool AddAttachment(const std::string& path);
  void AddAttachment(CMailAttachment attachment) { attachments_.push_back(std::move(attachment)); }
  const std::vector<CMailAttachment>& attachments() const { return attachments_; }

  // Every recipient's address: To, then Cc, then Bcc.
  std::vector<std::string> Recipients() const;
  // The header and body as sent after DATA, dot-stuffed, without the final
  // "." line.
  std::string BuildData();

 private:
  std::string BuildHeader() const;
  std::string body_;
  std::vector<CMailAttachment> attachments_;
};

}  // namespace notifier
