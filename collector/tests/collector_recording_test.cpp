// The capture program with the real recorder: the recorder on the simulated
// board starts Collector for its text link, the test controller dk1835sim
// on a pseudo-terminal sends an access event for camera 2, and afterwards
// the text database row leads back to the recorded frame that carries the
// text, and that frame decodes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "collector/dk1835_decoder.h"
#include "collector/tests/test_controller.h"
#include "platform/codecs/mpeg4_decoder.h"
#include "platform/db/database.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/profile.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/free_port.h"
#include "tools/dvrrecord/cached_recording.h"
#include "tools/dvrrecord/tests/recorded_root_test.h"

namespace {

// Makes one recording with the recorder and the capture program together, then follows the stored
// text from its database row back to the recorded frame. CollectorRecording builds the recording
// on its first call, and the test reads the database and the store it left behind. The row's time,
// camera, path and position go into a lookup that returns the frame's place. From there on the
// store works as a cursor: the calls that get data read where the last move left it, so their
// order matters.
std::string ProgramStamp(const std::filesystem::path& program) {
  // With an error code these calls do not throw when the program is missing, so a stamp is still
  // returned.
  std::error_code ec;
  return std::to_string(std::filesystem::file_size(program, ec)) + " " +
         std::to_string(std::filesystem::last_write_time(program, ec).time_since_epoch().count());
}

const recording_run::CachedRecording& CollectorRecording() {
  // A function's static is initialised once, so every later call returns the same recording.
  static const recording_run::CachedRecording recording = [] {
    recording_run::RunSettings s;
    s.programs = std::getenv("DVR_TEST_BIN");
    s.cameras = 4;
    s.from = *recording_run::ParseLocalTime("2026-03-02 10:00");
    // At speed 20 the 400 recorded seconds pass in 20 s.
    s.to = s.from + 400;  // 20 s after capture starts
    s.speed = 20;
    s.stepsFromCapture = true;
    s.settings = {{"SYSTEM", "ExternalPort", std::to_string(win::testing::FreePort())}};
    // The stamp joins those of the recorder and of Collector, so a change in either gives a
    // different string.
    return recording_run::RecordOnce(
        "collector-recording",
        // Made again when the recorder or the capture program changes.
        recording_run::RecorderStamp(s.programs, "collector-recording 1") + " " +
            ProgramStamp(s.programs / "Collector"),
        [&]() -> recording_run::Making {
          std::unique_ptr<ChildProcess> controller;
          const std::string terminal = collector::testing::StartController({"--example", "A"}, controller);
          if (terminal.empty()) return {"dk1835sim gave no terminal"};
          recording_run::RecordingRun run(s);
          std::string failure;
          if (!run.Prepare(failure)) return {failure};
          // Written before Run, during which the recorder starts Collector and the binding is
          // needed.
          if (!collector::testing::BindCameraTwoToComOne(terminal, collector::kDk1835DeviceType))
            return {"cannot write SOFTWARE\\COLLECTOR"};
          const recording_run::RunResult result = run.Run();
          ::kill(controller->pid(), SIGTERM);
          controller->Wait();
          return recording_run::MakingOf(result);
        });
  }();
  return recording;
}

using CollectorRecordingTest = recording_run::testing::RecordedRootTest<CollectorRecording>;

// The defaults are values that no stored row should show: camera -1 cannot be taken for the first
// camera, which is 0.
struct TextRow {
  std::string time, path, text;
  uint32_t position = 0;
  int camera = -1;
};

std::vector<TextRow> TextRows() {
  db::Error error;
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  // EXPECT does not leave the function, so the null database is checked again below before the
  // query.
  EXPECT_TRUE(database) << error.description;
  db::ResultSet rows;
  std::vector<TextRow> out;
  if (!database ||
      !database->Query("SELECT f_systime, f_savepath, f_savepos, f_cam, f_text FROM pos_text "
                       "ORDER BY f_id",
                       {}, rows, error))
    return out;
  // The text is the fifth column but the third member, hence index 4 before 2 and 3. Null columns
  // become empty text, position 0 or camera -1.
  for (const auto& row : rows.rows)
    out.push_back({row[0].value_or(""), row[1].value_or(""), row[4].value_or(""),
                   static_cast<uint32_t>(std::stoul(row[2].value_or("0"))),
                   std::stoi(row[3].value_or("-1"))});
  return out;
}

// Needs all 19 digits. The third field is the day of the week, so 2024060420154805120 gives month
// 6, weekday 4, day 20 and 15:48:05.120.
win::SYSTEMTIME RowTime(const std::string& digits) {
  const auto at = [&](size_t from, size_t count) {
    return static_cast<uint16_t>(std::stoi(digits.substr(from, count)));
  };
  return {at(0, 4), at(4, 2), at(6, 2), at(8, 2), at(10, 2), at(12, 2), at(14, 2), at(16, 3)};
}

TEST_F(CollectorRecordingTest, TheStoredTextsRowLeadsToItsDecodableFrame) {
  const std::vector<TextRow> rows = TextRows();
  ASSERT_EQ(rows.size(), 1u);
  const TextRow& row = rows[0];
  EXPECT_NE(row.text.find("APB Use OK  9497    Open  Relay1  IN"), std::string::npos) << row.text;
  EXPECT_EQ(row.camera, 1);
  // Checked first because RowTime cuts at fixed places and would throw on a shorter string.
  ASSERT_EQ(row.time.size(), 19u);

  recstore::CMP4DB store;
  ASSERT_EQ(store.OpenSearchDataBase(), 1);
  recstore::tagPOS_ACCESS_INFO info{};
  info.time = RowTime(row.time);
  info.camera = row.camera;
  std::snprintf(info.savePath, sizeof info.savePath, "%s", row.path.c_str());
  info.position = row.position;
  // The lookup fills in the folder, the volume and the position that the moves below need.
  ASSERT_EQ(store.GetImageInfoFromDB_POS(&info), 1) << row.path << " " << row.position;
  EXPECT_EQ(info.header.camera, 1);

  // The frame carries the text, and its pictures from the key frame on decode.
  recstore::tagSAVEPARAM header{};
  recstore::tagTEXT_HEADER textHeader{};
  ASSERT_NE(store.MovePositionDirect(info.folder, info.place.volume, info.place.position, &header,
                                     &textHeader),
            0);
  std::vector<uint8_t> data(header.dataLength);
  std::vector<char> text(4096);
  ASSERT_EQ(store.GetCurrentData(data.data(), header.dataLength, text.data(),
                                 static_cast<uint32_t>(text.size()), nullptr),
            1);
  EXPECT_NE(std::string(text.data()).find(row.text), std::string::npos) << text.data();

  recstore::tagSAVEPARAM key{};
  // Goes from the text's frame back to its key frame. Decoding has to start there, as the frames
  // in between build on earlier pictures.
  ASSERT_NE(store.GetCurrentIFrameHeader(&key, nullptr), 0);
  std::vector<uint8_t> keyData(key.dataLength);
  recstore::tagDB_DATA_POS keyPlace{};
  ASSERT_NE(store.GetCurrentIFrameData(keyData.data(), key.dataLength, nullptr, 0, &keyPlace), 0);
  auto decoder = codecs::Mpeg4Decoder::Create();
  ASSERT_TRUE(decoder);
  ASSERT_TRUE(decoder->Decode(keyData.data(), keyData.size()));
  // Puts the cursor on the key frame itself, so that the walk below starts right after it.
  ASSERT_NE(store.MovePositionDirect(info.folder, keyPlace.volume, keyPlace.position, &key,
                                     nullptr),
            0);
  // The limit keeps the walk finite if the text's frame is never met.
  for (int frames = 0; frames < 300; ++frames) {
    recstore::tagSAVEPARAM next{};
    if (store.MoveNextPosition(&next, nullptr) != recstore::kMoved) {
      ADD_FAILURE() << "the walk from the key frame ended before the text's frame";
      break;
    }
    // Frames of other cameras lie in between; they belong to other streams and must not reach this
    // decoder.
    if (next.camera != 1) continue;
    std::vector<uint8_t> bytes(next.dataLength);
    recstore::tagDB_DATA_POS place{};
    ASSERT_EQ(store.GetCurrentData(bytes.data(), next.dataLength, nullptr, 0, &place), 1);
    EXPECT_TRUE(decoder->Decode(bytes.data(), bytes.size())) << frames;
    // Volume and position are compared together, because a position is only a place within its
    // volume.
    if (place.position == info.place.position && place.volume == info.place.volume) break;
  }
  EXPECT_GT(decoder->width(), 0);
}

}  // namespace
