// dvrconfig as people and tests run it: show against a golden file, and the
// user commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/config/config_store.h"
#include "common/config/protected_text.h"
#include "common/config/system_keys.h"
#include "common/config/user_store.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunResult {
  int status;
  std::string out;
};

// Runs build/bin/dvrconfig (without a controlling terminal) with the arguments (shell words), no terminal.
RunResult Dvrconfig(const std::string& args, const std::string& env = "") {
  std::string command = env + " setsid " DVRCONFIG_BIN " " + args + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class DvrconfigTest : public ::testing::Test {
 protected:
  // The output with the test's system folder written as $DVR_ROOT.
  std::string Normalised(std::string text) const {
    const std::string rootText = root.path().string();
    for (size_t at; (at = text.find(rootText)) != std::string::npos;)
      text.replace(at, rootText.size(), "$DVR_ROOT");
    return text;
  }
  void CheckGolden(const std::string& golden) {
    RunResult run = Dvrconfig("show");
    ASSERT_EQ(run.status, 0) << run.out;
    const fs::path file = fs::path(DVRCONFIG_TEST_DATA) / golden;
    if (std::getenv("DVR_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << Normalised(run.out);
    EXPECT_EQ(Normalised(run.out), ReadFile(file));
  }
  TempRoot root;
};

}  // namespace

TEST_F(DvrconfigTest, ShowsTheFixtureExactly) {
  fs::copy_file(fs::path(DVRCONFIG_TEST_DATA) / "halvane.dat", win::WindowsDirectory() / "halvane.dat");
  CheckGolden("show.golden");
  // Nothing secret is printed.
  RunResult run = Dvrconfig("show");
  EXPECT_EQ(run.out.find("dialpass"), std::string::npos);
}

// The keys printed under [System], in their order.
std::vector<std::string> SystemKeysShown(const std::string& out) {
  std::vector<std::string> keys;
  std::istringstream lines(out);
  bool inSystem = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[")) inSystem = line == "[System]";
    else if (inSystem && line.find('=') != std::string::npos)
      keys.push_back(line.substr(0, line.find('=')));
  }
  return keys;
}

TEST_F(DvrconfigTest, ShowsEveryKeyTheStoreLoadsAndNoOther) {
  const fs::path file = win::WindowsDirectory() / "halvane.dat";
  // No file; the fixture (with e-mail); a PAL system without e-mail.
  for (const char* text : {"", "fixture", "[System]\nVideoSort=1\nUseEmail=0\n"}) {
    SCOPED_TRACE(text);
    fs::remove(file);
    if (std::string(text) == "fixture")
      fs::copy_file(fs::path(DVRCONFIG_TEST_DATA) / "halvane.dat", file);
    else if (*text)
      std::ofstream(file) << text;
    dvr::config::CConfigStore store;
    store.Load();
    std::vector<std::string> loaded;
    for (const dvr::config::SystemKey& row : dvr::config::kSystemKeys)
      if (dvr::config::RowApplies(row, *store.GetSystemRecord()))
        loaded.emplace_back(row.ShownName());
    EXPECT_EQ(SystemKeysShown(Dvrconfig("show").out), loaded);
  }
}

TEST_F(DvrconfigTest, ShowsEveryDefaultWithoutAFile) { CheckGolden("show-defaults.golden"); }

TEST_F(DvrconfigTest, UserCommands) {
  RunResult added = Dvrconfig("user add admin --level admin", "DVR_USER_PASSWORD=Secret1");
  EXPECT_EQ(added.status, 0) << added.out;
  EXPECT_EQ(Dvrconfig("user add bob --rights search,export --cameras 000F",
                      "DVR_USER_PASSWORD=pw").status, 0);
  EXPECT_EQ(Dvrconfig("user add eve --rights 0001000 --level visitor", "DVR_USER_PASSWORD=pw").status, 0);
  EXPECT_NE(Dvrconfig("user add bob", "DVR_USER_PASSWORD=pw").status, 0);        // taken
  EXPECT_NE(Dvrconfig("user add 'a b'", "DVR_USER_PASSWORD=pw").status, 0);      // blank
  EXPECT_NE(Dvrconfig("user add carl", "DVR_USER_PASSWORD=12345678901").status, 0);  // too long
  EXPECT_NE(Dvrconfig("user add carl --rights fly", "DVR_USER_PASSWORD=pw").status, 0);
  EXPECT_NE(Dvrconfig("user add carl").status, 0);  // no password and no terminal
  EXPECT_EQ(Dvrconfig("user add dora", "DVR_USER_PASSWORD=pw").status, 0);  // no right asked for

  RunResult list = Dvrconfig("user list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "0 admin level=admin rights=setup,search,desktop,remote,export,exit,control cameras=FFFFFFFF\n"
            "1 bob level=user rights=search,export cameras=0000000F\n"
            "2 eve level=visitor rights=remote cameras=FFFFFFFF\n"
            "3 dora level=user rights=none cameras=FFFFFFFF\n");
  EXPECT_EQ(list.out.find("Secret1"), std::string::npos);

  dvr::config::UserStore store(win::Hive::CurrentUser);
  const auto bob = dvr::config::ParseUserRecord(store.Record(1).value_or(""));
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->rights, "010010010000000F");
  EXPECT_TRUE(dvr::config::IsProtectedForm(bob->storedPassword));
  EXPECT_EQ(dvr::config::RevealPassword(bob->storedPassword), "pw");

  EXPECT_EQ(Dvrconfig("user remove admin").status, 0);
  EXPECT_NE(Dvrconfig("user remove admin").status, 0);
  EXPECT_EQ(Dvrconfig("user list").out.substr(0, 6), "0 bob ");
}

TEST_F(DvrconfigTest, MachineWideStoreWhenAllUserIsSet) {
  std::ofstream(win::WindowsDirectory() / "halvane.dat") << "[SYSTEM]\nAllUser=2\n";
  EXPECT_EQ(Dvrconfig("user add admin", "DVR_USER_PASSWORD=pw").status, 0);
  EXPECT_EQ(dvr::config::UserStore(win::Hive::LocalMachine).TotalUser(), 1);
  EXPECT_EQ(dvr::config::UserStore(win::Hive::CurrentUser).TotalUser(), 0);
}

TEST_F(DvrconfigTest, SecretIsStoredProtected) {
  EXPECT_EQ(Dvrconfig("secret Set2", "DVR_SECRET_VALUE=mailpass").status, 0);
  EXPECT_EQ(Dvrconfig("secret RasPwd", "DVR_SECRET_VALUE=dialpass").status, 0);
  EXPECT_NE(Dvrconfig("secret DVR_NAME", "DVR_SECRET_VALUE=x").status, 0);
  EXPECT_NE(Dvrconfig("secret LOGPW").status, 0);  // no value and no terminal
  std::string file = ReadFile(win::WindowsDirectory() / "halvane.dat");
  EXPECT_EQ(file.find("mailpass"), std::string::npos);
  EXPECT_NE(file.find("Set2=PROT1:"), std::string::npos);
  std::ofstream(win::WindowsDirectory() / "halvane.dat", std::ios::app) << "UseEmail=1\n";
  RunResult show = Dvrconfig("show");
  EXPECT_NE(show.out.find("Set2=(set)"), std::string::npos);
  EXPECT_NE(show.out.find("RasPwd=(set)"), std::string::npos);
}

TEST_F(DvrconfigTest, NetworkCameraPasswordIsStoredProtectedAndNeverShown) {
  std::ofstream(win::WindowsDirectory() / "halvane.dat")
      << "[SYSTEM]\nBD_CHANNEL=4\n[Camera2]\nUSE=1\nTYPE=1\n"
         "[CameraEx2]\nKEY1=rtsp://viewer:urlpass@10.0.0.5/live\nKEY7=viewer\n";
  EXPECT_EQ(Dvrconfig("secret CameraEx2 KEY8", "DVR_SECRET_VALUE=campass").status, 0);
  EXPECT_NE(Dvrconfig("secret CameraEx33 KEY8", "DVR_SECRET_VALUE=x").status, 0);
  EXPECT_NE(Dvrconfig("secret CameraEx2 KEY7", "DVR_SECRET_VALUE=x").status, 0);
  EXPECT_NE(Dvrconfig("set CameraEx2 KEY8=plain").status, 0);
  const std::string file = ReadFile(win::WindowsDirectory() / "halvane.dat");
  EXPECT_EQ(file.find("campass"), std::string::npos);
  EXPECT_NE(file.find("KEY8=PROT1:"), std::string::npos);

  dvr::config::CConfigStore store;
  store.SetFilePath("halvane.dat");
  store.Load();
  const dvr::config::tagCAMERA_CONFIG* camera = store.GetCameraRecords() + 1;
  ASSERT_TRUE(store.GetCameraRecords() != nullptr && camera->ext != nullptr);
  EXPECT_STREQ(camera->ext->key8, "campass");

  const RunResult show = Dvrconfig("show");
  EXPECT_EQ(show.out.find("campass"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("urlpass"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("KEY8=(set)"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("KEY1=rtsp://***@10.0.0.5/live"), std::string::npos) << show.out;
}

TEST_F(DvrconfigTest, HelpAndBadCommands) {
  EXPECT_EQ(Dvrconfig("--help").status, 0);
  EXPECT_NE(Dvrconfig("").status, 0);
  EXPECT_NE(Dvrconfig("frobnicate").status, 0);
}

// Each mistake is named with its exit status.
TEST_F(DvrconfigTest, MistakesAreNamedWithTheirStatus) {
  const struct {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"frobnicate", 2, "dvrconfig: unknown command 'frobnicate' (see dvrconfig --help)\n"},
      {"", 2, "dvrconfig: no command given (see dvrconfig --help)\n"},
      {"show all", 2, "dvrconfig: unknown argument 'all' (see dvrconfig --help)\n"},
      {"user fly", 2,
       "dvrconfig: unknown user command 'fly' (user list | user add NAME [options] | user "
       "remove NAME)\n"},
      {"user add carl --colour red", 2,
       "dvrconfig: unknown argument '--colour' (see dvrconfig --help)\n"},
      {"user add carl --level boss", 2,
       "dvrconfig: bad --level (admin, user or visitor): boss\n"},
      {"user remove nobody", 1, "dvrconfig: no user nobody\n"},
  };
  for (const auto& c : cases) {
    RunResult run = Dvrconfig(c.args, "DVR_USER_PASSWORD=pw");
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.out, c.message) << c.args;
  }
  RunResult tooLong = Dvrconfig("user add carl", "DVR_USER_PASSWORD=12345678901");
  EXPECT_EQ(tooLong.out, "dvrconfig: a password has 1 to 10 characters\n");
}

TEST_F(DvrconfigTest, SetWritesKeysOfAPreparedFolderOnly) {
  RunResult unprepared = Dvrconfig("set Camera1 USE=1");
  EXPECT_EQ(unprepared.status, 1);
  EXPECT_NE(unprepared.out.find("halvane.dat; prepare the system folder with Recorder --first-run"),
            std::string::npos)
      << unprepared.out;
  EXPECT_FALSE(fs::exists(win::WindowsDirectory() / "halvane.dat"));

  std::ofstream(win::WindowsDirectory() / "halvane.dat") << "; kept\n[Camera1]\nUSE=0\n";
  RunResult set = Dvrconfig("set Camera1 USE=1 MD_POS1=0,0,352,240 Empty=");
  EXPECT_EQ(set.status, 0) << set.out;
  EXPECT_EQ(set.out, "[Camera1] USE=1\n[Camera1] MD_POS1=0,0,352,240\n[Camera1] Empty=\n");
  const std::string file = ReadFile(win::WindowsDirectory() / "halvane.dat");
  EXPECT_EQ(file.rfind("; kept\n[Camera1]\nUSE=1\n", 0), 0u) << file;
  EXPECT_NE(file.find("MD_POS1=0,0,352,240"), std::string::npos) << file;

  for (const char* bad : {"set Camera1", "set Camera1 USE", "set Camera1 =1", "set System set2=x"}) {
    EXPECT_EQ(Dvrconfig(bad).status, 2) << bad;
  }
  EXPECT_EQ(ReadFile(win::WindowsDirectory() / "halvane.dat").find("set2"), std::string::npos);
}

TEST_F(DvrconfigTest, NoCommandMakesAMissingSystemFolder) {
  const fs::path missing = root.path() / "none";
  for (const char* args : {"show", "user list", "user add carl", "user remove carl", "secret Set1"}) {
    RunResult run = Dvrconfig(args, "DVR_ROOT=" + missing.string());
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, "dvrconfig: there is no system folder " + missing.string() +
                           " (DVR_ROOT); prepare one with Recorder --first-run\n")
        << args;
    EXPECT_FALSE(fs::exists(missing)) << args;
  }
}
