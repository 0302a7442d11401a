// Whose rights the playback program applies: a record read whole grants its
// flags and the cameras of its mask below the channel count; anything short
// or malformed, and an unknown name, grants nothing.
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "replay/user_rights.h"

namespace replay {
namespace {

using dvr::config::POS_EXPORT;
using dvr::config::POS_SEARCH;

uint32_t MaskOf(const PermissionTable& table) {
  uint32_t mask = 0;
  for (int i = 0; i < kMaxCameras; ++i) mask |= static_cast<uint32_t>(table[i] != 0) << i;
  return mask;
}

TEST(ApplyRights, RecordsShortMalformedAndWhole) {
  struct Case {
    const char* record;
    int channels;
    bool search, exportRight;
    uint32_t cameras;
  } cases[] = {
      {"anna,pw,1111111000000005", 16, true, true, 0x5},
      {"anna,pw,0100000000000005", 16, true, false, 0x5},
      {"anna,pw,11111110FFFFFFFF", 4, true, true, 0xF},          // cameras below the channel count only
      {"anna,pw,11111110FFFFFFFF", 32, true, true, 0xFFFFFFFF},
      {"anna,pw,11111110FFFFFFFF,0,0", 200, true, true, 0xFFFFFFFF},  // a channel count beyond 32
      {"anna,pw,1111111000F0", 16, true, true, 0xF0},            // the writers' shortest mask, 4 digits
      {"anna,pw,1111111000F", 16, false, false, 0},              // 3 digits: no mask
      {"anna,pw,1111111", 16, false, false, 0},                  // no level, no mask
      {"anna,pw", 16, false, false, 0},                          // one comma
      {"anna11111110FFFFFFFF", 16, false, false, 0},             // no comma
      {"", 16, false, false, 0},                                 // the record of an unknown name
      {"anna,pw,1x1x1x10zzzzzzzz", 16, false, false, 0},
  };
  for (const Case& c : cases) {
    const UserRights r = ApplyRights(c.record, c.channels);
    EXPECT_EQ(r.Has(POS_SEARCH), c.search) << c.record;
    EXPECT_EQ(r.Has(POS_EXPORT), c.exportRight) << c.record;
    EXPECT_EQ(MaskOf(r.permission), c.cameras) << c.record << " / " << c.channels;
  }
  EXPECT_EQ(ApplyRights("anna,pw,01000000000F", 16).name, "anna");
  EXPECT_TRUE(ApplyRights("anna,pw", 16).name.empty());
}

// The recorder counts as present when its program lies in the program
// folder, wherever the current directory is.
TEST(ApplyRights, RecorderLooksInTheProgramFolder) {
  TempRoot root;
  const std::filesystem::path programs = root.path() / "programs";
  const std::filesystem::path elsewhere = root.path() / "elsewhere";
  std::filesystem::create_directories(programs);
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / "Recorder") << "x";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  EXPECT_FALSE(IsRecorderPresent(programs));
  std::ofstream(programs / "Recorder") << "x";
  EXPECT_TRUE(IsRecorderPresent(programs));
  std::filesystem::current_path(before);
}

TEST(ApplyRights, AdministratorIsAGroupMember) {
  EXPECT_TRUE(IsWindowsAdministrator(""));
  EXPECT_FALSE(IsWindowsAdministrator("no-such-group-of-this-suite"));
  const ::group* own = ::getgrgid(::getegid());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(IsWindowsAdministrator(own->gr_name));
}

}  // namespace
}  // namespace replay
