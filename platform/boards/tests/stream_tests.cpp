// The board's encoded frames form a stream that outside tools read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/boards/capture_board.h"
#include "platform/boards/tests/board_receiver.h"

namespace boards {

using boards_test::BoardReceiver;
using boards_test::SimRoot;

TEST(BoardStream, ConcatenatedFramesAreAnMpeg4VideoFile) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
  SimRoot root(1);
  BoardReceiver receiver;
  CCaptureBoard board([](std::string_view) {});
  std::vector<CaptureCameraSettings> cams(4);
  cams[0].imageResolution = 15;
  ASSERT_EQ(board.Open(kBoardTypeM4, 1, 0, 0, 0, 4, cams, &receiver, BoardReceiver::OnPreview,
                       BoardReceiver::OnEncoded),
            1);
  ASSERT_EQ(board.StartCapture(2), 1);
  ASSERT_TRUE(receiver.WaitFor([&] {
    return receiver.Count(2, M4_KIND_KEY_FRAME) + receiver.Count(2, M4_KIND_INTER_FRAME) >= 40;
  }));
  board.Close();

  const auto file = root.path() / "channel2.m4v";
  {
    std::ofstream out(file, std::ios::binary);
    std::lock_guard lock(receiver.mutex_);
    for (const auto& r : receiver.encoded)
      if (r.channel == 2 && r.kind <= M4_KIND_INTER_FRAME)
        out.write(reinterpret_cast<const char*>(r.data.data()), std::streamsize(r.data.size()));
  }
  const std::string cmd = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                          file.string();
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
  ::pclose(p);
  int w = 0, h = 0, frames = 0;
  char codec[32] = {};
  ASSERT_EQ(std::sscanf(line, "%31[^,],%d,%d,%d", codec, &w, &h, &frames), 4) << line;
  EXPECT_STREQ(codec, "mpeg4");
  EXPECT_EQ(w, 704);
  EXPECT_EQ(h, 480);
  EXPECT_GE(frames, 40);
}

}  // namespace boards
