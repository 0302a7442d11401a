// The burn job through the image recorder: the status reports in order, the
// image read back, and the failures that must record nothing.
#include "platform/disc/burn_job.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/disc/burn_log.h"
#include "platform/disc/burn_storage.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace disc {
namespace {

using disc::testing::ExtractImage;
using disc::testing::ReadFile;
using disc::testing::WriteFile;
namespace fs = std::filesystem;

// One call of the status callback. The defaulted equality lets a test compare single reports and
// whole vectors of them.
struct Report {
  int code, n, total;
  bool operator==(const Report&) const = default;
};

class BurnJobTest : public win::testing::TempRootTest {
 protected:
  // The tree mixes a file of 70000 bytes, which spans many sectors, a nested file and an empty
  // folder, since an empty folder is easily lost on the way to the image.
  void SetUp() override {
    WriteFile(root_ / "src/one.dat", std::string(70000, '1'));
    WriteFile(root_ / "src/tree/two.dat", "two");
    fs::create_directories(root_ / "src/tree/empty");
    WriteFile(root_ / "src/three.dat", "three");
    master_.SetImageRecorder({image_, 1000});
  }
  // Collects the callback's reports in reports_, which is not cleared here, so a second call in
  // one test would append to the first. The default recorder 0 is the image recorder as long as no
  // other recorder is listed before it.
  BurnOutcome Burn(std::vector<std::string> paths, const std::string& folder, int recorder = 0) {
    BurnRequest request{recorder, std::move(paths), folder};
    return RunBurnJob(master_, request, [this](int code, int n, int total) {
      reports_.push_back({code, n, total});
    });
  }
  // Collapses runs of one code, so that the number of progress reports does not matter: 0, 8, 8,
  // 8, 7 becomes 0, 8, 7. A code that comes back after another one is listed again.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Report& r : reports_)
      if (codes.empty() || codes.back() != r.code) codes.push_back(r.code);
    return codes;
  }
  std::string Src(const char* name) const { return (root_ / "src" / name).string(); }

  fs::path image_ = root_ / "out" / "disc.iso";
  CDiscMaster master_;
  std::vector<Report> reports_;
};

TEST_F(BurnJobTest, ThreeEntriesAreStagedInTurnThenRecorded) {
  ASSERT_EQ(Burn({Src("one.dat"), Src("tree"), Src("three.dat")}, "A\\B"), BurnOutcome::kCompleted);
  // Guards the fixed indexes below: five reports at the start and the final one.
  ASSERT_GE(reports_.size(), 6u);
  EXPECT_EQ(reports_[0], (Report{kStatusChecking, 0, 0}));
  EXPECT_EQ(reports_[1], (Report{kStatusPreparing, 0, 3}));
  EXPECT_EQ(reports_[2], (Report{kStatusPreparing, 1, 3}));
  EXPECT_EQ(reports_[3], (Report{kStatusPreparing, 2, 3}));
  EXPECT_EQ(reports_[4], (Report{kStatusStart, 0, 1}));
  EXPECT_EQ(reports_.back(), (Report{kStatusCompleted, 1, 1}));
  const std::vector<int> codes = Codes();
  EXPECT_EQ(codes.front(), kStatusChecking);
  EXPECT_EQ(codes[codes.size() - 1], kStatusCompleted);
  // How many progress reports come in the middle is not fixed, so only the set of codes is
  // checked. A failure code such as 9 anywhere in the run would be caught here.
  for (int code : codes)
    EXPECT_TRUE(code == 0 || code == 8 || code == 7 || code == 1 || code == 3 || code == 5) << code;

  const fs::path out = root_ / "extracted";
  ASSERT_TRUE(ExtractImage(image_, out));
  EXPECT_EQ(ReadFile(out / "A/B/one.dat"), std::string(70000, '1'));
  EXPECT_EQ(ReadFile(out / "A/B/tree/two.dat"), "two");
  // The folder holds no file whose content could prove it, so its presence is tested directly.
  EXPECT_TRUE(fs::is_directory(out / "A/B/tree/empty"));
  EXPECT_EQ(ReadFile(out / "A/B/three.dat"), "three");
  // The job opened the master itself and has to leave it closed.
  EXPECT_FALSE(master_.IsOpen());
}

TEST_F(BurnJobTest, AnEntryThatCannotBeStagedRecordsNothing) {
  // The old image shows that a staging failure stops the job before the output file is touched.
  WriteFile(image_, "an old image");
  ASSERT_EQ(Burn({Src("one.dat"), Src("gone.dat"), Src("three.dat")}, "A"), BurnOutcome::kFailed);
  // The second entry is the missing one. Only entry 0 gets a Preparing report, then the failure
  // ends the list: no report for entry 2 and no start.
  const std::vector<Report> expected = {
      {kStatusChecking, 0, 0}, {kStatusPreparing, 0, 3}, {kStatusFailed, 1, 1}};
  EXPECT_EQ(reports_, expected);
  EXPECT_EQ(ReadFile(image_), "an old image");
}

TEST_F(BurnJobTest, AFailedAddIsAFailedBurn) {
  // A recorder outside the table: nothing is added, nothing recorded.
  ASSERT_EQ(Burn({Src("one.dat")}, "A", 5), BurnOutcome::kFailed);
  // Only the last report is compared, because staging succeeds here and sends its own reports
  // first.
  EXPECT_EQ(reports_.back(), (Report{kStatusFailed, 1, 1}));
  EXPECT_FALSE(fs::exists(image_));
}

// An empty list is an outcome of its own, not a failure, and the callback is not called even for
// the checking step.
TEST_F(BurnJobTest, NothingTickedDoesNothing) {
  EXPECT_EQ(Burn({}, "A"), BurnOutcome::kNothing);
  EXPECT_TRUE(reports_.empty());
}

// Performs staging and recording by hand, because RunBurnJob leaves no gap in which the source
// could change between the two.
TEST_F(BurnJobTest, ASourceCutBeforeTheWriteFailsAndLeavesNoImage) {
  WriteFile(image_, "an old image");
  CBurnStorage storage;
  ASSERT_TRUE(storage.Create());
  ASSERT_TRUE(storage.AddFile(Src(""), "one.dat", "A", "one.dat"));
  // The file was staged at 70000 bytes and now has 10, so it can no longer supply what the tree
  // promises.
  fs::resize_file(Src("one.dat"), 10);
  ASSERT_EQ(master_.Open(), 1);
  // The list is filled only on an open master, and the image recorder's index is taken from its
  // count, hence the order open, enumerate, add.
  master_.EnumRecorders();
  ASSERT_EQ(master_.AddData(master_.GetRecorderCount() - 1, storage.GetRoot()), 1);
  EXPECT_EQ(master_.RecordDisc(), 0);
  // Unlike a staging failure, which keeps the old image, a failure during the write leaves no file
  // at all, not even the earlier one.
  EXPECT_FALSE(fs::exists(image_));
}

TEST(DiscMaster, TheImageRecorderIsLastWithItsSettings) {
  TempRoot root("disc");
  CDiscMaster master;
  EXPECT_EQ(master.EnumRecorders(), 0);  // not open
  // The value 77 is a marker: a failed query must overwrite it with 0 and not leave the caller's
  // number standing.
  uint64_t blocks = 77;
  EXPECT_EQ(master.GetTotalBlocks(&blocks, 0), 0);
  EXPECT_EQ(blocks, 0u);
  ASSERT_EQ(master.Open(), 1);
  const int count = master.EnumRecorders();
  ASSERT_GE(count, 1);
  std::string name;
  ASSERT_EQ(master.GetRecorderName(count - 1, &name), 1);
  EXPECT_EQ(name, "ISO image file");
  // Valid indexes run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_EQ(master.GetRecorderName(count, &name), 0);
  EXPECT_EQ(master.GetRecorderName(-1, &name), 0);
  EXPECT_EQ(master.GetTotalBlocks(&blocks, count - 1), 1);
  EXPECT_EQ(blocks, 360000u);
  blocks = 77;
  EXPECT_EQ(master.GetTotalBlocks(&blocks, count), 0);
  EXPECT_EQ(blocks, 0u);
  EXPECT_EQ(master.HasFormat(kFormatJoliet), 1);
  EXPECT_EQ(master.HasFormat(kFormatRedbook), 0);
  EXPECT_EQ(master.HasFormat(3), 0);

  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", "1234", DiscSettingsFile()));
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Path", "e:\\cd.iso", DiscSettingsFile()));
  // Enumerating again picks up the changed settings without adding a second image recorder, so the
  // same index now gives 1234 blocks.
  EXPECT_EQ(master.EnumRecorders(), count);
  EXPECT_EQ(master.GetTotalBlocks(&blocks, count - 1), 1);
  EXPECT_EQ(blocks, 1234u);
  EXPECT_EQ(ReadImageRecorderSettings().file, win::ToNativePath("e:\\cd.iso"));
  // A negative count is replaced by the default and does not wrap to a huge unsigned number.
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", "-5", DiscSettingsFile()));
  EXPECT_EQ(ReadImageRecorderSettings().sectors, kDefaultImageSectors);
}

TEST(DiscMaster, EachOneMadeWritesTheLogLine) {
  TempRoot root("disc");
  { CDiscMaster first; }
  { CDiscMaster second; }
  const std::string log = ReadFile(win::ToNativePath(kBurnLogFile));
  // The milliseconds take two digits at least, as "%02d" writes them.
  const std::string line = R"(\[\d\d:\d\d:\d\d:\d{2,3} \d{4}-\d\d-\d\d\] CDiscMaster \r\n)";
  // regex_match must cover the whole log, so a third line or any stray text fails as well as a
  // missing one.
  EXPECT_TRUE(std::regex_match(log, std::regex(line + line))) << log;
}

}  // namespace
}  // namespace disc
