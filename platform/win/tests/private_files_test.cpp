// Files another user could have written are refused, naming the file: the
// settings read through the profile functions and the registry hives.

#include "platform/win/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/tests/file_tampering.h"
#include "platform/win/tests/temp_root.h"

namespace win {
namespace {

TEST(PrivateFiles, TamperedSettingsFileIsRefused) {
  TempRoot root;
  const auto ini = WindowsDirectory() / "halvane.dat";
  ASSERT_TRUE(WritePrivateProfileInt("System", "BD_CHANNEL", 16, ini));
  EXPECT_EQ(::access(ini.c_str(), F_OK), 0);
  // The read must find 16, not the default of -1 that a refused file gives. The refused write of 4
  // must leave 16 in place, because the next kind of tampering starts by reading it again.
  testing::ExpectRefusedWhenTampered(
      ini, [&] { return GetPrivateProfileInt("System", "BD_CHANNEL", -1, ini) == 16; },
      [&] { return WritePrivateProfileInt("System", "BD_CHANNEL", 4, ini); });
}

TEST(PrivateFiles, TamperedRegistryHiveIsRefused) {
  TempRoot root;
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, "SOFTWARE\\Test")->SetString("TotalUser", "1"));
  // Creating another key serves as the write, since it has to change the hive file. TotalUser
  // stays as it was for the next round.
  testing::ExpectRefusedWhenTampered(
      HiveFile(Hive::CurrentUser),
      [] {
        // A refused hive may give no key at all, so the key is tested before its value is read.
        auto key = RegKey::Open(Hive::CurrentUser, "SOFTWARE\\Test");
        return key && key->GetString("TotalUser") == "1";
      },
      [] { return RegKey::Create(Hive::CurrentUser, "SOFTWARE\\Other").has_value(); });
}

TEST(PrivateFiles, NewSettingsAndFoldersAreOwnerOnlyWhateverTheMask) {
  // With a mask of 0 the system removes no permission bits, so owner-only modes can come only from
  // the code that creates the files.
  const mode_t saved = ::umask(0);
  {
    TempRoot root;
    ResetPathCache();
    // The folder made by TempRoot is removed and the path cache reset, so the calls below have to
    // create every folder themselves and their modes can be checked.
    std::filesystem::remove_all(root.path());
    const auto ini = WindowsDirectory() / "halvane.dat";
    ASSERT_TRUE(WritePrivateProfileInt("System", "BD_CHANNEL", 16, ini));
    ASSERT_TRUE(RegKey::Create(Hive::LocalMachine, "SOFTWARE\\Test"));
    for (const auto& path : {root.path(), WindowsDirectory(), RegistryDirectory(), RunDirectory(),
                             ini, HiveFile(Hive::LocalMachine)}) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
      // 077 covers the group and other bits: 0700 and 0600 leave 0, while 0640 would leave 040 and
      // fail.
      EXPECT_EQ(st.st_mode & 077, 0u) << path << " mode " << std::oct << (st.st_mode & 07777);
    }
  }
  ::umask(saved);
}

}  // namespace
}  // namespace win
