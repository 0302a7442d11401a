/*
 * Converts messages and replies between their in-memory form and the packed bytes sent over the
 * socket. Encoding fills a struct and copies it out whole; decoding copies the bytes into a struct
 * before reading any field, so the input needs no alignment. Values from the peer are checked
 * before they are turned into enums or accepted as lengths.
 */
#include "platform/win/winmsg_wire.h"

#include <cstring>

namespace win {

std::vector<std::byte> EncodeMessage(const WireMessage& message) {
  // Zeroed first, which also sets the reserved field to the 0 that CheckHeader insists on.
  tagWINMSG_HEADER header{};
  header.magic = kWinMsgMagic;
  header.version = kWinMsgVersion;
  header.kind = static_cast<uint16_t>(message.kind);
  header.message = message.message;
  header.senderLength = static_cast<uint32_t>(message.sender.size());
  header.wParam = message.wParam;
  header.lParam = message.lParam;
  header.dwData = message.dwData;
  header.dataLength = static_cast<uint32_t>(message.data.size());

  // A 3-byte sender with 10 data bytes gives 48 + 3 + 10 = 61 bytes.
  std::vector<std::byte> out(sizeof header + message.sender.size() + message.data.size());
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + sizeof header, message.sender.data(), message.sender.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!message.data.empty())
    std::memcpy(out.data() + sizeof header + message.sender.size(), message.data.data(),
                message.data.size());
  return out;
}

std::string CheckHeader(const tagWINMSG_HEADER& header) {
  if (header.magic != kWinMsgMagic) return "not a window message";
  if (header.version != kWinMsgVersion) return "unknown version " + std::to_string(header.version);
  if (header.kind != static_cast<uint16_t>(WireKind::Send) &&
      header.kind != static_cast<uint16_t>(WireKind::Post))
    return "unknown kind " + std::to_string(header.kind);
  if (header.reserved != 0) return "reserved field set";
  if (header.senderLength > kMaxSenderName) return "sender name too long";
  if (header.dataLength > kMaxCopyData) return "record too large";
  return {};
}

std::vector<std::byte> EncodeReply(const Reply& reply) {
  tagWINMSG_REPLY wire{kWinMsgReplyMagic, static_cast<uint32_t>(reply.status), reply.result};
  std::vector<std::byte> out(sizeof wire);
  std::memcpy(out.data(), &wire, sizeof wire);
  return out;
}

std::optional<Reply> DecodeReply(std::span<const std::byte> bytes) {
  tagWINMSG_REPLY wire;
  if (bytes.size() != sizeof wire) return std::nullopt;
  std::memcpy(&wire, bytes.data(), sizeof wire);
  // Rejected is the highest status, so a larger number is refused before the cast below.
  if (wire.magic != kWinMsgReplyMagic || wire.status > static_cast<uint32_t>(ReplyStatus::Rejected))
    return std::nullopt;
  return Reply{static_cast<ReplyStatus>(wire.status), wire.result};
}

}  // namespace win
