// The work tables' catalogue: counts, kinds, keys and the columns at the
// families' boundaries for all eleven tables; every statement prepares on
// SQLite; the output tables' columns are the fields the host stores for the
// created output tables, audit stamp aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "design/output_catalogue.h"
#include "design/view_fields.h"
#include "host/runtime.h"
#include "host/table.h"
#include "qxgen/work/columns.h"
#include "qxgen/work/work_testing.h"
#include "template/viewcalls.h"

namespace qxgen::work {
namespace {

using testing::WorkInstallTest;

// The tests below use Catalogue(), session_, link_, Opener() and TakeMessages() from
// WorkInstallTest.
class WorkCatalogueTest : public WorkInstallTest {};

// A single column, checked by its full definition text rather than field by field.
struct Boundary {
  int position;            // counted from 1
  std::string definition;  // as the CREATE text writes the column
};

// The four counts must add up to `columns`: for QXROWD, 73+185+1+0 = 259, and for QXHEAD,
// 40+381+206+1 = 628.
struct TableCase {
  WorkTableId table;
  size_t columns;
  const char* key;  // the CREATE text's key clause
  int texts, int16s, int32s, packed;
  std::vector<Boundary> boundaries;
};

// QXHDR2..QXHDR4 have no case here; they are checked against QXHDR1's schema instead. The cases
// pin down the default rules. QXCOLD COLSETID (CHAR 12) gets twelve blanks, while QXROWD ROWSETID
// of the same size gets one. QXLINE SEQNO has DEFAULT 0, while packed amounts get the packed zero.
const std::vector<TableCase>& Cases() {
  static const std::vector<TableCase> cases = {
      {WorkTableId::kRowd,
       259,
       "PRIMARY KEY (ROWSETID,SEQNO));",
       73,
       185,
       1,
       0,
       {{1, "ROWSETID CHAR(12) DEFAULT ' '"},
        {2, "SEQNO INTEGER DEFAULT 0"},
        {4, "DESC CHAR(255) DEFAULT ' '"},
        {63, "SELCRIT1 CHAR(250) DEFAULT ' '"},
        {67, "SELCRIT5 CHAR(24) DEFAULT ' '"},
        {112, "TXTINTERPN INTEGER DEFAULT 0"},
        {144, "CURREVSIGN INTEGER DEFAULT 0"},
        {210, "NUMDECIMAL INTEGER DEFAULT 0"},
        {217, "SELCRIT CHAR(1024) DEFAULT ' '"},
        {259, "SEG10LEN INTEGER DEFAULT 0"}}},
      {WorkTableId::kCold,
       176,
       "PRIMARY KEY (COLSETID,COLID));",
       83,
       90,
       0,
       3,
       {{1, "COLSETID CHAR(12) DEFAULT '            '"},
        {2, "COLID CHAR(3) DEFAULT '   '"},
        {45, "COLWIDTH DECIMAL(19,0) DEFAULT x'0000000000000000000c'"},
        {48, "COLXPOS DECIMAL(19,0) DEFAULT x'0000000000000000000c'"},
        {131, "FORMULA5 CHAR(24) DEFAULT ' '"},
        {176, "SEG10LEN INTEGER DEFAULT 0"}}},
      {WorkTableId::kLine,
       490,
       "PRIMARY KEY (SEQNO,SECTNO,ROWSEQ,SORTBY,ORGID,ACCTID));",
       58,
       330,
       2,
       100,
       {{1, "SEQNO DECIMAL(19,0) DEFAULT 0"},
        {4, "SORTBY CHAR(60) DEFAULT '" + std::string(60, ' ') + "'"},
        {5, "ORGID CHAR(6) DEFAULT '      '"},
        {6, "ACCTID CHAR(45) DEFAULT '" + std::string(45, ' ') + "'"},
        {35, "COLA DECIMAL(19,0) DEFAULT x'0000000000000000000c'"},
        {133, "COLCU DECIMAL(19,0) DEFAULT x'0000000000000000000c'"},
        {134, "COLDECA INTEGER DEFAULT 0"},
        {331, "COLTYPECU INTEGER DEFAULT 0"},
        {490, "GROUPDESC CHAR(255) DEFAULT ' '"}}},
      {WorkTableId::kHead,
       628,
       "PRIMARY KEY (SEQNO,SECTNO));",
       40,
       381,
       206,
       1,
       {{1, "SEQNO DECIMAL(19,0) DEFAULT 0"},
        {26, "XPOSA INTEGER DEFAULT 0"},
        {223, "WDTHCU INTEGER DEFAULT 0"},
        {224, "BLNKLBFR1 INTEGER DEFAULT 0"},
        {628, "PRNTCPTO5 INTEGER DEFAULT 0"}}},
      {WorkTableId::kTotals,
       103,
       "PRIMARY KEY (SEQNO,GROUPBY));",
       1,
       0,
       2,
       100,
       {{2, "GROUPBY CHAR(125) DEFAULT ' '"},
        {5, "GRPTTLA DECIMAL(19,0) DEFAULT x'0000000000000000000c'"},
        {103, "GRPTTLCU DECIMAL(19,0) DEFAULT x'0000000000000000000c'"}}},
      {WorkTableId::kHdr1,
       627,
       "PRIMARY KEY (SEQNO,SECTNO));",
       102,
       424,
       100,
       1,
       {{34, "COLA CHAR(35) DEFAULT ' '"}, {627, "BDRBGBLUCU INTEGER DEFAULT 0"}}},
      {WorkTableId::kHdr5,
       627,
       "PRIMARY KEY (SEQNO,SECTNO));",
       102,
       424,
       100,
       1,
       {{133, "WDTHA INTEGER DEFAULT 0"}}},
      {WorkTableId::kCube,
       46,
       "PRIMARY KEY (SEQNO,SECTNO,ROWSEQ,ROWID,ORGID,ACCTID,COLID));",
       41,
       1,
       2,
       2,
       {{7, "COLID CHAR(3) DEFAULT ' '"},
        {41, "LABEL1 CHAR(35) DEFAULT ' '"},
        {46, "AMOUNT DECIMAL(19,0) DEFAULT x'0000000000000000000c'"}}},
  };
  return cases;
}

// This rebuilds the fragment CreateSql writes for one column, without the ", " that follows it.
std::string Definition(const WorkColumn& c) {
  return c.name + " " + c.SqlType() + " DEFAULT " + c.sqlDefault;
}

TEST_F(WorkCatalogueTest, TablesHaveTheirColumnsKindsKeysAndBoundaries) {
  const WorkCatalogue cat = Catalogue();
  for (const TableCase& c : Cases()) {
    const WorkTable& t = cat[c.table];
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.name, WorkTableName(c.table));
    ASSERT_EQ(t.columns.size(), c.columns);
    // The counts are indexed by the kind's value, so slots 0..3 are text, int16, int32 and packed,
    // in enum order.
    int counts[4] = {};
    for (const WorkColumn& col : t.columns) ++counts[static_cast<int>(col.kind)];
    EXPECT_EQ(counts[static_cast<int>(ColumnKind::kText)], c.texts);
    EXPECT_EQ(counts[static_cast<int>(ColumnKind::kInt16)], c.int16s);
    EXPECT_EQ(counts[static_cast<int>(ColumnKind::kInt32)], c.int32s);
    EXPECT_EQ(counts[static_cast<int>(ColumnKind::kPacked)], c.packed);
    const std::string create = t.CreateSql();
    // 13 is the length of "CREATE TABLE ", and the extra 1 is the "(" after the name. For QXLINE
    // this compares the first 20 characters, "CREATE TABLE QXLINE(".
    EXPECT_EQ(create.substr(0, 13 + t.name.size() + 1), "CREATE TABLE " + t.name + "(");
    // The key clause is compared as the tail of the text, so its "));" must also close the
    // statement exactly.
    EXPECT_EQ(create.substr(create.size() - std::string(c.key).size()), c.key);
    // Positions are counted from 1, hence the -1.
    for (const Boundary& b : c.boundaries)
      EXPECT_EQ(Definition(t.columns[static_cast<size_t>(b.position - 1)]), b.definition)
          << b.position;
  }
  // The five heading tables are one schema under five names.
  for (WorkTableId h : {WorkTableId::kHdr2, WorkTableId::kHdr3, WorkTableId::kHdr4}) {
    // Every table name has six characters, so 19 = 13 + 6 is where "(" starts. The bodies from
    // there on must match exactly.
    std::string a = cat[WorkTableId::kHdr1].CreateSql(), b = cat[h].CreateSql();
    EXPECT_EQ(a.substr(19), b.substr(19));
    EXPECT_EQ(b.substr(0, 19), std::string("CREATE TABLE ") + WorkTableName(h));
  }
}

TEST_F(WorkCatalogueTest, EveryStatementPreparesAndTheCreateLeavesEveryTableEmpty) {
  const WorkCatalogue cat = Catalogue();
  WorkDb db(session_);
  ASSERT_EQ(db.Open(), 0);
  ASSERT_EQ(db.CreateTables(cat), 0);
  // For each table, the insert must prepare and have one parameter per column. Each table must
  // also accept a row that sets only its last key column to the blob X'01' and leaves every other
  // column to its DEFAULT, which exercises each default clause on SQLite.
  for (const WorkTable& t : cat.tables) {
    SCOPED_TRACE(t.name);
    Statement insert, select;
    EXPECT_EQ(db.Prepare(t.InsertSql(), &insert), 0);
    EXPECT_EQ(sqlite3_bind_parameter_count(insert.get()), static_cast<int>(t.columns.size()));
    // Only tables whose first column is a packed SEQNO get the run select. QXROWD's SEQNO is an
    // integer at position 2, so it is skipped.
    if (t.Find("SEQNO") == 0 && t.columns[0].kind == ColumnKind::kPacked) {
      EXPECT_EQ(db.Prepare(t.SelectRunSql(), &select), 0);
      EXPECT_EQ(t.SelectRunSql(), "SELECT * FROM " + t.name + " WHERE SEQNO = ? ");
    }
    // A row of defaults under a key of its own.
    ASSERT_EQ(
        db.Exec("INSERT INTO " + t.name + " (" + t.columns[t.key.back()].name + ") VALUES (X'01')"),
        0);
  }
  // Dropped and created again: all eleven are empty.
  ASSERT_EQ(db.CreateTables(cat), 0);
  // Each table held one row before the second CreateTables, so a count of zero shows the row went
  // away.
  for (const WorkTable& t : cat.tables) {
    Statement count;
    ASSERT_EQ(db.Prepare("SELECT COUNT(*) FROM " + t.name, &count), 0);
    ASSERT_EQ(db.Step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count.get(), 0), 0) << t.name;
  }
  // None of these calls may have left a message.
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(db.Close(), 0);
}

// The host's stored fields of a created table, without the audit stamp and,
// for the second table of a view, without its key.
std::vector<std::string> StoredNames(host::LinkId link, const host::TableSpec& spec, int skipKeys) {
  // `fields` has eight slots beyond the spec's count, and tblFields reports the number actually
  // filled in `count`. Names come back blank-padded to the array width. `skipKeys` drops leading
  // fields by raw position.
  std::vector<std::string> names;
  host::TableHandle h = 0;
  EXPECT_EQ(host::tblOpen(link, &spec, 0, &h), 0);
  std::vector<host::FieldEntry> fields(spec.fieldCount + 8);
  uint16_t count = 0;
  EXPECT_EQ(host::tblFields(link, h, fields.data(), static_cast<uint16_t>(fields.size()), &count),
            0);
  EXPECT_EQ(host::tblClose(link, h), 0);
  for (uint16_t i = 0; i < count; ++i) {
    std::string n(fields[i].name, sizeof fields[i].name);
    // For an all-blank name, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
    // string is erased.
    n.erase(n.find_last_not_of(' ') + 1);
    if (n == "AUDTDATE" || n == "AUDTTIME" || n == "AUDTUSER" || n == "AUDTORG") continue;
    if (i < skipKeys) continue;
    names.push_back(n);
  }
  return names;
}

TEST_F(WorkCatalogueTest, ColumnsAreTheFieldsTheHostStoresForTheCreatedTables) {
  using qxdesign::OutputSpec;
  const WorkCatalogue cat = Catalogue();
  const auto names = [&](WorkTableId t) {
    std::vector<std::string> out;
    for (const WorkColumn& c : cat[t].columns) out.push_back(c.name);
    return out;
  };
  constexpr auto kLine = qxdesign::LineTable();
  constexpr auto kHead = qxdesign::HeadTable();
  constexpr auto kHead2 = qxdesign::Head2Table();
  constexpr auto kTotals = qxdesign::TotalsTable();
  constexpr auto kHeading = qxdesign::HeadingTable();
  constexpr auto kCube = qxdesign::CubeTable();

  EXPECT_EQ(names(WorkTableId::kLine),
            StoredNames(link_, OutputSpec("QXLINE", kLine, qxdesign::kLineKeys), 0));
  // One work table spans two host tables. QXHEAD's work columns are QXHEAD's stored fields
  // followed by QXHEAD2's, minus QXHEAD2's first kHeadKeys fields, which repeat the key.
  std::vector<std::string> head =
      StoredNames(link_, OutputSpec("QXHEAD", kHead, qxdesign::kHeadKeys), 0);
  const std::vector<std::string> head2 =
      StoredNames(link_, OutputSpec("QXHEAD2", kHead2, qxdesign::kHeadKeys), qxdesign::kHeadKeys);
  head.insert(head.end(), head2.begin(), head2.end());
  EXPECT_EQ(names(WorkTableId::kHead), head);
  EXPECT_EQ(names(WorkTableId::kTotals),
            StoredNames(link_, OutputSpec("QXTTLS", kTotals, qxdesign::kTotalsKeys), 0));
  // `n` maps to kHdr1 + n - 1, which relies on kHdr1..kHdr5 being consecutive enumerators.
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "QXHDR" + std::to_string(n);
    EXPECT_EQ(names(static_cast<WorkTableId>(static_cast<int>(WorkTableId::kHdr1) + n - 1)),
              StoredNames(link_, OutputSpec(name, kHeading, qxdesign::kHeadingKeys), 0))
        << name;
  }
  EXPECT_EQ(names(WorkTableId::kCube),
            StoredNames(link_, OutputSpec("QXCUBE", kCube, qxdesign::kCubeKeys), 0));

  // The design views' stored fields lead their work tables, the calculated
  // fields following them.
  const host::TableSpec rowd = {{'Q', 'X', 'R', 'O', 'W', 'D', ' ', ' '}, 3962, 220, 2, 2, 2, 0};
  const host::TableSpec cold = {{'Q', 'X', 'C', 'O', 'L', 'D', ' ', ' '}, 3668, 136, 1, 2, 2, 0};
  const std::vector<std::string> storedRowd = StoredNames(link_, rowd, 0);
  const std::vector<std::string> storedCold = StoredNames(link_, cold, 0);
  // QXROWD stores 216 of its 259 columns and QXCOLD 132 of its 176. The calculated fields come
  // after them, starting at indexes 216 and 132, as the last two checks show.
  ASSERT_EQ(storedRowd.size(), 216u);
  ASSERT_EQ(storedCold.size(), 132u);
  const std::vector<std::string> rowdCols = names(WorkTableId::kRowd);
  const std::vector<std::string> coldCols = names(WorkTableId::kCold);
  EXPECT_EQ(std::vector<std::string>(rowdCols.begin(), rowdCols.begin() + 216), storedRowd);
  EXPECT_EQ(std::vector<std::string>(coldCols.begin(), coldCols.begin() + 132), storedCold);
  EXPECT_EQ(rowdCols[216], "SELCRIT");
  EXPECT_EQ(coldCols[132], "IDXFRFISC");
}

// What a running design view reports of its fields: every view field's
// name, type, size and decimals (ops 5, 6 and 7) and key 0 (op 23).
struct ReportedFields {
  // Each field's `name` is set from the matching entry of `names`, which owns the trimmed text.
  std::vector<qxdesign::OutputColumn> fields;
  std::vector<std::string> names;  // the storage of the fields' names
  std::vector<int32_t> key;
};

ReportedFields Reported(const tmpl::CompositeSlot& slot) {
  ReportedFields out;
  const host::RvHandle rvh = tmpl::RvhOf(slot);
  const host::ViewHandle view = tmpl::ViewOf(slot);
  uint16_t count = 0;
  EXPECT_EQ(host::viewFieldCount(rvh, view, &count), 0);
  out.names.reserve(count);
  // View fields are numbered from 1, and each one must report its own position as its number.
  for (int32_t i = 1; i <= count; ++i) {
    char name[10] = {};
    int32_t number = 0;
    EXPECT_EQ(host::viewField(rvh, view, i, name, &number), 0);
    EXPECT_EQ(number, i);
    uint16_t type[4] = {};
    EXPECT_EQ(tmpl::viewExtendedType(slot, number, type), 0);
    std::string n(name, sizeof name);
    n.erase(n.find_last_not_of(' ') + 1);
    out.names.push_back(n);
    // The first three values of `type` fill the column's type, size and decimals, in that order.
    out.fields.push_back({{}, type[0], type[1], type[2], nullptr});
  }
  // The names are attached only after every name has been pushed, so the fields point at the final
  // strings.
  for (size_t i = 0; i < out.fields.size(); ++i) out.fields[i].name = out.names[i];
  char keyName[32] = {};
  uint16_t segments = 0;
  int32_t fields[16] = {};
  EXPECT_EQ(tmpl::viewExtendedKey(slot, 0, keyName, &segments, fields), 0);
  // A segment count above 16 would run past `fields`, so it yields an empty key instead, which
  // then fails the comparison with the library's key.
  out.key.assign(fields, fields + (segments <= 16 ? segments : 0));
  return out;
}

// The design library's field tables are what the plug-ins run with: every
// view field of the six design views, and key 0, as the running view
// reports them.
TEST_F(WorkCatalogueTest, DesignLibraryFieldsAreWhatTheRunningViewsReport) {
  // Each design view is opened as a running instance, and its field list and key 0 must equal the
  // library table field by field, decimals included.
  for (qxdesign::DesignView d : qxdesign::kDesignViews) {
    const qxdesign::DesignViewFields want = qxdesign::FieldsOf(d);
    SCOPED_TRACE(want.viewId);
    tmpl::CompositeSlot slot{};
    ASSERT_EQ(Opener()(want.viewId, &slot), 0);
    const ReportedFields got = Reported(slot);
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (size_t i = 0; i < want.fields.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(got.fields[i].name, want.fields[i].name);
      EXPECT_EQ(got.fields[i].type, want.fields[i].type);
      EXPECT_EQ(got.fields[i].size, want.fields[i].size);
      EXPECT_EQ(got.fields[i].decimals, want.fields[i].decimals);
    }
    EXPECT_EQ(got.key, want.key);
  }
  // The detail work tables are those fields, keyed by key 0.
  const WorkCatalogue cat = Catalogue();
  // Here only names, sizes and the key shift by one are compared; the kinds were already counted
  // in the first test.
  for (auto [t, d] : {std::pair{WorkTableId::kRowd, qxdesign::DesignView::kRowd},
                      std::pair{WorkTableId::kCold, qxdesign::DesignView::kCold}}) {
    const qxdesign::DesignViewFields f = qxdesign::FieldsOf(d);
    SCOPED_TRACE(f.viewId);
    ASSERT_EQ(cat[t].columns.size(), f.fields.size());
    for (size_t i = 0; i < f.fields.size(); ++i) {
      EXPECT_EQ(cat[t].columns[i].name, f.fields[i].name);
      EXPECT_EQ(cat[t].columns[i].size, f.fields[i].size);
    }
    ASSERT_EQ(cat[t].key.size(), f.key.size());
    for (size_t k = 0; k < f.key.size(); ++k)
      EXPECT_EQ(cat[t].key[k], static_cast<size_t>(f.key[k] - 1));
  }
}

// The compile-time column indexes (columns.h) stand where the run-time
// catalogue puts the same names, table by table: the counts agree and
// every index names the same column, so a Col<T>("NAME") that builds reads
// the column it names.
template <WorkTableId T>
void ExpectSameColumns(const WorkCatalogue& cat) {
  // The compile-time names are stored blank-padded, so trailing blanks are trimmed before
  // comparing. Checking Find also shows that no earlier column carries the same name.
  const WorkTable& t = cat[T];
  const auto& names = kColumnNames<T>;
  SCOPED_TRACE(t.name);
  ASSERT_EQ(t.columns.size(), names.kCount);
  for (size_t i = 0; i < names.kCount; ++i) {
    std::string n(names.name[i].data(), names.name[i].size());
    while (!n.empty() && n.back() == ' ') n.pop_back();
    EXPECT_EQ(t.columns[i].name, n) << "column " << i;
    EXPECT_EQ(t.Find(n), static_cast<int>(i)) << n;
  }
}

// This test needs no installed views, since it calls BuildCatalogue directly.
TEST(WorkColumnsTest, CompileTimeIndexesAreTheCatalogueColumns) {
  WorkCatalogue cat;
  ASSERT_EQ(BuildCatalogue(&cat), host::VIEW_OK);
  ExpectSameColumns<WorkTableId::kRowd>(cat);
  ExpectSameColumns<WorkTableId::kCold>(cat);
  ExpectSameColumns<WorkTableId::kLine>(cat);
  ExpectSameColumns<WorkTableId::kHead>(cat);
  ExpectSameColumns<WorkTableId::kTotals>(cat);
  ExpectSameColumns<WorkTableId::kHdr1>(cat);
  ExpectSameColumns<WorkTableId::kHdr2>(cat);
  ExpectSameColumns<WorkTableId::kHdr3>(cat);
  ExpectSameColumns<WorkTableId::kHdr4>(cat);
  ExpectSameColumns<WorkTableId::kHdr5>(cat);
  ExpectSameColumns<WorkTableId::kCube>(cat);
}

// Counts and boundary names of the tables and families the generator
// reaches by index.
static_assert(kColumnNames<WorkTableId::kLine>.kCount == 490);
// These checks run at compile time, so a mismatch stops the build rather than failing a test.
static_assert(kColumnNames<WorkTableId::kRowd>.kCount == 259);
static_assert(kColumnNames<WorkTableId::kCold>.kCount == 176);
static_assert(kColumnNames<WorkTableId::kHead>.kCount == 628);
static_assert(Col<WorkTableId::kLine>("SEQNO") == 0);
static_assert(Col<WorkTableId::kCold>("COLSETID") == 0 && Col<WorkTableId::kCold>("COLID") == 1);
// 175 is the last index of QXCOLD's 176 columns.
static_assert(Col<WorkTableId::kCold>("SEG10LEN") == 175);

// A family's At takes a 1-based member number, so At(1) and At(count) are its first and last
// columns. The letter families run A..Z, AA..AZ, BA..BZ, CA..CU, which is 99 members. QXLINE's
// COLA at position 35 therefore ends with COLCU at 133, and these 99 columns plus SEQNO make the
// 100 packed columns counted above.
TEST(WorkColumnsTest, FamiliesRunOnByNumber) {
  struct Case {
    ColumnFamily family;
    WorkTableId table;
    std::string first, last;
  };
  const Case cases[] = {
      {Letters<WorkTableId::kLine>("COL"), WorkTableId::kLine, "COLA", "COLCU"},
      {Letters<WorkTableId::kLine>("COLDEC"), WorkTableId::kLine, "COLDECA", "COLDECCU"},
      {Letters<WorkTableId::kLine>("COLTYPE"), WorkTableId::kLine, "COLTYPEA", "COLTYPECU"},
      {Letters<WorkTableId::kTotals>("GRPTTL"), WorkTableId::kTotals, "GRPTTLA", "GRPTTLCU"},
      {Numbered<WorkTableId::kCold>("HDRTO", 10), WorkTableId::kCold, "HDRTO1", "HDRTO10"},
      {Numbered<WorkTableId::kCold>("COL", 14, "OP"), WorkTableId::kCold, "COL1OP", "COL14OP"},
      {Numbered<WorkTableId::kRowd>("FORMULA", 3), WorkTableId::kRowd, "FORMULA1", "FORMULA3"},
  };
  WorkCatalogue cat;
  ASSERT_EQ(BuildCatalogue(&cat), host::VIEW_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const WorkTable& t = cat[c.table];
    EXPECT_EQ(t.columns[c.family.At(1)].name, c.first);
    EXPECT_EQ(t.columns[c.family.At(c.family.count)].name, c.last);
  }
}

}  // namespace
}  // namespace qxgen::work
