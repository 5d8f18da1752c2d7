// Report lines written into the work table QXLINE: text and calculated-row
// lines with the row's description in the column its TYPE names, the
// row's switches and cell formats copied by name, the GROUPBY of section
// and row; account lines inserted once and updated cell by cell; column
// numbers outside A..CU refused before any SQL is made of them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "gen_lines.h"
#include "host/decimal.h"
#include "host/message.h"
#include "qxgen/work/fault_testing.h"
#include "qxgen/work/work_testing.h"

namespace qxgen {
namespace {

using work::RowBuffer;
using work::Statement;
using work::WorkTableId;

// Each test starts on a freshly installed work database. SetUp opens it, creates every work table
// from the catalogue and packs run number 77 into seq_, so every line a test writes shares that
// run unless its key is changed. TearDown expects Close to succeed.
class LinesTest : public work::testing::WorkInstallTest {
 protected:
  void SetUp() override {
    WorkInstallTest::SetUp();
    // cat_ must be filled before CreateTables reads it and before any RowBuffer is built over one
    // of its tables.
    cat_ = Catalogue();
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    // seq_ is the 10-byte packed form of 77; the first test unpacks column 0 of each line and
    // expects 77 back.
    host::decFromScaled(seq_, 10, 77);
  }
  void TearDown() override {
    EXPECT_EQ(db_.Close(), 0);
    WorkInstallTest::TearDown();
  }

  // A QXROWD row buffer with the values named (texts or 16/32-bit ints).
  RowBuffer Row(int32_t seqNo, const std::string& desc) {
    // Text columns are blank-filled first, so every text cell of the row is padded the way the
    // writer pads keys. SEQNO, ROWID ("R" and the number, e.g. "R120") and DESC are then set.
    RowBuffer r(cat_[WorkTableId::kRowd]);
    for (size_t i = 0; i < r.table().columns.size(); ++i)
      if (r.table().columns[i].kind == work::ColumnKind::kText)
        std::memset(r.at(i), ' ', r.table().columns[i].size);
    SetInt(r, "SEQNO", seqNo);
    SetText(r, "ROWID", "R" + std::to_string(seqNo));
    SetText(r, "DESC", desc);
    return r;
  }
  // The whole column is blanked before the copy, and at most its width is copied: a longer value
  // is cut, a shorter one ends in blanks.
  static void SetText(RowBuffer& r, const char* name, const std::string& value) {
    const int c = r.table().Find(name);
    ASSERT_GE(c, 0) << name;
    const size_t n = r.table().columns[static_cast<size_t>(c)].size;
    std::memset(r.at(static_cast<size_t>(c)), ' ', n);
    std::memcpy(r.at(static_cast<size_t>(c)), value.data(), std::min(n, value.size()));
  }
  // The width follows the column's size. A 2-byte column takes the value cast to int16_t, so 200
  // stays 200 while 70000 would wrap. Any other column takes all 4 bytes in host order.
  static void SetInt(RowBuffer& r, const char* name, int32_t value) {
    const int c = r.table().Find(name);
    ASSERT_GE(c, 0) << name;
    if (r.table().columns[static_cast<size_t>(c)].size == 2) {
      const auto v = static_cast<int16_t>(value);
      std::memcpy(r.at(static_cast<size_t>(c)), &v, 2);
    } else {
      std::memcpy(r.at(static_cast<size_t>(c)), &value, 4);
    }
  }

  // Every line, read whole.
  std::vector<RowBuffer> Lines() {
    // Lines are ordered by ROWSEQ, then ACCTID, and the tests index them by that order. The four
    // account lines of one row, "ONE-BY-ONE", "WHOLE", "XOTHER" and "ZAGAIN", come back in that
    // order.
    std::vector<RowBuffer> out;
    Statement st;
    EXPECT_EQ(db_.Prepare("SELECT * FROM QXLINE ORDER BY ROWSEQ, ACCTID", &st), 0);
    while (db_.Step(st) == SQLITE_ROW) {
      out.emplace_back(cat_[WorkTableId::kLine]);
      out.back().Read(st.get());
    }
    return out;
  }
  // The cell is unpacked to a scaled 64-bit integer, and the decode status must be 0; x starts at
  // -1 so a cell never read cannot pass as zero.
  static int64_t Amount(const RowBuffer& line, const std::string& name) {
    const int c = line.table().Find(name);
    int64_t x = -1;
    EXPECT_EQ(host::decToScaled64(line.at(static_cast<size_t>(c)), 10, &x), 0);
    return x;
  }
  // Int mirrors SetInt: a 2-byte column is read as int16_t and widened, any other as 4 bytes, so a
  // value written by one reads back equal.
  static int32_t Int(const RowBuffer& line, const std::string& name) {
    const int c = line.table().Find(name);
    EXPECT_GE(c, 0) << name;
    int16_t v = 0;
    int32_t w = 0;
    if (line.table().columns[static_cast<size_t>(c)].size == 2) {
      std::memcpy(&v, line.at(static_cast<size_t>(c)), 2);
      return v;
    }
    std::memcpy(&w, line.at(static_cast<size_t>(c)), 4);
    return w;
  }
  // The column's full width is returned, padding included, so tests compare exact padded texts
  // such as SORTBY's 60 blanks.
  static std::string Full(const RowBuffer& line, const std::string& name) {
    const int c = line.table().Find(name);
    return std::string(reinterpret_cast<const char*>(line.at(static_cast<size_t>(c))),
                       line.table().columns[static_cast<size_t>(c)].size);
  }

  work::WorkCatalogue cat_;
  work::WorkDb db_{session_};
  unsigned char seq_[10] = {};
};

TEST_F(LinesTest, TextLinesHoldTheDescriptionInTheColumnTheirTypeNames) {
  const struct {
    int16_t type;
    const char* column;
    int16_t recType;
  } kCases[] = {{1, "GROUPDESC", 1},
                {2, "GROUPDESC", 2},
                {3, "TITLELFT", 2},
                {4, "TITLECEN", 2},
                {5, "TITLERGT", 2}};
  // seq is the row's SEQNO, and the GROUPBY check below expects it as the row's part of the key.
  // Rows 10 to 50 also make Lines() return the lines in case order.
  int32_t seq = 10;
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.type);
    TextColumn col{};
    int16_t rec = -1;
    ASSERT_TRUE(TextLineOfRowType(k.type, &col, &rec));
    EXPECT_EQ(rec, k.recType);
    // The description holds quotes and a percent sign and must reach the line byte for byte.
    ASSERT_EQ(
        InsertTextLine(db_, cat_, Row(seq, "Total \"revenue\" 100%"), seq_, 3, "SAMINC", col, rec),
        0);
    seq += 10;
  }
  TextColumn col{};
  int16_t rec = 0;
  // TYPE 0, 6 and 8 give no line, so exactly five lines are expected below.
  EXPECT_FALSE(TextLineOfRowType(0, &col, &rec));
  EXPECT_FALSE(TextLineOfRowType(6, &col, &rec));
  EXPECT_FALSE(TextLineOfRowType(8, &col, &rec));

  const std::vector<RowBuffer> lines = Lines();
  ASSERT_EQ(lines.size(), std::size(kCases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const RowBuffer& l = lines[i];
    // The description is 20 characters, so the 255-wide column holds it and 235 blanks. Each of
    // the other three text columns is 255 blanks.
    const std::string desc = "Total \"revenue\" 100%" + std::string(255 - 20, ' ');
    for (const char* c : {"GROUPDESC", "TITLELFT", "TITLECEN", "TITLERGT"})
      EXPECT_EQ(Full(l, c), std::strcmp(c, kCases[i].column) == 0 ? desc : std::string(255, ' '))
          << c;
    EXPECT_EQ(Int(l, "RECTYPE"), kCases[i].recType);
    EXPECT_EQ(Int(l, "SECTNO"), 3);
    EXPECT_EQ(Full(l, "ORGID"), "SAMINC");
    EXPECT_EQ(Full(l, "SORTBY"), std::string(60, ' '));
    EXPECT_EQ(Full(l, "ACCTID"), std::string(45, ' '));
    const std::string seqText = std::to_string(10 + 10 * i);
    // Worked case i=0: seqText "10" is padded with eight zeros to "0000000010". Section and row
    // make 20 digits, and 105 blanks bring GROUPBY to 125.
    EXPECT_EQ(Full(l, "GROUPBY"), "0000000003" + std::string(10 - seqText.size(), '0') + seqText +
                                      std::string(105, ' '));
    // Text lines write no amounts, so COLA, COLB and the last cell column COLCU keep the table's
    // packed zero.
    for (const char* amount : {"COLA", "COLB", "COLCU"}) EXPECT_EQ(Amount(l, amount), 0);
    int64_t run = 0;
    ASSERT_EQ(host::decToScaled64(l.at(0), 10, &run), 0);
    EXPECT_EQ(run, 77);
  }
}

// One row buffer feeds both a text line and, with SEQNO 130, an account line. Both must carry the
// same switch and format values, which are matched by column name and not by position.
TEST_F(LinesTest, TheRowsSwitchesAndCellFormatsAreCopiedByName) {
  RowBuffer row = Row(120, "Sales");
  SetInt(row, "NEWPGAFTER", 1);  // stands after RESETPGNO in the row, before it in the line
  SetInt(row, "RESETPGNO", 0);
  SetInt(row, "NOZERO", 1);
  SetInt(row, "INDENTCHRS", 4);
  SetInt(row, "SUPRAUDT", 1);
  SetInt(row, "BGCBLUE", 200);
  SetText(row, "TXTTOOLTIP", "first format column");
  SetInt(row, "TXTFNTSIZE", 11);
  SetText(row, "CURFNTNAME", "Serif");
  SetInt(row, "CURREVSIGN", 1);
  SetInt(row, "PERDECIMAL", 3);
  SetInt(row, "NUMDECIMAL", 2);  // the last format column
  ASSERT_EQ(InsertTextLine(db_, cat_, row, seq_, 1, "SAMINC", TextColumn::kGroupDesc, kRecText), 0);

  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.rowSeq = 130;
  key.acctId = "1000";
  key.orgId = "SAMINC";
  AccountLine a;
  a.groupBy = GroupByKey(1, 130);
  a.acctDesc = "Cash";
  LineCell cell;
  cell.column = 2;
  // Amounts carry 3 decimals, so -150000 stands for -150.000. Column 2 is B, and its COLDECB is 2.
  host::decFromScaled(cell.amount, 10, -150000);
  cell.decimals = 2;
  // The copy's SEQNO 130 matches key.rowSeq, so the account line sorts after the text line of row
  // 120.
  RowBuffer accountRow = row;
  SetInt(accountRow, "SEQNO", 130);
  LineWriter w(db_, cat_);
  ASSERT_EQ(w.InsertAccount(accountRow, key, a, cell), 0);

  const std::vector<RowBuffer> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const RowBuffer& l : lines) {
    EXPECT_EQ(Int(l, "NEWPGAFTER"), 1);
    EXPECT_EQ(Int(l, "RESETPGNO"), 0);
    EXPECT_EQ(Int(l, "NOZERO"), 1);
    EXPECT_EQ(Int(l, "INDENTCHRS"), 4);
    EXPECT_EQ(Int(l, "BGCBLUE"), 200);
    EXPECT_EQ(Full(l, "TXTTOOLTIP").substr(0, 19), "first format column");
    EXPECT_EQ(Int(l, "TXTFNTSIZE"), 11);
    EXPECT_EQ(Full(l, "CURFNTNAME").substr(0, 6), "Serif ");
    EXPECT_EQ(Int(l, "CURREVSIGN"), 1);
    EXPECT_EQ(Int(l, "PERDECIMAL"), 3);
    EXPECT_EQ(Int(l, "NUMDECIMAL"), 2);
  }
  // The text line leaves SUPRAUDT at its default; the account line copies it.
  EXPECT_EQ(Int(lines[0], "SUPRAUDT"), 0);
  EXPECT_EQ(Int(lines[1], "SUPRAUDT"), 1);
  // Only column 2 was given: COLB holds the amount, COLA keeps zero, and RECTYPE is the account
  // type 0.
  EXPECT_EQ(Amount(lines[1], "COLB"), -150000);
  EXPECT_EQ(Int(lines[1], "COLDECB"), 2);
  EXPECT_EQ(Amount(lines[1], "COLA"), 0);
  EXPECT_EQ(Int(lines[1], "RECTYPE"), 0);
}

// A text line's key has blank SORTBY and ACCTID, so writing the same run, section, row and company
// twice collides on the key. The second insert returns 1 with a single "SQL error: " message.
TEST_F(LinesTest, ASecondTextLineOfTheSameRowFailsWithTheDatabasesMessage) {
  const RowBuffer row = Row(40, "Heading");
  ASSERT_EQ(InsertTextLine(db_, cat_, row, seq_, 1, "SAMINC", TextColumn::kTitleLeft, kRecText), 0);
  // Messages are cleared first so the one message counted is the failing insert's own.
  host::msgClear(session_);
  EXPECT_EQ(InsertTextLine(db_, cat_, row, seq_, 1, "SAMINC", TextColumn::kTitleLeft, kRecText), 1);
  const std::vector<std::string> texts = TakeMessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("SQL error: ", 0), 0u) << texts[0];
  // Another company's line of the same row is a line of its own.
  EXPECT_EQ(InsertTextLine(db_, cat_, row, seq_, 1, "SAMLTD", TextColumn::kTitleLeft, kRecText), 0);
  EXPECT_EQ(Lines().size(), 2u);
}

// Exists is false before the insert and true after it, and stays false for another ORGID.
// UpdateCell of column 28 changes only AB's three cells; A's cells from the insert remain.
TEST_F(LinesTest, AnAccountLineIsFoundByItsKeyAndUpdatedCellByCell) {
  const RowBuffer row = Row(20, "Accounts");
  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.sectNo = 2;
  key.rowSeq = 20;
  key.sortBy = "Cash on hand";
  key.orgId = "SAMINC";
  key.acctId = "1000-100";
  LineWriter w(db_, cat_);
  bool there = true;
  ASSERT_EQ(w.Exists(key, &there), 0);
  EXPECT_FALSE(there);
  AccountLine a;
  // This key is "0000000002", "0000000020", "x" and 104 blanks, 125 in all.
  a.groupBy = GroupByKey(2, 20, "x");
  a.groupDesc = "Cash";
  a.acctGrpCat = 10;
  // Index 1 is the second segment, stored in ACSEGVAL02 and SEGVALD02. The check below expects
  // ACSEGVAL02 as "100" and 12 blanks.
  a.segVal[1] = "100";
  a.segValDesc[1] = "Administration";
  LineCell first;
  first.column = 1;
  host::decFromScaled(first.amount, 10, 5000);
  first.decimals = 2;
  ASSERT_EQ(w.InsertAccount(row, key, a, first), 0);
  ASSERT_EQ(w.Exists(key, &there), 0);
  EXPECT_TRUE(there);
  LineKey other = key;
  other.orgId = "SAMLTD";
  ASSERT_EQ(w.Exists(other, &there), 0);
  EXPECT_FALSE(there);

  LineCell ab;
  ab.column = 28;  // AB
  host::decFromScaled(ab.amount, 10, -1234);
  ab.decimals = 0;
  ab.type = 2;
  ASSERT_EQ(w.UpdateCell(key, ab), 0);
  const std::vector<RowBuffer> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Amount(lines[0], "COLA"), 5000);
  EXPECT_EQ(Amount(lines[0], "COLAB"), -1234);
  EXPECT_EQ(Int(lines[0], "COLTYPEAB"), 2);
  EXPECT_EQ(Int(lines[0], "COLDECA"), 2);
  // "Cash on hand" is 12 characters, padded with 48 blanks to SORTBY's 60.
  EXPECT_EQ(Full(lines[0], "SORTBY"), "Cash on hand" + std::string(48, ' '));
  EXPECT_EQ(Full(lines[0], "SEGVALD02").substr(0, 15), "Administration ");
  EXPECT_EQ(Full(lines[0], "ACSEGVAL02"), "100" + std::string(12, ' '));
  EXPECT_EQ(Int(lines[0], "ACCTGRPCAT"), 10);
}

// A line written with all its cells at once is the line written with its
// first cell and updated cell by cell, column for column; lines of other
// cell sets through the same writer keep the table's defaults in the
// cells they lack, and a later cell of a column replaces an earlier one.
TEST_F(LinesTest, ALineWithAllItsCellsEqualsOneUpdatedCellByCell) {
  RowBuffer row = Row(20, "Accounts");
  SetInt(row, "INDENTCHRS", 4);
  SetInt(row, "NOZERO", 1);
  SetInt(row, "SUPRAUDT", 1);
  SetText(row, "TXTTOOLTIP", "tip");
  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.sectNo = 2;
  key.rowSeq = 20;
  key.sortBy = "Cash";
  key.orgId = "SAMINC";
  AccountLine a;
  a.groupBy = GroupByKey(2, 20, "x");
  a.groupDesc = "Cash";
  a.acctDesc = "Cash on hand";
  a.acctBal = "1";
  a.acctType = "B";
  a.acctFmttd = "1000-100";
  a.acctGrpCod = "CASH";
  a.acctGrpScd = "A";
  a.acctGrpDes = "Cash and equivalents";
  a.acctGrpCat = 10;
  a.accGrpCatD = "Cash and Cash Equivalents";
  a.segVal[0] = "1000";
  a.segVal[9] = "Z";
  a.acctSegVal = "1000";
  a.segValDesc[1] = "Administration";
  a.segValDesc[9] = "Last";
  std::vector<LineCell> cells(3);
  cells[0].column = 1;
  host::decFromScaled(cells[0].amount, 10, 5000);
  cells[0].decimals = 2;
  cells[1].column = 99;  // CU
  host::decFromScaled(cells[1].amount, 10, -1234);
  cells[1].type = 2;
  cells[2].column = 28;  // AB
  host::decFromScaled(cells[2].amount, 10, 7);
  cells[2].decimals = 3;

  // ONE-BY-ONE is written with its first cell and then updated twice, while WHOLE gets all three
  // cells in one insert. The two must match in every column but ACCTID.
  LineWriter w(db_, cat_);
  key.acctId = "ONE-BY-ONE";
  ASSERT_EQ(w.InsertAccount(row, key, a, cells[0]), 0);
  ASSERT_EQ(w.UpdateCell(key, cells[1]), 0);
  ASSERT_EQ(w.UpdateCell(key, cells[2]), 0);
  key.acctId = "WHOLE";
  ASSERT_EQ(w.InsertAccountCells(row, key, a, cells), 0);
  // Another set of cells; column A given twice, the second one kept.
  std::vector<LineCell> other(2);
  // XOTHER names column A twice; the later cell (2, with 1 decimal) must be the one kept.
  other[0].column = 1;
  host::decFromScaled(other[0].amount, 10, 1);
  other[1].column = 1;
  host::decFromScaled(other[1].amount, 10, 2);
  other[1].decimals = 1;
  key.acctId = "XOTHER";
  ASSERT_EQ(w.InsertAccountCells(row, key, a, other), 0);
  // The same cells again through the kept statement.
  key.acctId = "ZAGAIN";
  // The same cell set again must reuse the statement prepared for it. ZAGAIN must still equal
  // ONE-BY-ONE, so nothing of the XOTHER line written between may leak into it.
  ASSERT_EQ(w.InsertAccountCells(row, key, a, cells), 0);

  const std::vector<RowBuffer> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  const work::WorkTable& t = cat_[WorkTableId::kLine];
  const int acctCol = t.Find("ACCTID");
  // n=1 is WHOLE and n=3 is ZAGAIN, and each is compared byte for byte with ONE-BY-ONE in every
  // column but ACCTID.
  for (size_t n : {size_t{1}, size_t{3}}) {
    for (size_t c = 0; c < t.columns.size(); ++c) {
      if (static_cast<int>(c) == acctCol) continue;
      SCOPED_TRACE(std::to_string(n) + " " + t.columns[c].name);
      EXPECT_EQ(std::memcmp(lines[0].at(c), lines[n].at(c), t.columns[c].size), 0);
    }
  }
  EXPECT_EQ(Amount(lines[1], "COLCU"), -1234);
  EXPECT_EQ(Int(lines[1], "COLTYPECU"), 2);
  EXPECT_EQ(Full(lines[1], "SEGVALD10").substr(0, 5), "Last ");
  EXPECT_EQ(Int(lines[1], "INDENTCHRS"), 4);
  EXPECT_EQ(Int(lines[1], "SUPRAUDT"), 1);
  EXPECT_EQ(Amount(lines[2], "COLA"), 2);
  EXPECT_EQ(Int(lines[2], "COLDECA"), 1);
  // Columns AB and CU are not in XOTHER's cell set, so their amount, decimals and type keep the
  // table's zero.
  EXPECT_EQ(Amount(lines[2], "COLAB"), 0);
  EXPECT_EQ(Int(lines[2], "COLDECAB"), 0);
  EXPECT_EQ(Int(lines[2], "COLTYPECU"), 0);
  // A line of the same key cannot be inserted twice.
  host::msgClear(session_);
  // key still holds "ZAGAIN", so this insert collides with the line written above. It returns 1
  // and leaves one "SQL error: " message.
  EXPECT_EQ(w.InsertAccountCells(row, key, a, cells), 1);
  const std::vector<std::string> texts = TakeMessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("SQL error: ", 0), 0u) << texts[0];
}

// AnyLine: a line of the run, section, row and company, whatever its
// account.
TEST_F(LinesTest, AnyLineLooksAtTheRowsLinesOfOneCompany) {
  const RowBuffer row = Row(20, "Accounts");
  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.sectNo = 2;
  key.rowSeq = 20;
  key.orgId = "SAMINC";
  key.acctId = "1000";
  LineWriter w(db_, cat_);
  bool any = true;
  ASSERT_EQ(w.AnyLine(key, &any), 0);
  EXPECT_FALSE(any);
  LineCell cell;
  cell.column = 1;
  // An empty AccountLine and one zero cell of column A are enough here, since AnyLine looks only
  // at the key.
  ASSERT_EQ(w.InsertAccountCells(row, key, AccountLine{}, {cell}), 0);
  LineKey probe = key;
  probe.acctId = "other";
  probe.sortBy = "other";
  ASSERT_EQ(w.AnyLine(probe, &any), 0);
  EXPECT_TRUE(any);
  // Each lambda changes one of the four parts AnyLine matches: ORGID, ROWSEQ, SECTNO, or the last
  // byte of the packed run number. The unary + turns each lambda into a plain function pointer, so
  // the list has a single element type.
  for (auto change : {+[](LineKey& k) { k.orgId = "SAMLTD"; }, +[](LineKey& k) { k.rowSeq = 21; },
                      +[](LineKey& k) { k.sectNo = 1; }, +[](LineKey& k) { k.seqNo[9] ^= 0x10; }}) {
    LineKey k = key;
    change(k);
    ASSERT_EQ(w.AnyLine(k, &any), 0);
    EXPECT_FALSE(any);
  }
}

TEST_F(LinesTest, ColumnNumbersOutsideAToCuAreRefused) {
  const RowBuffer row = Row(20, "Accounts");
  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.rowSeq = 20;
  LineWriter w(db_, cat_);
  // Each of 0, -1, 100 and 702 must be refused by both InsertAccount and UpdateCell, and no line
  // may be written.
  for (int n : {0, -1, 100, 702}) {
    SCOPED_TRACE(n);
    LineCell c;
    c.column = n;
    EXPECT_EQ(w.InsertAccount(row, key, AccountLine{}, c), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(w.UpdateCell(key, c), host::HOST_BAD_ARGUMENT);
  }
  EXPECT_TRUE(Lines().empty());
  // A buffer of another table is no row.
  RowBuffer notARow(cat_[WorkTableId::kCold]);
  EXPECT_EQ(InsertTextLine(db_, cat_, notARow, seq_, 1, "SAMINC", TextColumn::kGroupDesc, 2),
            host::HOST_BAD_ARGUMENT);
}

// A failing prepare, step or bind of the work database, staged at every
// call of each writing operation in turn, stops it with an error status
// and the database's message, never a warning or a silent success; past
// the operation's last call it comes out right. Each operation runs on a
// new writer over one account line written before.
TEST_F(LinesTest, EveryFailingStepOrBindStopsTheWrite) {
  const RowBuffer row = Row(20, "Accounts");
  LineKey key;
  std::memcpy(key.seqNo, seq_, 10);
  key.sectNo = 2;
  key.rowSeq = 20;
  key.orgId = "SAMINC";
  key.acctId = "1000-100";
  LineKey other = key;
  other.acctId = "1000-200";
  AccountLine a;
  a.groupBy = GroupByKey(2, 20);
  LineCell first, ab;
  first.column = 1;
  host::decFromScaled(first.amount, 10, 5000);
  ab.column = 28;  // AB
  host::decFromScaled(ab.amount, 10, -1234);
  ab.type = 2;
  bool answer = false;
  // Each case has three parts: op names the sweep, run performs the operation on the current
  // writer, and check verifies the result once no fault fires.
  struct Case {
    const char* op;
    std::function<host::Status(LineWriter&)> run;
    std::function<void()> check;  // the result once no fault fires
  };
  const Case cases[] = {
      {"InsertTextLine",
       [&](LineWriter&) {
         // The writer is ignored here. Row 40 adds a second line beside the account line written
         // in setup, hence 2 lines in the check.
         return InsertTextLine(db_, cat_, Row(40, "Heading"), seq_, 2, "SAMINC",
                               TextColumn::kTitleLeft, kRecText);
       },
       [&] { EXPECT_EQ(Lines().size(), 2u); }},
      {"Exists", [&](LineWriter& w) { return w.Exists(key, &answer); },
       [&] { EXPECT_TRUE(answer); }},
      {"UpdateCell", [&](LineWriter& w) { return w.UpdateCell(key, ab); },
       [&] { EXPECT_EQ(Amount(Lines().at(0), "COLAB"), -1234); }},
      {"AnyLine", [&](LineWriter& w) { return w.AnyLine(other, &answer); },
       [&] { EXPECT_TRUE(answer); }},
      {"InsertAccountCells",
       [&](LineWriter& w) {
         // The "1000-200" line gets both cells. Its check reads lines[1] because that ACCTID sorts
         // after the setup's "1000-100".
         return w.InsertAccountCells(row, other, a, {first, ab});
       },
       [&] {
         const std::vector<RowBuffer> lines = Lines();
         ASSERT_EQ(lines.size(), 2u);
         EXPECT_EQ(Amount(lines[1], "COLA"), 5000);
         EXPECT_EQ(Amount(lines[1], "COLAB"), -1234);
       }},
  };
  // w is kept outside the loop so each setup can replace it. It is reset at the end so the writer
  // and the statements it keeps go before TearDown closes the database.
  std::unique_ptr<LineWriter> w;
  for (const Case& k : cases) {
    // An insert binds every column it names: some 170 binds.
    work::testing::SweepFaults(
        k.op, 400,
        [&] {
          // Each setup empties QXLINE and writes the one account line through a throwaway writer.
          // It then clears messages and makes a new writer, so every run prepares its statements
          // afresh and each prepare can be faulted.
          ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
          ASSERT_EQ(LineWriter(db_, cat_).InsertAccount(row, key, a, first), 0);
          answer = false;
          host::msgClear(session_);
          w = std::make_unique<LineWriter>(db_, cat_);
        },
        [&] { return k.run(*w); },
        [&](host::Status s) {
          // When a staged fault fires, the status must be an error and the last message must
          // mention SQL.
          const std::vector<std::string> texts = TakeMessageTexts();
          EXPECT_TRUE(host::isError(s)) << s;
          ASSERT_FALSE(texts.empty());
          EXPECT_NE(texts.back().find("SQL"), std::string::npos) << texts.back();
        },
        [&](host::Status s) {
          // Once the fault index is past the operation's last call, the status must be 0 with no
          // messages, and the case's check must pass.
          const std::vector<std::string> texts = TakeMessageTexts();
          ASSERT_EQ(s, 0) << ::testing::PrintToString(texts);
          EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
          k.check();
        });
  }
  w.reset();
}

}  // namespace
}  // namespace qxgen
