/*
 * Exercises self-extracting packages from both ends. Some tests build a package with CPackForge
 * and read it back with CPackageReader; others assemble the bytes by hand, so that the trailer can
 * hold values a builder would refuse. The fixture gives them a folder for sources and packages and
 * an empty "out" folder for extraction, and the checks look at the files that land there as well
 * as at the returned codes. Two plain tests cover the percentage and the entry name rule without
 * any files.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "common/clip/pack_forge.h"
#include "common/clip/package_format.h"
#include "common/clip/package_reader.h"
#include "platform/win/tests/temp_root.h"

namespace clip::package {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& b) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // reader opens the file.
  std::ofstream(p, std::ios::binary) << b;
}

std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::string Deflated(const std::string& data) {
  // compressBound gives the worst-case size as the buffer; compress then stores the real size in
  // the same variable, and the resize drops the unused tail.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(size);
  return out;
}

// One trailer record as the tests write it. The offset counts from the start of the package, and
// in well-formed entries the second number is the uncompressed size, such as 9 for "good file".
struct Entry {
  uint32_t offset, unused, length;
  std::string name;
};

// A package written by hand: stub, streams, records as given, count, version, marker.
std::string Forged(const std::string& body, const std::vector<Entry>& entries,
                   uint32_t count, std::string_view version = kVersion) {
  // The name length follows the name, so records can be walked backwards from the end of the file.
  // The count is passed separately from the entries so that the two can disagree. One entry "a"
  // with the default version adds 12 + 1 + 4 bytes of record and 4 + 4 + 10 bytes of closing
  // fields.
  std::string p = body;
  for (const Entry& e : entries)
    p += U32(e.offset) + U32(e.unused) + U32(e.length) + e.name + U32(e.name.size());
  return p + U32(count) + std::string(version) + std::string(kMarker);
}

int Collect(int event, const void* pointer, void* user) {
  auto& seen = *static_cast<std::vector<std::string>*>(user);
  // The type behind the pointer depends on the event: an int for a percentage, a package entry for
  // the others. The log therefore reads like "1000 empty", "%100", "1001 empty".
  if (event == kEventPercent)
    seen.push_back("%" + std::to_string(*static_cast<const int*>(pointer)));
  else
    seen.push_back(std::to_string(event) + " " +
                   static_cast<const tagPACKAGE_ENTRY*>(pointer)->name);
  return 0;
}

class Package : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the folders below are made under the system root
    // it leaves in place.
    win::testing::TempRootTest::SetUp();
    root_ = win::SystemRoot();
    out_ = root_ / "out";
    fs::create_directories(out_);
  }
  fs::path Put(const std::string& name, const std::string& content) {
    WriteAll(root_ / name, content);
    return root_ / name;
  }
  fs::path root_, out_;
};

TEST_F(Package, BuiltPackageReadsBackByteForByte) {
  // The fixed seed gives the same video bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string video(300'000, '\0');  // incompressible, more than one buffer
  for (char& c : video) c = static_cast<char>(random());
  const std::string stub = "#!stub\n" + std::string(1000, 's');
  const std::string info = "[INFO]\nSITENAME=Depot\n";

  CPackForge forge;
  forge.SetSourceName(Put("unpacker", stub));
  forge.AddFile(Put("MovieShow", "player bytes"), "MovieShow.exe");
  forge.AddFile(Put("Cam01[00_00_00-00_10_00].mp4", video));
  forge.AddFile(Put("mp4info.txt", info));
  forge.AddFile(Put("empty", ""));
  const fs::path package = root_ / "Cam01.EXE";
  ASSERT_TRUE(forge.PackForge(package)) << forge.error();
  EXPECT_NE(fs::status(package).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(root_ / "Cam01.EXE.part"));
  EXPECT_EQ(ReadAll(package).substr(0, stub.size()), stub);

  CPackageReader reader(package);
  std::vector<std::string> seen;
  ASSERT_EQ(reader.ExtractAll(out_, Collect, &seen), kSuccess);
  ASSERT_EQ(reader.GetCount(), 4);
  const char* names[] = {"MovieShow.exe", "Cam01[00_00_00-00_10_00].mp4", "mp4info.txt", "empty"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.GetEntry(i).name, names[i]);
  // The first stream starts right behind the stub, at 7 + 1000 = 1007.
  EXPECT_EQ(reader.GetEntry(0).offset, stub.size());
  EXPECT_EQ(reader.GetEntry(1).unused, video.size());
  EXPECT_EQ(ReadAll(out_ / "MovieShow.exe"), "player bytes");
  EXPECT_EQ(ReadAll(out_ / names[1]), video);
  EXPECT_EQ(ReadAll(out_ / "mp4info.txt"), info);
  EXPECT_TRUE(fs::exists(out_ / "empty"));
  EXPECT_EQ(ReadAll(out_ / "empty"), "");
  // Exactly the four entries, with no temporary file left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 4);

  // The last entry first; each between its 1000 and its 1001, ending at 100 %.
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen.front(), "1000 empty");
  EXPECT_EQ(seen.back(), "1001 MovieShow.exe");
  const auto video_done = std::find(seen.begin(), seen.end(), "1001 " + std::string(names[1]));
  ASSERT_NE(video_done, seen.end());
  EXPECT_EQ(*(video_done - 1), "%100");
  // The closing fields take 18 bytes, each record 16 besides its name, and the four names 13 + 28
  // + 11 + 5 = 57, so 18 + 64 + 57 = 139.
  EXPECT_EQ(reader.GetTrailerLength(),
            18u + 16 * 4 + std::string_view("MovieShow.exeCam01[00_00_00-00_10_00].mp4mp4info.txtempty").size());
}

TEST_F(Package, BuilderRefusesWhatTheReaderWouldRefuse) {
  const fs::path stub = Put("stub", "s");
  const fs::path file = Put("a.txt", "a");
  struct Case {
    const char* what;
    // Path and stored name; an empty stored name means the file's own, so the duplicate case
    // stores "a.txt" twice.
    std::vector<std::pair<fs::path, std::string>> files;
  } cases[] = {
      {"no files", {}},
      {"a folder in the stored name", {{file, "x/a.txt"}}},
      {"a stored name of ..", {{file, ".."}}},
      {"the same name twice", {{file, ""}, {file, ""}}},
      {"a missing file", {{root_ / "missing", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new builder for each case, so that neither files nor an error carry over from the one
    // before.
    CPackForge forge;
    forge.SetSourceName(stub);
    for (const auto& [path, name] : c.files) forge.AddFile(path, name);
    EXPECT_FALSE(forge.PackForge(root_ / "p.EXE"));
    EXPECT_FALSE(forge.error().empty());
    EXPECT_FALSE(fs::exists(root_ / "p.EXE"));
    // A refusal must also leave no half-written package behind.
    EXPECT_FALSE(fs::exists(root_ / "p.EXE.part"));
  }
}

TEST_F(Package, HostileTrailers) {
  const std::string stub = "STUB";
  const std::string good = Deflated("good file");
  const std::string body = stub + good;
  const uint32_t at = stub.size(), len = good.size();
  // Ten bytes keep the start of a valid stream but not its end, so the failure shows up only while
  // inflating.
  const std::string truncated = Deflated(std::string(5000, 'x')).substr(0, 10);
  // Damage to the trailer itself must already stop the scan, while a bad entry passes the scan and
  // fails on extraction. "Shorter than a trailer" has only the 14 bytes of version and marker,
  // without the 4 of a count. "Records reach before the file" announces two records where one
  // fills the space from byte 0. The offset case pairs a bad entry with a good one, which must
  // still be written.
  struct Case {
    const char* what;
    std::string package;
    int scan;     // Scan's code
    int extract;  // ExtractAll's code when the scan succeeds
  } cases[] = {
      {"no marker", body + "no trailer at all", kNoTrailer, 0},
      {"shorter than a trailer", "1.10!MOSK_SFX!", kNoTrailer, 0},
      {"version 1.11", Forged(body, {{at, 9, len, "a"}}, 1, "1.11"), kNoTrailer, 0},
      {"no entries", Forged(body, {}, 0), kNoEntries, 0},
      {"300 entries", Forged(body, {{at, 9, len, "a"}}, 300), kNoTrailer, 0},
      {"name length 0xFFFFFFFF",
       body + U32(at) + U32(9) + U32(len) + "a" + U32(0xFFFFFFFF) + U32(1) + "1.10!MOSK_SFX!",
       kNoTrailer, 0},
      {"name length 0", Forged(body, {{at, 9, len, ""}}, 1), kNoTrailer, 0},
      {"records reach before the file", Forged("", {{0, 0, 0, "a"}}, 2), kNoTrailer, 0},
      {"an offset past the end", Forged(body, {{at, 9, len, "ok"}, {900000, 9, len, "far"}}, 2),
       kSuccess, kEntryFailed},
      {"a stream running into the records", Forged(body, {{at, 9, len + 1, "a"}}, 1), kSuccess,
       kEntryFailed},
      {"name ../x", Forged(body, {{at, 9, len, "../x"}}, 1), kSuccess, kEntryFailed},
      {"name a/b", Forged(body, {{at, 9, len, "a/b"}}, 1), kSuccess, kEntryFailed},
      {"name ..\\x", Forged(body, {{at, 9, len, "..\\x"}}, 1), kSuccess, kEntryFailed},
      {"name ..", Forged(body, {{at, 9, len, ".."}}, 1), kSuccess, kEntryFailed},
      {"a truncated stream",
       Forged(stub + truncated, {{at, 5000, static_cast<uint32_t>(truncated.size()), "t"}}, 1),
       kSuccess, kEntryFailed},
      {"a stream length of 0", Forged(body, {{at, 9, 0, "z"}}, 1), kSuccess, kEntryFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path work = root_ / "work";
    // Starting from an empty folder keeps files of an earlier case from being counted in this one.
    fs::remove_all(work);
    fs::create_directories(work / "target");
    // The package lies beside the target, not in it, so an entry "../x" that escaped would land in
    // the folder walked below and be noticed.
    const fs::path package = work / "package";
    WriteAll(package, c.package);
    CPackageReader reader(package);
    ASSERT_EQ(reader.Scan(package), c.scan);
    EXPECT_EQ(reader.ExtractAll(work / "target", nullptr, nullptr), c.scan == kSuccess ? c.extract : c.scan);
    // Nothing but the good entry lands, and only in the target folder.
    for (const auto& f : fs::recursive_directory_iterator(work)) {
      const fs::path p = f.path();
      if (p == package || p == work / "target") continue;
      EXPECT_EQ(p, work / "target" / "ok");
      EXPECT_EQ(ReadAll(p), "good file");
    }
  }
}

TEST_F(Package, OutputLimitStopsAnEntry) {
  const std::string stub = "S";
  const std::string big = Deflated(std::string(100'000, 'b'));
  const std::string package = Forged(stub + big, {{1, 100'000, static_cast<uint32_t>(big.size()), "big"}}, 1);
  WriteAll(root_ / "p", package);
  CPackageReader reader(root_ / "p");
  // The limit applies to the unpacked size: 100,000 bytes fail at 50,000 and leave no partial
  // file, while a limit of exactly 100,000 lets them through. The same reader can extract again
  // after a failure.
  reader.SetOutputLimit(50'000);
  EXPECT_EQ(reader.ExtractAll(out_, nullptr, nullptr), kEntryFailed);
  EXPECT_TRUE(fs::is_empty(out_));
  reader.SetOutputLimit(100'000);
  EXPECT_EQ(reader.ExtractAll(out_, nullptr, nullptr), kSuccess);
}

TEST_F(Package, AnUnwritableEntryFailsAndTheOthersAreWritten) {
  CPackForge forge;
  forge.SetSourceName(Put("stub", "s"));
  forge.AddFile(Put("one", "1"));
  forge.AddFile(Put("two", "2"));
  ASSERT_TRUE(forge.PackForge(root_ / "p.EXE"));
  // The folder has content, so it cannot be replaced by simply removing an empty directory.
  fs::create_directories(out_ / "one" / "in-the-way");  // a folder where "one" goes
  CPackageReader reader(root_ / "p.EXE");
  EXPECT_EQ(reader.ExtractAll(out_, nullptr, nullptr), kEntryFailed);
  EXPECT_EQ(ReadAll(out_ / "two"), "2");
  // A target folder that does not exist counts as a failed entry, whereas a package that cannot be
  // opened has its own code.
  EXPECT_EQ(reader.ExtractAll(root_ / "missing-folder", nullptr, nullptr), kEntryFailed);
  EXPECT_EQ(CPackageReader(root_ / "absent").ExtractAll(out_, nullptr, nullptr), kOwnFileNotOpened);
}

TEST(PackagePercent, Table) {
  // An empty entry counts as done at once, and results round down, as 1 of 3 gives 33. The last
  // row would overflow 32 bits if the consumed bytes were multiplied by 100 in that width.
  struct Case {
    uint64_t length, consumed;
    int percent;
  } cases[] = {
      {0, 0, 100},          {200, 0, 0},          {200, 199, 99},
      {200, 200, 100},      {3, 1, 33},           {10'000'000, 9'999'999, 99},
      {10'000'099, 5'000'000, 50},  // 5,000,000 / 100,000, not 49.99
      {4'000'000'000u, 4'000'000'000u, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPackageReader::GetPercent(c.length, c.consumed), c.percent)
        << c.length << " " << c.consumed;
}

TEST(PackageNames, PlainNames) {
  // Only the exact names "." and ".." are special, so "...x" passes.
  for (const char* ok : {"MovieShow.exe", "Cam01[00_00_00-00_10_00].mp4", "a b", "...x"})
    EXPECT_TRUE(IsPlainEntryName(ok)) << ok;
  // The strings are std::string because one holds a zero byte: it needs the explicit length 3, or
  // the name would end after "a" and be a plain one.
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "c:x", "a\nb", std::string("a\0b", 3),
                          std::string(999, 'n')})
    EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
}

}  // namespace
}  // namespace clip::package
