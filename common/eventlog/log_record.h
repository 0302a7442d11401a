#pragma once
// tagLOGRECORD: one 404-byte record of an event log file. Log files are such
// records back to back; the recorder begins every new file with a header
// block (first u32 1, all else zero) that readers skip, and a record whose
// date is not plausible (year below 1900, month or day 0) is never an event.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/systime.h"

namespace dvr::eventlog {

static_assert(std::endian::native == std::endian::little,
              "log records are stored in host order, which must be little-endian");

#pragma pack(push, 1)
struct tagLOGRECORD {
  char siteKey[20];      // central-station files; zero in the recorder's
  char source[32];       // the event's source address; zero in the recorder's
  uint32_t cameraMask;   // bit i = camera i
  int32_t subKind;       // sensor or relay number, change code, ...
  int32_t typeCode;      // 101..107 recorder, 201 network server settings
  win::SYSTEMTIME time;  // local time of writing
  uint32_t origin;       // 2 recorder, 0 network server
  char site[20];         // profile name in central-station files
  char text[300];        // zero-terminated, at most 299 characters
};
#pragma pack(pop)
static_assert(sizeof(tagLOGRECORD) == 404);
static_assert(offsetof(tagLOGRECORD, source) == 20);
static_assert(offsetof(tagLOGRECORD, cameraMask) == 52);
static_assert(offsetof(tagLOGRECORD, subKind) == 56);
static_assert(offsetof(tagLOGRECORD, typeCode) == 60);
static_assert(offsetof(tagLOGRECORD, time) == 64);
static_assert(offsetof(tagLOGRECORD, origin) == 80);
static_assert(offsetof(tagLOGRECORD, site) == 84);
static_assert(offsetof(tagLOGRECORD, text) == 104);

inline constexpr size_t kLogRecordSize = sizeof(tagLOGRECORD);
inline constexpr uint32_t kRecorderOrigin = 2;

// A record with every other byte zero; the text is cut to 299 characters.
tagLOGRECORD MakeLogRecord(int32_t typeCode, uint32_t cameraMask, int32_t subKind,
                           const win::SYSTEMTIME& time, uint32_t origin, std::string_view text);

// The header block a new log file begins with.
tagLOGRECORD MakeLogHeader();

// True for a record that carries an event: year 1900 or later, month and day
// not 0 (the header block and zero blocks are not).
bool IsPlausibleRecord(const tagLOGRECORD& record);

// A zero-terminated text field as a string (never reading past the field).
std::string_view FieldText(const char* field, size_t size);

}  // namespace dvr::eventlog
