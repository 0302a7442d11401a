#pragma once
// What the skinned controls of the recorder's windows tell the mouse: a
// control's tooltip is the skin text of its element + 1000, and the cursor
// over a control that takes clicks is the hand.
//
// User-interface thread.

#include <functional>
#include <string>

#include <QPoint>

class QEvent;
class QWidget;

namespace recorder {

// Skin text element + 1000; empty when the skin has none.
std::string ElementTooltip(int element);

// Answers the window's tooltip event with the tooltip of the element under
// the point (`elementAt` gives 0 for none); false when the event is not a
// tooltip event or no tooltip shows there (the tip is then hidden).
bool ShowElementTooltip(QWidget& window, QEvent* event,
                        const std::function<int(QPoint)>& elementAt);

// The hand over a control that takes clicks, else the window's own cursor.
void ShowHandCursor(QWidget& window, bool overButton);

}  // namespace recorder
