// The remote-setup port: who is served, the framing of uploads (split,
// stalled, oversized), the configuration copy without its secrets and the
// install with its backup, the user table without passwords and the change
// log of an import.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/config/protected_text.h"
#include "common/config/user_password.h"
#include "common/config/user_store.h"
#include "common/eventlog/log_reader.h"
#include "common/records/program_records.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/user_table.h"

using namespace rgate;
using rgate::testing::FakeRecorder;
using namespace std::chrono_literals;

namespace {

// Copies the number's bytes as they lie in memory, which is low byte first on a little-endian
// machine: `Le32(9)` gives 09 00 00 00.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Uploads are checked from two sides: the files on disk, and the messages that `recorder_`
// collects. Imports run on the server's threads, so the tests wait for a message before they look
// at the files.
class SetupPortTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(recorder_.valid());
    // The protected text is kept because later tests look for exactly these bytes, both in the
    // copy sent out and in the file after an upload.
    rasStored_ = dvr::config::ProtectText("dial-secret");
    ASSERT_FALSE(rasStored_.empty());
    installed_ = rgate::testing::BasicConfig("RasPwd=" + rasStored_ + "\nLOGPW=\nSet1=\n");
    WriteConfig(installed_);
    WriteStandardUsers();
    FrameOptions options;
    // A short limit for the data of an upload, so that the stalled one is given up after 600 ms
    // and the test need not wait long.
    options.setupDataDeadlineMs = 600;
    StartServer(options);
  }
  std::filesystem::path ConfigPath() { return win::WindowsDirectory() / "halvane.dat"; }
  // A file that cannot be read gives an empty string, which differs from `installed_` and so fails
  // the comparisons.
  std::string Installed() { return win::ReadWholeFile(ConfigPath()).value_or(""); }
  // Nothing is sent to log in here: this port goes by the rights of the main-port logins from the
  // same address, so a test keeps a `LogIn` client alive beside it.
  std::unique_ptr<TestClient> Setup(const char* address = "127.0.0.1") {
    return std::make_unique<TestClient>(frame().SetupPort(), address);
  }
  // A reply "AA"/"EE" with its ten digits and data.
  std::optional<std::string> ReadFile(TestClient& c, const char* code) {
    // Two letters and ten decimal digits make the 12 bytes: "EE0000000700" announces 700 bytes of
    // data. Another code or a short read gives `nullopt`.
    auto head = c.Read(12);
    if (!head || head->substr(0, 2) != code) return std::nullopt;
    return c.Read(static_cast<size_t>(std::stoul(head->substr(2))));
  }
  std::vector<dvr::eventlog::tagLOGRECORD> ChangeLog() {
    auto content = dvr::eventlog::ReadLogFile(win::ToNativePath("C:\\SettingLog.dat"));
    // The check for an empty list must come first, since the return below steps over the first
    // block. A missing log counts as one without changes.
    if (!content || content->blocks.empty()) return {};
    return {content->blocks.begin() + 1, content->blocks.end()};
  }

  FakeRecorder recorder_;
  std::string rasStored_;
  std::string installed_;
};

TEST_F(SetupPortTest, OnlyAnAdministratorsAddressIsServed) {
  auto nobody = Setup();
  ASSERT_TRUE(nobody->Send("NT12345"));
  EXPECT_EQ(nobody->Read(2), "ST");  // the keep-alive needs no login
  ASSERT_TRUE(nobody->Send("CC"));
  EXPECT_TRUE(nobody->ClosedWithoutData());

  auto guest = LogIn("guest", "visit");
  auto visitor = Setup();
  // A well-formed upload, as "[System]\n" is 9 bytes long, so the refusal comes from the visitor's
  // rights and not from the framing.
  ASSERT_TRUE(visitor->Send("AA" + Le32(9) + "[System]\n"));
  EXPECT_TRUE(visitor->ClosedWithoutData());
  EXPECT_EQ(Installed(), installed_);

  // An administrator beside the visitor at one address does not lend the
  // visitor the right.
  auto admin = LogIn("admin", "Secret1");
  auto mixed = Setup();
  ASSERT_TRUE(mixed->Send("CC"));
  EXPECT_TRUE(mixed->ClosedWithoutData());
  guest.reset();
  // The server learns of the closed connection only some time after `reset`, so the test pumps
  // until the guest no longer lowers the rights common to this address.
  ASSERT_TRUE(rgate::testing::PumpUntil([&] { return frame().CommonRights("127.0.0.1").admin; }));
  auto served = Setup();
  ASSERT_TRUE(served->Send("CC"));
  EXPECT_TRUE(ReadFile(*served, "AA"));
}

TEST_F(SetupPortTest, TheConfigurationCopyHasItsSecretsBlank) {
  auto admin = LogIn("admin", "Secret1");
  auto c = Setup();
  ASSERT_TRUE(c->Send("NT12345CC"));  // two frames in one read
  EXPECT_EQ(c->Read(2), "ST");
  const auto copy = ReadFile(*c, "AA");
  ASSERT_TRUE(copy);
  // The key must stay with an empty value: the stored text is gone from the copy, yet "RasPwd=" is
  // still there for an editor to send back.
  EXPECT_EQ(copy->find(rasStored_), std::string::npos);
  EXPECT_NE(copy->find("RasPwd=\n"), std::string::npos);
  EXPECT_NE(copy->find("CAMERA_NAME=Front door"), std::string::npos);
}

TEST_F(SetupPortTest, AnUploadSplitInSegmentsInstallsOnceWithABackup) {
  auto admin = LogIn("admin", "Secret1");
  std::string upload = rgate::testing::BasicConfig("RasPwd=\nLOGPW=db-secret\n");
  // The new name has a trailing blank to make it ten characters like the old one. The declared
  // size is taken from the finished text afterwards.
  upload.replace(upload.find("Front door"), 10, "Back gate ");
  auto c = Setup();
  // The header declares the whole size but only 40 bytes follow. The rest comes 150 ms later, well
  // within the 600 ms limit, so the server has to join the two parts.
  ASSERT_TRUE(c->Send("AA" + Le32(static_cast<uint32_t>(upload.size())) + upload.substr(0, 40)));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(c->Send(upload.substr(40)));
  // The restart request is the second message, so waiting for two means the install has got that
  // far before the file is read.
  ASSERT_TRUE(rgate::testing::PumpUntil([&] { return recorder_.Posts().size() >= 2; }));
  const auto posts = recorder_.Posts();
  EXPECT_EQ(posts[0].message, dvr::records::WM_SAVE_LAYOUT);
  EXPECT_EQ(posts[1], (FakeRecorder::Posted{dvr::records::WM_REQUEST_RESTART, 1, 0}));

  const std::string now = Installed();
  EXPECT_NE(now.find("CAMERA_NAME=Back gate"), std::string::npos);
  EXPECT_NE(now.find("RasPwd=" + rasStored_), std::string::npos);  // blank kept the installed one
  EXPECT_EQ(now.find("db-secret"), std::string::npos);             // set: stored protected
  EXPECT_NE(now.find("LOGPW=PROT1:"), std::string::npos);
  // The backup must equal the former file byte for byte, and the new file may be read and written
  // by its owner only.
  EXPECT_EQ(win::ReadWholeFile(win::WindowsDirectory() / "halvane.bak"), installed_);
  struct stat st{};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SetupPortTest, UploadsThatCannotBeWholeInstallNothing) {
  auto admin = LogIn("admin", "Secret1");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string text = rgate::testing::BasicConfig();
  // The sizes sit just past the limits: 256 * 1024 + 1 is one byte above the cap, and 4 + 231 is
  // one byte short of a count field and one 232-byte entry. The last three cases send only the
  // six-byte header, so the declared size is all the server has to judge by.
  const Case cases[] = {
      {"stalled half way", "AA" + Le32(static_cast<uint32_t>(text.size())) + text.substr(0, 30)},
      {"declared 0xFFFFFFFF", "AA" + Le32(0xFFFFFFFFu) + text},
      {"above the cap", "AA" + Le32(256 * 1024 + 1)},
      {"user file of no whole entry", "EE" + Le32(4 + 231)},
      {"user file of 102 entries", "EE" + Le32(4 + 232 * 102)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a connection of its own because the server closes it.
    auto client = Setup();
    ASSERT_TRUE(client->Send(c.bytes));
    EXPECT_TRUE(client->ClosedWithoutData());
  }
  // A file the reader would not take is refused whole.
  auto client = Setup();
  // The zero byte is added as a separate string, since a literal converted to `std::string` would
  // end at it.
  const std::string binary = "[System]\nRemoteNetUse=1\n" + std::string(1, '\0') + "x\n";
  ASSERT_TRUE(client->Send("AA" + Le32(static_cast<uint32_t>(binary.size())) + binary));
  // This upload is framed correctly, so the connection stays open. The echo is answered after the
  // upload has been dealt with, which makes the checks of the unchanged file below meaningful.
  ASSERT_TRUE(client->Send("NT12345"));
  EXPECT_EQ(client->Read(2), "ST");
  EXPECT_EQ(Installed(), installed_);
  EXPECT_TRUE(recorder_.Posts().empty());
}

TEST_F(SetupPortTest, TheUserTableTravelsWithoutPasswordsAndImportsAreLogged) {
  // Three accounts in place of the standard four, so the exported table is 4 + 3 * 232 = 700
  // bytes, the size expected in the reply.
  WriteUsers({"admin," + dvr::config::ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
              "guest," + dvr::config::ScramblePassword("visit") + ",0001000200000003,0,0",
              "local," + dvr::config::ScramblePassword("here") + ",1110111000000000,0,0"});
  auto admin = LogIn("admin", "Secret1");
  auto c = Setup();
  ASSERT_TRUE(c->Send("DD"));
  auto head = c->Read(12);
  ASSERT_EQ(head, "EE0000000700");
  auto file = c->Read(700);
  ASSERT_TRUE(file);
  auto entries = ParseUserFile(*file);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  for (const tagUSERENTRY& e : *entries) EXPECT_EQ(e.password[0], '\0');
  // The guest's record ends in the mask 00000003: bits 0 and 1 are set, so cameras 0 and 1 are
  // allowed and camera 2 is not.
  EXPECT_EQ((*entries)[1].level, 2);
  EXPECT_EQ((*entries)[1].cameras[1], 1);
  EXPECT_EQ((*entries)[1].cameras[2], 0);
  EXPECT_FALSE(std::filesystem::exists(win::WindowsDirectory() / "usertemp.tmp"));

  // The same table back: nothing changes, nothing is logged, the passwords stay.
  ASSERT_TRUE(c->Send("EE" + Le32(700) + *file));
  ASSERT_TRUE(rgate::testing::PumpUntil([&] { return !recorder_.Posts().empty(); }));
  EXPECT_EQ(recorder_.Posts()[0], (FakeRecorder::Posted{dvr::records::WM_LOGIN_PROMPT, 1, 0}));
  EXPECT_TRUE(ChangeLog().empty());

  // Drop "guest", add "night" with a password.
  std::vector<tagUSERENTRY> next = {(*entries)[0], (*entries)[2], (*entries)[2]};
  std::strcpy(next[2].name, "night");
  std::strcpy(next[2].password, "dark1");
  const std::string table = BuildUserFile(next);
  ASSERT_TRUE(c->Send("EE" + Le32(static_cast<uint32_t>(table.size())) + table));
  // The first import already left one message, so the second one is finished when there are two.
  ASSERT_TRUE(rgate::testing::PumpUntil([&] { return recorder_.Posts().size() >= 2; }));
  const auto log = ChangeLog();
  // One record for each change, the removal before the addition; "admin" and "local" are unchanged
  // and leave none.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].subKind, 3);
  EXPECT_EQ(log[0].typeCode, 201);
  EXPECT_STREQ(log[0].text, "guest, Guest, X, X, X, X, X, X, O, X, X");
  EXPECT_STREQ(log[0].source, "127.0.0.1");
  EXPECT_EQ(log[1].subKind, 1);
  EXPECT_STREQ(log[1].text, "night, Admin, X, O, O, O, O, O, X, X, O");

  const auto users = dvr::config::UserStore(win::Hive::CurrentUser).ReadAll();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].record.name, "admin");
  // The table came with a blank password for "admin", so the old one must still be readable, while
  // "night" has the one it was sent with.
  EXPECT_EQ(dvr::config::RevealPassword(users[0].record.storedPassword), "Secret1");
  EXPECT_EQ(users[2].record.name, "night");
  EXPECT_EQ(dvr::config::RevealPassword(users[2].record.storedPassword), "dark1");
}

TEST_F(SetupPortTest, UserTablesTheStoreMustNotTakeAreRefused) {
  auto admin = LogIn("admin", "Secret1");
  auto c = Setup();
  ASSERT_TRUE(c->Send("DD"));
  auto head = c->Read(12);
  ASSERT_TRUE(head);
  auto entries = ParseUserFile(*c->Read(std::stoul(head->substr(2))));
  ASSERT_TRUE(entries);
  const auto before = dvr::config::UserStore(win::Hive::CurrentUser).ReadAll();

  // Each table is the exported one with a single thing wrong, so a refusal can have only that
  // cause: "admin" missing, a comma in a name, a name used twice, a new user without a password, a
  // flag other than 0 or 1.
  auto noAdmin = *entries;
  noAdmin.erase(noAdmin.begin());
  auto comma = *entries;
  // Records are stored as comma-separated text, so a comma in the name would shift all fields
  // after it.
  std::strcpy(comma[1].name, "gu,est");
  auto twice = *entries;
  std::strcpy(twice[1].name, "admin");
  auto newWithoutPassword = *entries;
  // The exported password is blank and the store has no "fresh" to keep one from, so the account
  // would have none.
  std::strcpy(newWithoutPassword[1].name, "fresh");
  auto badFlag = *entries;
  badFlag[0].rights[2] = 7;
  for (const auto& table : {noAdmin, comma, twice, newWithoutPassword, badFlag}) {
    const std::string bytes = BuildUserFile(table);
    ASSERT_TRUE(c->Send("EE" + Le32(static_cast<uint32_t>(bytes.size())) + bytes));
  }
  // A refused table also posts a message and leaves the connection open; five messages therefore
  // mean that all five were handled before the store is compared.
  ASSERT_TRUE(rgate::testing::PumpUntil([&] { return recorder_.Posts().size() >= 5; }));
  const auto after = dvr::config::UserStore(win::Hive::CurrentUser).ReadAll();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].text, before[i].text);
  EXPECT_TRUE(ChangeLog().empty());
}

}  // namespace
