/*
 * Takes pictures through JPEG and back: WriteJpegFile writes them, the file is read and decoded,
 * and the result is compared with the expected quadrants within a tolerance, as JPEG is lossy.
 * Other tests cover refused input, the names and modes of snapshot files, and a symbolic link as
 * the target. Each test makes its own TempRoot before it touches files, and CreateSnapshotFile is
 * expected to work under that root.
 */
#include "platform/codecs/jpeg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/codecs/snapshot.h"
#include "platform/codecs/tests/test_pictures.h"
#include "platform/win/tests/temp_root.h"

using codecs_test::QuadrantError;
using codecs_test::QuadrantPicture;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// BGR top-down to U Y V Y (BT.601, studio range).
std::vector<uint8_t> ToUyvy(const std::vector<uint8_t>& bgr, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 2);
  // Each pixel has its own luma in the odd byte, while the even byte takes U from even pixels and
  // V from odd ones. White gives a luma of 16 + 0.859 * 255, rounded to 235, and chroma of 128. As
  // i runs on across rows, U and V stay in step with the columns only for an even width.
  for (int i = 0; i < w * h; ++i) {
    const double b = bgr[i * 3], g = bgr[i * 3 + 1], r = bgr[i * 3 + 2];
    const double y = 16 + 0.257 * r + 0.504 * g + 0.098 * b;
    const double u = 128 - 0.148 * r - 0.291 * g + 0.439 * b;
    const double v = 128 + 0.439 * r - 0.368 * g - 0.071 * b;
    out[i * 2 + 1] = static_cast<uint8_t>(y + 0.5);
    out[i * 2] = static_cast<uint8_t>((i % 2 ? v : u) + 0.5);
  }
  return out;
}

}  // namespace

TEST(Jpeg, SnapshotKeepsSizeAndOrientation) {
  TempRoot root;
  const int w = 320, h = 240;
  const auto pic = QuadrantPicture(w, h);  // bottom row first
  const auto file = root.path() / "snap.jpg";
  ASSERT_EQ(WriteJpegFile(pic.data(), int(pic.size()), w, h, 0, file), 0);

  const auto bytes = ReadFile(file);
  std::vector<uint8_t> out;
  int ow = 0, oh = 0;
  // The picture went in bottom row first and is asked for top row first, so a flip lost or done
  // twice on the way would put the colours in the wrong quadrants.
  ASSERT_TRUE(codecs::DecodeJpeg(bytes.data(), bytes.size(), codecs::PixelLayout::Bgr24TopDown,
                                 out, ow, oh));
  EXPECT_EQ(ow, w);
  EXPECT_EQ(oh, h);
  EXPECT_LT(QuadrantError(out, w, h), 24) << "red must stay at the top left";
}

TEST(Jpeg, PackedYuvPicturesKeepTheirColours) {
  TempRoot root;
  const int w = 176, h = 144;
  // ToUyvy keeps the row order and the writer reads U Y V Y top-down, so this picture is made top
  // row first, unlike the BGR ones.
  const auto uyvy = ToUyvy(QuadrantPicture(w, h, false), w, h);
  const auto file = root.path() / "yuv.jpg";
  ASSERT_EQ(WriteJpegFile(uyvy.data(), int(uyvy.size()), w, h, 1, file), 0);
  const auto bytes = ReadFile(file);
  std::vector<uint8_t> out;
  int ow = 0, oh = 0;
  ASSERT_TRUE(codecs::DecodeJpeg(bytes.data(), bytes.size(), codecs::PixelLayout::Bgr24TopDown,
                                 out, ow, oh));
  EXPECT_LT(QuadrantError(out, w, h), 24);
}

TEST(Jpeg, BadInputIsRefused) {
  TempRoot root;
  const auto pic = QuadrantPicture(64, 48);
  EXPECT_EQ(WriteJpegFile(pic.data(), int(pic.size()) - 1, 64, 48, 0, root.path() / "a.jpg"), 1)
      << "picture shorter than its size";
  // Here the encoding succeeds and the open fails: O_CREAT makes the file but not the folder "no".
  EXPECT_EQ(WriteJpegFile(pic.data(), int(pic.size()), 64, 48, 0, root.path() / "no/dir.jpg"), 1);

  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(codecs::EncodeJpeg(codecs::PixelLayout::Bgr24BottomUp, 64, 48, pic.data(), 80, jpeg));
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  // Three bytes reach barely past the two-byte start marker, so no picture size can be read from
  // them.
  EXPECT_FALSE(codecs::DecodeJpeg(jpeg.data(), 3, codecs::PixelLayout::Bgr24TopDown, out, w, h));
  std::vector<uint8_t> garbage(jpeg.size(), 0x5A);
  EXPECT_FALSE(codecs::DecodeJpeg(garbage.data(), garbage.size(),
                                  codecs::PixelLayout::Bgr24TopDown, out, w, h));
}

TEST(Snapshot, FilesGetUniquePrivateNamesAndLinksAreNotFollowed) {
  TempRoot root;
  std::set<std::filesystem::path> names;
  for (int i = 0; i < 5; ++i) {
    // The stem is the same each time, so the names differ only in the characters put in place of
    // the X. These calls also make the temp folder that the link below is placed in.
    const auto p = CreateSnapshotFile("cam01_");
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.parent_path(), root.path() / "temp");
    EXPECT_EQ(p.extension(), ".jpg");
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    names.insert(p);
  }
  EXPECT_EQ(names.size(), 5u);

  const auto victim = root.path() / "victim";
  // The temporary stream closes at the end of the statement, so the four bytes are in the file
  // before it is linked to.
  std::ofstream(victim) << "keep";
  const auto link = root.path() / "temp" / "planted.jpg";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  const auto pic = QuadrantPicture(64, 48);
  EXPECT_EQ(WriteJpegFile(pic.data(), int(pic.size()), 64, 48, 0, link), 1);
  // Had the open followed the link, O_TRUNC would have emptied the file and the JPEG would have
  // replaced its four bytes.
  EXPECT_EQ(ReadFile(victim).size(), 4u);
}
