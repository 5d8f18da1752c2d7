// A stored value that does not fit its field, written with SQL behind the
// table layer's back: the read or browse that meets it names the record's
// key, the field and the value as stored (lnkStoredValueFault), until the
// link's next error.
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/record.h"
#include "host/table_store.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

TEST_F(DbTest, AStoredValueThatDoesNotFitNamesItsRecordFieldAndValue) {
  const TableHandle h = createMixed();
  struct Case {
    const char* set;    // SQL on record B 2
    const char* field;  // the field named
    const char* value;  // its value as stored
  };
  const Case cases[] = {
      {"I16 = 70000", "I16", "70000"},
      {"AMOUNT = 'abc'", "AMOUNT", "\"abc\""},
      {"I32 = 1.5", "I32", "1.5"},
      {"REALV = 'x  '", "REALV", "\"x\""},
      {"AMOUNT = X'0A1B'", "AMOUNT", "0x0A1B"},
      {"AMOUNT = 1e30", "AMOUNT", "1e+30"},
  };
  std::vector<uint8_t> a = blank("A", 1), b = blank("B", 2);
  ASSERT_EQ(tblInsert(link_, h, a.data(), a.size()), 0);
  ASSERT_EQ(tblInsert(link_, h, b.data(), b.size()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_EQ(sqlExecute(link_, std::string("UPDATE MIXED SET I16 = 0, I32 = 0, REALV = 0, "
                                            "AMOUNT = 0 WHERE CODE = 'B'")
                                    .c_str()),
              0);
    ASSERT_EQ(
        sqlExecute(link_, (std::string("UPDATE MIXED SET ") + c.set + " WHERE CODE = 'B'").c_str()),
        0);
    // A read of the record by its key, and a browse reaching it past A.
    std::vector<uint8_t> r = blank("B", 2);
    EXPECT_TRUE(isError(tblRead(link_, h, 0, r.data(), r.size())));
    StoredValueFault f;
    ASSERT_EQ(lnkStoredValueFault(link_, &f), 0);
    EXPECT_EQ(f.table, "MIXED");
    EXPECT_EQ(f.key, "B 2");
    EXPECT_EQ(f.field, c.field);
    EXPECT_EQ(f.value, c.value);
    EXPECT_EQ(storedValueFaultLine(f, "V1"),
              std::string("view V1, record B 2: ") + c.field + " " + c.value +
                  " is refused (the value does not fit its field in table MIXED)");

    // Another error of the link leaves no stored value behind it.
    EXPECT_EQ(tblRead(link_, h, 0, r.data(), 3), DB_BAD_RECORD);
    EXPECT_EQ(lnkStoredValueFault(link_, &f), DB_NOT_FOUND);

    Status st = tblBrowse(link_, h, 0, r.data(), r.size(), 0, 0, nullptr);
    while (st == 0) st = tblFetch(link_, h, r.data(), r.size());
    EXPECT_TRUE(isError(st)) << st;
    ASSERT_EQ(lnkStoredValueFault(link_, &f), 0);
    EXPECT_EQ(f.key, "B 2");
    EXPECT_EQ(f.field, c.field);
    EXPECT_EQ(f.value, c.value);
  }
  StoredValueFault f;
  EXPECT_EQ(lnkStoredValueFault(link_, nullptr), HOST_BAD_ARGUMENT);
  EXPECT_EQ(lnkStoredValueFault(0, &f), HOST_BAD_HANDLE);
}

// A text stored with SQL into one record (B 2) of MIXED and of its compact
// twin MIXEDC (DESCR in its encoded column there), then read back.
class StoredTextTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    plain_ = createMixed();
    TableSpec compact = mixed_.ts;
    memcpy(compact.name, "MIXEDC  ", 8);
    compact.kind = kTableStored | kTableCompact;
    ASSERT_EQ(tblCreate(link_, &compact, mixed_.fields.data(), mixed_.keys.data()), 0);
    ASSERT_EQ(tblOpen(link_, &compact, 0, &compact_), 0);
  }

  std::string Table(TableHandle h) const { return h == compact_ ? "MIXEDC" : "MIXED"; }
  std::string Name(int field) const {
    std::string name(mixed_.f(field).name, sizeof mixed_.f(field).name);
    return name.erase(name.find_last_not_of(' ') + 1);
  }

  // Table h holds record B 2 alone, `field` set to `stored` behind its back.
  void Store(TableHandle h, int field, const std::string& stored) {
    ASSERT_EQ(tblEmpty(link_, h), 0);
    std::vector<uint8_t> b = blank("B", 2);
    ASSERT_EQ(tblInsert(link_, h, b.data(), b.size()), 0);
    // A NUL cannot stand in a literal: it is joined in with char(0).
    std::string literal = "'";
    for (const char c : stored)
      literal += c == '\0' ? std::string("' || char(0) || '") : std::string(1, c);
    literal += "'";
    const bool encoded = h == compact_ && field == Mixed::DESCR;
    const std::string sql =
        "UPDATE " + std::string(h == compact_ ? "klv_compact_" : "") + Table(h) + " SET " +
        (encoded ? "klv_rest = json_set(ifnull(klv_rest, '{}'), '$.DESCR', " + literal + ")"
                 : Name(field) + " = " + literal);
    ASSERT_EQ(sqlExecute(link_, sql.c_str()), 0);
  }

  // The fault behind the link's last error as one text to compare.
  std::string Fault() {
    StoredValueFault f;
    if (Status st = lnkStoredValueFault(link_, &f)) return "status " + std::to_string(st);
    return f.table + " | " + f.key + " | " + f.field + " | " + f.value;
  }

  TableHandle plain_ = 0, compact_ = 0;
};

// Texts stored into one field of MIXED, each with what the field then
// holds.
struct TextCase {
  const char* what;
  int field;               // DESCR (20), CODE (8, key 0) or GROUPID (4, key 1)
  std::string stored;      // UTF-8, as sqlite3 writes it
  std::string held;        // the field's Latin-1 bytes; "" when it does not fit
  std::string shown = {};  // the value the fault shows, when not `stored` itself
};

std::vector<TextCase> TextCases() {
  const std::string a19(19, 'a'), a20(20, 'a'), e = "\xc3\xa9", euro = "\xe2\x82\xac";
  std::string e20;
  for (int i = 0; i < 20; ++i) e20 += e;
  return {
      {"exactly the field's length", Mixed::DESCR, a20, a20},
      {"one longer", Mixed::DESCR, a20 + "b", ""},
      {"trailing blanks beyond", Mixed::DESCR, a20 + "     ", a20},
      {"a character after blanks beyond", Mixed::DESCR, "abc" + std::string(20, ' ') + "d", ""},
      {"two-byte character at the edge", Mixed::DESCR, a19 + e, a19 + "\xe9"},
      {"two-byte character one beyond", Mixed::DESCR, a20 + e, ""},
      {"every character two bytes", Mixed::DESCR, e20, std::string(20, '\xe9')},
      {"every character two bytes, one more", Mixed::DESCR, e20 + e, ""},
      // A character the field cannot hold is never read as another: "?"
      // for a euro sign, an emoji or a Hebrew letter, the text cut at a
      // NUL, a byte that is no UTF-8 read as "?".
      {"beyond Latin-1 at the edge", Mixed::DESCR, a19 + euro, ""},
      {"an emoji", Mixed::DESCR, "Suspense \xf0\x9f\x98\x80", ""},
      {"Hebrew letters", Mixed::DESCR, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", ""},
      {"a NUL inside", Mixed::DESCR, std::string("ab\0cd", 5), "", "ab\\x00cd"},
      {"a byte that is no UTF-8", Mixed::DESCR, "ab\xff", "", "ab\\xFF"},
      {"a key holding a NUL", Mixed::CODE, std::string("AB\0CD", 5), "", "AB\\x00CD"},
      {"key field, its length", Mixed::CODE, "ABCDEFGH", "ABCDEFGH"},
      {"key field, one longer", Mixed::CODE, "ABCDEFGHI", ""},
      {"second key's field, one longer", Mixed::GROUPID, "G1234", ""},
  };
}

// A text stored longer than its field (sqlite3 writing past the table
// layer) is a value that does not fit its field, on a table of one column
// per field and on a compact one, by a read, a browse and a block read; a
// text that fits reads back whole. A field's length counts characters
// (Latin-1 bytes in the record, one to four bytes of UTF-8 as stored),
// after the trailing blanks the storage drops; a character the field
// cannot hold (above U+00FF, NUL, bytes that are no UTF-8) does not fit it
// either.
TEST_F(StoredTextTest, ATextLongerThanItsFieldDoesNotFitIt) {
  for (const TableHandle h : {plain_, compact_}) {
    for (const TextCase& c : TextCases()) {
      SCOPED_TRACE(Table(h) + ": " + c.what);
      Store(h, c.field, c.stored);
      const std::string code = c.field == Mixed::CODE ? c.stored : "B";
      std::vector<uint8_t> r = blank(code.c_str(), 2), w = blank("", 0);
      const Status read = tblRead(link_, h, 0, r.data(), r.size());
      const std::string readFault = Fault();
      const Status walked = tblBrowse(link_, h, 0, w.data(), w.size(), 0, 0, nullptr);
      if (!c.held.empty()) {
        ASSERT_EQ(read, 0);
        EXPECT_EQ(text(r, c.field), c.held);
        ASSERT_EQ(walked, 0);
        EXPECT_EQ(text(w, c.field), c.held);
        continue;
      }
      // The record is named by the key it holds, its field and its whole
      // value. A read by key finds no record whose key was stored too long
      // (that key is not the one asked for); the browse and the block meet
      // it.
      const std::string shown = c.shown.empty() ? c.stored : c.shown;
      const std::string fault = Table(h) + " | " + (c.field == Mixed::CODE ? shown : code) +
                                " 2 | " + Name(c.field) + " | \"" + shown + "\"";
      if (c.field == Mixed::CODE) {
        EXPECT_EQ(read, DB_NOT_FOUND);
      } else {
        EXPECT_EQ(read, HOST_OVERFLOW);
        EXPECT_EQ(readFault, fault);
      }
      EXPECT_EQ(walked, HOST_OVERFLOW);
      EXPECT_EQ(Fault(), fault);
      ASSERT_EQ(tblSelectBlockCompiled(link_, h, nullptr, 0, true), 0);
      std::vector<uint8_t> block(mixed_.reclen() * 4);
      uint16_t count = 99;
      EXPECT_EQ(tblReadBlock(link_, h, block.data(), 4, mixed_.reclen(), &count), HOST_OVERFLOW);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(Fault(), fault);
    }
  }
}

// A walk meets a record that cannot be read at its turn, after the records
// before it, and goes on past it: the next fetch delivers the record after
// it, by fetch and by block; a walk pinned to another CODE never reads it.
TEST_F(DbTest, AWalkGoesOnPastARecordThatCannotBeRead) {
  const TableHandle h = createMixed();
  for (const auto& [code, seq] : {std::pair{"A", 1}, {"A", 2}, {"A", 3}, {"B", 1}, {"B", 2}}) {
    std::vector<uint8_t> r = blank(code, seq);
    ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0);
  }
  ASSERT_EQ(sqlExecute(link_, "UPDATE MIXED SET I16 = 70000 WHERE CODE = 'A' AND SEQ = 2"), 0);
  const auto key = [&](const uint8_t* image) {
    std::vector<uint8_t> r(image, image + mixed_.reclen());
    std::string code = text(r, Mixed::CODE);
    code.erase(code.find_last_not_of(' ') + 1);
    int32_t seq = 0;
    memcpy(&seq, &r[mixed_.f(Mixed::SEQ).offset], sizeof seq);
    return code + " " + std::to_string(seq);
  };
  // Each walk: what every call gave, "A 1", "fault A 2", "end".
  const auto outcome = [&](Status st, const uint8_t* image) {
    if (st == DB_END_OF_TABLE) return std::string("end");
    if (st == 0) return key(image);
    StoredValueFault f;
    if (lnkStoredValueFault(link_, &f) != 0) return "status " + std::to_string(st);
    return "fault " + f.key + " " + f.field;
  };
  const std::vector<std::string> everything = {"A 1", "fault A 2 I16", "A 3", "B 1", "B 2", "end"};
  struct Walk {
    const char* name;
    const char* pin;  // CODE pinned, or nullptr
    std::vector<std::string> expected;
  };
  const Walk walks[] = {
      {"whole table", nullptr, everything},
      {"pinned to A", "A", {"A 1", "fault A 2 I16", "A 3", "end"}},
      {"pinned to B", "B", {"B 1", "B 2", "end"}},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    // Fetch by fetch.
    std::vector<uint8_t> r = blank(w.pin != nullptr ? w.pin : "", 0);
    std::vector<std::string> got;
    Status st = tblBrowse(link_, h, 0, r.data(), r.size(), w.pin != nullptr ? 1 : 0, 0, nullptr);
    for (int i = 0; i < 10; ++i) {
      got.push_back(outcome(st, r.data()));
      if (st == DB_END_OF_TABLE) break;
      st = tblFetch(link_, h, r.data(), r.size());
    }
    EXPECT_EQ(got, w.expected);
    // Block by block: a block ends before the record that cannot be read,
    // the next one fails with it and the one after goes on.
    got.clear();
    st = w.pin != nullptr ? tblSelectBlockPinned(link_, h, nullptr, 0, true, r.data(), r.size(), 1)
                          : tblSelectBlockCompiled(link_, h, nullptr, 0, true);
    ASSERT_EQ(st, 0);
    std::vector<uint8_t> block(mixed_.reclen() * 10);
    for (int i = 0; i < 10; ++i) {
      uint16_t count = 99;
      st = tblReadBlock(link_, h, block.data(), 10, mixed_.reclen(), &count);
      for (uint16_t n = 0; n < count; ++n) got.push_back(key(&block[n * mixed_.reclen()]));
      if (st != 0) got.push_back(outcome(st, nullptr));
      if (st == DB_END_OF_TABLE) break;
      EXPECT_TRUE(st == 0 || count == 0) << "records delivered with a failure";
    }
    EXPECT_EQ(got, w.expected);
  }
}

// The line a view posts for a record that cannot be read is known by its
// record, field, value and table, whatever company and view it names.
TEST_F(DbTest, AFaultKnowsItsOwnLine) {
  const StoredValueFault f{"MIXED", "A 2", "I16", "70000"};
  const std::string tail =
      ", record A 2: I16 70000 is refused (the value does not fit its field in table MIXED)";
  EXPECT_TRUE(storedValueFaultNames(f, "Company SAMINC, view V1" + tail));
  EXPECT_TRUE(storedValueFaultNames(f, storedValueFaultLine(f, "V2")));
  EXPECT_FALSE(storedValueFaultNames(f,
                                     "Company SAMINC, view V1, record A 3: I16 70000 is refused"
                                     " (the value does not fit its field in table MIXED)"));
  EXPECT_FALSE(storedValueFaultNames(f, "Company SAMINC, view V1" + tail + " and more"));
  EXPECT_FALSE(storedValueFaultNames(f, "record A 2" + tail));
  EXPECT_FALSE(storedValueFaultNames(StoredValueFault{}, "view V1" + tail));
}

}  // namespace
}  // namespace host::dbtest
