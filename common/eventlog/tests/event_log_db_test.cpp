/*
 * Checks the database side of CEventLog: how its connection string is built and how rows reach
 * TBLLOG. The table tests run once per engine, SQLite and PostgreSQL, through a parameterized
 * fixture. Each test writes through a CEventLog and then reads the table back over a separate
 * connection, so it sees what another client would see. One PostgreSQL server is shared by the
 * suite, and its tests are skipped when it cannot start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "common/ado/ado_recordset.h"
#include "common/eventlog/event_log.h"
#include "platform/db/connection_string.h"
#include "platform/db/tests/pg_test_server.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

using dvr::ado::CAdoConnection;

namespace dvr::eventlog {

namespace {
namespace fs = std::filesystem;

// Separators and quotes inside a setting must stay part of its value. If the first semicolon were
// taken as a separator, the catalog would be "other" instead of "logs".
TEST(EventLogConnectionTest, SettingsCannotAddAttributes) {
  auto text = CEventLog::BuildConnectionString("host;Initial Catalog=other", "logs",
                                               "u\"ser", "p;w'd");
  auto cs = db::ConnectionString::Parse(text);
  ASSERT_TRUE(cs) << text;
  EXPECT_EQ(cs->Get({"Data Source"}), "host;Initial Catalog=other");
  EXPECT_EQ(cs->Get({"Initial Catalog"}), "logs");
  EXPECT_EQ(cs->Get({"UID"}), "u\"ser");
  EXPECT_EQ(cs->Get({"PASSWORD"}), "p;w'd");
}

enum class Where { SQLite, PostgreSQL };

class EventLogTableTest : public ::testing::TestWithParam<Where> {
 protected:
  // The server is started once for the suite because its tests share it. On failure the pointer
  // goes back to null, which SetUp takes as the sign to skip, with why_ as the reason.
  static void SetUpTestSuite() {
    server_ = new db::testing::PgTestServer;
    if (!server_->Start(why_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (GetParam() == Where::PostgreSQL) {
      if (!server_) GTEST_SKIP() << "no PostgreSQL test server: " << why_;
      CAdoConnection c;
      ASSERT_TRUE(c.Open(server_->ConnectionString()));
      // The shared server keeps its tables between tests, so an old TBLLOG would spoil the row
      // counts and ids and the check that the table gets created.
      c.Execute("DROP TABLE IF EXISTS TBLLOG", -1);
    }
  }
  bool Open(CEventLog& log) {
    if (GetParam() == Where::SQLite) return log.OpenDatabase("", "EventLog", "", "");
    return log.OpenDatabase(server_->SocketFolder(), "postgres", "dvr", "");
  }
  db::ResultSet Rows() {
    CAdoConnection c;
    c.Open(GetParam() == Where::SQLite ? "Initial Catalog=EventLog" : server_->ConnectionString());
    db::ResultSet rows;
    db::Error error;
    // Ordering by f_id lets the tests address rows by the order of writing.
    c.GetDatabase()->Query("SELECT f_id, f_date, f_title, f_text FROM TBLLOG ORDER BY f_id", {},
                           rows, error);
    return rows;
  }

  static db::testing::PgTestServer* server_;
  static std::string why_;
  TempRoot root_{"dvr-evlogdb"};
};
db::testing::PgTestServer* EventLogTableTest::server_ = nullptr;
std::string EventLogTableTest::why_;

// The first log creates the table and is destroyed at the end of its block; the second must then
// open the existing table and keep its row. The text holds a quote and an SQL statement, so it
// comes back whole only if it is handled as data.
TEST_P(EventLogTableTest, CreatesTheTableOnceAndStoresTextsUnchanged) {
  {
    CEventLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(log.Write(103, 1, 0, "MOTION", "O'Neil's camera; DROP TABLE TBLLOG; --"), 1);
  }
  CEventLog log;
  ASSERT_TRUE(Open(log));  // the table exists now
  EXPECT_EQ(log.Write(101, 0, 0, "SYSTEM", std::string(300, 'y')), 1);
  auto rows = Rows();
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][0], "1");
  // The date is stored as text of 14 characters.
  EXPECT_EQ(rows.rows[0][1]->size(), 14u);
  EXPECT_EQ(rows.rows[0][2], "MOTION");
  EXPECT_EQ(rows.rows[0][3], "O'Neil's camera; DROP TABLE TBLLOG; --");
  // The database keeps 255 characters of a text, so 45 of the 300 are cut.
  EXPECT_EQ(rows.rows[1][3], std::string(255, 'y'));
  log.Close();
  EXPECT_EQ(log.Write(101, 0, 0, "SYSTEM", "closed"), 0);
}

// Four threads share one CEventLog. Each text names its thread and index, so 100 distinct texts in
// 100 rows show that no row was lost, doubled or mixed with another.
TEST_P(EventLogTableTest, FourWritersLoseNoRow) {
  CEventLog log;
  ASSERT_TRUE(Open(log));
  constexpr int kThreads = 4, kPerThread = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        EXPECT_EQ(log.Write(103, 1u << t, i, "MOTION",
                            "cam " + std::to_string(t) + " '" + std::to_string(i) + "'"),
                  1);
    });
  }
  for (auto& w : writers) w.join();
  auto rows = Rows();
  std::set<std::string> texts;
  for (const auto& row : rows.rows) texts.insert(*row[3]);
  EXPECT_EQ(rows.rows.size(), size_t{kThreads * kPerThread});
  EXPECT_EQ(texts.size(), size_t{kThreads * kPerThread});
  EXPECT_TRUE(texts.count("cam 2 '24'"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EventLogTableTest,
                         ::testing::Values(Where::SQLite, Where::PostgreSQL),
                         [](const auto& info) {
                           return info.param == Where::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace

}  // namespace dvr::eventlog
