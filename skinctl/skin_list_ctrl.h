#pragma once
// CSkinListCtrl: a report-style list whose frame, header and scroll bars come
// from the skin. Its own bars are off; two skinned bars, the corner piece
// between them and three one-pixel border lines stand beside it in the
// parent window, created, moved and shown by the list.
//
// The twelve images, in order: vertical bar up arrow, down arrow, thumb,
// track; horizontal bar left arrow, right arrow, thumb, track; header
// background, separator, pressed item; corner (facekit::ListImage order).
// The rows are painted through an off-screen picture on white.

#include <QImage>
#include <QPointer>
#include <QTreeWidget>
#include <array>
#include <optional>

#include "platform/facekit/list_images.h"
#include "skinctl/scroll_owner.h"
#include "skinctl/skin_scroll_bar.h"
#include "skinctl/skin_static.h"

namespace skinctl {

class CSkinHeaderCtrl;

// Style bits of a list request.
constexpr int kStyleBorder = 0x00800000;        // WS_BORDER
constexpr int kStyleVScroll = 0x00200000;       // WS_VSCROLL
constexpr int kStyleHScroll = 0x00100000;       // WS_HSCROLL
constexpr int kStyleNoColumnHeader = 0x00004000;

using ListSources = std::array<std::optional<QRect>, facekit::kListImageCount>;
ListSources AllSources(const facekit::ListImages& images);

class CSkinListCtrl : public QTreeWidget, public ScrollOwner {
 public:
  explicit CSkinListCtrl(QWidget* parent = nullptr);
  ~CSkinListCtrl() override;

  // False when a list with a header lacks any of the three header images
  // (the list then exists without skinned bars).
  bool Create(int style, const QRect& rect, QWidget* parent, int controlId, const QImage& skin,
              const ListSources& sources);
  void RepositionScrollBars();
  void SetTextFont(const QFont* font) { textFont_ = font; }

  CSkinHeaderCtrl* SkinHeader() const { return header_; }
  CSkinScrollBar* VerticalBar() const { return vBar_; }
  CSkinScrollBar* HorizontalBar() const { return hBar_; }
  CSkinStatic* Corner() const { return corner_; }
  QWidget* Line(int which) const { return lines_[which]; }  // 0 left, 1 bottom, 2 right

  int ScrollPosition(Qt::Orientation axis) const override;
  int ScrollLimit(Qt::Orientation axis) const override;
  void ScrollStep(Qt::Orientation axis, Step step) override;
  void ScrollBy(Qt::Orientation axis, int amount) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void SyncBars();
  void ShowSurround();
  QScrollBar* Model(Qt::Orientation axis) const;

  const QFont* textFont_ = nullptr;
  int style_ = 0;
  QRect requested_;
  std::array<QImage, facekit::kListImageCount> images_;
  CSkinHeaderCtrl* header_ = nullptr;
  QPointer<CSkinScrollBar> vBar_, hBar_;
  QPointer<CSkinStatic> corner_;
  std::array<QPointer<QWidget>, 3> lines_;
};

}  // namespace skinctl
