// The log viewer on a log the recorder wrote: the recorder runs headless on
// the simulated board under a faked clock from 2007-06-20 15:48:00 while
// camera 1's video is cut and restored and camera 2's once; the window then
// lists every record dvrlog prints, opens the loss records on their last
// page, finds them by the search, and hands camera 2's loss to a stand-in
// "Clip Window" and, with none running, to the real EventPlayer. A picture
// of the window is kept under build/artefacts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <fstream>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <sstream>
#include <thread>

#include "common/shell/tests/qt_test_app.h"
#include "common/shell/window_picture.h"
#include "journal/hand_off.h"
#include "journal/journal_app.h"
#include "journal/log_search_dlg.h"
#include "journal/main_frame.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/sim_control.h"
#include "tools/dvrrecord/child_process.h"
#include "tools/dvrrecord/recording_run.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;

constexpr int kLoss = 105;
constexpr int kCameraOneToggles = 25;

fs::path Artefacts() {
  const fs::path folder = TestBin().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}

// dvrlog's records as "type mask text".
std::vector<std::string> DvrlogRecords(int type) {
  std::vector<std::string> records;
  std::istringstream lines(recorder::testing::RunTool("dvrlog", ""));
  for (std::string line; std::getline(lines, line);) {
    const auto t = line.find(" type="), mask = line.find(" mask="), sub = line.find(" sub=");
    const auto text = line.find(" text=");
    if (t == std::string::npos || text == std::string::npos) continue;
    if (std::stoi(line.substr(t + 6, mask - t - 6)) != type) continue;
    records.push_back(line.substr(mask + 6, sub - mask - 6) + " " + line.substr(text + 6));
  }
  return records;
}

std::string Hex(uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", mask);
  return text;
}

class JournalOnALog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (recording_run::FaketimeLibrary().empty()) return;
    root_ = new TempRoot("journal-log");
    using namespace std::chrono_literals;
    recording_run::RunSettings s;
    s.programs = TestBin();
    s.cameras = 2;
    s.from = recording_run::ParseLocalTime("2007-06-20 15:48:00").value();
    s.to = s.from + 34;
    s.speed = 2;
    s.stepsFromCapture = true;  // a slow start sends no cuts together
    for (int i = 0; i < kCameraOneToggles; ++i)
      s.steps.push_back({std::chrono::seconds(2 + i), std::string("loss 1 ") + (i % 2 ? "off" : "on")});
    s.steps.push_back({28s, "loss 2 on"});
    s.steps.push_back({29s, "loss 2 off"});
    // A machine too busy may hold the board past a cut, or send two cuts
    // together: the log then lacks records that the checks count on, and the
    // log is written again in a fresh folder.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (attempt > 1) {
        delete root_;
        root_ = new TempRoot("journal-log");
      }
      const recording_run::RunResult result = recording_run::RecordingRun(s).Run();
      failure_ = result.ok() ? "" : result.failure + "\n" + result.errors;
      if (!failure_.empty() || EveryCutSeen(result)) break;
      if (attempt < 3)
        std::fprintf(stderr, "the board was held or two cuts came together: recording again\n");
    }
  }
  // The board left out no more than a few frames and every cut lasted a
  // quarter of a second or more of real time (the faked clock runs twice as
  // fast).
  static bool EveryCutSeen(const recording_run::RunResult& result) {
    if (result.skippedFrames.value_or(0) > 3) return false;
    for (size_t i = 1; i < result.steps.size(); ++i)
      if (result.steps[i].sentMs - result.steps[i - 1].doneMs < 500) return false;
    return true;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    if (!root_) GTEST_SKIP() << "libfaketime is not installed";
    ASSERT_TRUE(failure_.empty()) << failure_;
    App();
    skin_ = root_->path() / "skin";
    fs::create_directories(skin_);
    for (const char* file : {"DvrLog.ini", "DvrEvent.ini"})
      fs::copy_file(TestBin() / "skin" / file, skin_ / file, fs::copy_options::overwrite_existing);
    user_.rights[dvr::config::POS_SEARCH] = 1;
    std::memcpy(user_.name, "admin", 6);
  }

  static TempRoot* root_;
  static std::string failure_;
  fs::path skin_;
  dvr::gatekeep::USERINFO user_{};
};

TempRoot* JournalOnALog::root_ = nullptr;
std::string JournalOnALog::failure_;

TEST_F(JournalOnALog, ListsTheLogPagesItAndHandsARecordToThePlayer) {
  CJournalDoc doc(CSkinFile(skin_, kLogMode), AccessText(std::nullopt));
  doc.LoadInitial("", "", SystemLogFile());
  EXPECT_EQ(doc.store().GetHeader().siteKey[0], 1) << "the header names group 1";
  for (int type = 101; type <= 107; ++type) {
    std::vector<std::string> held;
    if (const auto* records = doc.Records(type))
      for (const auto& r : *records)
        held.push_back(Hex(r.cameraMask) + " " + std::string(dvr::eventlog::FieldText(r.text, sizeof r.text)));
    EXPECT_EQ(held, DvrlogRecords(type)) << type;
  }
  const int losses = doc.RecordCount(kLoss);
  ASSERT_EQ(losses, kCameraOneToggles + 2);

  CMainFrame frame(doc, user_, TestBin());
  frame.show();
  ASSERT_TRUE(frame.SelectCode(kLoss));
  QApplication::processEvents();
  // 27 records at 10 a page: page 3 of 3 shows records 20 to 26.
  EXPECT_EQ(frame.pageCombo()->count(), 3);
  EXPECT_EQ(frame.pageCombo()->currentText(), "Str. 3");
  EXPECT_EQ(frame.pageEnables(), (PageEnables{true, false}));
  QTreeWidget* list = frame.list();
  ASSERT_EQ(list->topLevelItemCount(), losses - 20);
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->headerItem()->text(0), "Time");
  EXPECT_TRUE(list->topLevelItem(0)->text(0).startsWith("2007-06-20 15:48:"));
  const int cameraTwo = list->topLevelItemCount() - 2;
  EXPECT_EQ(list->topLevelItem(cameraTwo)->text(1), "2, ");  // not the first column
  EXPECT_TRUE(shell::SaveWindowPicture(frame, Artefacts() / "journal-loss-page.png"));

  // The stand-in clip window takes the jump of camera 2's loss.
  const std::string jump = RecordJumpText(doc.Records(kLoss)->at(20 + cameraTwo)).value();
  EXPECT_TRUE(jump.starts_with("2007062015") && jump.ends_with("01")) << jump;
  {
    recording_run::ChildProcess listener(TestBin() / "winmsg", root_->path() / "listen.txt",
                                         {"listen", "Clip Window", "--count", "1"}, {}, true);
    ASSERT_TRUE(PumpUntil([] { return win::FindWindow("Clip Window"); }, 10000));
    frame.HandOffRow(cameraTwo);
    ASSERT_EQ(listener.Wait(10000), 0) << listener.Errors();
    std::string hex;
    for (char c : jump) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", c);
      hex += pair;
    }
    EXPECT_NE(listener.Errors().find("dwData=0 bytes=16 data=" + hex), std::string::npos)
        << listener.Errors();
  }
  // Without one, the real EventPlayer is started with the jump and the user.
  frame.HandOffRow(cameraTwo);
  ASSERT_TRUE(PumpUntil([] { return win::FindWindow("Clip Window"); }, 30000));
  const auto player = win::GetWindowProcessId("Clip Window");
  ASSERT_TRUE(player);
  ::kill(*player, SIGTERM);
  PumpUntil([] { return !win::FindWindow("Clip Window"); }, 10000);

  // The search: the restorations of camera 1 ("Off"), and the double
  // click on the third hit shows its page with its row lit.
  frame.OpenSearch();
  auto* search = dynamic_cast<CLogSearchDlg*>(frame.searchDialog());
  ASSERT_NE(search, nullptr);
  search->typeList()->setCurrentIndex(search->typeList()->findData(kLoss));
  search->keywordBox()->setChecked(true);
  search->keyword()->setText("Off");
  ASSERT_TRUE(search->StartOrStop());
  ASSERT_TRUE(PumpUntil([&] { return !search->searching(); }, 10000));
  const int offs = static_cast<int>(std::count_if(
      doc.Records(kLoss)->begin(), doc.Records(kLoss)->end(),
      [](const auto& r) { return std::string_view(r.text) == "Off"; }));
  ASSERT_EQ(search->results()->topLevelItemCount(), offs);
  const int hit = search->results()->topLevelItem(2)->data(0, Qt::UserRole).toInt();
  EXPECT_EQ(std::string_view(doc.Records(kLoss)->at(hit).text), "Off");
  frame.SelectCode(0);
  frame.ShowSearchHit(search->resultCode(), hit);
  EXPECT_EQ(frame.listState().currentCode, kLoss);
  EXPECT_EQ(frame.listState().highlightRow, hit % 10);
  EXPECT_EQ(frame.pageCombo()->currentIndex(), hit / 10);
  EXPECT_EQ(list->topLevelItem(hit % 10)->data(0, Qt::UserRole).toInt(), hit);

  // Without the search right, nothing is started.
  frame.SelectCode(kLoss);
  user_.rights[dvr::config::POS_SEARCH] = 0;
  CMainFrame denied(doc, user_, TestBin());
  denied.SelectCode(kLoss);
  denied.HandOffRow(cameraTwo);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(win::FindWindow("Clip Window"));

  // Opened by hand, the log's header names group 1: its data file again.
  doc.skin().SetGroupDataFile(false, 1, "elsewhere.dat");
  frame.OpenLogFile(SystemLogFile());
  EXPECT_EQ(doc.skin().GroupDataFile(false, 1), SystemLogFile().string());
  EXPECT_FALSE(doc.BackData(1));
  EXPECT_EQ(doc.currentGroup(), 0);
  ASSERT_TRUE(frame.SelectCode(kLoss));
  EXPECT_EQ(doc.RecordCount(kLoss), losses);
}

// The player the hand-off starts shows the record's camera at its second: a
// stand-in folder whose EventPlayer runs the real one with a picture asked
// for, and notes the arguments it was given.
TEST_F(JournalOnALog, ThePlayerItStartsShowsTheRecordsFrame) {
  CJournalDoc doc(CSkinFile(skin_, kLogMode), AccessText(std::nullopt));
  doc.LoadInitial("", "", SystemLogFile());
  const auto* losses = doc.Records(kLoss);
  ASSERT_NE(losses, nullptr);
  const auto loss = std::find_if(losses->begin(), losses->end(), [](const auto& r) {
    return r.cameraMask == 0x2 && std::string_view(r.text) != "Off";
  });
  ASSERT_NE(loss, losses->end()) << "camera 2's cut";
  const fs::path folder = root_->path() / "players";
  const fs::path picture = Artefacts() / "journal-eventplayer-frame.png";
  fs::create_directories(folder);
  fs::remove(picture);
  {
    std::ofstream script(folder / "EventPlayer");
    script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > arguments.txt\n"
           << "exec '" << (TestBin() / "EventPlayer").string() << "' --grab '" << picture.string()
           << "' \"$@\" 2> player.log\n";
  }
  fs::permissions(folder / "EventPlayer", fs::perms::owner_all);
  ASSERT_FALSE(win::FindWindow("Clip Window"));
  ASSERT_EQ(HandOffRecord(*loss, user_, kTargetEventPlayer, folder), HandOffResult::Started);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(picture) && fs::file_size(picture) > 0; }, 30000));
  const std::string jump = RecordJumpText(*loss).value();
  std::ifstream arguments(folder / "arguments.txt");
  std::vector<std::string> given;
  for (std::string line; std::getline(arguments, line);) given.push_back(line);
  EXPECT_EQ(given, (std::vector<std::string>{"/d" + jump, "/uadmin"}));
  const auto text = [&] {
    std::ifstream log(folder / "player.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
  };
  // The frame nearest the jump's second, taken from the recording.
  const auto& t = loss->time;
  char shown[128];
  std::snprintf(shown, sizeof shown, "camera 1 at %04d-%02d-%02d %02d:%02d:%02d shows its frame of ",
                t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  const size_t at = text().find(shown);
  ASSERT_NE(at, std::string::npos) << text();
  int hour = 0, minute = 0, second = 0, milliseconds = 0;
  ASSERT_EQ(std::sscanf(text().c_str() + at + std::strlen(shown), "%d:%d:%d.%d", &hour, &minute, &second,
                        &milliseconds),
            4);
  const int frameMs = ((hour * 60 + minute) * 60 + second) * 1000 + milliseconds;
  const int jumpMs = ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000;
  EXPECT_LT(std::abs(frameMs - jumpMs), 1000) << text();
  const QImage image(QString::fromStdString(picture.string()));
  EXPECT_FALSE(image.isNull());
  const auto player = win::GetWindowProcessId("Clip Window");
  ASSERT_TRUE(player);
  ::kill(*player, SIGTERM);
  PumpUntil([] { return !win::FindWindow("Clip Window"); }, 10000);
}

}  // namespace
}  // namespace journal
