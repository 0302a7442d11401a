#pragma once
// The byte layout of one window message on an endpoint's socket.
//
// A connection carries exactly one message. The sender writes
//   tagWINMSG_HEADER (48 bytes)
//   the sender's endpoint name (senderLength bytes, no terminator)
//   the WM_COPYDATA bytes (dataLength bytes; 0 for other messages)
// For a synchronous send the receiver answers with one tagWINMSG_REPLY
// (16 bytes) once the handler has returned, then both sides close. A post
// gets no answer. A connection that closes before the first byte is a
// liveness probe and is dropped silently.
//
// All integers are little-endian; the structs are packed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win/winmsg.h"

namespace win {

static_assert(std::endian::native == std::endian::little,
              "the wire layout is written by copying little-endian structs");

inline constexpr uint32_t kWinMsgMagic = 0x47534D57;  // "WMSG"
inline constexpr uint32_t kWinMsgReplyMagic = 0x50524D57;  // "WMRP"
inline constexpr uint16_t kWinMsgVersion = 1;

// Bounds of what an endpoint takes from a peer (kMaxCopyData: winmsg.h).
inline constexpr uint32_t kMaxSenderName = 255;

enum class WireKind : uint16_t { Send = 1, Post = 2 };

enum class ReplyStatus : uint32_t {
  Handled = 0,   // the handler ran; result holds what it gave
  Refused = 1,   // the sender runs as another user
  Rejected = 2,  // the message was malformed or out of bounds
};

#pragma pack(push, 1)
struct tagWINMSG_HEADER {
  uint32_t magic;         // kWinMsgMagic
  uint16_t version;       // kWinMsgVersion
  uint16_t kind;          // WireKind
  uint32_t message;       // WM_COPYDATA or a private message number
  uint32_t senderLength;  // bytes of the sender's name that follow
  uint64_t wParam;
  int64_t lParam;
  uint64_t dwData;        // WM_COPYDATA: the record kind
  uint32_t dataLength;    // WM_COPYDATA: the record's bytes that follow
  uint32_t reserved;      // 0
};

struct tagWINMSG_REPLY {
  uint32_t magic;   // kWinMsgReplyMagic
  uint32_t status;  // ReplyStatus
  int64_t result;   // the handler's result (Handled only)
};
#pragma pack(pop)

static_assert(sizeof(tagWINMSG_HEADER) == 48);
static_assert(offsetof(tagWINMSG_HEADER, wParam) == 16);
static_assert(offsetof(tagWINMSG_HEADER, dataLength) == 40);
static_assert(sizeof(tagWINMSG_REPLY) == 16);

// One message as it travels: what the header and the two byte blocks hold.
struct WireMessage {
  WireKind kind = WireKind::Send;
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint64_t dwData = 0;
  std::string sender;
  std::vector<std::byte> data;
};

// The header and the two blocks as one buffer. The caller keeps the sender
// name and the data within the bounds above.
std::vector<std::byte> EncodeMessage(const WireMessage& message);

// Checks a received header: magic, version, kind, reserved field and bounds.
// Empty when the header is acceptable, else the reason.
std::string CheckHeader(const tagWINMSG_HEADER& header);

struct Reply {
  ReplyStatus status = ReplyStatus::Handled;
  int64_t result = 0;
};
std::vector<std::byte> EncodeReply(const Reply& reply);
// nullopt for bytes that are not a reply.
std::optional<Reply> DecodeReply(std::span<const std::byte> bytes);

}  // namespace win
