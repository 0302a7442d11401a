// Pictures are copied into the feed only while somebody reads them: a
// reader asking after a pause gets the camera's next picture, never an old
// one, and never waits long for it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"
#include "platform/sharedfeed/tests/test_frames.h"
#include "platform/win/tests/temp_root.h"

namespace sharedfeed {
namespace {

using testing::FrameIsWhole;
using testing::MakeFrame;

constexpr int kCamera = 3;
constexpr size_t kPictureBytes = 176 * 120 * 2;

class PictureDemandTest : public ::testing::Test {
 protected:
  bool Write(uint32_t sequence, PublishedPicture* published = nullptr) {
    const std::vector<uint8_t> picture = MakeFrame(kCamera, sequence, kPictureBytes);
    tagLIVE_IMAGE_INFO info{};
    info.pixelFormat = 1;
    info.width = 176;
    info.height = 120;
    info.sequence = sequence;
    return writer_->WriteImage(kCamera, info, picture.data(), picture.size(), nullptr, 0,
                               published);
  }
  bool Read(tagLIVE_IMAGE_INFO* got) {
    return reader_.ReadImage(kCamera, got, buffer_.data(), buffer_.size(), nullptr, 0);
  }

  TempRoot root_;
  std::unique_ptr<FeedWriter> writer_ = FeedWriter::Open(root_.path());
  FeedReader reader_{root_.path()};
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kPictureBytes);
};

TEST_F(PictureDemandTest, TheFirstReadGetsAPictureWrittenAfterItAskedThenEachComesAtOnce) {
  ASSERT_TRUE(writer_);
  ASSERT_TRUE(Write(1));  // nobody reads pictures yet: left out, yet published
  // A board's pictures keep coming while the reader asks.
  std::atomic<bool> read{false};
  std::atomic<uint32_t> written{1};
  std::thread board([&] {
    while (!read) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Write(++written);
    }
  });
  tagLIVE_IMAGE_INFO got{};
  const bool first = Read(&got);
  read = true;
  board.join();
  ASSERT_TRUE(first);
  EXPECT_GT(got.sequence, 1u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kCamera, got.sequence));

  // While the reader reads, every picture is copied as it comes.
  const uint32_t next = written + 1;
  ASSERT_TRUE(Write(next));
  ASSERT_TRUE(Read(&got));
  EXPECT_EQ(got.sequence, next);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kCamera, next));
}

TEST_F(PictureDemandTest, PicturesReadHereAndLossRecordsAreKeptWithoutReadersAndNoReadHangs) {
  ASSERT_TRUE(writer_);
  // The writer's own process reads this one where the feed holds it.
  PublishedPicture here;
  ASSERT_TRUE(Write(1, &here));
  ASSERT_TRUE(here);
  ASSERT_TRUE(Write(2));  // left out: no camera picture comes after it
  tagLIVE_IMAGE_INFO got{};
  ASSERT_TRUE(Read(&got));  // waits a little for a next picture, then takes the last kept
  EXPECT_EQ(got.sequence, 1u);
  EXPECT_TRUE(FrameIsWhole(buffer_.data(), got.dataLength, kCamera, 1));

  // A record without a picture is always published: camera 5's pictures
  // have had no reader.
  tagLIVE_IMAGE_INFO loss{};
  loss.videoLoss = 1;
  ASSERT_TRUE(writer_->WriteImage(5, loss, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(reader_.ReadImage(5, &got, buffer_.data(), buffer_.size(), nullptr, 0));
  EXPECT_EQ(got.videoLoss, 1u);
  EXPECT_EQ(got.dataLength, 0u);
}

}  // namespace
}  // namespace sharedfeed
