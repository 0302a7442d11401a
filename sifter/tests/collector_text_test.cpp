// The text search over rows the capture program wrote on a recorder run:
// the simulated access-control controller's examples A and B reach camera 2
// (index 1) through Collector, which stores each with the frame the recorder
// kept it on. A word of example A lists exactly its rows, each with the
// picture of the frame it names (the same picture the player decodes at
// that time); the same rows in a private PostgreSQL server give the same
// list; a value of SQL syntax lists nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/db/tests/pg_test_server.h"
#include "platform/recordkit/text_table.h"
#include "platform/win/registry.h"
#include "platform/win/tests/free_port.h"
#include "sifter/search_engine.h"
#include "tools/dvrrecord/cached_recording.h"
#include "tools/dvrrecord/child_process.h"
#include "tools/dvrrecord/tests/recorded_root_test.h"

// After the others: Qt's keyword macros would take their field names.
#include <QImage>

#include "common/shell/tests/qt_test_app.h"

namespace sifter {
namespace {

namespace fs = std::filesystem;

constexpr int kTextCamera = 1;
constexpr int kControllerType = 27;

// Binds camera 2 to COM1, the controller's terminal.
void BindController(const std::string& terminal) {
  const auto set = [](const std::string& key, const char* name, uint32_t value) {
    if (auto k = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + key)) k->SetDword(name, value);
  };
  set("COM", "Count", 1);
  set("COM\\1", "DeviceType", kControllerType);
  set("COM\\1", "SetupCollector", 0x30020);
  if (auto k = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1")) k->SetString("Device", terminal);
  set("CAM", "Count", 2);
  set("CAM\\2", "ConnectType", 1);
  set("CAM\\2", "ConnectIndex", 0);
}

recording_run::Making RecordWithController() {
  recording_run::RunSettings s;
  s.programs = std::getenv("DVR_TEST_BIN");
  s.cameras = 2;
  s.from = recording_run::ParseLocalTime("2026-03-28 12:00").value();
  s.to = recording_run::ParseLocalTime("2026-03-28 12:00:40").value();
  s.stepsFromCapture = true;
  s.settings.push_back({"System", "ExternalPort", std::to_string(win::testing::FreePort())});
  recording_run::RecordingRun run(s);
  std::string failure;
  if (!run.Prepare(failure)) return {failure};
  const fs::path root = win::SystemRoot();
  const fs::path link = root / "controller.pty";
  recording_run::ChildProcess controller(s.programs / "dk1835sim", root / "controller.log",
                                         {"--link", link.string(), "--example", "A", "--example", "B",
                                          "--example", "A", "--example", "B"},
                                         {}, true);
  for (int i = 0; i < 200 && !fs::is_symlink(link); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::error_code ec;
  const fs::path terminal = fs::read_symlink(link, ec);
  if (ec) return {"the controller made no terminal: " + controller.Errors()};
  BindController(terminal.string());
  fs::create_directories(root / "DV");
  std::ofstream(root / "DV" / "devtype27.ini") << "[ITEM_SEARCH]\nLEN=1\nDATA1=Relay,1,Relay\n";
  const recording_run::RunResult result = run.Run();
  controller.Signal(SIGTERM);
  controller.Wait(5000);
  return recording_run::MakingOf(result);
}

const recording_run::CachedRecording& TextRecording() {
  static const recording_run::CachedRecording recording = recording_run::RecordOnce(
      "sifter-text-recording", recording_run::RecorderStamp(std::getenv("DVR_TEST_BIN"), "sifter-text-recording 1"),
      RecordWithController);
  return recording;
}

struct StoredRow {
  std::string time, savePath, text;
  int64_t savePos, camera;
};

class CollectorText : public recording_run::testing::RecordedRootTest<TextRecording> {
 protected:
  static void SetUpTestSuite() { server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }

  // The rows as Collector stored them.
  std::vector<StoredRow> Rows() {
    db::Error error;
    auto text = db::OpenDatabase(recordkit::kDefaultConnection, error);
    EXPECT_TRUE(text) << error.description;
    db::ResultSet rows;
    std::vector<StoredRow> out;
    if (!text || !text->Query("SELECT f_systime, f_savepath, f_savepos, f_cam, f_text FROM pos_text ORDER BY f_id",
                              {}, rows, error))
      return out;
    for (const auto& r : rows.rows) out.push_back({*r[0], *r[1], *r[4], std::stoll(*r[2]), std::stoll(*r[3])});
    return out;
  }

  struct Listed {
    int64_t offset;
    tagSEARCH_FRAME_HEADER header;
    std::string text;
  };
  std::vector<Listed> Search(CSearchEngine& engine, const std::string& connection, const std::string& words) {
    const fs::path devices = win::SystemRoot() / "DV";
    const fs::path settings = fs::temp_directory_path() / ("sifter-kit-" + std::to_string(::getpid()));
    fs::create_directories(settings);
    fs::copy_file(devices / "devtype27.ini", settings / "devtype27.ini", fs::copy_options::overwrite_existing);
    std::ofstream(settings / "recordkit.ini") << "[DATABASE]\nCONNECTION=" << connection << "\n";
    recordkit::CRecordKitExt kit(settings);
    TextSearch search;
    search.start = win::MakeSystemTime(2026, 3, 28, 11, 0, 0);
    search.end = win::MakeSystemTime(2026, 3, 28, 13, 0, 0);
    search.deviceType = kControllerType;
    search.deviceFolder = settings;
    EXPECT_TRUE(BuildQuery(kit, kControllerType, kTextCamera, search.start, search.end,
                           {ConditionRow{kFullTextData, false, words, ""}, ConditionRow{}, ConditionRow{}},
                           search.connection, search.query));
    std::vector<Listed> listed;
    std::string reason;
    EXPECT_TRUE(engine.StartTextSearch(
        search,
        [&](int64_t offset, int, const tagSEARCH_FRAME_HEADER& h, const std::string& text) {
          listed.push_back({offset, h, text});
        },
        {}, &reason))
        << reason;
    engine.WaitForEnd();
    fs::remove_all(settings);
    return listed;
  }

  static db::testing::SuiteServer server_;
};
db::testing::SuiteServer CollectorText::server_;

// A row's time without the day of the week, which the search never compares.
std::string WithoutWeekday(const std::string& lineTime) { return lineTime.substr(0, 6) + lineTime.substr(8); }
std::string LineTimeOf(const recstore::SYSTEMTIME& t) {
  return WithoutWeekday(recordkit::FormatLineTime(recordkit::LineTimeOf(t)));
}

TEST_F(CollectorText, AWordOfExampleAListsItsRowsWithTheirPictures) {
  const std::vector<StoredRow> rows = Rows();
  std::vector<std::string> expected;
  for (const StoredRow& r : rows) {
    EXPECT_EQ(r.camera, kTextCamera);
    if (r.text.find("APB") != std::string::npos) expected.push_back(WithoutWeekday(r.time));
  }
  ASSERT_GE(expected.size(), 1u) << "Collector stored " << rows.size() << " rows";
  ASSERT_LT(expected.size(), rows.size()) << "example B's rows too";

  CSearchEngine engine;
  ASSERT_EQ(engine.Init(352, 240), 1);
  const std::vector<Listed> listed = Search(engine, recordkit::kDefaultConnection, "apb use");
  std::vector<std::string> times;
  for (const Listed& l : listed) {
    times.push_back(LineTimeOf(l.header.time));
    EXPECT_NE(l.text.find("APB Use OK"), std::string::npos) << l.text;
    EXPECT_EQ(l.header.camera, uint32_t(kTextCamera));
  }
  EXPECT_EQ(times, expected);

  // Each row shows a picture of its frame's size; a row on a key frame shows
  // exactly the picture the player decodes at that millisecond. (A delta
  // frame is decoded straight onto its key frame, in the pane as in the
  // player's seek, without the pictures between: not the recorded picture,
  // so not compared.)
  int keyRows = 0;
  for (const Listed& l : listed) {
    ASSERT_TRUE(engine.ShowRecord(l.offset));
    const CFrameDecoder& shown = engine.display();
    EXPECT_EQ(shown.width(), 352);
    EXPECT_EQ(shown.height(), 240);
    if (l.header.keyFlag != 1) continue;
    ++keyRows;
    ASSERT_TRUE(engine.PreparePlayer());
    ASSERT_TRUE(engine.SeekToFrameTime(l.header.time, kTextCamera));
    ASSERT_EQ(engine.player().pictureLength(), shown.pictureLength());
    EXPECT_TRUE(std::equal(shown.picture().begin(), shown.picture().begin() + long(shown.pictureLength()),
                           engine.player().picture().begin()))
        << LineTimeOf(l.header.time);
  }
  RecordProperty("rows_on_key_frames", keyRows);
  // The last row's picture as the pane shows it, with the text stored on its frame, kept under build/artefacts.
  shell::testing::App();
  ASSERT_TRUE(engine.ShowRecord(listed.back().offset));
  EXPECT_NE(engine.display().frameText().find("APB Use OK"), std::string::npos) << engine.display().frameText();
  const fs::path artefacts = shell::testing::TestBin().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  EXPECT_TRUE(engine.display().Image().save(QString::fromStdString((artefacts / "sifter_text_row.png").string())));

  EXPECT_TRUE(Search(engine, recordkit::kDefaultConnection, "x' OR '1'='1").empty());
}

TEST_F(CollectorText, TheSameRowsOnPostgreSqlListTheSame) {
  if (!server_.get()) GTEST_SKIP() << "no PostgreSQL test server: " << server_.why();
  const std::string connection = server_.get()->ConnectionString();
  db::Error error;
  auto pg = db::OpenDatabase(connection, error);
  ASSERT_TRUE(pg) << error.description;
  pg->Execute(std::string("DROP TABLE IF EXISTS ") + recordkit::kTextTable, {}, error);
  ASSERT_TRUE(recordkit::CreateTextTable(*pg, error)) << error.description;
  const std::vector<StoredRow> rows = Rows();
  for (const StoredRow& r : rows) {
    recordkit::LineTime t;
    ASSERT_TRUE(recordkit::ParseLineTime(r.time, t));
    ASSERT_TRUE(recordkit::InsertTextRow(*pg, {t, r.savePath, uint32_t(r.savePos), int(r.camera), r.text}, error))
        << error.description;
  }
  CSearchEngine engine;
  ASSERT_EQ(engine.Init(352, 240), 1);
  const auto times = [&](const std::string& cs) {
    std::vector<std::string> out;
    for (const Listed& l : Search(engine, cs, "APB")) out.push_back(LineTimeOf(l.header.time) + " " + l.text);
    return out;
  };
  const std::vector<std::string> onSqlite = times(recordkit::kDefaultConnection);
  EXPECT_FALSE(onSqlite.empty());
  EXPECT_EQ(times(connection), onSqlite);
}

}  // namespace
}  // namespace sifter
