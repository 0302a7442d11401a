#pragma once
// COverlayTextManager: the point-of-sale texts waiting over one camera. The
// text link adds them; the channel's capture thread burns them into the
// pictures (overlay mode 1, through CCaptioner) or the view draws them
// (mode 0), takes the joined text for every recorded frame and each new
// item once for publishing; the core's timer forgets them all when the dwell
// time has passed since the last text.
//
// The queue keeps as many lines as the overlay shows (the Lines setting, or
// the lines that fit) and never more than kMaxItems items, whether they were
// published or not: with recording off, nothing is taken, and the queue must
// not grow for that. Every access holds the manager's lock, but for the
// frame paths' look whether any item waits at all.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/captioner/captioner.h"
#include "recorder/channel/channel_ports.h"

namespace channel {

class COverlayTextManager final : public ITextOverlay {
 public:
  static constexpr int kMaxItems = 256;
  static constexpr int kStartLinesFit = 50;
  static constexpr uint32_t kOverlayBurnt = 1;  // overlay mode: the text goes into the picture

  // Null clock: the system's tick.
  explicit COverlayTextManager(IClock* clock = nullptr);

  void Setup(std::string bitmapPath, const recstore::LOGFONTA& font, uint32_t colour, uint32_t x,
             uint32_t y, uint32_t lines, uint32_t dwellMs, uint32_t overlayMode);
  // Neither text nor data clears the queue. `replace` not 0 makes the next
  // text replace all earlier ones when no line count is set; `device` goes
  // with the item to its publishing; `extra` is kept unread.
  void AddText(uint32_t textMode, std::string_view text, std::string_view data, uint32_t replace,
               uint32_t extra, uint32_t device = 0);
  // True when the dwell time has passed since the last text and the queue
  // was cleared for it.
  bool Expire();
  void Clear();

  std::string TakeText() override;
  bool TakeNextItem(std::string* text, std::string* data, uint32_t* device) override;
  uint32_t TextMode() const override;
  void DrawIntoPicture(int width, int height, int pixelFormat, uint32_t length, uint8_t* picture,
                       int x, int y, int partWidth, int partHeight) override;
  recstore::LOGFONTA Font() const override;
  uint32_t Colour() const override;
  uint32_t X() const override;
  uint32_t Y() const override;

  uint32_t OverlayMode() const;
  bool HasText() const;
  // Texts wait to be burnt into the pictures (overlay mode 1).
  bool BurnsText() const;
  // The position as a share of the last picture's size.
  float XFraction() const;
  float YFraction() const;
  int LinesFit() const;
  void SetLinesFit(int lines);
  size_t ItemCount() const;

 private:
  struct Item {
    bool taken = false;
    int lines = 0;
    std::string text, data;
    uint32_t device = 0;
  };
  static int LineCount(std::string_view text);
  std::string JoinedText() const;  // under the lock
  void ClearLocked();
  void Trim(int limit);  // under the lock
  uint32_t Tick() const;

  IClock* clock_;
  mutable std::mutex lock_;
  uint32_t textMode_ = 0;
  uint32_t overlayMode_ = 0;
  uint32_t x_ = 0, y_ = 0;
  float xFraction_ = 0, yFraction_ = 0;
  uint32_t colour_ = 0;
  uint32_t dwellMs_ = 0;
  uint32_t lines_ = 0;
  recstore::LOGFONTA font_{};
  uint32_t replace_ = 0;
  uint32_t extra_ = 0;
  uint32_t lastTick_ = 0;
  int linesFit_ = kStartLinesFit;
  std::deque<Item> items_;
  // items_ holds an item: set under the lock, read without it.
  std::atomic<bool> holdsItems_{false};
  captioner::CCaptioner captioner_;
};

}  // namespace channel
