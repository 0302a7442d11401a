/*
 * Runs the stamp command in-process on small files made in a temporary system folder and compares
 * its text and status. The files are stamped by the same library the command reads with, so the
 * tests cover the round trip from writing to printing. One picture is then altered to make its
 * check fail.
 */
#include "tools/dvrstamp/stamp_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "common/clip/file_stamp.h"
#include "platform/win/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;

class StampCommand : public win::testing::TempRootTest {
 protected:
  // Empties both streams first, so what a test finds in them comes from the latest run alone.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return dvrstamp::RunStampCommand(args, out_, err_);
  }
  std::ostringstream out_, err_;
};

TEST_F(StampCommand, PrintsJpegAndAviStampsAndFlagsAChangedPicture) {
  const fs::path jpg = win::SystemRoot() / "p.jpg", avi = win::SystemRoot() / "c.avi";
  // Four leading bytes, 300 of 'p' and two closing bytes: 306 in all, with the last 'p' at offset
  // 303.
  std::string picture = "\xFF\xD8\xFF\xE0" + std::string(300, 'p') + "\xFF\xD9";
  std::ofstream(jpg, std::ios::binary) << picture;
  std::ofstream(avi, std::ios::binary) << "RIFF....AVI ";
  ASSERT_TRUE(clip::stamp::AppendJpegStamp(jpg, 4, "Yard", "2026,12,18,23,59,7", "Depot"));
  // The AVI call counts cameras from 0 and the JPEG call from 1: 1 here prints as camera 2, while
  // 4 above stays 4.
  ASSERT_TRUE(clip::stamp::AppendAviStamp(1, avi, "2026,12,19,0,0,1"));

  EXPECT_EQ(Run({jpg.string(), avi.string()}), 0) << err_.str();
  const std::string text = out_.str();
  for (const char* line : {"p.jpg: JPEG stamp", "  recorded: 2026-12-18 23:59:07", "  camera: 4",
                           "  camera name: Yard", "  site name: Depot", "  check: matches",
                           "c.avi: AVI stamp", "  recorded: 2026-12-19 00:00:01", "  camera: 2",
                           "  check: none"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;

  // One picture byte changed: the last one the first sum takes.
  std::ifstream in(jpg, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto stamp = clip::stamp::ReadStamp(bytes);
  ASSERT_TRUE(stamp);
  // The stride differs from stamp to stamp, so it is looked up through the index this stamp holds.
  const size_t stride = clip::stamp::kStrides1[stamp->check.index1];
  // Opened for reading as well as writing, because out alone would empty the file.
  std::fstream f(jpg, std::ios::binary | std::ios::in | std::ios::out);
  // Rounds 303 down to a multiple of the stride; a stride of 10, say, would give offset 300.
  f.seekp(static_cast<std::streamoff>((picture.size() - 3) / stride * stride));
  f.put('q');
  // Closing writes the byte out before the command reads the file again.
  f.close();
  EXPECT_EQ(Run({jpg.string()}), 1);
  EXPECT_NE(out_.str().find("  check: DIFFERS\n"), std::string::npos) << out_.str();
}

TEST_F(StampCommand, FilesWithoutStampAndBadUsage) {
  const fs::path plain = win::SystemRoot() / "plain.jpg";
  std::ofstream(plain) << "not stamped";
  EXPECT_EQ(Run({plain.string()}), 1);
  EXPECT_NE(out_.str().find("no stamp"), std::string::npos);
  EXPECT_EQ(Run({(win::SystemRoot() / "missing").string()}), 1);
  EXPECT_NE(err_.str().find("cannot be read"), std::string::npos);
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({"--bogus"}), 2);
}

}  // namespace
