// The current account: rights, camera flags, the default user and logout.
#include "common/config/tests/config_fixture.h"
#include "common/config/user_store.h"

using namespace dvr::config;

namespace {

// Builds a record with the password in the older scrambled form. The rights text may carry commas
// of its own, so "11111110FFFFFFFF,0" also supplies the fourth field.
std::string Record(std::string_view name, std::string_view password, std::string_view rights) {
  return std::string(name) + "," + ScramblePassword(password) + "," + std::string(rights);
}

// Asks for all 32 flags whatever the channel count, so a camera wrongly allowed beyond the
// channels shows up in the result.
std::vector<int> AllowedCameras(const CConfigStore& store) {
  int32_t flags[32];
  store.GetCameraFlags(flags, 32);
  std::vector<int> cameras;
  for (int i = 0; i < 32; ++i)
    if (flags[i]) cameras.push_back(i);
  return cameras;
}

// The end is not included: Range(0, 4) is 0, 1, 2, 3, and equal bounds give an empty list.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

}  // namespace

TEST(ParseRights, FlagsLevelAndMask) {
  // Traced: the flags 0100000 grant only the search position, the eighth character 1 is the level
  // and 000F is the mask.
  UserRights r = ParseRights("01000001000F,0,0");
  EXPECT_TRUE(r.rights[POS_SEARCH]);
  EXPECT_FALSE(r.rights[POS_SETUP]);
  EXPECT_EQ(r.level, LEVEL_USER);
  EXPECT_EQ(r.cameraMask, 0x000Fu);
  EXPECT_EQ(ParseRights("00010002FFFFFFFF").cameraMask, 0xFFFFFFFFu);
  EXPECT_EQ(ParseRights("0001000210000").cameraMask, 0x10000u);  // %04X of a mask of 65536
  EXPECT_EQ(ParseRights("00010002").cameraMask, std::nullopt);
  EXPECT_EQ(ParseRights("00010002F").cameraMask, std::nullopt);  // fewer than 4 digits
  EXPECT_EQ(ParseRights("1111111").level, LEVEL_VISITOR);        // no level is no administrator
  EXPECT_EQ(ParseRights("1111111x").level, LEVEL_VISITOR);
  UserRights admin;
  for (bool& right : admin.rights) right = true;
  // The level is still 0 from the struct's initialiser, so the text is seven ones, a 0 and the
  // mask padded to eight digits.
  EXPECT_EQ(FormatRights(admin, 0xF), "111111100000000F");
}

// An empty password still counts as a field, so "eve,,11111110" has the three that are required,
// while "only,two" is refused. Extra fields that are absent read as 0.
TEST(ParseUserRecord, FieldsAndRoundTrip) {
  auto r = ParseUserRecord("bob,xyz,0100000100FF,30,5");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "bob");
  EXPECT_EQ(r->storedPassword, "xyz");
  EXPECT_EQ(r->rights, "0100000100FF");
  EXPECT_EQ(r->extra1, 30);
  EXPECT_EQ(r->extra2, 5);
  EXPECT_EQ(FormatUserRecord(*r), "bob,xyz,0100000100FF,30,5");
  auto empty = ParseUserRecord("eve,,11111110");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->storedPassword, "");
  EXPECT_EQ(empty->extra1, 0);
  EXPECT_FALSE(ParseUserRecord("only,two"));
}

// The two query lists run in parallel: expect[q] is the answer to rightsQueries[q], so both must
// have the same length.
struct AccountCase {
  const char* rights;
  int channels;
  std::vector<int> cameras;
  std::vector<std::pair<int, int>> rightsQueries;  // {bits, all} -> expected in `expect`
  std::vector<int> expect;
};

TEST_F(ConfigTest, AccountRightsAndCamerasPerRecord) {
  // At level 0 the full mask allows all 32 cameras although there are 16 channels; at level 2 the
  // same mask is cut to the first 16. Query 6 is RIGHT_SEARCH plus RIGHT_SETUP: with only search
  // granted, asking for all of them gives 0 and asking for any gives 1. The flag in "00010002" is
  // remote login, which has no bit in 63, so even the any query gives 0.
  const AccountCase cases[] = {
      {"11111110FFFFFFFF,0", 16, Range(0, 32), {{63, 1}, {RIGHT_EXIT, 1}}, {1, 1}},
      {"00010002FFFFFFFF,0", 16, Range(0, 16), {{4, 0}, {63, 0}}, {0, 0}},
      {"01000001000F", 16, Range(0, 4), {{6, 1}, {6, 0}, {RIGHT_SEARCH, 1}}, {0, 1, 1}},
      {"01000001000F,0,0", 16, Range(0, 4), {{6, 1}, {6, 0}}, {0, 1}},
      {"00000012", 16, {}, {{63, 0}, {RIGHT_CONTROL, 1}}, {1, 1}},  // no mask: no cameras
  };
  Load("[System]\n");
  for (const AccountCase& c : cases) {
    // Start from the administrator each time: nothing may carry over.
    store.SetUserRecord(true, Record("admin", "pw", "11111110FFFFFFFF"), c.channels);
    store.SetUserRecord(true, Record("op", "pw", c.rights), c.channels);
    EXPECT_EQ(AllowedCameras(store), c.cameras) << c.rights;
    for (size_t q = 0; q < c.rightsQueries.size(); ++q)
      EXPECT_EQ(store.HasRights(c.rightsQueries[q].first, c.rightsQueries[q].second != 0),
                c.expect[q])
          << c.rights << " query " << q;
    std::string name;
    // The return value is the length of the name, 2 for "op", and 0 when nobody is logged in.
    EXPECT_EQ(store.GetUserName(name), 2);
    EXPECT_EQ(name, "op");
  }
  store.SetUserRecord(true, Record("op", "pw", "00000012"), 16);
  EXPECT_EQ(store.GetCameraMask(), 0u);
}

TEST_F(ConfigTest, NoAccountBeforeTheFirstUse) {
  Load("[System]\n");
  EXPECT_EQ(store.HasRights(63, false), 0);
  EXPECT_EQ(store.GetCameraMask(), 0u);
  std::string name = "x";
  EXPECT_EQ(store.GetUserName(name), 0);
}

TEST_F(ConfigTest, LogoutAppliesTheDefaultUserOrNobody) {
  Load("[System]\n");
  UserStore users = UserStore::ForAllUser(0);
  // The guest is record 1 and the second argument makes it the default user. The table goes to the
  // current user's hive, which is the one consulted when the file sets no AllUser.
  ASSERT_TRUE(users.WriteTable({Record("admin", "pw", "11111110FFFFFFFF,0"),
                                Record("guest", "gg", "00010002FFFFFFFF,0")},
                               1));
  store.SetUserRecord(true, Record("admin", "pw", "11111110FFFFFFFF,0"), 16);
  store.SetUserRecord(false, "", 16);  // logout
  std::string name;
  store.GetUserName(name);
  EXPECT_EQ(name, "guest");
  EXPECT_EQ(store.HasRights(RIGHT_EXIT, true), 0);
  EXPECT_EQ(AllowedCameras(store), Range(0, 16));

  // Without a default user a logout leaves nobody logged in.
  ASSERT_TRUE(users.WriteTable({Record("admin", "pw", "11111110FFFFFFFF,0")}, std::nullopt));
  store.SetUserRecord(true, Record("admin", "pw", "11111110FFFFFFFF,0"), 16);
  store.SetUserRecord(false, "", 16);
  EXPECT_EQ(store.GetUserName(name), 0);
  EXPECT_EQ(store.HasRights(63, false), 0);
  EXPECT_TRUE(AllowedCameras(store).empty());
  EXPECT_EQ(store.GetCameraMask(), 0u);
}

TEST_F(ConfigTest, UserStoreRootFollowsAllUser) {
  // Any non-zero AllUser is the machine-wide store, as in every other program.
  Load("[SYSTEM]\nAllUser=2\n");
  // Each hive gets a different account name, so the name that comes back tells which hive was
  // read.
  ASSERT_TRUE(UserStore(win::Hive::LocalMachine).WriteTable({Record("m", "p", "11111110")}, 0));
  ASSERT_TRUE(UserStore(win::Hive::CurrentUser).WriteTable({Record("u", "p", "11111110")}, 0));
  // Only the start of the record is compared, because WriteTable replaces the password field with
  // its protected form.
  EXPECT_EQ(store.GetDefaultUserRecord().substr(0, 2), "m,");
  Load("[SYSTEM]\nAllUser=0\n");
  EXPECT_EQ(store.GetDefaultUserRecord().substr(0, 2), "u,");
}
