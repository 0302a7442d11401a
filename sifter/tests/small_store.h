#pragma once
// A small recorded-video database written by a test in its own system
// folder: encoded pictures 5 s apart from 28 March 2026 10:00:00 on one
// camera, a key frame every `keyInterval`, some carrying texts; where each
// picture was stored is kept, as the capture program keeps it for its text
// rows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/playback/tests/encoded_frames.h"
#include "platform/recstore/tests/test_support.h"

namespace sifter::testing {

struct StoredFrame {
  recstore::SYSTEMTIME time;
  bool key = false;
  std::string savePath;  // the volume file, as the database gave it
  uint32_t savePos = 0;
};

inline recstore::SYSTEMTIME SmallStoreTime(int frame) {
  return recstore::testing::AddMs(recstore::testing::MakeTime(2026, 3, 28, 10, 0, 0), int64_t{frame} * 5000);
}

inline void WriteFrames(int camera, int count, int keyInterval, const std::map<int, std::string>& texts,
                        std::vector<StoredFrame>* stored = nullptr) {
  const auto stream = replay::testing::EncodeStream(352, 240, count, keyInterval);
  ASSERT_EQ(stream.size(), size_t(count));
  recstore::CMP4DB db;
  db.SetStoreOptions(recstore::testing::SmallStore());
  ASSERT_EQ(db.CheckDataBase(), 0);
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  for (int i = 0; i < count; ++i) {
    const auto& f = stream[size_t(i)];
    recstore::tagSAVEPARAM h = replay::testing::PictureHeader(camera, 6, 7, f.key, uint32_t(f.data.size()));
    h.time = SmallStoreTime(i);
    h.mode = 1;
    recstore::tagTEXT_HEADER th{};
    const auto text = texts.find(i);
    if (text != texts.end()) {
      th.marker = recstore::kRecordMarker;
      th.textLength = uint32_t(text->second.size());
      th.show = 1;
      h.totalLength = h.dataLength + th.textLength;
    }
    char path[recstore::kMaxPath] = {};
    uint32_t position = 0;
    ASSERT_EQ(db.SaveImageToDB_POS(&h, f.data.data(), path, &position, text != texts.end() ? &th : nullptr,
                                   text != texts.end() ? text->second.data() : nullptr),
              1);
    if (stored) stored->push_back({h.time, f.key, path, position});
  }
  db.CloseSaveDataBase();
}

}  // namespace sifter::testing
