// START's pure rules: the port checks, the account checks, and what the
// pages show of stored keys.
#include <gtest/gtest.h>

#include <fstream>

#include "common/config/config_file.h"
#include "platform/win/tests/temp_root.h"
#include "setup/start/account_input.h"
#include "setup/start/start_settings.h"
#include "setup/start/start_texts.h"

namespace setup {
namespace {

// An empty text means the ports are accepted. The rows probe the edges (1023 and 65536 are
// refused, 65535 passes), an empty and a non-numeric entry, and a repeated number. The numbers
// 3005 and 4000 belong to the fourth and sixth places: swapping them is refused, and so is 3005 in
// the first place, even though the fourth then holds 3004 and nothing repeats.
TEST(StartPorts, CheckPortsTable) {
  struct Case {
    std::array<std::string, 6> ports;
    std::string_view text;
  } cases[] = {
      {{"3000", "3001", "3003", "3005", "8800", "4000"}, {}},
      {{"3000", "3001", "3003", "3005", "65535", "4000"}, {}},
      {{"1023", "3001", "3003", "3005", "8800", "4000"}, texts::kPortRange},
      {{"3000", "3001", "3003", "3005", "65536", "4000"}, texts::kPortRange},
      {{"3000", "", "3003", "3005", "8800", "4000"}, texts::kPortRange},
      {{"3000", "30a1", "3003", "3005", "8800", "4000"}, texts::kPortRange},
      {{"3000", "3001", "3000", "3005", "8800", "4000"}, texts::kPortRepeated},
      {{"3000", "3001", "3003", "4000", "8800", "3005"}, texts::kPortReserved},
      {{"3005", "3001", "3003", "3004", "8800", "4000"}, texts::kPortReserved},
      {{"3000", "3001", "3003", "3006", "8800", "4001"}, {}},  // the reserved two may move away
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPorts(c.ports), c.text) << c.ports[0] << " " << c.ports[1];
}

// The fields are the administrator's name, password and repeated password, then the visitor's name
// and password. Ten characters pass and eleven are refused, for names and passwords alike. The
// visitor may have an empty password, the administrator may not. The repeat is compared with case,
// so "Secret" does not confirm "secret", and a space or a comma in a name is refused.
TEST(StartAccounts, ValidateAdminInputTable) {
  TempRoot root;  // the scramble key is a setting of the system folder
  struct Case {
    AccountInput input;
    std::string_view text;
  } cases[] = {
      {{"admin", "secret", "secret", "guest", ""}, {}},
      {{"abcdefghij", "0123456789", "0123456789", "guest", "visit"}, {}},
      {{"", "secret", "secret", "guest", ""}, texts::kEmptyName},
      {{"admin", "", "", "guest", ""}, texts::kEmptyPassword},
      {{"abcdefghijk", "secret", "secret", "guest", ""}, texts::kNameTooLong},
      {{"admin", "01234567890", "01234567890", "guest", ""}, texts::kPasswordTooLong},
      {{"admin", "secret", "Secret", "guest", ""}, texts::kConfirmDiffers},
      {{"ann b", "secret", "secret", "guest", ""}, texts::kNameCharacters},
      {{"admin", "secret", "secret", "", ""}, texts::kEmptyName},
      {{"admin", "secret", "secret", "a,b", ""}, texts::kNameCharacters},
      {{"admin", "secret", "secret", "guest", "01234567890"}, texts::kPasswordTooLong},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateAdminInput(c.input), c.text) << c.input.name;
}

// One ConfigFile object is read before the file has any keys and again after each change, so the
// pages must take what the file holds at the time of the call.
TEST(StartPages, StoredKeysAsThePagesShowThem) {
  TempRoot root;
  const dvr::config::ConfigFile file;
  {
    const BoardSettings board = ReadBoardSettings(file);  // nothing stored
    EXPECT_EQ(board.channels, 16);
    EXPECT_EQ(board.sensors, 16);
    EXPECT_EQ(board.relays, 8);
    const PortSettings ports = ReadPortSettings(file);
    EXPECT_EQ(ports.ports, DefaultPorts());
    EXPECT_EQ(ports.port9, "3007");
    EXPECT_EQ(ports.watchdogItem, 0);
    EXPECT_EQ(ports.bell, 1);
    EXPECT_EQ(ports.option, 1);
  }
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next read.
  std::ofstream(file.path()) << "[System]\nBD_CHANNEL=12\nSensorCount=5\nRelayCount=16\n"
                                "VideoSort=1\nBD_OVERLAY=1\nNETPORT1=5000\nNETPORT4=5001\n"
                                "NETPORT6=5002\nWATCHDOG_TIME=100\nWATCHDOG_OPTION=0\n";
  const BoardSettings board = ReadBoardSettings(file);
  EXPECT_EQ(board.channels, 0);  // no button for 12
  // The stored 5 sensors and 16 relays are not shown; the page falls back to the same 16 and 8 as
  // with nothing stored. The channel count differs: 12 gives 0, not the default 16.
  EXPECT_EQ(board.sensors, 16);
  EXPECT_EQ(board.relays, 8);
  EXPECT_TRUE(board.pal);
  EXPECT_TRUE(board.overlay);
  PortSettings ports = ReadPortSettings(file);
  EXPECT_EQ(ports.ports[0], "5000");
  EXPECT_EQ(ports.ports[3], "3005");  // the reserved two shown whatever is stored
  EXPECT_EQ(ports.ports[5], "4000");
  // Item 0 stands for 30 and item 7 for 100, as in a list that climbs by ten: (100 - 30) / 10 = 7.
  EXPECT_EQ(ports.watchdogItem, 7);
  EXPECT_EQ(ports.option, 0);  // "WŁ"
  // One value between two entries, one below the list and one above it: each falls back to the
  // first item.
  for (const char* time : {"45", "20", "110"}) {
    dvr::config::ConfigFile(file.path()).WriteString("System", "WATCHDOG_TIME", time);
    EXPECT_EQ(ReadPortSettings(file).watchdogItem, 0) << time;  // not listed: 30
  }
}

}  // namespace
}  // namespace setup
