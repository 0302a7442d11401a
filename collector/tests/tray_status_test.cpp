// The tray's state for the status word of the capture start (first rule
// that applies wins), and the central-station switch.

#include "collector/tray_status.h"

#include <gtest/gtest.h>

#include "collector/capture.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

// The rules are tried in order: ports not all opened, then no link, then no library, and capturing
// only when none of these applies. The second row has a link and lacks the library, yet the
// unopened ports decide.
TEST(TrayStatus, Table) {
  const struct {
    uint32_t status;
    TrayState state;
  } cases[] = {
      {kStatusCreated, {kIconNormal, "Serial port is not opened"}},
      {kStatusCreated | kStatusLinked | kStatusNoLibrary, {kIconNormal, "Serial port is not opened"}},
      {kStatusCreated | kStatusAllOpened, {kIconNormal, "Fail to connect to DVR"}},
      {kStatusCreated | kStatusAllOpened | kStatusNoLibrary, {kIconNormal, "Fail to connect to DVR"}},
      {kStatusCreated | kStatusAllOpened | kStatusLinked | kStatusNoLibrary,
       {kIconNormal, "Fail to open library"}},
      {kStatusCreated | kStatusAllOpened | kStatusLinked, {kIconCapturing, "Capturing data ... "}},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayStateOf(c.status), c.state) << c.status;
}

// The text counts as a number: "01" and " 1" are on like "1". Only the value 1 turns it on, so "2"
// is off, as are empty text and words.
TEST(TrayStatus, UseCmsTurnsTheNoticeOnOnlyForOne) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {{"1", true}, {"01", true}, {" 1", true}, {"2", false}, {"0", false}, {"", false},
               {"yes", false}};
  for (const auto& c : cases) EXPECT_EQ(UseCmsFromText(c.text), c.on) << c.text;

  TempRoot root{"dvr-collector-cms"};
  // The temporary root has no profile yet, and a missing key must read as off.
  EXPECT_FALSE(ReadUseCms()) << "no key";
  ASSERT_TRUE(win::WritePrivateProfileString("CMS", "USECMS", "1", win::WindowsDirectory() / "halvane.dat"));
  EXPECT_TRUE(ReadUseCms());
}
