// The main window over the real engine on the shared recording: fast play
// from a jump shows rising times until the day ends (the walk stops at
// midnight by itself), and the sound walk shows pictures between the sound
// frames of cameras 0 and 1 until it is stopped.
#include <gtest/gtest.h>

#include <QThread>

#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/engine_adapter.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

using testing::App;
using testing::PumpUntil;
using testing::TestBin;

class RecordedPlay : public testing::RecordedTest {
 protected:
  std::unique_ptr<CReplayDlg> Make() {
    App();
    ReplayOptions options;
    options.command.user = "admin";
    options.programFolder = TestBin();
    auto dialog = std::make_unique<CReplayDlg>(std::make_unique<CEngineAdapter>(), options);
    EXPECT_TRUE(dialog->StartUp());
    return dialog;
  }
};

TEST_F(RecordedPlay, FastPlayRisesToTheEndOfTheDay) {
  auto dialog = Make();
  ASSERT_EQ(dialog->ReceiveJump("2026032823594000"), JumpResult::kShown);
  CVideoView* view = dialog->display().view(0);
  auto ms = [&] {
    const win::SYSTEMTIME& t = view->frame().header.time;
    return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  };
  const int start = ms();
  EXPECT_LT(start, (23 * 3600 + 59 * 60 + 41) * 1000);  // within the second asked for
  dialog->playControl().Start(kFastForward);
  int last = start, changes = 0;
  bool falling = false;
  const bool ended = PumpUntil([&] {
    const int now = ms();
    if (now < last) falling = true;
    if (now != last) ++changes;
    last = now;
    return dialog->playControl().state() == kStopped;
  }, 60000);
  dialog->DrainFrames();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(falling);
  EXPECT_GT(changes, 5);
  EXPECT_EQ(view->frame().header.time.wDay, 28);  // stopped before midnight
  EXPECT_GE(view->frame().header.time.wSecond, 58);
}

TEST_F(RecordedPlay, SoundWalkShowsPictures) {
  auto dialog = Make();
  ASSERT_EQ(dialog->ReceiveJump("2026032900000000"), JumpResult::kShown);
  const recstore::tagSAVEPARAM before = dialog->display().view(0)->frame().header;
  dialog->SetSoundMode(2);
  QRect play;
  ASSERT_TRUE(facekit::GetItemRect(kItemPlay, play));
  dialog->playPanel().OnButtonDown(play.center());
  EXPECT_EQ(dialog->playControl().state(), kPlayForward);
  EXPECT_TRUE(PumpUntil([&] {
    const recstore::tagSAVEPARAM& now = dialog->display().view(0)->frame().header;
    return now.time.wSecond != before.time.wSecond || now.time.wMilliseconds != before.time.wMilliseconds;
  }, 10000));
  // Every fourth sound frame toggles the timeline's sound lamp.
  EXPECT_TRUE(PumpUntil([&] { return dialog->timeline().soundLamp(); }, 10000));
  dialog->StopPlayback();
  EXPECT_EQ(dialog->playControl().state(), kStopped);
}

}  // namespace
}  // namespace replay
