/*
 * Checks the connection, recordset and error report together against real databases in a temporary
 * root. A presenter put in place of the message box collects the texts, so a test can tell a
 * failure that shows a box from one that stays silent. The wording of unknown codes is tested
 * without a fixture, since it needs neither.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ado/ado_connection.h"
#include "common/ado/ado_recordset.h"
#include "common/ado/com_error.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::ado {

namespace {
namespace fs = std::filesystem;

class AdoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers each box with OK at once, so no test waits for a user. The lambda holds this
    // fixture's address, which is why TearDown must take it out again before the fixture is
    // destroyed.
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      boxes_.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override { win::SetMessageBoxPresenter({}); }
  TempRoot root_{"dvr-ado"};
  std::vector<std::string> boxes_;
};

TEST_F(AdoTest, UnreachableServerShowsOneErrorBox) {
  CAdoConnection connection;
  EXPECT_FALSE(connection.Open("Data Source=/nonexistent-dvr-socket;Initial Catalog=x"));
  EXPECT_FALSE(connection.IsOpen());
  ASSERT_EQ(boxes_.size(), 1u);
  // A search that must match at position 0 makes this a prefix test; the driver's own message
  // after it may vary.
  EXPECT_EQ(boxes_[0].rfind("Error\n\tCode = 80004005\n\tCode meaning = Unspecified error\n"
                            "\tSource = PostgreSQL\n\tDescription = ",
                            0),
            0u)
      << boxes_[0];
  // The fixed prefix is 93 characters and the report ends in a line break, so passing 100 takes a
  // description of at least 7 characters.
  EXPECT_GT(boxes_[0].size(), 100u);
}

TEST_F(AdoTest, FailuresAfterOpenShowNoBox) {
  // Never opened, so both calls fail on the null database before any SQL is run.
  CAdoConnection never;
  EXPECT_FALSE(never.Execute("CREATE TABLE x (a int)", -1));
  CAdoRecordset onClosed;
  EXPECT_FALSE(onClosed.Open(&never, "TBLLOG", adOpenDynamic, adLockOptimistic, -1));

  CAdoConnection connection;
  // This open has to succeed, so that the two failures below come from the missing tables and not
  // from a closed connection.
  ASSERT_TRUE(connection.Open("Data Source=;Initial Catalog=ado"));
  CAdoRecordset missing;
  EXPECT_FALSE(missing.Open(&connection, "TBLLOG", adOpenDynamic, adLockOptimistic, -1));
  EXPECT_FALSE(connection.Execute("INSERT INTO nowhere VALUES (1)", -1));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AdoTest, RecordsetReadsATableByName) {
  CAdoConnection connection;
  ASSERT_TRUE(connection.Open("Initial Catalog=ado"));
  ASSERT_TRUE(connection.Execute("CREATE TABLE TBLLOG (f_id integer, f_text varchar(255))", -1));
  ASSERT_TRUE(connection.Execute("INSERT INTO TBLLOG VALUES (?, ?)", {int64_t{1}, "it's"}));
  // Binds SQL NULL, which the second row must give back as no value rather than as an empty
  // string.
  ASSERT_TRUE(connection.Execute("INSERT INTO TBLLOG VALUES (?, ?)", {int64_t{2}, nullptr}));
  CAdoRecordset rs;
  // Table and column names are both asked for in another case than the one they were created with.
  ASSERT_TRUE(rs.Open(&connection, "tbllog", adOpenDynamic, adLockOptimistic, -1));
  ASSERT_EQ(rs.GetRecordCount(), 2u);
  EXPECT_EQ(rs.GetFieldValue("F_TEXT"), "it's");
  rs.MoveNext();
  EXPECT_EQ(rs.GetFieldValue(0), "2");
  EXPECT_FALSE(rs.GetFieldValue("f_text").has_value());
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_FALSE(rs.GetFieldValue(0).has_value());
}

TEST(ComErrorTest, UnknownCodesGetTheGenericWording) {
  EXPECT_EQ(FormatComError({0x12345678u, "S", "D"}),
            "Error\n\tCode = 12345678\n\tCode meaning = Unknown error 0x12345678\n"
            "\tSource = S\n\tDescription = D\n");
}

}  // namespace

}  // namespace dvr::ado
