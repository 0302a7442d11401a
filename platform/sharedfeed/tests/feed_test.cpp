// Publishing and reading the feed within one process: slot semantics,
// bounds, which pictures are copied, the text queue and the states.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"
#include "platform/sharedfeed/picture_demand.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/sharedfeed/tests/test_frames.h"
#include "platform/win/tests/temp_root.h"

namespace sharedfeed {
namespace {

using testing::FrameIsWhole;
using testing::MakeFrame;

tagLIVE_ENCODE_INFO EncodeInfo(uint32_t sequence, bool key, size_t length) {
  tagLIVE_ENCODE_INFO info{};
  info.codec = 5;
  info.width = 352;
  info.height = 288;
  info.keyFrame = key ? 1 : 0;
  info.sequence = sequence;
  info.dataLength = static_cast<uint32_t>(length);
  return info;
}

class FeedTest : public ::testing::Test {
 protected:
  bool Publish(int camera, uint32_t sequence, bool key, size_t length = 5000) {
    auto frame = MakeFrame(camera, sequence, length);
    auto info = EncodeInfo(sequence, key, frame.size());
    return writer_->WriteEncode(camera, info, frame.data(), info.dataLength, nullptr, 0) &&
           writer_->WriteEncodeSequence(camera, sequence);
  }

  // A 4:2:2 picture of camera kPictureCamera, and reading it back.
  static constexpr int kPictureCamera = 3;
  static constexpr size_t kPictureBytes = 176 * 120 * 2;
  bool WritePicture(uint32_t sequence, PublishedPicture* published = nullptr) {
    const std::vector<uint8_t> picture = MakeFrame(kPictureCamera, sequence, kPictureBytes);
    tagLIVE_IMAGE_INFO info{};
    info.pixelFormat = 1;
    info.width = 176;
    info.height = 120;
    info.sequence = sequence;
    return writer_->WriteImage(kPictureCamera, info, picture.data(), picture.size(), nullptr, 0,
                               published);
  }
  bool ReadPicture(tagLIVE_IMAGE_INFO* got) {
    return reader_.ReadImage(kPictureCamera, got, buffer_.data(), buffer_.size(), nullptr, 0);
  }

  TempRoot root_;
  std::unique_ptr<FeedWriter> writer_ = FeedWriter::Open(root_.path());
  FeedReader reader_{root_.path()};
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kFrameCapacity);
};

TEST_F(FeedTest, KeyFrameModeKeepsTheKeyWhileTheLatestFollows) {
  ASSERT_TRUE(writer_);
  ASSERT_TRUE(Publish(3, 10, true, 20000));
  tagLIVE_ENCODE_INFO latest{};
  ASSERT_TRUE(reader_.ReadEncode(3, 0, &latest, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(latest.sequence, 10u);  // the key frame is also the latest frame
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), latest.dataLength, 3, 10));
  ASSERT_TRUE(Publish(3, 11, false));
  ASSERT_TRUE(Publish(3, 12, false));

  tagLIVE_ENCODE_INFO info{};
  ASSERT_TRUE(reader_.ReadEncode(3, 1, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(info.sequence, 10u);
  EXPECT_EQ(info.keyFrame, 1);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), info.dataLength, 3, 10));

  ASSERT_TRUE(reader_.ReadEncode(3, 0, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(info.sequence, 12u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), info.dataLength, 3, 12));

  uint32_t sequences[33];
  std::fill(std::begin(sequences), std::end(sequences), 99);
  ASSERT_TRUE(reader_.ReadEncodeSequences(sequences, 33));
  EXPECT_EQ(sequences[3], 12u);
  EXPECT_EQ(sequences[0], 0u);
  EXPECT_EQ(sequences[32], 0u);  // beyond the cameras
}

TEST_F(FeedTest, FrameWithoutDataIsALossRecordAndLeavesTheKeyFrame) {
  ASSERT_TRUE(Publish(0, 1, true));
  auto info = EncodeInfo(2, true, 0);
  ASSERT_TRUE(writer_->WriteEncode(0, info, nullptr, 0, nullptr, 0));

  tagLIVE_ENCODE_INFO got{};
  ASSERT_TRUE(reader_.ReadEncode(0, 0, &got, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(got.videoLoss, 1u);
  EXPECT_EQ(got.dataLength, 0u);
  ASSERT_TRUE(reader_.ReadEncode(0, 1, &got, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(got.sequence, 1u);
}

TEST_F(FeedTest, ReadsAndWritesOutOfBoundsFailCleanly) {
  ASSERT_TRUE(Publish(1, 5, true, 4000));
  tagLIVE_ENCODE_INFO info{};
  // Nothing published for camera 2; cameras outside 0..31; unknown mode.
  EXPECT_FALSE(reader_.ReadEncode(2, 0, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_FALSE(reader_.ReadEncode(32, 0, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_FALSE(reader_.ReadEncode(-1, 0, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_FALSE(reader_.ReadEncode(1, 2, &info, buffer_.data(), buffer_.size(), nullptr, 0));
  // A buffer smaller than the frame gives nothing rather than part of it.
  EXPECT_FALSE(reader_.ReadEncode(1, 0, &info, buffer_.data(), 3999, nullptr, 0));
  EXPECT_TRUE(reader_.ReadEncode(1, 0, &info, buffer_.data(), 4000, nullptr, 0));

  // The writer refuses data larger than the slot and cameras outside 0..31.
  auto big = EncodeInfo(6, true, kFrameCapacity + 1);
  EXPECT_FALSE(writer_->WriteEncode(1, big, buffer_.data(), kFrameCapacity + 1, nullptr, 0));
  EXPECT_FALSE(writer_->WriteEncode(32, EncodeInfo(6, true, 10), buffer_.data(), 10, nullptr, 0));
  EXPECT_FALSE(writer_->WriteEncodeSequence(32, 1));
  tagLIVE_IMAGE_INFO image{};
  EXPECT_FALSE(writer_->WriteImage(0, image, buffer_.data(), kPictureCapacity + 1, nullptr, 0));
}

TEST_F(FeedTest, PictureTextIsCutToTheReadersBuffer) {
  std::vector<uint8_t> picture = MakeFrame(7, 42, 352 * 288 * 3);
  std::string text(3000, 'x');
  tagLIVE_IMAGE_INFO info{};
  info.width = 352;
  info.height = 288;
  info.camera = 7;
  info.sequence = 42;
  tagLIVE_IMAGE_INFO got{};
  // A reader of camera 7's pictures: nothing yet.
  EXPECT_FALSE(reader_.ReadImage(7, &got, buffer_.data(), buffer_.size(), nullptr, 0));
  ASSERT_TRUE(
      writer_->WriteImage(7, info, picture.data(), picture.size(), text.data(), text.size()));

  char textOut[2048];
  ASSERT_TRUE(reader_.ReadImage(7, &got, buffer_.data(), buffer_.size(), textOut, sizeof textOut));
  EXPECT_EQ(got.dataLength, picture.size());
  EXPECT_EQ(got.textLength, sizeof textOut);
  EXPECT_EQ(got.width, 352u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, 7, 42));
}

TEST_F(FeedTest, APublishedPictureIsReadInPlaceUntilTheFeedWritesOverIt) {
  ASSERT_TRUE(writer_);
  const auto publish = [&](uint32_t sequence, int width, PublishedPicture* published) {
    std::vector<uint8_t> picture = MakeFrame(4, sequence, static_cast<size_t>(width) * 240 * 2);
    tagLIVE_IMAGE_INFO info{};
    info.width = static_cast<uint32_t>(width);
    info.height = 240;
    info.pixelFormat = 1;
    return writer_->WriteImage(4, info, picture.data(), picture.size(), nullptr, 0, published);
  };
  PublishedPicture first;
  ASSERT_TRUE(publish(1, 352, &first));
  ASSERT_TRUE(first);
  EXPECT_EQ(first.width(), 352);
  EXPECT_EQ(first.height(), 240);
  EXPECT_EQ(first.pixelFormat(), 1);
  EXPECT_TRUE(FrameIsWhole(first.data(), first.length(), 4, 1));
  // The next picture goes into the other buffer; the one after it over
  // the first, which then says so and leads to the newest.
  PublishedPicture later;
  ASSERT_TRUE(publish(2, 352, &later));
  EXPECT_TRUE(first.Unchanged());
  ASSERT_TRUE(publish(3, 176, &later));
  EXPECT_FALSE(first.Unchanged());
  const PublishedPicture newest = first.Newest();
  ASSERT_TRUE(newest);
  EXPECT_TRUE(newest.Unchanged());
  EXPECT_EQ(newest.width(), 176);
  EXPECT_TRUE(FrameIsWhole(newest.data(), newest.length(), 4, 3));
  // A lost picture is published without data: nothing to read in place.
  PublishedPicture lost = newest;
  tagLIVE_IMAGE_INFO loss{};
  loss.videoLoss = 1;
  ASSERT_TRUE(writer_->WriteImage(4, loss, nullptr, 0, nullptr, 0, &lost));
  EXPECT_FALSE(lost);
  EXPECT_FALSE(newest.Newest());
  // Nor when the writer refuses the picture.
  PublishedPicture refused = newest;
  EXPECT_FALSE(writer_->WriteImage(32, loss, buffer_.data(), 10, nullptr, 0, &refused));
  EXPECT_FALSE(refused);
}

// Pictures are copied into the feed only while somebody reads them: a
// reader asking after a pause gets the camera's next picture, never an old
// one, and never waits long for it.
TEST_F(FeedTest, TheFirstReadGetsAPictureWrittenAfterItAskedThenEachComesAtOnce) {
  ASSERT_TRUE(writer_);
  ASSERT_TRUE(WritePicture(1));  // nobody reads pictures yet: left out, yet published
  // A board's pictures keep coming while the reader asks.
  std::atomic<bool> read{false};
  std::atomic<uint32_t> written{1};
  std::thread board([&] {
    while (!read) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      WritePicture(++written);
    }
  });
  tagLIVE_IMAGE_INFO got{};
  const bool first = ReadPicture(&got);
  read = true;
  board.join();
  ASSERT_TRUE(first);
  EXPECT_GT(got.sequence, 1u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kPictureCamera, got.sequence));

  // While the reader reads, every picture is copied as it comes.
  const uint32_t next = written + 1;
  ASSERT_TRUE(WritePicture(next));
  ASSERT_TRUE(ReadPicture(&got));
  EXPECT_EQ(got.sequence, next);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kPictureCamera, next));
}

TEST_F(FeedTest, PicturesReadHereAndLossRecordsAreKeptWithoutReadersAndNoReadHangs) {
  ASSERT_TRUE(writer_);
  // The writer's own process reads this one where the feed holds it.
  PublishedPicture here;
  ASSERT_TRUE(WritePicture(1, &here));
  ASSERT_TRUE(here);
  ASSERT_TRUE(WritePicture(2));  // left out: no camera picture comes after it
  tagLIVE_IMAGE_INFO got{};
  ASSERT_TRUE(ReadPicture(&got));  // waits a little for a next picture, then takes the last kept
  EXPECT_EQ(got.sequence, 1u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kPictureCamera, 1));
  // The camera has stopped: reading it again takes that picture at once,
  // and a picture it gives later is kept, as one read is waiting for it.
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(ReadPicture(&got));
  EXPECT_LT(std::chrono::steady_clock::now() - before,
            std::chrono::milliseconds(kCatchUpWaitMs / 2));
  EXPECT_EQ(got.sequence, 1u);
  ASSERT_TRUE(WritePicture(3));
  ASSERT_TRUE(ReadPicture(&got));
  EXPECT_EQ(got.sequence, 3u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kPictureCamera, 3));

  // A record without a picture is always published: camera 5's pictures
  // have had no reader.
  tagLIVE_IMAGE_INFO loss{};
  loss.videoLoss = 1;
  ASSERT_TRUE(writer_->WriteImage(5, loss, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(reader_.ReadImage(5, &got, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(got.videoLoss, 1u);
  EXPECT_EQ(got.dataLength, 0u);
}

TEST_F(FeedTest, StatesAreReadBack) {
  tagIO_STATE io{};
  io.sensors[31] = 1;
  io.relays[15] = 1;
  tagSPEAKOUT_STATE speak{16, {}};
  speak.states[4] = 1;
  tagLIVE_DBPOS_INFO position{{2024, 5, 3, 9, 10, 11, 12, 13}};
  ASSERT_TRUE(writer_->WriteIOState(io));
  ASSERT_TRUE(writer_->WriteSpeakOutState(speak));
  ASSERT_TRUE(writer_->WriteDBPosition(position.oldest));

  tagIO_STATE ioOut{};
  tagSPEAKOUT_STATE speakOut{};
  tagLIVE_DBPOS_INFO positionOut{};
  ASSERT_TRUE(reader_.ReadIOState(&ioOut));
  EXPECT_EQ(std::memcmp(&ioOut, &io, sizeof io), 0);
  ASSERT_TRUE(reader_.ReadSpeakOutState(&speakOut));
  EXPECT_EQ(speakOut.states[4], 1);
  ASSERT_TRUE(reader_.ReadDBPosition(&positionOut));
  EXPECT_EQ(std::memcmp(&positionOut, &position, sizeof position), 0);

  // Without the speaker-out board the count is 0 and the read fails.
  ASSERT_TRUE(writer_->WriteSpeakOutState(tagSPEAKOUT_STATE{0, {}}));
  EXPECT_FALSE(reader_.ReadSpeakOutState(&speakOut));
}

TEST_F(FeedTest, TextItemsLeaveTheQueueOnceInOrder) {
  tagLIVE_TEXT_INFO info{};
  info.databaseNo = 4;
  info.camera = 2;
  std::strcpy(info.path, "D:\\M4DATA\\0001.dat");
  for (uint32_t i = 0; i < 3; ++i) {
    info.position = i;
    std::string text = "sale " + std::to_string(i);
    std::string data = "data" + std::to_string(i);
    ASSERT_TRUE(writer_->WriteText(info, text.data(), text.size(), data.data(), data.size()));
  }

  FeedReader second(root_.path());
  char text[512], data[2048];
  tagLIVE_TEXT_INFO got{};
  for (uint32_t i = 0; i < 3; ++i) {
    FeedReader& reader = i == 1 ? second : reader_;  // any reader takes the next item
    ASSERT_TRUE(reader.ReadText(&got, text, sizeof text, data, sizeof data));
    EXPECT_EQ(got.position, i);
    EXPECT_EQ(got.databaseNo, 4u);
    EXPECT_STREQ(got.path, "D:\\M4DATA\\0001.dat");
    EXPECT_EQ(std::string(text), "sale " + std::to_string(i));
    EXPECT_EQ(got.dataLength, 5u);
    EXPECT_EQ(std::string(data, got.dataLength), "data" + std::to_string(i));
  }
  EXPECT_FALSE(reader_.ReadText(&got, text, sizeof text, data, sizeof data));
  EXPECT_FALSE(second.ReadText(&got, text, sizeof text, data, sizeof data));
}

TEST_F(FeedTest, AFullTextQueueRefusesNewItemsAndKeepsTheWaitingOnes) {
  tagLIVE_TEXT_INFO info{};
  for (uint32_t i = 0; i < kTextQueueLength; ++i) {
    info.position = i;
    ASSERT_TRUE(writer_->WriteText(info, "t", 1, nullptr, 0));
  }
  info.position = 9999;
  EXPECT_FALSE(writer_->WriteText(info, "t", 1, nullptr, 0));

  tagLIVE_TEXT_INFO got{};
  char text[8];
  ASSERT_TRUE(reader_.ReadText(&got, text, sizeof text, nullptr, 0));
  EXPECT_EQ(got.position, 0u);
  EXPECT_TRUE(writer_->WriteText(info, "t", 1, nullptr, 0));  // room again
}

TEST_F(FeedTest, ConcurrentTextReadersShareTheItemsWithoutDuplicates) {
  constexpr uint32_t kItems = 5000;
  std::vector<std::atomic<int>> seen(kItems);
  auto consume = [&] {
    FeedReader reader(root_.path());
    tagLIVE_TEXT_INFO got{};
    char text[16];
    uint32_t last = 0;
    bool first = true;
    for (;;) {
      if (!reader.ReadText(&got, text, sizeof text, nullptr, 0)) {
        if (seen[kItems - 1].load() || got.position == kItems - 1) break;
        std::this_thread::yield();
        continue;
      }
      EXPECT_TRUE(first || got.position > last);  // each reader sees them in order
      first = false;
      last = got.position;
      seen[got.position].fetch_add(1);
      if (got.position == kItems - 1) break;
    }
  };
  std::thread a(consume), b(consume);
  tagLIVE_TEXT_INFO info{};
  for (uint32_t i = 0; i < kItems;) {
    info.position = i;
    if (writer_->WriteText(info, "x", 1, nullptr, 0))
      ++i;
    else
      std::this_thread::yield();
  }
  a.join();
  b.join();
  for (uint32_t i = 0; i < kItems; ++i) EXPECT_EQ(seen[i].load(), 1) << "item " << i;
}

// A reader sleeping on the frame notice wakes for a new sequence, for an
// interrupt and for the writer's close; with nothing of these it sleeps
// its time out.
TEST_F(FeedTest, AWaitForAFrameEndsWithASequenceAnInterruptOrTheWritersClose) {
  using Clock = std::chrono::steady_clock;
  constexpr int kLongWaitMs = 60000;
  uint32_t notice = 0;
  ASSERT_TRUE(reader_.ReadFrameNotice(&notice));
  EXPECT_FALSE(reader_.WaitForFrame(notice, 20));
  // A frame without its sequence wakes nobody; the sequence does.
  auto frame = MakeFrame(0, 1, 500);
  ASSERT_TRUE(writer_->WriteEncode(0, EncodeInfo(1, true, frame.size()), frame.data(),
                                   static_cast<uint32_t>(frame.size()), nullptr, 0));
  EXPECT_FALSE(reader_.WaitForFrame(notice, 20));

  enum class Wake { kSequence, kInterrupt, kClose };
  for (Wake wake : {Wake::kSequence, Wake::kInterrupt, Wake::kClose}) {
    SCOPED_TRACE(static_cast<int>(wake));
    ASSERT_TRUE(reader_.ReadFrameNotice(&notice));
    bool woken = false;
    Clock::duration slept{};
    std::thread sleeper([&] {
      const auto start = Clock::now();
      woken = reader_.WaitForFrame(notice, kLongWaitMs);
      slept = Clock::now() - start;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FeedReader other(root_.path());  // interrupts come from any reader
    if (wake == Wake::kSequence) writer_->WriteEncodeSequence(0, 1);
    if (wake == Wake::kInterrupt) other.InterruptWaits();
    if (wake == Wake::kClose) writer_.reset();
    sleeper.join();
    EXPECT_TRUE(woken);
    EXPECT_LT(slept, std::chrono::milliseconds(kLongWaitMs / 2));
  }
  tagLIVE_ENCODE_INFO info{};
  std::vector<uint8_t> buffer(4096);
  EXPECT_FALSE(reader_.ReadEncode(0, 1, &info, buffer.data(), 4096, nullptr, 0));
  EXPECT_FALSE(reader_.WaitForFrame(notice, kLongWaitMs));  // no feed: at once
}

TEST(FeedSegmentTest, OneWriterPerSystemFolderAndFoldersAreApart) {
  TempRoot first;
  TempRoot second;
  EXPECT_NE(FeedSegment::NameFor(first.path()), FeedSegment::NameFor(second.path()));

  auto writer = FeedWriter::Open(first.path());
  ASSERT_TRUE(writer);
  EXPECT_FALSE(FeedWriter::Open(first.path()));  // taken
  auto other = FeedWriter::Open(second.path());
  EXPECT_TRUE(other);

  FeedReader reader(second.path());
  tagIO_STATE io{};
  io.sensors[0] = 1;
  ASSERT_TRUE(writer->WriteIOState(io));
  EXPECT_FALSE(reader.ReadIOState(&io));  // the other folder has published nothing

  writer.reset();
  EXPECT_TRUE(FeedWriter::Open(first.path()));
}

TEST(FeedSegmentTest, ReaderSeesNothingBeforeTheWriterAndAfterItClosed) {
  TempRoot root;
  FeedReader reader(root.path());
  tagIO_STATE io{};
  EXPECT_FALSE(reader.ReadIOState(&io));

  auto writer = FeedWriter::Open(root.path());
  EXPECT_FALSE(reader.ReadIOState(&io));  // open, but nothing published yet
  io.relays[2] = 1;
  ASSERT_TRUE(writer->WriteIOState(io));
  tagIO_STATE got{};
  ASSERT_TRUE(reader.ReadIOState(&got));
  EXPECT_EQ(got.relays[2], 1);

  writer.reset();
  EXPECT_FALSE(reader.ReadIOState(&got));

  writer = FeedWriter::Open(root.path());  // a new writer starts with empty slots
  EXPECT_FALSE(reader.ReadIOState(&got));
  ASSERT_TRUE(writer->WriteIOState(io));
  EXPECT_TRUE(reader.ReadIOState(&got));
}

// A writer killed while it wrote a slot leaves that buffer's counter odd.
// Its successor takes the segment over; each picture it then publishes, into
// either buffer, reads whole.
TEST(FeedSegmentTest, ASlotLeftInTheMiddleOfAWriteReadsWholeOnceTakenOver) {
  TempRoot root;
  const std::string name = FeedSegment::NameFor(root.path());
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, sizeof(FeedLayout)), 0);
  void* mapped = ::mmap(nullptr, sizeof(FeedLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);  // no lock held: the writer is gone
  ASSERT_NE(mapped, MAP_FAILED);
  auto* left = static_cast<FeedLayout*>(mapped);
  left->header = {kFeedMagic, kFeedVersion, sizeof(FeedLayout), 1, 0};
  left->cameras[2].picture.current = 0;
  left->cameras[2].picture.buffers[1].sequence = 7;  // buffer 1 was being written
  ::munmap(mapped, sizeof(FeedLayout));

  auto writer = FeedWriter::Open(root.path());
  ASSERT_TRUE(writer);
  FeedReader reader(root.path());
  std::vector<uint8_t> picture(176 * 120 * 2), read(picture.size());
  tagLIVE_IMAGE_INFO none{};
  EXPECT_FALSE(reader.ReadImage(2, &none, read.data(), read.size(), nullptr, 0));
  for (uint32_t sequence = 1; sequence <= 4; ++sequence) {
    std::fill(picture.begin(), picture.end(), static_cast<uint8_t>(sequence));
    tagLIVE_IMAGE_INFO info{};
    info.pixelFormat = 1;
    info.width = 176;
    info.height = 120;
    info.sequence = sequence;
    ASSERT_TRUE(writer->WriteImage(2, info, picture.data(), picture.size(), nullptr, 0));
    tagLIVE_IMAGE_INFO got{};
    ASSERT_TRUE(reader.ReadImage(2, &got, read.data(), read.size(), nullptr, 0))
        << "picture " << sequence;
    EXPECT_EQ(got.sequence, sequence);
    EXPECT_EQ(read, picture);
  }
}

TEST(SharedFeedApiTest, FunctionsUseTheSystemFolderFeed) {
  TempRoot root;
  tagLIVE_ENCODE_INFO info = EncodeInfo(7, true, 100);
  auto frame = MakeFrame(5, 7, 100);
  char header[80] = {2, 2};
  ASSERT_TRUE(SHF_WriteCurrentEncodeInfoEx(5, &info, frame.data(), 100, header, sizeof header));
  ASSERT_TRUE(SHF_WriteEncodeInfoHeader(5, 7));

  FeedReader reader(root.path());  // another reader of the same folder sees it
  tagLIVE_ENCODE_INFO got{};
  std::vector<uint8_t> buffer(1244260);
  char text[2048];
  ASSERT_TRUE(reader.ReadEncode(5, 1, &got, buffer.data(), buffer.size(), text, sizeof text));
  EXPECT_EQ(got.textLength, 80u);
  ASSERT_TRUE(
      SHF_ReadCurrentEncodeInfoEx(5, 0, &got, buffer.data(), buffer.size(), text, sizeof text));
  EXPECT_TRUE(FrameIsWhole(buffer.data(), got.dataLength, 5, 7));
  EXPECT_EQ(got.textLength, 80u);

  win::SYSTEMTIME time{2024, 1, 1, 1, 0, 0, 0, 0};
  ASSERT_TRUE(SHF_WriteMotionInfo(5, &time, "motion", 6));
  uint32_t length = 0;
  char motion[16];
  ASSERT_TRUE(SHF_ReadMotionInfo(5, &time, motion, sizeof motion, &length));
  EXPECT_EQ(std::string(motion, length), "motion");

  SHF_Close();
  EXPECT_FALSE(reader.ReadEncode(5, 1, &got, buffer.data(), buffer.size(), nullptr, 0));
  EXPECT_FALSE(SHF_ReadCurrentEncodeInfoEx(5, 0, &got, buffer.data(), buffer.size(), nullptr, 0));
  SHF_Close();
}

}  // namespace
}  // namespace sharedfeed
