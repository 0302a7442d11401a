// The disk files as the programs that read them directly see them.

#include <gtest/gtest.h>

#include "platform/recstore/backup_folder.h"
#include "platform/recstore/day_index.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/disk_set.h"
#include "platform/recstore/volume_info.h"
#include "platform/recstore/tests/test_support.h"

namespace recstore::testing {
namespace {

// The tests put disk headers, volume files and a disk list into the drives' folders by hand, or
// record a short stream through CMP4DB, and then check what the readers make of those files. A
// drive counts as a disk only if the list names it and its folder holds a header, so WriteDisk and
// WriteList go together before Load. Indexes follow the order of the drives in the list, with
// drives lacking a header left out. FindOldestNewest comes before questions about the oldest and
// newest disk.
class DiskFilesTest : public StoreTest {
 protected:
  // A negative size is taken as an empty file, so that it cannot turn into a huge vector length.
  static std::vector<uint8_t> ReadAll(const fs::path& path) {
    File f = File::OpenRead(path);
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(f.Size(), 0)));
    EXPECT_TRUE(f.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
  }
  // Copies the value out, since an offset in the bytes need not be aligned for T. An offset too
  // near the end fails the test and gives a zero value instead of reading past the vector.
  template <typename T>
  static T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v{};
    EXPECT_LE(offset + sizeof v, bytes.size());
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  // An oldest above the newest describes a ring that has wrapped: 100 slots with 97 and 2 hold 97
  // to 99 and then 0 to 2. A failed ASSERT here leaves only this helper; the calling test goes on.
  static void WriteDisk(char drive, uint32_t slots, uint32_t oldest, uint32_t newest) {
    Disk disk;
    disk.drive = drive;
    disk.folder = DriveDataFolder(drive);
    fs::create_directories(disk.folder);
    disk.info.marker = kRecordMarker;
    disk.info.drive = drive;
    disk.info.slots = slots;
    disk.info.oldest = oldest;
    disk.info.newest = newest;
    ASSERT_TRUE(WriteDiskHeader(disk));
  }
  // A volume file that is only its header, holding frames from first to last.
  static void WriteVolume(const fs::path& folder, uint32_t volume, const SYSTEMTIME& first,
                          const SYSTEMTIME& last) {
    // The fields not set below stay zero, the sequence too, so these files serve walks by number
    // and questions of time, not the reading of frames.
    tagM4DATAHEADER header{};
    header.marker = kFileMarker;
    header.volume = volume;
    header.firstFrame = first;
    header.lastFrame = last;
    fs::create_directories(folder);
    File f = File::OpenWrite(VolumePath(folder, volume));
    ASSERT_TRUE(f.WriteAt(0, &header, sizeof header));
  }
  // The list is 12 bytes with the record count at offset 4, then 72 bytes a drive; "DE" makes 156
  // bytes. The count is passed apart from the drives so that a test can claim more records than it
  // writes.
  static void WriteList(const std::string& drives, uint32_t claimed) {
    std::vector<uint8_t> bytes(12 + 72 * drives.size());
    std::memcpy(bytes.data() + 4, &claimed, 4);
    for (size_t i = 0; i < drives.size(); ++i) {
      bytes[12 + 72 * i] = 0x02;
      bytes[12 + 72 * i + 1] = 0x02;
      bytes[12 + 72 * i + 2] = uint8_t(drives[i]);
    }
    fs::create_directories(DiskListFile().parent_path());
    File f = File::OpenWrite(DiskListFile());
    // Cutting the file first keeps records of a longer list from staying behind a shorter one: 3
    // drives written over 40 must leave 228 bytes, not 2,892.
    ASSERT_TRUE(f.Truncate(0) && f.WriteAt(0, bytes.data(), bytes.size()));
  }
};

// One saved frame brings all these files into being. They are checked at plain byte offsets rather
// than through the structs, so a change to a struct's layout shows up here.
TEST_F(DiskFilesTest, BytesOnDiskAreTheDocumentedLayouts) {
  CMP4DB db;
  db.SetStoreOptions(SmallStore("D", 9));
  ASSERT_EQ(db.OpenSaveDataBase(), 1);
  const SYSTEMTIME t = MakeTime(2024, 7, 4, 14, 25, 30);
  tagSAVEPARAM h = FrameHeader(3, t, true, 64, 3);
  std::vector<uint8_t> data(64, 1);
  char path[kMaxPath];
  uint32_t position = 0;
  ASSERT_EQ(db.SaveImageToDB_POS(&h, data.data(), path, &position, nullptr, nullptr), 1);
  db.CloseSaveDataBase();

  auto list = ReadAll(win::ToNativePath("C:\\MP4DBINFO.dat"));
  ASSERT_EQ(list.size(), 12u + 72u);
  EXPECT_EQ(At<uint32_t>(list, 4), 1u);
  EXPECT_EQ(At<uint16_t>(list, 12), 0x0202);
  EXPECT_EQ(list[14], 'D');

  const fs::path folder = win::DriveRoot('d') / "M4DATA";
  auto disk = ReadAll(folder / "DVR_VOLUME_INFO.DAT");
  ASSERT_EQ(disk.size(), 72u);
  EXPECT_EQ(At<uint16_t>(disk, 0), 0x0202);
  EXPECT_EQ(disk[2], 'D');
  EXPECT_EQ(At<uint32_t>(disk, 40), 9u);
  // Oldest and newest are both 1 after the first frame: recording starts in volume 1 and leaves
  // slot 0 empty.
  EXPECT_EQ(At<uint32_t>(disk, 44), 1u);
  EXPECT_EQ(At<uint32_t>(disk, 48), 1u);

  auto volume = ReadAll(folder / "M4DATA00001.DAT");
  ASSERT_GE(volume.size(), 584u);
  EXPECT_EQ(At<uint32_t>(volume, 0), 0x202u);
  // With a single frame, the first and the last time of the volume are the same.
  EXPECT_TRUE(SameTime(At<SYSTEMTIME>(volume, 24), t));
  EXPECT_TRUE(SameTime(At<SYSTEMTIME>(volume, 40), t));
  EXPECT_EQ(At<uint32_t>(ReadAll(folder / "M4DATA00000.DAT"), 0), 0x202u)
      << "volume 0 exists, empty, so that walks over slot 0 find a header";

  auto day = ReadAll(folder / "20240704.tbl");
  // A 36-byte header, then 16 bytes for each of 32 cameras x 24 hours x 61 entries: 36 + 46,848 x
  // 16 = 749,604.
  ASSERT_EQ(day.size(), 749'604u);
  EXPECT_EQ(At<uint32_t>(day, 0), 0x202u);
  EXPECT_EQ(At<uint16_t>(day, 8), 2024);
  EXPECT_EQ(At<uint16_t>(day, 10), 7);
  // The day is at 14 and not at 12 because SYSTEMTIME keeps the day of the week between month and
  // day.
  EXPECT_EQ(At<uint16_t>(day, 14), 4);
  EXPECT_NE(At<uint32_t>(day, 28), 0u);
  // Camera 3 at 14:25 is entry 5271, at offset 84,372.
  EXPECT_EQ(At<uint32_t>(day, 84'372), 1u);
  // An hour takes 61 entries, not 60: 3 x 24 x 61 + 14 x 61 + 25 = 5,271, and 36 + 5,271 x 16 =
  // 84,372.
  EXPECT_NE(At<uint32_t>(day, 84'372 + 4), 0u);
  EXPECT_EQ(At<uint32_t>(day, 84'372 + 8), 3u) << "the minute's recording cause, 1..99";
  EXPECT_NE(At<uint32_t>(day, 84'372 + 12), 0u);
  // This is the first field of the next entry, 14:26, where nothing was recorded.
  EXPECT_EQ(At<uint32_t>(day, 84'372 + 16), 0u);
}

TEST_F(DiskFilesTest, TheDirectReaderAgreesWithTheDatabase) {
  Stream s;
  s.cameras = 2;
  // Four slots a disk with slot 0 left empty give three usable volumes each, hence the six counted
  // at the end of the walk.
  const StoreOptions o = SmallStore("DE", 4, 64u << 10);
  SYSTEMTIME first{}, last{};
  {
    CMP4DB db;
    db.SetStoreOptions(o);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    // 2 cameras x 5 frames a second x 60 x 3 is three minutes of recording, enough to reach all
    // six volumes.
    for (uint64_t n = 0; n < 2 * 5 * 60 * 3; ++n) ASSERT_EQ(s.Save(db, n), 1);
    ASSERT_EQ(db.GetFirstTimeOfDB(&first), 1);
    ASSERT_EQ(db.GetLastTimeOfDB(&last), 1);
    db.CloseSaveDataBase();
  }
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  ASSERT_EQ(reader.GetDiskCount(), 2);
  EXPECT_EQ(reader.GetDisk(0)->GetDriveLetter(), 'D');
  EXPECT_EQ(reader.GetDisk(1)->GetDriveLetter(), 'E');
  reader.FindOldestNewest();
  const int newest = reader.GetNewestDisk(), oldest = reader.GetOldestDisk();
  EXPECT_TRUE(SameTime(reader.GetLastTime(newest), last));
  EXPECT_TRUE(SameTime(reader.GetFirstTime(oldest), first));

  // The walk from the oldest volume to the newest meets each volume once, in
  // recording order.
  int disk = 0;
  uint32_t volume = 0, previousSequence = 0;
  reader.GetOldestPosition(&disk, &volume);
  int walked = 0;
  // The body runs before the first step because the starting volume has to be checked as well.
  do {
    auto header = ReadVolumeFileHeader(reader.GetDisk(disk)->GetDriveLetter(), volume);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->marker, 0x202u);
    // The walk goes by slot number and so also passes volume 0, which holds no recording and has
    // sequence 0. It is neither compared nor counted.
    if (header->sequence != 0) {
      EXPECT_GT(header->sequence, previousSequence);
      previousSequence = header->sequence;
      ++walked;
    }
    // A failed EXPECT_GT does not end the loop, so this bound stops a walk that goes round the
    // recorded volumes for ever.
    ASSERT_LT(walked, 100);
  } while (reader.NextVolume(disk, volume) && (reader.GetPosition(&disk, &volume), true));
  // When NextVolume refuses, GetPosition is not called, so disk and volume still name the last
  // volume visited.
  EXPECT_EQ(disk, newest);
  EXPECT_EQ(volume, reader.GetDisk(newest)->GetNewestVolume());
  EXPECT_EQ(walked, 6) << "every usable volume of both disks holds recordings";
}

// Drive E has its folder and its record in the list but no header file. The direct reader and the
// database must both count one disk.
TEST_F(DiskFilesTest, ADiskWithoutItsHeaderIsLeftOut) {
  WriteDisk('D', 10, 1, 3);
  fs::create_directories(DriveDataFolder('E'));
  WriteList("DE", 2);
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  EXPECT_EQ(reader.GetDiskCount(), 1);
  EXPECT_EQ(reader.GetDisk(0)->GetNewestVolume(), 3u);
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  EXPECT_EQ(db.GetSearchDiskCount(), 1);
}

// A drive left out is named, once a process, and the disk indexes after it
// shift: a position kept with its drive letter is seen to name another drive.
// The drive left out is one no other test leaves out, so that the one report
// a process makes of it is this test's, whatever ran before in the process.
TEST_F(DiskFilesTest, ALeftOutDriveIsNamedOnceAndShiftsTheIndexes) {
  WriteDisk('D', 10, 1, 3);
  WriteDisk('F', 10, 1, 2);
  fs::create_directories(DriveDataFolder('G'));
  // G stands between the other two, so leaving it out moves F from index 2 to index 1.
  WriteList("DGF", 3);
  ::testing::internal::CaptureStderr();
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  // Two loads and the database opened below each meet the missing drive, yet a single line may be
  // printed.
  ASSERT_TRUE(reader.Load());
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("drive G: is in the disk list"), std::string::npos) << said;
  EXPECT_EQ(reader.GetMissingDrives(), std::vector<char>{'G'});
  EXPECT_EQ(db.GetMissingDrives(), std::vector<char>{'G'});
  EXPECT_EQ(reader.GetDiskCount(), 2);
  EXPECT_TRUE(reader.DiskNamesDrive(1, 'F'));
  EXPECT_FALSE(reader.DiskNamesDrive(1, 'G'));  // a position taken while G was there
  // Only two disks are left, so index 2 is out of range and names no drive, whatever the letter.
  EXPECT_FALSE(reader.DiskNamesDrive(2, 'F'));
}

// The number loaded is bound both by 29 and by the records really in the file: 40 claimed and
// present give 29, 40 claimed with 3 present give 3. A drive listed repeatedly counts once for
// each record.
TEST_F(DiskFilesTest, ADiskListClaimingFortyRecordsLoadsAtMost29) {
  WriteDisk('D', 10, 1, 3);
  WriteList(std::string(40, 'D'), 40);
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  EXPECT_EQ(reader.GetDiskCount(), 29);
  WriteList(std::string(3, 'D'), 40);  // claims more than the file holds
  ASSERT_TRUE(reader.Load());
  EXPECT_EQ(reader.GetDiskCount(), 3);
}

// No volume files are written: the steps come from the slot numbers in the disk header alone.
// After 99, the last of 100 slots, the walk goes on at 0 and ends at the newest, 2.
TEST_F(DiskFilesTest, TheWalkWrapsRoundOneDisk) {
  WriteDisk('D', 100, 97, 2);
  WriteList("D", 1);
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  std::vector<uint32_t> walk;
  int disk = 0;
  uint32_t volume = 97;
  while (reader.NextVolume(disk, volume)) {
    reader.GetPosition(&disk, &volume);
    walk.push_back(volume);
  }
  EXPECT_EQ(walk, (std::vector<uint32_t>{98, 99, 0, 1, 2}));
}

// The walk in recording order over rings of one and of several disks, each
// disk's oldest and newest volume holding frames of the given hours.
TEST_F(DiskFilesTest, WalkTables) {
  struct DiskCase {
    char drive;
    uint32_t slots, oldest, newest;
    int firstHour, lastHour;
  };
  struct Case {
    const char* name;
    std::vector<DiskCase> disks;
    // The disk index and volume expected as the oldest position. The walk below lists what follows
    // it and leaves this one out.
    std::pair<int, uint32_t> from;
    std::vector<std::pair<int, uint32_t>> walk;
  };
  const std::vector<Case> cases = {
      {"one disk of 100 from 97", {{'D', 100, 97, 2, 1, 5}}, {0, 97},
       {{0, 98}, {0, 99}, {0, 0}, {0, 1}, {0, 2}}},
      // Disk 1 holds the oldest recording from its volume 4 on, disk 0 the
      // newest up to its volume 3; the next disk is walked from volume 0.
      {"two disks of 10, oldest on the second",
       {{'D', 10, 0, 3, 6, 9}, {'E', 10, 4, 9, 1, 5}},
       {1, 4},
       {{1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"a disk of no slots ends the walk", {{'D', 0, 0, 5, 1, 2}}, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drives;
    for (const DiskCase& d : c.disks) {
      WriteDisk(d.drive, d.slots, d.oldest, d.newest);
      const fs::path folder = DriveDataFolder(d.drive);
      WriteVolume(folder, d.oldest, MakeTime(2026, 10, 24, d.firstHour, 0, 0),
                  MakeTime(2026, 10, 24, d.firstHour, 30, 0));
      // Each case keeps oldest and newest apart. Were they equal, this header would replace the
      // one just written and the first hour would be lost.
      WriteVolume(folder, d.newest, MakeTime(2026, 10, 24, d.lastHour, 0, 0),
                  MakeTime(2026, 10, 24, d.lastHour, 30, 0));
      drives += d.drive;
    }
    WriteList(drives, uint32_t(drives.size()));
    CDBDiskReader reader;
    ASSERT_TRUE(reader.Load());
    reader.FindOldestNewest();
    int disk = 0;
    uint32_t volume = 0;
    reader.GetOldestPosition(&disk, &volume);
    EXPECT_EQ(std::make_pair(disk, volume), c.from);
    std::vector<std::pair<int, uint32_t>> walk;
    // The longest walk expected has nine steps; the bound ends one that never reaches the newest
    // volume.
    while (reader.NextVolume(disk, volume) && walk.size() < 200) {
      reader.GetPosition(&disk, &volume);
      walk.push_back({disk, volume});
    }
    EXPECT_EQ(walk, c.walk);
    // The next case may use the same drive with other slots, so volumes left from this one could
    // be taken for its own.
    for (const DiskCase& d : c.disks) fs::remove_all(DriveDataFolder(d.drive));
  }
}

// Folder mode reads the volumes of one folder: a disk's data folder found
// elsewhere by its slot numbers, a backup folder through its volume list.
TEST_F(DiskFilesTest, FolderModeWalksTheVolumesOfOneFolder) {
  const fs::path data = win::SystemRoot() / "moved" / "M4DATA";
  fs::create_directories(data);
  {
    // WriteDisk would put the header into the folder of the drive it names, so the header of this
    // moved folder is written directly.
    tagDISKINFO info{};
    info.marker = kRecordMarker;
    // The folder does not lie on drive G, so files can be found only by the folder given to
    // LoadFolder, not by this letter.
    info.drive = 'G';
    info.slots = 4;
    info.oldest = 1;
    info.newest = 2;
    File f = File::OpenWrite(data / kDiskInfoName);
    ASSERT_TRUE(f.WriteAt(0, &info, sizeof info));
  }
  WriteVolume(data, 1, MakeTime(2026, 10, 24, 1, 0, 0), MakeTime(2026, 10, 24, 1, 59, 0));
  WriteVolume(data, 2, MakeTime(2026, 10, 24, 2, 0, 0), MakeTime(2026, 10, 24, 2, 59, 0));

  const fs::path backup = win::SystemRoot() / "AB20261024_010000";
  fs::create_directories(backup);
  // The files are numbered 12 to 14 while the figures passed with them go no higher than 3, so
  // they have to be found through the list of names.
  ASSERT_TRUE(WriteBackupFolderInfo(backup, 0, 3, 0, 2,
                                    {"M4DATA00012.DAT", "M4DATA00013.DAT", "M4DATA00014.DAT"}));
  // The hour is the volume number: volume 12 runs from 12:00 to 12:59, which gives the expected
  // span of 12:00 to 14:59.
  for (uint32_t v = 12; v <= 14; ++v)
    WriteVolume(backup, v, MakeTime(2026, 10, 25, int(v), 0, 0), MakeTime(2026, 10, 25, int(v), 59, 0));

  struct Case {
    fs::path folder;
    std::vector<std::string> files;
    SYSTEMTIME first, last;
  };
  for (const Case& c : std::vector<Case>{
           {data, {"M4DATA00001.DAT", "M4DATA00002.DAT"}, MakeTime(2026, 10, 24, 1, 0, 0),
            MakeTime(2026, 10, 24, 2, 59, 0)},
           {backup, {"M4DATA00012.DAT", "M4DATA00013.DAT", "M4DATA00014.DAT"},
            MakeTime(2026, 10, 25, 12, 0, 0), MakeTime(2026, 10, 25, 14, 59, 0)}}) {
    SCOPED_TRACE(c.folder.string());
    CDBDiskReader reader;
    ASSERT_TRUE(reader.LoadFolder(c.folder));
    EXPECT_TRUE(reader.InFolderMode());
    reader.FindOldestNewest();
    EXPECT_TRUE(SameTime(reader.GetFirstTime(0), c.first));
    EXPECT_TRUE(SameTime(reader.GetLastTime(0), c.last));

    CDBVolumeInfo info;
    ASSERT_EQ(info.OpenFolder(c.folder), 1);
    int disk = 0;
    unsigned long volume = 0;
    char path[kMaxPath] = {};
    std::vector<std::string> files;
    // With an all-zero time the walk is expected to start at the folder's first volume.
    ASSERT_EQ(info.MoveFirstVolume(SYSTEMTIME{}, &disk, &volume, path), 1);
    do {
      tagM4DATAHEADER h{};
      // The disk and volume the walk hands out must be good for asking for that volume's header,
      // also where the file number differs from the place in the list.
      EXPECT_EQ(info.GetCurrentVolumeInfo(disk, volume, &h), 1);
      EXPECT_EQ(fs::path(path).parent_path(), c.folder);
      files.push_back(fs::path(path).filename().string());
    } while (info.MoveNextVolume(disk, volume, &disk, &volume, path) == 1 && files.size() < 10);
    EXPECT_EQ(files, c.files);
  }
  // Loading the disk list again leaves folder mode.
  WriteDisk('D', 4, 1, 1);
  WriteList("D", 1);
  CDBDiskReader reader;
  ASSERT_TRUE(reader.LoadFolder(backup));
  ASSERT_TRUE(reader.Load());
  EXPECT_FALSE(reader.InFolderMode());
  EXPECT_EQ(reader.VolumeFile(0, 1), VolumePath(DriveDataFolder('D'), 1));
  // A folder that does not exist is refused.
  EXPECT_FALSE(reader.LoadFolder(win::SystemRoot() / "nothing"));
}

// A position is kept with its drive letter: once a drive is left out and the
// indexes after it shift, a position taken on it is refused.
TEST_F(DiskFilesTest, APositionOnADriveNowMissingIsRefused) {
  WriteDisk('D', 10, 1, 3);
  WriteDisk('E', 10, 1, 7);
  WriteDisk('F', 10, 1, 2);
  WriteList("DEF", 3);
  CDBDiskReader reader;
  ASSERT_TRUE(reader.Load());
  // Index 1 is drive E here, and the position taken from it carries that letter along with the
  // numbers.
  ASSERT_TRUE(reader.SetPosition(1, 7));
  const DiskPosition onE = reader.GetDiskPosition();
  EXPECT_EQ(onE.drive, 'E');
  EXPECT_EQ(onE.volume, 7u);
  EXPECT_TRUE(reader.SetPosition(onE));

  // Only the header goes; the list still names E. After the next Load, D is index 0 and F has
  // moved to index 1.
  fs::remove(DriveDataFolder('E') / kDiskInfoName);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(reader.Load());
  ::testing::internal::GetCapturedStderr();
  // Moving to another place first shows whether the refusal below leaves the position alone.
  ASSERT_TRUE(reader.SetPosition(0, 2));
  EXPECT_FALSE(reader.SetPosition(onE));
  EXPECT_EQ(reader.GetDiskPosition().drive, 'D') << "a refused position leaves the walk where it was";
  EXPECT_EQ(reader.GetDiskPosition().volume, 2u);
  EXPECT_TRUE(reader.SetPosition(DiskPosition{1, 'F', 2}));
  // The letter is not used to look for the disk: F is loaded, but index 5 is out of range, so the
  // position is refused.
  EXPECT_FALSE(reader.SetPosition(DiskPosition{5, 'F', 2}));
}

// A name must be eight digits forming a real date, then .tbl in small letters: seven or nine
// digits, month 13 and a letter among the digits all fail. Volume numbers are read more loosely,
// as text behind .DAT does no harm, but a name without digits gives none.
TEST_F(DiskFilesTest, DayIndexNamesOfOtherLengthsAreSkipped) {
  const fs::path folder = DriveDataFolder('D');
  fs::create_directories(folder);
  for (const char* name : {"2024031.tbl", "202403101.tbl", "20240310.tbl", "20241399.tbl", "2024031a.tbl"})
    File::OpenWrite(folder / name);
  EXPECT_EQ(ListDayIndexes(folder), std::vector<uint32_t>{20240310});
  EXPECT_FALSE(DayFromIndexName("20240310.TBL"));
  EXPECT_EQ(VolumeNumberFromPath("D:\\M4DATA\\M4DATA00042.DAT"), 42u);
  EXPECT_EQ(VolumeNumberFromPath("M4DATA00042.DAT.bak"), 42u);
  EXPECT_FALSE(VolumeNumberFromPath("D:\\M4DATA\\M4DA.DAT"));
}

}  // namespace
}  // namespace recstore::testing
