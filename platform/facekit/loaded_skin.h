#pragma once
// Inside the skin layer: a loaded skin and the reading of one from disk.

#include <filesystem>
#include <memory>
#include <utility>

#include <QImage>

#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_data.h"

class QWidget;

namespace facekit {

struct LoadedSkin {
  SkinData data;
  QImage bitmap;
};

// Reads the description and its bitmap. The skin must have at least one
// item and a bitmap that decodes; image rectangles reaching outside the
// bitmap are dropped (state 3, a place on the screen, excepted), so drawing
// never reads beyond it.
std::pair<LoadResult, std::shared_ptr<const LoadedSkin>> ReadSkin(
    const std::filesystem::path& description, const std::filesystem::path& bitmap);

std::shared_ptr<const LoadedSkin> CurrentSkin();
void SetShownLook(int item, Look look);
QWidget* AttachedWindow(int item);

}  // namespace facekit
