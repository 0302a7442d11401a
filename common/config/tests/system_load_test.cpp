// Loading section System: defaults, limits, lists and the stored secrets.
#include <sys/stat.h>

#include "common/config/protected_text.h"
#include "common/config/system_section.h"
#include "common/config/tests/config_fixture.h"
#include "common/system_scramble_key.h"

using dvr::ScrambleText;
using dvr::SystemScrambleKey;

using namespace dvr::config;

// Naming a file that does not exist is no failure for Load: it fills the record with defaults, and
// these checks fix each of those values. A changed default shows up here first.
TEST_F(ConfigTest, MissingFileGivesEveryDefault) {
  store.SetFilePath("halvane.dat");
  store.Load();
  const tagSYSTEM_CONFIG& s = System();
  EXPECT_EQ(s.channelCount, 16);
  EXPECT_EQ(s.sensorCount, 16);
  EXPECT_EQ(s.relayCount, 4);
  EXPECT_EQ(s.relayExCount, 0);
  EXPECT_EQ(s.initialSplit, 4);
  EXPECT_EQ(s.boardType, 2);
  EXPECT_EQ(s.imageFormat, 1);
  EXPECT_EQ(s.dateMode, 1);
  EXPECT_EQ(s.logoffTime, 10);
  EXPECT_EQ(s.watchdogTime, 60);
  EXPECT_EQ(s.watchdogBell, 1);
  EXPECT_EQ(s.spotOutInterval, 3);
  EXPECT_EQ(s.screenAutoChange, 2);
  EXPECT_EQ(s.sharpness, 8);
  EXPECT_EQ(s.diskWarningSave, 1);
  EXPECT_EQ(s.keyInterval, 4);
  EXPECT_EQ(s.soundTime, 10000);
  EXPECT_STREQ(s.logFile, "C:\\RecorderLog.dat");
  EXPECT_EQ(s.logSize, 5000000);
  EXPECT_STREQ(s.motion1, "0,0,0");
  // Unused places at the end hold 0 in the split list but -1 in the resolution list, where 0 is
  // itself a listed value.
  const int32_t splits[10] = {1, 4, 6, 9, 10, 16, 33, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(splits), std::end(splits), s.enableSplits));
  const int32_t sizes[5] = {0, 2, 4, -1, -1};
  EXPECT_TRUE(std::equal(std::begin(sizes), std::end(sizes), s.enableResolutions));
  const int32_t log[7] = {1, 1, 1, 1, 1, 1, 0};  // the last (other) is off
  EXPECT_TRUE(std::equal(std::begin(log), std::end(log), s.logOption));
  // Callers must be ready for null: without a file there are no mail settings at all, while a load
  // with UseEmail=1 provides them.
  EXPECT_EQ(store.GetMailSettings(), nullptr);
  EXPECT_EQ(store.GetSoundRecord()->soundVolume, 255);
  for (int kind : {EK_DISK, EK_STARTUP, EK_DISK_WARNING, EK_MOTION, EK_LOSS, EK_CAMERA_MOVE, EK_SENSOR}) {
    const tagEVENT_ACTION* a = store.GetActionRecord(kind, 0);
    ASSERT_NE(a, nullptr) << kind;
    EXPECT_FALSE(a->alarm || a->relay || a->mail || a->phone || a->preset) << kind;
  }
  // The point-of-sale record has all five parts, cleared.
  const tagEVENT_ACTION* pos = store.GetActionRecord(EK_POS, 0);
  EXPECT_TRUE(pos->alarm && pos->relay && pos->mail && pos->phone && pos->preset);
  EXPECT_EQ(store.GetActionRecord(5, 0), nullptr);
  EXPECT_EQ(store.GetActionRecord(EK_MOTION, 16), nullptr);  // beyond the channels
  // Index 32 is the first past the 32 cameras the tables hold, so the lookup gives null instead of
  // reading beyond them.
  EXPECT_EQ(store.GetCameraRecord(32), nullptr);
}

// The record getters give null until Load has run, but the count getters, AllUser and the board
// type answer straight from the file. They apply the same limits as a load: RelayCount=20 comes
// back as 16. BoardType is not in the file, so its default of 2 is returned. The section is
// spelled [SYSTEM] here and [System] elsewhere, so its name must match in either case.
TEST_F(ConfigTest, NothingBeforeTheFirstLoadButDirectReaders) {
  WriteConfig("[SYSTEM]\nBD_CHANNEL=8\nRelayCount=20\nRelayExCount=5\nAllUser=2\n");
  store.SetFilePath("halvane.dat");
  EXPECT_EQ(store.GetSystemRecord(), nullptr);
  EXPECT_EQ(store.GetActionRecord(EK_DISK, 0), nullptr);
  EXPECT_EQ(store.GetCameraRecords(), nullptr);
  EXPECT_EQ(store.GetChannelCount(), 8);
  EXPECT_EQ(store.GetRelayCount(0), 16);
  EXPECT_EQ(store.GetRelayCount(2), 5);
  EXPECT_EQ(store.GetAllUser(), 2);
  EXPECT_EQ(store.GetBoardType(), 2);
}

// One row of the limit table: the settings placed below the [System] header, the getter to ask and
// the value it must give. The getter is a plain function pointer, so the lambdas in the table
// cannot capture anything.
struct LimitCase {
  const char* lines;
  int (*value)(CConfigStore&);
  int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the setting lines for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.lines; }

class LimitTest : public ConfigTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, LoadsLimited) {
  Load(std::string("[System]\n") + GetParam().lines);
  EXPECT_EQ(GetParam().value(store), GetParam().expected) << GetParam().lines;
}

// Out-of-range values do not all go to the nearest limit. SensorCount=-1 ends at the upper limit
// 32, not at 0. BD_CHANNEL=260 gives 4, which is 260 - 256, while 40 and 255 give 32 and 0 gives
// 1. INIT_SCR=8 becomes 9, and text after a number is dropped, so 12abc reads as 12. GetRelayCount
// takes 0 or 1 for RelayCount, 2 for RelayExCount, and gives 0 for 3.
INSTANTIATE_TEST_SUITE_P(
    System, LimitTest,
    ::testing::Values(
        LimitCase{"SensorCount=300\n", [](CConfigStore& s) { return s.GetSensorCount(); }, 32},
        LimitCase{"SensorCount=-1\n", [](CConfigStore& s) { return s.GetSensorCount(); }, 32},
        LimitCase{"SensorCount=7\n", [](CConfigStore& s) { return s.GetSensorCount(); }, 7},
        LimitCase{"RelayCount=20\nRelayExCount=5\n", [](CConfigStore& s) { return s.GetRelayCount(0); }, 16},
        LimitCase{"RelayCount=20\nRelayExCount=5\n", [](CConfigStore& s) { return s.GetRelayCount(1); }, 16},
        LimitCase{"RelayCount=20\nRelayExCount=5\n", [](CConfigStore& s) { return s.GetRelayCount(2); }, 5},
        LimitCase{"RelayCount=20\nRelayExCount=5\n", [](CConfigStore& s) { return s.GetRelayCount(3); }, 0},
        LimitCase{"INIT_SCR=8\n", [](CConfigStore& s) { return s.GetSystemRecord()->initialSplit; }, 9},
        LimitCase{"NotifyMethod=3\n", [](CConfigStore& s) { return s.GetSystemRecord()->notifyMethod; }, 2},
        LimitCase{"NotifyMethod=1\n", [](CConfigStore& s) { return s.GetSystemRecord()->notifyMethod; }, 1},
        // The channel count is limited to 1..32: the tables hold 32 cameras.
        LimitCase{"BD_CHANNEL=4\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 4},
        LimitCase{"BD_CHANNEL=40\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 32},
        LimitCase{"BD_CHANNEL=255\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 32},
        LimitCase{"BD_CHANNEL=0\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 1},
        LimitCase{"BD_CHANNEL=260\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 4},
        LimitCase{"bd_channel = 12abc\n", [](CConfigStore& s) { return s.GetChannelCount(); }, 12}));

// The list is read as triples of day, hour and minute, and day d fills slot d - 1: 2, 23, 30 lands
// in slot 1 and 6, 1, 0 in slot 5. Day 0 ends the list, so the later 7, 5, 5 never reaches slot 6.
TEST_F(ConfigTest, AutoShutDownTriplesFillTheirWeekdaySlots) {
  Load("[System]\nAutoShutDown=1\nAutoShutDown_Time=2, 23, 30, 6, 1, 0, 0, 0, 0, 7, 5, 5\n");
  const auto& t = System().autoShutDownTime;
  EXPECT_EQ(t[1].day, 2);
  EXPECT_EQ(t[1].hour, 23);
  EXPECT_EQ(t[1].minute, 30);
  EXPECT_EQ(t[5].day, 6);
  EXPECT_EQ(t[5].hour, 1);
  EXPECT_EQ(t[6].day, 0);  // after the day-0 triple nothing is read
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(t[i].day, 0);

  // A day beyond 7 is skipped without ending the list: 9, 1, 1 fills nothing, yet the triple after
  // it still reaches slot 6.
  Load("[System]\nAutoShutDown=1\nAutoShutDown_Time=9, 1, 1, 7, 22, 15\n");
  EXPECT_EQ(System().autoShutDownTime[6].day, 7);  // Saturday: the last slot
  EXPECT_EQ(System().autoShutDownTime[6].minute, 15);

  // With AutoShutDown=0 the times are ignored, and slot 6, filled by the load before, must be
  // cleared too.
  Load("[System]\nAutoShutDown=0\nAutoShutDown_Time=2, 23, 30\n");
  for (const auto& slot : System().autoShutDownTime) EXPECT_EQ(slot.day, 0);
}

TEST_F(ConfigTest, ListsKeepSlotsWithoutAValue) {
  Load("[System]\nLogOption=1,0\nEnableSplits=1, 4\nVideoSort=1\nDATEWARNING_STARTDATE=2024, 3, 7\n");
  // The first list value goes to index 3, not index 0. A list that is present but short gives 0
  // for the remaining options, although six of them are 1 when there is no file.
  const int32_t log[7] = {0, 0, 0, 1, 0, 0, 0};  // system on, motion off, the rest 0
  EXPECT_TRUE(std::equal(std::begin(log), std::end(log), System().logOption));
  // The eight places not named here are zero, so the comparison also proves that no default split
  // such as 33 is left behind the two given values.
  const int32_t splits[10] = {1, 4};
  EXPECT_TRUE(std::equal(std::begin(splits), std::end(splits), System().enableSplits));
  // VideoSort=1 selects 1, 3, 5 in place of the 0, 2, 4 that a missing file gives.
  const int32_t sizes[5] = {1, 3, 5, -1, -1};
  EXPECT_TRUE(std::equal(std::begin(sizes), std::end(sizes), System().enableResolutions));
  EXPECT_EQ(System().dateWarningStart[0], 2024);

  // An empty start date keeps the previous one; a missing key gives 0, 0, 0.
  Load("[System]\nDATEWARNING_STARTDATE=\n");
  EXPECT_EQ(System().dateWarningStart[0], 2024);
  EXPECT_EQ(System().dateWarningStart[2], 7);
  Load("[System]\n");
  EXPECT_EQ(System().dateWarningStart[0], 0);
}

TEST_F(ConfigTest, StringsAreCutToTheirField) {
  Load("[System]\nMainCode=" + std::string(40, 'x') + "\nDVR_NAME=Lobby\n");
  // The field is read up to its terminating NUL, so this checks both the cut from 40 to 19
  // characters and that a terminator follows them.
  EXPECT_EQ(std::string(System().mainCode), std::string(19, 'x'));
  EXPECT_STREQ(System().name, "Lobby");
}

TEST_F(ConfigTest, PasswordsReadFromProtectedOrClearForm) {
  std::string protectedPw = ProtectText("dial-secret");
  // An assertion, not an expectation: the steps below index from the end of this text, which would
  // run out of bounds if it were empty.
  ASSERT_TRUE(IsProtectedForm(protectedPw));
  EXPECT_EQ(protectedPw.find("dial-secret"), std::string::npos);
  Load("[System]\nRasPwd=" + protectedPw + "\nLOGPW=plain-old\n");
  // Both forms are accepted in one file: the protected value is decrypted, and a value without the
  // protected form is taken as it stands.
  EXPECT_STREQ(System().rasPassword, "dial-secret");
  EXPECT_STREQ(System().logPassword, "plain-old");
  // The machine key is owner-only.
  struct stat st {};
  ASSERT_EQ(::stat((root.path() / "secrets" / "machine.key").c_str(), &st), 0);
  // The mask 077 covers the group and other permission bits, so a zero result leaves access to the
  // owner alone.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // A tampered value, or one protected on another machine, does not decrypt
  // and gives no password.
  std::string tampered = protectedPw;
  // The replacement always differs from the character it replaces: A becomes B, anything else
  // becomes A. Otherwise the value might stay intact and the test would prove nothing.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(UnprotectText(tampered), std::nullopt);
  WriteConfig("[System]\nRasPwd=" + tampered + "\n");
  store.Load();
  // The load must give an empty password here, neither the undecryptable text itself nor the
  // dial-secret left by the load before.
  EXPECT_STREQ(System().rasPassword, "");
}

// The account is given in scrambled form and the password in protected form, so each field must be
// recognised by its own form. The sender name and address are not in the file and take their
// defaults.
TEST_F(ConfigTest, MailAccountFromProtectedOrScrambledForm) {
  std::string set1 = ScrambleText(SystemScrambleKey(), "mailer");
  std::string set2 = ProtectText("smtp-pass");
  Load("[System]\nUseEmail=1\nSendMode=2\nSMTPServer=mail.example\nToAddressEx=a@x;b@x\n"
       "Set1=" + set1 + "\nSet2=" + set2 + "\n");
  const tagMAIL_SETTINGS* m = store.GetMailSettings();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->sendMode, 2);
  EXPECT_STREQ(m->smtpServer, "mail.example");
  EXPECT_STREQ(m->account, "mailer");
  EXPECT_STREQ(m->password, "smtp-pass");
  EXPECT_STREQ(m->senderName, "DVR");
  EXPECT_STREQ(m->fromAddress, "dvr@localhost");
  EXPECT_STREQ(m->toAddress, "a@x;b@x");
  // An emptied recipient list clears the recipients on the next load.
  WriteConfig("[System]\nUseEmail=1\nToAddressEx=\n");
  store.Load();
  EXPECT_STREQ(store.GetMailSettings()->toAddress, "");
  // The file is owner-only once loaded: it holds account secrets.
  struct stat st {};
  ASSERT_EQ(::stat(ConfigFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ConfigTest, WrittenPasswordIsStoredProtected) {
  ConfigFile file;
  ASSERT_TRUE(WritePassword(file, "System", "RasPwd", "s3cret"));
  // Searching the raw file text shows that the clear password never reached the disk; the read
  // after it shows that it can still be recovered.
  EXPECT_EQ(ReadConfig().find("s3cret"), std::string::npos);
  EXPECT_EQ(ReadPassword(file, "System", "RasPwd"), "s3cret");
}

// The value 2 matters most here: a test for exactly 1 would pass the other two checks but look for
// the accounts in the wrong hive.
TEST_F(ConfigTest, SharedAllUserRuleIsNonZero) {
  EXPECT_FALSE(UsersMachineWide(0));
  EXPECT_TRUE(UsersMachineWide(1));
  EXPECT_TRUE(UsersMachineWide(2));
}
