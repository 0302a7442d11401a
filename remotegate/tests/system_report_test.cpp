// The system report: its texts from given facts, the bounds of its sections
// and of the whole, and the "IF" answer on this machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/paths.h"

#include "remotegate/system_report.h"
#include "remotegate/tests/server_fixture.h"

using namespace rgate;

namespace {

// The tests change single facts of this machine. Two "Display" devices show that the later one is
// reported, and the absence of a "MEDIA" device leaves the SOUND line empty.
SystemFacts Windows2000Box() {
  SystemFacts f;
  f.architecture = SystemFacts::kArchitectureX86;
  f.processorLevel = 6;
  // The revision decides the name within level 6: 0x080A gives "Celeron 900", while 0x0809 in the
  // table test gives "Pentium (III)".
  f.processorRevision = 0x080A;
  f.memoryBytes = 512ull << 20;
  f.pageSize = 4096;
  f.minAddress = 0x10000;
  f.maxAddress = 0x7FFEFFFF;
  f.processorMask = 1;
  f.osPlatform = 2;
  f.osMajor = 5;
  f.osMinor = 0;
  f.devices = {{"Display", "First VGA"}, {"Net", "Fast LAN"}, {"Display", "Second VGA"}};
  // The sizes are in bytes: 40 << 30 is printed as 40.000GB and half of 5 << 30 as 2.500GB. The
  // removable drive has no sizes and is printed with plain zeros.
  f.drives = {{'A', SystemFacts::DriveType::kRemovable, false, 0, 0},
              {'C', SystemFacts::DriveType::kFixed, true, 40ull << 30, (5ull << 30) / 2}};
  return f;
}

// Compared character by character, uneven blanks included: the line of a removable drive has
// "FreeSize :", that of a fixed one "FreeSize:".
TEST(SystemReport, GoldenTextOfAGivenMachine) {
  EXPECT_EQ(BuildSystemReport(Windows2000Box()),
            "Main Memory :     512 MB \r\n"
            "Hardware information: \r\n"
            "  CPU Type: Celeron 900  Page size: 4096\r\n"
            "  Minimum application address: 10000\r\n"
            "  Maximum application address: 7ffeffff\r\n"
            "  Active processor mask: 1\r\n"
            " \r\n"
            "OS : Windows 2000 \r\n"
            "VGA : Second VGA \r\n"
            "LAN : Fast LAN \r\n"
            "SOUND :  \r\n"
            "[Drive Info] \r\n"
            "A:\\ [DRIVE_REMOVABLE]TotalSize : 0GB ,FreeSize : 0GB \r\n"
            "C:\\ [DRIVE_FIXED] TotalSize : 40.000GB ,FreeSize: 2.500GB \r\n"
            " \r\n");
}

TEST(SystemReport, TablesOfProcessorAndSystem) {
  struct Case {
    int architecture, level;
    uint16_t revision;
    bool mmx;
    const char* text;
  };
  for (const Case& c : {Case{0, 3, 0, false, "  CPU Type: Intel 80386"},
                        Case{0, 5, 0, true, "  CPU Type: Pentium MMX"},
                        Case{0, 6, 0x0809, false, "  CPU Type: Pentium (III)"},
                        Case{0, 15, 0, false, "  CPU Type: Pentium IV"},
                        Case{0xFFFF, 6, 0, false, "  CPU Type: Unknown"},
                        Case{9, 6, 0, false, ""}}) {
    SystemFacts f;
    f.architecture = c.architecture;
    f.processorLevel = c.level;
    f.processorRevision = c.revision;
    f.mmx = c.mmx;
    // The text is cut before "  Page size", so only the processor's name is compared. Architecture
    // 0xFFFF is named "Unknown", whereas 9 without a processor name adds nothing after the
    // heading.
    EXPECT_EQ(HardwareText(f).substr(0, HardwareText(f).find("  Page size")),
              std::string("Hardware information: \r\n") + c.text);
  }
  SystemFacts named;
  // A name given by the system is used as it stands, in place of one from the table.
  named.processorName = "Example CPU 3000";
  EXPECT_NE(HardwareText(named).find("  CPU Type: Example CPU 3000  Page size: 0\r\n"),
            std::string::npos);

  SystemFacts os;
  os.osPlatform = 1;
  os.osMinor = 10;
  EXPECT_EQ(OsText(os), "OS : Windows 98 \r\n");
  os.osPlatform = 3;
  EXPECT_EQ(OsText(os), " \r\n");  // a system the table does not name
  // The platform is still 3, which had no text a line earlier; a given name is enough for the OS
  // line.
  os.osName = "Debian GNU/Linux 13";
  EXPECT_EQ(OsText(os), "OS : Debian GNU/Linux 13 \r\n");
}

TEST(SystemReport, OversizeFactsAreCutAtALineEnd) {
  SystemFacts f = Windows2000Box();
  // The first device makes a line of over 1500 characters, too long for its section. The lines
  // after it must still appear.
  f.devices = {{"Display", std::string(1500, 'v')}, {"MEDIA", "Sound"}};
  // Adds 26 drives to the two already there, enough to overrun the drive section. The cut must
  // fall after a complete line, hence the check for "\r\n" at the end.
  for (int i = 0; i < 26; ++i)
    f.drives.push_back({static_cast<char>('A' + i), SystemFacts::DriveType::kFixed, true,
                        1ull << 40, 1ull << 39});
  EXPECT_LE(DriveText(f).size(), kMaxSectionChars);
  EXPECT_EQ(DriveText(f).substr(DriveText(f).size() - 2), "\r\n");
  EXPECT_EQ(AdapterText(f), "LAN :  \r\nSOUND : Sound \r\n");  // the long line left out whole
  const std::string report = BuildSystemReport(f);
  EXPECT_LE(report.size(), kMaxReportChars);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

class SystemInfoRequest : public rgate::testing::ServerTest {};

TEST_F(SystemInfoRequest, IfAnswersThisMachinesReport) {
  WriteConfig(rgate::testing::BasicConfig());
  WriteStandardUsers();
  StartServer();
  // Drive C has to exist as a folder under the temporary root, or the report would have no line
  // for it to check below.
  std::filesystem::create_directories(win::DriveRoot('C'));
  // A visitor's login is enough for this request; it needs no administrator.
  auto client = LogIn("guest", "visit");
  ASSERT_TRUE(client->Send("IF00"));
  // The ten bytes are "IF00", four decimal digits with the length of the text, and two zero bytes.
  // Digits "0512" would mean that 512 bytes follow.
  const auto head = client->Read(10);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->substr(0, 4), "IF00");
  EXPECT_EQ(head->substr(8, 2), std::string(2, '\0'));
  const auto text = client->Read(std::stoul(head->substr(4, 4)));
  ASSERT_TRUE(text);
  // Only the fixed parts of the lines are looked for, because the values differ from machine to
  // machine.
  for (const char* line : {"Main Memory : ", "Hardware information: \r\n", "  Page size: ",
                           "VGA : ", "LAN : ", "SOUND : ", "[Drive Info] \r\n", "C:\\ [DRIVE_FIXED] "})
    EXPECT_NE(text->find(line), std::string::npos) << line << "\n" << *text;
}

}  // namespace
