#include "common/shell/window_picture.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace shell {

bool SaveWindowPicture(QWidget& window, const std::filesystem::path& file) {
  std::filesystem::path part = file;
  part += ".part.png";
  if (!window.grab().toImage().save(QString::fromStdString(part.string()), "PNG")) return false;
  std::error_code error;
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace shell
