#pragma once
// The encodings of a mail: base64 (RFC 2045 alphabet, "=" padding), quoted-
// printable bodies, SMTP dot transparency, and the CRAM-MD5 answer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base64.h"

namespace notifier {

using dvr::Base64Decode;
using dvr::Base64Encode;
// Base64 with CRLF after every 76 characters and at the end (attachments).
std::string Base64Lines(std::string_view bytes);

// Every line end (CRLF, a lone CR or LF) as CRLF.
std::string ToCrlf(std::string_view text);
// Quoted-printable (RFC 2045) of a CRLF text: lines of at most 76 characters,
// soft breaks "=" CRLF, blanks before a line end encoded.
std::string QuotedPrintable(std::string_view crlfText);
// A dot before every dot that begins a line, the first line included.
std::string StuffDots(std::string_view crlfText);

// HMAC-MD5 (RFC 2104) of the message with the key.
std::array<uint8_t, 16> HmacMd5(std::string_view message, std::string_view key);
// The AUTH CRAM-MD5 answer (RFC 2195): base64 of the user, a blank and the
// digest of the challenge in lower-case hexadecimal.
std::string CramMd5Answer(std::string_view user, std::string_view password,
                          std::string_view challenge);

}  // namespace notifier
