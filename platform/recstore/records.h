#pragma once
// The records that cross the database interface: the frame header, the text
// header, the stored place of a frame and the picture lookup record. The first
// two are stored in the volume files and read by other programs, so their byte
// layout is fixed (little-endian, packed).

#include <cstddef>
#include <cstdint>

#include "platform/win/logfont.h"
#include "platform/win/systime.h"

namespace recstore {

using win::SYSTEMTIME;

inline constexpr uint16_t kRecordMarker = 0x0202;
inline constexpr size_t kMaxPath = 260;
inline constexpr int kCameraCount = 32;
inline constexpr int kAllCameras = 32;

#pragma pack(push, 1)

using LOGFONTA = win::LOGFONTA;

// Header of one stored frame (40 bytes).
struct tagSAVEPARAM {
  uint16_t marker;       // 0x0202
  SYSTEMTIME time;       // recording time, local
  uint8_t camera;        // 0..31
  uint8_t audio;         // stream kind: 0 picture, 1 sound
  uint8_t mode;          // schedule mode / recording cause
  uint8_t codec;         // 5 board or audio, 6 software encoder
  uint8_t sizeCode;      // image-size code
  uint8_t keyFrame;      // 0 delta, 1 key, 2 key stored out of turn
  uint8_t audioBits;     // bits per sample of a sound frame
  uint8_t reserved25;
  uint16_t audioRate;    // sample rate of a sound frame
  uint32_t dataLength;   // bytes of frame data
  uint8_t event;         // 2 event, 1 pre-event, 0 normal
  uint8_t reserved33[3];
  uint32_t totalLength;  // stored total length: data plus text
};

// Header of a frame's overlay text (80 bytes); the text is a separate buffer.
struct tagTEXT_HEADER {
  uint16_t marker;  // 0x0202 when a text is present
  uint16_t reserved2;
  uint32_t textLength;
  LOGFONTA font;
  uint32_t colour;  // COLORREF
  uint16_t x;
  uint16_t y;
  uint8_t show;  // 1: draw the text over the picture
  uint8_t reserved77[3];
};

// Stored place of a frame (12 bytes): disk index, volume number and the
// frame's position inside the volume file. Callers keep it unchanged and hand
// it back to CMP4DB::MovePositionDirect.
struct tagDB_DATA_POS {
  uint32_t disk;
  uint32_t volume;
  uint32_t position;
};

// Where a text search's hit has its picture (30 bytes, little-endian), as
// the hit message carries it and the client hands it back to fetch the
// picture; only the first 25 bytes come back, so everything the picture
// lookup needs stands there.
struct tagPOS_HIT_PLACE {
  tagDB_DATA_POS place;  // disk index, volume number, position
  uint8_t camera;
  uint8_t keyFrame;  // the frame's own flag: 1 a key frame
  uint8_t reserved14[16];
};

#pragma pack(pop)

static_assert(sizeof(tagSAVEPARAM) == 40);
static_assert(offsetof(tagSAVEPARAM, time) == 2);
static_assert(offsetof(tagSAVEPARAM, camera) == 18);
static_assert(offsetof(tagSAVEPARAM, audio) == 19);
static_assert(offsetof(tagSAVEPARAM, mode) == 20);
static_assert(offsetof(tagSAVEPARAM, codec) == 21);
static_assert(offsetof(tagSAVEPARAM, sizeCode) == 22);
static_assert(offsetof(tagSAVEPARAM, keyFrame) == 23);
static_assert(offsetof(tagSAVEPARAM, audioBits) == 24);
static_assert(offsetof(tagSAVEPARAM, audioRate) == 26);
static_assert(offsetof(tagSAVEPARAM, dataLength) == 28);
static_assert(offsetof(tagSAVEPARAM, event) == 32);
static_assert(offsetof(tagSAVEPARAM, totalLength) == 36);
static_assert(sizeof(tagTEXT_HEADER) == 80);
static_assert(offsetof(tagTEXT_HEADER, textLength) == 4);
static_assert(offsetof(tagTEXT_HEADER, font) == 8);
static_assert(offsetof(tagTEXT_HEADER, colour) == 68);
static_assert(offsetof(tagTEXT_HEADER, x) == 72);
static_assert(offsetof(tagTEXT_HEADER, y) == 74);
static_assert(offsetof(tagTEXT_HEADER, show) == 76);
static_assert(sizeof(tagDB_DATA_POS) == 12);
static_assert(sizeof(tagPOS_HIT_PLACE) == 30);
static_assert(offsetof(tagPOS_HIT_PLACE, camera) == 12);
static_assert(offsetof(tagPOS_HIT_PLACE, keyFrame) == 13);

// Picture lookup of a text-database row (caller-owned, in memory only):
// the caller fills the row's time, camera, save path (the volume file path
// that SaveImageToDB_POS gave) and position; GetImageInfoFromDB_POS fills the
// stored place and the frame header when the frame is found there.
struct tagPOS_ACCESS_INFO {
  SYSTEMTIME time;
  int32_t camera;
  char savePath[kMaxPath];
  uint32_t position;
  // Out.
  char folder[kMaxPath];  // database folder of the volume, Windows-style
  tagDB_DATA_POS place;
  tagSAVEPARAM header;
};

}  // namespace recstore
