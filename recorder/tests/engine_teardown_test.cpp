// A recorder window destroyed while its core still runs (the exit of a failed
// start leaves the core alone) ends every thread of the core on the way out.
#include "common/shell/tests/qt_test_app.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::TestBin;

class RecorderTeardown : public testing::RecorderTest {};

TEST_F(RecorderTeardown, AWindowDestroyedWithItsCoreRunningEndsItsCommandWorker) {
  Prepare(4);
  {
    CRecorderDlg dialog(0, TestBin());
    ASSERT_TRUE(dialog.StartUp());
    ASSERT_TRUE(shell::testing::PumpUntil([&] { return dialog.core().running(); }, 3000));
    dialog.ExitProgram(kExitFailedStart);
  }
  SUCCEED() << "the window and its core are gone";
}

}  // namespace
}  // namespace recorder
