// A stored value that does not fit its field, written with SQL behind the
// table layer's back: the read or browse that meets it names the record's
// key, the field and the value as stored (lnkStoredValueFault), until the
// link's next error.
#include <string>
#include <vector>

#include "host/browse.h"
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

}  // namespace
}  // namespace host::dbtest
