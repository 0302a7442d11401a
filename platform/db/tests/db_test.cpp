/*
 * Checks the parsing and quoting of connection strings, the numbering of placeholders and the rule
 * for plain identifiers, then runs one set of database tests on both SQLite and PostgreSQL. The
 * parameterized fixture shares a single PostgreSQL server across the suite, but opens a database
 * for each test and drops the items table first, so rows left by an earlier test do not matter.
 * When that server does not start, the PostgreSQL cases are skipped with its reason and the SQLite
 * ones still run. The last tests call OpenDatabase directly, for the place of the SQLite file and
 * for its failures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/connection_string.h"
#include "platform/db/database.h"
#include "platform/db/placeholders.h"
#include "platform/db/tests/pg_test_server.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace {
namespace fs = std::filesystem;

TEST(ConnectionStringTest, ParsesPairsAndQuotedValues) {
  // One string holds all the cases: spaces around a key or value are dropped, a doubled quote
  // inside a quoted value stands for one quote, and the empty pairs made by ";;" are passed over.
  // Keys match whatever their case.
  auto cs = db::ConnectionString::Parse(
      "Provider=SQLOLEDB.1;Data Source = host1 ;PASSWORD=\"a;b\"\"c\";UID='x''y';;");
  ASSERT_TRUE(cs);
  EXPECT_EQ(cs->Get({"data source"}), "host1");
  EXPECT_EQ(cs->Get({"Password"}), "a;b\"c");
  // Get takes alternative names: "User ID" is not in the text, so the value comes from UID.
  EXPECT_EQ(cs->Get({"User ID", "UID"}), "x'y");
  EXPECT_EQ(cs->Get({"Missing"}), "");
  // An unclosed quote or a piece without "=" fails the whole parse, even when an earlier pair was
  // good.
  EXPECT_FALSE(db::ConnectionString::Parse("Data Source=\"open"));
  EXPECT_FALSE(db::ConnectionString::Parse("Data Source=a;junk"));
}

// Each value must survive quoting and parsing unchanged. With "x;Initial Catalog=evil" the
// semicolon has to stay inside the first value, so the catalog read back is still "good".
TEST(ConnectionStringTest, QuotedValuesCannotAddAttributes) {
  for (std::string value : {"plain", "x;Initial Catalog=evil", "q\"uote", " lead", "", "a'b"}) {
    auto text = "Data Source=" + db::QuoteValue(value) + ";Initial Catalog=good";
    auto cs = db::ConnectionString::Parse(text);
    ASSERT_TRUE(cs) << text;
    EXPECT_EQ(cs->Get({"Data Source"}), value) << text;
    EXPECT_EQ(cs->Get({"Initial Catalog"}), "good") << text;
  }
}

TEST(PlaceholdersTest, NumbersOnlyRealPlaceholders) {
  // Question marks in a string literal, a quoted name or a line comment stay as they are. The
  // newline ends the comment, so the last one counts again and becomes $3.
  EXPECT_EQ(db::NumberPlaceholders("INSERT INTO t VALUES (?, '?''?', \"a?\", ?) -- ?\n?"),
            "INSERT INTO t VALUES ($1, '?''?', \"a?\", $2) -- ?\n$3");
}

TEST(IdentifierTest, OnlyPlainNames) {
  EXPECT_TRUE(db::IsPlainIdentifier("TBLLOG"));
  EXPECT_TRUE(db::IsPlainIdentifier("f_id2"));
  EXPECT_FALSE(db::IsPlainIdentifier("2x"));
  EXPECT_FALSE(db::IsPlainIdentifier("a;DROP"));
  EXPECT_FALSE(db::IsPlainIdentifier(""));
}

// The same behaviour on both engines.
class DatabaseTest : public ::testing::TestWithParam<db::Engine> {
 protected:
  static void SetUpTestSuite() {
    server_ = new db::testing::PgTestServer;
    // A failed start leaves server_ null, which SetUp reads as "skip", and keeps the reason in
    // pgWhy_. Deleting the object also runs Stop, which removes a half-made folder.
    if (!server_->Start(pgWhy_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    std::string cs;
    if (GetParam() == db::Engine::SQLite) {
      // Without a Data Source the name selects an SQLite database; a Data Source selects
      // PostgreSQL.
      cs = "Initial Catalog=test";
    } else {
      // The skip returns from SetUp with db_ still null, and the test body is then not run.
      if (!server_) GTEST_SKIP() << "no PostgreSQL test server: " << pgWhy_;
      cs = server_->ConnectionString();
    }
    db::Error error;
    db_ = db::OpenDatabase(cs, error);
    ASSERT_TRUE(db_) << error.description;
    // The PostgreSQL server outlives each test, and so would its tables. The result is not
    // checked.
    db_->Execute("DROP TABLE IF EXISTS items", {}, error);
  }
  void TearDown() override { db_.reset(); }

  static db::testing::PgTestServer* server_;
  static std::string pgWhy_;
  TempRoot root_{"dvr-db"};
  std::unique_ptr<db::Database> db_;
};
db::testing::PgTestServer* DatabaseTest::server_ = nullptr;
std::string DatabaseTest::pgWhy_;

TEST_P(DatabaseTest, BoundValuesAreStoredUnchanged) {
  db::Error error;
  ASSERT_TRUE(db_->Execute("CREATE TABLE items (id int, name varchar(40), note varchar(40))",
                           {}, error))
      << error.description;
  // The table was created as items, so this also shows that the lookup ignores case.
  EXPECT_TRUE(db_->TableExists("ITEMS"));
  // Pasted into the SQL text, the apostrophe would end the literal. As a bound value it is plain
  // data and must come back the same.
  const std::string tricky = "O'Brien'); DROP TABLE items; --";
  ASSERT_TRUE(db_->Execute("INSERT INTO items (id, name, note) VALUES (?, ?, ?)",
                           {int64_t{7}, tricky, nullptr}, error))
      << error.description;
  db::ResultSet rows;
  ASSERT_TRUE(db_->Query("SELECT id, name, note FROM items WHERE name = ?", {tricky}, rows, error))
      << error.description;
  // An assertion, since the checks below index the first row.
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.columns[1], "name");
  // Values come back as text, so the integer 7 reads "7", while NULL is an empty optional and not
  // an empty string.
  EXPECT_EQ(rows.rows[0][0], "7");
  EXPECT_EQ(rows.rows[0][1], tricky);
  EXPECT_FALSE(rows.rows[0][2].has_value());
}

TEST_P(DatabaseTest, FailuresCarryTheEnginesMessage) {
  db::Error error;
  EXPECT_FALSE(db_->TableExists("nothing_here"));
  EXPECT_FALSE(db_->Execute("SELECT * FROM nothing_here", {}, error));
  EXPECT_EQ(error.code, db::kErrUnspecified);
  // The engines word this error differently, so only the table's name is looked for.
  EXPECT_NE(error.description.find("nothing_here"), std::string::npos) << error.description;
  EXPECT_EQ(error.source, GetParam() == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto& info) {
                           // The suffix names the engine in the test's name, as in
                           // Engines/DatabaseTest.BoundValuesAreStoredUnchanged/SQLite, which lets
                           // a filter pick one engine.
                           return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

TEST(OpenDatabaseTest, SqliteFileLivesInTheSystemFolderUnderAPlainName) {
  TempRoot root("dvr-dbopen");
  db::Error error;
  EXPECT_TRUE(db::OpenDatabase("Data Source=;Initial Catalog=EventLog", error));
  EXPECT_TRUE(fs::exists(root.path() / "database" / "EventLog.sqlite3"));
  // The catalog becomes a file name for SQLite, so one with path parts is refused as a bad
  // argument.
  EXPECT_FALSE(db::OpenDatabase("Initial Catalog=../../etc/x", error));
  EXPECT_EQ(error.code, db::kErrBadArgument);
}

TEST(OpenDatabaseTest, UnreachableServerFails) {
  db::Error error;
  // A Data Source that starts with a slash is a socket folder, so this fails without touching the
  // network.
  EXPECT_FALSE(db::OpenDatabase("Data Source=/nonexistent-socket-dir;Initial Catalog=x", error));
  EXPECT_EQ(error.source, "PostgreSQL");
  EXPECT_FALSE(error.description.empty());
}

}  // namespace
