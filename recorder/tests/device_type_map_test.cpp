// The device-type map over a fixture program folder: the first entry of a
// type answers, codes outside 1..LEN find nothing, the action sections'
// defaults and the caps on LEN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/config/event_action.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/device_type_map.h"

namespace recorder {
namespace {

using namespace dvr::config;

// Each test writes ini files under a temporary root, loads the map from that folder and asks it
// for actions by device type and code. Load takes the type list from devmap.ini and a type's
// actions from DV/devtypeN.ini, so the files must be written before it runs.
class DeviceTypeMapTest : public ::testing::Test {
 protected:
  void Write(const std::filesystem::path& relative, const std::string& text) {
    std::filesystem::create_directories((root.path() / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Load that follows.
    std::ofstream(root.path() / relative) << text;
  }
  TempRoot root;
  CDeviceTypeMap map;
};

TEST_F(DeviceTypeMapTest, CodesFindTheirSectionsInTheFirstEntryOfTheirType) {
  Write("devmap.ini", "[TYPES]\nLEN=3\nTYPE1=5\nTYPE2=5\nTYPE3=7\n");
  Write("DV/devtype5.ini",
        "[EVENT]\nLEN=2\n"
        "[EVENT_DATA_1]\nAction=24\n"
        "[EVENT_DATA_2]\nRelayValue=2\nRelayDelay=3000\nUseEmail=1\nSubject=Till $$4\n"
        "UsePhone=1\nPhone1=555\n");
  map.Load(root.path());
  // Entries are counted, not distinct types: type 5 listed twice and type 7 once give 3.
  EXPECT_EQ(map.typeCount(), 3u);

  const tagEVENT_ACTION* popup = map.FindAction(5, 1);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->alarm);
  // Action=24 is the two flags together; the position and dwell time checked below are defaults,
  // as the section names neither.
  EXPECT_EQ(popup->alarm->action, ACTION_SPOT_OUT | ACTION_POPUP);
  EXPECT_EQ(popup->alarm->popupX, 0);
  EXPECT_EQ(popup->alarm->popupY, 0);
  EXPECT_EQ(popup->alarm->dwellTime, 10000);
  EXPECT_FALSE(popup->relay);

  const tagEVENT_ACTION* relay = map.FindAction(5, 2);
  ASSERT_NE(relay, nullptr);
  ASSERT_TRUE(relay->relay);
  EXPECT_EQ(relay->relay->relayMask, 2);
  EXPECT_EQ(relay->relay->relayDelay, 3000);
  ASSERT_TRUE(relay->mail) << "read without the system's UseEmail";
  EXPECT_STREQ(relay->mail->subject, "Till $$4");
  EXPECT_EQ(relay->mail->sendInterval, 60000);
  ASSERT_TRUE(relay->phone);
  EXPECT_STREQ(relay->phone->phone[0], "555");
  EXPECT_EQ(relay->phone->dialInterval, 60000);

  struct Miss {
    int type, code;
  };
  // Type 5 has codes 1 and 2 only, type 7 is listed but has no devtype7.ini, and type 6 is not
  // listed.
  for (const Miss m : {Miss{5, 0}, Miss{5, 3}, Miss{5, -1}, Miss{7, 1}, Miss{6, 1}}) {
    SCOPED_TRACE(::testing::Message() << "type " << m.type << " code " << m.code);
    EXPECT_EQ(map.FindAction(m.type, m.code), nullptr);
  }
}

TEST_F(DeviceTypeMapTest, MissingFilesGiveAnEmptyTableAndLenIsCapped) {
  map.Load(root.path());
  EXPECT_EQ(map.typeCount(), 0u);
  Write("devmap.ini", "[TYPES]\nLEN=2000000000\nTYPE1=9\n");
  Write("DV/devtype9.ini", "[EVENT]\nLEN=2000000000\n[EVENT_DATA_999]\nRelayValue=1\n");
  map.Load(root.path());
  // LEN alone sets the count, up to 256, though only TYPE1 is present.
  EXPECT_EQ(map.typeCount(), 256u);
  // Codes have their own cap: 999 is still found, while 1000 is refused despite the far larger
  // LEN.
  const tagEVENT_ACTION* last = map.FindAction(9, 999);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->relay);
  EXPECT_EQ(map.FindAction(9, 1000), nullptr);
  Write("devmap.ini", "[TYPES]\nLEN=-4\n");
  map.Load(root.path());
  EXPECT_EQ(map.typeCount(), 0u) << "a reload drops the old table";
}

}  // namespace
}  // namespace recorder
