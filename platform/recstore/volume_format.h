#pragma once
// The records behind the 584-byte volume header (see DESIGN.md beside this
// file). A volume is an append-only run of records, each starting on an
// 8-byte boundary:
//   frame record:  RecordHead, tagSAVEPARAM, [tagTEXT_HEADER, text], data
//   minute table:  RecordHead, MinuteTableInfo, 60 u32 second entries
// Offsets inside a volume are 32-bit; 0 means "none".

#include <cstddef>
#include <cstdint>

#include "platform/recstore/crc32c.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/records.h"

namespace recstore {

inline constexpr uint32_t kRecordMagic = 0x4D524652;  // "RFRM"
inline constexpr uint32_t kFirstRecordOffset = sizeof(tagM4DATAHEADER);
inline constexpr uint32_t kRecordAlign = 8;

enum class RecordKind : uint8_t { Frame = 1, MinuteTable = 2 };
inline constexpr uint8_t kRecordHasText = 1;
// A camera's key frame stored again at a volume's start, so that the volume's
// first delta frames decode: no frame of its time, so no minute table names it.
inline constexpr uint8_t kRecordCarriedKey = 2;

#pragma pack(push, 1)

struct RecordHead {
  uint32_t magic;
  uint32_t length;          // whole record including padding, multiple of 8
  uint32_t checksum;        // CRC-32C of the checked bytes (see CheckedBytes)
  uint32_t nextSameCamera;  // filled in when the camera's next record is written
  uint8_t kind;             // RecordKind
  uint8_t camera;
  uint8_t flags;            // kRecordHasText, kRecordCarriedKey
  uint8_t sequenceTag;      // low byte of the volume's sequence: a reused volume is told apart
  uint32_t previous;        // previous record of the volume
  uint32_t previousSameCamera;
  uint32_t keyFrame;        // key frame this frame decodes from (itself for a key frame)
};

struct MinuteTableInfo {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t camera;
  uint8_t reserved;
  // Filled in later: where the same camera-minute goes on in the next volume.
  uint32_t nextVolume;
  uint32_t nextSequence;
  uint32_t nextOffset;
  uint8_t reserved20[12];
};

struct MinuteTable {
  RecordHead head;
  MinuteTableInfo info;
  uint32_t second[60];  // first frame of the camera in that second, 0 none
};

#pragma pack(pop)

static_assert(sizeof(RecordHead) == 32);
static_assert(offsetof(RecordHead, nextSameCamera) == 12);
static_assert(sizeof(MinuteTableInfo) == 32);
static_assert(sizeof(MinuteTable) % kRecordAlign == 0);
static_assert(kFirstRecordOffset % kRecordAlign == 0);

// Bytes of a record that its checksum covers: from offset 16 (after the
// link filled in later) to the end of the fixed part that never changes.
inline constexpr uint32_t kCheckedFrom = 16;
inline constexpr uint32_t kTableCheckedTo = sizeof(RecordHead) + 8;

inline constexpr uint32_t kFrameFixedBytes = sizeof(RecordHead) + sizeof(tagSAVEPARAM);
inline constexpr uint32_t kMaxFrameData = 16u << 20;
inline constexpr uint32_t kMaxTextLength = 64u << 10;

constexpr uint32_t AlignRecord(uint64_t n) {
  return uint32_t((n + kRecordAlign - 1) / kRecordAlign * kRecordAlign);
}

// The start of the minute a table is for.
inline SYSTEMTIME TableMinute(const MinuteTableInfo& info) {
  SYSTEMTIME t{};
  t.wYear = info.year;
  t.wMonth = info.month;
  t.wDay = info.day;
  t.wHour = info.hour;
  t.wMinute = info.minute;
  return t;
}

// Checksum over a whole record image (frame or table) held in memory.
uint32_t RecordChecksum(const uint8_t* record);
// True when the image is a sound record: magic, length within [minimum,
// available], known kind, and (when verify) a matching checksum.
bool RecordLooksWhole(const uint8_t* record, uint32_t available, bool verify);

}  // namespace recstore
