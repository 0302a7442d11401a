#pragma once
// The clip window's screens: CVideoView keeps the last frame it was given
// and paints it stretched to its size, with the frame's text drawn over it
// (CCaptioner) and the time caption in white over a black shadow;
// CScreenGrid holds up to 16 screens in splits of 1, 4, 9 or 16 equal
// cells. Both live on the window's thread.

#include <QRect>
#include <QWidget>
#include <vector>

#include "eventplayer/clip_frame.h"

namespace eventplayer {

class CVideoView : public QWidget {
 public:
  CVideoView(QWidget* parent, int index);

  void StoreFrame(const ClipFrame& frame);
  bool HasFrame() const { return hasFrame_; }
  const ClipFrame& frame() const { return frame_; }
  int index() const { return index_; }
  // Whether the caption and the text are drawn (set at creation).
  void SetShowText(bool show) { showText_ = show; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int index_;
  bool hasFrame_ = false;
  bool showText_ = true;
  ClipFrame frame_;
};

// The cells of a split of `count` screens in the area; empty, after the
// message "Split Error", for a count other than 1, 4, 9 or 16.
std::vector<QRect> SplitRects(const QRect& area, int count);

class CScreenGrid {
 public:
  static constexpr int kMostScreens = 16;

  CScreenGrid() = default;
  ~CScreenGrid();
  CScreenGrid(const CScreenGrid&) = delete;
  CScreenGrid& operator=(const CScreenGrid&) = delete;

  // Creates the missing screens up to `count` as children of the parent.
  bool CreateScreens(QWidget* parent, int count);
  // Moves each screen into its rectangle and shows it.
  void PlaceScreens(const std::vector<QRect>& rects);
  // Stores the frame in the first screen and repaints it.
  void ShowFrame(const ClipFrame& frame);

  int count() const { return static_cast<int>(screens_.size()); }
  CVideoView* screen(int index) const;

 private:
  std::vector<CVideoView*> screens_;
};

}  // namespace eventplayer
