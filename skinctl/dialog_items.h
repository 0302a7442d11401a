#pragma once
// Small helpers that address a control of a dialog by its control id. A
// control carries its id as set by SetControlId; the dialog's descendants
// are searched. Each helper does nothing and answers 0 or empty when the
// dialog has no control of that id (GetButtonCheck: -1).
//
// Texts: an edit's text, a button's caption, a label's or colour label's
// text, a combo box's current text; any other control's window title.

#include <string>

class QWidget;

namespace skinctl {

void SetControlId(QWidget& control, int id);
int ControlId(const QWidget& control);  // 0 when none was set
QWidget* FindDialogItem(QWidget& dialog, int id);

// Appends the number, written "%d", to a combo box; answers its index.
int AddComboNumber(QWidget& dialog, int id, int value);
void SetComboSelection(QWidget& dialog, int id, int index);
void SetButtonCheck(QWidget& dialog, int id, int state);  // 0 off, 1 on, 2 partly
int GetButtonCheck(QWidget& dialog, int id);
void SetItemText(QWidget& dialog, int id, const std::string& text);
// The same, then the control's area of the dialog is repainted.
void SetItemTextRedraw(QWidget& dialog, int id, const std::string& text);
void EnableItemRedraw(QWidget& dialog, int id, bool enable);
void ShowItem(QWidget& dialog, int id, bool show);
// Copies the text into the buffer (cut to size - 1, terminated); answers the
// number of bytes copied.
int GetItemTextBuf(QWidget& dialog, int id, char* buffer, int size);
// The leading decimal number of the text (at most 100 characters): "12ab" 12.
int GetItemInt(QWidget& dialog, int id);

std::string GetItemText(QWidget& dialog, int id);

}  // namespace skinctl
