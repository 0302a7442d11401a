#pragma once
// The database's disk files that other programs read directly:
//   "C:\MP4DBINFO.dat"                  the disk list
//   "<d>:\M4DATA\DVR_VOLUME_INFO.DAT"   each recording disk's header
//   "<d>:\M4DATA\M4DATA%05d.DAT"        the volume files (584-byte header)
//   "<d>:\M4DATA\%04d%02d%02d.tbl"      the day indexes
// All numbers little-endian, records packed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/recstore/records.h"

namespace recstore {

namespace fs = std::filesystem;

inline constexpr char kDiskListPath[] = "C:\\MP4DBINFO.dat";
inline constexpr char kDataFolder[] = "M4DATA";
inline constexpr char kDiskInfoName[] = "DVR_VOLUME_INFO.DAT";
inline constexpr char kVolumeListName[] = "volumelist.lst";
inline constexpr char kDiskMutexName[] = "RecFS Disk File";
inline constexpr uint32_t kFileMarker = 0x202;  // volume and day-index headers (32-bit)
inline constexpr int kMaxListedDisks = 29;      // the readers' disk table

inline constexpr int kSlotsPerHour = 61;
inline constexpr int kSlotsPerChannel = 24 * kSlotsPerHour;           // 1464
inline constexpr int kDayIndexEntries = kCameraCount * kSlotsPerChannel;  // 46,848

#pragma pack(push, 1)

struct tagDBINFOHEADER {
  uint32_t magic;      // ours: kDiskListMagic (not read by other programs)
  uint32_t diskCount;  // records that follow
  uint32_t current;    // ours: index of the disk being written
};

struct tagDISKINFO {
  uint16_t marker;  // 0x0202
  char drive;       // drive letter
  char drive2;      // backup folders: second character of the folder path
  uint32_t magic;   // ours: kDiskMagic
  uint32_t volumeMiB;
  uint8_t reserved12[28];
  uint32_t slots;   // volume slots, numbered 0..slots-1
  uint32_t oldest;  // oldest volume number
  uint32_t newest;  // newest volume number (the one being written)
  uint8_t reserved52[20];
};

// Link from a volume to its neighbour in recording order.
struct VolumeLink {
  char drive;
  uint8_t reserved[3];
  uint32_t volume;
  uint32_t sequence;  // 0: no link
};

struct tagM4DATAHEADER {
  uint32_t marker;    // 0x202
  uint32_t magic;     // ours: kVolumeMagic
  uint32_t version;   // layout version of the records behind the header
  uint32_t volume;    // volume number
  uint32_t sequence;  // recording order over the whole database; 0 = never recorded
  char drive;
  uint8_t reserved21[3];
  SYSTEMTIME firstFrame;  // earliest frame time in the volume
  SYSTEMTIME lastFrame;   // latest frame time in the volume
  uint32_t committedEnd;     // bytes of the file that hold whole records
  uint32_t committedCheck;   // ~committedEnd, so a torn read is recognised
  uint32_t lastRecord;       // offset of the last whole record, 0 none
  uint32_t flags;            // kVolumeSealed
  VolumeLink previous;
  VolumeLink next;
  uint32_t frames;           // frame records in the volume
  uint8_t reserved100[484];
};

struct tagDAYINDEXHEADER {
  uint32_t marker;  // 0x202
  uint32_t reserved4;
  SYSTEMTIME day;   // year, month, day
  uint32_t reserved24;
  uint32_t holdsEntries;  // not 0 once an entry is used
  uint32_t reserved32;
};

struct tagDAYINDEXENTRY {
  uint32_t volume;    // 0 = none
  uint32_t position;  // offset of the camera's minute table in the volume
  uint32_t value;     // recording cause of the minute, 1..99
  uint32_t used;      // not 0 when the camera recorded in the slot
};

struct tagVOLUMELISTITEM {
  uint32_t index;
  uint32_t volume;
  char name[256];
};

#pragma pack(pop)

inline constexpr uint32_t kDiskListMagic = 0x4C445352;  // "RSDL"
inline constexpr uint32_t kDiskMagic = 0x4B445352;      // "RSDK"
inline constexpr uint32_t kVolumeMagic = 0x4C565352;    // "RSVL"
inline constexpr uint32_t kVolumeLayoutVersion = 1;
inline constexpr uint32_t kVolumeSealed = 1;

static_assert(sizeof(tagDBINFOHEADER) == 12);
static_assert(sizeof(tagDISKINFO) == 72);
static_assert(offsetof(tagDISKINFO, drive) == 2);
static_assert(offsetof(tagDISKINFO, slots) == 40);
static_assert(offsetof(tagDISKINFO, oldest) == 44);
static_assert(offsetof(tagDISKINFO, newest) == 48);
static_assert(sizeof(VolumeLink) == 12);
static_assert(sizeof(tagM4DATAHEADER) == 584);
static_assert(offsetof(tagM4DATAHEADER, firstFrame) == 24);
static_assert(offsetof(tagM4DATAHEADER, lastFrame) == 40);
static_assert(sizeof(tagDAYINDEXHEADER) == 36);
static_assert(offsetof(tagDAYINDEXHEADER, day) == 8);
static_assert(offsetof(tagDAYINDEXHEADER, holdsEntries) == 28);
static_assert(sizeof(tagDAYINDEXENTRY) == 16);
static_assert(sizeof(tagVOLUMELISTITEM) == 264);

inline constexpr size_t kDayIndexTableBytes = size_t(kDayIndexEntries) * sizeof(tagDAYINDEXENTRY);
inline constexpr size_t kDayIndexFileBytes = sizeof(tagDAYINDEXHEADER) + kDayIndexTableBytes;
static_assert(kDayIndexTableBytes == 749'568);
static_assert(kDayIndexFileBytes == 749'604);

// Entry index of a camera's slot (minute 0..59; 60 is the unused 61st slot).
constexpr int DayIndexEntry(int camera, int hour, int slot) {
  return camera * kSlotsPerChannel + hour * kSlotsPerHour + slot;
}
constexpr size_t DayIndexOffset(int entry) {
  return sizeof(tagDAYINDEXHEADER) + size_t(entry) * sizeof(tagDAYINDEXENTRY);
}
static_assert(DayIndexEntry(3, 14, 25) == 5271 && DayIndexOffset(5271) == 84'372);

// File names, exactly as other programs look for them.
std::string VolumeFileName(uint32_t volume);                 // "M4DATA00012.DAT"
std::string DayIndexFileName(int year, int month, int day);  // "20240131.tbl"
// The volume number of a name "...M4DATA#####.DAT" (the last element of a
// Windows or native path; the five characters before the first '.'), or none.
std::optional<uint32_t> VolumeNumberFromPath(std::string_view path);
// The date of a 12-character "YYYYMMDD.tbl" name, or none.
std::optional<SYSTEMTIME> DayFromIndexName(std::string_view name);

// Native paths of a disk folder's files.
fs::path DiskListFile();                 // C:\MP4DBINFO.dat
fs::path DriveDataFolder(char drive);    // <d>:\M4DATA
fs::path VolumePath(const fs::path& folder, uint32_t volume);
fs::path DayIndexPath(const fs::path& folder, int year, int month, int day);

}  // namespace recstore
