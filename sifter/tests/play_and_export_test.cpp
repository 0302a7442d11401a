// Playing on from a hit of the search recording, both ways within the
// searched range, and the clip export from a hit to the end of the range:
// an MP4 file packed into "CAM1_….EXE" that dvrpack lists and whose MP4
// ffprobe reads.
#include <filesystem>
#include <thread>

#include "tools/dvrrecord/child_process.h"
#include "sifter/search_engine.h"
#include "sifter/tests/search_run.h"
#include "sifter/tests/sifter_recording.h"

namespace sifter {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::Hit;
using testing::Ms;
using testing::Search;

fs::path Bin() { return std::getenv("DVR_TEST_BIN"); }

class PlayOn : public testing::SearchRecordingTest {
 protected:
  void SetUp() override {
    testing::SearchRecordingTest::SetUp();
    ASSERT_EQ(engine.Init(352, 240), 1);
    // Over the moving box, to a quarter past midnight: its second and third
    // motion lie inside the range, the recording goes on after it.
    search.camera = 0;
    search.start = At(2026, 3, 28, 23, 57);
    search.end = At(2026, 3, 29, 0, 0, 15);
    search.areas = {{20, 20, 80, 60}};
    search.sensitivity = 90;
    hits = Search(engine, search);
    ASSERT_GT(hits.size(), 2u);
    engine.SetClipSources({Bin() / "Unpacker", Bin() / "MovieShow"});
  }
  // A hit that is not a key frame, so that the player must decode its key frame first.
  const Hit& DeltaHit() const {
    for (const Hit& h : hits)
      if (h.header.keyFlag == 0) return h;
    return hits.back();
  }
  CSearchEngine engine;
  MotionSearch search;
  std::vector<Hit> hits;
};

TEST_F(PlayOn, StepsBothWaysWithinTheRange) {
  const Hit& hit = DeltaHit();
  ASSERT_EQ(hit.header.keyFlag, 0u);
  EXPECT_FALSE(engine.StepNext(-1));  // no camera yet
  ASSERT_TRUE(engine.PreparePlayer());
  recstore::SYSTEMTIME later = hit.header.time;
  later.wMilliseconds = static_cast<uint16_t>((later.wMilliseconds + 1) % 1000);
  EXPECT_FALSE(engine.SeekToFrameTime(later, 0));  // no picture of that millisecond
  ASSERT_TRUE(engine.SeekToFrameTime(hit.header.time, 0));
  EXPECT_EQ(Ms(engine.player().header().time), Ms(hit.header.time));
  EXPECT_EQ(engine.player().width(), 352);
  EXPECT_GT(engine.player().pictureLength(), 0u);

  int64_t at = Ms(hit.header.time);
  int forward = 0;
  while (engine.StepNext(-1)) {
    const int64_t t = Ms(engine.player().header().time);
    EXPECT_GT(t, at);
    at = t;
    ++forward;
  }
  EXPECT_GT(forward, 10);
  EXPECT_LE(at, Ms(search.end) + 999);  // the range ends with its last second

  int backward = 0;
  while (engine.StepPrevious(-1)) {
    const int64_t t = Ms(engine.player().header().time);
    EXPECT_LT(t, at);
    at = t;
    ++backward;
  }
  EXPECT_GT(backward, forward);  // back over the hit to the range's start
  EXPECT_GE(at, Ms(search.start));
  // A step on from the range's first frame: the one after it.
  ASSERT_TRUE(engine.StepNext(-1));
  EXPECT_GT(Ms(engine.player().header().time), at);
}

TEST_F(PlayOn, TheSelectedResultPlaysOnAndReadsBackAsABookmark) {
  const Hit& hit = DeltaHit();
  ASSERT_TRUE(engine.ShowRecord(hits.front().offset));
  ASSERT_TRUE(engine.ShowRecord(hit.offset));  // the row selected last
  EXPECT_FALSE(engine.SeekToSelection(-1));   // no row selected
  ASSERT_TRUE(engine.PreparePlayer());
  ASSERT_TRUE(engine.SeekToSelection(0));
  EXPECT_EQ(Ms(engine.player().header().time), Ms(hit.header.time));

  // The bookmark names the hit's own frame: the database finds it there.
  std::string folder;
  dvr::bookmarks::tagBOOKMARK mark{};
  ASSERT_TRUE(engine.ReadRecord(hit.offset, folder, mark));
  EXPECT_EQ(Ms(mark.time), Ms(hit.header.time));
  EXPECT_EQ(mark.camera, 0);
  recstore::tagSAVEPARAM stored{};
  recstore::tagTEXT_HEADER text{};
  recstore::CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  char path[recstore::kMaxPath] = {};
  ASSERT_TRUE(db.GetDirectory(mark.disk, path));
  EXPECT_EQ(folder, path);
  ASSERT_TRUE(db.MovePositionDirect(folder.c_str(), mark.position1, mark.position2, &stored, &text));
  EXPECT_EQ(Ms(stored.time), Ms(hit.header.time));
  EXPECT_EQ(stored.camera, 0);
  EXPECT_EQ(stored.keyFrame, 0);
  EXPECT_FALSE(engine.ReadRecord(-1, folder, mark));
  EXPECT_FALSE(engine.ReadRecord(engine.results().size(), folder, mark));
}

TEST_F(PlayOn, AnExportFromAHitToTheEndOfTheRangeBuildsAPackage) {
  const fs::path folder = fs::path(std::getenv("DVR_ROOT")) / "export-test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const Hit& hit = DeltaHit();
  ASSERT_TRUE(engine.SeekToFrameTime(hit.header.time, 0));
  ASSERT_TRUE(engine.StartExport(folder.string() + "/"));
  const fs::path mp4 = engine.exportPath();
  EXPECT_EQ(mp4.parent_path(), folder);  // joined without a second slash
  EXPECT_TRUE(mp4.filename().string().starts_with("CAM1_")) << mp4;
  EXPECT_EQ(mp4.extension(), ".mp4");
  EXPECT_TRUE(engine.StartExport(folder));  // already running: the same file
  EXPECT_EQ(engine.exportPath(), mp4);

  // The play thread steps to the end of the range, which closes the export;
  // the package is built once the thread has ended.
  int pictures = 0;
  std::thread play([&] {
    while (engine.StepNext(-1)) ++pictures;
  });
  play.join();
  EXPECT_FALSE(engine.exporting());
  EXPECT_GT(pictures, 10);
  engine.StopExport();
  EXPECT_EQ(engine.packageError(), "");
  fs::path package = mp4;
  package.replace_extension(".EXE");
  ASSERT_TRUE(fs::exists(package)) << engine.packageError();
  EXPECT_FALSE(fs::exists(mp4));

  const recording_run::ProgramOutput list = recording_run::RunProgram(Bin() / "dvrpack", {"list", package.string()});
  ASSERT_EQ(list.status, std::optional<int>(0)) << list.output;
  for (const std::string& name : {std::string("MovieShow.exe"), mp4.filename().string()})
    EXPECT_NE(list.output.find(name), std::string::npos) << list.output;

  const fs::path out = folder / "out";
  fs::create_directories(out);
  const recording_run::ProgramOutput extract =
      recording_run::RunProgram(Bin() / "dvrpack", {"extract", package.string(), out.string()});
  ASSERT_EQ(extract.status, std::optional<int>(0)) << extract.output;
  const recording_run::ProgramOutput probe = recording_run::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                           "stream=codec_name,width,height,nb_read_frames", "-of", "default=nw=1",
                           (out / mp4.filename()).string()},
      {}, 60000);
  ASSERT_EQ(probe.status, std::optional<int>(0)) << probe.output;
  EXPECT_NE(probe.output.find("codec_name=mpeg4"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("width=352"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("height=240"), std::string::npos) << probe.output;
  // Every picture stepped over, after the key frame the first one follows.
  const size_t at = probe.output.find("nb_read_frames=");
  ASSERT_NE(at, std::string::npos) << probe.output;
  EXPECT_EQ(std::stoi(probe.output.substr(at + 15)), pictures + 1) << probe.output;
}

TEST_F(PlayOn, AnExportFolderThatCannotBeWrittenStartsNoExport) {
  ASSERT_TRUE(engine.SeekToFrameTime(hits.front().header.time, 0));
  EXPECT_FALSE(engine.StartExport(fs::path(std::getenv("DVR_ROOT")) / "no" / "such" / "folder"));
  EXPECT_FALSE(engine.exporting());
  EXPECT_FALSE(engine.BuildPackage(fs::path(std::getenv("DVR_ROOT")) / "clip.avi"));
}

}  // namespace
}  // namespace sifter
