// The first accounts: what a fresh store gets, what a store with accounts
// keeps, the administrator login and the passwords a record cannot hold.
#include <gtest/gtest.h>

#include <fstream>

#include "common/config/config_file.h"
#include "common/config/first_accounts.h"
#include "platform/win/tests/temp_root.h"

using namespace dvr::config;

namespace {

class FirstAccountsTest : public ::testing::Test {
 protected:
  std::string Rights(int index) const {
    return ParseUserRecord(users.Record(index).value_or("")).value_or(UserRecord{}).rights;
  }
  std::string Name(int index) const {
    return ParseUserRecord(users.Record(index).value_or("")).value_or(UserRecord{}).name;
  }
  TempRoot root;
  UserStore users{win::Hive::CurrentUser};
};

TEST_F(FirstAccountsTest, AFreshStoreGetsTheAdministratorAndTheVisitor) {
  ASSERT_FALSE(HasUsers(users));
  ASSERT_TRUE(CreateDefaultAccounts(users, {"admin", "Secret", "guest", ""}));
  EXPECT_TRUE(HasUsers(users));
  EXPECT_EQ(users.TotalUser(), 2);
  EXPECT_EQ(users.DefaultUser(), "1");
  EXPECT_EQ(Name(0), "admin");
  EXPECT_EQ(Rights(0), "11111110FFFFFFFF");
  EXPECT_EQ(Name(1), "guest");
  EXPECT_EQ(Rights(1), "00010002FFFFFFFF");
  // The stored password is not the typed one, and reads back to it.
  const UserRecord admin = *ParseUserRecord(*users.Record(0));
  EXPECT_EQ(admin.storedPassword.find("Secret"), std::string::npos);
  EXPECT_EQ(RevealPassword(admin.storedPassword), "Secret");
  // The visitor got a random password: nobody logs in with an empty or a
  // guessed one, but it is a valid record.
  EXPECT_EQ(RevealPassword(ParseUserRecord(*users.Record(1))->storedPassword)->size(), 10u);
  EXPECT_EQ(CheckLogin(users, "admin", "sECRET").result, 1);
}

TEST_F(FirstAccountsTest, AStoreWithAccountsKeepsThemAndUpdatesTheAdministratorByName) {
  ASSERT_TRUE(users.WriteTable({"ann," + ProtectPassword("a1") + ",11000001FFFFFFFF,0",
                                "admin," + ProtectPassword("old") + ",00000001FFFFFFFF,0",
                                "bob," + ProtectPassword("b1") + ",01000001FFFFFFFF,0",
                                "guest," + ProtectPassword("g1") + ",00010002FFFFFFFF,0",
                                "carl," + ProtectPassword("c1") + ",01000001FFFFFFFF,0"},
                               3));
  ASSERT_TRUE(CreateDefaultAccounts(users, {"admin", "new", "guest", "other"}));
  EXPECT_EQ(users.TotalUser(), 5);
  EXPECT_EQ(users.DefaultUser(), "3");
  const char* names[] = {"ann", "admin", "bob", "guest", "carl"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Name(i), names[i]) << i;
  EXPECT_EQ(Rights(1), "11111110FFFFFFFF");
  EXPECT_EQ(CheckLogin(users, "admin", "new").result, 1);
  EXPECT_EQ(CheckLogin(users, "guest", "g1").result, 1);  // the visitor kept its password
  EXPECT_EQ(CheckLogin(users, "ann", "a1").result, 1);

  // A second administrator name is added at the end; the visitor is not doubled.
  ASSERT_TRUE(CreateDefaultAccounts(users, {"boss", "pw", "guest", ""}));
  EXPECT_EQ(users.TotalUser(), 6);
  EXPECT_EQ(Name(5), "boss");
}

TEST_F(FirstAccountsTest, OnlyALevelZeroAccountPassesTheAdministratorLogin) {
  ASSERT_TRUE(users.WriteTable({"admin," + ProtectPassword("Secret") + ",11111110FFFFFFFF,0",
                                "clerk," + ProtectPassword("right") + ",11111111FFFFFFFF,0"},
                               std::nullopt));
  struct Case {
    const char* id;
    const char* password;
    int result;
  } cases[] = {
      {"admin", "Secret", 1}, {"admin", "sECRET", 1}, {"Admin", "Secret", 2},
      {"admin", "wrong", 2},  {"clerk", "right", 2},  {"", "x", 0},
      {"admin", "", 0},       {"abcdefghijk", "x", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckAdminLogin(users, c.id, c.password).result, c.result) << c.id << "/" << c.password;
}

TEST_F(FirstAccountsTest, APasswordWhoseScrambleBreaksARecordIsRefused) {
  EXPECT_TRUE(ScramblesCleanly("+abc"));  // under the default key
  // Key 1, base 1: no mask, and '+' at an even place becomes ','.
  std::ofstream(ConfigFilePath()) << "[SYSTEM]\nScrambleKey=1\nScrambleBase=1\n";
  EXPECT_FALSE(ScramblesCleanly("+abc"));
  EXPECT_FALSE(CreateDefaultAccounts(users, {"admin", "+abc", "guest", ""}));
  EXPECT_EQ(users.TotalUser(), 0);
  EXPECT_TRUE(CreateDefaultAccounts(users, {"admin", "abc", "guest", ""}));
}

}  // namespace
