#include "recorder/ui/control_hints.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "recorder/skin_text.h"

namespace recorder {

std::string ElementTooltip(int element) {
  return element > 0 ? GetSkinText(element + 1000) : std::string();
}

bool ShowElementTooltip(QWidget& window, QEvent* event,
                        const std::function<int(QPoint)>& elementAt) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const std::string tip = ElementTooltip(elementAt(help->pos()));
  if (tip.empty()) {
    QToolTip::hideText();
    return false;
  }
  QToolTip::showText(help->globalPos(), QString::fromStdString(tip), &window);
  return true;
}

void ShowHandCursor(QWidget& window, bool overButton) {
  if (overButton)
    window.setCursor(Qt::PointingHandCursor);
  else
    window.unsetCursor();
}

}  // namespace recorder
