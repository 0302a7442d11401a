#pragma once
// The skin layer: one skin per process, loaded from a description (INI) and
// one skin bitmap, answering by number for items (placement, images in the
// bitmap, font, colours, text alignment), texts and messages.
//
// Each operation stands for one entry of the skin library the programs were
// written against, which they called by ordinal; the ordinal is noted with
// each. Getters that fill an out-parameter leave it untouched when the skin
// has no such value: callers pre-fill defaults and rely on that.
//
// Drawing states. The programs number the looks differently in their two
// drawing calls: ordinal 5 (draw an item) takes 0 for the pressed look and 1
// for the normal look, ordinal 13 (repaint an item on a window) takes 0 for
// the released look and non-zero for the pressed one. Here both take a Look;
// LookOfDrawState / LookOfRepaintState translate the programs' numbers.
//
// Threads: loading replaces the skin as a whole; the queries may run on any
// thread. Drawing runs where the painter is (the widget's thread).

#include <filesystem>
#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/facekit/skin_types.h"

class QPainter;
class QWidget;

namespace facekit {

// Why the last load failed (LoadError).
enum class LoadResult { kLoaded = 0, kNoDescription, kNoItems, kNoBitmap, kNotLoaded };

// Ordinal 1. Loads the description and the bitmap. Without a bitmap path the
// description's [Skin] Bitmap is taken, else the description's own name with
// ".bmp", both beside the description. Returns the number of items: 1 or more
// is success; 0 on failure, and the previous skin then stays in use.
int LoadSkin(const std::filesystem::path& description, const std::filesystem::path& bitmap = {});
// Ordinal 41: the outcome of the last LoadSkin; non-zero after a failure.
LoadResult LoadError();
// Ordinal 32: non-zero once a skin is loaded and usable.
bool IsSkinReady();
// Ordinal 15: the number of items of the loaded skin (0 without one). The
// programs call it once after loading and look at nothing it gives.
int ItemCount();

// Ordinal 33: the text of a number; nullopt when the skin has none.
std::optional<std::string> GetText(int number);
// Ordinal 54: the message text of a number; empty when the skin has none.
std::string GetMessageText(int number);

// Ordinal 9: the item's placement in its window's client coordinates.
bool GetItemRect(int item, QRect& placement);
// Ordinal 21: the rectangle of the item's image of a state (ImageState)
// inside the skin bitmap.
bool GetItemImageRect(int item, int state, QRect& source);
// Ordinal 53, as the login windows ask: state 0 the normal image, 1 the
// pressed image, each falling back to the normal and then the background
// image (a login panel answers its background for either).
bool GetLoginImageRect(int item, int state, QRect& source);
// Ordinal 16: the item's two colours (text, background).
bool GetItemColors(int item, ColorRef& first, ColorRef& second);
// Ordinal 39: the item's font.
bool GetItemFont(int item, LogFont& font);
// Ordinal 12: true when the point lies inside the item's placement.
bool HitTest(int item, QPoint point);
// Ordinal 49: a handle of the item (non-zero) or 0 when the skin lacks it;
// ordinal 48 tests such a handle (1 valid, 0 not).
int FindItemHandle(int item);
int IsItemHandle(int handle);

// Ordinal 4: the skin bitmap, asked for through one of its items; a null
// image when no skin is loaded or the item is unknown. Ordinal 52: the
// bitmap the login window is cut from, the same skin bitmap.
QImage GetSkinBitmap(int item);
QImage GetLoginBitmap();
// The item's image of a state cut from the skin bitmap (a copy of its own);
// a null image when the item has none. No ordinal: the programs cut it
// themselves from GetSkinBitmap and GetItemImageRect.
QImage CutItemImage(int item, int state);

// Ordinal 5 inside a paint handler: draws the item's image of the look at
// its placement. A look the item has no image for falls back to the normal
// image, then to the background image. The form without a look draws the
// look last given to RepaintItem (normal at first).
bool DrawItem(int item, QPainter& painter, Look look);
bool DrawItem(int item, QPainter& painter);
// Ordinals 6 and 38: draws a text in the item's placement with the item's
// font, first colour (black when none) and alignment, vertically centred on
// one line, clipped to the placement.
bool DrawItemText(int item, QPainter& painter, const std::string& text);
// Ordinal 11: draws the item into a target rectangle (a control's own
// client area) in a frame: 0 pressed, 1 released, 2 pressed and marked,
// 3 released and marked. A lamp uses 0 for "on" and 1 for "off".
bool DrawItemFrame(int item, QPainter& painter, const QRect& target, int frame);
// Ordinal 13, and ordinal 5 called outside a paint handler: makes the look
// the item's shown look and repaints the item's placement on the window at
// once; the window's paint handler draws it with DrawItem(item, painter).
bool RepaintItem(int item, QWidget& window, Look look);
Look ShownLook(int item);

// Ordinal 14: ties a window to an item (the recorder's controls that keep
// their own position); RepaintItem(item) without a window then finds it.
void AttachWindow(int item, QWidget* window);
bool RepaintItem(int item, Look look);

// The programs' state numbers of ordinals 5 and 13.
constexpr Look LookOfDrawState(int state) { return state == 0 ? Look::Pressed : Look::Normal; }
constexpr Look LookOfRepaintState(int state) { return state == 0 ? Look::Normal : Look::Pressed; }

}  // namespace facekit
