#pragma once
// The records that the recorder publishes in the shared feed and that the
// network server and the capture program read back. They keep their byte
// layout exactly (little-endian, packed), since they are copied as they stand
// between processes and handed on to peers.

#include <cstddef>
#include <cstdint>

#include "platform/win/systime.h"

#pragma pack(push, 1)

// The latest raw picture of a camera.
struct tagLIVE_IMAGE_INFO {
  win::SYSTEMTIME time;  // zero on the preview path
  uint32_t pixelFormat;  // 0 24-bit RGB, 1 16 bits a pixel
  uint32_t videoLoss;
  uint32_t dataLength;
  uint32_t width;
  uint32_t height;
  uint32_t camera;
  uint32_t sequence;  // preview sequence 0..65535
  uint32_t textLength;
};

// An encoded frame: the latest one and the latest key frame of a camera.
struct tagLIVE_ENCODE_INFO {
  win::SYSTEMTIME time;  // arrival
  uint32_t videoLoss;
  uint8_t codec;  // 5 board-encoded, 6 software-encoded (7, 8 accepted)
  uint8_t reserved1;
  uint16_t width;
  uint16_t height;
  uint8_t keyFrame;  // 1 key frame
  uint8_t reserved2;
  uint32_t sequence;  // 0..65535
  uint32_t dataLength;
  uint32_t textLength;  // 80-byte text header plus the text
};

// One overlay text item, published after the frame it came with. Both the
// recorder (writer) and the capture program (text database writer) use this
// one layout:
//   databaseNo  the device type of the text's device; the capture program's
//               "database number"
//   camera      the capture program's "query value"
//   dataLength  non-zero is the capture program's "extra-query flag" (the
//               device's own insert query runs on the data block)
struct tagLIVE_TEXT_INFO {
  uint32_t databaseNo;
  uint32_t textMode;  // text mode of the camera's overlay
  uint32_t camera;
  win::SYSTEMTIME time;  // of the frame
  char path[260];        // database file of the stored frame, or empty
  uint32_t position;     // position in it; zero when the frame was not stored
  uint32_t textLength;
  uint32_t dataLength;
};

// The oldest recorded time of the video database.
struct tagLIVE_DBPOS_INFO {
  win::SYSTEMTIME oldest;
};

struct tagIO_STATE {
  uint8_t sensors[32];
  uint8_t relays[16];
};

struct tagSPEAKOUT_STATE {
  uint16_t count;  // 16 when the speaker-out board is present
  uint8_t states[16];
};

#pragma pack(pop)

static_assert(sizeof(tagLIVE_IMAGE_INFO) == 48);
static_assert(sizeof(tagLIVE_ENCODE_INFO) == 40);
static_assert(offsetof(tagLIVE_ENCODE_INFO, codec) == 20);
static_assert(offsetof(tagLIVE_ENCODE_INFO, width) == 22);
static_assert(offsetof(tagLIVE_ENCODE_INFO, keyFrame) == 26);
static_assert(offsetof(tagLIVE_ENCODE_INFO, sequence) == 28);
static_assert(sizeof(tagLIVE_TEXT_INFO) == 300);
static_assert(offsetof(tagLIVE_TEXT_INFO, time) == 12);
static_assert(offsetof(tagLIVE_TEXT_INFO, path) == 28);
static_assert(offsetof(tagLIVE_TEXT_INFO, position) == 288);
static_assert(offsetof(tagLIVE_TEXT_INFO, dataLength) == 296);
static_assert(sizeof(tagLIVE_DBPOS_INFO) == 16);
static_assert(sizeof(tagIO_STATE) == 48);
static_assert(sizeof(tagSPEAKOUT_STATE) == 18);
