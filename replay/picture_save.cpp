/*
 * Writes a displayed picture as a JPEG and builds the texts that go with it. Saving converts to
 * 24-bit BGR, doubles the rows of half-height pictures, turns them bottom up, burns in the
 * optional caption and then encodes. The target file is touched last, so a failed encoding leaves
 * an existing file as it was.
 */
#include "replay/picture_save.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/captioner/captioner.h"
#include "platform/codecs/jpeg.h"

namespace replay {

namespace {

constexpr int kQuality = 100;

void Caption(std::vector<uint8_t>& picture, int width, int height, const std::string& text) {
  win::LOGFONTA font{};
  font.lfHeight = 18;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
  captioner::CCaptioner captioner;
  captioner.SetFont(font);
  const auto length = static_cast<uint32_t>(picture.size());
  captioner.SetColor(0x000000);
  // The black copy goes in first, one pixel further right and down, so the white text drawn over
  // it keeps a dark edge on bright pictures.
  captioner.SetPosition(6, 6);
  captioner.InsertText(picture.data(), captioner::kPictureBgr24, width, height, length, text, nullptr, nullptr);
  captioner.SetColor(0xFFFFFF);
  captioner.SetPosition(5, 5);
  captioner.InsertText(picture.data(), captioner::kPictureBgr24, width, height, length, text, nullptr, nullptr);
}

}  // namespace

std::string SavedPictureCaption(const recstore::tagSAVEPARAM& header, std::optional<std::string_view> cameraName) {
  const win::SYSTEMTIME& t = header.time;
  char time[40];
  std::snprintf(time, sizeof time, "%04d/%02d/%02d %02d:%02d:%02d ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  // The header counts cameras from 0, so camera 0 reads CAM1.
  std::string caption = "CAM" + std::to_string(header.camera + 1) + " ";
  if (cameraName) caption.append(*cameraName).append(" ");
  return caption + time;
}

bool IsHalfHeightPicture(int sizeCode, int width, int height) {
  return sizeCode == 2 || sizeCode == 3 || (width >= 640 && height <= 288);
}

bool HasJpegExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".JPG";
}

bool SaveFrameAsJpeg(const std::filesystem::path& path, const QImage& picture, int sizeCode,
                     const std::optional<std::string>& caption) {
  if (picture.isNull()) return false;
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  const int width = bgr.width();
  const int repeat = IsHalfHeightPicture(sizeCode, width, bgr.height()) ? 2 : 1;
  const int height = bgr.height() * repeat;
  const size_t row = static_cast<size_t>(width) * 3;
  // Bottom row first, as the captioner takes it.
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  // With repeat 2, rows 0 and 1 both come from source row 0 and land in the last two rows of the
  // buffer. Copying just width x 3 bytes drops the padding QImage may keep at the end of a row.
  for (int y = 0; y < height; ++y) {
    std::memcpy(bottomUp.data() + row * static_cast<size_t>(height - 1 - y), bgr.constScanLine(y / repeat), row);
  }
  // Drawn after the doubling, so the letters are not stretched with the picture.
  if (caption) Caption(bottomUp, width, height, *caption);
  std::vector<uint8_t> jpeg;
  std::string error;
  if (!codecs::EncodeJpeg(codecs::PixelLayout::Bgr24BottomUp, width, height, bottomUp.data(), kQuality, jpeg,
                          &error)) {
    std::fprintf(stderr, "Replay: the picture could not be encoded: %s\n", error.c_str());
    return false;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  // Flushing before the test brings out write errors, such as a full disk, that buffering would
  // hide until the stream closes.
  return static_cast<bool>(out.flush());
}

std::string StampTime(const win::SYSTEMTIME& t) {
  char text[64];
  // Unlike the caption, the fields carry no leading zeros: minute 5 reads 5, not 05.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

}  // namespace replay
