// Layouts of the host tables: the view field numbers, sizes and types the
// product relies on, the audit stamp behind the key, gapless offsets, and
// creation on a real data directory.
#include "layout_def.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "as_tables.h"
#include "cs_tables.h"
#include "gl_tables.h"
#include "host/link.h"
#include "host/session.h"
#include "host/table.h"
#include "host_tables.h"

namespace host::tables {
namespace {

// One row checks one view field of one table: the table comes from its accessor, and the view
// field number is mapped to a field index through TableLayout::viewField before the name, type and
// sizes are compared.
struct FieldCase {
  const TableLayout& (*table)();
  int viewField;  // view field number (tables numbered from 1)
  const char* name;
  // Compared with the FieldEntry at the mapped index: type with type, size with wLength, and
  // decimals with decimals.
  uint16_t type;
  uint16_t size;
  uint16_t decimals;
};

// View field numbers, names and types as the product's views use them.
const FieldCase kFieldCases[] = {
    {glAccounts, 1, "ACCTID", kTypeText, 45, 0},
    {glAccounts, 3, "ACCTDESC", kTypeText, 60, 0},
    {glAccounts, 4, "ACCTTYPE", kTypeText, 1, 0},
    {glAccounts, 5, "ACCTBAL", kTypeText, 1, 0},
    {glAccounts, 16, "ACCTGRPCOD", kTypeText, 12, 0},
    {glAccounts, 22, "ACCTFMTTD", kTypeText, 45, 0},
    {glAccounts, 23, "ACSEGVAL01", kTypeText, 15, 0},
    {glAccounts, 32, "ACSEGVAL10", kTypeText, 15, 0},
    {glAccounts, 33, "ACCTSEGVAL", kTypeText, 15, 0},
    {glAccounts, 34, "ACCTGRPSCD", kTypeText, 12, 0},
    {glOptions, 7, "ACCTSEG", kTypeText, 6, 0},
    {glOptions, 35, "DFLRATETYP", kTypeText, 2, 0},
    {glSegmentValues, 1, "IDSEG", kTypeText, 6, 0},
    {glSegmentValues, 2, "SEGVAL", kTypeText, 15, 0},
    {glSegmentValues, 3, "SEGVALDESC", kTypeText, 60, 0},
    {glSegments, 1, "IDSEG", kTypeText, 6, 0},
    {glSegments, 3, "SEGTYPE", kTypeBytes, 1, 0},
    {glSegments, 4, "SEGDESC", kTypeText, 60, 0},
    {glSegments, 5, "SEGLENGTH", kTypeDecimal, 4, 0},
    {glAccountGroups, 1, "ACCTGRPCOD", kTypeText, 12, 0},
    {glAccountGroups, 2, "ACCTGRPDES", kTypeText, 60, 0},
    {glAccountGroups, 4, "GRPCOD", kTypeInt16, 2, 0},
    {glFiscalSets, 1, "ACCTID", kTypeText, 45, 0},
    {glFiscalSets, 2, "FSCSYR", kTypeText, 4, 0},
    {glFiscalSets, 3, "FSCSDSG", kTypeText, 1, 0},
    {glFiscalSets, 4, "FSCSCURN", kTypeText, 3, 0},
    {glFiscalSets, 5, "FSCSCURTYP", kTypeText, 1, 0},
    {glFiscalSets, 7, "OPENBAL", kTypeDecimal, 10, 3},
    {glFiscalSets, 8, "NETPERD1", kTypeDecimal, 10, 3},
    {glFiscalSets, 22, "NETPERD15", kTypeDecimal, 10, 3},
    {csCompany, 1, "ORGID", kTypeText, 6, 0},
    {csCompany, 2, "CONAME", kTypeText, 60, 0},
    {csCompany, 3, "ADDR01", kTypeText, 60, 0},
    {csCompany, 6, "ADDR04", kTypeText, 60, 0},
    {csCompany, 7, "CITY", kTypeText, 30, 0},
    {csCompany, 8, "STATE", kTypeText, 30, 0},
    {csCompany, 9, "POSTAL", kTypeText, 20, 0},
    {csCompany, 10, "COUNTRY", kTypeText, 30, 0},
    {csCompany, 14, "PHONE", kTypeText, 30, 0},
    {csCompany, 15, "FAX", kTypeText, 30, 0},
    {csCompany, 16, "CONTACT", kTypeText, 60, 0},
    {csCompany, 19, "PERDFSC", kTypeInt16, 2, 0},
    {csCompany, 20, "QTR4PERD", kTypeInt16, 2, 0},
    {csCompany, 21, "HOMECUR", kTypeText, 3, 0},
    {csFiscalCalendar, 1, "FSCYEAR", kTypeText, 4, 0},
    {csFiscalCalendar, 5, "BGNDATE1", kTypeDate, 5, 0},
    {csFiscalCalendar, 17, "BGNDATE13", kTypeDate, 5, 0},
    {csFiscalCalendar, 18, "ENDDATE1", kTypeDate, 5, 0},
    {csFiscalCalendar, 30, "ENDDATE13", kTypeDate, 5, 0},
    {csSequence, 2, "NEXTSEQUEN", kTypeDecimal, 10, 0},
    {csRateTypes, 1, "RATETYPE", kTypeText, 2, 0},
    {csCurrencyTables, 1, "HOMECUR", kTypeText, 3, 0},
    {csCurrencyTables, 2, "RATETYPE", kTypeText, 2, 0},
    {csRates, 5, "RATE", kTypeDecimal, 8, 7},
    // AS0020 numbers its view fields from 0: view 0 ORGID, 1 description,
    // 2 ORGTYPE are table-order fields 1, 2 and 3.
    {asOrganisations, 1, "ORGID", kTypeText, 6, 0},
    {asOrganisations, 2, "ORGDESC", kTypeText, 60, 0},
    {asOrganisations, 3, "ORGTYPE", kTypeInt16, 2, 0},
    {asUsers, 1, "USERID", kTypeText, 8, 0},
};

// Any view field number that maps to a negative index stops the whole test at the ASSERT, because
// a fatal assertion returns from the test body and not just from this iteration of the loop.
TEST(HostTableLayout, ViewFieldsHaveTheNumbersNamesAndTypesTheViewsUse) {
  for (const FieldCase& c : kFieldCases) {
    const TableLayout& t = c.table();
    // Each failure is labelled with the table name and the view field number, so a row of
    // kFieldCases that fails can be found.
    SCOPED_TRACE(t.name() + " view field " + std::to_string(c.viewField));
    int idx = t.viewField(c.viewField);
    ASSERT_GE(idx, 0);
    EXPECT_EQ(t.names()[idx], c.name);
    const FieldEntry& f = t.fields()[idx];
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.wLength, c.size);
    EXPECT_EQ(f.decimals, c.decimals);
  }
}

// A recordLength of -1 leaves the record length unchecked. lastField is compared with the last
// name in table order, which may be a field outside the view numbering.
struct ShapeCase {
  const TableLayout& (*table)();
  const char* name;
  int keyFields;
  int viewFields;
  int recordLength;
  const char* lastField;
};

// Counts and sizes: key, view fields, record length, last field.
const ShapeCase kShapes[] = {
    {glAccounts, "GLAMF", 1, 34, 459, "ACCTGRPSCD"},
    {glFiscalSets, "GLAFS", 5, 22, 54 + 24 + 2 + 16 * 10, "NETPERD15"},
    {glOptions, "GLOPT", 1, 35, -1, "DFLRATETYP"},
    {glSegmentValues, "GLASV", 2, 4, -1, "CLOSEACCT"},
    {csCompany, "CSCOM", 1, 26, -1, "EMAILADDR"},
    {csFiscalCalendar, "CSFSC", 1, 32, 4 + 24 + 6 + 26 * 5 + 4, "CLSSTATUS"},
    {csRates, "CSCRR", 4, 7, 3 + 2 + 3 + 5 + 24 + 8 + 2 + 8, "SPREAD"},
    {asOrganisations, "ASORGS", 1, 5, -1, "HOMECUR"},
};

TEST(HostTableLayout, ShapesOfTheLargerTables) {
  for (const ShapeCase& c : kShapes) {
    const TableLayout& t = c.table();
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(t.valid()) << t.why();
    EXPECT_EQ(t.name(), c.name);
    EXPECT_EQ(t.keyFields(), c.keyFields);
    EXPECT_EQ(t.viewFieldCount(), c.viewFields);
    // For GLAFS the expected length 54 + 24 + 2 + 16 * 10 = 240; the 24 equals the audit stamp
    // sizes 5 + 5 + 8 + 6 checked in the next test.
    if (c.recordLength >= 0) {
      EXPECT_EQ(t.recordLength(), c.recordLength);
    }
    EXPECT_EQ(t.names().back(), c.lastField);
    // View numbers run from 1 to viewFieldCount, so both 0 and count + 1 must be refused with -1.
    EXPECT_EQ(t.viewField(c.viewFields + 1), -1);
    EXPECT_EQ(t.viewField(0), -1);
  }
}

// Every table: audit stamp right behind the key, fields without gaps,
// unique names, a TableSpec and key words that agree with the fields.
TEST(HostTableLayout, EveryTableIsGaplessWithTheAuditStampBehindItsKey) {
  // Company and system tables are checked together, so a table name used in both lists fails the
  // uniqueness check.
  std::vector<const TableLayout*> all = companyTables();
  all.insert(all.end(), systemTables().begin(), systemTables().end());
  std::set<std::string> tableNames;
  for (const TableLayout* t : all) {
    SCOPED_TRACE(t->name());
    ASSERT_TRUE(t->valid()) << t->why();
    EXPECT_TRUE(tableNames.insert(t->name()).second);
    int k = t->keyFields();
    // A table must have room for its key fields followed by the full audit stamp before the stamp
    // can be checked at indices k onward.
    ASSERT_GE(t->fieldCount(), k + kAuditFields);
    const char* audit[] = {"AUDTDATE", "AUDTTIME", "AUDTUSER", "AUDTORG"};
    const uint16_t auditSize[] = {5, 5, 8, 6};
    const uint16_t auditType[] = {kTypeDate, kTypeTime, kTypeText, kTypeText};
    for (int i = 0; i < kAuditFields; ++i) {
      EXPECT_EQ(t->names()[k + i], audit[i]);
      EXPECT_EQ(t->fields()[k + i].wLength, auditSize[i]);
      EXPECT_EQ(t->fields()[k + i].type, auditType[i]);
    }
    // Offsets must be gapless: each field starts where the one before ended. With a 45-byte key,
    // AUDTDATE sits at 45, AUDTTIME at 50, AUDTUSER at 55, AUDTORG at 63, and the next field at
    // 69.
    uint32_t offset = 0;
    std::set<std::string> names;
    for (int i = 0; i < t->fieldCount(); ++i) {
      EXPECT_EQ(t->fields()[i].offset, offset) << t->names()[i];
      offset += t->fields()[i].wLength;
      EXPECT_TRUE(names.insert(t->names()[i]).second) << t->names()[i];
      // FieldEntry::name is read as exactly 10 bytes, and only its first names()[i].size() bytes
      // must match the name; the bytes after that are not checked here.
      EXPECT_EQ(std::string(t->fields()[i].name, 10).substr(0, t->names()[i].size()),
                t->names()[i]);
    }
    // The spec handed to the table layer must agree with the fields: its record length is the
    // final offset, that is, the sum of all wLength values.
    EXPECT_EQ(t->spec().recordLength, offset);
    EXPECT_EQ(t->spec().fieldCount, t->fieldCount());
    EXPECT_EQ(t->spec().key0Segments, k);
    EXPECT_EQ(t->spec().kind, kTableStored);
    // Key words: key 0 unique over fields 0..k-1, then the further keys.
    const std::vector<uint16_t>& w = t->keyWords();
    // Key 0 is laid out as its key number (0), its segment count (k), then field indices 0..k-1 in
    // order.
    ASSERT_GE(w.size(), static_cast<size_t>(2 + k));
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], k);
    for (int i = 0; i < k; ++i) EXPECT_EQ(w[2 + i], i);
    size_t pos = 2 + k;
    int keys = 1;
    // Each further key takes two header words, with its segment count in the second, followed by
    // that many field indices. For example, with k = 1, the words {0,1,0, 1,2,5,6} hold key 0 and
    // one more key, so keys ends at 2. The ASSERT_LE keeps every read inside w.
    while (pos < w.size()) {
      ASSERT_LE(pos + 2 + w[pos + 1], w.size());
      for (int s = 0; s < w[pos + 1]; ++s) EXPECT_LT(w[pos + 2 + s], t->fieldCount());
      pos += 2 + w[pos + 1];
      ++keys;
    }
    EXPECT_EQ(t->spec().keyCount, keys);
    // The view field numbering skips exactly the audit stamp.
    for (int n = 1; n <= t->viewFieldCount(); ++n) {
      int idx = t->viewField(n);
      // Each mapped index must lie inside the key or after the audit stamp, never on one of the
      // stamp's fields.
      EXPECT_TRUE(idx < k || idx >= k + kAuditFields) << n;
    }
  }
}

// The last argument is the digit width, padded with zeros; a width of 0 writes the number as it
// is, so 1 gives "BGNDATE1" and 15 gives "NETPERD15".
TEST(HostTableLayout, FamilyNames) {
  EXPECT_EQ(familyName("ACSEGVAL", 1, 2), "ACSEGVAL01");
  EXPECT_EQ(familyName("ACSEGVAL", 10, 2), "ACSEGVAL10");
  EXPECT_EQ(familyName("NETPERD", 15, 0), "NETPERD15");
  EXPECT_EQ(familyName("BGNDATE", 1, 0), "BGNDATE1");
}

// Each description must build an invalid layout whose why() contains the listed words. The cases
// cover a table name that is too long, a field name longer than 10 characters, a key naming an
// unknown field, and key-0 segment counts of 0 and 3 over two fields. The last case is a
// 60000-byte field family that pushes the record past 65535 bytes.
TEST(HostTableLayout, DescriptionsThatCannotBeLaidOutAreRefused) {
  constexpr FieldRun longField[] = {text("ID", 4), text("WAYTOOLONGNAME", 2)};
  constexpr FieldRun ok[] = {text("ID", 4), text("DESC", 2)};
  constexpr KeyRun badKey[] = {{kKeyDuplicates, {"NOSUCH", nullptr}}};
  constexpr FieldRun huge[] = {text("ID", 4), family(text("BIG", 60000), 2, 0)};
  struct Bad {
    TableDescription def;
    const char* why;
  } cases[] = {
      {{"TOOLONGNAME", 1, ok, {}}, "table name"},
      {{"T", 1, longField, {}}, "longer than 10"},
      {{"T", 1, ok, badKey}, "unknown field: NOSUCH"},
      {{"T", 0, ok, {}}, "key 0"},
      {{"T", 3, ok, {}}, "key 0"},
      {{"T", 1, huge, {}}, "65535"},
  };
  for (const Bad& b : cases) {
    TableLayout t(b.def);
    EXPECT_FALSE(t.valid());
    EXPECT_NE(t.why().find(b.why), std::string::npos) << t.why();
  }
}

// Each test gets a fresh data directory named after the process id and the test name, so
// concurrent runs and different tests do not share files.
class HostTableCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_tables_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same pid and test name are cleared first, because
    // dbCreateDirectory must return 0.
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(dbCreateDirectory(dir_.string()), 0);
    session_ = sessionOpen("ADMIN", "SAMINC");
    ASSERT_NE(session_, 0);
  }
  // TearDown runs even when the test body fails, so the temporary directory is removed in every
  // case.
  void TearDown() override {
    lnkCloseSession(session_);
    sessionClose(session_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  SessionId session_ = 0;
};

// Creates the system tables on the system link and the company tables on the SAMINC link, then
// checks that the stored shape of each matches its own TableLayout.
TEST_F(HostTableCreate, EveryTableIsCreatedOnceAndOpensWithItsOwnDescription) {
  LinkId sys = 0, coy = 0;
  ASSERT_EQ(lnkSystem(session_, &sys), 0);
  ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &coy), 0);
  std::string why;
  ASSERT_EQ(createTables(sys, systemTables(), &why), 0) << why;
  ASSERT_EQ(createTables(coy, companyTables(), &why), 0) << why;
  // A second run finds every table and leaves it alone.
  ASSERT_EQ(createTables(coy, companyTables(), &why), 0) << why;
  // Each table is probed for the record length, field count and key count it was created with,
  // then opened through the same spec and closed again.
  for (auto [link, list] : {std::pair{sys, &systemTables()}, std::pair{coy, &companyTables()}}) {
    for (const TableLayout* t : *list) {
      SCOPED_TRACE(t->name());
      TableInfo info{};
      ASSERT_EQ(tblProbe(link, &t->spec(), &info), 0);
      EXPECT_EQ(info.recordLength, t->recordLength());
      EXPECT_EQ(info.fieldCount, t->fieldCount());
      EXPECT_EQ(info.keyCount, t->spec().keyCount);
      TableHandle h = 0;
      ASSERT_EQ(tblOpen(link, &t->spec(), 0, &h), 0);
      EXPECT_EQ(tblClose(link, h), 0);
    }
  }
  // Company tables are not in the system database.
  TableInfo info{};
  // Probing the system link with a company table's spec must report DB_TABLE_MISSING, which shows
  // that the two lists went to separate databases.
  EXPECT_EQ(tblProbe(sys, &glAccounts().spec(), &info), DB_TABLE_MISSING);
}

}  // namespace
}  // namespace host::tables
