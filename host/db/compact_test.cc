// Compact tables against tables of one column per field, on the table of
// every field type: the same records from reads by either key, browses
// under filters on fields of the encoded column, counts, updates through a
// shorter image, filter deletes and added fields; and what the encoded
// column holds.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/browse.h"
#include "host/record.h"
#include "host/table.h"
#include "host/table_store.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

using Image = std::vector<uint8_t>;

class CompactTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    compactSpec_ = mixed_.ts;
    memcpy(compactSpec_.name, "MIXEDC  ", 8);
    compactSpec_.kind = kTableStored | kTableCompact;
    plain_ = createMixed();
    ASSERT_EQ(tblCreate(link_, &compactSpec_, mixed_.fields.data(), mixed_.keys.data()), 0);
    ASSERT_EQ(tblOpen(link_, &compactSpec_, 0, &compact_), 0);
  }

  void setDec(Image& r, int i, const char* text) {
    const FieldEntry& f = mixed_.f(i);
    ASSERT_EQ(decFromText(&r[f.offset], f.wLength, f.decimals, text), 0) << text;
  }
  void setReal(Image& r, double d) { memcpy(&r[mixed_.f(Mixed::REAL).offset], &d, 8); }

  // Records with every field type at empty, ordinary and extreme values.
  std::vector<Image> Records() {
    std::vector<Image> out;
    const double reals[] = {0.0,    -1.5e300, 3.25, std::numeric_limits<double>::infinity(),
                            1e-300, -0.0};
    for (int n = 0; n < 12; ++n) {
      Image r = blank(n % 2 ? "ODD" : "EVEN", n);
      setText(r, Mixed::GROUPID, n % 3 == 0 ? "" : (n % 3 == 1 ? "G1" : "G2"));
      if (n % 4 != 0) {
        const std::string d =
            "descr " + std::to_string(n) + (n % 4 == 1 ? " \"x\\y\" \xe9\x01" : "");
        setText(r, Mixed::DESCR, d.c_str());
        r[mixed_.f(Mixed::BYTE1).offset] = static_cast<uint8_t>(n * 20);
        memcpy(&r[mixed_.f(Mixed::DIGITS).offset], n % 2 ? "0099" : "\0\0\x01\0", 4);
        setDec(r, Mixed::DATE, n % 2 ? "20241231" : "0");
        setDec(r, Mixed::TIME, n % 2 ? "23595999" : "1");
        setReal(r, reals[n % 6]);
        setDec(r, Mixed::AMOUNT, n % 2 ? "-12345678901234567.89" : "0.01");
        setInt(r, Mixed::I16, n % 2 ? -32768 : n);
        setInt(r, Mixed::I32, n % 3 ? INT32_MAX : -n);
        setInt(r, Mixed::FLAG, n % 2);
        setInt(r, Mixed::I64, n % 2 ? INT64_MIN : n);
        setDec(r, Mixed::RATE, n % 2 ? "-99999999.9999999" : "0");
      }
      out.push_back(r);
    }
    return out;
  }

  Image Comparable(Image r) {
    const FieldEntry& t = mixed_.f(Mixed::ATIME);
    memset(&r[t.offset], 0, t.wLength);
    return r;
  }

  std::vector<Image> Browse(TableHandle h, uint16_t key, const std::string& filter, bool down,
                            size_t size) {
    std::vector<Image> out;
    Image r(size, ' ');
    Status s = tblBrowse(link_, h, key, r.data(), r.size(), 0, down ? kBrowseDescending : 0,
                         filter.c_str());
    while (s == 0) {
      out.push_back(Comparable(r));
      s = tblFetch(link_, h, r.data(), r.size());
    }
    EXPECT_EQ(s, DB_END_OF_TABLE) << filter;
    return out;
  }

  // Both tables answer alike under `filter` by either key; the count.
  size_t Same(const std::string& filter, size_t size = 0) {
    SCOPED_TRACE(filter);
    if (size == 0) size = mixed_.reclen();
    for (uint16_t key : {0, 1})
      for (bool down : {false, true})
        EXPECT_EQ(Browse(compact_, key, filter, down, size),
                  Browse(plain_, key, filter, down, size));
    uint32_t a = 0, b = 0;
    EXPECT_EQ(tblFilterCount(link_, compact_, filter.c_str(), &a), 0);
    EXPECT_EQ(tblFilterCount(link_, plain_, filter.c_str(), &b), 0);
    EXPECT_EQ(a, b);
    return a;
  }

  TableSpec compactSpec_;
  TableHandle plain_ = 0, compact_ = 0;
};

TEST_F(CompactTest, EveryTypeReadsBackAsFromColumns) {
  for (Image& r : Records()) {
    Image a = r, b = r;
    ASSERT_EQ(tblInsert(link_, plain_, a.data(), a.size()), 0);
    ASSERT_EQ(tblInsert(link_, compact_, b.data(), b.size()), 0);
    Image x = r, y = r;
    ASSERT_EQ(tblRead(link_, compact_, 0, x.data(), x.size()), 0);
    ASSERT_EQ(tblRead(link_, plain_, 0, y.data(), y.size()), 0);
    EXPECT_EQ(Comparable(x), Comparable(y));
    // By the non-unique key too.
    ASSERT_EQ(tblRead(link_, compact_, 1, x.data(), x.size()), 0);
    ASSERT_EQ(tblRead(link_, plain_, 1, y.data(), y.size()), 0);
    EXPECT_EQ(Comparable(x), Comparable(y));
  }
  EXPECT_EQ(Same(""), 12u);
  size_t narrower = 0;
  for (const char* f :
       {"DESCR = \"descr 2\"", "DESCR LIKE \"%\"\"x%\"", "DESCR = \"\"", "REALV > 0", "REALV < 0",
        "AMOUNT < 0", "AMOUNT = 0.01", "I64 < 0", "I16 > 5", "FLAG = 1", "DATEV = 20241231",
        "TIMEV = 1", "BYTE1 >= 100", "RATE <> 0", "GROUPID = \"G1\" AND I32 > 0",
        "CODE = \"ODD\" OR DESCR = \"descr 4\"", "NOT (I16 > 5 OR DESCR = \"\")"}) {
    const size_t n = Same(f);
    if (n > 0 && n < 12) ++narrower;
  }
  EXPECT_GE(narrower, 10u);
}

TEST_F(CompactTest, AShorterImageUpdatesOnlyTheFieldsItHolds) {
  for (Image& r : Records()) {
    Image a = r, b = r;
    ASSERT_EQ(tblInsert(link_, plain_, a.data(), a.size()), 0);
    ASSERT_EQ(tblInsert(link_, compact_, b.data(), b.size()), 0);
  }
  // A definition that ends after AMOUNT (an older view of the table).
  const FieldEntry& amount = mixed_.f(Mixed::AMOUNT);
  const size_t shortSize = amount.offset + amount.wLength;
  for (TableSpec spec : {mixed_.ts, compactSpec_}) {
    spec.recordLength = static_cast<uint16_t>(shortSize);
    TableHandle h = 0;
    ASSERT_EQ(tblOpen(link_, &spec, 0, &h), 0);
    Image r = blank("ODD", 1);
    r.resize(shortSize);
    ASSERT_EQ(tblRead(link_, h, 0, r.data(), r.size()), 0);
    setText(r, Mixed::DESCR, "");
    setDec(r, Mixed::AMOUNT, "7.00");
    ASSERT_EQ(tblUpdate(link_, h, r.data(), r.size()), 0);
    ASSERT_EQ(tblClose(link_, h), 0);
  }
  Same("");
  Image r = blank("ODD", 1);
  ASSERT_EQ(tblRead(link_, compact_, 0, r.data(), r.size()), 0);
  // I16 lies beyond the shorter image: it kept its value.
  int16_t i16 = 0;
  memcpy(&i16, &r[mixed_.f(Mixed::I16).offset], 2);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(text(r, Mixed::DESCR), std::string(20, ' '));
}

TEST_F(CompactTest, FilterDeletesAndAddedFieldsAgree) {
  for (Image& r : Records()) {
    Image a = r, b = r;
    ASSERT_EQ(tblInsert(link_, plain_, a.data(), a.size()), 0);
    ASSERT_EQ(tblInsert(link_, compact_, b.data(), b.size()), 0);
  }
  for (TableHandle h : {plain_, compact_}) {
    ASSERT_EQ(tblFilterDelete(link_, h, "I16 < 0 OR DESCR = \"\""), 0);
    ASSERT_EQ(tblFilterDelete(link_, h, "CODE = \"EVEN\" AND SEQ = 2"), 0);
  }
  // Left: the even records 6 and 10.
  EXPECT_EQ(Same(""), 2u);
  // A field added in the middle: empty in the stored records, then written.
  const FieldEntry added = field("EXTRA", mixed_.f(Mixed::DESCR).offset, 6, kTypeText);
  ASSERT_EQ(tblAddFields(link_, "MIXED", 1, &added, "DESCR"), 0);
  ASSERT_EQ(tblAddFields(link_, "MIXEDC", 1, &added, "DESCR"), 0);
  const size_t wider = mixed_.reclen() + 6u;
  for (TableHandle* h : {&plain_, &compact_}) {
    TableInfo info{};
    ASSERT_EQ(tblInfo(link_, *h, &info), 0);
    EXPECT_EQ(info.recordLength, wider);
  }
  EXPECT_EQ(Same("", wider), 2u);
  EXPECT_EQ(Same("EXTRA = \"\"", wider), 2u);
  for (TableHandle h : {plain_, compact_}) {
    Image r(wider, ' ');
    ASSERT_EQ(tblBrowse(link_, h, 0, r.data(), r.size(), 0, 0, ""), 0);
    memcpy(&r[mixed_.f(Mixed::DESCR).offset], "extra!", 6);
    ASSERT_EQ(tblUpdate(link_, h, r.data(), r.size()), 0);
  }
  EXPECT_EQ(Same("EXTRA = \"extra!\"", wider), 1u);
}

TEST_F(CompactTest, TheEncodedColumnHoldsOnlyWhatIsNotEmpty) {
  Image r = blank("ODD", 1);
  setText(r, Mixed::DESCR, "a \"b\" \xe9");
  setDec(r, Mixed::AMOUNT, "-1.25");
  ASSERT_EQ(tblInsert(link_, compact_, r.data(), r.size()), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "SAMINC.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT CODE, SEQ, GROUPID, klv_rest, json_extract(klv_rest, "
                               "'$.DESCR'), json_extract(klv_rest, '$.AMOUNT') FROM "
                               "klv_compact_MIXEDC",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  auto col = [&](int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL");
  };
  EXPECT_EQ(col(0), "ODD");
  EXPECT_EQ(col(1), "1");
  EXPECT_EQ(col(2), "");  // a key field keeps its column, empty or not
  const std::string rest = col(3);
  EXPECT_EQ(rest.find("I16"), std::string::npos) << rest;
  EXPECT_EQ(rest.find("REALV"), std::string::npos) << rest;
  EXPECT_NE(rest.find("\"AUDTUSER\":\"TESTER\""), std::string::npos) << rest;
  EXPECT_EQ(col(4), "a \"b\" \xc3\xa9");
  EXPECT_EQ(col(5), "-125");
  sqlite3_finalize(st);
  // A field the row does not hold reads empty through ifnull, as its
  // column would.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT CODE, ifnull(json_extract(klv_rest, '$.DESCR'), ''), "
                               "ifnull(json_extract(klv_rest, '$.AMOUNT'), 0), "
                               "ifnull(json_extract(klv_rest, '$.I16'), 0), "
                               "ifnull(json_extract(klv_rest, '$.DATEV'), 0), "
                               "ifnull(json_extract(klv_rest, '$.AUDTUSER'), '') "
                               "FROM klv_compact_MIXEDC WHERE SEQ = 1",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(col(0), "ODD");
  EXPECT_EQ(col(1), "a \"b\" \xc3\xa9");
  EXPECT_EQ(col(2), "-125");
  EXPECT_EQ(col(3), "0");
  EXPECT_EQ(col(4), "0");
  EXPECT_EQ(col(5), "TESTER");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The objects of the company file's schema named `name` (any case), as
// "type name" lines, read on a connection of its own.
std::string SchemaObjects(const std::filesystem::path& file, const std::string& name) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT type || ' ' || name FROM sqlite_master WHERE name = ?1 "
                               "COLLATE NOCASE ORDER BY 1",
                               -1, &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  std::string out;
  while (sqlite3_step(st) == SQLITE_ROW)
    out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + std::string("\n");
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Runs `sql` on a connection of its own to the company file.
void RawExec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
      << sql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// A view of a compact table's name as files made before hold one (its
// rows' fields as columns, read from klv_rest); the host never reads it.
std::string OldView(const std::string& name) {
  return "CREATE VIEW \"" + name +
         "\" AS SELECT CODE, SEQ, GROUPID, ifnull(json_extract(klv_rest, '$.DESCR'), '') AS "
         "DESCR, ifnull(json_extract(klv_rest, '$.AMOUNT'), 0) AS AMOUNT FROM "
         "\"klv_compact_" +
         name + "\"";
}

// The rows of a compact table lie in klv_compact_<name>; the table's own
// name is no object of the file's schema, not after fields are added either.
TEST_F(CompactTest, ACompactTableLeavesItsOwnNameFree) {
  const std::filesystem::path file = dir_ / "SAMINC.db";
  EXPECT_EQ(SchemaObjects(file, "MIXEDC"), "");
  EXPECT_EQ(SchemaObjects(file, "klv_compact_MIXEDC"), "table klv_compact_MIXEDC\n");
  EXPECT_EQ(SchemaObjects(file, "MIXED"), "table MIXED\n");
  const FieldEntry added = field("EXTRA", mixed_.reclen(), 6, kTypeText);
  ASSERT_EQ(tblAddFields(link_, "MIXEDC", 1, &added, "RATE"), 0);
  EXPECT_EQ(SchemaObjects(file, "MIXEDC"), "");
}

// A file that holds a view of a compact table's name (made before) works as
// any other: records go in, read back, update and go out as in the plain
// table, and the view stays until the table layer changes the table's
// schema: adding fields, dropping it, or creating it anew each drop it.
TEST_F(CompactTest, AnOldViewOfTheNameIsHarmlessAndGoesWithASchemaChange) {
  const std::filesystem::path file = dir_ / "SAMINC.db";
  RawExec(file, OldView("MIXEDC"));
  ASSERT_EQ(SchemaObjects(file, "MIXEDC"), "view MIXEDC\n");
  for (Image& r : Records()) {
    Image a = r, b = r;
    ASSERT_EQ(tblInsert(link_, plain_, a.data(), a.size()), 0);
    ASSERT_EQ(tblInsert(link_, compact_, b.data(), b.size()), 0);
  }
  EXPECT_EQ(Same(""), 12u);
  for (TableHandle h : {plain_, compact_}) {
    Image r = blank("EVEN", 2);
    ASSERT_EQ(tblRead(link_, h, 0, r.data(), r.size()), 0);
    setText(r, Mixed::DESCR, "changed");
    ASSERT_EQ(tblUpdate(link_, h, r.data(), r.size()), 0);
    r = blank("EVEN", 4);
    ASSERT_EQ(tblRead(link_, h, 0, r.data(), r.size()), 0);
    ASSERT_EQ(tblDelete(link_, h), 0);
    ASSERT_EQ(tblFilterDelete(link_, h, "AMOUNT < 0"), 0);
  }
  EXPECT_EQ(Same("DESCR = \"changed\""), 1u);
  // Left: the even records but 4 (the odd ones hold negative amounts).
  EXPECT_EQ(Same(""), 5u);
  EXPECT_EQ(SchemaObjects(file, "MIXEDC"), "view MIXEDC\n");

  // Each schema change of the table drops the view: (what, change).
  const FieldEntry added = field("EXTRA", mixed_.reclen(), 6, kTypeText);
  const std::vector<std::pair<const char*, std::function<Status()>>> changes = {
      {"add fields", [&] { return tblAddFields(link_, "MIXEDC", 1, &added, "RATE"); }},
      {"drop", [&] { return tblDrop(link_, &compactSpec_); }},
      {"create",
       [&] { return tblCreate(link_, &compactSpec_, mixed_.fields.data(), mixed_.keys.data()); }},
  };
  ASSERT_EQ(tblClose(link_, compact_), 0);
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // A view left over without its table, before the create.
    if (SchemaObjects(file, "MIXEDC").empty()) RawExec(file, OldView("MIXEDC"));
    ASSERT_EQ(SchemaObjects(file, "MIXEDC"), "view MIXEDC\n");
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(SchemaObjects(file, "MIXEDC"), "");
  }
  // The table made anew takes records.
  ASSERT_EQ(tblOpen(link_, &compactSpec_, 0, &compact_), 0);
  Image r = Records()[1];
  ASSERT_EQ(tblInsert(link_, compact_, r.data(), r.size()), 0);
  Image back = blank("ODD", 1);
  ASSERT_EQ(tblRead(link_, compact_, 0, back.data(), back.size()), 0);
  EXPECT_EQ(text(back, Mixed::DESCR), text(r, Mixed::DESCR));
}

}  // namespace
}  // namespace host::dbtest
