// The gatekeeper's answers and the USERINFO bytes its callers read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/config/user_password.h"
#include "common/gatekeep/gatekeep_login.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::gatekeep {
namespace {

using dvr::config::ScramblePassword;
using dvr::config::UserStore;

// Reads by byte offset instead of by field, so the tests check the layout that callers rely on;
// memcpy avoids an aliased read.
uint32_t WordAt(const USERINFO& info, size_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&info) + offset, 4);
  return v;
}

class GatekeepTest : public ::testing::Test {
 protected:
  // Declared before `users`, so the root exists when the store is constructed and outlives it.
  TempRoot root;
  UserStore users{win::Hive::CurrentUser};
};

TEST_F(GatekeepTest, AnswersAndTheRecordFilled) {
  // admin: every right, an administrator; clerk: search and export only,
  // cameras 1 and 3 (mask 0x5); viewer: search, no export, no mask.
  ASSERT_TRUE(users.WriteTable({"admin," + ScramblePassword("Secret1") + ",11111110,0",
                                "clerk," + ScramblePassword("pw") + ",01001001" "00000005,0",
                                "viewer," + ScramblePassword("pw") + ",01000001,0"},
                               0));
  // The numbers are the expected words of the record. Mask 0x5 is binary 101, so clerk has cameras
  // 0 and 2 by index but not 1. The administrator has every camera without a mask, and viewer has
  // none. Clerk's "PW" is accepted against a stored "pw".
  struct Case {
    const char* id;
    const char* password;
    std::optional<int> result;
    uint32_t search = 0, backup = 0, restriction = 0, camera0 = 0, camera1 = 0, camera2 = 0;
  } cases[] = {
      {"admin", "Secret1", 1, 1, 1, 0, 1, 1, 1},
      {"clerk", "PW", 1, 1, 1, 1, 1, 0, 1},
      {"viewer", "pw", 1, 1, 0, 1, 0, 0, 0},
      {"clerk", "wrong", 2},
      {"nobody", "pw", 2},
      {"", "pw", std::nullopt},
      {"clerk", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.password);
    USERINFO info{};
    const GatekeepStep step = CheckGatekeepLogin(users, c.id, c.password, &info);
    EXPECT_EQ(step.result, c.result);
    // An empty result also compares unequal to accepted, so typing faults take this branch too.
    // Offset 76 is the export right.
    if (step.result != kLoginAccepted) {
      EXPECT_EQ(WordAt(info, 76), 0u) << "nothing filled";
      continue;
    }
    EXPECT_STREQ(info.name, c.id);
    EXPECT_EQ(WordAt(info, 64), c.search);
    EXPECT_EQ(WordAt(info, 76), c.backup);
    EXPECT_EQ(MayBackUp(info), c.backup != 0);
    EXPECT_EQ(WordAt(info, 88), c.restriction);
    // Camera entries start at 92 and are four bytes apart.
    EXPECT_EQ(WordAt(info, 92), c.camera0);
    EXPECT_EQ(WordAt(info, 96), c.camera1);
    EXPECT_EQ(WordAt(info, 100), c.camera2);
  }
}

// No table is written, so the store counts no users and the password is not looked at.
TEST_F(GatekeepTest, AnEmptyUserStoreIsAnError) {
  USERINFO info{};
  EXPECT_EQ(CheckGatekeepLogin(users, "admin", "x", &info).result, kLoginError);
}

}  // namespace
}  // namespace dvr::gatekeep
