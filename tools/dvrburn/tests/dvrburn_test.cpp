// dvrburn as a person runs it: the recorder records its 4 simulated cameras
// for 20 s, dvrburn writes drives/d/M4DATA under "DVR\D" to an image file,
// osirrox reads the image back, and the extracted folder is the recording:
// every file byte for byte, and the database reader finds every camera's
// frames from a key frame, each of which decodes. Also its refusals.

#include <gtest/gtest.h>

#include <map>

#include "discwriter/tests/recorded_root.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/systime.h"
#include "recorder/tests/recorded_frames.h"

namespace dvrburn {
namespace {

namespace fs = std::filesystem;
using disc::testing::ExtractImage;
using disc::testing::Quoted;
using disc::testing::ReadFile;
using disc::testing::RunCommand;
using disc::testing::WriteFile;

std::string Dvrburn(const std::string& arguments, int* status) {
  std::string output;
  *status = RunCommand(
      (fs::path(std::getenv("DVR_TEST_BIN")) / "dvrburn").string() + " " + arguments, &output);
  return output;
}

// Every file below the folder and its bytes, by path inside it.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return files;
}

class DvrburnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = discwriter::testing::ProgramRoot() /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
  }
  fs::path work_;
};

TEST_F(DvrburnTest, ARecordingBurntAndReadBackIsTheRecording) {
  const auto& rec = discwriter::testing::TheRecording(20, 1024);
  ASSERT_TRUE(rec.failure.empty()) << rec.failure;
  ASSERT_GE(rec.volumes.size(), 2u);
  const fs::path image = work_ / "backup.iso";
  int status = -1;
  // The recording drive's folder as the programs name it, under DVR_ROOT.
  const std::string output =
      Dvrburn("--image " + Quoted(image) + " --folder 'DVR\\D' 'D:\\M4DATA'", &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("  0% checking ...\n  0% Data is preparing...\n 10% Data is Adding...\n"),
            std::string::npos)
      << output;
  EXPECT_TRUE(output.ends_with("100% burning is completed\n")) << output;

  const fs::path out = work_ / "extracted";
  ASSERT_TRUE(ExtractImage(image, out));
  RunCommand("chmod -R u+w " + Quoted(out));
  const fs::path copy = out / "DVR" / "D" / "M4DATA";
  const auto original = Files(rec.data), extracted = Files(copy);
  EXPECT_EQ(extracted.size(), original.size());
  for (const auto& [name, bytes] : original) {
    SCOPED_TRACE(name);
    ASSERT_EQ(extracted.count(name), 1u);
    EXPECT_TRUE(extracted.at(name) == bytes);
  }

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase((out / "DVR" / "D").string().c_str()), 1);
  for (int camera = 0; camera < 4; ++camera) {
    SCOPED_TRACE(camera);
    const auto frames =
        recorder::testing::ReadCamera(reader, camera, win::SystemTimeFromTimeT(rec.from));
    ASSERT_GT(frames.size(), 100u);
    EXPECT_NE(frames.front().keyFrame, 0);
    int decoded = 0;
    for (const auto& f : frames) decoded += f.decoded;
    EXPECT_EQ(decoded, static_cast<int>(frames.size()));
  }
  reader.CloseSearchDataBase();
}

TEST_F(DvrburnTest, RefusalsAndTheRecorderList) {
  int status = -1;
  std::string output = Dvrburn("--list", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(output.ends_with(" ISO image file\n")) << output;

  // A file of 5 GiB (a hole) counts whole: a 700 MiB image refuses it.
  const fs::path big = work_ / "big.dat", image = work_ / "big.iso";
  WriteFile(big, "");
  fs::resize_file(big, 5ull << 30);
  output = Dvrburn("--image " + Quoted(image) + " --sectors 358400 " + Quoted(big), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("it is not enough for burning data (5368709120 bytes to write, "
                        "734003200 free)"),
            std::string::npos)
      << output;
  EXPECT_FALSE(fs::exists(image));

  const fs::path small = work_ / "a;b.dat";
  WriteFile(small, "x");
  output = Dvrburn("--image " + Quoted(image) + " " + Quoted(small), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("some filename include invalid character"), std::string::npos) << output;

  const fs::path clean = work_ / "ok.dat";
  WriteFile(clean, "x");
  output = Dvrburn("--image " + Quoted(image) + " --folder 'A\\\\B' " + Quoted(clean), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("some folder name include invalid character"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(image));

  output = Dvrburn("--recorder 1 --image x.iso " + Quoted(big), &status);
  EXPECT_EQ(status, 2);
  output = Dvrburn("--nonsense", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(output.find("unknown argument '--nonsense'"), std::string::npos) << output;
  output = Dvrburn("", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace dvrburn
