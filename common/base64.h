#pragma once
// Base64 (RFC 4648 alphabet, "=" padding), without line breaks.

#include <optional>
#include <string>
#include <string_view>

namespace dvr {

std::string Base64Encode(std::string_view bytes);
// Nothing when the text holds a character outside the alphabet, bad padding
// or a length that is not a multiple of 4.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace dvr
