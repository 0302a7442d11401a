/*
 * Lays out seven port fields beside three watchdog lists and a defaults button, and converts
 * between them and a PortSettings. The widgets get a number as object name, and Named finds them
 * by type and name in Show, Read and OnDefaults. Port texts pass through as strings; the dialog
 * has CheckPorts judge the first six before anything is saved. The lists are exchanged as item
 * indexes, so the order of their items is part of the meaning of the stored values.
 */
#include "setup/start/ports_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/start/start_texts.h"

namespace setup {

namespace {

constexpr int kFirstPortField = 1021;  // 1021 .. 1026: NETPORT1 .. NETPORT6
// The dialog's tab widget is also named 1027. Lookups stay unambiguous because they ask for a
// QLineEdit.
constexpr int kPort9Field = 1027;
constexpr int kTimeList = 1034, kBellList = 1035, kOptionList = 1036, kDefaultsButton = 1037;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives null when no child of that type has the name. The callers use the result without a check,
// so the ids they ask for must be created in the constructor.
template <typename W>
W* Named(const QWidget* page, int id) {
  return page->findChild<W*>(QString::number(id));
}

}  // namespace

CPortsPage::CPortsPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  auto* ports = new QFormLayout;
  for (int i = 0; i < 6; ++i) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::number(kFirstPortField + i));
    ports->addRow(QString("Port %1").arg(i + 1), field);
  }
  auto* port9 = new QLineEdit(this);
  port9->setObjectName(QString::number(kPort9Field));
  ports->addRow("Port 9", port9);
  layout->addLayout(ports);

  auto* watchdog = new QFormLayout;
  auto* time = new QComboBox(this);
  time->setObjectName(QString::number(kTimeList));
  // Items 0 to 7 read 30 to 100; WritePortKeys uses the same formula to turn item 4 into 70.
  for (int item = 0; item < kWatchdogItems; ++item) time->addItem(QString::number(30 + 10 * item));
  auto* bell = new QComboBox(this);
  bell->setObjectName(QString::number(kBellList));
  bell->addItems({Text(texts::kOff), Text(texts::kOn)});
  auto* option = new QComboBox(this);
  option->setObjectName(QString::number(kOptionList));
  // The reverse order of the bell list: item 0 is "on" here, and the index itself is stored as
  // WATCHDOG_OPTION.
  option->addItems({Text(texts::kOn), Text(texts::kOff)});
  watchdog->addRow("Watchdog (s)", time);
  watchdog->addRow(QString::fromUtf8("Sygnał dźwiękowy"), bell);
  watchdog->addRow(QString::fromUtf8("Restart komputera po zamknięciu rejestratora"), option);
  auto* defaults = new QPushButton(Text(texts::kDefaults), this);
  defaults->setObjectName(QString::number(kDefaultsButton));
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  auto* right = new QVBoxLayout;
  right->addLayout(watchdog);
  right->addStretch();
  right->addWidget(defaults, 0, Qt::AlignRight);
  layout->addLayout(right);
}

void CPortsPage::Show(const PortSettings& ports) {
  for (int i = 0; i < 6; ++i)
    Named<QLineEdit>(this, kFirstPortField + i)->setText(QString::fromStdString(ports.ports[i]));
  Named<QLineEdit>(this, kPort9Field)->setText(QString::fromStdString(ports.port9));
  Named<QComboBox>(this, kTimeList)->setCurrentIndex(ports.watchdogItem);
  Named<QComboBox>(this, kBellList)->setCurrentIndex(ports.bell);
  Named<QComboBox>(this, kOptionList)->setCurrentIndex(ports.option);
}

PortSettings CPortsPage::Read() const {
  PortSettings ports;
  // Blanks around a number are dropped here, since PortNumber refuses a text that contains them.
  for (int i = 0; i < 6; ++i)
    ports.ports[i] = Named<QLineEdit>(this, kFirstPortField + i)->text().trimmed().toStdString();
  ports.port9 = Named<QLineEdit>(this, kPort9Field)->text().trimmed().toStdString();
  // currentIndex() is -1 when nothing is selected; the first item is taken then.
  ports.watchdogItem = std::max(0, Named<QComboBox>(this, kTimeList)->currentIndex());
  ports.bell = std::max(0, Named<QComboBox>(this, kBellList)->currentIndex());
  ports.option = std::max(0, Named<QComboBox>(this, kOptionList)->currentIndex());
  return ports;
}

// The watchdog lists keep their choices, and nothing is written until OK.
void CPortsPage::OnDefaults() {
  const std::array<std::string, 6> defaults = DefaultPorts();
  for (int i = 0; i < 6; ++i)
    Named<QLineEdit>(this, kFirstPortField + i)->setText(QString::fromStdString(defaults[i]));
  // The 4 is the length of "3007" and must follow a change of kDefaultPort9.
  Named<QLineEdit>(this, kPort9Field)->setText(QString::fromUtf8(kDefaultPort9.data(), 4));
}

}  // namespace setup
