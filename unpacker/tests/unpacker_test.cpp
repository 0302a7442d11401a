// The package extractor run as a user runs a package: packages built with
// the clip package builder around build/bin/Unpacker and a test player that
// records its arguments, working folder and descriptors and waits to be
// released. Each test has its own system folder and $XDG_RUNTIME_DIR.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "common/clip/pack_forge.h"
#include "platform/win/tests/temp_root.h"
#include "tools/dvrrecord/child_process.h"
#include "unpacker/package_roles.h"
#include "unpacker/tests/unpacker_test_support.h"
#include "unpacker/work_folder.h"

namespace unpacker {
namespace {

namespace fs = std::filesystem;
using recording_run::ChildProcess;

// DVR_TEST_BIN must be set: a path cannot be built from a null pointer.
fs::path Bin() { return std::getenv("DVR_TEST_BIN"); }

using testing::Listing;
using testing::ReadAll;
using testing::WaitFor;

struct PlayerRecord {
  std::vector<std::string> args;
  fs::path cwd;
  std::set<int> fds;
};

// Reads back what the test player wrote. rfind with position 0 matches only at the start of the
// line, so it works as a prefix test: "fd 2" passes and substr(3) leaves "2". Lines with another
// prefix are skipped, and without a "cwd " line the folder stays empty.
PlayerRecord ParseRecord(const std::string& text) {
  PlayerRecord r;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("arg ", 0) == 0) r.args.push_back(line.substr(4));
    if (line.rfind("cwd ", 0) == 0) r.cwd = line.substr(4);
    if (line.rfind("fd ", 0) == 0) r.fds.insert(std::stoi(line.substr(3)));
  }
  return r;
}

// Builds packages from a small set of source files, runs them and steers their players through
// files: a player's record shows that it has started, and its release file lets it end. Everything
// a test writes for itself lies below `outside_`, so changes in the system folder can be checked
// apart from it.
class Unpacker : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    win::testing::TempRootTest::SetUp();
    root_ = win::SystemRoot();
    // The user's runtime folder and a place for packages, both outside the
    // system folder.
    outside_ = fs::path(root_.string() + "-outside");
    runtime_ = outside_ / "runtime";
    fs::create_directories(runtime_);
    // MakeWorkFolder uses the runtime folder only if it is private to its owner. With wider
    // permissions the work folders would go to the temporary folder and WorkFolders would find
    // none.
    fs::permissions(runtime_, fs::perms::owner_all);
    source_ = outside_ / "source";
    fs::create_directories(source_);
    // The content doesn't matter, since the test player never opens the video; it only has to come
    // out of the package unchanged.
    std::ofstream(source_ / "MOVIE.MP4") << "not really a movie";
    std::ofstream(source_ / "MOTIONJPEG.DLL") << "a codec of another system";
    std::ofstream(source_ / "mcodec.inf") << "[DefaultInstall]\n";
    fs::copy_file(UNPACKER_TEST_PLAYER, source_ / "PLAYER.EXE");
  }
  void TearDown() override {
    // The error_code overload doesn't throw on a failed removal, so the base class's TearDown
    // still runs.
    std::error_code ec;
    fs::remove_all(outside_, ec);
    win::testing::TempRootTest::TearDown();
  }

  fs::path Build(const std::string& name, const std::vector<std::string>& files) {
    clip::package::CPackForge forge;
    forge.SetSourceName(Bin() / "Unpacker");
    for (const std::string& f : files) forge.AddFile(source_ / f);
    const fs::path package = outside_ / name;
    EXPECT_TRUE(forge.PackForge(package)) << forge.error();
    return package;
  }
  fs::path Standard(const std::string& name = "Clip.EXE") {
    return Build(name, {"MOVIE.MP4", "PLAYER.EXE", "MOTIONJPEG.DLL", "mcodec.inf"});
  }
  // The tag names the log, the record and, through the record, the release file. Two packages
  // running at once need different tags.
  std::unique_ptr<ChildProcess> Run(const fs::path& package, const std::string& tag = "player") {
    return std::make_unique<ChildProcess>(
        package, outside_ / (tag + ".log"), std::vector<std::string>{},
        std::vector<std::string>{"DVR_ROOT=" + root_.string(),
                                 "XDG_RUNTIME_DIR=" + runtime_.string(),
                                 "UNPACKER_TEST_RECORD=" + Record(tag).string()});
  }
  fs::path Record(const std::string& tag = "player") const { return outside_ / (tag + ".rec"); }
  // The test player polls for this file and exits with 0 once it exists; its content is not read.
  void Release(const std::string& tag = "player") const {
    std::ofstream(Record(tag).string() + ".release") << "";
  }
  std::vector<fs::path> WorkFolders() const {
    std::vector<fs::path> found;
    // Listing goes down into subfolders, so the parent is compared to keep only what lies directly
    // in the runtime folder.
    for (const fs::path& p : Listing(runtime_))
      if (p.parent_path() == runtime_) found.push_back(p);
    return found;
  }
  void WinMsg(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"post", "Unpacker"};
    all.insert(all.end(), args.begin(), args.end());
    const auto run =
        recording_run::RunProgram(Bin() / "winmsg", all, {"DVR_ROOT=" + root_.string()});
    EXPECT_EQ(run.status, 0) << run.output;
  }
  // What the system folder holds apart from the shell's run files.
  std::vector<fs::path> SystemFolderFiles() const {
    std::vector<fs::path> found;
    for (const fs::path& p : Listing(root_))
      if (fs::relative(p, root_).begin()->string() != "run") found.push_back(p);
    return found;
  }

  fs::path root_, outside_, runtime_, source_;
};

TEST_F(Unpacker, UnpacksPrivatelyStartsThePlayerAndCleansUpOnlyAfterIt) {
  const fs::path package = Standard();
  const auto before = SystemFolderFiles();
  auto unpacker = Run(package);
  ASSERT_TRUE(unpacker->started());
  // The test player writes a ".part" file and renames it, so once the record exists it is complete
  // and can be parsed at once.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Record()); })) << unpacker->Errors();

  const PlayerRecord player = ParseRecord(ReadAll(Record()));
  EXPECT_EQ(player.args, std::vector<std::string>{"MOVIE.MP4"});
  // Just the three standard streams: a further number would be a descriptor that leaked from the
  // extractor into the player.
  EXPECT_EQ(player.fds, (std::set<int>{0, 1, 2}));
  ASSERT_EQ(WorkFolders(), std::vector<fs::path>{player.cwd});
  const fs::path work = player.cwd;
  EXPECT_EQ(work.filename().string().rfind("AVI_EXTRACT-", 0), 0u);
  EXPECT_EQ(fs::status(work).permissions(), fs::perms::owner_all);
  // All four, only the player executable.
  for (const char* name : {"MOVIE.MP4", "PLAYER.EXE", "MOTIONJPEG.DLL", "mcodec.inf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(work / name), ReadAll(source_ / name));
    // The player gets 0700 from the extractor's chmod after unpacking; the other entries must stay
    // at 0600, without the execute bit.
    EXPECT_EQ(fs::status(work / name).permissions(),
              std::string(name) == "PLAYER.EXE" ? fs::perms::owner_all
                                                : fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(Listing(work).size(), 4u);

  // Closing waits for the player.
  WinMsg({"2025"});
  // Gives an extractor that doesn't wait for its player the time to delete the folder or exit,
  // which the next two checks would then show.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(fs::exists(work));
  // No value from Wait(0) means that the extractor is still running.
  EXPECT_FALSE(unpacker->Wait(0).has_value());
  Release();
  EXPECT_EQ(unpacker->Wait(20000), 0) << unpacker->Errors();
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(WorkFolders().empty());
  EXPECT_EQ(SystemFolderFiles(), before);
}

TEST_F(Unpacker, CommandDeletesTheFolderAtOnceAndAPlantedLinkIsNotFollowed) {
  const fs::path target = outside_ / "keep-me";
  std::ofstream(target) << "not the package's";
  auto unpacker = Run(Standard());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Record()); })) << unpacker->Errors();
  const fs::path work = ParseRecord(ReadAll(Record())).cwd;
  // Both links must be removed as links. If the deletion followed them, "keep-me" or the files in
  // `source_` would be lost, which the checks after the deletion would show.
  fs::create_symlink(target, work / "planted");
  fs::create_directory_symlink(outside_, work / "planted-folder");

  // 0x111 is WM_COMMAND, and 32771 is the command in the low 16 bits of wParam.
  WinMsg({"0x111", "32771"});
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(work); }));
  EXPECT_FALSE(unpacker->Wait(0).has_value());  // the player still plays
  EXPECT_EQ(ReadAll(target), "not the package's");
  EXPECT_TRUE(fs::exists(source_ / "MOVIE.MP4"));
  Release();
  EXPECT_EQ(unpacker->Wait(20000), 0) << unpacker->Errors();
}

TEST_F(Unpacker, TwoPackagesAtOnceKeepToTheirOwnFolders) {
  auto first = Run(Standard("First.EXE"), "first");
  // The second copy starts only after the first one's player is running, so it is certain that the
  // first holds the title and the second logs that it is taken.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Record("first")); })) << first->Errors();
  auto second = Run(Standard("Second.EXE"), "second");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Record("second")); })) << second->Errors();
  const fs::path one = ParseRecord(ReadAll(Record("first"))).cwd;
  const fs::path two = ParseRecord(ReadAll(Record("second"))).cwd;
  EXPECT_NE(one, two);
  EXPECT_EQ(WorkFolders().size(), 2u);
  EXPECT_NE(second->Errors().find("is taken by another copy"), std::string::npos)
      << second->Errors();

  Release("first");
  EXPECT_EQ(first->Wait(20000), 0) << first->Errors();
  EXPECT_FALSE(fs::exists(one));
  // The first copy's cleanup must not touch the folder the second one's player still uses.
  EXPECT_TRUE(fs::exists(two / "MOVIE.MP4"));
  Release("second");
  EXPECT_EQ(second->Wait(20000), 0) << second->Errors();
  EXPECT_TRUE(WorkFolders().empty());
}

// Replaces the last occurrence of `from` in the file by `to` (same length).
void Patch(const fs::path& file, const std::string& from, const std::string& to) {
  std::string bytes = ReadAll(file);
  // The replacement has the same length, so nothing else in the package moves. A failed assertion
  // below leaves only this function, not the calling test.
  const size_t at = bytes.rfind(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Unpacker, ARefusedPackageStartsNothingAndLeavesNothing) {
  // The name is a placeholder of 8 characters, as long as "../x.dat" and "x/_x.dat", which Patch
  // writes over it. The builder thus sees a plain name, and only the finished package holds the
  // bad one.
  std::ofstream(source_ / "x__x.dat") << std::string(5000, 'x');
  struct Case {
    const char* name;
    std::function<fs::path()> make;
  } cases[] = {
      {"no package behind the program", [&] { return Bin() / "Unpacker"; }},
      {"a name leaving the folder",
       [&] {
         const fs::path p = Build("Name.EXE", {"MOVIE.MP4", "PLAYER.EXE", "x__x.dat"});
         Patch(p, "x__x.dat", "../x.dat");
         return p;
       }},
      {"a name with a folder",
       [&] {
         const fs::path p = Build("Folder.EXE", {"MOVIE.MP4", "PLAYER.EXE", "x__x.dat"});
         Patch(p, "x__x.dat", "x/_x.dat");
         return p;
       }},
      {"a truncated stream",
       [&] {
         const fs::path p = Build("Cut.EXE", {"MOVIE.MP4", "PLAYER.EXE", "x__x.dat"});
         // The stream's length stands just before its name in its record.
         std::string bytes = ReadAll(p);
         const size_t name = bytes.rfind("x__x.dat");
         // Halved as an unsigned byte so that it really gets smaller: 200 becomes 100. As a signed
         // char it would be -56, and its half, -28, would be stored as 228.
         bytes[name - 4] = static_cast<char>(static_cast<uint8_t>(bytes[name - 4]) / 2);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         return p;
       }},
      {"no player", [&] { return Build("NoPlayer.EXE", {"MOVIE.MP4", "mcodec.inf"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path package = c.make();
    // Outside the folder only the run's own log may change.
    auto outsideBefore = Listing(outside_);
    // Run creates this log, so it is taken out of both listings. The package was made before the
    // first listing and so stands in both.
    std::erase(outsideBefore, outside_ / "player.log");
    auto unpacker = Run(package);
    // InitInstance sets exit code 1 when the frame could not start a player.
    EXPECT_EQ(unpacker->Wait(20000), 1) << unpacker->Errors();
    EXPECT_FALSE(fs::exists(Record()));
    // Also catches an entry that escaped: "../x.dat" written from a work folder would land
    // directly in the runtime folder, which is what this lists.
    EXPECT_TRUE(WorkFolders().empty());
    EXPECT_FALSE(fs::exists(outside_ / "x.dat"));
    auto outsideAfter = Listing(outside_);
    std::erase(outsideAfter, outside_ / "player.log");
    EXPECT_EQ(outsideAfter, outsideBefore);
    EXPECT_TRUE(SystemFolderFiles().empty());
  }
}

// In the second case "b.Mp4" replaces "a.MP4", as the later match wins in any letter case. In the
// third "mp4" is shorter than the suffix and ".mp4x" ends in "mp4x", so neither counts. In the
// last the name is the suffix itself, which is long enough to match.
TEST(UnpackerRoles, TheLastVideoAndTheLastPlayerByCapitals) {
  struct Case {
    std::vector<std::string> names;
    PackageRoles roles;
  } cases[] = {
      {{"MovieShow.exe", "Cam01.mp4", "mp4info.txt"}, {"Cam01.mp4", "MovieShow.exe"}},
      {{"a.MP4", "b.Mp4", "p.EXE", "q.eXe"}, {"b.Mp4", "q.eXe"}},
      {{"mp4", ".mp4x", "exe", "MOTIONJPEG.DLL", "mcodec.inf"}, {"", ""}},
      {{".MP4", ".EXE"}, {".MP4", ".EXE"}},
  };
  for (const Case& c : cases) {
    const PackageRoles roles = FindRoles(c.names);
    EXPECT_EQ(roles.video, c.roles.video);
    EXPECT_EQ(roles.player, c.roles.player);
  }
}

}  // namespace
}  // namespace unpacker
