// The disc writer library as its callers use it (construct, IsWindowsXP,
// Init, SetBurnFileList, Show, Uninit) on a real recording's volume files:
// the rows, sizes and total, the free space of the image recorder, a burn
// read back with osirrox, the refusals and failures, and a dialog that will
// not close while its burn runs (the image written into a FIFO held by the
// test). A picture of the dialog is kept as build/artefacts/burn-dialog.png.
// Before Qt, whose "slots" keyword would clash with the run settings.
// clang-format off
#include "discwriter/tests/recorded_root.h"
// clang-format on

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <thread>

#include "common/records/disc_writer.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/win/profile.h"
#include "common/shell/tests/qt_test_app.h"

namespace discwriter {
namespace {

namespace fs = std::filesystem;
using disc::testing::ExtractImage;
using disc::testing::ReadFile;
using disc::testing::WriteFile;
using testing::TheRecording;

tag_BURN_FILE Record(const std::string& path) {
  tag_BURN_FILE record{};
  // Copies one byte less than the field holds; the zeroed record supplies the terminator, and a
  // longer path is cut.
  std::strncpy(record.path, path.c_str(), sizeof record.path - 1);
  return record;
}

template <typename Widget>
Widget* Control(QWidget* dialog, const char* id) {
  // Controls are found by object name, which holds the control's number as text; a missing one is
  // reported with its id.
  Widget* widget = dialog->findChild<Widget*>(id);
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

// Units are decimal, 1000 bytes to the KB, and the number is padded to seven places: 300 bytes
// give "   0.300 KB", while a longer number is written in full.
QString KB(uint64_t bytes) { return QString::asprintf(" %7.3f KB", bytes * 0.001); }
QString MB(uint64_t bytes) { return QString::asprintf(" %7.3f MB", bytes * 0.000001); }

// Gives each test its own work folder and an image file as the disc. RunDialog opens the real
// dialog, runs the test's body inside its modal loop and closes it again; the static helpers read
// and press the controls by number.
class BurnDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::App();
    root_ = testing::ProgramRoot();
    // The root is shared by the whole program, so a folder named after the test keeps the tests'
    // files apart.
    work_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
    image_ = work_ / "disc.iso";
    // 360000 sectors of 2048 bytes are 737280000 bytes, or 703.125 MiB, the free space the first
    // test expects to read.
    SetImage(image_, 360000);
  }
  // Sets the image recorder's output file and its capacity in disc.ini; the tests call it before
  // they open the dialog that should see the values.
  void SetImage(const fs::path& file, uint64_t sectors) {
    const fs::path ini = root_ / "disc.ini";
    ASSERT_TRUE(win::WritePrivateProfileString("Image", "Path", file.string(), ini));
    ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", std::to_string(sectors), ini));
  }
  // Runs the library in its callers' order; `body` runs inside the modal
  // dialog, which is closed after it (once a burn it started has ended).
  void RunDialog(const std::vector<std::string>& paths, const std::function<void(QDialog*)>& body) {
    std::vector<tag_BURN_FILE> records;
    for (const std::string& p : paths) records.push_back(Record(p));
    CDiscWriterExtern writer;
    ASSERT_EQ(writer.IsWindowsXP(), 1);
    ASSERT_EQ(writer.Init(nullptr), 1);
    if (!records.empty()) writer.SetBurnFileList(records.data(), static_cast<int>(records.size()));
    bool ran = false;
    // Show blocks in the modal loop, so the body is queued beforehand and runs once that loop
    // handles events.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ran = dialog != nullptr;
      if (!dialog) return;
      body(dialog);
      // The dialog will not close during a burn, and the write button is enabled again when the
      // burn has ended.
      WaitForButtons(dialog);
      Control<QPushButton>(dialog, "1")->click();
      // If the click left the dialog open, done ends the modal loop so that Show can return.
      if (dialog->isVisible()) dialog->done(0);
    });
    EXPECT_EQ(writer.Show(), 0);
    writer.Uninit();
    // A body that never ran would check nothing, so that case has to fail by itself.
    EXPECT_TRUE(ran);
  }
  static bool WaitForButtons(QDialog* dialog) {
    // Waits up to 60 seconds while still handling events, which the worker's queued reports need
    // in order to arrive.
    return QTest::qWaitFor([&] { return Control<QPushButton>(dialog, "1010")->isEnabled(); },
                           60000);
  }
  static std::vector<QString> Column(QDialog* dialog, int column) {
    std::vector<QString> texts;
    auto* list = Control<QTreeWidget>(dialog, "1008");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      texts.push_back(list->topLevelItem(i)->text(column));
    return texts;
  }
  static void Write(QDialog* dialog, const char* cdFolder) {
    Control<QLineEdit>(dialog, "4003")->setText(cdFolder);
    Control<QPushButton>(dialog, "1010")->click();
  }
  static QString Status(QDialog* dialog) { return Control<QLineEdit>(dialog, "1005")->text(); }
  static int Bar(QDialog* dialog) { return Control<QProgressBar>(dialog, "1006")->value(); }
  static size_t LogLines() {
    const std::string log = ReadFile(win::ToNativePath("c:\\BurnDlg.log"));
    size_t lines = 0;
    // Moving one past each match keeps find from returning the same one again.
    for (size_t at = 0; (at = log.find("CDiscMaster \r\n", at)) != std::string::npos; ++at) ++lines;
    return lines;
  }

  fs::path root_, work_, image_;
};

// Burns three recorded volumes through a FIFO, which holds the job at a known point while the test
// checks the locked controls and tries to close the dialog. Reading the FIFO then lets the burn
// finish, and the image is unpacked and compared with the volumes byte for byte.
TEST_F(BurnDialogTest, ThreeVolumesInOrderAndADialogThatWaitsForItsBurn) {
  const testing::Recording& rec = TheRecording(8, 256);
  ASSERT_TRUE(rec.failure.empty()) << rec.failure;
  ASSERT_GE(rec.volumes.size(), 3u);
  // Windows-style paths, as the backup program builds them.
  const std::vector<std::string> paths = {"D:\\M4DATA\\" + rec.volumes[0].filename().string(),
                                          "D:\\M4DATA\\" + rec.volumes[1].filename().string(),
                                          "D:\\M4DATA\\" + rec.volumes[2].filename().string()};
  const fs::path fifo = work_ / "burner";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SetImage(fifo, 360000);
  std::thread reader;
  RunDialog(paths, [&](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Orvane CD BURNING TOOL");
    uint64_t sum = 0;
    std::vector<QString> sizes;
    // The expected sizes and their sum come from the recorded files themselves, since their
    // lengths differ from run to run.
    for (int i = 0; i < 3; ++i) {
      sizes.push_back(KB(fs::file_size(rec.volumes[i])));
      sum += fs::file_size(rec.volumes[i]);
    }
    EXPECT_EQ(Column(dialog, 0), (std::vector<QString>{QString::fromStdString(paths[0]),
                                                       QString::fromStdString(paths[1]),
                                                       QString::fromStdString(paths[2])}));
    EXPECT_EQ(Column(dialog, 1), sizes);
    auto* list = Control<QTreeWidget>(dialog, "1008");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_EQ(Control<QLabel>(dialog, "4004")->text(), MB(sum));
    auto* recorders = Control<QComboBox>(dialog, "1002");
    // The image recorder is expected as the last entry, whatever recorders come before it.
    EXPECT_EQ(recorders->itemText(recorders->count() - 1), "ISO image file");
    recorders->setCurrentIndex(recorders->count() - 1);
    EXPECT_EQ(Control<QLabel>(dialog, "4005")->text(), "703.125 MB");

    const fs::path artefacts = fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "artefacts";
    fs::create_directories(artefacts);
    EXPECT_TRUE(
        dialog->grab().save(QString::fromStdString((artefacts / "burn-dialog.png").string())));

    // The burn writes into the FIFO, and waits there until the test reads.
    Write(dialog, "DVR\\D");
    // These stay locked during the burn, so that neither the list nor the recorder changes and no
    // second burn starts.
    for (const char* id : {"1010", "4006", "4001", "4002", "4000", "1002"})
      EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
    Control<QPushButton>(dialog, "1")->click();
    // Handles events for a while, so that a close wrongly accepted would show before the check.
    QTest::qWait(300);
    EXPECT_TRUE(dialog->isVisible()) << "closed during its burn";
    // The window's own close request must be refused as well as the button's.
    dialog->close();
    QTest::qWait(100);
    EXPECT_TRUE(dialog->isVisible());
    // Reading blocks until the burn closes the FIFO, so it needs its own thread; this one must go
    // on handling the burn's reports.
    reader = std::thread([&] {
      const std::string bytes = ReadFile(fifo);
      WriteFile(work_ / "read.iso", bytes);
    });
    EXPECT_TRUE(WaitForButtons(dialog));
    EXPECT_EQ(Status(dialog), "burning is completed");
    EXPECT_EQ(Bar(dialog), 100);
    EXPECT_TRUE(Control<QComboBox>(dialog, "1002")->isEnabled());
  });
  // read.iso is complete only once the reader has ended, so the join comes before the unpacking.
  reader.join();
  const fs::path out = work_ / "extracted";
  // The folder typed as DVR\D must appear in the image as D inside DVR.
  ASSERT_TRUE(ExtractImage(work_ / "read.iso", out));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFile(out / "DVR/D" / rec.volumes[i].filename()), ReadFile(rec.volumes[i]));
}

// Burns two files of the same name and a folder between them, with spaces and mixed case in the
// names. The later file must replace the earlier one, and the folder must keep its inner file and
// its empty subfolder.
TEST_F(BurnDialogTest, APreparedListUnderTwoFoldersWithJolietNames) {
  WriteFile(work_ / "first/Same Name File.dat", "the first one");
  WriteFile(work_ / "second/Same Name File.dat", "the second one, which replaces it");
  WriteFile(work_ / "Backup Folder/Inner File.dat", "inner");
  fs::create_directories(work_ / "Backup Folder/Nested Empty");
  // The log may already hold lines from earlier burns, so only the difference counts: one burn
  // adds one line.
  const size_t before = LogLines();
  RunDialog({(work_ / "first/Same Name File.dat").string(), (work_ / "Backup Folder").string(),
             (work_ / "second/Same Name File.dat").string()},
            [&](QDialog* dialog) {
              EXPECT_EQ(Control<QTreeWidget>(dialog, "1008")->topLevelItemCount(), 3);
              Write(dialog, "A\\B");
              EXPECT_TRUE(WaitForButtons(dialog));
              EXPECT_EQ(Status(dialog), "burning is completed");
              EXPECT_EQ(Bar(dialog), 100);
            });
  EXPECT_EQ(LogLines(), before + 1);
  const fs::path out = work_ / "extracted";
  ASSERT_TRUE(ExtractImage(image_, out));
  EXPECT_EQ(ReadFile(out / "A/B/Same Name File.dat"), "the second one, which replaces it");
  EXPECT_EQ(ReadFile(out / "A/B/Backup Folder/Inner File.dat"), "inner");
  EXPECT_TRUE(fs::is_directory(out / "A/B/Backup Folder/Nested Empty"));
  // The exact count shows that the replaced file left no second entry and that nothing else was
  // added.
  size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(out); it != fs::recursive_directory_iterator();
       ++it)
    ++entries;
  EXPECT_EQ(entries, 6u);  // A, B, the file, the folder, its file and its empty folder
}

// The missing file stands between two good ones, so a burn that skipped it or stopped halfway
// would be noticed: the job must fail as a whole and leave no image.
TEST_F(BurnDialogTest, AnUnreadableSecondEntryFailsAndWritesNothing) {
  WriteFile(work_ / "one.dat", std::string(5000, '1'));
  WriteFile(work_ / "three.dat", "3");
  RunDialog(
      {(work_ / "one.dat").string(), (work_ / "gone.dat").string(), (work_ / "three.dat").string()},
      [&](QDialog* dialog) {
        Write(dialog, "DVR");
        EXPECT_TRUE(WaitForButtons(dialog));
        EXPECT_EQ(Status(dialog), "burning is failed");
        // The bar ends at 100 after a failure too, so only the status text tells the two outcomes
        // apart.
        EXPECT_EQ(Bar(dialog), 100);
        for (const char* id : {"1010", "4006", "4001", "4002", "4000", "1002"})
          EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
      });
  EXPECT_FALSE(fs::exists(image_));
}

// Checks two refusals for lack of space: a file far larger than the disc, and one exactly as large
// as the disc.
TEST_F(BurnDialogTest, TooLittleSpaceAndAFileOfFiveGigabytes) {
  WriteFile(work_ / "small.dat", std::string(2048, 's'));
  const fs::path big = work_ / "big.dat";
  WriteFile(big, "");
  // The size, 5368709120 bytes, is above 4294967295, so a 32-bit size or sum would give wrong
  // texts below.
  fs::resize_file(big, 5ull << 30);  // a hole of 5 GiB
  SetImage(image_, 358400);          // 700 MiB
  ::testing::internal::CaptureStderr();
  RunDialog({big.string()}, [&](QDialog* dialog) {
    EXPECT_EQ(Column(dialog, 1), std::vector<QString>{" 5368709.120 KB"});
    EXPECT_EQ(Control<QLabel>(dialog, "4004")->text(), " 5368.709 MB");
    Write(dialog, "");
  });
  // One sector is 2048 bytes, exactly the length of small.dat.
  SetImage(image_, 1);
  // Free space equal to the total is too little.
  RunDialog({(work_ / "small.dat").string()}, [&](QDialog* dialog) { Write(dialog, ""); });
  const std::string said = ::testing::internal::GetCapturedStderr();
  size_t refusals = 0;
  for (size_t at = 0;
       (at = said.find("it is not enough for burning data", at)) != std::string::npos; ++at)
    ++refusals;
  // One refusal is expected from each of the two dialogs.
  EXPECT_EQ(refusals, 2u) << said;
  // OnWriteCD checks the space before it asks, so a refused burn must never reach the question.
  EXPECT_EQ(said.find("Do you want to write CD ?"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(image_));
}

// Chooses `path` in the file dialog that opens next.
void ChooseInTheNextFileDialog(const fs::path& path) {
  // Has to be called before the click that opens the file dialog: the click does not return until
  // that dialog closes, and the timer fires inside its loop.
  QTimer::singleShot(0, [path] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
        files->selectFile(QString::fromStdString(path.string()));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
        return;
      }
    ADD_FAILURE() << "no file dialog";
  });
}

// Starts with an empty list and adds a file and a folder through the buttons. The folder becomes
// one row whose size sums its tree: 1000 and 2000 bytes give 3000, the empty subfolder adds
// nothing, and with the 300-byte file the total is 3300.
TEST_F(BurnDialogTest, AFileAndAFolderAddedThroughTheirDialogs) {
  WriteFile(work_ / "single.dat", std::string(300, 's'));
  WriteFile(work_ / "tree/a.dat", std::string(1000, 'a'));
  WriteFile(work_ / "tree/sub/b.dat", std::string(2000, 'b'));
  fs::create_directories(work_ / "tree/sub/empty");
  RunDialog({}, [&](QDialog* dialog) {
    ChooseInTheNextFileDialog(work_ / "single.dat");
    Control<QPushButton>(dialog, "4000")->click();
    ChooseInTheNextFileDialog(work_ / "tree");
    Control<QPushButton>(dialog, "4002")->click();
    EXPECT_EQ(Column(dialog, 0),
              (std::vector<QString>{QString::fromStdString((work_ / "single.dat").string()),
                                    QString::fromStdString((work_ / "tree").string())}));
    EXPECT_EQ(Column(dialog, 1), (std::vector<QString>{KB(300), KB(3000)}));
    EXPECT_EQ(Control<QLabel>(dialog, "4004")->text(), MB(3300));
  });
}

// Follows the total through ticks and removals: 10000 bytes at first, 7000 without a.dat, 0 once
// b.dat is unticked. It also checks that keys do not close the dialog and that an empty choice
// writes nothing.
TEST_F(BurnDialogTest, TicksKeysAndRemovals) {
  WriteFile(work_ / "a.dat", std::string(3000, 'a'));
  WriteFile(work_ / "b.dat", std::string(7000, 'b'));
  const uint64_t b = 7000;
  ::testing::internal::CaptureStderr();
  RunDialog({(work_ / "a.dat").string(), (work_ / "b.dat").string()}, [&](QDialog* dialog) {
    auto* list = Control<QTreeWidget>(dialog, "1008");
    auto* total = Control<QLabel>(dialog, "4004");
    // A tick changed without the mouse counts as well.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(total->text(), MB(b));
    // Removing an unticked row leaves the total; removing a ticked one lowers it.
    list->setCurrentItem(list->topLevelItem(0));
    Control<QPushButton>(dialog, "4001")->click();
    EXPECT_EQ(total->text(), MB(b));
    // With a.dat removed, b.dat is now row 0.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(total->text(), MB(0));
    // Nothing ticked: the write button does nothing.
    Write(dialog, "");
    // This choice shows no message and starts no job, so the button is enabled at once, without
    // waiting.
    EXPECT_TRUE(Control<QPushButton>(dialog, "1010")->isEnabled());
    // Enter and Escape neither close nor press.
    QTest::keyClick(Control<QLineEdit>(dialog, "4003"), Qt::Key_Escape);
    QTest::keyClick(Control<QLineEdit>(dialog, "4003"), Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // Ticked again so that the removal has 7000 bytes to take off the total.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->setCurrentItem(list->topLevelItem(0));
    Control<QPushButton>(dialog, "4001")->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(total->text(), MB(0));
  });
  const std::string said = ::testing::internal::GetCapturedStderr();
  // No box may have appeared, neither for the empty choice nor for the keys.
  EXPECT_EQ(said.find("message box"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(image_));
}

}  // namespace
}  // namespace discwriter
