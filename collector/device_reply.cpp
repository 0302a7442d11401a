/*
 * Reads from a device type's file the bytes to send back after each block; an empty result means
 * that the type has no reply.
 */
#include "collector/device_reply.h"

#include <cctype>
#include <string>

#include "platform/recordkit/device_type_file.h"
#include "platform/win/profile.h"

namespace collector {

// "06 1B 4" gives the bytes 06, 1B and 04. The first token that is not one or two hex digits ends
// the parse and the bytes before it stay, so "06 1G 0D" gives 06 alone.
std::vector<uint8_t> ParseHexResponse(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  while (bytes.size() < kMaxReplyBytes) {
    while (at < text.size() && text[at] == ' ') ++at;
    const size_t end = text.find(' ', at);
    const std::string_view token = text.substr(at, end == std::string_view::npos ? end : end - at);
    // Blanks at the end of the text leave an empty token, which ends the loop here.
    if (token.empty() || token.size() > 2) break;
    uint8_t value = 0;
    for (const char c : token) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return bytes;
      // For "1B" the value is first 1, then 1 * 16 + 11 = 27.
      value = static_cast<uint8_t>(value * 16 + (std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::tolower(c) - 'a' + 10));
    }
    bytes.push_back(value);
    if (end == std::string_view::npos) break;
    at = end;
  }
  return bytes;
}

std::vector<uint8_t> ReadDeviceReply(const std::filesystem::path& deviceFolder, int deviceType) {
  const std::filesystem::path file = recordkit::DeviceTypeFileIn(deviceFolder, deviceType);
  if (win::GetPrivateProfileInt("GENERAL", "USE_RESPONSE", 0, file) != 1) return {};
  const std::string reply = win::GetPrivateProfileString("RESPONSE", "RESPONSE_STRING", "", file);
  // A missing DATATYPE counts as 0, hex text; any other value sends the string's characters as
  // they are, cut to kMaxReplyBytes.
  if (win::GetPrivateProfileInt("RESPONSE", "DATATYPE", 0, file) == 0)
    return ParseHexResponse(reply);
  return {reply.begin(), reply.begin() + static_cast<ptrdiff_t>(std::min(reply.size(), kMaxReplyBytes))};
}

}  // namespace collector
