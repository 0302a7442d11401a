// The feed between processes: a recorder-like writer publishing 32 cameras at
// 30 frames a second while two reader processes follow them, and a writer
// that dies and is replaced.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"
#include "platform/sharedfeed/tests/test_frames.h"
#include "platform/win/tests/temp_root.h"

namespace sharedfeed {
namespace {

using testing::FrameIsWhole;
using testing::MakeFrame;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRounds = 45;  // 1.5 s of video
constexpr uint32_t kGop = 10;
constexpr uint32_t kPictureBytes = 352 * 288 * 3;

enum ChildResult {
  kPassed = 0,
  kTorn = 1,
  kTimedOut = 2,
  kTextOutOfOrder = 3,
  kNoKeyFirst = 4,
  kNoWriter = 5
};

// Runs body in a child process and gives its pid; the child's exit code is
// what body returns.
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

size_t FrameLength(uint32_t camera, uint32_t sequence) {
  return sequence % kGop == 0 ? 60000 + camera * 512 : 6000 + (camera * 97 + sequence * 13) % 4000;
}

// Publishes kRounds rounds of every camera, one round each 1/30 s, then
// waits until the parent closes `hold` so that readers never see it vanish.
int RunWriter(const std::filesystem::path& root, int hold) {
  auto writer = FeedWriter::Open(root);
  if (!writer) return kNoWriter;
  auto next = Clock::now();
  for (uint32_t round = 0; round < kRounds; ++round) {
    for (uint32_t camera = 0; camera < kCameraCount; ++camera) {
      auto frame = MakeFrame(camera, round, FrameLength(camera, round));
      auto text = MakeFrame(camera, round, 80 + camera);
      tagLIVE_ENCODE_INFO info{};
      info.codec = 5;
      info.keyFrame = round % kGop == 0;
      info.sequence = round;
      writer->WriteEncode(camera, info, frame.data(), frame.size(), text.data(), text.size());
      writer->WriteEncodeSequence(camera, round);
      auto picture = MakeFrame(camera, round, kPictureBytes);
      tagLIVE_IMAGE_INFO image{};
      image.camera = camera;
      image.sequence = round;
      writer->WriteImage(camera, image, picture.data(), picture.size(), nullptr, 0);
    }
    tagIO_STATE io;
    std::memset(&io, static_cast<int>(round), sizeof io);
    writer->WriteIOState(io);
    tagSPEAKOUT_STATE speak{16, {}};
    std::memset(speak.states, static_cast<int>(round), sizeof speak.states);
    writer->WriteSpeakOutState(speak);
    tagLIVE_TEXT_INFO textInfo{};
    textInfo.position = round;
    std::string text = "item " + std::to_string(round);
    writer->WriteText(textInfo, text.data(), text.size(), nullptr, 0);
    next += std::chrono::microseconds(33333);
    std::this_thread::sleep_until(next);
  }
  char byte;
  while (::read(hold, &byte, 1) > 0) {
  }
  return kPassed;
}

bool AllBytesEqual(const uint8_t* bytes, size_t length) {
  for (size_t i = 1; i < length; ++i)
    if (bytes[i] != bytes[0]) return false;
  return true;
}

// Follows every camera the way the live sender does: the key frame first,
// then the latest frame while the key-frame sequence stays the same. Checks
// that every record taken is whole.
int RunReader(const std::filesystem::path& root, bool takesTexts) {
  FeedReader reader(root);
  std::vector<uint8_t> buffer(1244260);
  std::vector<uint8_t> text(2048);
  int64_t lastSent[kCameraCount], lastKey[kCameraCount];
  std::fill(std::begin(lastSent), std::end(lastSent), -1);
  std::fill(std::begin(lastKey), std::end(lastKey), -1);
  int64_t lastText = -1;
  auto deadline = Clock::now() + std::chrono::seconds(30);

  auto done = [&] {
    for (auto sent : lastSent)
      if (sent != kRounds - 1) return false;
    return !takesTexts || lastText == kRounds - 1;
  };
  while (!done()) {
    if (Clock::now() > deadline) return kTimedOut;
    uint32_t sequences[kCameraCount + 1];
    if (!reader.ReadEncodeSequences(sequences, kCameraCount + 1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    for (uint32_t camera = 0; camera < kCameraCount; ++camera) {
      if (sequences[camera] == lastSent[camera]) continue;
      tagLIVE_ENCODE_INFO info{};
      if (!reader.ReadEncode(camera, 1, &info, buffer.data(), buffer.size(), text.data(),
                             text.size()))
        continue;
      if (info.sequence != lastKey[camera]) {
        lastKey[camera] = info.sequence;
      } else {
        if (!reader.ReadEncode(camera, 0, &info, buffer.data(), buffer.size(), text.data(),
                               text.size()))
          continue;
        if (info.keyFrame) lastKey[camera] = info.sequence;
      }
      if (lastSent[camera] < 0 && !info.keyFrame) return kNoKeyFirst;
      if (!FrameIsWhole(buffer.data(), info.dataLength, camera, info.sequence) ||
          !FrameIsWhole(text.data(), info.textLength, camera, info.sequence))
        return kTorn;
      lastSent[camera] = info.sequence;

      tagLIVE_IMAGE_INFO image{};
      if (reader.ReadImage(camera, &image, buffer.data(), buffer.size(), nullptr, 0) &&
          !FrameIsWhole(buffer.data(), image.dataLength, camera, image.sequence))
        return kTorn;
    }
    tagIO_STATE io;
    if (reader.ReadIOState(&io) && !AllBytesEqual(reinterpret_cast<uint8_t*>(&io), sizeof io))
      return kTorn;
    tagSPEAKOUT_STATE speak;
    if (reader.ReadSpeakOutState(&speak) && !AllBytesEqual(speak.states, sizeof speak.states))
      return kTorn;
    tagLIVE_TEXT_INFO textInfo;
    char textOut[512];
    while (takesTexts && reader.ReadText(&textInfo, textOut, sizeof textOut, nullptr, 0)) {
      if (textInfo.position != lastText + 1 ||
          std::string(textOut) != "item " + std::to_string(textInfo.position))
        return kTextOutOfOrder;
      lastText = textInfo.position;
    }
  }
  return kPassed;
}

TEST(FeedProcessTest, TwoReadersFollowThirtyTwoLiveCamerasWithoutTornRecords) {
  TempRoot root;
  // The readers start first: they find nothing until the writer is up.
  pid_t textReader = Spawn([&] { return RunReader(root.path(), true); });
  pid_t liveReader = Spawn([&] { return RunReader(root.path(), false); });
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  pid_t writer = Spawn([&] {
    ::close(hold[1]);
    return RunWriter(root.path(), hold[0]);
  });
  ::close(hold[0]);

  EXPECT_EQ(ExitCode(textReader), kPassed);
  EXPECT_EQ(ExitCode(liveReader), kPassed);
  ::close(hold[1]);
  EXPECT_EQ(ExitCode(writer), kPassed);
}

TEST(FeedProcessTest, AWriterThatDiedLeavesNothingLiveAndItsSuccessorTakesOver) {
  TempRoot root;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = Spawn([&] {
    auto writer = FeedWriter::Open(root.path());
    if (!writer) return kNoWriter;
    auto frame = MakeFrame(0, 1, 1000);
    tagLIVE_ENCODE_INFO info{};
    info.keyFrame = 1;
    info.sequence = 1;
    writer->WriteEncode(0, info, frame.data(), frame.size(), nullptr, 0);
    tagLIVE_TEXT_INFO text{};
    for (uint32_t i = 0; i < 3; ++i) {
      text.position = i;
      writer->WriteText(text, "pending", 7, nullptr, 0);
    }
    (void)!::write(ready[1], "x", 1);
    ::pause();
    return kPassed;
  });
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  FeedReader reader(root.path());
  std::vector<uint8_t> buffer(4096);
  tagLIVE_ENCODE_INFO info{};
  ASSERT_TRUE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
  EXPECT_FALSE(FeedWriter::Open(root.path()));  // still held by the child

  ::kill(child, SIGKILL);
  ExitCode(child);
  EXPECT_FALSE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
  tagLIVE_TEXT_INFO text{};
  char textOut[16];
  EXPECT_FALSE(reader.ReadText(&text, textOut, sizeof textOut, nullptr, 0));

  auto successor = FeedWriter::Open(root.path());
  ASSERT_TRUE(successor);
  // Frames of the dead writer are gone; its waiting texts are still delivered.
  EXPECT_FALSE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(reader.ReadText(&text, textOut, sizeof textOut, nullptr, 0));
    EXPECT_EQ(text.position, i);
  }
  auto frame = MakeFrame(0, 2, 500);
  info.sequence = 2;
  ASSERT_TRUE(successor->WriteEncode(0, info, frame.data(), frame.size(), nullptr, 0));
  ASSERT_TRUE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
  EXPECT_TRUE(FrameIsWhole(buffer.data(), info.dataLength, 0, 2));
  ::close(ready[0]);
  ::close(ready[1]);
}

// A writer killed while a reader sleeps on the frame notice wakes nobody:
// the wait runs out, and the reader's next read finds the feed dead. A
// writer killed in the middle of a stream of frames is seen dead within the
// reader's check interval.
TEST(FeedProcessTest, AWriterKilledWhileReadersWaitIsSeenDead) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "killed while streaming" : "killed while still");
    TempRoot root;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = Spawn([&] {
      auto writer = FeedWriter::Open(root.path());
      if (!writer) return kNoWriter;
      auto frame = MakeFrame(0, 1, 1000);
      tagLIVE_ENCODE_INFO info{};
      info.keyFrame = 1;
      for (uint32_t sequence = 1;; ++sequence) {
        info.sequence = sequence;
        writer->WriteEncode(0, info, frame.data(), frame.size(), nullptr, 0);
        writer->WriteEncodeSequence(0, sequence);
        if (sequence == 1) (void)!::write(ready[1], "x", 1);
        if (!streaming) ::pause();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    FeedReader reader(root.path());
    std::vector<uint8_t> buffer(4096);
    tagLIVE_ENCODE_INFO info{};
    uint32_t notice = 0;
    ASSERT_TRUE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
    ASSERT_TRUE(reader.ReadFrameNotice(&notice));
    if (streaming) {
      ASSERT_TRUE(reader.WaitForFrame(notice, 5000));
    }
    ::kill(child, SIGKILL);
    ExitCode(child);
    if (!streaming) {
      EXPECT_FALSE(reader.WaitForFrame(notice, 100));
      EXPECT_FALSE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
    } else {
      // Reads right after the kill may still count the feed live for
      // kWriterCheckMs; one that waits that long never does.
      std::this_thread::sleep_for(std::chrono::milliseconds(FeedReader::kWriterCheckMs + 10));
      EXPECT_FALSE(reader.ReadEncode(0, 1, &info, buffer.data(), buffer.size(), nullptr, 0));
    }
    EXPECT_FALSE(reader.ReadFrameNotice(&notice));
    ::close(ready[0]);
    ::close(ready[1]);
  }
}

}  // namespace
}  // namespace sharedfeed
