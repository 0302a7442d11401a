// Settings that are not numbers, lie outside their limits or cannot be read
// at all are named with the file and the key, and say what was used.
#include <string>
#include <vector>

#include "common/config/system_keys.h"
#include "common/config/tests/config_fixture.h"

using namespace dvr::config;

namespace {

struct ProblemCase {
  const char* text;                 // the whole of halvane.dat
  std::vector<std::string> lines;   // each after "<file>: "
};

}  // namespace

TEST_F(ConfigTest, EachBadSettingIsNamedOnceWithWhatWasUsed) {
  const std::vector<ProblemCase> cases = {
      {"[System]\nBD_CHANNEL=1000\n", {"[System] BD_CHANNEL: 1000 is outside 1 to 32; 32 is used"}},
      {"[System]\nBD_CHANNEL=four\n", {"[System] BD_CHANNEL: \"four\" is not a number; 1 is used"}},
      {"[System]\nbd_channel = 12abc\n",
       {"[System] BD_CHANNEL: \"12abc\" is not a number; 12 is used"}},
      {"[System]\nSensorCount=-1\nRelayCount=20\n",
       {"[System] SensorCount: -1 is outside 0 to 32; 32 is used",
        "[System] RelayCount: 20 is outside 0 to 16; 16 is used"}},
      {"[System]\nLogoff_time=ten\n", {"[System] Logoff_time: \"ten\" is not a number; 0 is used"}},
      // Camera and sensor sections are checked the same way.
      {"[System]\nBD_CHANNEL=1\n[Camera1]\nPreSave=12\nBright=high\n[Sensor2]\nSENSOR_TYPE=2x\n",
       {"[Camera1] PreSave: 12 is above 10; 10 is used",
        "[Camera1] Bright: \"high\" is not a number; 0 is used",
        "[Sensor2] SENSOR_TYPE: \"2x\" is not a number; 2 is used"}},
      // Rules of the load are not problems, nor are numbers in any form the
      // integer reader takes, nor texts.
      {"[System]\nINIT_SCR=8\nNotifyMethod=3\nLogoff_time=0x10\nWatchDog_Time=-5\n"
       "BD_CHANNEL=32\nDVR_NAME=12abc\n",
       {}},
      // A file without section System, as a file of noise is.
      {"\x89PNG\r\n\x1a\n\x01\x02=\x03garbage\nBD_CHANNEL=4\n",
       {"has no section [System]; every setting takes its default"}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.text);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines)
      expected.push_back(ConfigFilePath().string() + ": " + line);
    EXPECT_EQ(store.Problems().Lines(), expected);
  }
  EXPECT_EQ(System().channelCount, 16);  // the defaults of the last, sectionless file
}

TEST_F(ConfigTest, NoFileIsNoProblemAndEachLoadStartsAfresh) {
  store.SetFilePath("halvane.dat");
  store.Load();
  EXPECT_TRUE(store.Problems().empty());
  Load("[System]\nBD_CHANNEL=1000\n");
  EXPECT_EQ(store.Problems().Lines().size(), 1u);
  Load("[System]\nBD_CHANNEL=8\n");
  EXPECT_TRUE(store.Problems().empty());
  // A folder where the file should be.
  std::filesystem::remove(ConfigFilePath());
  std::filesystem::create_directory(ConfigFilePath());
  store.Load();
  EXPECT_EQ(store.Problems().Lines(),
            std::vector<std::string>{ConfigFilePath().string() +
                                     ": is not a file; every setting takes its default"});
}

// Every row the recorder reads fills a member or is read by its own
// functions, and every row has a key; the lookups by key are checked when
// they compile.
TEST(SystemKeys, EveryRecorderRowFillsTheRecord) {
  for (const SystemKey& row : kSystemKeys) {
    SCOPED_TRACE(std::string(row.key));
    EXPECT_FALSE(row.key.empty());
    if ((row.readers & kRecorderKey) != 0) {
      EXPECT_TRUE(row.kind == KeyKind::kCustom ? row.load && row.show : row.field != nullptr);
    }
  }
  static_assert(ServerKey("ServerIPCheckTime").number == 1440);
  static_assert(RecorderKey("ServerIPCheckTime").number == 0);
}
