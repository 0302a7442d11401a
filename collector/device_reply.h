#pragma once
// The answer a device type expects to each block it sends, from its
// device-type file DV/devtype%d.ini: [GENERAL] USE_RESPONSE 1 turns it on,
// [RESPONSE] RESPONSE_STRING holds it, as text when DATATYPE is not 0, else
// as hexadecimal bytes ("06 15").

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace collector {

// The longest reply a device-type file may give.
inline constexpr size_t kMaxReplyBytes = 255;

// The bytes of "06 15": tokens of one or two hexadecimal digits between
// blanks; the first token that is not one ends the reply. A zero byte is a
// byte like any other.
std::vector<uint8_t> ParseHexResponse(std::string_view text);

// The reply of the type (empty when the type answers nothing), at most
// kMaxReplyBytes.
std::vector<uint8_t> ReadDeviceReply(const std::filesystem::path& deviceFolder, int deviceType);

}  // namespace collector
