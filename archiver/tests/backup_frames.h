#pragma once
// The records of a database or a backup folder read back in order, for the
// checks that compare a copy with its source.

#include <filesystem>
#include <vector>

#include "platform/codecs/vidpack.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/volume_format.h"

namespace archiver::testing {

namespace fs = std::filesystem;
using recstore::CMP4DB;
using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

struct Frame {
  tagSAVEPARAM header;
  std::vector<uint8_t> data;
};

// The records of a database walked in order from where it is positioned.
inline std::vector<Frame> ReadOn(CMP4DB& db) {
  std::vector<Frame> out;
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  std::vector<uint8_t> buffer(1 << 20);
  char text[64];
  do {
    db.GetCurrentHeader(&h, &t);
    if (!db.GetCurrentData(buffer.data(), uint32_t(buffer.size()), text, sizeof text, nullptr))
      break;
    out.push_back({h, {buffer.begin(), buffer.begin() + h.dataLength}});
  } while (db.MoveNextPosition(&h, &t) == recstore::kMoved);
  return out;
}

// Every record of a database walked in order from a time.
inline std::vector<Frame> ReadAll(CMP4DB& db, const SYSTEMTIME& from, int kind) {
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  if (!db.MoveFirstPosition(recstore::kWithSound, recstore::kAllCameras, kind, &from, &h, &t))
    return {};
  return ReadOn(db);
}

// Every record of a backup folder (one volume) from its first one: in saving
// order, which is not time order (a late frame of the minute before follows).
inline std::vector<Frame> ReadBackup(CMP4DB& db, const fs::path& folder) {
  // The first frame record (a minute table may come before it).
  const recstore::File volume = recstore::File::OpenRead(recstore::VolumePath(folder, 1));
  uint32_t at = recstore::kFirstRecordOffset;
  recstore::RecordHead head{};
  while (volume.ReadAt(at, &head, sizeof head) && head.kind != uint8_t(recstore::RecordKind::Frame))
    at += head.length;
  tagSAVEPARAM h{};
  tagTEXT_HEADER t{};
  if (!db.MovePositionDirect(folder.c_str(), 1, at, &h, &t) ||
      !db.ChangeMoveFirstPosition(recstore::kWithSound, recstore::kAllCameras, &h, &t))
    return {};
  return ReadOn(db);
}

struct Decoded {
  int pictures = 0, decoded = 0;
};

// The pictures of one camera (352 x 240) decoded in order from its first.
inline Decoded DecodeCamera(const std::vector<Frame>& frames, int camera) {
  Decoded d;
  CVidpackDll decoder;
  if (decoder.MPEG4DecodeInit(352, 240, 1, 0, 0) != 1) return d;
  std::vector<uint8_t> rgb(352 * 240 * 3);
  for (const Frame& f : frames) {
    if (f.header.camera != camera || f.header.audio != 0) continue;
    ++d.pictures;
    d.decoded += decoder.MPEG4Decode(f.data.data(), rgb.data(), 352, 240, int(f.data.size()), 0, 1) == 1;
  }
  return d;
}

}  // namespace archiver::testing
