/*
 * Builds the text of a mail that goes after DATA. BuildData fixes the boundary, takes the header
 * from BuildHeader, appends the body alone or as the first of several MIME parts, and stuffs the
 * dots last. Header values go through the helpers above, which encode, quote or replace what a
 * header cannot carry. IsSafeAddress and IsSafeHeaderText are for the caller to apply beforehand,
 * as BuildData does not call them.
 */
#include "notifier/mail_message.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <cctype>

#include "notifier/mail_codecs.h"

namespace notifier {

namespace {

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

bool IsAscii(std::string_view text) {
  for (const unsigned char c : text)
    if (c >= 128) return false;
  return true;
}

// A header word in UTF-8 beyond ASCII goes as an RFC 2047 word.
std::string EncodedWord(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  // The two UTF-8 bytes of "é", C3 A9, become "=?UTF-8?B?w6k=?=".
  return "=?UTF-8?B?" + Base64Encode(text) + "?=";
}

// Letters, digits and blanks go as they are; anything else is quoted.
std::string DisplayName(std::string_view name) {
  // Comes before the quoting, because an encoded word inside quotes would be shown literally.
  if (!IsAscii(name)) return EncodedWord(name);
  bool plain = true;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_') plain = false;
  if (plain) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) {
    // Quotes and backslashes get a backslash in front, or they would end the quoted name early or
    // swallow the next character.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JoinAddresses(const std::vector<CMailAddress>& addresses) {
  std::string text;
  for (const CMailAddress& a : addresses) {
    if (!text.empty()) text += ",";
    text += a.HeaderText();
  }
  return text;
}

std::string MakeBoundary() {
  std::random_device random;
  char text[40];
  // The text takes 22 characters. "=_" cannot occur in the encoded parts: quoted-printable follows
  // "=" only with hexadecimal digits or a line end, and base64 has it only as padding at the end.
  std::snprintf(text, sizeof text, "=_DVR_%08x%08x", random(), random());
  return text;
}

// A file name inside a quoted header parameter.
std::string QuotedFileName(std::string_view name) {
  std::string text = "\"";
  // Replaced, not escaped, so the name cannot end its quotes or its header line: a"b.jpg becomes
  // "a_b.jpg".
  for (const char c : name) text += (c == '"' || c == '\\' || IsControl(c)) ? '_' : c;
  return text + "\"";
}

}  // namespace

std::string CMailAddress::HeaderText() const {
  if (name.empty()) return address;
  return DisplayName(name) + " <" + address + ">";
}

bool IsSafeHeaderText(std::string_view text) {
  // A tab is allowed as ordinary white space. Bytes from 128 up pass too, since EncodedWord takes
  // care of them.
  for (const unsigned char c : text)
    if (IsControl(c) && c != '\t') return false;
  return true;
}

bool IsSafeAddress(std::string_view address) {
  if (address.empty()) return false;
  for (const unsigned char c : address)
    if (IsControl(c) || c == ' ' || c == '<' || c == '>') return false;
  return true;
}

std::string FormatMailDate(const std::tm& local, long offsetSeconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The sign is split off first so that hours and minutes are both taken from a positive number:
  // -12600 seconds are 210 minutes, written "-0330".
  const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

std::string CurrentMailDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // localtime_r also fills in tm_gmtoff, the offset valid at that moment, summer time included.
  return FormatMailDate(local, local.tm_gmtoff);
}

bool CMailMessage::AddAttachment(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  CMailAttachment attachment;
  attachment.content.assign(std::istreambuf_iterator<char>(file), {});
  // The attachment joins the list only after a complete read, so a failure leaves the message as
  // it was.
  if (file.bad()) return false;
  // Either kind of slash ends the folder part, so a Windows path also leaves just its file name.
  const size_t slash = path.find_last_of("/\\");
  attachment.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  attachments_.push_back(std::move(attachment));
  return true;
}

std::vector<std::string> CMailMessage::Recipients() const {
  std::vector<std::string> all;
  // These are the addresses for the SMTP envelope, so bcc counts here although BuildHeader leaves
  // it out.
  for (const auto* list : {&to, &cc, &bcc})
    for (const CMailAddress& a : *list) all.push_back(a.address);
  return all;
}

std::string CMailMessage::BuildHeader() const {
  std::string header = "From: " + from.HeaderText() + "\r\n";
  header += "To: " + JoinAddresses(to) + "\r\n";
  if (!cc.empty()) header += "Cc: " + JoinAddresses(cc) + "\r\n";
  header += "Subject: " + EncodedWord(subject) + "\r\n";
  header += "Date: " + (date.empty() ? CurrentMailDate() : date) + "\r\n";
  header += "X-Mailer: " + std::string(kMailer) + "\r\n";
  if (!replyTo.address.empty()) header += "Reply-To: " + replyTo.HeaderText() + "\r\n";
  header += "MIME-Version: 1.0\r\n";
  if (attachments_.empty())
    header += "Content-type: text/plain\r\n";
  else
    header += "Content-type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  // The empty line ends the header; whatever follows it is body.
  return header + "\r\n";
}

std::string CMailMessage::BuildData() {
  // Must come before BuildHeader, which writes the boundary into the Content-type line. It stays
  // in the message, so a second call uses the same one.
  if (!attachments_.empty() && boundary.empty()) boundary = MakeBoundary();
  std::string text = BuildHeader();
  const std::string body = ToCrlf(body_);
  if (attachments_.empty()) {
    text += body;
  } else {
    // The CRLF in front of "--" belongs to the delimiter and not to the part before it.
    text += "\r\n--" + boundary +
            "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    text += QuotedPrintable(body);
    for (const CMailAttachment& a : attachments_) {
      const std::string name = QuotedFileName(a.fileName);
      text += "\r\n\r\n--" + boundary + "\r\nContent-Type: application/octet-stream; name=" + name +
              "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=" +
              name + "\r\n\r\n";
      text += Base64Lines(a.content);
    }
    text += "\r\n--" + boundary + "--";
  }
  // Has to run over the finished text: a soft break of QuotedPrintable can move a dot to the start
  // of a line where the body had none.
  return StuffDots(text);
}

}  // namespace notifier
