// Files another user could have written are refused, naming the file: the
// settings read through the profile functions and the registry hives.

#include "platform/win/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

namespace win {
namespace {

constexpr uid_t kOtherUser = 65534;

struct Tampering {
  const char* name;
  bool needsRoot;
  std::function<void(const std::filesystem::path&)> apply;
};

const Tampering kTamperings[] = {
    {"group may write", false, [](const auto& f) { ::chmod(f.c_str(), 0620); }},
    {"others may write", false, [](const auto& f) { ::chmod(f.c_str(), 0606); }},
    {"another user's file", true, [](const auto& f) { ASSERT_EQ(::chown(f.c_str(), kOtherUser, kOtherUser), 0); }},
};

// Reads the trusted value, tampers with the file and expects the read to
// find nothing and one line on standard error that names the file.
void ExpectRefusedWhenTampered(const std::filesystem::path& file,
                               const std::function<bool()>& readsTheValue,
                               const std::function<bool()>& writes) {
  for (const Tampering& t : kTamperings) {
    SCOPED_TRACE(t.name);
    if (t.needsRoot && ::geteuid() != 0) {
      std::printf("skipped \"%s\": changing a file's owner needs root\n", t.name);
      continue;
    }
    ::chmod(file.c_str(), 0600);
    ASSERT_EQ(::chown(file.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(DistrustReason(file).empty());
    ASSERT_TRUE(readsTheValue());
    t.apply(file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readsTheValue());
    EXPECT_FALSE(writes());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file.string() + ": refused"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  }
}

TEST(PrivateFiles, TamperedSettingsFileIsRefused) {
  TempRoot root;
  const auto ini = WindowsDirectory() / "halvane.dat";
  ASSERT_TRUE(WritePrivateProfileInt("System", "BD_CHANNEL", 16, ini));
  EXPECT_EQ(::access(ini.c_str(), F_OK), 0);
  ExpectRefusedWhenTampered(
      ini, [&] { return GetPrivateProfileInt("System", "BD_CHANNEL", -1, ini) == 16; },
      [&] { return WritePrivateProfileInt("System", "BD_CHANNEL", 4, ini); });
}

TEST(PrivateFiles, TamperedRegistryHiveIsRefused) {
  TempRoot root;
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, "SOFTWARE\\Test")->SetString("TotalUser", "1"));
  ExpectRefusedWhenTampered(
      HiveFile(Hive::CurrentUser),
      [] {
        auto key = RegKey::Open(Hive::CurrentUser, "SOFTWARE\\Test");
        return key && key->GetString("TotalUser") == "1";
      },
      [] { return RegKey::Create(Hive::CurrentUser, "SOFTWARE\\Other").has_value(); });
}

TEST(PrivateFiles, NewSettingsAndFoldersAreOwnerOnlyWhateverTheMask) {
  const mode_t saved = ::umask(0);
  {
    TempRoot root;
    ResetPathCache();
    std::filesystem::remove_all(root.path());
    const auto ini = WindowsDirectory() / "halvane.dat";
    ASSERT_TRUE(WritePrivateProfileInt("System", "BD_CHANNEL", 16, ini));
    ASSERT_TRUE(RegKey::Create(Hive::LocalMachine, "SOFTWARE\\Test"));
    for (const auto& path : {root.path(), WindowsDirectory(), RegistryDirectory(), RunDirectory(),
                             ini, HiveFile(Hive::LocalMachine)}) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode & 077, 0u) << path << " mode " << std::oct << (st.st_mode & 07777);
    }
  }
  ::umask(saved);
}

}  // namespace
}  // namespace win
