/*
 * Reads a control's font, position and image rectangles from facekit by item number and hands them
 * to a control the caller owns. Each method creates the control first and applies font, images or
 * colours afterwards. Only the spin edit can report failure; the other methods return true
 * whatever the lookups give.
 */
#include "skinctl/skin_ctrl_builder.h"

#include <optional>

#include "platform/facekit/facekit.h"
#include "skinctl/builder_font.h"
#include "skinctl/color_label.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_combo_box.h"
#include "skinctl/skin_edit.h"

namespace skinctl {

namespace {

// A failed lookup becomes nullopt, which Ptr turns into the null pointer that the combo box takes
// as no image given.
std::optional<QRect> ImageRect(int item, int state) {
  QRect source;
  if (!facekit::GetItemImageRect(item, state, source)) return std::nullopt;
  return source;
}

// The pointer aims into the optional, which must outlive its use; the callers keep theirs in
// locals.
const QRect* Ptr(const std::optional<QRect>& rect) { return rect ? &*rect : nullptr; }

QRect Placement(int item) {
  // The lookup's result is not checked; one that fills in nothing leaves an empty rectangle at 0,
  // 0.
  QRect placement(0, 0, 0, 0);
  facekit::GetItemRect(item, placement);
  return placement;
}

}  // namespace

facekit::LogFont CSkinCtrlBuilder::ItemFont(int item, bool label) {
  facekit::LogFont font;
  facekit::GetItemFont(item, font);
  return ChooseControlFont(font, label);
}

bool CSkinCtrlBuilder::CreateNumSpinEdit(QWidget* parent, const QImage& skin, int item,
                                         CNumSpinEdit& control) {
  const facekit::LogFont font = ItemFont(item, false);
  const auto upNormal = ImageRect(kSpinUpItem, facekit::kImageNormal);
  const auto upPressed = ImageRect(kSpinUpItem, facekit::kImagePressed);
  const auto downNormal = ImageRect(kSpinDownItem, facekit::kImageNormal);
  const auto downPressed = ImageRect(kSpinDownItem, facekit::kImagePressed);
  // The item number doubles as the control id. On false neither images nor font have been applied.
  if (!parent || !control.Create(Placement(item), parent, item)) return false;
  control.SetSpinBitmaps(skin, Ptr(upNormal), Ptr(upPressed), Ptr(downNormal), Ptr(downPressed));
  control.SetFont(font, true);
  control.SetDecimals(0);
  control.SetStep(1.0f);
  control.SetColor(0);
  control.SetSpinPosition(1);
  return true;
}

bool CSkinCtrlBuilder::CreateCombo(QWidget* parent, const QImage& skin, int item, int controlId,
                                   CSkinComboBox& control) {
  const auto pressed = ImageRect(kComboArrowItem, facekit::kImagePressed);
  const auto normal = ImageRect(kComboArrowItem, facekit::kImageNormal);
  ItemFont(item, false);  // asked for, not applied: the face uses the default font
  QRect placement = Placement(item);
  // The extra 100 pixels enlarge the window only: an item 24 high gives 124, and the face is still
  // painted 24 high.
  placement.setHeight(placement.height() + kDroppedListHeight);
  control.Create(placement, parent, controlId);
  // With no mask the arrow image is stretched over the arrow rectangle; with no normal image the
  // drawn arrow box appears instead.
  control.SetBitmaps(skin, Ptr(normal), Ptr(pressed), nullptr);
  control.SetFrame(0, 1);
  control.setGeometry(placement);
  return true;
}

bool CSkinCtrlBuilder::CreateEdit(QWidget* parent, int item, int controlId, CSkinEdit& control) {
  const facekit::LogFont font = ItemFont(item, false);
  control.Create(Placement(item), parent, controlId);
  control.SetFont(font, true);
  return true;
}

bool CSkinCtrlBuilder::CreateLabel(QWidget* parent, int item, int controlId,
                                   CColorLabel& control) {
  const facekit::LogFont font = ItemFont(item, true);
  facekit::ColorRef text = 0, back = 0xFFFFFF;
  facekit::GetItemColors(item, text, back);
  control.Create("", Placement(item), parent, controlId, false, CColorLabel::kOpaque, 2);
  control.SetFont(font, true);
  control.SetBackColor(back, true);
  return true;
}

}  // namespace skinctl
