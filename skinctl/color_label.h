#pragma once
// A label that shows a text in its own font and colours, either over an
// opaque background or transparently over whatever its parent draws.

#include <optional>
#include <string>

#include <QFont>
#include <QWidget>

#include "platform/facekit/skin_types.h"

namespace skinctl {

class CColorLabel : public QWidget {
 public:
  enum Mode { kTransparent = 1, kOpaque = 2 };
  // Alignment 1 left, 2 centred, 3 right (each vertically centred on one
  // line); any other value draws from the top left, breaking at line feeds.
  CColorLabel() = default;
  bool Create(const std::string& text, const QRect& rect, QWidget* parent, int controlId,
              bool border, int mode, int alignment);
  void SetBackColor(facekit::ColorRef color, bool redraw);
  void SetFont(const facekit::LogFont& font, bool redraw);
  // Stores the text; with redraw, repaints the area (a transparent label has
  // its parent repaint beneath it, so no trace of a longer text is left).
  void SetText(const std::string& text, bool redraw);

  const std::string& Text() const { return text_; }
  facekit::ColorRef BackColor() const { return backColor_; }
  facekit::ColorRef TextColor() const { return textColor_; }
  Mode LabelMode() const { return mode_; }
  int TextFormat() const { return format_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  facekit::ColorRef backColor_ = 0xFFFFFF;
  facekit::ColorRef textColor_ = 0;
  Mode mode_ = kTransparent;
  int format_ = 0;  // Qt alignment flags; 0 = top left with line breaks
  std::optional<QFont> font_;
  std::string text_;
  bool border_ = false;
};

// SetText on the dialog's colour label of that control id.
void SetLabelText(QWidget& dialog, int controlId, const std::string& text, bool redraw);

}  // namespace skinctl
