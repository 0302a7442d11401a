// The drawing operations of the skin layer.

#include <QPainter>
#include <QWidget>

#include "platform/facekit/facekit.h"
#include "platform/facekit/loaded_skin.h"

namespace facekit {
namespace {

// The item pointer leads into the skin's own map, so the shared pointer beside it must be held for
// as long as the item is used, even if another skin becomes current meanwhile.
struct ItemView {
  std::shared_ptr<const LoadedSkin> skin;
  const SkinItem* item = nullptr;
};

// The item stays null both when no skin is loaded and when the skin lacks the number, so callers
// need to test only that.
ItemView Find(int number) {
  ItemView view{CurrentSkin()};
  if (view.skin) {
    auto it = view.skin->data.items.find(number);
    if (it != view.skin->data.items.end()) view.item = &it->second;
  }
  return view;
}

// The first image the item has among the states, in order.
const std::optional<QRect>* FirstImage(const SkinItem& item, std::initializer_list<int> states) {
  // The order of the list is the order of preference. Each state indexes the images array directly
  // and must lie between 0 and kMaxImageState.
  for (int state : states)
    if (item.images[state]) return &item.images[state];
  return nullptr;
}

bool DrawImage(const ItemView& view, QPainter& painter, const QRect& target,
               std::initializer_list<int> states) {
  if (!view.item) return false;
  const std::optional<QRect>* source = FirstImage(*view.item, states);
  if (!source) return false;
  // The source rectangle is scaled to the target when their sizes differ.
  painter.drawImage(target, view.skin->bitmap, **source);
  return true;
}

// The faces the programs ask for by name are not installed on a Debian
// machine, and the font system would pick a substitute of its own: each is
// mapped to the DejaVu face of the default skin that stands in for it (the
// faces of fonts-dejavu-core).
QString InstalledFace(const std::string& face) {
  struct Substitute {
    const char* asked;
    const char* installed;
  };
  static constexpr Substitute kFaces[] = {
      {"System", "DejaVu Sans"},
      {"Sevenet 7", "DejaVu Sans"},
      {"Impact", "DejaVu Sans"},
      {"Arial", "DejaVu Sans"},
  };
  const QString asked = QString::fromStdString(face);
  for (const Substitute& s : kFaces)
    if (asked.compare(QLatin1String(s.asked), Qt::CaseInsensitive) == 0) return s.installed;
  return asked;
}

}  // namespace

QFont ToQFont(const LogFont& font) {
  QFont f(InstalledFace(font.faceName));
  // A height or weight of 0 leaves the QFont default in place.
  if (font.height > 0) f.setPixelSize(font.height);
  if (font.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  return f;
}

bool DrawItem(int item, QPainter& painter, Look look) {
  ItemView view = Find(item);
  if (!view.item || !view.item->placement) return false;
  // An item without a pressed image still draws when pressed, with its normal image or, failing
  // that, its background.
  if (look == Look::Pressed)
    return DrawImage(view, painter, *view.item->placement,
                     {kImagePressed, kImageNormal, kImageBackground});
  return DrawImage(view, painter, *view.item->placement, {kImageNormal, kImageBackground});
}

bool DrawItem(int item, QPainter& painter) { return DrawItem(item, painter, ShownLook(item)); }

bool DrawItemText(int item, QPainter& painter, const std::string& text) {
  ItemView view = Find(item);
  if (!view.item || !view.item->placement) return false;
  const SkinItem& i = *view.item;
  painter.save();
  if (i.font) painter.setFont(ToQFont(*i.font));
  // The first colour of the pair is the text colour; without colours it is 0, black. Red sits in
  // the low byte, so 0x0080FF becomes red 255, green 128, blue 0.
  ColorRef color = i.colors ? i.colors->first : 0;
  painter.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  flags |= i.align == TextAlign::Left    ? Qt::AlignLeft
           : i.align == TextAlign::Right ? Qt::AlignRight
                                         : Qt::AlignHCenter;
  // Intersecting keeps a clip the caller has already set, and restore() below brings back that
  // clip together with the caller's font and pen.
  painter.setClipRect(*i.placement, Qt::IntersectClip);
  painter.drawText(*i.placement, flags, QString::fromStdString(text));
  painter.restore();
  return true;
}

// Frames 2 and 3 prefer the marked images and fall back to the plain ones, so a toggle without
// marked images still draws. The target comes from the caller, so the item needs no placement.
bool DrawItemFrame(int item, QPainter& painter, const QRect& target, int frame) {
  ItemView view = Find(item);
  switch (frame) {
    case 0: return DrawImage(view, painter, target, {kImagePressed, kImageNormal});
    case 1: return DrawImage(view, painter, target, {kImageNormal});
    case 2: return DrawImage(view, painter, target, {kImageMarkedPressed, kImagePressed, kImageNormal});
    case 3: return DrawImage(view, painter, target, {kImageMarkedNormal, kImageNormal});
    default: return false;
  }
}

bool RepaintItem(int item, QWidget& window, Look look) {
  QRect placement;
  if (!GetItemRect(item, placement)) return false;
  // The look is stored before the repaint because repaint() runs the paint event before it
  // returns, and the DrawItem overload without a look asks ShownLook.
  SetShownLook(item, look);
  window.repaint(placement);
  return true;
}

bool RepaintItem(int item, Look look) {
  QWidget* window = AttachedWindow(item);
  // Gives false when no window is attached to the item; the look is then not stored either.
  return window && RepaintItem(item, *window, look);
}

}  // namespace facekit
