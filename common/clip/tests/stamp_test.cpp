/*
 * Checks export stamps from the record up to whole files. The record tests encode and decode in
 * memory; the file tests stamp small JPEG and AVI files under a temporary system root, where the
 * installation id is kept too, and read them back with ReadStamp. A made-up picture with one known
 * end-of-image marker lets the tests work out exact sizes and pick the byte to change. The last
 * test calls the checksum directly, for its end condition and its index range.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "common/clip/file_stamp.h"
#include "common/clip/stamp_owner.h"
#include "common/config/config_file.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace clip::stamp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A small picture file: start-of-image, some segment bytes, end-of-image.
Bytes Picture(size_t bodySize = 600) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
  // Neighbouring bytes differ by 7 modulo 256, so 0xFF is followed by 0x06 and the body never
  // holds FF D9. The marker added below is thus the first one, and the default picture has 4 + 600
  // + 2 = 606 bytes.
  for (size_t i = 0; i < bodySize; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

// The owner and organisation stay empty unless a test sets them, so an empty text passes through
// the record as well.
StampFields SampleFields(uint32_t key) {
  StampFields f;
  f.key = key;
  f.exported = {2026, 12, 19, 13, 5, 59};
  f.recorded = {2026, 12, 18, 23, 59, 0};
  f.camera = 3;
  f.cameraName = "Gate";
  f.siteName = "Depot";
  f.productId = "0123abcd";
  return f;
}

TEST(StampRecord, EveryKeyReadsBackEveryNumberAndEveryPrintableByte) {
  // All bytes 0x20..0xFF: with each key none may scramble to the zero that
  // ends a text. Numbers of 0 must read back 0 whatever the key.
  std::string everyByte;
  // This gives 224 bytes, which fit the 255 of the site name whole; the 40 taken for the owner
  // from position 100 are 0x84 to 0xAB.
  for (int c = 0x20; c <= 0xFF; ++c) everyByte += static_cast<char>(c);
  for (uint32_t key = 1; key <= 9; ++key) {
    SCOPED_TRACE(key);
    StampFields f = SampleFields(key);
    // A single non-zero number among zeros shows up any shift between neighbouring fields.
    f.recorded = {0, 1, 0, 0, 0, 0};
    f.camera = 0;
    f.siteName = everyByte.substr(0, kSiteNameSize);
    f.owner = everyByte.substr(100, kOwnerFieldSize);
    const auto back = DecodeStampRecord(EncodeStampRecord(f));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, key);
    EXPECT_EQ(back->exported, f.exported);
    EXPECT_EQ(back->recorded, f.recorded);
    EXPECT_EQ(back->camera, 0u);
    EXPECT_EQ(back->siteName, f.siteName);
    EXPECT_EQ(back->owner, f.owner);
    EXPECT_EQ(back->productId, f.productId);
  }
}

TEST(StampRecord, TextsAreCutToTheirFieldsAndControlBytesKeptOutOfThem) {
  // The ten-character camera name fills its field without a terminating zero. The literal "a\x11"
  // "b" is split because the hexadecimal escape would otherwise take the b as another digit.
  struct Case {
    std::string cameraName, siteName;
    std::string expectCamera, expectSite;
  } cases[] = {
      {"Front door camera", std::string(300, 's'), "Front door", std::string(255, 's')},
      {std::string(10, 'c'), "", std::string(10, 'c'), ""},
      {"a\x11" "b", "tab\there", "a?b", "tab?here"},
  };
  for (const Case& c : cases) {
    StampFields f = SampleFields(8);
    f.cameraName = c.cameraName;
    f.siteName = c.siteName;
    const auto back = DecodeStampRecord(EncodeStampRecord(f));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cameraName, c.expectCamera);
    EXPECT_EQ(back->siteName, c.expectSite);
  }
}

TEST(StampRecord, RecordingTimeText) {
  EXPECT_EQ(ParseRecordingTime("2026,12,18,23,59,7"), (StampTime{2026, 12, 18, 23, 59, 7}));
  // A bad item reads 0 but keeps its place, so 18 is still the day.
  EXPECT_EQ(ParseRecordingTime("2026,x,18"), (StampTime{2026, 0, 18, 0, 0, 0}));
  EXPECT_EQ(ParseRecordingTime(""), StampTime{});
}

class FileStamp : public win::testing::TempRootTest {
 protected:
  fs::path File(const std::string& name) { return win::SystemRoot() / name; }
};

TEST_F(FileStamp, JpegStampReadsBackAndItsCheckMatches) {
  const fs::path jpg = File("a.jpg");
  WriteAll(jpg, Picture());
  // Written before stamping, because the owner is looked up from the settings at that moment.
  win::WritePrivateProfileString("Stamp", "Owner", "Night shift", dvr::config::ConfigFilePath());
  ASSERT_TRUE(AppendJpegStamp(jpg, 2, "Loading bay", "2026,12,18,23,59,7", "Depot"));

  const Bytes stamped = ReadAll(jpg);
  ASSERT_EQ(stamped.size(), Picture().size() + kTrailerSize);
  const auto r = ReadStamp(stamped);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->jpeg);
  EXPECT_TRUE(r->checkMatches);
  EXPECT_EQ(r->fields.recorded, (StampTime{2026, 12, 18, 23, 59, 7}));
  EXPECT_EQ(r->fields.camera, 2u);
  // "Loading bay" has 11 characters and the field keeps 10.
  EXPECT_EQ(r->fields.cameraName, "Loading ba");
  EXPECT_EQ(r->fields.siteName, "Depot");
  EXPECT_EQ(r->fields.owner, "Night shift");
  EXPECT_EQ(r->fields.organisation, "");
  // The installation id, made once and kept owner-only.
  EXPECT_EQ(r->fields.productId.size(), 32u);
  // A second call reads the stored id back instead of making another.
  EXPECT_EQ(r->fields.productId, InstallationId(win::SystemRoot()));
  EXPECT_EQ(fs::status(File(kInstallationIdFile)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileStamp, AChangedPictureByteFailsTheCheck) {
  const fs::path jpg = File("a.jpg");
  WriteAll(jpg, Picture());
  ASSERT_TRUE(AppendJpegStamp(jpg, 1, "", "2026,1,1,0,0,0", ""));
  Bytes b = ReadAll(jpg);
  const auto r = ReadStamp(b);
  ASSERT_TRUE(r && r->checkMatches);
  // The last byte the first sum takes: nothing after it can hide the change.
  const size_t eoi = Picture().size() - 2;
  // The stride is taken from the stamp just written, since the test does not choose it.
  const size_t stride = kStrides1[r->check.index1];
  // Rounds down to the last multiple of the stride before the end marker: with the marker at 604
  // and a stride of 7, 603 / 7 * 7 = 602.
  b[(eoi - 1) / stride * stride] += 1;
  const auto changed = ReadStamp(b);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed->checkMatches);
}

TEST_F(FileStamp, StampingTwiceLeavesOneStamp) {
  // A first stamp that holds FF D9 itself: a site name whose scrambled bytes
  // are FF D9 with key 5 (XOR 0x15).
  StampFields withEoi = SampleFields(5);
  // XOR undoes itself, so the clear bytes are EA and CC, and scrambling turns them into FF and D9.
  // Both lie above the control characters, so encoding does not replace them.
  withEoi.siteName = {static_cast<char>(0xFF ^ 0x15), static_cast<char>(0xD9 ^ 0x15)};
  const auto trailer = BuildTrailer(withEoi, *ComputeStampChecksum(Picture(), 0, 0));
  Bytes stampedWithEoi = Picture();
  stampedWithEoi.insert(stampedWithEoi.end(), trailer.begin(), trailer.end());
  Bytes junkAfterEnd = Picture();
  // The 700 bytes are more than the 450 of a trailer, so they cannot be taken for one by size.
  junkAfterEnd.insert(junkAfterEnd.end(), 700, 'j');

  struct Case {
    const char* name;
    Bytes file;
    size_t pictureSize;  // bytes kept before the stamp
  } cases[] = {
      {"plain picture", Picture(), Picture().size()},
      {"first stamp holds FF D9", stampedWithEoi, Picture().size()},
      {"bytes after the end of the picture", junkAfterEnd, Picture().size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path jpg = File("twice.jpg");
    WriteAll(jpg, c.file);
    ASSERT_TRUE(AppendJpegStamp(jpg, 1, "Cam", "2026,1,1,0,0,0", "Site"));
    const Bytes once = ReadAll(jpg);
    ASSERT_TRUE(AppendJpegStamp(jpg, 1, "Cam", "2026,1,1,0,0,0", "Site"));
    // The second call succeeds but leaves the file byte for byte as it was, including the time and
    // key of the first stamp.
    EXPECT_EQ(ReadAll(jpg), once);
    EXPECT_EQ(once.size(), c.pictureSize + kTrailerSize);
    EXPECT_TRUE(HasJpegStamp(once));
  }
}

TEST_F(FileStamp, AviStampIsAppendedWithAZeroCheckBlock) {
  const fs::path avi = File("a.avi");
  // The FF D9 inside the body must not cut an AVI: the stamp goes to the very end, and the bytes
  // after the marker stay.
  const Bytes body = {'R', 'I', 'F', 'F', 0xFF, 0xD9, 1, 2, 3};
  WriteAll(avi, body);
  ASSERT_TRUE(AppendAviStamp(0, avi, "2026,12,18,23,59,7"));
  const Bytes b = ReadAll(avi);
  ASSERT_EQ(b.size(), body.size() + kTrailerSize);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), b.begin()));
  const auto r = ReadStamp(b);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->jpeg);
  EXPECT_EQ(r->check, CheckBlock{});
  // The camera is passed as index 0 and stored counting from 1.
  EXPECT_EQ(r->fields.camera, 1u);
  EXPECT_EQ(r->fields.recorded, (StampTime{2026, 12, 18, 23, 59, 7}));
  EXPECT_EQ(r->fields.cameraName, "");
  EXPECT_FALSE(AppendAviStamp(0, File("missing.avi"), ""));
}

TEST(StampChecksum, SumsStopAtTheFirstEndOfImage) {
  const Bytes a = {10, 20, 30, 0xFF, 0xD9, 99, 99};
  const Bytes b = {10, 20, 30, 0xFF, 0xD9, 1, 2, 0xFF, 0xD9};
  // Both inputs agree up to the first FF D9 and differ after it, and the second even holds another
  // marker.
  EXPECT_EQ(ComputeStampChecksum(a, 0, 0), ComputeStampChecksum(b, 0, 0));
  // With no bytes to add both sums are 0, and the two indices come back in the block. 19 is the
  // last valid index of the 20 strides, so 20 gives no result.
  const auto empty = ComputeStampChecksum({}, 4, 19);
  EXPECT_EQ(empty, (CheckBlock{4, 19, 0, 0}));
  EXPECT_FALSE(ComputeStampChecksum(a, 20, 0));
}

}  // namespace
}  // namespace clip::stamp
