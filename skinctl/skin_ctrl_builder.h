#pragma once
// CSkinCtrlBuilder: creates a combo box, an edit, a numeric spin edit or a
// colour label at the skin position of a skin item, with the item's font
// (or the builder's fall-back font, see builder_font.h) and images. The
// controls are the dialog's; the skin bitmap is passed by the dialog.
//
// Skin items of the builder itself: 175 the upper and 176 the lower spin
// arrow, 177 the combo box arrow (state 1 pressed, 2 normal).

#include <QImage>

#include "platform/facekit/skin_types.h"

class QWidget;

namespace skinctl {

class CColorLabel;
class CNumSpinEdit;
class CSkinComboBox;
class CSkinEdit;

class CSkinCtrlBuilder {
 public:
  static constexpr int kSpinUpItem = 175;
  static constexpr int kSpinDownItem = 176;
  static constexpr int kComboArrowItem = 177;
  static constexpr int kDroppedListHeight = 100;

  bool CreateNumSpinEdit(QWidget* parent, const QImage& skin, int item, CNumSpinEdit& control);
  bool CreateCombo(QWidget* parent, const QImage& skin, int item, int controlId,
                   CSkinComboBox& control);
  bool CreateEdit(QWidget* parent, int item, int controlId, CSkinEdit& control);
  bool CreateLabel(QWidget* parent, int item, int controlId, CColorLabel& control);

 private:
  static facekit::LogFont ItemFont(int item, bool label);
};

}  // namespace skinctl
