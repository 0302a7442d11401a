#pragma once
// CMixerStrip: the controls of one mixer line on the line page, made as
// children of the page at the strip's rectangle: its name, a radio button
// that assigns it, a volume scroll bar (0 at the top is the loudest) and,
// for playback strips, a mute box. Controls are named by their ids:
// playback 4000/4100/4200 + i, recording 5000/5100 + i.

#include <QRect>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace setup::mixer {

inline constexpr int kRecordingStrip = 1;

class CMixerStrip {
 public:
  struct Events {
    std::function<void(int strip)> chosen;
    std::function<void(int strip, bool mute)> muted;
    std::function<void(int strip, int position)> scrolled;
  };

  CMixerStrip(int index, const QString& name, const QRect& rect, int flags, QWidget* parent,
              Events events);
  ~CMixerStrip();
  CMixerStrip(const CMixerStrip&) = delete;
  CMixerStrip& operator=(const CMixerStrip&) = delete;

  void Show(bool visible);
  void SetPosition(int position);
  int Position() const;
  void SetChecked(bool checked);
  bool IsChecked() const;
  void SetMute(bool mute);
  bool Mute() const;  // recording strips: false
  int index() const { return index_; }
  bool recording() const { return (flags_ & kRecordingStrip) != 0; }

 private:
  int index_;
  int flags_;
  QLabel* label_;
  QRadioButton* radio_;
  QScrollBar* scroll_;
  QCheckBox* mute_ = nullptr;
};

}  // namespace setup::mixer
