// The core's side of the point-of-sale text window: the edit it shows the
// overlay text of its camera in, kept in step with the text link.
#include <QPlainTextEdit>

#include "recorder/recorder_core.h"

namespace recorder {

void CRecorderCore::SetPosWindow(QPlainTextEdit* edit) { posWindow_ = edit; }

bool CRecorderCore::GetViewText(int camera, std::string* text) const {
  CCameraChannel* channel = camera >= 0 && camera < channelCount() ? channelAt(camera) : nullptr;
  if (channel == nullptr) return false;
  *text = channel->text().TakeText();
  return true;
}

// A new text shows only for a camera in use whose picture the user may see;
// a cleared or expired text empties the window whoever looks.
void CRecorderCore::UpdatePosText(int camera, bool cleared) {
  if (posWindow_.isNull() || camera != posCamera_) return;
  if (cleared) {
    posWindow_->clear();
    return;
  }
  CCameraChannel* channel = camera >= 0 && camera < channelCount() ? channelAt(camera) : nullptr;
  if (channel == nullptr || !channel->recorder().enabled() || channel->view().noRight()) return;
  const std::string text = channel->text().TakeText();
  posWindow_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace recorder
