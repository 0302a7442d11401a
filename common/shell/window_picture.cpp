/*
 * Grabs the widget into an image, writes it to a side file and renames that onto the target.
 */
#include "common/shell/window_picture.h"

#include <unistd.h>

#include <string>

#include <QImage>
#include <QPixmap>
#include <QString>

namespace shell {

bool SaveWindowPicture(QWidget& window, const std::filesystem::path& file) {
  // The suffix keeps the side file in the target's folder.
  std::filesystem::path part = file;
  part += "." + std::to_string(::getpid()) + ".part.png";  // two runs may save one name
  if (!window.grab().toImage().save(QString::fromStdString(part.string()), "PNG")) return false;
  std::error_code error;
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace shell
