/*
 * Keeps a queue of texts for one camera, which text arrivals fill and trim and the frame paths
 * read. Joining the text for a frame leaves the queue as it is, while handing out a single item
 * only marks it, so a published text stays on the picture until it is trimmed, replaced, cleared
 * or expired. Drawing and the view report back how many lines fit, and the next arrival trims by
 * that number. An atomic flag beside the queue spares the frame paths the lock while nothing
 * waits.
 */
#include "recorder/channel/overlay_text_manager.h"

#include <algorithm>

#include "platform/win/systime.h"

namespace channel {

COverlayTextManager::COverlayTextManager(IClock* clock) : clock_(clock) {}

uint32_t COverlayTextManager::Tick() const {
  return clock_ ? clock_->Tick() : win::GetTickCount();
}

void COverlayTextManager::Setup(std::string bitmapPath, const recstore::LOGFONTA& font,
                                uint32_t colour, uint32_t x, uint32_t y, uint32_t lines,
                                uint32_t dwellMs, uint32_t overlayMode) {
  std::lock_guard guard(lock_);
  // The captioner gets the settings for burning in; the copies below serve the getters, from which
  // a view draws the text itself. Waiting texts are kept, and the position's fractions change only
  // with the next picture.
  captioner_.SetBitmapPath(std::move(bitmapPath));
  captioner_.SetFont(font);
  captioner_.SetColor(colour);
  captioner_.SetPosition(static_cast<int>(x), static_cast<int>(y));
  font_ = font;
  colour_ = colour;
  x_ = x;
  y_ = y;
  lines_ = lines;
  dwellMs_ = dwellMs;
  overlayMode_ = overlayMode;
}

int COverlayTextManager::LineCount(std::string_view text) {
  if (text.empty()) return 0;
  const int feeds = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // A closing line feed ends a line and opens no new one: "a\nb" and "a\nb\n" both count 2.
  return 1 + feeds - (text.back() == '\n' ? 1 : 0);
}

void COverlayTextManager::AddText(uint32_t textMode, std::string_view text, std::string_view data,
                                  uint32_t replace, uint32_t extra, uint32_t device) {
  if (text.empty() && data.empty()) {
    // Clear takes the lock itself, and a std::mutex cannot be locked twice by one thread, so the
    // guard comes only after it.
    Clear();
    std::lock_guard guard(lock_);
    lastTick_ = Tick();
    return;
  }
  // Built before the lock is taken, so that copying the strings does not hold up the frame paths.
  Item item{false, LineCount(text), std::string(text), std::string(data), device};
  std::lock_guard guard(lock_);
  extra_ = extra;
  textMode_ = textMode;
  int limit = linesFit_;
  if (lines_ == 0) {
    // replace_ still holds the value of the previous call here; this call's value is stored
    // further down and acts on the next text.
    if (replace_ != 0) ClearLocked();
  } else {
    // The smaller number wins: a setting of 8 lines where 5 fit gives 5.
    limit = std::min(static_cast<int>(lines_), linesFit_);
  }
  // Trimming comes before the push, so the new item itself is kept even when it alone has more
  // lines than the limit.
  Trim(limit);
  items_.push_back(std::move(item));
  holdsItems_.store(true, std::memory_order_release);
  replace_ = replace;
  // Each text restarts the dwell time for the whole queue, not just for itself.
  lastTick_ = Tick();
}

// From the newest item back: once the lines reach the limit, that item and
// every older one go, so that the item about to come fits. The item count
// makes room for it the same way (items without text count no lines).
void COverlayTextManager::Trim(int limit) {
  // With a limit of 4 and items of 2, 1 and 2 lines, oldest first, the sum runs 2, 3, 5: the
  // oldest goes and 3 lines stay.
  int sum = 0;
  for (size_t i = items_.size(); i-- > 0;) {
    sum += items_[i].lines;
    const size_t kept = items_.size() - i;
    // With a limit of 0, a taken item goes even without lines, but an untaken one without text
    // stays to be published. At 256 items the oldest goes, leaving 255 and room for one.
    if (sum >= std::max(limit, 1) || (items_[i].taken && sum >= limit) ||
        kept >= static_cast<size_t>(kMaxItems)) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
}

std::string COverlayTextManager::JoinedText() const {
  std::string out;
  for (const auto& item : items_) {
    if (item.text.empty()) continue;
    // Text mode 1 joins the pieces as they are, "A" and "B" to "AB"; the other modes put each on
    // its own line, without doubling a line feed already there.
    if (textMode_ != 1 && !out.empty() && out.back() != '\n') out += '\n';
    out += item.text;
  }
  return out;
}

std::string COverlayTextManager::TakeText() {
  // A text being added at this moment may be missed here; it is still queued for the next frame.
  if (!holdsItems_.load(std::memory_order_acquire)) return {};
  std::lock_guard guard(lock_);
  return JoinedText();
}

bool COverlayTextManager::TakeNextItem(std::string* text, std::string* data, uint32_t* device) {
  text->clear();
  data->clear();
  if (!holdsItems_.load(std::memory_order_acquire)) return false;
  std::lock_guard guard(lock_);
  // Taken items stand before the untaken ones, so the search from the back stops at the newest
  // taken one: with two taken and two new, first is 2.
  size_t first = items_.size();
  while (first > 0 && !items_[first - 1].taken) --first;
  for (size_t i = first; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.text.empty() && item.data.empty()) continue;
    *text = item.text;
    *data = item.data;
    if (device) *device = item.device;
    // Only marked: the item stays in the queue for the joined text.
    item.taken = true;
    return true;
  }
  return false;
}

void COverlayTextManager::DrawIntoPicture(int width, int height, int pixelFormat, uint32_t length,
                                          uint8_t* picture, int x, int y, int partWidth,
                                          int partHeight) {
  std::lock_guard guard(lock_);
  if (width > 0 && height > 0) {
    // Worked out before the overlay mode is looked at, because a view that draws the text itself
    // needs them: x 180 in a picture 720 wide is 0.25, or pixel 100 in a cell 400 wide.
    xFraction_ = static_cast<float>(x_) / static_cast<float>(width);
    yFraction_ = static_cast<float>(y_) / static_cast<float>(height);
  }
  if (overlayMode_ != kOverlayBurnt || items_.empty()) return;
  // All four at zero mean the whole picture, passed on as a null part.
  const bool hasPart = x > 0 || y > 0 || partWidth > 0 || partHeight >= 1;
  const captioner::PartRect part{x, y, x + partWidth, y + partHeight};
  const std::string text = JoinedText();
  if (text.empty()) return;
  // linesFit_ goes by address under the lock; a count written there limits the next AddText.
  captioner_.InsertText(picture, pixelFormat & 0xFF, width, height, length, text,
                        hasPart ? &part : nullptr, &linesFit_);
}

bool COverlayTextManager::Expire() {
  std::lock_guard guard(lock_);
  // A lastTick_ of 0 means no text since the last clearing, and a dwell time of 0 keeps texts for
  // good.
  if (lastTick_ == 0 || dwellMs_ == 0 || items_.empty()) return false;
  // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x100 is 512. At
  // exactly the dwell time the texts still stay.
  if (Tick() - lastTick_ <= dwellMs_) return false;
  ClearLocked();
  return true;
}

void COverlayTextManager::Clear() {
  std::lock_guard guard(lock_);
  ClearLocked();
}

void COverlayTextManager::ClearLocked() {
  items_.clear();
  holdsItems_.store(false, std::memory_order_release);
  lastTick_ = 0;
}

uint32_t COverlayTextManager::TextMode() const {
  std::lock_guard guard(lock_);
  return textMode_;
}
recstore::LOGFONTA COverlayTextManager::Font() const {
  std::lock_guard guard(lock_);
  return font_;
}
uint32_t COverlayTextManager::Colour() const {
  std::lock_guard guard(lock_);
  return colour_;
}
uint32_t COverlayTextManager::X() const {
  std::lock_guard guard(lock_);
  return x_;
}
uint32_t COverlayTextManager::Y() const {
  std::lock_guard guard(lock_);
  return y_;
}
uint32_t COverlayTextManager::OverlayMode() const {
  std::lock_guard guard(lock_);
  return overlayMode_;
}
bool COverlayTextManager::HasText() const {
  if (!holdsItems_.load(std::memory_order_acquire)) return false;
  std::lock_guard guard(lock_);
  return !items_.empty();
}
bool COverlayTextManager::BurnsText() const {
  if (!holdsItems_.load(std::memory_order_acquire)) return false;
  std::lock_guard guard(lock_);
  return overlayMode_ == kOverlayBurnt && !items_.empty();
}
float COverlayTextManager::XFraction() const {
  std::lock_guard guard(lock_);
  return xFraction_;
}
float COverlayTextManager::YFraction() const {
  std::lock_guard guard(lock_);
  return yFraction_;
}
int COverlayTextManager::LinesFit() const {
  std::lock_guard guard(lock_);
  return linesFit_;
}
void COverlayTextManager::SetLinesFit(int lines) {
  std::lock_guard guard(lock_);
  // Waiting items are not trimmed here; the new count takes effect with the next AddText.
  linesFit_ = lines;
}
size_t COverlayTextManager::ItemCount() const {
  std::lock_guard guard(lock_);
  return items_.size();
}

}  // namespace channel
