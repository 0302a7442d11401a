// The tree's builders on small day indexes and volume headers written here.
#include "archiver/app/record_tree_builders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/recstore/file_io.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::tagDAYINDEXENTRY;

// One slot of a day index. The camera counts from zero, while the tree's labels count from one.
// The tests fill it by position, so the order of the fields matters.
struct Entry {
  int camera, hour, slot;
  uint32_t volume, value, used;
};

// Writes an index of full size filled with zeros, so slots that are not listed read as not in use.
// Each entry lands at the offset worked out from its camera, hour and slot, whatever its place in
// the list. A failed ASSERT leaves just this helper, and the calling test runs on.
void WriteDayIndex(const fs::path& file, int year, int month, int day, const std::vector<Entry>& entries,
                   uint32_t marker = recstore::kFileMarker, uint32_t holds = 1) {
  std::vector<uint8_t> bytes(recstore::kDayIndexFileBytes, 0);
  recstore::tagDAYINDEXHEADER h{};
  h.marker = marker;
  h.day.wYear = uint16_t(year), h.day.wMonth = uint16_t(month), h.day.wDay = uint16_t(day);
  h.holdsEntries = holds;
  std::memcpy(bytes.data(), &h, sizeof h);
  for (const Entry& e : entries) {
    const tagDAYINDEXENTRY entry{e.volume, 0, e.value, e.used};
    std::memcpy(bytes.data() + recstore::DayIndexOffset(recstore::DayIndexEntry(e.camera, e.hour, e.slot)), &entry,
                sizeof entry);
  }
  ASSERT_TRUE(recstore::ReplaceFile(file, bytes.data(), bytes.size(), false));
}

// Writes a volume file that holds nothing but its header, with the first and last frame at the
// same time.
void WriteVolumeHeader(const fs::path& folder, uint32_t volume, recstore::SYSTEMTIME first) {
  recstore::tagM4DATAHEADER h{};
  h.marker = recstore::kFileMarker;
  h.volume = volume;
  h.firstFrame = first;
  h.lastFrame = first;
  ASSERT_TRUE(recstore::ReplaceFile(recstore::VolumePath(folder, volume), &h, sizeof h, false));
}

// The labels of the tree, one line a node, indented by level.
std::string Shape(const CRecordTreeModel& tree) {
  std::string out;
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(const TreeNode&, int)> walk = [&](const TreeNode& n, int level) {
    out += std::string(size_t(level) * 2, ' ') + n.label + "\n";
    for (const auto& c : n.children) walk(*c, level + 1);
  };
  for (const auto& r : tree.roots()) walk(*r, 0);
  return out;
}

// The file's path is built from the temp folder's, so root_ must stay declared before file_. Each
// test gets a new fixture and with it an index folder of its own.
class RecordTreeBuilders : public ::testing::Test {
 protected:
  TempRoot root_{"record-tree"};
  fs::path file_ = root_.path() / "20261025.tbl";
};

// Volume 12 is used by camera 3 at 10:17 and camera 7 at 10:05. It gets one node with the earlier
// minute, although the later one belongs to the lower camera. Cause 99 is still shown while 100 is
// not, and hours whose entries are all left out get no node.
TEST_F(RecordTreeBuilders, TheVolumeViewListsAVolumeOnceAnHourAtItsFirstMinute) {
  WriteDayIndex(file_, 2026, 10, 25,
                {{3, 10, 17, 12, 1, 1}, {7, 10, 5, 12, 1, 1}, {0, 10, 30, 13, 99, 1},
                 // not shown in this view: cause 0, cause 100, a slot not in use
                 {1, 11, 0, 14, 0, 1}, {1, 12, 0, 15, 100, 1}, {1, 13, 0, 16, 1, 0}});
  CRecordTreeModel tree;
  std::vector<uint32_t> seen;
  ASSERT_TRUE(AddIndexDay(tree, file_, 'D', seen));
  EXPECT_EQ(Shape(tree), "2026/10/25( D: )\n  10 Godz\n    00012 (10:05)\n    00013 (10:30)\n");
  // Volumes left out of the view, 14 to 16, are not reported as seen either.
  EXPECT_EQ(seen, (std::vector<uint32_t>{12, 13}));
}

// Unlike the volume view, this one shows cause 0, here camera 1 at 11:00. Cause 100 and unused
// slots stay hidden, so camera 2 gets no node. Slot 60 is a valid slot and keeps its number as the
// label.
TEST_F(RecordTreeBuilders, TheDayViewListsEveryCameraMinute) {
  WriteDayIndex(file_, 2026, 10, 25,
                {{1, 11, 0, 14, 0, 1}, {1, 11, 2, 14, 5, 1}, {4, 9, 60, 14, 3, 1}, {1, 12, 0, 15, 100, 1},
                 {2, 13, 0, 16, 1, 0}});
  CRecordTreeModel tree;
  ASSERT_TRUE(AddCameraDay(tree, file_, 'E'));
  EXPECT_EQ(Shape(tree),
            "2026/10/25( E: )\n  02 Kamera\n    11 Godz\n      00 Minuta\n      02 Minuta\n"
            "  05 Kamera\n    09 Godz\n      60 Minuta\n");
}

// The header decides before the entries do: the first case has a used entry in the file, but
// holdsEntries is 0. Both builders must then return false and leave no empty day node behind.
TEST_F(RecordTreeBuilders, ADayIndexWithoutEntriesOrOfAnotherKindGivesNoDay) {
  struct Case {
    const char* name;
    uint32_t marker, holds;
  } cases[] = {{"no entry used", recstore::kFileMarker, 0}, {"another marker", 0x203, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDayIndex(file_, 2026, 10, 25, {{3, 10, 17, 12, 1, 1}}, c.marker, c.holds);
    CRecordTreeModel tree;
    std::vector<uint32_t> seen;
    EXPECT_FALSE(AddIndexDay(tree, file_, 'D', seen));
    EXPECT_FALSE(AddCameraDay(tree, file_, 'D'));
    EXPECT_TRUE(tree.roots().empty());
  }
  CRecordTreeModel tree;
  std::vector<uint32_t> seen;
  EXPECT_FALSE(AddIndexDay(tree, root_.path() / "20261026.tbl", 'D', seen)) << "no file";
}

// The index comes first, because an unindexed volume joins an hour node that is already there and
// opens none itself. Volume 20 starts at 10:07 and so goes between 12 at 10:05 and 30 at 10:20.
TEST_F(RecordTreeBuilders, AnUnindexedVolumeGoesSortedUnderTheHourOfItsFirstFrame) {
  WriteDayIndex(file_, 2026, 10, 25, {{0, 10, 5, 12, 1, 1}, {0, 10, 20, 30, 1, 1}});
  CRecordTreeModel tree;
  std::vector<uint32_t> seen;
  ASSERT_TRUE(AddIndexDay(tree, file_, 'D', seen));
  WriteVolumeHeader(root_.path(), 20, {2026, 10, 0, 25, 10, 7, 0, 0});
  WriteVolumeHeader(root_.path(), 21, {2026, 10, 0, 25, 11, 0, 0, 0});  // no node of that hour
  WriteVolumeHeader(root_.path(), 22, {2026, 10, 0, 26, 10, 7, 0, 0});  // nor of that day
  // Volume 23 has no header file and must be passed over like 21 and 22.
  for (uint32_t volume : {20u, 21u, 22u, 23u}) AddUnindexedVolume(tree, root_.path(), 'D', volume);
  EXPECT_EQ(Shape(tree), "2026/10/25( D: )\n  10 Godz\n    00012 (10:05)\n    00020 (10:07)\n    00030 (10:20)\n");
}

// A volume is filed under the day and hour of its first frame, even when it runs past midnight.
// Volume 7 ends on the 26th, which has no index here, and shows just the time 02:00:00.
TEST_F(RecordTreeBuilders, HeaderBuiltVolumesOpenADayNodeForEachDriveAndDate) {
  // Day indexes of the 27th and the 28th: a volume running into the 28th
  // from the 25th names its end date.
  for (int day : {27, 28}) WriteDayIndex(root_.path() / ("202610" + std::to_string(day) + ".tbl"), 2026, 10, day, {});
  CRecordTreeModel tree;
  // One state goes with one tree through all the calls.
  HeaderViewState state;
  const auto at = [](int day, int hour, int minute) {
    return recstore::SYSTEMTIME{2026, 10, 0, uint16_t(day), uint16_t(hour), uint16_t(minute), 0, 0};
  };
  AddHeaderVolume(tree, state, root_.path(), 'D', 7, at(25, 22, 0), at(26, 2, 0));
  AddHeaderVolume(tree, state, root_.path(), 'D', 8, at(25, 22, 30), at(28, 1, 0));
  AddHeaderVolume(tree, state, root_.path(), 'D', 9, {}, {});  // never recorded
  // The same date as volumes 7 and 8 but another drive, so it opens a second node for the 25th.
  AddHeaderVolume(tree, state, root_.path(), 'E', 1, at(25, 23, 0), at(25, 23, 59));
  AddHeaderVolume(tree, state, root_.path(), 'E', 2, at(26, 0, 0), at(26, 0, 9));
  EXPECT_EQ(Shape(tree),
            "2026/10/25[ D: ]\n  22\n    00007 [22:00:00 - 02:00:00]\n"
            "    00008 [22:30:00 - 2026/10/28 01:00:00]\n"
            "2026/10/25[ E: ]\n  23\n    00001 [23:00:00 - 23:59:00]\n"
            "2026/10/26[ E: ]\n  00\n    00002 [00:00:00 - 00:09:00]\n");
}

}  // namespace
}  // namespace archiver
