#pragma once
// Shared pieces of the database tests: a fresh system folder per test and
// synthetic frames whose bytes can be checked after reading back.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "platform/recstore/store_check.h"
#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace recstore::testing {

class StoreTest : public win::testing::TempRootTest {};

// Small volumes and rings, so that tests cross volumes and wrap quickly.
inline StoreOptions SmallStore(std::string drives = "D", uint32_t slots = 8,
                               uint32_t volumeBytes = 256u << 10) {
  StoreOptions o;
  o.drives = std::move(drives);
  o.slotsPerDisk = slots;
  o.volumeBytes = volumeBytes;
  o.flushIntervalMs = 50;
  o.flushBytes = 64u << 10;
  return o;
}

inline SYSTEMTIME MakeTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return win::MakeSystemTime(y, mo, d, h, mi, s, ms);
}

// Adds milliseconds to a time (through the C library, local time).
inline SYSTEMTIME AddMs(const SYSTEMTIME& t, int64_t ms) {
  std::tm tm = win::TmFromSystemTime(t);
  int64_t total = int64_t(t.wMilliseconds) + ms;
  int64_t secs = total >= 0 ? total / 1000 : (total - 999) / 1000;
  tm.tm_sec += int(secs);
  tm.tm_isdst = -1;
  std::time_t tt = std::mktime(&tm);
  SYSTEMTIME out = win::SystemTimeFromTimeT(tt);
  out.wMilliseconds = uint16_t(total - secs * 1000);
  return out;
}

// Frame n of a camera: its bytes follow from (camera, n) alone.
inline std::vector<uint8_t> FrameData(int camera, uint32_t n, uint32_t length) {
  std::vector<uint8_t> data(length);
  uint32_t x = 0x9E3779B9u * (n + 1) ^ uint32_t(camera) * 0x85EBCA6Bu;
  for (uint32_t i = 0; i < length; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    data[i] = uint8_t(x);
  }
  if (length >= 8) {
    std::memcpy(data.data(), &n, 4);
    uint32_t c = uint32_t(camera);
    std::memcpy(data.data() + 4, &c, 4);
  }
  return data;
}

inline tagSAVEPARAM FrameHeader(int camera, const SYSTEMTIME& time, bool key, uint32_t length,
                                uint8_t mode = 1) {
  tagSAVEPARAM h{};
  h.marker = kRecordMarker;
  h.time = time;
  h.camera = uint8_t(camera);
  h.mode = mode;
  h.codec = 5;
  h.sizeCode = 5;
  h.keyFrame = key ? 1 : 0;
  h.dataLength = length;
  return h;
}

inline bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return TimeKey(a) == TimeKey(b); }

// The offline check of the system folder's database (what dvrstore check
// prints), as one text: empty when it finds nothing wrong.
inline std::string StoreProblems() {
  CheckReport report;
  std::vector<std::filesystem::path> folders = ListedDiskFolders(report);
  CheckReport found = CheckStore(folders);
  std::string text;
  for (const auto& list : {report.problems, found.problems})
    for (const std::string& line : list) text += line + "\n";
  return text;
}

}  // namespace recstore::testing

namespace recstore::testing {

// A stream of synthetic frames: frame n belongs to camera n % cameras, is the
// k = n / cameras-th frame of that camera, k x stepMs after the start, and a
// key frame every gop frames of its camera.
struct Stream {
  SYSTEMTIME start = MakeTime(2024, 3, 10, 10, 0, 0);
  int cameras = 2;
  int stepMs = 200;
  int gop = 5;
  uint32_t keyBytes = 2000;
  uint32_t deltaBytes = 300;

  int Camera(uint64_t n) const { return int(n % uint64_t(cameras)); }
  uint64_t Index(uint64_t n) const { return n / uint64_t(cameras); }
  bool Key(uint64_t n) const { return Index(n) % uint64_t(gop) == 0; }
  uint32_t Length(uint64_t n) const {
    return Key(n) ? keyBytes : deltaBytes + uint32_t(Index(n) % 5) * 16;
  }
  SYSTEMTIME Time(uint64_t n) const { return AddMs(start, int64_t(Index(n)) * stepMs); }
  tagSAVEPARAM Header(uint64_t n) const { return FrameHeader(Camera(n), Time(n), Key(n), Length(n)); }
  std::vector<uint8_t> Data(uint64_t n) const { return FrameData(Camera(n), uint32_t(n), Length(n)); }

  int Save(CMP4DB& db, uint64_t n, char* path = nullptr, uint32_t* position = nullptr) const {
    tagSAVEPARAM h = Header(n);
    std::vector<uint8_t> data = Data(n);
    return path ? db.SaveImageToDB_POS(&h, data.data(), path, position, nullptr, nullptr)
                : db.SaveImageToDB(&h, data.data(), nullptr, nullptr);
  }

  // The frame number a read frame carries, when its header and bytes are
  // exactly what frame n was.
  std::optional<uint64_t> Check(const tagSAVEPARAM& h, const std::vector<uint8_t>& data) const {
    if (data.size() < 8 || h.dataLength != data.size()) return std::nullopt;
    uint32_t n;
    std::memcpy(&n, data.data(), 4);
    tagSAVEPARAM want = Header(n);
    if (h.camera != want.camera || !SameTime(h.time, want.time) || h.dataLength != want.dataLength ||
        (h.keyFrame != 0) != (want.keyFrame != 0) || h.marker != kRecordMarker ||
        h.totalLength != h.dataLength)
      return std::nullopt;
    if (data != Data(n)) return std::nullopt;
    return n;
  }
};

// Reads the current frame of a database positioned by the caller.
inline std::vector<uint8_t> ReadCurrent(CMP4DB& db, tagSAVEPARAM* header = nullptr,
                                        tagDB_DATA_POS* place = nullptr) {
  tagSAVEPARAM h{};
  if (!db.GetCurrentHeader(&h, nullptr)) return {};
  std::vector<uint8_t> data(h.dataLength);
  tagDB_DATA_POS p{};
  if (!db.GetCurrentData(data.data(), uint32_t(data.size()), nullptr, 0, &p)) return {};
  if (header) *header = h;
  if (place) *place = p;
  return data;
}

// Every frame from the first recorded day on, checked against the stream;
// key frames stored again are left out.
inline std::vector<uint64_t> ReadEveryFrame(const Stream& s) {
  CMP4DB db;
  std::vector<uint64_t> seen;
  if (!db.OpenSearchDataBase()) return seen;
  tagSAVEPARAM h{};
  SYSTEMTIME day = s.start;
  if (!db.MoveFirstPosition(0, kAllCameras, kFirstOfDay, &day, &h, nullptr)) return seen;
  do {
    auto data = ReadCurrent(db, &h);
    auto n = s.Check(h, data);
    EXPECT_TRUE(n.has_value()) << "a frame read back differs from what was written";
    if (!n) break;
    if (h.keyFrame != 2) seen.push_back(*n);
  } while (db.MoveNextPosition(&h, nullptr) == 0);
  return seen;
}

}  // namespace recstore::testing
