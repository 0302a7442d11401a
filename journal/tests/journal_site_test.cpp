// The event viewer's hand-off at a central station over a registry fixture:
// the site profiles (deleted and empty profiles skipped, ProfileMax the last
// one looked at, names and keys compared exactly, the scrambled Info split),
// the REMOTECLIP record and the start of a stand-in remote player, also from
// a double click in the window.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <fstream>
#include <thread>

#include "common/shell/tests/qt_test_app.h"
#include "common/shell/window_picture.h"
#include "journal/main_frame.h"
#include "journal/remote_clip.h"
#include "journal/site_profiles.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using dvr::eventlog::FieldText;
using dvr::eventlog::MakeLogHeader;
using dvr::eventlog::MakeLogRecord;
using dvr::eventlog::tagLOGRECORD;
using win::Hive;
using win::RegKey;

// The fixture writes recorder profiles and their sites into a registry below a temporary root, and
// the tests read them back through CSiteProfiles::FindSite and HandOffToRemoteClip. Control runs
// from a log record's site name and key, through the matching profile and its site, to the values
// left under kRemoteClipKey and a shell script standing in for the player. SetUp must run first in
// each fixture test, as the lookups depend on its counts and on the decoy sites with other
// addresses.
constexpr const char* kProfiles = "SOFTWARE\\Quillon\\Profile";

std::string Scrambled(std::string_view text) { return dvr::ScrambleText(kProfileInfoKey, text); }

// The default mask 0x14 has bits 2 and 4 set, so the lowest camera index is 2, which the hand-off
// test expects as CHAN. The texts are copied without a terminator, so they must be shorter than
// their fields and rely on the rest of the record being zero.
tagLOGRECORD SiteRecord(std::string_view profile, std::string_view siteKey, uint32_t mask = 0x14) {
  tagLOGRECORD record =
      MakeLogRecord(105, mask, 0, win::MakeSystemTime(2007, 6, 20, 15, 48, 18), 0, "Video loss");
  std::memcpy(record.source, "10.0.0.2", 8);
  std::memcpy(record.site, profile.data(), profile.size());
  std::memcpy(record.siteKey, siteKey.data(), siteKey.size());
  return record;
}

class SiteProfiles : public win::testing::TempRootTest {
 protected:
  // ProfileMax is 3 while profiles 0 to 4 exist, so profile 4 can only be found once a test raises
  // that value. The addresses differ from site to site, so a match in the wrong profile shows up
  // as a wrong address.
  void SetUp() override {
    const auto store = RegKey::Create(Hive::LocalMachine, kProfiles);
    store->SetDword("ProfileCount", 4);
    store->SetDword("ProfileMax", 3);
    // Same name and same K1 key as profile 3 but marked deleted, so a lookup that ignored the mark
    // would return 10.9.9.9.
    Profile(0, Scrambled("ann,old"))->SetDword("Deleted", 1);
    Site(0, 0, "K1", "10.9.9.9");
    Profile(1, "");
    // 25 characters without a comma are too long for a name, so this profile has a site but no
    // usable login.
    Profile(2, Scrambled(std::string(25, 'z')));
    Site(2, 0, "K1", "10.8.8.8");
    // Profile() has already written a SiteCount of 1; it is replaced by 2 here so that Site1, the
    // dial-up one, is within the count.
    Profile(3, Scrambled("ann,secret"))->SetDword("SiteCount", 2);
    // A RasUser is stored although no Method is set, to show that the lookup leaves it out for
    // such a site.
    Site(3, 0, "K0", "10.0.0.1")->SetString("RasUser", "dial");
    const auto dialUp = Site(3, 1, "K1", "10.0.0.2");
    dialUp->SetDword("Method", 1);
    dialUp->SetDword("Port3", 9000);
    dialUp->SetString("RasUser", "dial");
    dialUp->SetString("RasPassword", "word");
    Profile(4, Scrambled("zed,pw"));
    Site(4, 0, "K0", "10.7.7.7");
  }
  // Returns the open key so that the caller can add or replace values, such as Deleted or a larger
  // SiteCount.
  std::optional<RegKey> Profile(int n, const std::string& info) {
    const auto key = RegKey::Create(Hive::LocalMachine, std::string(kProfiles) + "\\" + std::to_string(n));
    key->SetString("Info", info);
    key->SetDword("SiteCount", 1);
    return key;
  }
  std::optional<RegKey> Site(int profile, int site, std::string_view key, std::string_view address) {
    const auto k = RegKey::Create(Hive::LocalMachine, std::string(kProfiles) + "\\" + std::to_string(profile) +
                                                          "\\Site" + std::to_string(site));
    k->SetString("Key", key);
    k->SetString("Address", address);
    return k;
  }
  // Tells a missing key, "no key", from a missing value, "-", so a test can show that a refused
  // hand-off did not even create the key.
  std::string RemoteClipValue(std::string_view name) const {
    const auto key = RegKey::Open(Hive::LocalMachine, kRemoteClipKey);
    return key ? key->GetString(name).value_or("-") : "no key";
  }
};

TEST(SplitProfileInfo, NameAndPasswordEachBelowTwentyCharacters) {
  struct Case {
    std::string text;
    bool ok;
    const char *name, *password;
  };
  // Only the first comma separates, so "ann,pw,more" gives the password "pw,more". The name must
  // not be empty, the password may be, and each holds at most 19 characters: 19 pass and 20 fail.
  for (const Case& c : std::vector<Case>{
           {"ann,pw", true, "ann", "pw"},
           {"ann", true, "ann", ""},
           {"ann,pw,more", true, "ann", "pw,more"},
           {",pw", false, "", ""},
           {std::string(19, 'n') + ",pw", true, "nnnnnnnnnnnnnnnnnnn", "pw"},
           {std::string(20, 'n') + ",pw", false, "", ""},
           {"ann," + std::string(20, 'p'), false, "", ""},
           {std::string(25, 'n'), false, "", ""},
       }) {
    ProfileLogin login;
    EXPECT_EQ(SplitProfileInfo(Scrambled(c.text), login), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(login.name, c.name) << c.text;
      EXPECT_EQ(login.password, c.password) << c.text;
    }
  }
}

// The table tries name and key together: a miss in either, even by letter case alone, finds
// nothing.
TEST_F(SiteProfiles, FindsTheSiteOfTheFirstLiveProfileOfThatName) {
  struct Case {
    const char *profile, *key, *address;
  };
  for (const Case& c : std::vector<Case>{
           {"ann", "K1", "10.0.0.2"},  // profile 0 of the same name is deleted
           {"ann", "K0", "10.0.0.1"},
           {"Ann", "K1", nullptr},
           {"ann", "K2", nullptr},
           {"ann", "k1", nullptr},
           {"zzzzzzzzzzzzzzzzzzzzzzzzz", "K1", nullptr},  // its Info never splits
           {"zed", "K0", nullptr},                        // beyond ProfileMax
       }) {
    // A fresh structure for each case keeps the address of an earlier hit from passing for a new
    // one.
    tagSITEINFO site{};
    EXPECT_EQ(CSiteProfiles::FindSite(c.profile, c.key, &site), c.address != nullptr)
        << c.profile << " " << c.key;
    if (c.address) {
      EXPECT_EQ(FieldText(site.address, sizeof site.address), c.address);
    }
  }
  tagSITEINFO site{};
  ASSERT_TRUE(CSiteProfiles::FindSite("ann", "K1", &site));
  EXPECT_EQ(site.addressSize, 9);
  EXPECT_EQ(FieldText(site.key, sizeof site.key), "K1");
  EXPECT_EQ(site.method, 1);
  // Only Port3 is stored in the registry, so the third entry is 9000 and the other six are the
  // defaults.
  EXPECT_EQ(std::vector<uint32_t>(site.ports, site.ports + 7),
            (std::vector<uint32_t>{3000, 3001, 9000, 3003, 3005, 4000, 3007}));
  EXPECT_EQ(FieldText(site.rasUser, sizeof site.rasUser), "dial");
  EXPECT_EQ(FieldText(site.rasPassword, sizeof site.rasPassword), "word");
  EXPECT_EQ(FieldText(site.loginName, sizeof site.loginName), "ann");
  EXPECT_EQ(FieldText(site.loginPassword, sizeof site.loginPassword), "secret");
  // The dial-up account only for method 1.
  ASSERT_TRUE(CSiteProfiles::FindSite("ann", "K0", &site));
  // The structure still held "dial" from the K1 lookup, so an empty text here also shows that a
  // lookup does not leave old values behind.
  EXPECT_EQ(FieldText(site.rasUser, sizeof site.rasUser), "");

  // ProfileMax is an inclusive index: with 3 profile 4 is out of reach, with 4 it is found.
  RegKey::Open(Hive::LocalMachine, kProfiles)->SetDword("ProfileMax", 4);
  EXPECT_TRUE(CSiteProfiles::FindSite("zed", "K0", &site));
  // A ProfileCount of zero ends the lookup even though ProfileMax still covers the profiles.
  RegKey::Open(Hive::LocalMachine, kProfiles)->SetDword("ProfileCount", 0);
  EXPECT_FALSE(CSiteProfiles::FindSite("ann", "K1", &site));
  EXPECT_FALSE(CSiteProfiles::FindSite("ann", "K1", nullptr));
}

// Adds to the registry profiles a user holding the search right and a folder with a runnable
// player, the two other things a hand-off needs.
class RemoteClipHandOff : public SiteProfiles {
 protected:
  void SetUp() override {
    SiteProfiles::SetUp();
    user_.rights[dvr::config::POS_SEARCH] = 1;
    programs_ = root_ / "programs";
    fs::create_directories(programs_);
    const fs::path player = programs_ / "RemoteClip";
    // The script writes its argument count to a relative path, so started.txt appears in programs_
    // only if the player is started with that folder as its working directory.
    std::ofstream(player) << "#!/bin/sh\necho \"$#\" > started.txt\n";
    // Without the execute permission the start would fail.
    fs::permissions(player, fs::perms::owner_all);
  }
  // The player's line: its file is there before the line is written in it.
  bool Started() const {
    std::string arguments;
    // The player runs in its own process, so the file is polled up to 200 times with 20 ms
    // between, about 4 seconds, until a word can be read.
    for (int i = 0; i < 200 && arguments.empty(); ++i) {
      std::ifstream(programs_ / "started.txt") >> arguments;
      if (arguments.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The player must get no arguments; what it needs is passed through the registry.
    return arguments == "0";
  }
  fs::path programs_;
  dvr::gatekeep::USERINFO user_{};
};

TEST_F(RemoteClipHandOff, LeavesTheSitesLoginCameraAndTimeAndStartsThePlayer) {
  // Each of these three calls lacks one thing: a known site, a camera in the mask, or the search
  // right.
  EXPECT_EQ(HandOffToRemoteClip(SiteRecord("ann", "K9"), user_, programs_), HandOffResult::Nothing);
  EXPECT_EQ(HandOffToRemoteClip(SiteRecord("ann", "K1", 0), user_, programs_), HandOffResult::Nothing);
  const dvr::gatekeep::USERINFO noRight{};
  EXPECT_EQ(HandOffToRemoteClip(SiteRecord("ann", "K1"), noRight, programs_), HandOffResult::Nothing);
  // These checks must come before the successful hand-off below, which creates the key and the
  // file.
  EXPECT_EQ(RemoteClipValue("CHAN"), "no key");
  EXPECT_FALSE(fs::exists(programs_ / "started.txt"));

  // K1 leads to Site1 of profile 3, whose login is "ann,secret"; the date and time come from the
  // record itself.
  EXPECT_EQ(HandOffToRemoteClip(SiteRecord("ann", "K1"), user_, programs_), HandOffResult::Started);
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"IP", "10.0.0.2"}, {"ID", "ann"}, {"PASS", "secret"}, {"CHAN", "2"}, {"YEAR", "2007"},
           {"MONTH", "6"}, {"DAY", "20"}, {"HOUR", "15"}, {"MINUTE", "48"}, {"SECOND", "18"}})
    EXPECT_EQ(RemoteClipValue(name), value) << name;
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, kRemoteClipKey)->Query("IP")->data.size(), 8u)
      << "stored without a terminator";
  EXPECT_TRUE(Started());

  // Without the program the record is still left.
  fs::remove(programs_ / "RemoteClip");
  // Failed, unlike Nothing, means the site was found but the start did not succeed. K0 and mask
  // 0x1 differ from the earlier call, so the new IP and CHAN prove that the values were written
  // again.
  EXPECT_EQ(HandOffToRemoteClip(SiteRecord("ann", "K0", 0x1), user_, programs_), HandOffResult::Failed);
  EXPECT_EQ(RemoteClipValue("IP"), "10.0.0.1");
  EXPECT_EQ(RemoteClipValue("CHAN"), "0");
}

TEST_F(RemoteClipHandOff, ADoubleClickInEventModeHandsTheRecordOver) {
  // Qt needs its application object before the first widget, here the frame, is built.
  shell::testing::App();
  const fs::path skin = root_ / "skin";
  fs::create_directories(skin);
  fs::copy_file(shell::testing::TestBin() / "skin" / "DvrEvent.ini", skin / "DvrEvent.ini");
  const fs::path file = root_ / "station.dat";
  {
    std::ofstream out(file, std::ios::binary);
    // The header block comes first, then one record that can be handed over and one whose site is
    // unknown; they become rows 0 and 1.
    for (const tagLOGRECORD& r : {MakeLogHeader(), SiteRecord("ann", "K1"), SiteRecord("ann", "K9")})
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  CJournalDoc doc(CSkinFile(skin, kEventMode), AccessText(std::nullopt));
  doc.LoadInitial(root_.string(), "station.dat", {});
  CMainFrame frame(doc, user_, programs_);
  // Selecting the type fills the list, so it has to come before the rows are used.
  ASSERT_TRUE(frame.SelectCode(105));
  ASSERT_EQ(frame.list()->topLevelItemCount(), 2);
  // The row that gives nothing goes first, while the key is still absent; after row 0 this check
  // could no longer tell.
  frame.HandOffRow(1);  // site K9 is not in the profiles
  EXPECT_EQ(RemoteClipValue("CHAN"), "no key");
  frame.HandOffRow(0);
  EXPECT_EQ(RemoteClipValue("IP"), "10.0.0.2");
  EXPECT_TRUE(Started());
  const fs::path artefacts = shell::testing::TestBin().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  frame.show();
  EXPECT_TRUE(shell::SaveWindowPicture(frame, artefacts / "journal-event-mode.png"));
}

}  // namespace
}  // namespace journal
