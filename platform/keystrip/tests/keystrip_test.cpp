// The user-button file: the count limit and the buttons that give no
// rectangle or bitmaps.
#include <gtest/gtest.h>

#include "platform/keystrip/keystrip.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace keystrip {
namespace {

// Writes button sections to the default file, the same one the test then loads.
class KeyStripFile : public win::testing::TempRootTest {
 protected:
  // The program path contains n, so a result shows which section it came from.
  void Button(int n, const char* rect, const char* normal, const char* pressed, const char* id) {
    const std::string section = "Button" + std::to_string(n);
    const auto file = CKeyStrip::DefaultFile();
    win::WritePrivateProfileString(section, "Rect", rect, file);
    win::WritePrivateProfileString(section, "Normal", normal, file);
    win::WritePrivateProfileString(section, "Pressed", pressed, file);
    win::WritePrivateProfileString(section, "Id", id, file);
    win::WritePrivateProfileString(section, "Program", "C:\\tools\\b" + std::to_string(n) + ".exe",
                                   file);
  }
};

TEST_F(KeyStripFile, CountsAtMostTwentyAndSkipsBrokenButtons) {
  CKeyStrip strip;
  strip.Load(CKeyStrip::DefaultFile());
  EXPECT_EQ(strip.GetTotal(), 0);  // no file

  // Five more than the limit; all 25 sections are written below, so only the limit can explain a
  // total of 20.
  win::WritePrivateProfileString("KeyStrip", "Count", "25", CKeyStrip::DefaultFile());
  // Every button starts out valid. The calls that follow overwrite 2 to 5 with one fault each, so
  // each empty answer has a single cause.
  for (int n = 1; n <= 25; ++n) Button(n, "10,700,60,740", "a.bmp", "b.bmp", "3001");
  Button(2, "60,700,10,740", "a.bmp", "b.bmp", "3002");  // right before left
  Button(3, "1,2,3", "a.bmp", "b.bmp", "3003");
  Button(4, "10,700,60,740", "a.bmp", "", "3004");        // no pressed bitmap
  Button(5, "10,700,60,740", "a.bmp", "b.bmp", "70000");  // id out of range
  strip.Load(CKeyStrip::DefaultFile());
  EXPECT_EQ(strip.GetTotal(), 20);
  ASSERT_TRUE(strip.GetCtrlRect(0));
  EXPECT_EQ(strip.GetCtrlRect(0)->right, 60);
  // Index 1 is section Button2: broken buttons keep their place instead of moving the later ones
  // up.
  EXPECT_FALSE(strip.GetCtrlRect(1));
  EXPECT_FALSE(strip.GetCtrlRect(2));
  EXPECT_FALSE(strip.GetBitmapFiles(3));
  EXPECT_EQ(strip.GetCtrlID(4), 0);
  // The last index, 19, holds Button20; index 20 is already outside, although the file has a
  // Button21.
  EXPECT_EQ(strip.GetExecFile(19), "C:\\tools\\b20.exe");
  EXPECT_FALSE(strip.GetCtrlRect(20));
  EXPECT_EQ(strip.GetExecFile(-1), "");
}

}  // namespace
}  // namespace keystrip
