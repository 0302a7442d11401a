/*
 * Plays a clip by keeping one decoded picture ahead of the one on show. The constructor opens the
 * reader, decodes the first picture into next_ and starts a timer and a clock. Tick compares the
 * time of next_ with the clock and calls Step, which shows it and decodes its successor; haveNext_
 * tells whether next_ holds a picture.
 */
#include "movieshow/movie_window.h"

#include <QVBoxLayout>

#include "platform/win/profile.h"

namespace movieshow {

QString MovieInfoLine(const std::filesystem::path& infoFile) {
  if (!std::filesystem::exists(infoFile)) return {};
  QString camera;
  // With several camera keys in the section, the last one read wins.
  for (const auto& [key, value] : win::GetPrivateProfileSection("INFO", infoFile))
    if (QString::fromStdString(key).startsWith("CAMERA_NAME", Qt::CaseInsensitive))
      camera = QString::fromStdString(value);
  const std::string site = win::GetPrivateProfileString("INFO", "SITENAME", "", infoFile);
  return "Camera: " + camera + "  Site: " + QString::fromStdString(site);
}

MovieWindow::MovieWindow(const std::filesystem::path& video)
    : reader_(MovieReader::Open(video.string())),
      info_(new QLabel(MovieInfoLine(video.parent_path() / "mp4info.txt"), this)),
      picture_(new QLabel(this)) {
  setWindowTitle(QString::fromStdString(video.filename().string()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(info_);
  layout->addWidget(picture_);
  if (!reader_) {
    picture_->setText("This video file cannot be played.");
    return;
  }
  haveNext_ = reader_->Next(next_, nextSeconds_);
  if (haveNext_) picture_->setMinimumSize(next_.size());
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  // The timer fires only from the event loop, so clock_ is already running at the first Tick.
  timer_.start(10);
  clock_.start();
}

bool MovieWindow::Step() {
  if (!haveNext_) return false;
  picture_->setPixmap(QPixmap::fromImage(next_));
  ++shown_;
  haveNext_ = reader_->Next(next_, nextSeconds_);
  return true;
}

// A late call catches up in one go: at 250 ms the pictures of 0, 80, 160 and 240 ms are all due,
// and the last of them stays on show.
void MovieWindow::Tick() {
  // Pictures are shown when their time comes, measured from the start.
  while (haveNext_ && nextSeconds_ * 1000 <= clock_.elapsed()) Step();
  if (!haveNext_) timer_.stop();
}

}  // namespace movieshow
