// Burning an export's files: through the disc writer's dialog (bound by
// name) into its image pseudo-recorder, read back with osirrox; and the
// CDBURN program started without a shell.
// Before Qt, whose "slots" keyword would clash with the run settings.
// clang-format off
#include "replay/engine/tests/replay_recording.h"
#include "replay/export/export_run.h"
// clang-format on

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"
#include "replay/export/export_burn.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using disc::testing::ReadFile;
using exporting::BurnStart;

// The ids are Qt object names, and the widget must also be of the asked type. A missing control is
// reported with its id.
template <typename Widget>
Widget* Control(QWidget* dialog, const char* id) {
  Widget* widget = dialog->findChild<Widget*>(id);
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

class ExportBurn : public testing::RecordedTest {};

TEST_F(ExportBurn, TheExportsFilesReachTheDiscImageByteForByte) {
  if (!fs::exists("/usr/bin/osirrox")) GTEST_SKIP() << "no osirrox";
  shell::testing::App();
  const fs::path out = fs::temp_directory_path() / ("export-burn-" + std::to_string(::getpid()));
  fs::create_directories(out);
  // An empty status callback is allowed; the run then reports nothing.
  exporting::CExportRun run(nullptr);
  exporting::ExportRequest request;
  request.folder = out;
  request.cameras[0] = request.cameras[2] = true;
  // The third value is the day of the week, left at 0, so this is 28 March, 23:58:30, and the span
  // is 30 seconds.
  request.start = {2026, 3, 0, 28, 23, 58, 30, 0};
  request.end = {2026, 3, 0, 28, 23, 59, 0, 0};
  request.format = exporting::ExportFormat::kMp4;
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  const std::vector<fs::path> made = run.madeFiles();
  // Two cameras give exactly two files, as MP4 exports are not split.
  ASSERT_EQ(made.size(), 2u);

  // The burn in a system folder of its own: its image file and its log.
  TempRoot root("export-burn");
  const fs::path image = root.path() / "disc.iso";
  const fs::path disc = root.path() / "disc.ini";
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Path", image.string(), disc));
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", "360000", disc));
  bool ran = false;
  // Has to be queued before the burn starts: BurnExportedFiles blocks while its modal dialog is
  // open, and the timer fires inside that dialog's event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // A failed ASSERT leaves the lambda alone and not the test, so this flag is checked again
    // after the burn.
    ran = true;
    auto* recorders = Control<QComboBox>(dialog, "1002");
    // The image recorder is expected as the last entry; the text check catches a changed order.
    recorders->setCurrentIndex(recorders->count() - 1);
    EXPECT_EQ(recorders->currentText(), "ISO image file");
    Control<QLineEdit>(dialog, "4003")->setText("CLIPS");
    Control<QPushButton>(dialog, "1010")->click();
    // The button is taken as disabled while the burn goes on. qWaitFor keeps handling events, so
    // the dialog can progress, for up to 60 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Control<QPushButton>(dialog, "1010")->isEnabled(); }, 60000));
    EXPECT_EQ(Control<QLineEdit>(dialog, "1005")->text(), "burning is completed");
    Control<QPushButton>(dialog, "1")->click();
    // A dialog left open would keep BurnExportedFiles from returning and hang the test.
    if (dialog->isVisible()) dialog->done(0);
  });
  EXPECT_EQ(exporting::BurnExportedFiles(made, root.path() / "halvane.dat", nullptr),
            BurnStart::kDialogShown);
  EXPECT_TRUE(ran);

  const fs::path extracted = root.path() / "extracted";
  ASSERT_TRUE(disc::testing::ExtractImage(image, extracted));
  for (const fs::path& file : made) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadFile(file);
    // Without a minimum size, two empty files would compare as equal and pass.
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_EQ(ReadFile(extracted / "CLIPS" / file.filename()), bytes);
  }
  // After a failure the exported files are kept for a look.
  if (!HasFailure()) fs::remove_all(out);
}

TEST(ExportBurnProgram, CdburnStartsItsProgramWithoutAShell) {
  TempRoot root("export-burn-program");
  const fs::path settings = root.path() / "halvane.dat";
  // The spaces and the semicolon must arrive inside one argument. If the name were run as
  // commands, a file called injected could appear.
  const fs::path marker = root.path() / "ran; touch injected";
  const fs::path script = root.path() / "burner";
  // The script writes each argument followed by a bar to a .part file and then renames it. The
  // marker therefore appears complete, and the wait below cannot read half of it.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  // With this switch at 0, the cases below expect the CDBURN command to be used and not the
  // dialog.
  ASSERT_TRUE(win::WritePrivateProfileString("SYSTEM", "CDBURN_XP_USE", "0", settings));

  struct Case {
    const char* name;
    std::string command;
    BurnStart result;
  } cases[] = {
      {"empty", "", BurnStart::kNoProgram},
      {"missing program", (root.path() / "no-such-burner").string(), BurnStart::kProgramFailed},
      {"program and argument", script.string() + " \"" + marker.string() + "\"",
       BurnStart::kProgramStarted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(win::WritePrivateProfileString("SYSTEM", "CDBURN", c.command, settings));
    // The clip does not exist, and it need not: the command is started with the arguments from its
    // own setting.
    EXPECT_EQ(exporting::BurnExportedFiles({root.path() / "a.mp4"}, settings, nullptr), c.result);
  }
  // The program runs on its own after the call returns, so this polls for up to 500 times 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) QTest::qWait(10);
  // One path and one bar: the program got a single argument, and the clip's path was not added to
  // it.
  EXPECT_EQ(ReadFile(marker), marker.string() + "|");
  EXPECT_FALSE(fs::exists(root.path() / "injected"));
}

}  // namespace
}  // namespace replay
