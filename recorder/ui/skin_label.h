#pragma once
// CSkinLabel: a skinned label of the recorder's windows, a child window at
// its element's place in the parent: the element in its on or off look (or,
// for a label given a picture, the picture stretched over it), then the
// label's text in the element's text style. Its tooltip is skin text
// element + 1000 unless another text is given.
//
// User-interface thread only.

#include <filesystem>
#include <string>

#include <QPixmap>
#include <QWidget>

namespace recorder {

class CSkinLabel : public QWidget {
 public:
  // Made visible and empty at the element's place.
  CSkinLabel(QWidget* parent, int element);

  // The file as the label's picture (the logo); false when it does not
  // load, and the element is drawn then.
  bool LoadBitmap(const std::filesystem::path& file);
  // Shows or hides the label; a new element (0 keeps the current one)
  // moves it to that element's place; the tooltip becomes skin text
  // `tipText` (0: element + 1000). A shown label is repainted at once.
  void Show(bool show, int element = 0, int tipText = 0);
  void SetText(const std::string& text);
  void SetNumber(long number) { SetText(std::to_string(number)); }
  // 0 draws the element's off look, anything else its on look.
  void SetState(int state);
  int GetState() const { return state_; }
  void SetTooltipText(const std::string& text);
  // Skin text `textId` as the tooltip (0: element + 1000).
  void ResetTooltip(int textId);

  int element() const { return element_; }
  const std::string& text() const { return text_; }
  std::string tooltip() const { return toolTip().toStdString(); }
  bool hasBitmap() const { return !bitmap_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void TakeElement(int element);

  int element_ = 0;
  int state_ = 0;
  std::string text_;
  QPixmap bitmap_;
};

}  // namespace recorder
