/*
 * Calls RunPackCommand in-process with string streams and checks the status, the texts and the
 * files on disk. One test builds a package, lists it and extracts it again; the other goes through
 * the refusals. Files are put in the system root of the base fixture.
 */
#include "tools/dvrpack/pack_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PackCommand : public win::testing::TempRootTest {
 protected:
  int Run(std::vector<std::string> args) {
    // Emptied before each run, so the streams hold the output of the last command only.
    out_.str("");
    err_.str("");
    return dvrpack::RunPackCommand(args, out_, err_);
  }
  fs::path Put(const std::string& name, const std::string& content) {
    // The unnamed stream closes at the end of this statement, so the content is written before the
    // path is used.
    std::ofstream(win::SystemRoot() / name, std::ios::binary) << content;
    return win::SystemRoot() / name;
  }
  std::ostringstream out_, err_;
};

TEST_F(PackCommand, BuildListExtract) {
  const fs::path root = win::SystemRoot();
  const std::string video(20000, 'v');
  ASSERT_EQ(Run({"build", Put("stub", "STUB").string(), (root / "p.EXE").string(),
                 Put("MovieShow.exe", "player").string(), Put("clip.mp4", video).string()}),
            0)
      << err_.str();
  ASSERT_EQ(Run({"list", (root / "p.EXE").string()}), 0) << err_.str();
  std::istringstream lines(out_.str());
  std::string first, second, rest;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first.substr(0, first.find('\t')), "MovieShow.exe");
  EXPECT_EQ(second.substr(0, second.find('\t')), "clip.mp4");
  EXPECT_EQ(second.substr(second.rfind('\t') + 1), "20000");
  // A third line would mean an entry beyond the two files packed.
  EXPECT_FALSE(std::getline(lines, rest));

  fs::create_directories(root / "out");
  ASSERT_EQ(Run({"extract", (root / "p.EXE").string(), (root / "out").string()}), 0);
  // Extraction runs from the last entry to the first, the reverse of the list.
  EXPECT_EQ(out_.str(), "clip.mp4\nMovieShow.exe\n");
  EXPECT_EQ(ReadAll(root / "out" / "clip.mp4"), video);
  EXPECT_EQ(ReadAll(root / "out" / "MovieShow.exe"), "player");
}

TEST_F(PackCommand, RefusalsAreNamed) {
  const fs::path root = win::SystemRoot();
  EXPECT_EQ(Run({"list", Put("plain", "no package here").string()}), 1);
  EXPECT_NE(err_.str().find("is not a clip package"), std::string::npos) << err_.str();
  // A crafted entry name with a folder part.
  std::string p = "S" + std::string("x\x9c\x03\x00\x00\x00\x00\x01", 8);
  const std::string name = "../evil";
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  p += u32(1) + u32(0) + u32(8) + name + u32(name.size()) + u32(1) + "1.10!MOSK_SFX!";
  fs::create_directories(root / "out");
  EXPECT_EQ(Run({"extract", Put("evil.EXE", p).string(), (root / "out").string()}), 1);
  EXPECT_NE(err_.str().find("\"../evil\" refused"), std::string::npos) << err_.str();
  // This is where "../evil" would land when followed from the out folder.
  EXPECT_FALSE(fs::exists(root / "evil"));
  // Three words: a program and a package, but no FILE to pack.
  EXPECT_EQ(Run({"build", "stub", "p.EXE"}), 2);
  EXPECT_EQ(Run({"unpack"}), 2);
}

}  // namespace
