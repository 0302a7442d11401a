/*
 * Checks the player from end to end on a clip it encodes itself. WriteClip draws, encodes and
 * saves the pictures; the test adds the names file beside the clip, opens the window, steps
 * through to the end and compares title, names line and picture count. A screenshot is kept as an
 * artefact, and a text file stands in for an unplayable video.
 */
#include "movieshow/movie_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>

#include "platform/codecs/mpeg4_encoder.h"
#include "platform/recstore/avi_save_db.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace movieshow {
namespace {

namespace fs = std::filesystem;

// A clip of `count` pictures 80 ms apart, written as the export writes one.
void WriteClip(const fs::path& path, int count) {
  codecs::Mpeg4EncoderSettings s;
  s.width = 176;
  s.height = 144;
  s.keyInterval = 10;
  auto encoder = codecs::Mpeg4Encoder::Create(s);
  ASSERT_TRUE(encoder);
  // A 4:2:0 picture takes 176 * 144 * 3 / 2 = 38,016 bytes. The value 128 keeps the colour planes
  // neutral; only the brightness plane in front is redrawn below.
  std::vector<uint8_t> yuv(codecs::PictureBytes(codecs::PixelLayout::Yuv420p, 176, 144), 128);
  recstore::CAVISaveDB writer;
  ASSERT_EQ(writer.OpenAVIFile(path.c_str()), 1);
  for (int i = 0; i < count; ++i) {
    // A diagonal gradient that moves on by 8 with each picture and wraps at 256, so neighbouring
    // pictures differ.
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 176; ++x) yuv[y * 176 + x] = static_cast<uint8_t>(x + y + 8 * i);
    codecs::EncodedFrame frame;
    ASSERT_TRUE(encoder->Encode(codecs::ViewOf(codecs::PixelLayout::Yuv420p, 176, 144, yuv.data()),
                                false, 4, frame));
    recstore::tagSAVEPARAM h{};
    h.marker = 0x0202;
    // The last two values are seconds and milliseconds: picture 13 lies at 1040 ms, which gives 1
    // and 40.
    h.time = {2026, 3, 0, 28, 23, 59, static_cast<uint16_t>(i * 80 / 1000),
              static_cast<uint16_t>(i * 80 % 1000)};
    h.keyFrame = frame.key ? 1 : 0;
    h.codec = 6;
    h.dataLength = static_cast<uint32_t>(frame.data.size());
    ASSERT_EQ(writer.SaveImage(&h, frame.data.data(), nullptr, nullptr), 1);
  }
  writer.CloseAVIFile();
}

TEST(MovieWindow, PlaysTheClipTitledWithItsFileNameAndShowsTheNames) {
  int argc = 1;
  char name[] = "movieshow_tests";
  char* argv[] = {name};
  // Widgets need the application object first, and it keeps referring to argc and argv, so both
  // must outlive it.
  QApplication app(argc, argv);
  TempRoot root;
  const fs::path clip = root.path() / "Cam03[23_59_00-23_59_01].mp4";
  WriteClip(clip, 25);
  win::WritePrivateProfileString("INFO", "CAMERA_NAME03", "Loading bay", root.path() / "mp4info.txt");
  win::WritePrivateProfileString("INFO", "SITENAME", "Depot", root.path() / "mp4info.txt");

  MovieWindow window(clip);
  ASSERT_TRUE(window.opened());
  EXPECT_EQ(window.windowTitle().toStdString(), "Cam03[23_59_00-23_59_01].mp4");
  EXPECT_EQ(window.info().text().toStdString(), "Camera: Loading bay  Site: Depot");
  window.show();
  // Steps by hand without an event loop, so neither the timer nor the clips's real length plays a
  // part.
  while (window.Step()) {
  }
  EXPECT_EQ(window.shownPictures(), 25);
  const fs::path artefacts = fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "artefacts";
  fs::create_directories(artefacts);
  EXPECT_TRUE(window.grab().save(QString::fromStdString((artefacts / "movieshow.png").string())));

  MovieWindow broken(root.path() / "mp4info.txt");
  EXPECT_FALSE(broken.opened());
}

}  // namespace
}  // namespace movieshow
