/*
 * Lets the user tie each audio role to a mixer line while hearing and changing that line. SetUp
 * loads the mixers and saved assignments; choosing a mixer, a direction or an assigned role opens
 * or reuses the device and ends in BuildStrips, which makes one strip per line of the destination.
 * Strip events then go back to the device or into the assignment of the current role. Changes to
 * assignments stay in memory here, while volume and mute act on the device at once.
 */
#include "setup/mixer/mixer_lines_page.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "setup/mixer/strip_rules.h"

namespace setup::mixer {

namespace {

constexpr int kSaveColumn = 1;
const QString kAssignedMark = QString::fromUtf8("✔");

}  // namespace

CMixerLinesPage::CMixerLinesPage(QWidget* parent) : QWidget(parent) {
  roles_ = new QTreeWidget(this);
  roles_->setObjectName("1007");
  roles_->setGeometry(8, 8, 160, 195);
  roles_->setHeaderLabels({"Names", "Save"});
  roles_->setRootIsDecorated(false);
  roles_->header()->resizeSection(0, 80);
  roles_->header()->resizeSection(1, 50);
  // Rows follow the order of kRoles, so a row number is also the index into assignments_.
  for (const Role& role : kRoles)
    roles_->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(role.name.data(), role.name.size()), ""}));
  connect(roles_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ChooseRole(roles_->indexOfTopLevelItem(item)); });

  mixers_ = new QComboBox(this);
  mixers_->setObjectName("1008");
  mixers_->setGeometry(180, 8, 230, 24);
  // The activated signal comes from user action only, so the setCurrentIndex calls below don't
  // lead back into ChooseMixer.
  connect(mixers_, &QComboBox::activated, this, [this](int entry) { ChooseMixer(entry); });
  playback_ = new QRadioButton("Odtwarzanie", this);
  playback_->setObjectName("1017");
  playback_->setGeometry(420, 8, 105, 24);
  recording_ = new QRadioButton("Nagrywanie", this);
  recording_->setObjectName("1018");
  recording_->setGeometry(530, 8, 105, 24);
  // An exclusive radio button can't be unchecked by code once it is the checked one. With
  // exclusivity off, ApplyEntry and ChooseRecording must keep the pair consistent themselves.
  playback_->setAutoExclusive(false);
  recording_->setAutoExclusive(false);
  connect(playback_, &QRadioButton::clicked, this, [this] { ChooseRecording(false); });
  connect(recording_, &QRadioButton::clicked, this, [this] { ChooseRecording(true); });

  previous_ = new QPushButton("<", this);
  previous_->setObjectName("1009");
  previous_->setGeometry(560, 190, 30, 20);
  next_ = new QPushButton(">", this);
  next_->setObjectName("1010");
  next_->setGeometry(595, 190, 30, 20);
  connect(previous_, &QPushButton::clicked, this, [this] { TurnPage(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { TurnPage(1); });
}

void CMixerLinesPage::SetUp(const std::string& deviceName, const LineAssignments& saved) {
  DeleteStrips();
  mixers_->clear();
  entries_.clear();
  for (const auto& [name, entry] : MixersLike(deviceName)) {
    mixers_->addItem(QString::fromStdString(name));
    entries_.push_back(entry);
  }
  assignments_ = saved;
  for (int role = 0; role < kRoleCount; ++role) MarkRole(role);
  role_ = 0;
  roles_->setCurrentItem(roles_->topLevelItem(0));
  // With no matching mixer, entry 0 is out of range and this call disables both direction buttons.
  ChooseMixer(0);
}

void CMixerLinesPage::MarkRole(int role) {
  roles_->topLevelItem(role)->setText(kSaveColumn,
                                      assignments_[role].mixerId >= 0 ? kAssignedMark : QString());
}

void CMixerLinesPage::ChooseMixer(int entry) {
  if (entry < 0 || entry >= static_cast<int>(entries_.size())) {
    entry_ = -1;
    playback_->setEnabled(false);
    recording_->setEnabled(false);
    DeleteStrips();
    return;
  }
  entry_ = entry;
  mixers_->setCurrentIndex(entry);
  // BuildStrips reads from device_, so the mixer has to be open before the entry is applied.
  device_.Open(entries_[entry].mixerId);
  ApplyEntry(std::nullopt);
}

// Enables the buttons the entry allows; unless both are available the one
// available is checked; `recording`, when given and available, is checked.
void CMixerLinesPage::ApplyEntry(std::optional<bool> recording) {
  const tagMIXERENTRY& entry = entries_[entry_];
  const bool speakers = (entry.flags & 1) != 0, waveIn = (entry.flags & 2) != 0;
  playback_->setEnabled(speakers);
  recording_->setEnabled(waveIn);
  // Exactly one direction exists: flags 2 checks Recording and clears Playback. With flags 3 and
  // no wish given, both buttons keep their state, so a direction chosen earlier carries over to
  // the next mixer.
  if (speakers != waveIn) {
    playback_->setChecked(speakers);
    recording_->setChecked(waveIn);
  } else if (speakers && recording) {
    recording_->setChecked(*recording);
    playback_->setChecked(!*recording);
  }
  BuildStrips();
}

void CMixerLinesPage::ChooseRecording(bool recording) {
  if (entry_ < 0) return;
  // Sets both buttons, because clicking a checked non-exclusive button would otherwise leave it
  // unchecked.
  recording_->setChecked(recording);
  playback_->setChecked(!recording);
  BuildStrips();
}

void CMixerLinesPage::DeleteStrips() { strips_.clear(); }

void CMixerLinesPage::BuildStrips() {
  DeleteStrips();
  page_ = 0;
  destination_ = -1;
  // With no direction checked there is no destination to show, so the page stays without strips.
  if (entry_ < 0 || (!playback_->isChecked() && !recording_->isChecked())) {
    ShowStripPage(0);
    return;
  }
  // Kept for the strip events, which must use the direction the strips were built for.
  recordingInUse_ = recording_->isChecked();
  const tagMIXERENTRY& entry = entries_[entry_];
  destination_ = recordingInUse_ ? entry.waveIn : entry.speakers;
  // The qualifier picks the free function; plain StripCount would find the member that counts
  // existing strips.
  const int count = mixer::StripCount(device_.GetConnectionCount(destination_), recordingInUse_);
  const CMixerStrip::Events events{
      [this](int strip) { OnStripChosen(strip); },
      [this](int strip, bool mute) { OnStripMuted(strip, mute); },
      [this](int strip, int position) { OnStripScrolled(strip, position); }};
  for (int i = 0; i < count; ++i) {
    // Must come before the name, volume and mute reads, which all refer to the selected line.
    device_.Select(destination_, SourceOfStrip(i, recordingInUse_));
    auto strip = std::make_unique<CMixerStrip>(
        i, QString::fromStdString(device_.GetLineName()), StripRect(i),
        recordingInUse_ ? kRecordingStrip : 0, this, events);
    strip->SetPosition(PositionOfVolume(device_.GetVolume()));
    strip->SetMute(device_.GetMute());
    strips_.push_back(std::move(strip));
  }
  ShowStripPage(0);
}

void CMixerLinesPage::ShowStripPage(int page) {
  page_ = page;
  // All strips exist at once; paging only shows or hides them.
  for (const auto& strip : strips_) strip->Show(PageOfStrip(strip->index()) == page);
  const int pages = StripPageCount(StripCount());
  previous_->setVisible(pages > 1);
  next_->setVisible(pages > 1);
  previous_->setEnabled(page > 0);
  // With two pages, page 0 enables only the next button and page 1 only the previous one.
  next_->setEnabled(page < pages - 1);
}

void CMixerLinesPage::TurnPage(int delta) {
  const int page = page_ + delta;
  // A step past either end is ignored.
  if (page >= 0 && page < StripPageCount(StripCount())) ShowStripPage(page);
}

void CMixerLinesPage::OnStripChosen(int strip) {
  for (const auto& s : strips_) s->SetChecked(s->index() == strip);
  // Stores the whole route to the line, replacing the role's earlier one. The last field is 1 for
  // playback, the reverse of recordingInUse_.
  assignments_[role_] = {entries_[entry_].mixerId, destination_,
                         SourceOfStrip(strip, recordingInUse_), recordingInUse_ ? 0 : 1};
  MarkRole(role_);
}

void CMixerLinesPage::OnStripMuted(int strip, bool mute) {
  // Selects again because BuildStrips leaves the last strip's line selected, and other strips may
  // have been used since.
  if (device_.Select(destination_, SourceOfStrip(strip, recordingInUse_))) device_.SetMute(mute);
}

void CMixerLinesPage::OnStripScrolled(int strip, int position) {
  if (device_.Select(destination_, SourceOfStrip(strip, recordingInUse_)))
    device_.SetVolume(VolumeOfPosition(position));
}

void CMixerLinesPage::ChooseRole(int role) {
  if (role < 0 || role >= kRoleCount) return;
  role_ = role;
  roles_->setCurrentItem(roles_->topLevelItem(role));
  const tagLINEASSIGN& saved = assignments_[role];
  // An unassigned role becomes current without touching the mixer or strips on show, so the next
  // strip chosen is assigned to it.
  if (saved.mixerId < 0) return;
  int entry = -1;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].mixerId == saved.mixerId) entry = static_cast<int>(i);
  // The saved mixer isn't among those listed for this device; the view stays as it is.
  if (entry < 0) return;
  entry_ = entry;
  mixers_->setCurrentIndex(entry);
  device_.Open(entries_[entry].mixerId);
  // The saved playback flag says which destination the line belongs to.
  ApplyEntry(saved.playback == 0);
  // Has to undo SourceOfStrip. Playback strips start with the destination's own line: source -1
  // gives 1 - 1 = 0 and source 2 gives strip 3. Recording has no such strip, so source 2 gives
  // strip 2 and source -1 is rejected below.
  const int strip = saved.playback + saved.source;
  if (strip < 0 || strip >= StripCount()) return;
  for (const auto& s : strips_) s->SetChecked(s->index() == strip);
  // Turns to the page that holds the assigned strip, since BuildStrips has just gone back to page
  // 0.
  ShowStripPage(PageOfStrip(strip));
}

}  // namespace setup::mixer
