/*
 * Builds five groups of radio buttons and converts between their checked state and a
 * BoardSettings. The constructor names the buttons by id, and Show and Read find them again by
 * that name, so no pointers to them are kept. Channel, sensor and relay ids sit in arrays parallel
 * to their values, and one index serves both. Nothing reaches the file from here: the dialog
 * passes in what it has loaded and writes what Read returns.
 */
#include "setup/start/board_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace setup {

namespace {

// Same order as kChannelChoices: index 2 is button 1005 and 8 channels. A new choice needs an
// entry in both arrays.
constexpr int kChannelButtons[] = {1003, 1004, 1005, 1006, 1007};
constexpr int kNtsc = 1008, kPal = 1009, kNoCard = 1011, kCard = 1013;
constexpr int kSensorButtons[] = {1041, 1042, 1043};
constexpr int kSensorCounts[] = {4, 8, 16};
constexpr int kRelayButtons[] = {1044, 1045};
constexpr int kRelayCounts[] = {4, 8};

QString Id(int id) { return QString::number(id); }

// A group of radio buttons, one a row.
void AddGroup(QWidget* page, QGridLayout* grid, int row, int column, const char* title,
              const std::vector<std::pair<int, QString>>& buttons) {
  auto* box = new QGroupBox(QString::fromUtf8(title), page);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const auto& [id, text] : buttons) {
    auto* button = new QRadioButton(text, box);
    // Button() looks the widget up by this name; without it the lookup gives null, which Show and
    // Read would dereference.
    button->setObjectName(Id(id));
    group->addButton(button, id);
    layout->addWidget(button);
  }
  grid->addWidget(box, row, column);
}

}  // namespace

CBoardPage::CBoardPage(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  std::vector<std::pair<int, QString>> channels;
  for (size_t i = 0; i < std::size(kChannelButtons); ++i)
    channels.emplace_back(kChannelButtons[i], QString::number(kChannelChoices[i]));
  AddGroup(this, grid, 0, 0, "Liczba kanałów", channels);
  AddGroup(this, grid, 0, 1, "System wideo", {{kNtsc, "NTSC"}, {kPal, "PAL"}});
  AddGroup(this, grid, 0, 2, "Karta podglądu",
           {{kNoCard, QString::fromUtf8("Bez karty")}, {kCard, QString::fromUtf8("Z kartą")}});
  // These ids and labels repeat kSensorButtons and kSensorCounts and must change with them; the
  // same holds for the relays below.
  AddGroup(this, grid, 1, 0, "Czujniki", {{1041, "4"}, {1042, "8"}, {1043, "16"}});
  AddGroup(this, grid, 1, 1, "Przekaźniki", {{1044, "4"}, {1045, "8"}});
}

QRadioButton* CBoardPage::Button(int id) const { return findChild<QRadioButton*>(Id(id)); }

void CBoardPage::Show(const BoardSettings& board) {
  // With channels 0 nothing matches, so a page just built shows no channel chosen.
  for (size_t i = 0; i < std::size(kChannelButtons); ++i)
    if (kChannelChoices[i] == board.channels) Button(kChannelButtons[i])->setChecked(true);
  Button(board.pal ? kPal : kNtsc)->setChecked(true);
  Button(board.overlay ? kCard : kNoCard)->setChecked(true);
  for (size_t i = 0; i < std::size(kSensorButtons); ++i)
    if (kSensorCounts[i] == board.sensors) Button(kSensorButtons[i])->setChecked(true);
  Button(board.relays == 4 ? kRelayButtons[0] : kRelayButtons[1])->setChecked(true);
}

BoardSettings CBoardPage::Read() const {
  BoardSettings board;
  // Replaces the struct's default of 16, so that no checked button reads as "none chosen" and
  // BD_CHANNEL is not written. Sensors and relays keep their defaults 16 and 8 in that case.
  board.channels = 0;
  for (size_t i = 0; i < std::size(kChannelButtons); ++i)
    if (Button(kChannelButtons[i])->isChecked()) board.channels = kChannelChoices[i];
  board.pal = Button(kPal)->isChecked();
  board.overlay = Button(kCard)->isChecked();
  for (size_t i = 0; i < std::size(kSensorButtons); ++i)
    if (Button(kSensorButtons[i])->isChecked()) board.sensors = kSensorCounts[i];
  for (size_t i = 0; i < std::size(kRelayButtons); ++i)
    if (Button(kRelayButtons[i])->isChecked()) board.relays = kRelayCounts[i];
  return board;
}

}  // namespace setup
