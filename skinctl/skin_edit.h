#pragma once
// CSkinEdit: an edit box in its own colours (white background, black text)
// and font. While disabled it keeps Qt's disabled look.

#include <QLineEdit>

#include "platform/facekit/skin_types.h"

namespace skinctl {

class CSkinEdit : public QLineEdit {
 public:
  explicit CSkinEdit(QWidget* parent = nullptr);

  void Create(const QRect& rect, QWidget* parent, int controlId);
  void SetFont(const facekit::LogFont& font, bool redraw);
  void SetColors(facekit::ColorRef text, facekit::ColorRef background);
};

}  // namespace skinctl
