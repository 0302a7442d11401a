#pragma once
// A label of the wizard's pages in Tahoma, named by its control id.

#include <QLabel>

namespace setup::mixer {

inline QLabel* WizardLabel(QWidget* parent, int id, const QString& text, const QRect& where,
                           int pixels, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::number(id));
  QFont font("Tahoma");
  font.setPixelSize(pixels);
  font.setBold(bold);
  label->setFont(font);
  label->setGeometry(where);
  return label;
}

}  // namespace setup::mixer
