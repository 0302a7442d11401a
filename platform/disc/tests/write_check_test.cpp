// The write button's checks in their order of precedence, on small trees.
#include "platform/disc/write_check.h"

#include <gtest/gtest.h>

#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/tests/temp_root.h"

namespace disc {
namespace {

using disc::testing::WriteFile;
using W = WriteCheck;

class WriteCheckTest : public win::testing::TempRootTest {
 protected:
  // Each faulty tree carries a single fault, and in colon it sits two levels down so that only a
  // recursive check finds it. The trees plain.dat and deep have no fault and serve the cases that
  // should get past the entry names.
  void SetUp() override {
    WriteFile(root_ / "plain.dat", "x");
    WriteFile(root_ / "deep/inner/clean.dat", "x");
    WriteFile(root_ / "colon/inner/a:b.dat", "x");
    WriteFile(root_ / "long" / std::string(32, 'n'), "x");
    std::filesystem::create_directories(root_ / "semi/sub;dir");
  }
  std::string At(const std::string& name) const { return (root_ / name).string(); }
};

// Several rows break two rules at once to fix which one is reported. With 0 bytes free, a nested
// colon and a doubled backslash, the space is named. With nothing ticked, the folder \bad is not
// looked at. In the last row the first component is 32 characters long, yet the doubled backslash
// further on makes the result invalid and not too long.
TEST_F(WriteCheckTest, Precedence) {
  const struct {
    const char* what;
    uint64_t free, total;
    std::vector<std::string> ticked;
    const char* folder;
    W expected;
  } cases[] = {
      {"free equal to the total", 100, 100, {At("plain.dat")}, "A", W::kNotEnoughSpace},
      {"space before names", 0, 0, {At("colon")}, "A\\\\B", W::kNotEnoughSpace},
      {"nothing ticked", 100, 1, {}, "\\bad", W::kNothingTicked},
      {"ready", 101, 100, {At("plain.dat"), At("deep")}, "A\\B", W::kReady},
      {"root of the disc", 2, 1, {At("plain.dat")}, "", W::kReady},
      {"trailing backslash", 2, 1, {At("plain.dat")}, "A\\B\\", W::kReady},
      {"nested colon is a file name", 2, 1, {At("colon")}, "A", W::kFileNameInvalid},
      {"nested folder name", 2, 1, {At("semi")}, "A", W::kFileNameInvalid},
      {"nested long name", 2, 1, {At("long")}, "A", W::kFileNameTooLong},
      {"entry names before the folder", 2, 1, {At("long")}, "\\A", W::kFileNameTooLong},
      {"leading backslash", 2, 1, {At("plain.dat")}, "\\A", W::kFolderNameInvalid},
      {"two backslashes", 2, 1, {At("plain.dat")}, "A\\\\B", W::kFolderNameInvalid},
      {"leading dot", 2, 1, {At("plain.dat")}, "A\\.x", W::kFolderNameInvalid},
      {"colon in the folder", 2, 1, {At("plain.dat")}, "A:B", W::kFolderNameInvalid},
      {"long component",
       2,
       1,
       {At("plain.dat")},
       "A\\"
       "0123456789012345678901234567890X",
       W::kFolderNameTooLong},
      {"invalid before long",
       2,
       1,
       {At("plain.dat")},
       "0123456789012345678901234567890X\\A\\\\B",
       W::kFolderNameInvalid},
  };
  for (const auto& c : cases) {
    // The row's description is printed with a failure, as the values alone would not identify the
    // row.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckWrite(c.free, c.total, c.ticked, c.folder), c.expected);
  }
}

// The loop makes 51 components, one above the limit. The split then gives no list, which is
// reported as an invalid folder name, not as one that is too long.
TEST_F(WriteCheckTest, MoreThanFiftyComponentsAreRefused) {
  std::string folder = "a";
  for (int i = 1; i < 51; ++i) folder += "\\a";
  EXPECT_EQ(CheckWrite(2, 1, {At("plain.dat")}, folder), W::kFolderNameInvalid);
}

// The message says what a refusal shows, so the texts are compared exactly. The two results
// without a text return an empty view, which a caller can take as nothing to show.
TEST(WriteCheckMessage, Texts) {
  EXPECT_EQ(WriteCheckMessage(W::kNotEnoughSpace), "it is not enough for burning data");
  EXPECT_EQ(WriteCheckMessage(W::kFileNameTooLong),
            "The filename is too long,Please correct it within 32 character.");
  EXPECT_EQ(WriteCheckMessage(W::kFileNameInvalid),
            "some filename include invalid character (ex: !\\;*?/<>|\"),Please correct it.");
  EXPECT_EQ(WriteCheckMessage(W::kFolderNameInvalid),
            "some folder name include invalid character (ex:!\\;*?/<>|\"),Please correct it.");
  EXPECT_EQ(WriteCheckMessage(W::kFolderNameTooLong),
            "The folder is too long,Please correct it within 32 character.");
  EXPECT_EQ(WriteCheckMessage(W::kReady), "");
  EXPECT_EQ(WriteCheckMessage(W::kNothingTicked), "");
}

}  // namespace
}  // namespace disc
