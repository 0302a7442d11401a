// The login rules and the user store's writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/config/login.h"
#include "common/config/protected_text.h"
#include "common/config/user_store.h"
#include "platform/win/tests/temp_root.h"

using namespace dvr::config;

// Four accounts in the current user's hive, with the second, guest, as the default user. The
// passwords are handed over scrambled, and WriteTable stores them in the protected form.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(users.WriteTable({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0",
                                  "guest," + ScramblePassword("visit") + ",00010002FFFFFFFF,0",
                                  "twin," + ScramblePassword("first") + ",11111110,0",
                                  "twin," + ScramblePassword("second") + ",11111110,0"},
                                 1));
  }
  TempRoot root;
  // Declared after the root, so the temporary folder exists before the store is used and outlives
  // it.
  UserStore users{win::Hive::CurrentUser};
};

// Result 0 means the input was refused for its length before any account was looked up, 2 that no
// account matched, and 1 a login. The limit is 10 characters for both the ID and the password.
TEST_F(LoginTest, Rules) {
  struct Case {
    const char* id;
    const char* password;
    int result;
    LoginText text;
  } cases[] = {
      {"admin", "Secret1", 1, TEXT_NONE},
      {"admin", "sECRET1", 1, TEXT_NONE},  // the password ignores letter case
      {"Admin", "Secret1", 2, TEXT_NO_SUCH_USER},  // the ID does not
      {"admin", "Secret2", 2, TEXT_WRONG_PASSWORD},
      {"nobody", "x", 2, TEXT_NO_SUCH_USER},
      {"", "x", 0, TEXT_EMPTY_ID},
      {"admin", "", 0, TEXT_EMPTY_PASSWORD},
      {"abcdefghijk", "x", 0, TEXT_ID_TOO_LONG},
      {"abcdefghij", "x", 2, TEXT_NO_SUCH_USER},  // 10 characters are accepted
      {"admin", "12345678901", 0, TEXT_PASSWORD_TOO_LONG},
      {"twin", "first", 2, TEXT_WRONG_PASSWORD},  // the last record of a name decides
      {"twin", "second", 1, TEXT_NONE},
  };
  for (const Case& c : cases) {
    LoginOutcome out = CheckLogin(users, c.id, c.password);
    EXPECT_EQ(out.result, c.result) << c.id << "/" << c.password;
    EXPECT_EQ(out.text, c.text) << c.id << "/" << c.password;
  }
  // A successful login also hands back the text of the matching record.
  EXPECT_EQ(CheckLogin(users, "admin", "Secret1").record.substr(0, 6), "admin,");
}

TEST_F(LoginTest, EmptyStoreKnowsNobody) {
  // SetUp filled only the current user's hive, so the machine-wide store is still empty.
  UserStore machine(win::Hive::LocalMachine);
  EXPECT_EQ(machine.TotalUser(), 0);
  EXPECT_EQ(CheckLogin(machine, "admin", "Secret1").text, TEXT_NO_SUCH_USER);
  EXPECT_EQ(machine.DefaultUserRecord(), "");
}

TEST_F(LoginTest, AddAndRemoveKeepTheTableAndTheDefaultUser) {
  UserRecord bob{"bob", ScramblePassword("pw"), "0100000100000003", 0, 0};
  EXPECT_TRUE(users.AddUser(bob));
  EXPECT_FALSE(users.AddUser(bob));  // the name is taken
  // A space or a slash in a name is refused, and the count below shows that the failed calls added
  // nothing.
  EXPECT_FALSE(users.AddUser({"bad name", "", "11111110", 0, 0}));
  EXPECT_FALSE(users.AddUser({"x/y", "", "11111110", 0, 0}));
  EXPECT_EQ(users.TotalUser(), 5);
  const auto stored = ParseUserRecord(users.Record(4).value_or(""));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, "bob");
  EXPECT_EQ(stored->rights, "0100000100000003");
  // The record was passed in scrambled, and AddUser converted it before storing.
  EXPECT_TRUE(IsProtectedForm(stored->storedPassword));
  EXPECT_EQ(RevealPassword(stored->storedPassword), "pw");

  // Removing index 0 moves the later records down by one, so the default user must change from 1
  // to 0 to go on meaning guest.
  ASSERT_TRUE(users.RemoveUser("admin"));
  EXPECT_FALSE(users.RemoveUser("admin"));
  EXPECT_EQ(users.TotalUser(), 4);
  // Four accounts now fill 0 to 3; the value at 4 has to be deleted, or the last record would
  // exist twice.
  EXPECT_EQ(users.Record(4), std::nullopt);  // no stale copy is left
  EXPECT_EQ(users.DefaultUser(), "0");       // still the guest
  EXPECT_EQ(users.DefaultUserRecord().substr(0, 6), "guest,");
  ASSERT_TRUE(users.RemoveUser("guest"));
  // Removing the default user itself leaves none, rather than passing the role to whichever record
  // takes its index.
  EXPECT_EQ(users.DefaultUser(), std::nullopt);
  EXPECT_EQ(CheckLogin(users, "bob", "PW").result, 1);
}

TEST_F(LoginTest, ScrambledRecordsStillLogInAndAreProtectedOnTheNextWrite) {
  // Written by an older version: the password under the system scramble.
  auto key = win::RegKey::Open(win::Hive::CurrentUser, kUserKeyPath);
  ASSERT_TRUE(key);
  const std::string legacy = "old," + ScramblePassword("former") + ",11111110FFFFFFFF,0,0";
  // The value is set directly in the key because the store's own writers would protect the
  // password. The records so far fill 0 to 3, so this one is 4, and TotalUser must be raised to 5
  // to include it.
  ASSERT_TRUE(key->SetString("4", legacy));
  ASSERT_TRUE(key->SetString("TotalUser", "5"));
  EXPECT_EQ(CheckLogin(users, "old", "former").result, 1);

  // A change to one account rewrites the whole table, which converts the records of all the others
  // as well.
  ASSERT_TRUE(users.RemoveUser("guest"));
  for (const StoredUser& u : users.ReadAll()) {
    EXPECT_TRUE(IsProtectedForm(u.record.storedPassword)) << u.text;
    EXPECT_EQ(u.text.find(ScramblePassword("former")), std::string::npos);
  }
  EXPECT_EQ(CheckLogin(users, "old", "former").result, 1);
  EXPECT_EQ(CheckLogin(users, "admin", "Secret1").result, 1);
  EXPECT_EQ(CheckLogin(users, "old", "Former").result, 1);  // the dialog ignores letter case
}

TEST_F(LoginTest, PasswordUnderAnotherMachinesKeyLogsNobodyIn) {
  const std::string copied = users.Record(0).value_or("");
  ASSERT_NE(copied.find("PROT1:"), std::string::npos);
  // Without the key file the protected text no longer decrypts. The account is still found by
  // name, so the answer is a wrong password and not an unknown user.
  std::filesystem::remove(root.path() / "secrets" / "machine.key");
  EXPECT_EQ(CheckLogin(users, "admin", "Secret1").text, TEXT_WRONG_PASSWORD);
  // The name and its comma take 6 characters, so the password field runs from there to the next
  // comma.
  EXPECT_EQ(RevealPassword(copied.substr(6, copied.find(',', 6) - 6)), std::nullopt);
}

TEST_F(LoginTest, AHiveAnotherUserPutInPlaceLogsNobodyIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the hive's owner needs root";
  // Another user's copy of the hive, with an administrator of their own.
  const auto hive = win::HiveFile(win::Hive::CurrentUser);
  // The table is written normally first, so its content is valid and only the owner changed below
  // can cause the refusal.
  ASSERT_TRUE(users.WriteTable({"admin," + ScramblePassword("mine") + ",11111110FFFFFFFF,0,0"}, 0));
  ASSERT_EQ(::chown(hive.c_str(), 65534, 65534), 0);
  ::testing::internal::CaptureStderr();
  // A refused hive reads as an empty store, hence the unknown user instead of a wrong password.
  EXPECT_EQ(CheckLogin(users, "admin", "mine").text, TEXT_NO_SUCH_USER);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(hive.string() + ": refused"),
            std::string::npos);
}

TEST_F(LoginTest, TotalUserIsCutToTheAccountsTheKeyHolds) {
  auto key = win::RegKey::Open(win::Hive::CurrentUser, kUserKeyPath);
  ASSERT_TRUE(key);
  // Index 9 leaves a gap after the records 0 to 3.
  ASSERT_TRUE(key->SetString("9", "late," + ScramblePassword("x") + ",11111110,0,0"));
  struct Case {
    const char* total;
    int want;
  } cases[] = {{"2000000000", 10}, {"10", 10}, {"9", 4}, {"2", 2}, {"0", 0}, {"-3", 0}, {"x", 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(key->SetString("TotalUser", c.total));
    EXPECT_EQ(users.TotalUser(), c.want) << c.total;
  }
  // The loop ended with an unreadable count, so a large one is set again before reading.
  ASSERT_TRUE(key->SetString("TotalUser", "2000000000"));
  // ReadAll skips the gap: indexes 0 to 3 and 9 make five accounts, though TotalUser says 10.
  EXPECT_EQ(users.ReadAll().size(), 5u);
  EXPECT_EQ(CheckLogin(users, "late", "x").result, 1);
}

TEST(Scramble, KeepsTheLengthAndRoundTrips) {
  TempRoot root;
  // The samples include an empty text and one holding the comma that separates the fields of a
  // record.
  for (std::string text : {"", "a", "secret", "Mixed Case 10", "x,y;z"}) {
    std::string s = ScramblePassword(text);
    EXPECT_EQ(s.size(), text.size());
    EXPECT_EQ(UnscramblePassword(s), text);
  }
}
