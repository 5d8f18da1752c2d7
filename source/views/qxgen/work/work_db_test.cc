// The work database's storage rules and failures: texts at full width,
// blank-padded key defaults, packed-zero amounts, 16-bit values stored
// without sign and read back signed, long texts cut to their column,
// binder and exec messages, a close that finalizes what was left, and the
// walks over stored rows answering their callbacks by the status merge.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/trace.h"
#include "qxgen/work/cell_store.h"
#include "qxgen/work/cube_store.h"
#include "qxgen/work/set_store.h"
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

// A work table that cannot be dropped or created stops CreateTables with
// SQLite's code, traced as a database failure naming the step.
TEST_F(WorkDbTest, AFailingTableStepIsTracedAsADatabaseFailure) {
  WorkCatalogue bad = cat_;
  bad.tables.back().name = "QX CUBE";  // no statement can name it
  host::traceCapture(8);
  EXPECT_EQ(db_.CreateTables(bad), SQLITE_ERROR);
  const std::vector<std::string> lines = host::traceCaptured();
  host::traceCapture(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("DB_ERRNUM #1 IN 'qxgen5' LINE #", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].find(" EXECUTING ")),
            " EXECUTING 'dropTABLE (lpv, \"QX CUBE\")'");
  EXPECT_EQ(TakeMessageTexts().size(), 1u);
  // The good catalogue makes the tables again.
  EXPECT_EQ(db_.CreateTables(cat_), 0);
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

// --- kept statements -----------------------------------------------------------------

// The values of column 0 of every row `st` gives.
std::vector<int> Ints(WorkDb& db, Statement& st) {
  std::vector<int> out;
  while (db.Step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st.get(), 0));
  return out;
}

// Prepares `sql` once and lets it go, so that the next preparation keeps it.
void SeeOnce(WorkDb& db, const std::string& sql) {
  Statement st;
  ASSERT_EQ(db.Prepare(sql, &st), 0);
  EXPECT_FALSE(st.IsLent());
}

// A text prepared once is not kept; from the second time, its statement is
// kept, and lent again given back, reset and with its parameters NULL, as
// if prepared anew.
TEST_F(WorkDbTest, AStatementGivenBackIsLentAgainResetAndUnbound) {
  ASSERT_EQ(db_.Exec("CREATE TABLE T(a INTEGER)"), 0);
  ASSERT_EQ(db_.Exec("INSERT INTO T VALUES (1), (2), (3)"), 0);
  const std::string sql = "SELECT a FROM T WHERE a >= ? OR ? IS NULL ORDER BY a";
  SeeOnce(db_, sql);
  EXPECT_EQ(db_.KeptCount(), 0u);
  sqlite3_stmt* first = nullptr;
  {
    Statement st;
    ASSERT_EQ(db_.Prepare(sql, &st), 0);
    EXPECT_TRUE(st.IsLent());
    first = st.get();
    ASSERT_EQ(db_.BindInt(st, 1, 2), 0);
    ASSERT_EQ(db_.BindInt(st, 2, 0), 0);
    // Left after its first row.
    ASSERT_EQ(db_.Step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st.get(), 0), 2);
  }
  Statement again;
  ASSERT_EQ(db_.Prepare(sql, &again), 0);
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(db_.KeptCount(), 1u);
  // Unbound: both parameters NULL, so every row from the first.
  EXPECT_EQ(Ints(db_, again), (std::vector<int>{1, 2, 3}));

  // Given back by assignment and by Finalize as well.
  again = Statement();
  Statement third;
  ASSERT_EQ(db_.Prepare(sql, &third), 0);
  EXPECT_EQ(third.get(), first);
  third.Finalize();
  EXPECT_FALSE(third);
  ASSERT_EQ(db_.Prepare(sql, &third), 0);
  EXPECT_EQ(third.get(), first);
  // Moved, the statement goes back once, from its new holder.
  Statement moved(std::move(third));
  EXPECT_FALSE(third);
  EXPECT_TRUE(moved.IsLent());
  Statement other;
  ASSERT_EQ(db_.Prepare(sql, &other), 0);
  EXPECT_NE(other.get(), first);
  EXPECT_TRUE(other.IsLent());
  EXPECT_EQ(db_.KeptCount(), 2u);
}

// A loop over a statement's rows that prepares the same text inside gets
// a statement of its own; the outer one keeps its place.
TEST_F(WorkDbTest, ALentStatementIsNeverLentTwice) {
  ASSERT_EQ(db_.Exec("CREATE TABLE T(a INTEGER)"), 0);
  ASSERT_EQ(db_.Exec("INSERT INTO T VALUES (1), (2), (3)"), 0);
  const std::string sql = "SELECT a FROM T WHERE a > ? ORDER BY a";
  std::vector<std::pair<int, int>> pairs;
  std::function<void(int, int)> walk = [&](int above, int depth) {
    Statement st;
    ASSERT_EQ(db_.Prepare(sql, &st), 0);
    ASSERT_EQ(db_.BindInt(st, 1, above), 0);
    while (db_.Step(st) == SQLITE_ROW) {
      const int a = sqlite3_column_int(st.get(), 0);
      if (depth == 0) {
        walk(a, 1);
      } else {
        pairs.emplace_back(above, a);
      }
    }
  };
  const std::vector<std::pair<int, int>> expected{{1, 2}, {1, 3}, {2, 3}};
  walk(0, 0);
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(db_.KeptCount(), 1u);
  // Now the outer loop holds the kept statement while the inner ones run.
  pairs.clear();
  walk(0, 0);
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(db_.KeptCount(), 2u);
  Statement a, b, c;
  ASSERT_EQ(db_.Prepare(sql, &a), 0);
  ASSERT_EQ(db_.Prepare(sql, &b), 0);
  ASSERT_EQ(db_.Prepare(sql, &c), 0);
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(c.get(), a.get());
  EXPECT_NE(c.get(), b.get());
  EXPECT_EQ(db_.KeptCount(), 3u);
}

// A table dropped or created lets every kept statement go: a text whose
// table is gone fails at its prepare with the prepare's own message, and
// a table made again with other columns is read with its new columns.
TEST_F(WorkDbTest, TablesDroppedOrCreatedLetKeptStatementsGo) {
  ASSERT_EQ(db_.Exec("CREATE TABLE T(a INTEGER)"), 0);
  ASSERT_EQ(db_.Exec("INSERT INTO T VALUES (1)"), 0);
  const std::string sql = "SELECT * FROM T";
  SeeOnce(db_, sql);
  {
    Statement st;
    ASSERT_EQ(db_.Prepare(sql, &st), 0);
    EXPECT_TRUE(st.IsLent());
    EXPECT_EQ(sqlite3_column_count(st.get()), 1);
  }
  EXPECT_EQ(db_.KeptCount(), 1u);
  ASSERT_EQ(db_.DropTable("T"), 0);
  EXPECT_EQ(db_.KeptCount(), 0u);
  Statement gone;
  EXPECT_EQ(db_.Prepare(sql, &gone, "SQL SELECT error: %s  "), SQLITE_ERROR);
  EXPECT_FALSE(gone);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"SQL SELECT error: no such table: T  "});

  ASSERT_EQ(db_.Exec("CREATE TABLE T(a INTEGER, b INTEGER)"), 0);
  ASSERT_EQ(db_.Exec("INSERT INTO T VALUES (1, 2)"), 0);
  for (int i = 0; i < 2; ++i) {
    Statement made;
    ASSERT_EQ(db_.Prepare(sql, &made), 0);
    EXPECT_EQ(sqlite3_column_count(made.get()), 2);
  }

  // A statement lent while the tables are made again is finalized when it
  // comes back, never lent again; emptying a table keeps what is kept.
  const std::string count = "SELECT COUNT(*) FROM QXCOLD";
  SeeOnce(db_, count);
  Statement held;
  ASSERT_EQ(db_.Prepare(count, &held), 0);
  ASSERT_TRUE(held.IsLent());
  ASSERT_EQ(db_.CreateTables(cat_), 0);
  EXPECT_EQ(db_.KeptCount(), 0u);
  SeeOnce(db_, count);
  Statement fresh;
  ASSERT_EQ(db_.Prepare(count, &fresh), 0);
  EXPECT_TRUE(fresh.IsLent());
  EXPECT_NE(fresh.get(), held.get());
  held.Finalize();
  fresh.Finalize();
  EXPECT_EQ(db_.KeptCount(), 1u);
  ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
  EXPECT_EQ(db_.KeptCount(), 1u);
  ASSERT_EQ(db_.Prepare(count, &fresh), 0);
  EXPECT_TRUE(fresh.IsLent());
  ASSERT_EQ(db_.Step(fresh), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(fresh.get(), 0), 0);
}

// What is kept is bounded: a new text beyond kKeptMax statements replaces
// the free one lent longest ago; wide statements stop at kKeptBytes; with
// every kept statement lent, a new one is the caller's own.
TEST_F(WorkDbTest, TheStoreIsBoundedAndReplacesTheOldestFreeStatement) {
  const auto text = [](size_t i) { return "SELECT " + std::to_string(i); };
  for (size_t i = 0; i < WorkDb::kKeptMax + 5; ++i) {
    SeeOnce(db_, text(i));
    Statement st;
    ASSERT_EQ(db_.Prepare(text(i), &st), 0);
    EXPECT_TRUE(st.IsLent());
    ASSERT_EQ(db_.Step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st.get(), 0), static_cast<int64_t>(i));
  }
  EXPECT_EQ(db_.KeptCount(), WorkDb::kKeptMax);
  {
    // The newest is still kept; the oldest went and is seen anew.
    Statement newest, oldest;
    ASSERT_EQ(db_.Prepare(text(WorkDb::kKeptMax + 4), &newest), 0);
    EXPECT_TRUE(newest.IsLent());
    ASSERT_EQ(db_.Prepare(text(0), &oldest), 0);
    EXPECT_FALSE(oldest.IsLent());
  }
  std::vector<Statement> all(WorkDb::kKeptMax);
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(db_.Prepare(text(i), &all[i]), 0);
    // A text that went is seen anew first.
    if (!all[i].IsLent()) {
      ASSERT_EQ(db_.Prepare(text(i), &all[i]), 0);
    }
    ASSERT_TRUE(all[i].IsLent());
  }
  SeeOnce(db_, "SELECT 'extra'");
  Statement extra;
  ASSERT_EQ(db_.Prepare("SELECT 'extra'", &extra), 0);
  EXPECT_FALSE(extra.IsLent());
  ASSERT_EQ(db_.Step(extra), SQLITE_ROW);
  EXPECT_EQ(db_.KeptCount(), WorkDb::kKeptMax);
  all.clear();
  extra.Finalize();

  // Wide statements: the memory bound keeps fewer than the count allows.
  ASSERT_EQ(db_.Close(), 0);
  ASSERT_EQ(db_.Open(), 0);
  ASSERT_EQ(db_.CreateTables(cat_), 0);
  size_t kept = 0;
  for (size_t i = 0; i < WorkDb::kKeptMax; ++i) {
    const std::string wide = "SELECT * FROM QXLINE WHERE SECTNO = " + std::to_string(i);
    SeeOnce(db_, wide);
    Statement st;
    ASSERT_EQ(db_.Prepare(wide, &st), 0);
    if (st.IsLent()) ++kept;
    ASSERT_EQ(db_.Step(st), SQLITE_DONE);
  }
  EXPECT_EQ(kept, WorkDb::kKeptMax);  // each replaces older ones when needed
  EXPECT_GT(db_.KeptCount(), 0u);
  EXPECT_LT(db_.KeptCount(), WorkDb::kKeptMax);
}

// A kept statement still lent at the close is the caller's fault, like
// any statement left open: the close says so, and the holder letting it
// go afterwards touches nothing.
TEST_F(WorkDbTest, AStatementLentAtTheCloseIsReported) {
  SeeOnce(db_, "SELECT 1");
  SeeOnce(db_, "SELECT 2");
  Statement left;
  ASSERT_EQ(db_.Prepare("SELECT 1", &left), 0);
  ASSERT_TRUE(left.IsLent());
  ASSERT_EQ(db_.Step(left), SQLITE_ROW);
  Statement retired;
  ASSERT_EQ(db_.Prepare("SELECT 2", &retired), 0);
  ASSERT_TRUE(retired.IsLent());
  ASSERT_EQ(db_.Exec("CREATE TABLE T(a)"), 0);
  EXPECT_EQ(db_.Close(), SQLITE_MISUSE);
  EXPECT_FALSE(db_.IsOpen());
  left.Finalize();
  retired.Finalize();
  // Given back clean, the close is clean.
  ASSERT_EQ(db_.Open(), 0);
  SeeOnce(db_, "SELECT 1");
  {
    Statement st;
    ASSERT_EQ(db_.Prepare("SELECT 1", &st), 0);
    EXPECT_TRUE(st.IsLent());
  }
  EXPECT_EQ(db_.KeptCount(), 1u);
  EXPECT_EQ(db_.Close(), 0);
  EXPECT_EQ(db_.KeptCount(), 0u);
  ASSERT_EQ(db_.Open(), 0);
  ASSERT_EQ(db_.CreateTables(cat_), 0);
}

// The walks over stored rows answer what their callback answers by the
// status merge: a warning (or an informational status) goes on to the next
// row and is answered at the end; an error stops the walk at once.
TEST_F(WorkDbTest, AWalkGoesOnAfterAWarningOfItsCallbackAndStopsAtAnError) {
  ASSERT_EQ(db_.Exec("INSERT INTO QXROWD (ROWID, SEQNO, TYPE) VALUES ('R1', 1, 1), ('R2', 2, 1), "
                     "('R3', 3, 1)"),
            0);
  ASSERT_EQ(db_.Exec("INSERT INTO QXCOLD (COLSETID, COLID, FUNCTION) VALUES "
                     "('S1          ', 'A  ', 1), ('S1          ', 'B  ', 1), "
                     "('S1          ', 'C  ', 1), ('S2          ', 'A  ', 1), "
                     "('S3          ', 'A  ', 1)"),
            0);
  ASSERT_EQ(db_.Exec("INSERT INTO QXLINE (SEQNO, SECTNO, ROWSEQ, ORGID, RECTYPE) VALUES "
                     "(X'0000000000000000001C', 1, 1, 'ORG1  ', 0), "
                     "(X'0000000000000000001C', 1, 2, 'ORG1  ', 0), "
                     "(X'0000000000000000001C', 1, 3, 'ORG1  ', 0)"),
            0);
  const unsigned char seqNo[kPackedBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1C};
  const std::string set = "S1          ";
  using Answer = std::function<host::Status()>;
  const WorkCatalogue& cat = cat_;
  // Every walk below finds three rows.
  const std::vector<std::pair<const char*, std::function<host::Status(WorkDb&, const Answer&)>>>
      walks = {
          {"ForEachRow",
           [&](WorkDb& db, const Answer& a) {
             return ForEachRow(db, cat[WorkTableId::kRowd], [&](const RowBuffer&) { return a(); });
           }},
          {"ForEachListRow",
           [&](WorkDb& db, const Answer& a) {
             return ForEachListRow(db, cat[WorkTableId::kRowd],
                                   [&](const RowBuffer&) { return a(); });
           }},
          {"ForEachColumnOfSet",
           [&](WorkDb& db, const Answer& a) {
             return ForEachColumnOfSet(db, cat[WorkTableId::kCold], set,
                                       [&](const RowBuffer&) { return a(); });
           }},
          {"ForEachPrintableColumn",
           [&](WorkDb& db, const Answer& a) {
             return ForEachPrintableColumn(db, cat[WorkTableId::kCold], set,
                                           [&](const RowBuffer&) { return a(); });
           }},
          {"ForEachColumnId",
           [&](WorkDb& db, const Answer& a) {
             return ForEachColumnId(db, set, [&](std::string_view) { return a(); });
           }},
          {"ForEachColumnSetId",
           [&](WorkDb& db, const Answer& a) {
             return ForEachColumnSetId(db, [&](std::string_view) { return a(); });
           }},
          {"ForEachCellsOfRows",
           [&](WorkDb& db, const Answer& a) {
             return ForEachCellsOfRows(db, seqNo, 1, 1, 3, {1},
                                       [&](const std::vector<Cell>&) { return a(); });
           }},
          {"ForEachCubeLine",
           [&](WorkDb& db, const Answer& a) {
             return ForEachCubeLine(db, cat[WorkTableId::kLine], seqNo, 1, "ORG1  ",
                                    [&](const RowBuffer&) { return a(); });
           }},
      };
  struct Case {
    std::vector<host::Status> answers;  // the callback's answer per row
    int visits;
    host::Status result;
  };
  constexpr host::Status kInfo = -5;
  const Case cases[] = {
      {{0, 0, 0}, 3, 0},
      {{host::VIEW_WARNING, 0, 0}, 3, host::VIEW_WARNING},
      {{0, host::VIEW_WARNING, 0}, 3, host::VIEW_WARNING},
      {{kInfo, 0, 0}, 3, kInfo},
      {{host::VIEW_WARNING, host::HOST_BAD_ARGUMENT, 0}, 2, host::HOST_BAD_ARGUMENT},
      {{host::HOST_BAD_ARGUMENT, 0, 0}, 1, host::HOST_BAD_ARGUMENT},
  };
  for (const auto& [name, walk] : walks) {
    for (const Case& c : cases) {
      int visits = 0;
      const host::Status s = walk(db_, [&] {
        return visits < 3 ? c.answers[static_cast<size_t>(visits++)] : host::HOST_BAD_ARGUMENT;
      });
      EXPECT_EQ(visits, c.visits) << name << " answering " << c.answers[0] << ", " << c.answers[1];
      EXPECT_EQ(s, c.result) << name << " answering " << c.answers[0] << ", " << c.answers[1];
    }
  }
}

}  // namespace
}  // namespace qxgen::work
