#pragma once
// The text searches end to end: frames stored with their places, lines in
// the text database pointing at them, the device-type files and the
// capture registry binding cameras 0 and 1 to one device type (5), camera
// 2 to one without items (6), camera 3 to none.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "platform/db/database.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/win/registry.h"
#include "remotegate/recorded_layout.h"
#include "remotegate/tests/recorded_fixture.h"
#include "remotegate/text_search_request.h"

namespace rgate::testing {

inline constexpr int kTermSwitch = 1, kAmountSwitch = 8;
inline constexpr int kAmountBetween = 8;  // selector bit of amount mode 2

// One stored line of the fixture.
struct StoredLine {
  int camera;
  int frame;  // of KnownRecording
  std::string text;
  uint32_t savePos = 0;
  int pictureCamera = -1;  // the camera whose frame the row points at, when not its own
};

class TextSearchFixture : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(RecordedConfig());
    using dvr::config::ScramblePassword;
    WriteUsers({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
                "solo," + ScramblePassword("one") + ",0001000200000001,0,0"});
    WriteDeviceFiles();
    auto key = [](const std::string& path) {
      return *win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + path);
    };
    key("COM\\1").SetDword("DeviceType", 5);
    key("LAN\\1").SetDword("DeviceType", 6);
    for (int camera : {1, 2}) {
      key("CAM\\" + std::to_string(camera)).SetDword("ConnectType", 1);
      key("CAM\\" + std::to_string(camera)).SetDword("ConnectIndex", 0);
    }
    key("CAM\\3").SetDword("ConnectType", 2);
    key("CAM\\3").SetDword("ConnectIndex", 0);
  }

  void WriteDeviceFiles() {
    const auto dv = root_.path() / "DV";
    std::filesystem::create_directories(dv);
    const std::string a = "\x07", b = "\x08";
    std::ofstream(dv / "devtype5.ini")
        << "[ITEM_SEARCH]\nLEN=2\nDATA1=Total,2\nDATA2=Cashier,1,EMP:\n"
        << "[POS_SEARCH]\nLEN=1\nDATA1=0" << a << "Amount" << a << a << a << "1" << b << "TOTAL" << b << "12\n";
    std::ofstream(dv / "devtype6.ini") << "[GENERAL]\nSPLIT1=7\n";
    std::ofstream(dv / "devevent.ini") << "[EVENT]\nMAX=3\nTYPE1=Sale\nTYPE2=\nTYPE3=Refund\n";
  }

  // Frames of cameras 0 and 1 with their places, and `lines` pointing at them.
  void Record(std::vector<StoredLine>& lines, int frames = 30) {
    recording_.frames = frames;
    recstore::CMP4DB store;
    store.SetStoreOptions(recording_.options);
    ASSERT_EQ(store.CheckDataBase(), 0);
    ASSERT_EQ(store.OpenSaveDataBase(), 1);
    std::vector<std::array<std::pair<std::string, uint32_t>, 2>> places(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
      for (int c = 0; c < 2; ++c) {
        const bool keyFrame = k % recording_.gop == 0;
        const uint32_t length = keyFrame ? 3000 : 400;
        recstore::tagSAVEPARAM h = recstore::testing::FrameHeader(c, recording_.Time(k), keyFrame, length);
        h.sizeCode = 7;
        std::vector<uint8_t> data = recstore::testing::FrameData(c, uint32_t(k), length);
        const uint32_t id = KnownRecording::Id(c, k);
        std::memcpy(data.data(), &id, 4);
        char path[260] = {};
        uint32_t position = 0;
        ASSERT_EQ(store.SaveImageToDB_POS(&h, data.data(), path, &position, nullptr, nullptr), 1);
        places[size_t(k)][size_t(c)] = {path, position};
      }
    store.CloseSaveDataBase();

    db::Error error;
    auto text = db::OpenDatabase(connection_, error);
    ASSERT_TRUE(text) << error.description;
    text->Execute(std::string("DROP TABLE IF EXISTS ") + recordkit::kTextTable, {}, error);
    ASSERT_TRUE(recordkit::CreateTextTable(*text, error)) << error.description;
    ASSERT_TRUE(text->Execute("BEGIN", {}, error));  // one write for many lines
    for (StoredLine& line : lines) {
      const size_t of = size_t(line.pictureCamera >= 0 ? line.pictureCamera : line.camera);
      if (line.savePos == 0) line.savePos = places[size_t(line.frame)][of].second;
      const recstore::SYSTEMTIME t = recording_.Time(line.frame);
      const recordkit::LineTime time{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay,
                                     t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
      const std::string& path = places[size_t(line.frame)][of].first;
      ASSERT_TRUE(recordkit::InsertTextRow(*text, {time, path, line.savePos, line.camera, line.text}, error))
          << error.description;
    }
    ASSERT_TRUE(text->Execute("COMMIT", {}, error));
  }

  // The text database on a server: the connection the searches take.
  void UseTextServer(const std::string& connection) {
    connection_ = connection;
    std::ofstream(root_.path() / "DV" / "recordkit.ini") << "[DATABASE]\nCONNECTION=" << connection << "\n";
  }

  void Start() {
    FrameOptions options;
    options.deviceFolder = root_.path() / "DV";
    StartServer(options);
  }

  // "ET" over 2024-03-10 09:59:00 .. 10:00:59 of a camera.
  static std::string Search(int camera, int switches, int selectors, const std::string& text) {
    std::string r = "ET";
    const char times[14] = {0x07, char(0xE8), 3, 10, 9, 59, 0, 0x07, char(0xE8), 3, 10, 10, 0, 59};
    r.append(times, 14);
    r += char(camera);
    r += char(switches);
    r += char(selectors);
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", text.size());
    return r + length + text;
  }
  // The hit messages of a search, the closing one last.
  static std::vector<std::string> Hits(RecordedClient& client, int timeoutMs = 10000) {
    std::vector<std::string> out;
    while (auto m = client.ReadMessage(timeoutMs)) {
      if (m->substr(0, 2) != "ET") continue;  // the echo of another request
      out.push_back(*m);
      if (m->substr(11, 2) == std::string(2, '\0')) return out;
    }
    out.push_back("<timeout>");
    return out;
  }
  static std::string LineOf(const std::string& hit) { return hit.substr(58); }
  static int NumberOf(const std::string& hit) { return int(ReadBe16(hit.data() + 11)); }

  KnownRecording recording_;
  std::string connection_ = recordkit::kDefaultConnection;
};

}  // namespace rgate::testing
