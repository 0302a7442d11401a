// Picture save: a half-height picture saved at twice its height with every
// row twice (also a recorder camera's at 704 x 240), a software-encoded
// frame upright, the caption's two forms, the extension rule.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/shell/tests/qt_test_app.h"
#include "platform/codecs/jpeg.h"
#include "platform/codecs/vidpack.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/message_box.h"
#include "replay/engine_adapter.h"
#include "replay/picture_save.h"
#include "replay/tests/half_height_recording.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

TEST(PictureSave, HalfHeightPicturesSaveAtTwiceTheirHeight) {
  shell::testing::App();
  TempRoot root;
  // 704 x 240: the top half white, the bottom black.
  QImage picture(704, 240, QImage::Format_BGR888);
  picture.fill(Qt::black);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 704; ++x) picture.setPixelColor(x, y, Qt::white);
  }
  for (const auto& [code, height] : {std::pair{2, 480}, std::pair{3, 480}, std::pair{16, 480}}) {
    const std::filesystem::path file = root.path() / ("half-" + std::to_string(code) + ".JPG");
    ASSERT_TRUE(SaveFrameAsJpeg(file, picture, code, std::nullopt)) << code;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(codecs::DecodeJpeg(jpeg.data(), jpeg.size(), codecs::PixelLayout::Bgr24TopDown, out, w, h));
    EXPECT_EQ(w, 704) << code;
    EXPECT_EQ(h, height) << code;
    // Upright and doubled: white down to the middle of the saved height.
    EXPECT_GT(out[static_cast<size_t>((h / 2 - 8) * w * 3)], 200) << code;
    EXPECT_LT(out[static_cast<size_t>((h / 2 + 8) * w * 3)], 50) << code;
  }
  // Full frames and small pictures keep their height.
  for (const auto& [code, w, h] : {std::tuple{15, 704, 480}, std::tuple{7, 352, 240}, std::tuple{5, 704, 576},
                                   std::tuple{1, 352, 288}}) {
    EXPECT_FALSE(IsHalfHeightPicture(code, w, h)) << code;
  }
  EXPECT_TRUE(IsHalfHeightPicture(9, 720, 240));
  EXPECT_TRUE(IsHalfHeightPicture(3, 704, 288));
  EXPECT_FALSE(SaveFrameAsJpeg(root.path() / "none.JPG", QImage(), 1, std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "none.JPG"));
}

TEST(PictureSave, CaptionAndExtension) {
  recstore::tagSAVEPARAM h{};
  h.camera = 4;
  h.time = {2026, 3, 6, 28, 9, 5, 7, 250};
  EXPECT_EQ(SavedPictureCaption(h, std::nullopt), "CAM5 2026/03/28 09:05:07 ");
  EXPECT_EQ(SavedPictureCaption(h, "Gate"), "CAM5 Gate 2026/03/28 09:05:07 ");
  EXPECT_EQ(StampTime(h.time), "2026,3,28,9,5,7");
  for (const auto& [name, taken] : {std::pair{"a.JPG", true}, std::pair{"a.jpg", true}, std::pair{"/x/a.Jpg", true},
                                    std::pair{"a.jpeg", false}, std::pair{"a.png", false}, std::pair{"JPG", false},
                                    std::pair{".JPG/a", false}}) {
    EXPECT_EQ(HasJpegExtension(name), taken) << name;
  }
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

// A recorder camera at 704 x 240: its frame on screen saves at 704 x 480.
class HalfHeightSave : public testing::PrivateCopyTest {
 protected:
  void SetUp() override {
    CopyRecording(testing::HalfHeight(), "replay-half-height");
    shell::testing::App();
    win::SetMessageBoxPresenter([](std::string_view, std::string_view, win::UINT type) {
      return std::optional<int>(type == win::MB_YESNO ? win::IDNO : win::IDOK);
    });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    PrivateCopyTest::TearDown();
  }

  // The frame shown after the jump, saved through the tools and decoded
  // again top row first.
  struct Saved {
    QSize shown;
    recstore::tagSAVEPARAM header{};
    std::vector<uint8_t> picture;
    int width = 0, height = 0;
  };
  Saved JumpAndSave(const char* jump) {
    Saved saved;
    ReplayOptions options;
    options.command.user = "admin";
    options.programFolder = testing::TestBin();
    CReplayDlg dialog(std::make_unique<CEngineAdapter>(), options);
    EXPECT_TRUE(dialog.StartUp());
    EXPECT_EQ(dialog.ExecuteJump(jump), JumpResult::kShown);
    const ShownFrame* frame = dialog.display().GetSelectedFrame();
    if (frame == nullptr) {
      ADD_FAILURE() << "no frame shown";
      return saved;
    }
    saved.shown = frame->picture.size();
    saved.header = frame->header;
    const std::filesystem::path file = root() / "saved.JPG";
    ToolHooks hooks;
    hooks.chooseJpegPath = [&] { return std::optional<std::filesystem::path>(file); };
    dialog.SetToolHooks(hooks);
    dialog.SavePictureAsJpeg();
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(codecs::DecodeJpeg(jpeg.data(), jpeg.size(), codecs::PixelLayout::Bgr24TopDown,
                                   saved.picture, saved.width, saved.height));
    return saved;
  }
};

TEST_F(HalfHeightSave, TheRecordersHalfHeightPictureSavesAtTwiceItsHeight) {
  const Saved saved = JumpAndSave("2026032812001000");
  EXPECT_EQ(saved.shown, QSize(704, 240));
  EXPECT_EQ(saved.header.sizeCode, 16);
  EXPECT_EQ(saved.width, 704);
  EXPECT_EQ(saved.height, 480);
}

// A frame of the software encoder (codec 6, its pictures decoded top row
// first), stored by the database writer beside the recorder's: saved upright.
TEST_F(HalfHeightSave, ASoftwareEncodedFrameSavesUpright) {
  // 352 x 240 in the encoder's order, bottom row first: black below, white on top.
  std::vector<uint8_t> picture(352 * 240 * 3, 0);
  std::fill(picture.begin() + 352 * 120 * 3, picture.end(), 255);
  CVidpackDll encoder;
  ASSERT_EQ(encoder.MPEG4EncodeInit(352, 240, 1, 0, 0, 0), 1);
  std::vector<uint8_t> frame(picture.size());
  int length = static_cast<int>(frame.size());
  ASSERT_EQ(encoder.MPEG4Encode(picture.data(), frame.data(), 352, 240, &length, 0, 1, 90), 1);
  {
    recstore::CMP4DB writer;
    ASSERT_EQ(writer.CheckDataBase(), 0);
    ASSERT_EQ(writer.OpenSaveDataBase(), 1);
    recstore::tagSAVEPARAM h{};
    h.marker = recstore::kRecordMarker;
    h.time = {2026, 3, 6, 28, 12, 5, 0, 0};
    h.mode = 1;
    h.codec = 6;
    h.sizeCode = 7;
    h.keyFrame = 1;
    h.dataLength = static_cast<uint32_t>(length);
    h.totalLength = h.dataLength;
    ASSERT_EQ(writer.SaveImageToDB(&h, frame.data(), nullptr, nullptr), 1);
    writer.CloseSaveDataBase();
  }
  const Saved saved = JumpAndSave("2026032812050000");
  ASSERT_EQ(saved.header.codec, 6);
  ASSERT_EQ(std::make_pair(saved.width, saved.height), std::make_pair(352, 240));
  auto grey = [&](int x, int y) { return saved.picture[static_cast<size_t>((y * saved.width + x) * 3)]; };
  EXPECT_GT(grey(176, 40), 200);  // the top is white
  EXPECT_LT(grey(176, 200), 50);  // the bottom black
}

}  // namespace
}  // namespace replay
