/*
 * Encodes the parts of a mail for SMTP. ToCrlf comes first for a body, since QuotedPrintable and
 * StuffDots recognise only CRLF as a line end; StuffDots belongs last, when the lines have their
 * final form. HmacMd5 serves CramMd5Answer, the login answer. The functions share no state.
 */
#include "notifier/mail_codecs.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

namespace notifier {

namespace {

constexpr size_t kBase64Line = 76;
constexpr size_t kQuotedLine = 76;

}  // namespace

std::string Base64Lines(std::string_view bytes) {
  const std::string flat = Base64Encode(bytes);
  std::string out;
  // Two more bytes for each full line and for a last short one: 100 characters become lines of 76
  // and 24, so 100 + 2 + 2 = 104 bytes.
  out.reserve(flat.size() + flat.size() / kBase64Line * 2 + 2);
  for (size_t at = 0; at < flat.size(); at += kBase64Line) {
    out.append(flat, at, kBase64Line);
    out += "\r\n";
  }
  return out;
}

std::string ToCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      // Skips the LF of a CRLF pair, which would otherwise count as a second line end.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string QuotedPrintable(std::string_view crlfText) {
  std::string out;
  size_t start = 0;
  // Start may equal the size: a text that ends in CRLF has an empty last line, which leaves the
  // loop through the break.
  while (start <= crlfText.size()) {
    size_t end = crlfText.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = crlfText.size();
    const std::string_view line = crlfText.substr(start, end - start);
    std::string encoded;
    size_t column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<uint8_t>(line[i]);
      const bool blank = c == ' ' || c == '\t';
      // A blank stays as it is only when something follows it in its line, because mail systems
      // may strip blanks at a line end. "=" itself becomes "=3D", since it introduces the escapes.
      const bool plain = (c >= 33 && c <= 126 && c != '=') || (blank && i + 1 < line.size());
      char symbol[4];
      if (plain) {
        symbol[0] = static_cast<char>(c);
        symbol[1] = 0;
      } else {
        std::snprintf(symbol, sizeof symbol, "=%02X", c);
      }
      const size_t width = plain ? 1 : 3;
      // Room for a soft break's "=" within the line.
      if (column + width > kQuotedLine - 1) {
        encoded += "=\r\n";
        column = 0;
      }
      encoded += symbol;
      column += width;
    }
    out += encoded;
    if (last) break;
    out += "\r\n";
    start = end + 2;
  }
  return out;
}

std::string StuffDots(std::string_view crlfText) {
  std::string out;
  out.reserve(crlfText.size() + 8);
  bool lineStart = true;
  for (size_t i = 0; i < crlfText.size(); ++i) {
    if (lineStart && crlfText[i] == '.') out += '.';
    out += crlfText[i];
    // Only an LF straight after a CR begins a new line, so "a", CRLF, ".b" becomes "a", CRLF,
    // "..b", while a dot after a lone LF is left alone.
    lineStart = crlfText[i] == '\n' && i > 0 && crlfText[i - 1] == '\r';
  }
  return out;
}

std::array<uint8_t, 16> HmacMd5(std::string_view message, std::string_view key) {
  std::array<uint8_t, 16> digest{};
  unsigned int length = 0;
  HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
       &length);
  return digest;
}

// The password is the key and the challenge the message. The challenge is hashed just as passed
// in, so any base64 around it must be removed beforehand. The 16 digest bytes give 32 hexadecimal
// digits.
std::string CramMd5Answer(std::string_view user, std::string_view password,
                          std::string_view challenge) {
  std::string answer(user);
  answer += ' ';
  for (const uint8_t byte : HmacMd5(challenge, password)) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    answer += hex;
  }
  return Base64Encode(answer);
}

}  // namespace notifier
