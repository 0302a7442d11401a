// make-skin: builds a skin (description + bitmap) from a layout file.
//
//   make-skin <layout.ini> <output folder>
//
// The layout holds the items' placements and how each looks (Look=, Caption=);
// make-skin draws every image of every item into one bitmap, packed below
// each other, and writes the description the skin layer reads, with the image
// rectangles filled in. Texts, messages and any other section are copied as
// they stand; an item's Tip= becomes text 1000 + item (the tooltip number)
// unless the layout gives that text itself. See skin/README.md for both formats.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/facekit/list_images.h"
#include "platform/facekit/skin_data.h"
#include "platform/win/ini_file.h"
#include "platform/win/text_case.h"

namespace fs = std::filesystem;
using win::IniFile;

namespace {

// One item as gathered from the layout: a row section or the item's own section fills it, Pack
// adds the packed rectangles, and drawing and WriteDescription read the result. The images map is
// keyed by image state, so the Image lines come out in state order.
struct LayoutItem {
  int number = 0;
  QRect placement;
  // Tells an item without a Rect from one whose Rect is empty; without it no Rect line is written.
  // A placement that was never set has size 0x0, which Pack skips, so such an item gets no image.
  bool hasPlacement = false;
  std::string look = "none";
  std::string caption;
  std::string tip;
  std::vector<std::pair<QPoint, std::string>> labels;  // Label<k>=x,y,text on a panel
  IniFile::Entries passThrough;  // Font, Colors, Align, explicit Image<s>
  std::map<int, QRect> images;   // filled by the packer
};

// Ends the program with status 1 (a usage error gives 2). Because it never returns, callers may
// dereference an optional straight after testing it with Fail.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make-skin: %s\n", message.c_str());
  std::exit(1);
}

// Replaces the first "%d" only and is no printf format, so other percent signs pass through
// untouched: "CAM %d" with 5 gives "CAM 5".
std::string Expand(const std::string& pattern, int value) {
  std::string out = pattern;
  if (size_t at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(value));
  return out;
}

// Without a comma the first substr takes the whole text and y stays empty, so "40" alone ends in
// Fail just like a part that is no number.
QPoint ParsePair(const std::string& text, const std::string& where) {
  size_t comma = text.find(',');
  auto x = facekit::ParseNumber(text.substr(0, comma));
  auto y = comma == std::string::npos ? std::nullopt : facekit::ParseNumber(text.substr(comma + 1));
  if (!x || !y) Fail(where + ": expected two numbers, got \"" + text + "\"");
  return {*x, *y};
}

// Lays the keys over what the item already holds: single values are replaced, while labels and
// passThrough entries are appended after the earlier ones. Key names are compared in lower case,
// but an unknown key is passed on in its own spelling.
void ReadItemKeys(const IniFile::Entries& entries, LayoutItem& item, const std::string& where) {
  for (const auto& [key, value] : entries) {
    std::string k = win::ToLower(key);
    if (k == "rect") {
      auto r = facekit::ParseRect(value);
      if (!r) Fail(where + ": bad Rect \"" + value + "\"");
      item.placement = *r;
      item.hasPlacement = true;
    } else if (k == "look") {
      // Lower case here is what lets StatesOf and DrawImage compare with plain literals.
      item.look = win::ToLower(value);
    } else if (k == "caption") {
      item.caption = value;
    } else if (k == "tip") {
      item.tip = value;
 } else if (k.starts_with("label")) {
      // Finds the second comma; the text is all that follows it and may hold commas itself.
      // "10,20,Start, Stop" gives the point 10,20 and the text "Start, Stop". What follows "Label"
      // in the key is ignored.
      size_t c1 = value.find(','), c2 = c1 == std::string::npos ? c1 : value.find(',', c1 + 1);
      if (c2 == std::string::npos) Fail(where + ": expected Label=x,y,text");
      item.labels.emplace_back(ParsePair(value.substr(0, c2), where), value.substr(c2 + 1));
    } else if (k == "extra") {
      auto r = facekit::ParseRect(value);
      if (!r) Fail(where + ": bad Extra \"" + value + "\"");
      // The rectangle goes to the description as given: Pack does not assign this state and main
      // does not draw it.
      item.images[facekit::kImageExtra] = *r;
    } else if (k == "step" || k == "columns" || k == "wrap" || k == "from") {
      // row keys, read by ReadRow
    } else {
      item.passThrough.emplace_back(key, value);
    }
  }
}

// "Items 26-41": a row of items that differ only in number, place and caption.
void ReadRow(const IniFile& ini, const std::string& name, std::map<int, LayoutItem>& items) {
  int first = 0, last = 0;
  // Skips the five letters of "Items"; main has already checked for the prefix "items ", so the
  // name is long enough. "Items 26-41" gives 26 and 41, which makes 16 items.
  if (std::sscanf(name.c_str() + 5, " %d-%d", &first, &last) != 2 || first < 1 || last < first)
    Fail("[" + name + "]: expected [Items first-last]");
  const auto& entries = ini.Section(name);
  LayoutItem base;
  ReadItemKeys(entries, base, name);
  // Without Step the items of the row all lie at the same place. A malformed Step or Wrap stops
  // the run, while an unreadable Columns or From falls back to its default.
  QPoint step = ParsePair(ini.Find(name, "Step").value_or("0,0"), name);
  QPoint wrap = ParsePair(ini.Find(name, "Wrap").value_or("0,0"), name);
  int columns = facekit::ParseNumber(ini.Find(name, "Columns").value_or("0")).value_or(0);
  int from = facekit::ParseNumber(ini.Find(name, "From").value_or("1")).value_or(1);
  for (int n = first; n <= last; ++n) {
    int i = n - first;
    // With Columns=4, Step=50,0 and Wrap=0,30, the sixth item (i = 5) has col 1 and row 1 and
    // moves by 50,30. Without Columns the row is one line and Wrap has no effect.
    int col = columns > 0 ? i % columns : i, row = columns > 0 ? i / columns : 0;
    LayoutItem item = base;
    item.number = n;
    item.placement.translate(step * col + wrap * row);
    // Numbers in captions and tips count from From, not from the item number: with the default 1,
    // item 26 of "Items 26-41" gets 1 and item 27 gets 2. Labels and passThrough are copied
    // without expansion.
    item.caption = Expand(base.caption, from + i);
    item.tip = Expand(base.tip, from + i);
    // This replaces whatever an earlier section gave the number, so an item's own section has to
    // come after its row.
    items[n] = item;
  }
}

// ---- drawing -------------------------------------------------------------

const QColor kFace(0x3A, 0x44, 0x55), kFaceLight(0x5A, 0x68, 0x80), kFaceDark(0x22, 0x28, 0x33);
const QColor kPressed(0x1F, 0x5F, 0xA0), kText(0xF0, 0xF0, 0xF0), kAccent(0xF0, 0xB0, 0x30);

QFont CaptionFont(int height) {
  QFont f("DejaVu Sans");
  // Two fifths of the height, held between 8 and 14 pixels: 22 gives 8, 30 gives 12 and 50 is cut
  // to 14.
  f.setPixelSize(std::clamp(height * 2 / 5, 8, 14));
  f.setBold(true);
  return f;
}

void DrawCaption(QPainter& p, const QRect& r, const std::string& caption, QColor color) {
  if (caption.empty()) return;
  // The cap of 34 limits captions to 13 pixels, so a tall item gets room for wrapped lines instead
  // of bigger letters.
  p.setFont(CaptionFont(std::min(r.height(), 34)));
  p.setPen(color);
  p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap,
             QString::fromStdString(caption));
}

// Window and panel differ in the top colour and the title band; a panel's caption is not drawn,
// only its labels.
void DrawPanel(QPainter& p, const QRect& r, const LayoutItem& item, bool window) {
  const std::string& caption = item.caption;
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, window ? QColor(0x2B, 0x32, 0x3F) : QColor(0x34, 0x3C, 0x4A));
  g.setColorAt(1, QColor(0x16, 0x1A, 0x21));
  p.fillRect(r, g);
  p.setPen(kFaceLight);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size. Without the shrink
  // the frame would spill into the neighbouring image in the shared bitmap.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (window && !caption.empty()) {
    QRect title(r.left(), r.top(), r.width(), std::min(22, r.height()));
    p.fillRect(title.adjusted(1, 1, -1, 0), QColor(0x1F, 0x5F, 0xA0));
    p.setFont(CaptionFont(30));
    p.setPen(kText);
    p.drawText(title.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(caption));
  }
  p.setFont(CaptionFont(28));
  p.setPen(kText);
  // Label points count from the image's corner. drawText takes a point as the text's baseline, so
  // the 12 pixels make y roughly the top of the 11-pixel letters.
  for (const auto& [at, text] : item.labels)
    p.drawText(r.topLeft() + at + QPoint(0, 12), QString::fromStdString(text));
}

// The relief comes from the edge colours: light at top and left with dark at bottom and right
// looks raised, and pressed swaps them.
void DrawButton(QPainter& p, const QRect& r, const std::string& caption, bool pressed,
                bool marked) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, pressed ? kPressed.darker(130) : kFaceLight);
  g.setColorAt(1, pressed ? kPressed : kFace);
  p.fillRect(r, g);
  p.setPen(pressed ? kFaceDark : kFaceLight.lighter(140));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(pressed ? kFaceLight : kFaceDark);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (marked) {
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    // The dot keeps three pixels clear of the top and right edges: in a button 60 wide it covers
    // columns 52 to 56.
    p.drawEllipse(QRect(r.right() - 7, r.top() + 3, 5, 5));
    p.setBrush(Qt::NoBrush);
  }
  // The caption moves one pixel down and right with the press.
  DrawCaption(p, pressed ? r.translated(1, 1) : r, caption, kText);
}

// The painter is shared by all images, so both ways out switch antialiasing off again; otherwise
// the straight edges of later images could blur.
void DrawLamp(QPainter& p, const QRect& r, const std::string& caption, bool on) {
  p.fillRect(r, kFaceDark);
  p.setPen(kFace);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setRenderHint(QPainter::Antialiasing);
  const QColor light = on ? QColor(0xFF, 0x40, 0x30) : QColor(0x50, 0x20, 0x20);
  if (caption.empty()) {
    // A lamp without a caption (the camera lamps, a few pixels high) is lit
    // across its whole width, so that the operator sees it.
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(QRectF(r.adjusted(2, 1, -2, -1)), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    return;
  }
  // A lamp of 60x20 gets a dot of 14 pixels, three from the left and centred in height, and its
  // caption area starts at 18.
  int d = std::min(r.width(), r.height()) - 6;
  QRect dot(r.left() + 3, r.top() + (r.height() - d) / 2, d, d);
  p.setBrush(light);
  p.drawEllipse(dot);
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
  DrawCaption(p, r.adjusted(d + 4, 0, 0, 0), caption, on ? kText : QColor(0xA0, 0xA0, 0xA0));
}

void DrawField(QPainter& p, const QRect& r) {
  p.fillRect(r, QColor(0x10, 0x14, 0x1A));
  p.setPen(kFaceDark);
  p.drawLine(r.topLeft(), r.topRight());
  p.setPen(kFace);
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The level is on a scale of 9, and 8 and 9 are red. A gauge 94 wide has 90 pixels inside the
// border, so level 3 fills 30.
void DrawGauge(QPainter& p, const QRect& r, int level) {
  DrawField(p, r);
  QRect bar = r.adjusted(2, 2, -2, -2);
  bar.setWidth(bar.width() * level / 9);
  p.fillRect(bar, level > 7 ? QColor(0xD0, 0x40, 0x30) : QColor(0x40, 0xB0, 0x50));
}

// The list layout of list_images.h: arrows, thumbs, tracks, header, corner.
void DrawListParts(QPainter& p, QPoint o) {
  // The part rectangles come from the facekit function, so they must not be repeated here as
  // numbers.
  auto parts = facekit::CutListImages(o);
  p.fillRect(QRect(o, QSize(facekit::kListImageWidth, facekit::kListImageHeight)), kFaceDark);
  for (int i = 0; i < facekit::kListImageCount; ++i) {
    const QRect& r = parts[i];
    bool track = i == facekit::kListVTrack || i == facekit::kListHTrack;
    // Relies on the header parts having consecutive indices, from kListHeader up to
    // kListHeaderPressed.
    bool header = i >= facekit::kListHeader && i <= facekit::kListHeaderPressed;
    p.fillRect(r, track ? QColor(0x20, 0x24, 0x2C)
                  : header ? (i == facekit::kListHeaderPressed ? kPressed : kFace)
                           : kFaceLight);
  }
  p.setPen(kText);
  p.drawText(parts[facekit::kListUpArrow], Qt::AlignCenter, QStringLiteral("\u25B2"));
  p.drawText(parts[facekit::kListDownArrow], Qt::AlignCenter, QStringLiteral("\u25BC"));
  p.drawText(parts[facekit::kListLeftArrow], Qt::AlignCenter, QStringLiteral("\u25C0"));
  p.drawText(parts[facekit::kListRightArrow], Qt::AlignCenter, QStringLiteral("\u25B6"));
}

// The images an item of each look carries: state -> size.
std::vector<int> StatesOf(const std::string& look) {
  // The background state is listed, but Pack gives it no room of its own: it shares the normal
  // image's rectangle.
  if (look == "window" || look == "panel") return {facekit::kImageNormal, facekit::kImageBackground};
  if (look == "button" || look == "lamp") return {facekit::kImageNormal, facekit::kImagePressed};
  if (look == "toggle" || look == "marker")
    return {facekit::kImageNormal, facekit::kImagePressed, facekit::kImageMarkedNormal,
            facekit::kImageMarkedPressed};
  if (look == "field" || look == "gauge" || look == "list") return {facekit::kImageNormal};
  // "none" is a valid look without images. A new look needs an entry here and a branch in
  // DrawImage.
  if (look != "none") Fail("unknown Look \"" + look + "\"");
  return {};
}

void DrawImage(QPainter& p, const LayoutItem& item, int state, const QRect& r) {
  const bool marked = state == facekit::kImageMarkedNormal || state == facekit::kImageMarkedPressed;
  const std::string& look = item.look;
  // A marker's mark is its "on": marked, it looks pressed.
  const bool pressed = state == facekit::kImagePressed || state == facekit::kImageMarkedPressed ||
                       (look == "marker" && marked);
  if (look == "window" || look == "panel") DrawPanel(p, r, item, look == "window");
  else if (look == "button" || look == "toggle" || look == "marker")
    DrawButton(p, r, item.caption, pressed, marked);
  else if (look == "lamp") DrawLamp(p, r, item.caption, pressed);
  else if (look == "field") DrawField(p, r);
  else if (look == "gauge") DrawGauge(p, r, std::max(1, std::atoi(item.caption.c_str())));
  else if (look == "list") DrawListParts(p, r.topLeft());
}

// A list's image has a fixed size whatever its Rect says. Both the bitmap width in main and Pack
// use this size, so they agree.
QSize ImageSize(const LayoutItem& item) {
  if (item.look == "list") return {facekit::kListImageWidth, facekit::kListImageHeight};
  return item.placement.size();
}

// Shelf packing: the images, tallest first, left to right in rows of the
// bitmap's width.
int Pack(std::map<int, LayoutItem>& items, int width) {
  // The pointers stay good because std::map does not move its elements and Pack inserts no items.
  struct Slot { LayoutItem* item; int state; QSize size; };
  std::vector<Slot> pending;
  for (auto& [n, item] : items) {
    QSize size = ImageSize(item);
    if (size.isEmpty()) continue;
    // Main widens the bitmap to the widest image beforehand, so this guards other callers.
    if (size.width() > width) Fail("item " + std::to_string(n) + " is wider than the bitmap");
    for (int state : StatesOf(item.look))
      if (state != facekit::kImageBackground) pending.push_back({&item, state, size});
  }
  // Being stable, the sort keeps equal heights in item and state order, so the same layout packs
  // the same way each time.
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Slot& a, const Slot& b) { return a.size.height() > b.size.height(); });
  int x = 0, y = 0, rowHeight = 0;
  for (const Slot& slot : pending) {
    // At width 1024, a 600x40 image followed by a 500x30 one would need 1100, so the second opens
    // a new shelf at y = 40.
    if (x + slot.size.width() > width) x = 0, y += rowHeight, rowHeight = 0;
    slot.item->images[slot.state] = QRect(QPoint(x, y), slot.size);
    x += slot.size.width();
    rowHeight = std::max(rowHeight, slot.size.height());
  }
  // A window's background image is its normal image.
  for (auto& [n, item] : items)
    if (item.images.count(facekit::kImageNormal) && (item.look == "window" || item.look == "panel"))
      item.images[facekit::kImageBackground] = item.images[facekit::kImageNormal];
  // The last shelf is still open and its height must be added; without images the result is 0.
  return y + rowHeight;
}

// ---- output --------------------------------------------------------------

void WriteDescription(const fs::path& file, const fs::path& layout, const IniFile& ini,
                      const std::string& bitmap, const std::map<int, LayoutItem>& items) {
  // Binary mode keeps the line ends as plain line feeds on every platform.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) Fail("cannot write " + file.string());
  out << "; Skin description written by make-skin from " << layout.filename().string()
      << ".\n; Change the layout and run the build again rather than editing this file.\n\n";
  out << "[Skin]\nBitmap=" << bitmap << "\n";
  for (const auto& [n, item] : items) {
    out << "\n[Item" << n << "]\n";
    if (item.hasPlacement) out << "Rect=" << facekit::FormatRect(item.placement) << "\n";
    for (const auto& [state, rect] : item.images)
      out << "Image" << state << "=" << facekit::FormatRect(rect) << "\n";
    for (const auto& [key, value] : item.passThrough) out << key << "=" << value << "\n";
  }
  for (const char* section : {"Text", "Message"}) {
    // try_emplace keeps the first value of a number. The layout's own texts go in before the tips,
    // which is how they win; keys that are no numbers are dropped.
    std::map<int, std::string> entries;
    for (const auto& [key, value] : ini.Section(section))
      if (auto n = facekit::ParseNumber(key)) entries.try_emplace(*n, value);
    if (std::string(section) == "Text")
      for (const auto& [n, item] : items)
        if (!item.tip.empty()) entries.try_emplace(1000 + n, item.tip);
    if (entries.empty()) continue;
    out << "\n[" << section << "]\n";
    for (const auto& [n, value] : entries) out << n << "=" << value << "\n";
  }
  // Any other section (settings other programs read from the skin) as it stands.
  for (const std::string& name : ini.SectionNames()) {
    std::string lower = win::ToLower(name);
    // These sections are already written above in their final form; the prefix "item" covers rows
    // as well as single items.
    if (lower == "skin" || lower == "text" || lower == "message" || lower.starts_with("item"))
      continue;
    out << "\n[" << name << "]\n";
    for (const auto& [key, value] : ini.Section(name)) out << key << "=" << value << "\n";
  }
  // The flush brings out a late write error, such as a full disk, which the destructor would
  // swallow.
  if (!out.flush()) Fail("cannot write " + file.string());
}

}  // namespace

// The order matters: all sections are read before Pack, and drawing and description both need the
// rectangles Pack assigns.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-skin <layout.ini> <output folder>\n");
    return 2;
  }
  // Lets the tool run without a display, yet respects a platform already chosen. It has to be set
  // before QGuiApplication is constructed, which reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path layout = argv[1], outDir = argv[2];
  IniFile ini;
  if (!ini.Load(layout)) Fail("cannot read " + layout.string());

  std::map<int, LayoutItem> items;
  for (const std::string& name : ini.SectionNames()) {
    std::string lower = win::ToLower(name);
    // Tested first, since a row's name also begins with "item".
    if (lower.starts_with("items ")) {
      ReadRow(ini, name, items);
    } else if (lower.starts_with("item")) {
      auto n = facekit::ParseNumber(name.substr(4));
      if (!n || *n < 1) Fail("[" + name + "]: not an item number");
      // A later [Item<n>] adds to or overrides what a row gave the item.
      LayoutItem& item = items[*n];
      item.number = *n;
      ReadItemKeys(ini.Section(name), item, name);
    }
  }
  if (items.empty()) Fail(layout.string() + " has no items");

  const std::string bitmapName =
      ini.Find("Skin", "Bitmap").value_or(layout.stem().string() + ".bmp");
  int width = 1024;
  for (const auto& [n, item] : items) width = std::max(width, ImageSize(item).width());
  // An image of height 0 would be null and could not be painted on or saved.
  int height = std::max(1, Pack(items, width));

  QImage bitmap(width, height, QImage::Format_RGB32);
  bitmap.fill(QColor(0xFF, 0x00, 0xFF));  // unused area
  {
    // The block ends the painter before the bitmap is converted and saved.
    QPainter p(&bitmap);
    for (const auto& [n, item] : items)
      for (const auto& [state, rect] : item.images)
        if (state != facekit::kImageBackground && state != facekit::kImageExtra) DrawImage(p, item, state, rect);
  }
  // With an error code the call does not throw; if the folder is not there, saving the bitmap
  // fails and reports it.
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!bitmap.convertToFormat(QImage::Format_RGB888)
           .save(QString::fromStdString((outDir / bitmapName).string()), "BMP"))
    Fail("cannot write " + (outDir / bitmapName).string());
  // Written last, so a bitmap that cannot be saved leaves no new description behind.
  WriteDescription(outDir / (layout.stem().string() + ".ini"), layout, ini, bitmapName, items);
  return 0;
}
