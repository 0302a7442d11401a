// Which overlay-board library the recorder's start binds: the libraries lie
// in a folder of their own beside the other boards' libraries, and the
// recorder either runs with the generation it found (told its division
// through that generation's entries) or ends its start with the board's
// cause and message.
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "common/eventlog/log_reader.h"
#include "platform/boards/board_library.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"
#include "recorder/tests/overlay_board_state.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using testing::BoardState;
using testing::PumpUntil;
using testing::TestBin;

const fs::path kVariants = DVR_BOARD_VARIANTS;

class RecorderOverlayBinding : public testing::RecorderTest {
 protected:
  // Every board library of the program folder but the overlay board's,
  // and the overlay libraries given.
  fs::path LibraryFolder(const std::vector<fs::path>& overlayLibraries) {
    const fs::path folder = root_ / "boards";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(TestBin())) {
      const fs::path& file = entry.path();
      if (file.extension() == ".so" && file.filename() != "DVR_QB16.so")
        fs::create_symlink(file, folder / file.filename());
    }
    for (const fs::path& library : overlayLibraries)
      fs::create_symlink(library, folder / library.filename());
    return folder;
  }
};

TEST_F(RecorderOverlayBinding, OnlyTheSecondGenerationRunsUnderTheNameOfTheVideoSort) {
  struct Case {
    int videoSort;
    const char* library;
  };
  for (const Case& c : {Case{1, "TERVIK_QB16CH_PAL.so"}, Case{0, "TERVIK_QB16CH.so"}}) {
    SCOPED_TRACE(c.library);
    fs::remove_all(root_);
    fs::create_directories(root_);
    win::ResetPathCache();
    Prepare(16);
    const dvr::config::ConfigFile file;
    ASSERT_TRUE(file.WriteInt("System", "BD_OVERLAY", 1));
    ASSERT_TRUE(file.WriteInt("System", "VideoSort", c.videoSort));
    const fs::path folder = LibraryFolder({kVariants / "qb16_second" / "TERVIK_QB16CH.so",
                                           kVariants / "qb16_second" / "TERVIK_QB16CH_PAL.so"});
    CRecorderDlg dialog(1, folder);
    ASSERT_TRUE(dialog.StartUp());
    CRecorderCore& core = dialog.core();
    const boards::CQB16Board& board = core.overlayWindow().board();
    EXPECT_EQ(board.IsFirstLibrary(), 0);
    EXPECT_EQ(board.libraryFile(), folder / c.library);
    EXPECT_EQ(BoardState(board.libraryFile()).videoSort, c.videoSort);
    // The division reaches the board through the second generation's spelling.
    ASSERT_EQ(core.SetSplit(6, 2), 1);
    EXPECT_EQ(BoardState(board.libraryFile()).division, 2);
    EXPECT_EQ(BoardState(board.libraryFile()).start, 8);
    ASSERT_TRUE(PumpUntil([&] { return BoardState(board.libraryFile()).started == 1; }, 5000));
    dialog.ExitAndClose(kExitUser);
  }
}

// The first generation must have all its entries, even those never called.
TEST_F(RecorderOverlayBinding, AFirstLibraryWithoutAnEntryEndsTheStartWithTheBoardsCause) {
  Prepare(16);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_OVERLAY", 1));
  const fs::path folder = LibraryFolder({kVariants / "qb16_no_osd_color" / "DVR_QB16.so",
                                         kVariants / "qb16_second" / "TERVIK_QB16CH.so"});
  std::vector<std::string> shown;
  win::SetMessageBoxPresenter([&](std::string_view text, std::string_view, win::UINT) {
    shown.emplace_back(text);
    return std::optional<int>(win::IDOK);
  });
  {
    CRecorderDlg dialog(1, folder);
    EXPECT_FALSE(dialog.StartUp());
    EXPECT_EQ(dialog.startCause(), kCauseBoardOpen);
    EXPECT_FALSE(dialog.core().overlayWindow().created());
    EXPECT_FALSE(dialog.core().overlayWindow().board().IsBound());
    const std::string message = facekit::GetSkinText(ReportOfCause(kCauseBoardOpen).skinText);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(shown, std::vector<std::string>{message});
    const auto log =
        dvr::eventlog::ReadLogFile(win::ToNativePath(dialog.core().system()->logFile));
    ASSERT_TRUE(log.has_value());
    int logged = 0;
    for (const auto& record : log->blocks) logged += std::string(record.text) == message;
    EXPECT_EQ(logged, 1);
  }
  win::SetMessageBoxPresenter({});
}

}  // namespace
}  // namespace recorder
