// The work database's storage rules and failures: texts at full width,
// blank-padded key defaults, packed-zero amounts, 16-bit values stored
// without sign and read back signed, long texts cut to their column,
// binder and exec messages, and a close that finalizes what was left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qxgen/work/work_testing.h"

namespace qxgen::work {
namespace {

using testing::WorkInstallTest;

class WorkDbTest : public WorkInstallTest {
 protected:
  void SetUp() override {
    WorkInstallTest::SetUp();
    cat_ = Catalogue();
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(db_.Close(), 0);
    WorkInstallTest::TearDown();
  }

  // The number of rows `sql` selects.
  int Count(const std::string& sql, const std::string& bound, size_t length) {
    Statement st;
    EXPECT_EQ(db_.Prepare(sql, &st), 0);
    EXPECT_EQ(db_.BindText(st, 1, bound.data(), length), 0);
    int n = 0;
    while (db_.Step(st) == SQLITE_ROW) ++n;
    return n;
  }

  WorkCatalogue cat_;
  WorkDb db_{session_};
};

TEST_F(WorkDbTest, TextsKeepTheirFullWidth) {
  ASSERT_EQ(db_.Exec("INSERT INTO QXCOLD (COLSETID, COLID) VALUES ('S', 'A  ')"), 0);
  EXPECT_EQ(Count("SELECT COLID FROM QXCOLD WHERE COLID = ?", "A  ", 3), 1);
  EXPECT_EQ(Count("SELECT COLID FROM QXCOLD WHERE COLID = ?", "A  ", 1), 0);
  // A line written without its company holds six blanks there, so a key
  // bound at full width finds it.
  ASSERT_EQ(db_.Exec("INSERT INTO QXLINE (SEQNO, SECTNO, ROWSEQ) VALUES (X'01', 1, 1)"), 0);
  EXPECT_EQ(Count("SELECT * FROM QXLINE WHERE ORGID = ?", "      ", 6), 1);
  EXPECT_EQ(Count("SELECT * FROM QXLINE WHERE length(ORGID) = 6 AND ORGID = ?", "      ", 6), 1);
}

TEST_F(WorkDbTest, AKeyOnlyTotalsRowReadsPackedZeroInEveryAmount) {
  ASSERT_EQ(db_.Exec("INSERT INTO QXTTLS (SEQNO, GROUPBY) VALUES (X'0000000000000000007C', 'G')"),
            0);
  const WorkTable& t = cat_[WorkTableId::kTotals];
  Statement st;
  ASSERT_EQ(db_.Prepare("SELECT * FROM QXTTLS", &st), 0);
  ASSERT_EQ(db_.Step(st), SQLITE_ROW);
  RowBuffer row(t);
  row.Read(st.get());
  const unsigned char zero[kPackedBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C};
  int amounts = 0;
  for (size_t i = 4; i < t.columns.size(); ++i, ++amounts)
    EXPECT_EQ(std::memcmp(row.at(i), zero, kPackedBytes), 0) << t.columns[i].name;
  EXPECT_EQ(amounts, 99);
  // The run number reads back as the blob written; GROUPBY blank-padded.
  EXPECT_EQ(row.at(0)[8], 0x00);
  EXPECT_EQ(row.at(0)[9], 0x7C);
  EXPECT_EQ(row.Text(1), "G");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.at(1)), 125),
            "G" + std::string(124, ' '));
}

TEST_F(WorkDbTest, SixteenBitValuesAreStoredWithoutSignAndReadSigned) {
  const WorkTable& rowd = cat_[WorkTableId::kRowd];
  RowBuffer row(rowd);
  std::memcpy(row.at(0), "R1          ", 12);
  const int32_t seq = 70000;
  std::memcpy(row.at(1), &seq, sizeof seq);
  const int nodeMark = rowd.Find("NODEMARK");
  ASSERT_GE(nodeMark, 0);
  const int16_t minusOne = -1;
  std::memcpy(row.at(static_cast<size_t>(nodeMark)), &minusOne, sizeof minusOne);
  Statement insert;
  ASSERT_EQ(db_.Prepare(rowd.InsertSql(), &insert), 0);
  ASSERT_EQ(row.BindAll(db_, insert), 0);
  ASSERT_EQ(db_.Step(insert), SQLITE_DONE);

  Statement st;
  ASSERT_EQ(db_.Prepare("SELECT NODEMARK, SEQNO, TYPE FROM QXROWD", &st), 0);
  ASSERT_EQ(db_.Step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st.get(), 0), 65535);
  EXPECT_EQ(ColumnInt16(st.get(), 0), -1);
  EXPECT_EQ(ColumnInt32(st.get(), 1), 70000);
  EXPECT_EQ(ColumnInt16(st.get(), 2), 0);
}

TEST_F(WorkDbTest, ReadersCutLongTextsAndTakeNullAsBlankOrZero) {
  ASSERT_EQ(db_.Exec("INSERT INTO QXHDR2 (SEQNO, SECTNO, COLA, WDTHA) VALUES (X'01', 1, '" +
                     std::string(40, 'h') + "', NULL)"),
            0);
  const WorkTable& t = cat_[WorkTableId::kHdr2];
  Statement st;
  ASSERT_EQ(db_.Prepare("SELECT * FROM QXHDR2", &st), 0);
  ASSERT_EQ(db_.Step(st), SQLITE_ROW);
  RowBuffer row(t);
  row.Read(st.get());
  const size_t cola = static_cast<size_t>(t.Find("COLA"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.at(cola)), 35), std::string(35, 'h'));
  // The next column's buffer is untouched by the long text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.at(cola + 1)), 35),
            " " + std::string(34, ' '));
  int32_t width = -5;
  std::memcpy(&width, row.at(static_cast<size_t>(t.Find("WDTHA"))), sizeof width);
  EXPECT_EQ(width, 0);
  char text[4];
  Statement nulls;
  ASSERT_EQ(db_.Prepare("SELECT NULL", &nulls), 0);
  ASSERT_EQ(db_.Step(nulls), SQLITE_ROW);
  ColumnText(nulls.get(), 0, text, sizeof text);
  EXPECT_EQ(std::string(text, 4), "    ");
  unsigned char packed[kPackedBytes];
  ColumnPacked(nulls.get(), 0, packed);
  EXPECT_EQ(packed[9], 0x0C);
}

TEST_F(WorkDbTest, FailuresPostTheirMessages) {
  Statement st;
  ASSERT_EQ(db_.Prepare("SELECT SEQNO FROM QXROWD WHERE ROWSETID = ? AND ROWID = ?", &st), 0);
  const unsigned char packed[kPackedBytes] = {};
  EXPECT_EQ(db_.BindInt(st, 3, 1), SQLITE_RANGE);
  EXPECT_EQ(db_.BindBlob(st, 7, packed, sizeof packed), SQLITE_RANGE);
  const std::vector<std::string> bound = TakeMessageTexts();
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0], "SQL error: Could not bind to index 3");
  EXPECT_EQ(bound[1], "SQL error: Could not bind to index 7");

  Statement bad;
  EXPECT_EQ(db_.Prepare("SELECT NOSUCH FROM QXROWD", &bad), SQLITE_ERROR);
  EXPECT_FALSE(bad);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"SQL error: no such column: NOSUCH\n"});

  // A long database text is cut so that the message holds 255 characters.
  const std::string longName(300, 'X');
  EXPECT_EQ(db_.Exec("SELECT * FROM " + longName), SQLITE_ERROR);
  const std::vector<host::Message> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, 3);
  EXPECT_EQ(m[0].text.size(), 255u);
  EXPECT_EQ(m[0].text.substr(0, 25), "SQL error: no such table:");

  // A duplicate key ends the step with SQLite's text.
  ASSERT_EQ(db_.Exec("INSERT INTO QXCOLD (COLSETID, COLID) VALUES ('S', 'A')"), 0);
  Statement dup;
  ASSERT_EQ(db_.Prepare("INSERT INTO QXCOLD (COLSETID, COLID) VALUES ('S', 'A')", &dup), 0);
  EXPECT_EQ(db_.Step(dup), SQLITE_CONSTRAINT);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{
                "SQL error: UNIQUE constraint failed: QXCOLD.COLSETID, QXCOLD.COLID\n"});
}

TEST_F(WorkDbTest, EmptyTableAndAnUnfinalizedStatementAtClose) {
  ASSERT_EQ(db_.Exec("INSERT INTO QXCOLD (COLSETID, COLID) VALUES ('S', 'A')"), 0);
  EXPECT_EQ(db_.EmptyTable("QXCOLD"), 0);
  EXPECT_EQ(db_.EmptyTable("QXCOLD"), 0);
  Statement count;
  ASSERT_EQ(db_.Prepare("SELECT COUNT(*) FROM QXCOLD", &count), 0);
  ASSERT_EQ(db_.Step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count.get(), 0), 0);

  // A statement left open: the close finalizes it, says so, and the
  // connection is gone.
  sqlite3_stmt* leaked = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_.handle(), "SELECT 1", -1, &leaked, nullptr), SQLITE_OK);
  count.Finalize();
  EXPECT_EQ(db_.Close(), SQLITE_MISUSE);
  EXPECT_FALSE(db_.IsOpen());
  ASSERT_EQ(db_.Open(), 0);
}

}  // namespace
}  // namespace qxgen::work
