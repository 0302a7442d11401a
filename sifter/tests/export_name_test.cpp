// The clip export of a camera other than the first, on a small database
// written here: the MP4 file and its package are named after the camera
// counted from 1, in a folder given with a trailing slash.
#include <cstdlib>
#include <filesystem>

#include "sifter/search_engine.h"
#include "sifter/tests/small_store.h"

namespace sifter {
namespace {

namespace fs = std::filesystem;

class ExportName : public recstore::testing::StoreTest {};

TEST_F(ExportName, CameraIndexTwoExportsAsCam3) {
  ASSERT_NO_FATAL_FAILURE(testing::WriteFrames(2, 8, 4, {}));
  CSearchEngine engine;
  const fs::path bin = std::getenv("DVR_TEST_BIN");
  engine.SetClipSources({bin / "Unpacker", bin / "MovieShow"});
  ASSERT_EQ(engine.Init(352, 240), 1);
  MotionSearch search;
  search.camera = 2;
  search.start = testing::SmallStoreTime(0);
  search.end = testing::SmallStoreTime(5);
  std::string reason;
  ASSERT_TRUE(engine.StartMotionSearch(search, {}, {}, &reason)) << reason;
  engine.WaitForEnd();

  ASSERT_TRUE(engine.SeekToFrameTime(testing::SmallStoreTime(1), 2));
  const fs::path folder = fs::path(std::getenv("DVR_ROOT")) / "clips";
  fs::create_directories(folder);
  ASSERT_TRUE(engine.StartExport(folder.string() + "/"));
  const fs::path mp4 = engine.exportPath();
  EXPECT_EQ(mp4.parent_path(), folder);
  EXPECT_TRUE(mp4.filename().string().starts_with("CAM3_")) << mp4;
  int stepped = 0;
  while (engine.StepNext(-1)) ++stepped;
  EXPECT_EQ(stepped, 4);  // frames 2 to 5; frame 6 lies past the range and closes the export
  engine.StopExport();
  fs::path package = mp4;
  package.replace_extension(".EXE");
  EXPECT_TRUE(fs::exists(package)) << engine.packageError();
  EXPECT_FALSE(fs::exists(mp4));
}

}  // namespace
}  // namespace sifter
