/*
 * Creates skinned buttons, toggles and spin edits from a skin item number. Each maker places the
 * control by its item, looks up the image rectangles, hands them over with the skin bitmap and
 * sets the remaining properties. An image the skin lacks travels as an empty optional and reaches
 * the control as a null pointer.
 */
#include "archiver/app/skin_controls.h"

#include <optional>

#include "platform/facekit/facekit.h"
#include "skinctl/builder_font.h"

namespace archiver {
namespace {

std::optional<QRect> Image(int item, int state) {
  QRect source;
  if (!facekit::GetItemImageRect(item, state, source)) return std::nullopt;
  return source;
}

// The pointer leads into the optional itself, so callers keep the optionals in named locals until
// the control has taken the rectangles.
const QRect* Ptr(const std::optional<QRect>& rect) { return rect ? &*rect : nullptr; }

}  // namespace

QRect SkinPlacement(int item) {
  QRect placement(0, 0, 0, 0);
  facekit::GetItemRect(item, placement);
  return placement;
}

void MakePushButton(skinctl::CSkinButton& button, QWidget* parent, const QImage& skin, int item, int controlId) {
  button.Create(QString(), SkinPlacement(item), parent, controlId);
  const auto normal = Image(item, facekit::kImageNormal), pressed = Image(item, facekit::kImagePressed);
  button.SetBitmaps(skin, Ptr(normal), Ptr(pressed), nullptr, nullptr, nullptr, nullptr, 1);
  button.show();
}

void MakeToggle(skinctl::CSkinButton& button, QWidget* parent, const QImage& skin, int item, int controlId,
                const QString& caption, int group) {
  // Group 0 is reserved for check boxes, so a set of radio buttons needs a group number other than
  // 0.
  if (group == 0) button.CreateCheckBox(caption, SkinPlacement(item), parent, controlId, 0);
  else button.CreateRadio(caption, SkinPlacement(item), parent, controlId, group);
  const auto checked = Image(item, facekit::kImagePressed), unchecked = Image(item, facekit::kImageNormal);
  button.SetImages(skin, Ptr(checked), Ptr(unchecked), nullptr, nullptr, nullptr, 11, nullptr);
  button.show();
}

void MakeNumSpinEdit(skinctl::CNumSpinEdit& edit, QWidget* parent, const QImage& skin, int item, int controlId,
                     int upItem, int downItem) {
  facekit::LogFont font;
  facekit::GetItemFont(item, font);
  edit.Create(SkinPlacement(item), parent, controlId);
  // The arrows have skin items of their own; the edit's item gives only its placement and font.
  const auto upNormal = Image(upItem, facekit::kImageNormal), upPressed = Image(upItem, facekit::kImagePressed);
  const auto downNormal = Image(downItem, facekit::kImageNormal),
             downPressed = Image(downItem, facekit::kImagePressed);
  edit.SetSpinBitmaps(skin, Ptr(upNormal), Ptr(upPressed), Ptr(downNormal), Ptr(downPressed));
  edit.SetFont(skinctl::ChooseControlFont(font, false), true);
  edit.SetDecimals(0);
  edit.SetStep(1.0f);
  edit.SetColor(0);
  edit.SetSpinPosition(1);
}

}  // namespace archiver
