#pragma once
// A picture of a window saved as PNG: written beside the file first and
// renamed over it, so that a reader never finds half a picture.

#include <QWidget>
#include <filesystem>

namespace shell {

// False when the picture could not be written.
bool SaveWindowPicture(QWidget& window, const std::filesystem::path& file);

}  // namespace shell
