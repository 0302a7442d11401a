/*
 * Holds the one skin of the process and answers lookups by number from it. LoadSkin swaps in a
 * complete new skin, while a query takes its own shared pointer through CurrentSkin and then reads
 * without the lock, so a load on another thread cannot free what is being read. The shown looks
 * and attached windows do change in place and are therefore touched only under the mutex. They are
 * tied to the loaded skin and start empty after each successful load.
 */
#include "platform/facekit/facekit.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/facekit/loaded_skin.h"

namespace facekit {
namespace {

// The mutex guards all the other fields. The skin is const and replaced, not edited, and the
// attached windows are plain pointers that are not owned.
struct State {
  std::mutex mutex;
  std::shared_ptr<const LoadedSkin> skin;
  LoadResult lastLoad = LoadResult::kNotLoaded;
  std::map<int, Look> shownLooks;
  std::map<int, QWidget*> attached;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
State& Global() {
  static State state;
  return state;
}

// The result points into the skin, so it is valid only while the caller holds the shared pointer
// it passed in.
const SkinItem* Item(const std::shared_ptr<const LoadedSkin>& skin, int item) {
  if (!skin) return nullptr;
  auto it = skin->data.items.find(item);
  return it == skin->data.items.end() ? nullptr : &it->second;
}

}  // namespace

std::shared_ptr<const LoadedSkin> CurrentSkin() {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  return s.skin;
}

int LoadSkin(const std::filesystem::path& description, const std::filesystem::path& bitmap) {
  // The files are read before the lock is taken, so queries keep answering from the old skin
  // meanwhile.
  auto [result, skin] = ReadSkin(description, bitmap);
  State& s = Global();
  std::lock_guard lock(s.mutex);
  s.lastLoad = result;
  // A failure changes only lastLoad; the skin, the looks and the attachments stay.
  if (result != LoadResult::kLoaded) return 0;
  s.skin = std::move(skin);
  // Looks and windows were recorded for the old skin's item numbers, so windows have to be
  // attached again after a load.
  s.shownLooks.clear();
  s.attached.clear();
  return static_cast<int>(s.skin->data.items.size());
}

LoadResult LoadError() {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  return s.lastLoad;
}

bool IsSkinReady() { return CurrentSkin() != nullptr; }

int ItemCount() {
  auto skin = CurrentSkin();
  return skin ? static_cast<int>(skin->data.items.size()) : 0;
}

std::optional<std::string> GetText(int number) {
  auto skin = CurrentSkin();
  if (!skin) return std::nullopt;
  auto it = skin->data.texts.find(number);
  if (it == skin->data.texts.end()) return std::nullopt;
  return it->second;
}

std::string GetMessageText(int number) {
  auto skin = CurrentSkin();
  if (!skin) return {};
  auto it = skin->data.messages.find(number);
  return it == skin->data.messages.end() ? std::string() : it->second;
}

bool GetItemRect(int item, QRect& placement) {
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  if (!i || !i->placement) return false;
  placement = *i->placement;
  return true;
}

bool GetItemImageRect(int item, int state, QRect& source) {
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  // The range tests must come before the index into images.
  if (!i || state < 0 || state > kMaxImageState || !i->images[state]) return false;
  source = *i->images[state];
  return true;
}

bool GetLoginImageRect(int item, int state, QRect& source) {
  if (state != 0 && state != 1) return false;
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  if (!i) return false;
  // The first image present wins. State 1 tries pressed, normal, background; state 0 tries normal
  // twice, which is harmless, then background.
  for (int s : {state == 1 ? int(kImagePressed) : int(kImageNormal), int(kImageNormal),
                int(kImageBackground)}) {
    if (i->images[s]) {
      source = *i->images[s];
      return true;
    }
  }
  return false;
}

bool GetItemColors(int item, ColorRef& first, ColorRef& second) {
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  if (!i || !i->colors) return false;
  first = i->colors->first;
  second = i->colors->second;
  return true;
}

bool GetItemFont(int item, LogFont& font) {
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  if (!i || !i->font) return false;
  font = *i->font;
  return true;
}

// QRect::contains counts the edge pixels: a 20 by 5 placement at (10, 10) includes (29, 14) but
// not (30, 15).
bool HitTest(int item, QPoint point) {
  QRect placement;
  return GetItemRect(item, placement) && placement.contains(point);
}

// The handle is the item number itself. The temporary skin lives to the end of the expression,
// which is enough for a null test.
int FindItemHandle(int item) { return Item(CurrentSkin(), item) ? item : 0; }

int IsItemHandle(int handle) { return handle > 0 && Item(CurrentSkin(), handle) ? 1 : 0; }

QImage GetSkinBitmap(int item) {
  auto skin = CurrentSkin();
  return Item(skin, item) ? skin->bitmap : QImage();
}

QImage GetLoginBitmap() {
  auto skin = CurrentSkin();
  return skin ? skin->bitmap : QImage();
}

QImage CutItemImage(int item, int state) {
  auto skin = CurrentSkin();
  const SkinItem* i = Item(skin, item);
  // The extra image is refused here even when the item has one, although GetItemImageRect still
  // reports its rectangle.
  if (!i || state < 0 || state > kMaxImageState || !i->images[state] || state == kImageExtra)
    return QImage();
  return skin->bitmap.copy(*i->images[state]);
}

Look ShownLook(int item) {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  auto it = s.shownLooks.find(item);
  return it == s.shownLooks.end() ? Look::Normal : it->second;
}

void SetShownLook(int item, Look look) {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  s.shownLooks[item] = look;
}

// A null window removes the tie. The map does not follow the window's lifetime, so the tie must be
// removed before the window is destroyed.
void AttachWindow(int item, QWidget* window) {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  if (window) s.attached[item] = window;
  else s.attached.erase(item);
}

QWidget* AttachedWindow(int item) {
  State& s = Global();
  std::lock_guard lock(s.mutex);
  auto it = s.attached.find(item);
  return it == s.attached.end() ? nullptr : it->second;
}

}  // namespace facekit
