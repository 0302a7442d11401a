/*
 * Shows a picture with text in a topmost window and takes it away on a time-out, on input or on
 * request. Create must come before the picture is set, since TakePicture uses the stored style and
 * parent to work out position_, which Show then applies. The time-out and input lead to Hide,
 * which keeps the object for another Show; Destroy closes the window and so deletes it.
 */
#include "skinctl/splash_screen_ex.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <optional>

#include "skinctl/skin_colors.h"

namespace skinctl {

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_ = QApplication::font();
  timeout_.setSingleShot(true);
  QObject::connect(&timeout_, &QTimer::timeout, this, [this] { Hide(); });
}

bool CSplashScreenEx::Create(QWidget* parent, const std::string& text, int timeoutMs, int style) {
  text_ = QString::fromStdString(text);
  timeoutMs_ = timeoutMs;
  style_ = style;
  // Used only to place the picture: the window does not become its Qt child, and the QPointer
  // turns null if the parent is deleted first.
  parent_ = parent;
  // The shadow is the window system's to give: without the style it is
  // asked for none.
  setWindowFlag(Qt::NoDropShadowWindowHint, !(style & kSplashShadow));
  setFocusPolicy(Qt::StrongFocus);
  return true;
}

bool CSplashScreenEx::TakePicture(const QImage& picture) {
  picture_ = picture;
  // Each new picture resets the text area to its full size, so SetTextRect has to follow the
  // picture.
  textRect_ = QRect(QPoint(0, 0), picture.size());
  std::optional<QRect> parentRect;
  if (parent_) parentRect = QRect(parent_->mapToGlobal(QPoint(0, 0)), parent_->size());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect();
  position_ = SplashPosition(picture.size(), style_, screenRect, parentRect, position_);
  return true;
}

bool CSplashScreenEx::SetBitmap(const QImage& picture) {
  picture_ = QImage();
  if (picture.isNull()) return false;
  return TakePicture(picture);
}

bool CSplashScreenEx::SetBitmapFile(const std::string& path) {
  QImage picture(QString::fromStdString(path));
  if (picture.isNull()) return false;
  return TakePicture(picture);
}

void CSplashScreenEx::SetTextFont(const std::string& face, int tenthsOfPoint, int style) {
  facekit::LogFont asked;
  asked.faceName = face;
  asked.weight = style & 0x01 ? 700 : 400;
  asked.italic = style & 0x02;
  asked.underline = style & 0x04;
  font_ = facekit::ToQFont(asked);
  // 105 gives 10.5 points; zero or less keeps the size that ToQFont chose.
  if (tenthsOfPoint > 0) font_.setPointSizeF(tenthsOfPoint / 10.0);
}

void CSplashScreenEx::SetTextDefaultFont() { font_ = QApplication::font(); }

void CSplashScreenEx::SetText(const std::string& text) {
  text_ = QString::fromStdString(text);
  repaint(textRect_);
}

void CSplashScreenEx::SetTextColor(facekit::ColorRef color) {
  textColor_ = color;
  repaint(textRect_);
}

void CSplashScreenEx::SetTextRect(const QRect& rect) {
  textRect_ = rect;
  // The whole window is repainted because the text must also vanish from its former rectangle.
  repaint();
}

// Stopping the running fade also deletes it, which clears fade_. An animation stopped early does
// not emit finished, so a fade-out replaced by a new fade does not hide the window.
void CSplashScreenEx::Fade(double from, double to, int ms, bool hideAtEnd) {
  if (fade_) fade_->stop();
  auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
  fade->setDuration(ms);
  fade->setStartValue(from);
  fade->setEndValue(to);
  if (hideAtEnd)
    QObject::connect(fade, &QPropertyAnimation::finished, this, [this] {
      hide();
      // Restored once the window is hidden, so that a later Show without a fade-in is not
      // invisible.
      setWindowOpacity(1.0);
    });
  fade_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CSplashScreenEx::Show() {
  setGeometry(QRect(position_, picture_.size()));
  // Only a splash that reacts to keys needs the focus; the others leave the active window alone.
  setAttribute(Qt::WA_ShowWithoutActivating, !(style_ & kSplashHideOnInput));
  if (style_ & kSplashFadeIn) {
    // Set before show, or the picture would flash at full opacity before fading in.
    setWindowOpacity(0.0);
    show();
    Fade(0.0, 1.0, kFadeInMs, false);
  } else {
    show();
  }
  if (timeoutMs_ != 0) timeout_.start(timeoutMs_);
}

void CSplashScreenEx::Hide() {
  timeout_.stop();
  // Starts from the present opacity, so hiding halfway through the fade-in goes from 0.5 down
  // without a jump.
  if ((style_ & kSplashFadeOut) && isVisible())
    Fade(windowOpacity(), 0.0, kFadeOutMs, true);
  else
    hide();
}

void CSplashScreenEx::Destroy() { close(); }

bool CSplashScreenEx::IsInputPress(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      return true;
    default:
      return false;
  }
}

bool CSplashScreenEx::event(QEvent* event) {
  if ((style_ & kSplashHideOnInput) && IsInputPress(*event)) {
    // Qt sends ShortcutOverride ahead of a key press; accepting it makes the key arrive here as a
    // KeyPress instead of firing a shortcut, and that KeyPress does the hiding.
    if (event->type() != QEvent::ShortcutOverride) Hide();
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CSplashScreenEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
  painter.setFont(font_);
  painter.setPen(ToQColor(textColor_));
  painter.drawText(textRect_, SplashTextFlags(format_), text_);
}

void CSplashScreenEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = event->globalPosition().toPoint() - pos();
  // When the window system takes over the move, the cleared offset keeps mouseMoveEvent from
  // moving the window as well.
  if (windowHandle() && windowHandle()->startSystemMove()) dragFrom_ = QPoint();
}

void CSplashScreenEx::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || dragFrom_.isNull()) return;
  // A window at (100, 100) pressed at (130, 120) keeps the offset (30, 20), so a pointer at (150,
  // 120) puts it at (120, 100).
  move(event->globalPosition().toPoint() - dragFrom_);
}

}  // namespace skinctl
