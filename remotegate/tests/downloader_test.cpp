// The download of recordings ("BH", "BK") on a hand-made set of disk files:
// two recording disks D and E, three day indexes (two on D, one on E) and
// a volume file of 10,000 bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/recstore/disk_files.h"
#include "remotegate/downloader.h"
#include "remotegate/reply_builder.h"
#include "remotegate/tests/recorded_fixture.h"

// Qt's keyword macro would take the disk header's field.
#undef slots

using namespace rgate;
using namespace rgate::testing;
using recstore::tagDAYINDEXENTRY;
using recstore::tagDAYINDEXHEADER;
using recstore::tagDISKINFO;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

template <typename T>
std::string BytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

tagDISKINFO Disk(char drive) {
  tagDISKINFO d{};
  d.marker = 0x0202;
  d.drive = drive;
  d.slots = 8;
  d.oldest = 1;
  d.newest = 3;
  return d;
}

struct Used {
  int camera, hour, minute;
  uint32_t volume;
};

void WriteDay(char drive, int day, const std::vector<Used>& used) {
  tagDAYINDEXHEADER h{};
  h.marker = recstore::kFileMarker;
  h.day = MakeTime(2024, 3, day, 0, 0, 0);
  h.holdsEntries = 1;
  std::vector<tagDAYINDEXENTRY> entries(recstore::kDayIndexEntries);
  for (const Used& u : used)
    entries[size_t(recstore::DayIndexEntry(u.camera, u.hour, u.minute))] = {u.volume, 584, 1, 1};
  WriteFile(recstore::DayIndexPath(recstore::DriveDataFolder(drive), 2024, 3, day),
            BytesOf(h) + std::string(reinterpret_cast<const char*>(entries.data()),
                                     recstore::kDayIndexTableBytes));
}

class DownloaderTest : public ServerTest {
 protected:
  void SetUp() override {
    // Every camera may go to the network: whole volumes may.
    WriteConfig(
        "[System]\nRemoteNetUse=1\nBD_CHANNEL=4\n[CAMERA1]\nUSE=1\n[CAMERA2]\nUSE=1\n"
        "[CAMERA3]\nUSE=1\n[CAMERA4]\nUSE=1\n");
    // With the export right: "admin" sees every camera, "viewer" 0 and 1.
    using dvr::config::ScramblePassword;
    WriteUsers({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
                "guest," + ScramblePassword("visit") + ",0001000200000003,0,0",
                "viewer," + ScramblePassword("look") + ",0001100200000003,0,0"});
    recstore::tagDBINFOHEADER list{recstore::kDiskListMagic, 2, 0};
    WriteFile(recstore::DiskListFile(), BytesOf(list) + BytesOf(Disk('D')) + BytesOf(Disk('E')));
    for (char drive : {'D', 'E'})
      WriteFile(recstore::DriveDataFolder(drive) / recstore::kDiskInfoName, BytesOf(Disk(drive)));
    WriteDay('D', 1, {{0, 10, 5, 1}, {3, 10, 5, 1}, {1, 11, 0, 2}});
    WriteDay('D', 2, {{0, 0, 0, 3}});
    WriteDay('E', 3, {{2, 23, 59, 1}});
    volume_.resize(10000);
    for (size_t i = 0; i < volume_.size(); ++i) volume_[i] = char(i * 7);
    WriteFile(recstore::VolumePath(recstore::DriveDataFolder('D'), 1), volume_);
    StartServer();
  }
  std::vector<std::string> List(RecordedClient& client, int form, size_t expected) {
    std::vector<std::string> out;
    EXPECT_TRUE(client.Send("BH" + std::string(1, char(form)) + '\0'));
    const size_t bytes = form == 1 ? kForm1SummaryBytes : kForm2SummaryBytes;
    for (size_t i = 0; i < expected; ++i)
      if (auto m = client.Read(22 + bytes)) out.push_back(*m);
    return out;
  }
  // The messages of a "BK" up to its end message.
  std::vector<std::string> Download(RecordedClient& client, int form, const std::string& data) {
    std::string request = "BK" + std::string(1, char(form)) + '\0';
    PadNumber(request, static_cast<long long>(data.size()), 10);
    EXPECT_TRUE(client.Send(request + data));
    std::vector<std::string> out;
    while (auto head = client.Read(12)) {
      const size_t count = size_t(std::stoull(head->substr(2)));
      auto body = client.Read(count);
      if (!body) break;
      out.push_back(*head + *body);
      if (*head == "BK0000000010" && *body == std::string(10, '\0')) break;
    }
    return out;
  }
  std::string volume_;
};

const std::string kEnd = "BK0000000010" + std::string(10, '\0');

TEST_F(DownloaderTest, ListsEveryDayOfEveryDisk) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  const auto days = List(client, 1, 3);
  ASSERT_EQ(days.size(), 3u);
  std::vector<std::string> titles;
  for (const std::string& m : days) {
    EXPECT_EQ(m.substr(0, 22), "BH00000058860000017628");
    titles.push_back(m.substr(22, 20));
  }
  EXPECT_EQ(titles[0], std::string("2024/03/01( D: )\0\0\0\0", 20));
  EXPECT_EQ(titles[2], std::string("2024/03/03( E: )\0\0\0\0", 20));
  uint32_t mask;
  std::memcpy(&mask, days[0].data() + 42 + 4 * (10 * 61 + 5), 4);
  EXPECT_EQ(mask, 0b1001u);
  // Form 2: the volume numbers of the slots.
  const auto volumes = List(client, 2, 3);
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(volumes[0].substr(0, 22), "BH00000234540000070332");
  uint32_t first;
  std::memcpy(&first, volumes[0].data() + 42 + 16 * (11 * 61 + 0), 4);
  EXPECT_EQ(first, 2u);
}

TEST_F(DownloaderTest, SendsAVolumeInPiecesThenItsDayIndexes) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  auto days = List(client, 2, 3);
  ASSERT_EQ(days.size(), 3u);
  // Only volume 1 of day 1 is wanted.
  std::string wanted = days[0].substr(22);
  for (size_t at = 20; at < wanted.size(); at += 4) {
    uint32_t v;
    std::memcpy(&v, wanted.data() + at, 4);
    if (v != 1) std::memset(wanted.data() + at, 0, 4);
  }
  const auto messages = Download(client, 2, wanted);
  ASSERT_GE(messages.size(), 5u);
  std::string received;
  const size_t pieces[] = {4096, 4096, 1808};
  for (int i = 0; i < 3; ++i) {
    const std::string& m = messages[size_t(i)];
    EXPECT_EQ(m.substr(0, 12), "BK" + Padded(long(pieces[i]) + 26, 10));
    EXPECT_EQ(m.substr(12, 10), "0000010052");
    uint32_t words[4];
    std::memcpy(words, m.data() + 22, 16);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 1u);
    received += m.substr(38);
  }
  EXPECT_EQ(received, volume_);
  // The day index of day 1, its entries of other volumes cleared.
  EXPECT_EQ(messages[3].substr(0, 12), "BL0000000062");
  std::string index = messages[3].substr(38);
  for (size_t i = 4; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i].substr(0, 2), "BL");
    index += messages[i].substr(38);
  }
  ASSERT_EQ(index.size(), recstore::kDayIndexFileBytes);
  tagDAYINDEXENTRY kept, cleared;
  std::memcpy(&kept, index.data() + recstore::DayIndexOffset(recstore::DayIndexEntry(3, 10, 5)),
              16);
  std::memcpy(&cleared, index.data() + recstore::DayIndexOffset(recstore::DayIndexEntry(1, 11, 0)),
              16);
  EXPECT_EQ(kept.volume, 1u);
  EXPECT_EQ(cleared.used, 0u);
  EXPECT_EQ(messages.back(), kEnd);
}

// A day index that no longer names the volume (its slots were cleared when
// the ring reused it) sends its opening message alone, declaring what it
// carries.
TEST_F(DownloaderTest, ADayThatKeptNothingDeclaresWhatItSends) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  auto days = List(client, 2, 3);
  ASSERT_EQ(days.size(), 3u);
  WriteDay('D', 1, {{0, 10, 5, 5}});
  const auto messages = Download(client, 2, days[0].substr(22));
  std::vector<std::string> dayOne;
  for (const std::string& m : messages)
    if (m.substr(0, 2) == "BL" && m.substr(22, 4) == std::string("\xe8\x07\0\0", 4) && m[26] == 3 &&
        m[30] == 1)
      dayOne.push_back(m);
  ASSERT_FALSE(dayOne.empty());
  // Sent for each of its volumes, keeping nothing each time.
  EXPECT_EQ(dayOne[0], "BL0000000026" + std::string(10, '0') +
                           std::string("\xe8\x07\0\0\3\0\0\0\1\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(messages.back(), kEnd);
}

TEST_F(DownloaderTest, RefusesWhatTheLoginMayNotTake) {
  RecordedClient admin(port());
  ASSERT_TRUE(admin.LogIn("admin", "Secret1"));
  auto days = List(admin, 2, 3);
  ASSERT_EQ(days.size(), 3u);
  // Nothing wanted: only the end message.
  EXPECT_EQ(Download(admin, 2, ""), std::vector<std::string>{kEnd});
  // A title naming a drive that is no recording disk names no file.
  std::string other = days[0].substr(22);
  other[12] = 'C';
  EXPECT_EQ(Download(admin, 2, other), std::vector<std::string>{kEnd});

  // Without the export right nothing at all; with it but not every camera,
  // no whole volumes and the summaries of the cameras it sees.
  RecordedClient guest(port());
  ASSERT_TRUE(guest.LogIn("guest", "visit"));
  EXPECT_TRUE(guest.Exchange("BH" + std::string(1, '\1') + '\0').empty());
  RecordedClient viewer(port());
  ASSERT_TRUE(viewer.LogIn("viewer", "look"));
  EXPECT_TRUE(viewer.Exchange("BH" + std::string(1, '\2') + '\0').empty());
  auto seen = List(viewer, 1, 3);
  ASSERT_EQ(seen.size(), 3u);
  uint32_t mask;
  std::memcpy(&mask, seen[0].data() + 42 + 4 * (10 * 61 + 5), 4);
  EXPECT_EQ(mask, 0b0001u);
}

// Form 1 on a recording whose groups of pictures are known: the minute
// 10:00 of camera 1 starts with frame 3, a P frame, so its key frame 0 goes
// first, marked 2; then every frame of the minute, the text behind the data.
class FrameDownloadTest : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(RecordedConfig());
    WriteStandardUsers();
    KnownRecording{}.Write();
    StartServer();
  }
};

TEST_F(FrameDownloadTest, AWantedMinuteOfAChannelStartsWithItsKeyFrame) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  DaySummary wanted;
  std::memcpy(wanted.title, "2024/03/10( D: )", 16);
  wanted.cells.assign(kSummarySlots, 0);
  wanted.cells[size_t(10 * 61 + 0)] = 1u << 1;
  std::string request = "BK" + std::string(1, '\1') + '\0' + Padded(long(kForm1SummaryBytes), 10);
  ASSERT_TRUE(client.Send(request + wanted.Bytes()));
  std::vector<uint32_t> ids;
  std::vector<int> keys;
  std::string texts;
  while (auto head = client.Read(12)) {
    auto body = client.Read(size_t(std::stoull(head->substr(2))));
    ASSERT_TRUE(body);
    if (*head + *body == kEnd) break;
    tagSAVEPARAM frame;
    std::memcpy(&frame, body->data(), sizeof frame);
    EXPECT_EQ(frame.camera, 1);
    keys.push_back(frame.keyFrame);
    uint32_t id;
    std::memcpy(&id, body->data() + 120, 4);
    ids.push_back(id);
    texts += body->substr(120 + frame.dataLength);
  }
  ASSERT_EQ(ids.size(), 28u);  // the key frame, then frames 3 to 29
  EXPECT_EQ(ids[0], KnownRecording::Id(1, 0));
  EXPECT_EQ(keys[0], 2);
  for (int k = 3; k < 30; ++k) EXPECT_EQ(ids[size_t(k - 2)], KnownRecording::Id(1, k));
  EXPECT_EQ(texts.find(KnownRecording{}.Text(1, 3)), 0u);
}

TEST(DaySummary, AVolumeJumpFillsAtMostTheSlotItWasSeenIn) {
  tagDAYINDEXHEADER h{};
  h.day = MakeTime(2024, 3, 1, 0, 0, 0);
  std::vector<tagDAYINDEXENTRY> entries(recstore::kDayIndexEntries);
  entries[size_t(recstore::DayIndexEntry(0, 10, 0))] = {1, 584, 1, 1};
  entries[size_t(recstore::DayIndexEntry(0, 10, 1))] = {9, 584, 1, 1};
  entries[size_t(recstore::DayIndexEntry(0, 10, 2))] = {10, 584, 1, 1};
  const DaySummary s = SummarizeDay(h, entries, 'D', 2, 0xFFFFFFFFu);
  const size_t at = size_t(10 * 61) * 4;
  EXPECT_EQ(std::vector<uint32_t>(s.cells.begin() + long(at), s.cells.begin() + long(at) + 12),
            (std::vector<uint32_t>{1, 2, 3, 4, 9, 0, 0, 0, 10, 0, 0, 0}));
  EXPECT_EQ(DeclaredTotal(10000), 10052);
  EXPECT_EQ(DeclaredTotal(8192), 8244);
}

}  // namespace
