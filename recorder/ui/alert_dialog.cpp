/*
 * Builds one alert window that serves each kind of warning. ShowAlert stores the kind and sets the
 * matching captions, and a click passes through Answer to the callback given at construction.
 * Answer does not hide the window.
 */
#include "recorder/ui/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "recorder/skin_text.h"

namespace recorder {

namespace {

// The English fallback keeps a button labelled when the skin lacks the text.
QString Caption(int number, const char* fallback) {
  const std::string text = GetSkinText(number);
  return QString::fromStdString(text.empty() ? fallback : text);
}

}  // namespace

CAlertDlg::CAlertDlg(QWidget* parent, std::function<void(int)> answered)
    : QDialog(parent), answered_(std::move(answered)) {
  setObjectName("AlertDialog");
  setWindowTitle("DVR");
  setModal(false);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setMinimumWidth(320);
  continue_ = new QPushButton(this);
  exit_ = new QPushButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(continue_);
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);
  // The kind is read at the click, not at connection, so the button answers for the alert shown
  // last.
  connect(continue_, &QPushButton::clicked, this, [this] {
    Answer(kind_ == kAnswerRestartPeriod ? kAnswerRestartPeriod : kAnswerContinue);
  });
  connect(exit_, &QPushButton::clicked, this, [this] { Answer(kAnswerExit); });
}

// Calling this while an alert is open replaces its text, kind and captions.
void CAlertDlg::ShowAlert(const std::string& text, int kind) {
  kind_ = kind;
  text_->setText(QString::fromStdString(text));
  exit_->setText(Caption(35, "Exit program"));
  continue_->setText(kind == kAnswerRestartPeriod ? Caption(37, "Restart period")
                                                  : Caption(36, "Continue"));
  show();
  raise();
}

std::string CAlertDlg::text() const { return text_->text().toStdString(); }

void CAlertDlg::Answer(int kind) {
  // An empty callback is allowed; the answer is then dropped.
  if (answered_) answered_(kind);
}

}  // namespace recorder
