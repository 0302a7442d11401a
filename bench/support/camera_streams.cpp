/*
 * Walks one day of each camera's stored records and writes the video data to one file per camera,
 * counting the frames. A single search session serves all the cameras, and a camera without
 * records still gets its entry, with a count of 0.
 */
#include "bench/support/camera_streams.h"

#include <fstream>
#include <string>

#include "platform/recstore/mp4db.h"

namespace bench {

std::vector<CameraStream> WriteCameraStreams(int cameras, const win::SYSTEMTIME& day,
                                             const std::filesystem::path& folder) {
  std::vector<CameraStream> streams;
  recstore::CMP4DB db;
  if (db.OpenSearchDataBase() != 1) return streams;
  std::vector<uint8_t> data;
  for (int camera = 0; camera < cameras; ++camera) {
    CameraStream s;
    s.file = folder / ("camera" + std::to_string(camera) + ".m4v");
    std::ofstream out(s.file, std::ios::binary);
    recstore::tagSAVEPARAM h{};
    if (db.MoveFirstPosition(0, camera, recstore::kFirstOfDay, &day, &h, nullptr) != 0) {
      do {
        if (!db.GetCurrentHeader(&h, nullptr)) break;
        // In a do-while, continue goes on to the loop condition, so a skipped record still moves
        // the position forward.
        if (h.audio != 0 || h.keyFrame == 2) continue;
        data.resize(h.dataLength);
        if (db.GetCurrentData(data.data(), h.dataLength, nullptr, 0, nullptr) == 0) continue;
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        ++s.frames;
      } while (db.MoveNextPosition(nullptr, nullptr) == 0);
    }
    streams.push_back(s);
  }
  db.CloseSearchDataBase();
  return streams;
}

}  // namespace bench
