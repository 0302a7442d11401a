/*
 * Builds the widgets of one strip on a shared parent and turns their signals into the Events
 * callbacks, each called with the strip's index. A user's click or scroll goes from the widget's
 * signal through a lambda to the callback. SetPosition, SetChecked and SetMute act on the widgets
 * directly and raise no callback, so the owner can load values without having them echoed back.
 */
#include "setup/mixer/mixer_strip.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "setup/mixer/strip_rules.h"

namespace setup::mixer {

namespace {

ScrollAction ActionOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollAction::kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollAction::kLineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollAction::kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollAction::kPageDown;
    case QAbstractSlider::SliderMove:
      return ScrollAction::kThumbTrack;
    // Other actions, such as SliderToMinimum, end as kOther, for which ScrollTo keeps the old
    // position.
    default:
      return ScrollAction::kOther;
  }
}

}  // namespace

CMixerStrip::CMixerStrip(int index, const QString& name, const QRect& rect, int flags,
                         QWidget* parent, Events events)
    : index_(index), flags_(flags) {
  const StripLayout layout = LayOutStrip(rect);
  // The index must stay below 100 to keep ids unique: a playback strip 100 would name its radio
  // button 4100, the scroll bar id of strip 0.
  const int base = recording() ? 5000 : 4000;
  QFont font("Tahoma");
  font.setPixelSize(11);
  label_ = new QLabel(name, parent);
  label_->setFont(font);
  label_->setGeometry(layout.label);
  radio_ = new QRadioButton(parent);
  radio_->setObjectName(QString::number(base + index));
  // Radio buttons with one parent would otherwise uncheck each other, and Qt would ignore
  // SetChecked(false) on the checked one.
  radio_->setAutoExclusive(false);
  radio_->setGeometry(layout.radio);
  scroll_ = new QScrollBar(Qt::Vertical, parent);
  scroll_->setObjectName(QString::number(base + 100 + index));
  scroll_->setRange(0, kScrollMax);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(4);
  scroll_->setGeometry(layout.scroll);
  QObject::connect(radio_, &QRadioButton::clicked, radio_,
                   [this, chosen = events.chosen] { chosen(index_); });
  QObject::connect(scroll_, &QScrollBar::actionTriggered, scroll_,
                   [this, scrolled = events.scrolled](int action) {
                     // During actionTriggered value() is still the old value and only
                     // sliderPosition() has moved. Setting the slider position here replaces Qt's
                     // own step, and Qt takes it as the value once the signal returns.
                     const int position = ScrollTo(scroll_->value(), ActionOf(action),
                                                   scroll_->sliderPosition());
                     scroll_->setSliderPosition(position);
                     scrolled(index_, position);
                   });
  if (!recording()) {
    mute_ = new QCheckBox(parent);
    mute_->setObjectName(QString::number(base + 200 + index));
    mute_->setGeometry(layout.mute);
    QObject::connect(mute_, &QCheckBox::clicked, mute_,
                     [this, muted = events.muted](bool on) { muted(index_, on); });
  }
  Show(true);
}

// The widgets are also children of the parent, so the strip must go before the parent deletes
// them; mute_ is null for recording strips.
CMixerStrip::~CMixerStrip() {
  delete label_;
  delete radio_;
  delete scroll_;
  delete mute_;
}

void CMixerStrip::Show(bool visible) {
  label_->setVisible(visible);
  radio_->setVisible(visible);
  scroll_->setVisible(visible);
  if (mute_ != nullptr) mute_->setVisible(visible);
}

void CMixerStrip::SetPosition(int position) { scroll_->setValue(position); }
int CMixerStrip::Position() const { return scroll_->value(); }
void CMixerStrip::SetChecked(bool checked) { radio_->setChecked(checked); }
bool CMixerStrip::IsChecked() const { return radio_->isChecked(); }
void CMixerStrip::SetMute(bool mute) {
  if (mute_ != nullptr) mute_->setChecked(mute);
}
bool CMixerStrip::Mute() const { return mute_ != nullptr && mute_->isChecked(); }

}  // namespace setup::mixer
