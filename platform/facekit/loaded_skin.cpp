/*
 * Builds a skin from a description file and a bitmap, stopping at the first step that fails with a
 * result code and a null pointer. The description is read first because it may name the bitmap,
 * and the image rectangles are checked last because they need the decoded bitmap's size.
 */
#include "platform/facekit/loaded_skin.h"

#include <QString>

namespace facekit {
namespace fs = std::filesystem;

std::pair<LoadResult, std::shared_ptr<const LoadedSkin>> ReadSkin(const fs::path& description,
                                                                  const fs::path& bitmap) {
  win::IniFile ini;
  if (!ini.Load(description)) return {LoadResult::kNoDescription, nullptr};
  auto skin = std::make_shared<LoadedSkin>();
  skin->data = ReadSkinData(ini);
  if (skin->data.items.empty()) return {LoadResult::kNoItems, nullptr};

  fs::path picture = bitmap;
  if (picture.empty()) {
    // Without a bitmap argument, the name in the description decides, reduced to its last path
    // component so that the picture is sought beside the description; without a name, a.ini leads
    // to a.bmp.
    picture = skin->data.bitmapName.empty()
                  ? fs::path(description).replace_extension(".bmp")
                  : description.parent_path() / fs::path(skin->data.bitmapName).filename();
  }
  std::error_code ec;
  if (!fs::is_regular_file(picture, ec)) return {LoadResult::kNoBitmap, nullptr};
  skin->bitmap = QImage(QString::fromStdString(picture.string()));
  if (skin->bitmap.isNull()) return {LoadResult::kNoBitmap, nullptr};
  skin->bitmap = skin->bitmap.convertToFormat(QImage::Format_RGB32);

  const QRect bounds = skin->bitmap.rect();
  // State 3 is a place on the screen, never drawn from the bitmap.
  for (auto& [number, item] : skin->data.items)
    for (int state = 0; state <= kMaxImageState; ++state)
      if (state != kImageExtra && item.images[state] && !bounds.contains(*item.images[state]))
        item.images[state].reset();
  return {LoadResult::kLoaded, std::move(skin)};
}

}  // namespace facekit
