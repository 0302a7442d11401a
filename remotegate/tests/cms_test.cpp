// The central-station reports: the records byte for byte, the stations the
// settings give, and the connections the client makes (one a report and
// station), with the failures that lose a report.

#include <gtest/gtest.h>

// Before Qt's headers, whose "slots" keyword the store's records use as a name.
#include "remotegate/tests/recorded_fixture.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <span>
#include <thread>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "remotegate/cms_client.h"
#include "remotegate/cms_records.h"
#include "remotegate/cms_settings.h"
#include "remotegate/disk_place.h"
#include "common/records/rgate_records.h"
#include "platform/win/winmsg.h"
#include "remotegate/tests/fake_station.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"

using namespace rgate;
using rgate::testing::FakeStation;

namespace {

// The cast to uint8_t matters where char is signed: a byte such as 0x80 would otherwise be
// sign-extended and overwrite the bytes already gathered. The bytes 00 00 01 05 give 0x105.
uint32_t BigEndian(const std::string& r, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(r[at + i]);
  return v;
}

// A text field has room for 20 bytes and no terminator when full, so the search for the zero stops
// at 20 and does not run into the next field.
std::string Text(const std::string& r, size_t at) {
  return std::string(r.c_str() + at, strnlen(r.c_str() + at, 20));
}

// The first text has 23 characters, three more than its field holds, to show the cut; the other
// two fit.
const CmsStamp kStamp{"192.168.10.200-and-more", "20261219142530123", "305419896"};

TEST(CmsRecords, CarryTheirFieldsBigEndianBetweenTheTexts) {
  struct Case {
    CmsReport kind;
    uint32_t first, second;
    const char* code;
  };
  // The second values use high and low bits, 0x80000001 among them, so that a swapped byte order
  // or a lost top bit shows.
  for (const Case& c : {Case{CmsReport::kMotion, 0, 0x00000105, "MO"},
                        Case{CmsReport::kVideoLoss, 0, 0x80000001, "VI"},
                        Case{CmsReport::kSensor, 0x10, 0x04, "SI"},
                        Case{CmsReport::kRelay, 0x4, 0x4, "RO"},
                        Case{CmsReport::kDisk, 7, 3, "HD"}}) {
    SCOPED_TRACE(c.code);
    const std::string r = BuildCmsRecord(c.kind, c.first, c.second, kStamp);
    // The 72 bytes are the code (2), the kind flag (1), two values of 4, three texts of 20 and the
    // closing 'E' at 71.
    ASSERT_EQ(r.size(), 72u);
    EXPECT_EQ(r.substr(0, 2), c.code);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(BigEndian(r, 3), c.first);
    EXPECT_EQ(BigEndian(r, 7), c.second);
    EXPECT_EQ(r.substr(11, 20), "192.168.10.200-and-m");  // cut at 20, no terminator
    EXPECT_EQ(Text(r, 31), "20261219142530123");
    EXPECT_EQ(Text(r, 51), "305419896");
    EXPECT_EQ(r[71], 'E');
  }
  // The state code is one byte at 3, the rest of the first value's room 0.
  const std::string ds = BuildCmsRecord(CmsReport::kDvrState, 3, 0, kStamp);
  EXPECT_EQ(ds.substr(0, 5), std::string("DS\x01\x03\x00", 5));
  EXPECT_EQ(BigEndian(ds, 7), 0u);
}

TEST(CmsRecords, PointOfSaleRecordCarriesTheCollectorsRecordAndItsTime) {
  std::string pos(1316, 'x');
  // The third member is the day of the week (6, a Saturday), which the time text leaves out: the
  // day in it is 19.
  const win::SYSTEMTIME t{2026, 12, 6, 19, 8, 5, 9, 42};
  std::memcpy(pos.data() + 276, &t, sizeof t);
  win::SYSTEMTIME read{};
  ASSERT_TRUE(PosRecordTime(pos, &read));
  EXPECT_EQ(CmsTimeText(read), "20261219080509042");
  // The time takes 16 bytes from 276, so a record must have 292; with 291 it is one byte short and
  // is refused.
  EXPECT_FALSE(PosRecordTime(pos.substr(0, 291), &read));

  const std::string ex = BuildCmsPosRecord(pos, kStamp);
  // The record is the usual 72 bytes with the 1316 of the collector's record behind them.
  ASSERT_EQ(ex.size(), 1388u);
  EXPECT_EQ(ex.substr(0, 9), std::string("EX\x02\0\0\0\0\0\0", 9));
  // Bytes 7 to 10 are the second value, high byte first: 5 * 256 + 41 is 1321, five more than the
  // 1316 bytes that follow the 'E'.
  EXPECT_EQ(static_cast<int>(ex[9]), 5);
  EXPECT_EQ(static_cast<int>(ex[10]), 41);
  EXPECT_EQ(ex[71], 'E');
  EXPECT_EQ(ex.substr(72), pos);
  // One byte over the limit gives an empty record, not a shortened one.
  EXPECT_TRUE(BuildCmsPosRecord(std::string(kCmsMaxPayloadBytes + 1, 'x'), kStamp).empty());
}

class CmsSettingsTest : public ::testing::Test {
 protected:
  CmsSettings Read(const std::string& text) {
    // The stream is a temporary: it is closed at the end of this statement, so the text is on disk
    // before it is read. A second call in the same test replaces the file.
    std::ofstream(file_) << text;
    return ReadCmsSettings(file_);
  }
  TempRoot root_;
  // Must stay below root_, whose path its initializer uses: members are built in the order they
  // are declared.
  std::filesystem::path file_ = root_.path() / "halvane.dat";
};

TEST_F(CmsSettingsTest, StationsAsTheKeysGiveThem) {
  // The switch decides alone: a complete station does not turn the reports on.
  EXPECT_FALSE(Read("[CMS]\nUSECMS=0\n[CMSNETSETTING]\nSERVERIP=127.0.0.1\nSERVERPORT=9\n")
                   .enabled);
  const CmsSettings noPort = Read(
      "[CMS]\nUSECMS=1\n[CMSNETSETTING]\nSERVERIP=127.0.0.1\nCOUNTCMSEX=2\n"
      "IP1=127.0.0.2\nPORT1=7001\nIP2=\nPORT2=7002\nLOCALIP=10.0.0.9\n");
  // The server's own keys give station 0 and COUNTCMSEX the two after it. A station without a port
  // or an address keeps its place in the list and is only marked unused, so the indexes still
  // follow the keys.
  ASSERT_EQ(noPort.stations.size(), 3u);
  EXPECT_FALSE(noPort.stations[0].IsUsed());
  EXPECT_TRUE(noPort.stations[1].IsUsed());
  EXPECT_EQ(noPort.stations[1].address, "127.0.0.2");
  EXPECT_EQ(noPort.stations[1].port, 7001);
  EXPECT_FALSE(noPort.stations[2].IsUsed());
  EXPECT_EQ(noPort.localAddress, "10.0.0.9");
  // The list is held between 1 and 255 stations, station 0 included: 300 extra ones are cut to
  // fit, and -4 leaves station 0 alone.
  EXPECT_EQ(Read("[CMS]\nUSECMS=1\n[CMSNETSETTING]\nCOUNTCMSEX=300\n").stations.size(), 255u);
  EXPECT_EQ(Read("[CMS]\nUSECMS=1\n[CMSNETSETTING]\nCOUNTCMSEX=-4\n").stations.size(), 1u);
  const CmsSettings longName =
      Read("[CMS]\nUSECMS=1\n[CMSNETSETTING]\nSERVERIP=" + std::string(60, 'a') + "\n");
  // An address is cut at 49 characters; the 60 given here do not make the station fail to load.
  EXPECT_EQ(longName.stations[0].address.size(), 49u);
}

TEST_F(CmsSettingsTest, SerialIsTheMachineIdsFirstEightDigitsInDecimal) {
  const auto id = root_.path() / "machine-id";
  std::ofstream(id) << "0123ABcd9f8e7d6c5b4a39281706f5e4\n";
  // 0x0123ABCD is 19114957, with upper and lower case digits read alike and the rest of the line
  // left out.
  EXPECT_EQ(MachineSerialText(id), "19114957");
  std::ofstream(id) << "12g45678\n";
  // A wrong digit among the eight spoils the whole number: the result is 0, not the value of the
  // "12" before it. A file that is not there gives the same.
  EXPECT_EQ(MachineSerialText(id), "0");
  EXPECT_EQ(MachineSerialText(root_.path() / "none"), "0");
}

// The client on the test thread with stations on loopback.
class CmsClientTest : public ::testing::Test {
 protected:
  void SetUp() override { rgate::testing::EnsureApplication(); }

  std::unique_ptr<CCmsClient> Client(std::vector<CmsStation> stations, bool enabled = true,
                                     CCmsClient::ConnectResult result = {}) {
    CCmsClient::Options o;
    o.settings.enabled = enabled;
    o.settings.stations = std::move(stations);
    o.localAddress = "127.0.0.1";
    o.serial = "42";
    // The callback and Log() take the same lock, so the client may log from another thread while a
    // test reads. It holds the fixture's pointer, so a client must not outlive the fixture.
    o.log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      log_ += line + "\n";
    };
    o.connectResult = std::move(result);
    return std::make_unique<CCmsClient>(std::move(o));
  }
  std::string Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  static CmsStation At(int port) { return {"127.0.0.1", port}; }

  std::mutex mutex_;
  std::string log_;
};

TEST_F(CmsClientTest, EveryUsedStationGetsTheReportOnItsOwnConnection) {
  FakeStation one, two;
  // Two of the four are unused, one for its port 0 and one for its empty address. StationCount
  // counts them all the same, while SentCount below counts one for each station reached.
  auto client = Client({At(one.port()), {"127.0.0.1", 0}, {"", two.port()}, At(two.port())});
  EXPECT_EQ(client->StationCount(), 4);
  client->ReportVideoEvent(CmsReport::kMotion, 0x5);
  ASSERT_TRUE(client->WaitIdle(3000));
  for (FakeStation* station : {&one, &two}) {
    const auto reports = station->Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].size(), 72u);
    EXPECT_EQ(reports[0].substr(0, 3), "MO\x01");
    EXPECT_EQ(BigEndian(reports[0], 7), 5u);
    EXPECT_EQ(Text(reports[0], 11), "127.0.0.1");
    EXPECT_EQ(Text(reports[0], 51), "42");
  }
  EXPECT_EQ(client->SentCount(), 2);
}

TEST_F(CmsClientTest, SwitchedOffOpensNothing) {
  FakeStation one;
  auto client = Client({At(one.port())}, false);
  // With the reports off the station handed in is not counted either, and WaitIdle still succeeds
  // because nothing was queued.
  EXPECT_EQ(client->StationCount(), 0);
  client->ReportVideoEvent(CmsReport::kMotion, 1);
  client->ReportDvrState(2);
  EXPECT_TRUE(client->WaitIdle(200));
  EXPECT_TRUE(one.Take(200).empty());
}

TEST_F(CmsClientTest, AfterTheEndingStateNoDiskReportGoes) {
  FakeStation one;
  auto client = Client({At(one.port())});
  // State 3 is the last report: the disk report behind it is dropped and the client stops running
  // once the state has gone out.
  client->ReportDvrState(3);
  client->ReportDisk(4, 2);
  ASSERT_TRUE(client->WaitIdle(3000));
  const auto reports = one.Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].substr(0, 4), "DS\x01\x03");
  EXPECT_FALSE(client->IsRunning());
}

TEST_F(CmsClientTest, AStationThatCannotBeReachedLosesTheReportAndIsLogged) {
  int closedPort = 0;
  {
    // The station lives only long enough to be given a port; after the block nothing listens there
    // and a connection is refused.
    FakeStation gone;
    closedPort = gone.port();
  }
  auto refused = Client({At(closedPort)});
  refused->ReportRelay(1, 1);
  ASSERT_TRUE(refused->WaitIdle(3000));
  EXPECT_EQ(refused->SentCount(), 0);
  EXPECT_EQ(refused->FailedCount(), 1);
  EXPECT_NE(Log().find("Socket Connect Error2:The attempt to connect was forcefully rejected."),
            std::string::npos)
      << Log();

  // An error the table does not name fails as well: nothing is sent.
  FakeStation one;
  // The hook puts EPROTO in place of the connection's real result, although a station is
  // listening.
  auto odd = Client({At(one.port())}, true, [](int) { return EPROTO; });
  odd->ReportRelay(1, 1);
  ASSERT_TRUE(odd->WaitIdle(3000));
  EXPECT_EQ(odd->SentCount(), 0);
  EXPECT_EQ(odd->FailedCount(), 1);
  // The station may have seen a connection open and close, which counts as an empty report; only
  // bytes would be wrong.
  for (const std::string& r : one.Take()) EXPECT_TRUE(r.empty());
  EXPECT_NE(Log().find(std::strerror(EPROTO)), std::string::npos);
}

TEST_F(CmsClientTest, ReportsFromAnotherThreadGoInTheirOrder) {
  FakeStation one;
  auto client = Client({At(one.port())});
  // The join comes before WaitIdle, so both reports are queued by then; otherwise the client could
  // be found idle too early.
  std::thread([&] {
    client->ReportDvrState(6);
    client->ReportDvrState(7);
  }).join();
  ASSERT_TRUE(client->WaitIdle(3000));
  const auto reports = one.Take();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][3], 6);
  EXPECT_EQ(reports[1][3], 7);
}

}  // namespace

namespace {

using dvr::records::tagEVENT_NOTICE;

// The frame with two stations: what the recorder's and the collector's
// records make of reports.
class CmsFrameTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    // Station one is the server's own entry and station two the extra one. Both were built with
    // the fixture, before SetUp, so their ports are known here.
    WriteConfig(rgate::testing::BasicConfig() + "[CMS]\nUSECMS=1\n[CMSNETSETTING]\nSERVERIP=127.0.0.1\nSERVERPORT=" +
                std::to_string(one_.port()) + "\nCOUNTCMSEX=1\nIP1=127.0.0.1\nPORT1=" +
                std::to_string(two_.port()) + "\nLOCALIP=10.1.2.3\n");
    WriteStandardUsers();
    FrameOptions options;
    options.cmsClosingWait = std::chrono::milliseconds(2000);
    options.watcher.firstWait = std::chrono::minutes(5);  // no state report of its own here
    StartServer(options);
    // The start is reported first.
    const auto started = Reports(1);
    // Taking the start report here leaves both stations empty, so the first report a test sees is
    // of its own making.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].substr(0, 4), "DS\x01\x02");
  }
  // Pumps the frame until both stations have `n` reports; gives station
  // one's, checking that station two got the same kinds.
  std::vector<std::string> Reports(size_t n) {
    // If the reports do not come in time the wait just ends, and the caller's check of the size
    // fails.
    rgate::testing::PumpUntil([&] { return one_.Count() >= n && two_.Count() >= n; });
    auto first = one_.Take(0), second = two_.Take(0);
    EXPECT_EQ(first.size(), second.size());
    // The first 11 bytes are the code, the flag and both values; the texts behind them are not
    // compared. The lengths may differ after a failed EXPECT, hence the shorter one as the bound.
    for (size_t i = 0; i < std::min(first.size(), second.size()); ++i)
      EXPECT_EQ(first[i].substr(0, 11), second[i].substr(0, 11));
    return first;
  }
  void Send(uint32_t kind, std::span<const std::byte> bytes, const char* sender) {
    std::atomic<bool> sent = false;
    std::thread t([&] {
      std::unique_ptr<win::Endpoint> window;
      if (std::string(sender) == "Collector")
        window = std::make_unique<win::Endpoint>(
            "Collector", [](const win::Message&) { return win::LRESULT{0}; });
      win::SendOptions from;
      from.sender = sender;
      win::SendCopyData(kServerTitle, kind, bytes, from);
      sent = true;
    });
    // The frame takes the record on this thread, so it must be pumped while the other thread
    // sends.
    rgate::testing::PumpUntil([&] { return sent.load(); });
    t.join();
  }
  static tagEVENT_NOTICE Notice(int kind, uint32_t cameras, int index, int extra = 0) {
    tagEVENT_NOTICE n;
    n.kind = kind;
    n.cameraMask = cameras;
    n.index = index;
    n.extra = extra;
    return n;
  }

  FakeStation one_, two_;
  rgate::testing::FakeRecorder recorder_;
};

TEST_F(CmsFrameTest, TheRecordersNoticesBecomeReports) {
  struct Case {
    tagEVENT_NOTICE notice;
    const char* head;  // the code, the kind flag and the first value's first byte
    uint32_t first, second;
  };
  // The camera mask becomes the second value. A sensor's index becomes a bit, 4 giving 1 << 4 =
  // 0x10. Kind 10 gives state 11, which is one byte at 3 and so the top byte of the first value.
  const Case cases[] = {
      {Notice(0, 0x6, -1), "MO\x01", 0, 0x6},
      {Notice(6, 0x1, -1, 1), "VI\x01", 0, 0x1},
      {Notice(1, 0x2, 4, 1), "SI\x01", 0x10, 0x2},
      {Notice(10, 0, 0), "DS\x01", 11u << 24, 0},
  };
  for (const Case& c : cases) {
    Send(CDS_EVENT_NOTICE, win::RecordBytes(c.notice), "DVR");
    const auto reports = Reports(1);
    ASSERT_EQ(reports.size(), 1u) << c.head;
    EXPECT_EQ(reports[0].size(), 72u);
    EXPECT_EQ(reports[0].substr(0, 3), c.head);
    EXPECT_EQ(BigEndian(reports[0], 3), c.first) << c.head;
    EXPECT_EQ(BigEndian(reports[0], 7), c.second) << c.head;
    EXPECT_EQ(Text(reports[0], 11), "10.1.2.3");
  }
  // A video loss that ends, and a notice from anyone else, report nothing.
  Send(CDS_EVENT_NOTICE, win::RecordBytes(Notice(6, 0x1, -1, 0)), "DVR");
  Send(CDS_EVENT_NOTICE, win::RecordBytes(Notice(0, 0x1, -1)), "winmsg");
  frame().FlushIntake();
  // The condition is never met, so this pumps for the full 300 ms and gives a wrong report time to
  // arrive.
  rgate::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(one_.Take(0).empty());
}

TEST_F(CmsFrameTest, EachChangedRelayIsReported) {
  // A relay is named by its bit in the first value, and the second repeats the bit if the relay is
  // on: relay 0 gives 1 and 1, relay 2 gives 4 and 4.
  tagEVENT_NOTICE io = Notice(2, 0, 0);
  io.relayStates[0] = 1;
  io.relayStates[2] = 1;
  Send(CDS_IO_STATE, win::RecordBytes(io), "DVR");
  auto reports = Reports(2);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].substr(0, 2), "RO");
  EXPECT_EQ(BigEndian(reports[0], 3), 0x1u);
  EXPECT_EQ(BigEndian(reports[0], 7), 0x1u);
  EXPECT_EQ(BigEndian(reports[1], 3), 0x4u);
  EXPECT_EQ(BigEndian(reports[1], 7), 0x4u);
  io.relayStates[0] = 0;  // relay 0 off: on below it is none
  // Relay 2 is sent as on once more; it has not changed, so only relay 0 makes a report.
  Send(CDS_IO_STATE, win::RecordBytes(io), "DVR");
  reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(BigEndian(reports[0], 3), 0x1u);
  EXPECT_EQ(BigEndian(reports[0], 7), 0u);
}

TEST_F(CmsFrameTest, PointOfSaleRecordsFromTheCollectorGoAsEx) {
  // The bytes at the record's time are 'p' as well and make no real date, yet the record is passed
  // on.
  std::vector<std::byte> pos(kPosRecordBytes, std::byte{'p'});
  Send(CDS_POS_RECORD, pos, "Collector");
  const auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].size(), 1388u);
  EXPECT_EQ(static_cast<int>(reports[0][9]), 5);
  EXPECT_EQ(static_cast<int>(reports[0][10]), 41);
}

TEST_F(CmsFrameTest, ClosingTellsTheStationsTheServerEnds) {
  frame().close();
  const auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].substr(0, 4), "DS\x01\x03");
}

// The sibling watcher's reports through the frame: a stand-in settings
// program started and ended.
class CmsWatcherFrame : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig() +
                "[CMS]\nUSECMS=1\n[CMSNETSETTING]\nSERVERIP=127.0.0.1\nSERVERPORT=" +
                std::to_string(station_.port()) + "\n");
    FrameOptions options;
    // No first wait and a short period, so the watcher's own reports come within the time a test
    // pumps.
    options.watcher.firstWait = std::chrono::milliseconds(0);
    options.watcher.period = std::chrono::milliseconds(50);
    StartServer(options);
  }
  FakeStation station_;
};

TEST_F(CmsWatcherFrame, AStandInSettingsProgramGivesFourThenFive) {
  FakeStation& station = station_;
  // Take empties the station, so the codes are gathered over several rounds. All that arrived are
  // returned, even more than `n`, so an extra report fails the comparison.
  auto codes = [&](size_t n) {
    std::vector<int> got;
    rgate::testing::PumpUntil([&] {
      // Replay's codes (6, 7) left out: other programs on this machine may
      // run one meanwhile.
      for (const std::string& r : station.Take(0))
        if (r.size() == 72 && r.substr(0, 2) == "DS" && r[3] != 6 && r[3] != 7)
          got.push_back(r[3]);
      return got.size() >= n;
    });
    return got;
  };
  EXPECT_EQ(codes(2), (std::vector<int>{2, 2}));  // the start, then the watcher's
  const auto program = root_.path() / "Configurator";
  // The watcher has to find a running program of this name; a copy of sleep under it stays up for
  // 30 seconds, longer than the test needs.
  std::filesystem::copy_file("/bin/sleep", program);
  const auto pid = win::StartProcess({program.string(), "30"});
  ASSERT_TRUE(pid);
  EXPECT_EQ(codes(1), std::vector<int>{4});
  win::EndProcess(*pid, 100);
  EXPECT_EQ(codes(1), std::vector<int>{5});
}

// A disk event: where the writer is now, read from the disk files, goes to
// the stations as "HD" (volume from 0, drive letter's place with C as 2).
TEST_F(CmsFrameTest, ADiskEventReportsTheWritersVolumeAndDrive) {
  recstore::CMP4DB db;
  db.SetStoreOptions(recstore::testing::SmallStore("D", 8, 1u << 20));
  // The expected results differ from call to call: 0 here, but 1 from opening and from each saved
  // picture.
  ASSERT_EQ(db.CheckDataBase(), 0);
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  const auto start = recstore::testing::MakeTime(2026, 12, 19, 10, 0, 0, 0);
  for (int k = 0; k < 120; ++k) {  // about 2.4 MB: the third 1 MB volume
    const auto h = recstore::testing::FrameHeader(0, recstore::testing::AddMs(start, k * 100),
                                                  true, 20000);
    const auto data = recstore::testing::FrameData(0, static_cast<uint32_t>(k), 20000);
    ASSERT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 1);
  }
  char drive = 0;
  int volume = -1, count = 0;
  ASSERT_TRUE(db.GetCurrVolumeDrive(&drive, &volume, &count));
  // Volume 0 would prove nothing, since it is also what the variables below start with.
  ASSERT_GT(volume, 0);
  uint32_t readVolume = 0, readDrive = 0;
  ASSERT_TRUE(ReadCurrentDiskPlace(&readVolume, &readDrive));
  EXPECT_EQ(readVolume, static_cast<uint32_t>(volume));
  EXPECT_EQ(readDrive, static_cast<uint32_t>(drive - 'A'));

  // The notice carries only zeros beside its kind, so the volume and drive in the report must come
  // from the disk files.
  Send(CDS_EVENT_NOTICE, win::RecordBytes(Notice(4, 0, 0)), "DVR");
  const auto reports = Reports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].substr(0, 2), "HD");
  EXPECT_EQ(BigEndian(reports[0], 3), static_cast<uint32_t>(volume));
  EXPECT_EQ(BigEndian(reports[0], 7), 3u);  // D:
  db.CloseSaveDataBase();
}

}  // namespace
