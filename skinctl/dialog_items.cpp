/*
 * Finds a dialog's controls by number and reads or changes them without the caller knowing their
 * widget class. FindDialogItem looks for the id stored as a dynamic property on each descendant,
 * and the operations by id below go through it and put up with a missing control. TextOf and
 * SetTextOf test the classes in the same order, so a text is read back from the place it was
 * written to. The calls with Redraw in their name also mark the control's area of the dialog for
 * repainting.
 */
#include "skinctl/dialog_items.h"

#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "skinctl/color_label.h"

namespace skinctl {
namespace {

constexpr const char* kIdProperty = "dvrControlId";

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string TextOf(QWidget& w) {
  if (auto* e = dynamic_cast<QLineEdit*>(&w)) return e->text().toStdString();
  if (auto* e = dynamic_cast<QPlainTextEdit*>(&w)) return e->toPlainText().toStdString();
  if (auto* e = dynamic_cast<QTextEdit*>(&w)) return e->toPlainText().toStdString();
  if (auto* b = dynamic_cast<QAbstractButton*>(&w)) return b->text().toStdString();
  if (auto* l = dynamic_cast<QLabel*>(&w)) return l->text().toStdString();
  if (auto* l = dynamic_cast<CColorLabel*>(&w)) return l->Text();
  if (auto* c = dynamic_cast<QComboBox*>(&w)) return c->currentText().toStdString();
  return w.windowTitle().toStdString();
}

// The multi-line edits get the string as plain text, so markup in it shows as typed. A combo box
// that is not editable changes only when one of its entries equals the text; an editable one takes
// the text into its edit line.
void SetTextOf(QWidget& w, const std::string& text) {
  if (auto* e = dynamic_cast<QLineEdit*>(&w)) e->setText(Q(text));
  else if (auto* e = dynamic_cast<QPlainTextEdit*>(&w)) e->setPlainText(Q(text));
  else if (auto* e = dynamic_cast<QTextEdit*>(&w)) e->setPlainText(Q(text));
  else if (auto* b = dynamic_cast<QAbstractButton*>(&w)) b->setText(Q(text));
  else if (auto* l = dynamic_cast<QLabel*>(&w)) l->setText(Q(text));
  else if (auto* l = dynamic_cast<CColorLabel*>(&w)) l->SetText(text, false);
  else if (auto* c = dynamic_cast<QComboBox*>(&w)) c->setCurrentText(Q(text));
  else w.setWindowTitle(Q(text));
}

// Repaints the control's area of the dialog, background included.
void RedrawArea(QWidget& dialog, QWidget& control) {
  QWidget* parent = control.parentWidget();
  QRect area = control.geometry();
  // geometry() is in the parent's coordinates, but the dialog's update() needs its own. A control
  // at (5, 5) in a group box at (20, 30) of the dialog gives an area at (25, 35).
  if (parent && parent != &dialog) area.moveTopLeft(parent->mapTo(&dialog, area.topLeft()));
  dialog.update(area);
  control.update();
}

}  // namespace

void SetControlId(QWidget& control, int id) { control.setProperty(kIdProperty, id); }

int ControlId(const QWidget& control) { return control.property(kIdProperty).toInt(); }

QWidget* FindDialogItem(QWidget& dialog, int id) {
  // An unset property reads as 0, so a search for 0 would match the first widget that never got an
  // id.
  if (id == 0) return nullptr;
  // The search goes down through nested containers but leaves out the dialog itself. With
  // duplicate ids the first one found wins.
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (ControlId(*w) == id) return w;
  return nullptr;
}

int AddComboNumber(QWidget& dialog, int id, int value) {
  auto* combo = dynamic_cast<QComboBox*>(FindDialogItem(dialog, id));
  // This 0 is also the index of a first entry, so the answer alone does not prove that the combo
  // box exists.
  if (!combo) return 0;
  combo->addItem(QString::number(value));
  return combo->count() - 1;
}

void SetComboSelection(QWidget& dialog, int id, int index) {
  if (auto* combo = dynamic_cast<QComboBox*>(FindDialogItem(dialog, id)))
    combo->setCurrentIndex(index);
}

void SetButtonCheck(QWidget& dialog, int id, int state) {
  auto* button = dynamic_cast<QAbstractButton*>(FindDialogItem(dialog, id));
  // Any state but 0 checks the button, so a 2 set here reads back as 1.
  if (button && button->isCheckable()) button->setChecked(state != 0);
}

int GetButtonCheck(QWidget& dialog, int id) {
  auto* button = dynamic_cast<QAbstractButton*>(FindDialogItem(dialog, id));
  if (!button) return -1;
  return button->isCheckable() && button->isChecked() ? 1 : 0;
}

void SetItemText(QWidget& dialog, int id, const std::string& text) {
  if (QWidget* w = FindDialogItem(dialog, id)) SetTextOf(*w, text);
}

void SetItemTextRedraw(QWidget& dialog, int id, const std::string& text) {
  if (QWidget* w = FindDialogItem(dialog, id)) {
    SetTextOf(*w, text);
    RedrawArea(dialog, *w);
  }
}

void EnableItemRedraw(QWidget& dialog, int id, bool enable) {
  if (QWidget* w = FindDialogItem(dialog, id)) {
    w->setEnabled(enable);
    RedrawArea(dialog, *w);
  }
}

void ShowItem(QWidget& dialog, int id, bool show) {
  if (QWidget* w = FindDialogItem(dialog, id)) w->setVisible(show);
}

std::string GetItemText(QWidget& dialog, int id) {
  QWidget* w = FindDialogItem(dialog, id);
  return w ? TextOf(*w) : std::string();
}

int GetItemTextBuf(QWidget& dialog, int id, char* buffer, int size) {
  QWidget* w = FindDialogItem(dialog, id);
  // A size of 0 must stop here, because size - 1 would turn into a huge size_t below. The buffer
  // is left untouched in all these cases.
  if (!w || !buffer || size <= 0) return 0;
  std::string text = TextOf(*w);
  // With size 5, "abcdef" gives n = 4: "abcd" is copied, the terminator goes to buffer[4] and the
  // answer is 4.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetItemInt(QWidget& dialog, int id) {
  std::string text = GetItemText(dialog, id).substr(0, 100);
  // A missing control gives an empty text, which atoi reads as 0, just like a text that does not
  // start with a number.
  return std::atoi(text.c_str());
}

}  // namespace skinctl
