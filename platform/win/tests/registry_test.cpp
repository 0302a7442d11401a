/*
 * Tests the registry, which keeps its keys and values in one text file per hive. Handles are
 * opened anew to show that data went through the file, and the file's text and mode are checked
 * directly. Other tests feed the parser damaged lines or let two processes write together. Keys
 * and values are found without regard to case but keep the spelling they were first given.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/win/tests/temp_root.h"

namespace win {
namespace {

using RegistryTest = testing::TempRootTest;

TEST_F(RegistryTest, ValuesOfEachTypeRoundTripThroughTheFile) {
  auto key = RegKey::Create(Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1");
  ASSERT_TRUE(key);
  // The last two bytes are a line break and an equals sign, which would upset a text file if they
  // were written raw.
  const std::vector<uint8_t> blob{0x00, 0xff, 0x0a, 0x3d};
  EXPECT_TRUE(key->SetString("Name", "Front door"));
  EXPECT_TRUE(key->SetDword("DeviceType", 0xDEADBEEF));
  EXPECT_TRUE(key->SetBinary("Blob", blob));
  // An empty name stands for the key's default value and is stored like the others.
  EXPECT_TRUE(key->SetString("", "default"));

  auto again = RegKey::Open(Hive::LocalMachine, "software\\collector\\com\\1");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetString("NAME"), "Front door");
  EXPECT_EQ(again->GetDword("devicetype"), 0xDEADBEEFu);
  EXPECT_EQ(again->GetBinary("Blob"), blob);
  EXPECT_EQ(again->GetString(""), "default");
  EXPECT_EQ(again->Query("DeviceType")->type, REG_DWORD);
  // A value of another type is not taken for a number or a text.
  EXPECT_FALSE(again->GetDword("Name"));
  // DeviceType holds a number, so reading it as text gives nothing, not a converted string.
  EXPECT_FALSE(again->GetString("DeviceType"));
  EXPECT_FALSE(again->Query("Missing"));

  // The hives are separate, the file is owner-only and readable.
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, "SOFTWARE\\COLLECTOR"));
  struct stat st {};
  ASSERT_EQ(::stat(HiveFile(Hive::LocalMachine).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(HiveFile(Hive::LocalMachine));
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The file shows names as first written, and a number as eight lower-case hex digits.
  EXPECT_NE(text.find("[SOFTWARE\\COLLECTOR\\COM\\1]\n"), std::string::npos);
  EXPECT_NE(text.find("\"DeviceType\"=dword:deadbeef\n"), std::string::npos);
}

TEST_F(RegistryTest, OpenFailsWhenMissingAndCreateMakesParents) {
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, "Software\\VardoDVR"));
  // The trailing backslash adds no empty key below User, and the missing parent VardoDVR is made
  // on the way.
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, "Software\\VardoDVR\\User\\"));
  EXPECT_TRUE(RegKey::Open(Hive::CurrentUser, "SOFTWARE\\vardodvr"));
  // Creating under another spelling opens the same key.
  auto user = RegKey::Create(Hive::CurrentUser, "software\\VARDODVR\\USER");
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->SetString("TotalUser", "2"));
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, "Software\\VardoDVR\\User")->GetString("totaluser"),
            "2");
  // The later Create with USER must not rename the key or add a second one.
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, "Software\\VardoDVR")->SubKeyNames(),
            std::vector<std::string>{"User"});
  // A key name of 256 characters is too long and is refused.
  EXPECT_FALSE(RegKey::Create(Hive::CurrentUser, std::string(256, 'k')));
}

TEST_F(RegistryTest, EnumerateAndDelete) {
  auto base = RegKey::Create(Hive::LocalMachine, "SOFTWARE\\COLLECTOR");
  ASSERT_TRUE(base);
  for (const char* sub : {"LAN\\1", "COM\\2", "cam", "COM\\1", "COM x"}) {
    ASSERT_TRUE(base->CreateSubKey(sub));
  }
  // COM appears once although two keys were made below it. "COM x" is a sibling that merely starts
  // with the same letters. The order ignores case, which puts cam first.
  EXPECT_EQ(base->SubKeyNames(), (std::vector<std::string>{"cam", "COM", "COM x", "LAN"}));
  EXPECT_TRUE(base->SetDword("Count", 3));
  EXPECT_TRUE(base->SetDword("Beta", 1));
  EXPECT_TRUE(base->SetDword("count", 4));  // same value, other spelling
  // Values keep the order in which they were first set, unlike subkeys, which are sorted. Setting
  // "count" changed the number but not the name.
  EXPECT_EQ(base->ValueNames(), (std::vector<std::string>{"Count", "Beta"}));
  EXPECT_EQ(base->GetDword("COUNT"), 4u);

  EXPECT_TRUE(base->DeleteValue("BETA"));
  EXPECT_FALSE(base->DeleteValue("Beta"));
  EXPECT_EQ(base->ValueNames(), std::vector<std::string>{"Count"});

  // This handle is opened before its key is deleted, to check below that it can't bring the key
  // back.
  auto com1 = base->OpenSubKey("com\\1");
  ASSERT_TRUE(com1);
  EXPECT_TRUE(base->DeleteSubKey("Com"));  // with everything below it
  EXPECT_FALSE(base->DeleteSubKey("COM"));
  EXPECT_FALSE(base->OpenSubKey("COM\\2"));
  // Deleting COM takes COM\1 and COM\2 with it but must spare "COM x", so matching on the bare
  // prefix wouldn't do.
  EXPECT_EQ(base->SubKeyNames(), (std::vector<std::string>{"cam", "COM x", "LAN"}));
  // A handle on a deleted key reads nothing and cannot write.
  EXPECT_FALSE(com1->SetDword("DeviceType", 1));
  EXPECT_FALSE(com1->Query("DeviceType"));
  // An empty name names no subkey, so there is nothing to delete.
  EXPECT_FALSE(base->DeleteSubKey(""));
}

TEST_F(RegistryTest, AnyBytesRoundTripInNamesAndData) {
  // The zero byte is added as a separate string, because a plain literal would end at it and lose
  // "end".
  const std::string awkward = std::string("line1\nline2\r\t=\"quoted\"\\ back ;[x]%41 \xe9\xff") +
                              std::string(1, '\0') + "end";
  const std::string keyName = "Odd ]%name\n\xc3\xa4";
  auto key = RegKey::Create(Hive::CurrentUser, "Software\\" + keyName);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->Set(awkward, RegValue{REG_SZ, std::vector<uint8_t>(awkward.begin(), awkward.end())}));
  EXPECT_TRUE(key->Set("multi", RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}}));
  // Set stores type and bytes as given, so a number of only two bytes must come back unchanged and
  // not be padded to four.
  EXPECT_TRUE(key->Set("short dword", RegValue{REG_DWORD, {1, 2}}));
  EXPECT_TRUE(key->SetBinary("empty", {}));

  auto again = RegKey::Open(Hive::CurrentUser, "software\\" + keyName);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Query(awkward)->data, std::vector<uint8_t>(awkward.begin(), awkward.end()));
  // GetString stops at the first zero byte, while Query above returns all the bytes.
  EXPECT_EQ(again->GetString(awkward), awkward.substr(0, awkward.find('\0')));
  EXPECT_EQ(*again->Query("MULTI"), (RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}}));
  EXPECT_EQ(*again->Query("short dword"), (RegValue{REG_DWORD, {1, 2}}));
  EXPECT_EQ(*again->Query("empty"), (RegValue{REG_BINARY, {}}));
  // The name holds a bracket, a percent sign, a line break and bytes above 0x7f, and still has to
  // come back as one key with its exact bytes.
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, "Software")->SubKeyNames(),
            std::vector<std::string>{keyName});

  // The file itself stays plain ASCII, one line a value.
  std::ifstream in(HiveFile(Hive::CurrentUser), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Bytes outside 0x20 to 0x7e must be escaped in the file. The line break is the one exception,
  // since it separates the lines.
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f));
}

TEST(RegistryHiveText, BadLinesAreSkipped) {
  const RegHive hive = RegHive::Parse(
      "\"orphan\"=dword:00000001\n"  // before any key
      "[Good]\r\n"
      "\"a\"=dword:0000002a\r\n"
      "\"b\"=dword:2a\n"             // too short
      "\"c\"=hex:0g\n"
      "\"d\"=\"no end\n"
      "\"e\"=\"bad \\q escape\"\n"
      "\"f\"=hex(zz):00\n"
      "\"g\"=\"\\x4\"\n"
      "garbage line\n"
      "[Unclosed\n"
      "\"h\"=dword:00000001\n"       // belongs to no key
      "[Bad%zzKey]\n"
      "\"i\"=dword:00000001\n"
      "[Good\\Sub]\n"
      "\"j\"=hex(7):61,00\n");
  const RegKeyData* good = hive.Find("good");
  ASSERT_NE(good, nullptr);
  // Only "a" survives in [Good]. Each bad line is dropped by itself, and parsing goes on with the
  // next.
  ASSERT_EQ(good->values.size(), 1u);
  EXPECT_EQ(good->values[0].name, "a");
  // A damaged header also ends the section before it. Otherwise "h" and "i" would have been added
  // to Good, and the count above would be 3.
  EXPECT_EQ(hive.SubKeyNames(""), std::vector<std::string>{"Good"});
  ASSERT_NE(hive.Find("good\\sub"), nullptr);
  EXPECT_EQ(hive.Find("good\\sub")->values.size(), 1u);
  // The orphan value before the first header must not end up in the root key.
  EXPECT_EQ(hive.Find("")->values.size(), 0u);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  ASSERT_TRUE(RegKey::Create(Hive::LocalMachine, "SOFTWARE\\Shared"));
  constexpr int kValues = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // Each child opens its own handle after the fork, so the two share nothing but the file.
      auto key = RegKey::Open(Hive::LocalMachine, "SOFTWARE\\Shared");
      bool ok = key.has_value();
      for (int i = 0; ok && i < kValues; ++i) {
        // The child's number is part of the name, as in p0_17 and p1_17, so the two never write
        // the same value.
        ok = key->SetDword("p" + std::to_string(c) + "_" + std::to_string(i), i);
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto names = RegKey::Open(Hive::LocalMachine, "SOFTWARE\\Shared")->ValueNames();
  // The set removes repeats, so 400 distinct names mean that neither child overwrote the other's
  // values.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kValues);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HiveFile(Hive::LocalMachine).parent_path())) {
    // The hive file itself matches this prefix and so does a leftover whose name extends it, which
    // is why the count must be exactly 1.
    files += entry.path().filename().string().starts_with("HKLM.reg");
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace win
