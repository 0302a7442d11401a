// The wizard on the null sound device over simulated mixers: the devices it
// lists, the strips of each destination and their pages, volume and mute
// reaching the mixer, the assignment saved to AudioCtrl.ini and shown again,
// and a machine without a mixer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>

#include <cstdlib>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "common/shell/window_picture.h"
#include "platform/audio/mixer.h"
#include "platform/win/message_box.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"
#include "setup/mixer/device_page.h"
#include "setup/mixer/mixer_device.h"
#include "setup/mixer/mixer_lines_page.h"
#include "setup/mixer/mixer_wizard_dlg.h"

namespace setup::mixer {
namespace {

// `count` mixers named "Sim Audio N", each with a playback destination of
// `playback` sources and a capture destination of three.
void WriteMixers(int count, int playback = 3) {
  // Opening the stream empties the file, so each call replaces the mixers of the one before. It
  // has to run before the wizard is made, because the devices are listed from it.
  std::ofstream out(audio::SimulatedMixerFile());
  for (int id = 0; id < count; ++id) {
    out << "[Mixer" << id << "]\nName=Sim Audio " << id << "\nPlayback=Master\nPlaybackSources=";
    for (int s = 0; s < playback; ++s) out << (s ? "," : "") << "Out" << s;
    out << "\nCapture=Recording\nCaptureSources=Mic,CD In,Line In\n";
  }
}

std::string AudioCtrl(const char* section, const char* key) {
  return win::GetPrivateProfileString(section, key, "", AudioCtrlFile());
}

class MixerWizard : public ::testing::Test {
 protected:
  // The back-end is chosen before anything asks for mixers, and the application object has to
  // exist before the first widget is made.
  void SetUp() override {
    ::setenv("DVR_AUDIO", "null", 1);
    shell::testing::App();
  }
  // The last test switches to the real back-end, so the variable is put back for whatever runs
  // next.
  void TearDown() override { ::setenv("DVR_AUDIO", "null", 1); }

  template <typename W>
  W* Control(QWidget& dialog, int id) {
    // A missing widget fails the check, but the null pointer is still returned to the caller.
    W* widget = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  // Page 1 for the device of row `row`.
  void ToLines(CMixerWizardDlg& wizard, int row = 0) {
    // The row comes first because Next() does not leave page 0 without one. The ASSERT below ends
    // only this helper, not the test that called it.
    wizard.devicePage()->ChooseRow(row);
    wizard.Next();
    ASSERT_EQ(wizard.page(), 1);
  }
  std::filesystem::path Artefact(const char* name) const {
    const std::filesystem::path folder = shell::testing::TestBin().parent_path() / "artefacts";
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  // googletest makes a new fixture for each test, so each one starts with its own root.
  TempRoot root;
};

// Checks both directions between strips and mixer: user actions on the widgets must change the
// mixer, and values set in the mixer must show when the strips are built again.
TEST_F(MixerWizard, StripsOfBothDestinationsReachTheMixer) {
  WriteMixers(2);
  CMixerWizardDlg wizard;
  wizard.show();
  EXPECT_TRUE(shell::SaveWindowPicture(wizard, Artefact("mixer-devices.png")));
  ToLines(wizard);
  CMixerLinesPage& lines = *wizard.linesPage();
  lines.ChooseMixer(1);
  lines.ChooseRecording(false);
  // Three sources and the destination's own line; recording below has the three sources only.
  EXPECT_EQ(lines.StripCount(), 4);
  lines.ChooseRecording(true);
  EXPECT_EQ(lines.StripCount(), 3);
  EXPECT_NE(wizard.findChild<QScrollBar*>("5102"), nullptr);
  EXPECT_EQ(wizard.findChild<QAbstractButton*>("5202"), nullptr);  // no mute when recording

  lines.ChooseRecording(false);
  // A second handle on the same simulated mixer, used to see what the wizard wrote and to change
  // values behind its back.
  CMixerDevice device;
  ASSERT_TRUE(device.Open(1));
  ASSERT_TRUE(device.Select(device.FindDestination(false), 0));  // strip 1: source 0
  QScrollBar* scroll = Control<QScrollBar>(wizard, 4101);
  EXPECT_EQ(scroll->value(), 0);  // a fresh line: full volume
  // triggerAction sends the same signal as a user's scroll, so the whole path from scroll bar to
  // mixer runs. One line down is position 1, or 64770; the page up then goes from 1 to 0.
  scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(device.GetVolume(), 65025u - 255u);
  scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(device.GetVolume(), 65025u);
  Control<QAbstractButton>(wizard, 4201)->click();
  EXPECT_TRUE(device.GetMute());

  ASSERT_TRUE(device.SetVolume(32768));
  // Source 1 belongs to strip 2, whose scroll bar is 4102.
  ASSERT_TRUE(device.Select(device.FindDestination(false), 1));
  ASSERT_TRUE(device.SetVolume(0));
  lines.ChooseRecording(false);  // the strips built again read the mixer
  // 32768 / 255 is 128, and 255 - 128 is 127.
  EXPECT_EQ(Control<QScrollBar>(wizard, 4101)->value(), 127);
  EXPECT_EQ(Control<QScrollBar>(wizard, 4102)->value(), 255);
  EXPECT_TRUE(Control<QAbstractButton>(wizard, 4201)->isChecked());
  // Already at the bottom, so a page down must stay at 255 and leave the volume at 0.
  Control<QScrollBar>(wizard, 4102)->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(device.GetVolume(), 0u);
}

TEST_F(MixerWizard, AnAssignmentIsSavedAndShownAgain) {
  WriteMixers(2);
  {
    // The block destroys this wizard before the second one is made, so the second can know the
    // assignment only from the file.
    CMixerWizardDlg wizard;
    wizard.show();
    ToLines(wizard);
    CMixerLinesPage& lines = *wizard.linesPage();
    lines.ChooseRole(1);  // Wave
    lines.ChooseMixer(1);
    lines.ChooseRecording(false);
    // Playback strip 3 stands for source 2, since strip 0 is the destination's own line.
    Control<QAbstractButton>(wizard, 4003)->click();
    EXPECT_TRUE(lines.Strip(3).IsChecked());
    EXPECT_TRUE(shell::SaveWindowPicture(wizard, Artefact("mixer-lines.png")));
    wizard.Next();
    EXPECT_TRUE(shell::SaveWindowPicture(wizard, Artefact("mixer-finish.png")));
    ASSERT_TRUE(wizard.Save());
  }
  // The fields are mixer 1, destination 0, source 2 and playback flag 1. The roles that were not
  // touched keep -1 in the first three fields and flag 0.
  EXPECT_EQ(AudioCtrl("LINE_ASSIGN_00", "OUT_WAVE"), "1,0,2,1");
  for (const char* key : {"OUT_VOLUME", "OUT_CD", "OUT_LINE", "IN_MIC", "IN_CD", "IN_LINE"})
    EXPECT_EQ(AudioCtrl("LINE_ASSIGN_00", key), "-1,-1,-1,0") << key;
  EXPECT_EQ(AudioCtrl("BASIC_INFO", "DEVICE_COUNT"), "2");
  EXPECT_EQ(AudioCtrl("BASIC_INFO", "MIXER_COUNT"), "2");

  // A recording line: its saved playback flag picks the destination again.
  win::WritePrivateProfileString("LINE_ASSIGN_00", "IN_MIC", "0,1,2,0", AudioCtrlFile());
  CMixerWizardDlg wizard;
  wizard.show();
  ToLines(wizard);
  CMixerLinesPage& lines = *wizard.linesPage();
  lines.ChooseRole(1);
  ASSERT_EQ(lines.StripCount(), 4);
  EXPECT_TRUE(lines.Strip(3).IsChecked());
  EXPECT_TRUE(Control<QAbstractButton>(wizard, 1017)->isChecked());
  // Role 4 is IN_MIC. Its text "0,1,2,0" has flag 0, so the three recording strips are built, and
  // source 2 is strip 2 there because recording has no line of its own in front.
  lines.ChooseRole(4);
  ASSERT_EQ(lines.StripCount(), 3);
  EXPECT_TRUE(lines.Strip(2).IsChecked());
  EXPECT_TRUE(Control<QAbstractButton>(wizard, 1018)->isChecked());
}

TEST_F(MixerWizard, FiveCardsListFour) {
  WriteMixers(5);
  CMixerWizardDlg wizard;
  // The list stops at four devices, while MIXER_COUNT still records all five mixers.
  EXPECT_EQ(wizard.devicePage()->devices().size(), 4u);
  ToLines(wizard, 3);
  wizard.Next();
  ASSERT_TRUE(wizard.Save());
  EXPECT_EQ(AudioCtrl("BASIC_INFO", "DEVICE_COUNT"), "4");
  EXPECT_EQ(AudioCtrl("BASIC_INFO", "MIXER_COUNT"), "5");
  // Row 3 gives the section its number; no line was chosen, so the role is saved as unassigned.
  EXPECT_EQ(AudioCtrl("LINE_ASSIGN_03", "OUT_WAVE"), "-1,-1,-1,0");
}

TEST_F(MixerWizard, StripsComeInPagesOfEight) {
  struct Case {
    int sources;
    int lastPageStrips;
  } cases[] = {{11, 4}, {15, 8}};  // 12 strips: 8 and 4; 16 strips: two pages
  // 11 sources leave a partly filled last page, while 15 fill two pages exactly and must not lead
  // to a third.
  for (const Case& c : cases) {
    WriteMixers(1, c.sources);
    CMixerWizardDlg wizard;
    wizard.show();
    ToLines(wizard);
    CMixerLinesPage& lines = *wizard.linesPage();
    lines.ChooseRecording(false);
    ASSERT_EQ(lines.StripCount(), c.sources + 1);
    QAbstractButton* next = Control<QAbstractButton>(wizard, 1010);
    QAbstractButton* previous = Control<QAbstractButton>(wizard, 1009);
    EXPECT_TRUE(next->isVisible() && next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_EQ(lines.page(), 1);
    EXPECT_FALSE(next->isEnabled());
    int shown = 0;
    // The scroll bars of all strips exist on either page, so the current page shows only in which
    // are visible. That needs the wizard itself to be shown.
    for (int i = 0; i < lines.StripCount(); ++i)
      shown += Control<QScrollBar>(wizard, 4100 + i)->isVisible();
    EXPECT_EQ(shown, c.lastPageStrips) << c.sources;
  }
  WriteMixers(1, 7);  // 8 strips: one page, no page buttons
  CMixerWizardDlg wizard;
  wizard.show();
  ToLines(wizard);
  wizard.linesPage()->ChooseRecording(false);
  EXPECT_FALSE(Control<QAbstractButton>(wizard, 1010)->isVisible());
}

TEST_F(MixerWizard, WithoutAMixerTheWizardSaysSo) {
  // The presenter answers No at once, so reject() does not wait for a user. It outlasts the
  // wizard, hence the reset further down.
  win::SetMessageBoxPresenter(
      [](std::string_view, std::string_view, win::UINT) { return std::optional<int>(win::IDNO); });
  CMixerWizardDlg wizard;
  wizard.show();
  EXPECT_TRUE(wizard.devicePage()->devices().empty());
  // No device was listed, so Enter(0) left the next button disabled.
  EXPECT_FALSE(Control<QAbstractButton>(wizard, 1003)->isEnabled());
  EXPECT_FALSE(wizard.findChild<QLabel*>("1015")->text().isEmpty());
  wizard.reject();  // "No" keeps the wizard
  EXPECT_TRUE(wizard.isVisible());
  win::SetMessageBoxPresenter({});

  // The ALSA back-end lists exactly the cards the kernel has.
  ::setenv("DVR_AUDIO", "default", 1);
  int cards = 0;
  // With an error code a machine without /proc/asound gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/asound", ec))
    cards += entry.path().filename().string().starts_with("card");
  EXPECT_EQ(audio::MixerCount(), cards);
}

}  // namespace
}  // namespace setup::mixer
