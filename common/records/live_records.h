#pragma once
// The live-video records of the network server's wire, shared with its
// clients: the live request (the parameters of "IR" on the main port, and
// bytes 2..25 of every record of the live-stream port), the header before
// every frame and the 10-byte status. Little-endian and packed: they cross
// the socket as they stand.

#include <cstddef>
#include <cstdint>

namespace rgate {

#pragma pack(push, 1)

struct tagLIVE_REQUEST {
  uint32_t sessionKey;   // the hello's key; only the live-stream port reads it
  uint32_t channelMask;  // bit i: channel i
  uint32_t reserved1;
  uint8_t quality;       // 0 none, 10..99 the encoder's quality, else re-encode only
  uint8_t sizeMode;      // 0 full size, 1..6 smaller
  uint8_t restart;       // '1' or '2' restarts the streams (live-stream port)
  uint8_t modemSpeed;    // '1'..'7'; anything else: the server's ModemSpeed
  uint8_t reserved2[8];
};

struct tagLIVE_FRAME_HEADER {
  char code[2];          // "IR"
  uint8_t channel;       // from 0
  uint16_t time[8];      // the frame's SYSTEMTIME
  char kind;             // 'E' board MPEG-4, 'U' software MPEG-4, 'D', 'L'
  char frameType;        // 'I' key frame, 'P' other
  uint16_t width;
  uint16_t height;
  uint8_t continuation;  // 0: the first frame of the channel's stream
  uint32_t length;       // of the coded frame
  uint32_t total;        // bytes after the header: the frame and its extra data
  uint8_t zero[10];
};

struct tagLIVE_STATUS {
  char code[2];     // "XX"
  char channel[2];  // "%02d"
  char zero[2];     // "00"
  char status[4];   // see below
};

#pragma pack(pop)

static_assert(sizeof(tagLIVE_REQUEST) == 24);
static_assert(offsetof(tagLIVE_REQUEST, quality) == 12);
static_assert(offsetof(tagLIVE_REQUEST, modemSpeed) == 15);
static_assert(sizeof(tagLIVE_FRAME_HEADER) == 44);
static_assert(offsetof(tagLIVE_FRAME_HEADER, kind) == 19);
static_assert(offsetof(tagLIVE_FRAME_HEADER, width) == 21);
static_assert(offsetof(tagLIVE_FRAME_HEADER, continuation) == 25);
static_assert(offsetof(tagLIVE_FRAME_HEADER, length) == 26);
static_assert(offsetof(tagLIVE_FRAME_HEADER, total) == 30);
static_assert(sizeof(tagLIVE_STATUS) == 10);

// A record of the live-stream port: "IR" and a live request.
inline constexpr size_t kLiveStreamRecordBytes = 2 + sizeof(tagLIVE_REQUEST);
// Frames leave in pieces of at most this many bytes.
inline constexpr int kLivePieceBytes = 1500;

// The status codes.
inline constexpr char kLiveNoFrame[] = "2200";   // nothing read, empty, video lost, encoder failed
inline constexpr char kLiveIdle[] = "4400";      // no new frame on any channel
inline constexpr char kLiveRefused[] = "1100";   // the read was refused
inline constexpr char kLiveFailed[] = "3300";    // any other failure

}  // namespace rgate
