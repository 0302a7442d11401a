#pragma once
// MovieShow's window: plays one video file at its own pace, titled with the
// bare file name, the camera and site names of "mp4info.txt" beside the
// file (when there is one) above the picture.

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "movieshow/movie_reader.h"

namespace movieshow {

// "CAMERA_NAME01 ... , SITENAME" of mp4info.txt's [INFO] section as one line:
// "Camera: NAME  Site: NAME"; empty when the file is missing.
QString MovieInfoLine(const std::filesystem::path& infoFile);

class MovieWindow : public QWidget {
 public:
  explicit MovieWindow(const std::filesystem::path& video);

  bool opened() const { return reader_ != nullptr; }
  // Shows the next picture at once; false at the end.
  bool Step();
  int shownPictures() const { return shown_; }
  const QLabel& info() const { return *info_; }

 private:
  void Tick();

  std::unique_ptr<MovieReader> reader_;
  QLabel* info_;
  QLabel* picture_;
  QTimer timer_;
  QElapsedTimer clock_;
  QImage next_;
  double nextSeconds_ = 0;
  bool haveNext_ = false;
  int shown_ = 0;
};

}  // namespace movieshow
