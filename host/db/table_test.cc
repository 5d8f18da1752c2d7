// Tables and record calls: round trip of every field type, keys, audit
// stamp, size checks, create/drop/probe, added and widened fields.
#include <sqlite3.h>

#include "host/browse.h"
#include "host/record.h"
#include "host/table.h"
#include "host/table_setup.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

// Writes a packed value from text into field i.
void setDec(const Mixed& m, std::vector<uint8_t>& r, int i, const char* text) {
  // Fills a packed decimal field from its text form, using the field's width and decimal count
  // from the MIXED description; the assertion fails with the offending text when decFromText
  // returns anything but 0.
  const FieldEntry& f = m.f(i);
  ASSERT_EQ(decFromText(&r[f.offset], f.wLength, f.decimals, text), 0) << text;
}

// Each case is inserted and read back by key 0, and the read image must equal the inserted one
// byte for byte. Row B is then checked in its SQL columns, opened directly and not through the
// link.
TEST_F(DbTest, EveryFieldTypeRoundTripsThroughSql) {
  TableHandle h = createMixed();
  struct Case {
    const char* code;
    const char* descr;
    uint8_t byte1;
    const char* digits;
    const char* date;
    const char* time;
    double real;
    const char* amount;
    int16_t i16;
    int32_t i32;
    int16_t flag;
    int64_t i64;
    const char* rate;
  };
  // Row A holds zeros and empty values, row B the low ends of each range and row C the high ends.
  // In row C, AMOUNT with 2 decimals scales to 9223372036854775807, exactly INT64_MAX.
  const Case cases[] = {
      {"A", "plain text", 0, "0000", "0", "0", 0.0, "0.00", 0, 0, 0, 0, "0"},
      {"B",
       "caf\xe9 \xfc"
       "ber",
       255, "0099", "20241231", "23595999", -1.5e300, "-12345678901234567.89", -32768, INT32_MIN, 1,
       INT64_MIN, "-99999999.9999999"},
      {"C", "  leading blanks", 7, "1234", "19000101", "00000001", 3.25, "92233720368547758.07",
       32767, INT32_MAX, -2, INT64_MAX, "12.3456789"},
  };
  for (const Case& c : cases) {
    // blank sets key 0 (CODE, SEQ) and clears every other field, so only the fields set below
    // differ from the empty image.
    std::vector<uint8_t> r = blank(c.code, 1);
    setText(r, Mixed::DESCR, c.descr);
    r[mixed_.f(Mixed::BYTE1).offset] = c.byte1;
    // DIGITS is a 4-byte bytes field, so exactly 4 characters are copied and no terminator.
    memcpy(&r[mixed_.f(Mixed::DIGITS).offset], c.digits, 4);
    setDec(mixed_, r, Mixed::DATE, c.date);
    setDec(mixed_, r, Mixed::TIME, c.time);
    // The double's 8 bytes are copied raw, in the host's byte order, which is the image form of
    // REALV.
    memcpy(&r[mixed_.f(Mixed::REAL).offset], &c.real, 8);
    setDec(mixed_, r, Mixed::AMOUNT, c.amount);
    setInt(r, Mixed::I16, c.i16);
    setInt(r, Mixed::I32, c.i32);
    setInt(r, Mixed::FLAG, c.flag);
    setInt(r, Mixed::I64, c.i64);
    setDec(mixed_, r, Mixed::RATE, c.rate);
    ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0) << c.code;

    // Only the key is set in this image, so an equal result shows that the read filled in every
    // other field.
    std::vector<uint8_t> back = blank(c.code, 1);
    ASSERT_EQ(tblRead(link_, h, 0, back.data(), back.size()), 0) << c.code;
    EXPECT_EQ(back, r) << c.code;  // the inserted image carries the stamp too
  }
  // The SQL forms are the documented ones.
  sqlite3* raw = nullptr;
  // The database file is named after the company opened by the fixture's link and lives in the
  // fixture's temporary directory.
  ASSERT_EQ(sqlite3_open((dir_ / "SAMINC.db").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(
                raw,
                "SELECT CODE, DESCR, DATEV, AMOUNT, RATE, AUDTDATE, AUDTUSER, length(DIGITS), "
                "typeof(DIGITS) FROM MIXED WHERE CODE = 'B'",
                -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "B");
  // Single-byte accented characters in the image are stored in the column as UTF-8 two-byte
  // sequences.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
               "caf\xc3\xa9 \xc3\xbc"
               "ber");
  EXPECT_EQ(sqlite3_column_int64(st, 2), 20241231);
  // Decimals are stored as integers scaled by ten to the power of their decimals:
  // -12345678901234567.89 with 2 decimals gives -1234567890123456789.
  EXPECT_EQ(sqlite3_column_int64(st, 3), -1234567890123456789LL);
  // RATE has 7 decimals, so -99999999.9999999 is stored as -999999999999999.
  EXPECT_EQ(sqlite3_column_int64(st, 4), -999999999999999LL);
  // The audit date and user come from the session, which SetUp opened as TESTER with date
  // 20240315.
  EXPECT_EQ(sqlite3_column_int64(st, 5), 20240315);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 6)), "TESTER");
  // Bytes fields are stored as blobs of the field's full width, 4 here.
  EXPECT_EQ(sqlite3_column_int(st, 7), 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 8)), "blob");
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST_F(DbTest, DecimalBeyondSixtyFourBitsIsAnErrorNotAWrap) {
  TableHandle h = createMixed();
  std::vector<uint8_t> r = blank("BIG", 1);
  // With 2 decimals this scales to 9999999999999999999, which is above INT64_MAX of
  // 9223372036854775807.
  setDec(mixed_, r, Mixed::AMOUNT, "99999999999999999.99");  // 19 digits > INT64_MAX
  EXPECT_EQ(tblInsert(link_, h, r.data(), r.size()), HOST_OVERFLOW);
  uint32_t n = 99;
  // n starts at 99 so that the check shows it was overwritten; an empty filter counts every row,
  // and 0 shows that the refused insert left nothing behind.
  ASSERT_EQ(tblFilterCount(link_, h, "", &n), 0);
  EXPECT_EQ(n, 0u);
  // A stored value too large for its field is refused on read, image unchanged.
  ASSERT_EQ(sqlExecute(link_, "INSERT INTO MIXED (CODE, SEQ, I16) VALUES ('X', 1, 70000)"), 0);
  std::vector<uint8_t> x = blank("X", 1), before = x;
  EXPECT_EQ(tblRead(link_, h, 0, x.data(), x.size()), HOST_OVERFLOW);
  EXPECT_EQ(x, before);
}

TEST_F(DbTest, KeysNotFoundAndDuplicates) {
  TableHandle h = createMixed();
  std::vector<uint8_t> r = blank("K1", 5);
  setText(r, Mixed::GROUPID, "G1");
  ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0);
  // Inserting the same image a second time hits unique key 0 (CODE, SEQ).
  EXPECT_EQ(tblInsert(link_, h, r.data(), r.size()), DB_KEY_EXISTS);
  // Key 1 is flagged non-unique: a second record with the same group is fine.
  std::vector<uint8_t> r2 = blank("K2", 5);
  setText(r2, Mixed::GROUPID, "G1");
  ASSERT_EQ(tblInsert(link_, h, r2.data(), r2.size()), 0);
  // An image with an empty key: only GROUPID is set, since a read by key 1 looks only at that
  // field.
  std::vector<uint8_t> q = blank("", 0);
  setText(q, Mixed::GROUPID, "G1");
  ASSERT_EQ(tblRead(link_, h, 1, q.data(), q.size()), 0);
  // CODE is 8 wide, so the stored value comes back blank-padded.
  EXPECT_EQ(text(q, Mixed::CODE), "K1      ");  // first in key order (key 0 appended)
  std::vector<uint8_t> missing = blank("NONE", 1), copy = missing;
  // The refused read must leave the caller's image untouched, which the copy then proves.
  EXPECT_EQ(tblRead(link_, h, 0, missing.data(), missing.size()), DB_NOT_FOUND);
  EXPECT_EQ(missing, copy);
  EXPECT_EQ(tblExists(link_, h, 0, r.data(), r.size()), 0);
  EXPECT_EQ(tblExists(link_, h, 0, missing.data(), missing.size()), DB_NOT_FOUND);
  // MIXED has only keys 0 and 1, so key number 2 is an argument error, not a missing record.
  EXPECT_EQ(tblRead(link_, h, 2, q.data(), q.size()), HOST_BAD_ARGUMENT);
}

TEST_F(DbTest, UpdateAndDeleteWorkOnTheCurrentRecord) {
  TableHandle h = createMixed();
  std::vector<uint8_t> r = blank("U", 1);
  // A freshly opened handle has no current record, so update and delete are refused until an
  // insert or read positions it.
  EXPECT_EQ(tblUpdate(link_, h, r.data(), r.size()), DB_NO_CURRENT);
  EXPECT_EQ(tblDelete(link_, h), DB_NO_CURRENT);
  ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0);
  setText(r, Mixed::DESCR, "changed");
  setInt(r, Mixed::SEQ, 2);  // key 0 may change
  // The insert left the handle on the new record, so this update rewrites it, including its key 0
  // value, from (U, 1) to (U, 2).
  ASSERT_EQ(tblUpdate(link_, h, r.data(), r.size()), 0);
  std::vector<uint8_t> q = blank("U", 2);
  ASSERT_EQ(tblRead(link_, h, 0, q.data(), q.size()), 0);
  EXPECT_EQ(text(q, Mixed::DESCR).substr(0, 7), "changed");
  std::vector<uint8_t> old = blank("U", 1);
  EXPECT_EQ(tblRead(link_, h, 0, old.data(), old.size()), DB_NOT_FOUND);
  ASSERT_EQ(tblDelete(link_, h), 0);
  // A delete clears the position, so a second delete finds no current record.
  EXPECT_EQ(tblDelete(link_, h), DB_NO_CURRENT);
  // Re-positioning by key after a lost position lets the update go through.
  ASSERT_EQ(tblInsert(link_, h, q.data(), q.size()), 0);
  TableHandle other = 0;
  // A second handle on the same table starts with no position of its own, even though the first
  // handle sits on the record.
  ASSERT_EQ(tblOpen(link_, &mixed_.ts, 0, &other), 0);
  EXPECT_EQ(tblUpdate(link_, other, q.data(), q.size()), DB_NO_CURRENT);
  ASSERT_EQ(tblRelease(link_, other, 0, q.data(), q.size()), 0);
  EXPECT_EQ(tblUpdate(link_, other, q.data(), q.size()), 0);
}

TEST_F(DbTest, WrongImageSizeIsRefused) {
  TableHandle h = createMixed();
  std::vector<uint8_t> r = blank("S", 1);
  // The image must be exactly the record length: one byte short and one byte long are both
  // refused.
  EXPECT_EQ(tblInsert(link_, h, r.data(), r.size() - 1), DB_BAD_RECORD);
  EXPECT_EQ(tblInsert(link_, h, r.data(), r.size() + 1), DB_BAD_RECORD);
  EXPECT_EQ(tblRead(link_, h, 0, r.data(), 3), DB_BAD_RECORD);
  DbErrorBlock b{};
  // The caller sets the block's size before the call.
  b.size = sizeof b;
  ASSERT_EQ(lnkLastError(link_, &b), 0);
  // The unary plus promotes the status field to an int, so gtest prints it as a number.
  EXPECT_EQ(+b.status, DB_BAD_RECORD);
  // The error text names the table the refused call was made on.
  EXPECT_NE(std::string(b.text).find("MIXED"), std::string::npos);
}

TEST_F(DbTest, CreateProbeDropAndOpenChecks) {
  TableInfo info;
  // Before tblCreate the table is absent, for both the probe and the open.
  EXPECT_EQ(tblProbe(link_, &mixed_.ts, &info), DB_TABLE_MISSING);
  TableHandle h = 0;
  EXPECT_EQ(tblOpen(link_, &mixed_.ts, 0, &h), DB_TABLE_MISSING);
  ASSERT_EQ(tblCreate(link_, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()), 0);
  EXPECT_EQ(tblCreate(link_, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()),
            DB_TABLE_EXISTS);
  ASSERT_EQ(tblProbe(link_, &mixed_.ts, &info), 0);
  // Names are blank-padded to 8 characters.
  EXPECT_EQ(std::string(info.name, 8), "MIXED   ");
  EXPECT_EQ(+info.recordLength, mixed_.reclen());
  EXPECT_EQ(+info.fieldCount, mixed_.fields.size());
  // 2 keys, and key 0 has 2 segments (CODE and SEQ).
  EXPECT_EQ(+info.keyCount, 2);
  EXPECT_EQ(+info.key0Segments, 2);

  // A view whose definition is larger than the stored table is refused with 1.
  struct {
    const char* what;
    TableSpec ts;
  } bigger[] = {
      {"record",
       spec("MIXED", static_cast<uint16_t>(mixed_.reclen() + 2), mixed_.ts.fieldCount, 2, 2)},
      {"fields",
       spec("MIXED", mixed_.reclen(), static_cast<uint16_t>(mixed_.ts.fieldCount + 1), 2, 2)},
      {"keys", spec("MIXED", mixed_.reclen(), mixed_.ts.fieldCount, 3, 2)},
      {"key-0 shape", spec("MIXED", mixed_.reclen(), mixed_.ts.fieldCount, 2, 1)},
  };
  // Each spec differs from the stored MIXED table in one value: record length, field count, key
  // count or key-0 segment count.
  for (auto& b : bigger) EXPECT_EQ(tblOpen(link_, &b.ts, 0, &h), VIEW_TABLE_SMALLER) << b.what;

  ASSERT_EQ(tblDrop(link_, &mixed_.ts), 0);
  // A second drop finds nothing to drop.
  EXPECT_EQ(tblDrop(link_, &mixed_.ts), DB_TABLE_MISSING);
  EXPECT_EQ(tblProbe(link_, &mixed_.ts, &info), DB_TABLE_MISSING);
}

// A link's set-up word starts at 0, keeps what is set, refuses unknown
// bits and is the link's own; the description answers the highest field
// type both sides know.
TEST_F(DbTest, SetupWordAndDescriptionOfALink) {
  // Starting at 0xFFFF shows that tblSetup overwrites the word rather than leaving it unchanged.
  uint16_t setup = 0xFFFF;
  ASSERT_EQ(tblSetup(link_, &setup), 0);
  EXPECT_EQ(setup, 0);
  ASSERT_EQ(tblSetSetup(link_, kSetupReadAhead), 0);
  ASSERT_EQ(tblSetup(link_, &setup), 0);
  EXPECT_EQ(setup, kSetupReadAhead);
  // 0x0002 is not a known set-up bit, so it is refused and the word keeps kSetupReadAhead.
  EXPECT_EQ(tblSetSetup(link_, 0x0002), HOST_BAD_ARGUMENT);
  ASSERT_EQ(tblSetup(link_, &setup), 0);
  EXPECT_EQ(setup, kSetupReadAhead);
  LinkId other = 0;
  ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &other), 0);
  ASSERT_EQ(tblSetup(other, &setup), 0);
  EXPECT_EQ(setup, 0);  // another link of the same company keeps its own word
  ASSERT_EQ(lnkClose(other), 0);
  EXPECT_EQ(tblSetup(other, &setup), HOST_BAD_HANDLE);
  EXPECT_EQ(tblSetSetup(other, 0), HOST_BAD_HANDLE);
  EXPECT_EQ(tblSetup(link_, nullptr), HOST_BAD_ARGUMENT);

  struct Case {
    uint16_t in;
    Status status;
    uint16_t out;
  };
  // A request above the highest known type, such as 40, is lowered to kTypeInt64, while 0 is
  // refused and stays 0.
  const Case cases[] = {
      {kTypeInt64, 0, kTypeInt64}, {kTypeBool, 0, kTypeBool}, {kTypeText, 0, kTypeText},
      {40, 0, kTypeInt64},         {0, HOST_BAD_ARGUMENT, 0},
  };
  for (const Case& c : cases) {
    uint16_t types = c.in;
    EXPECT_EQ(tblDescribe(link_, &types), c.status) << c.in;
    EXPECT_EQ(types, c.out) << c.in;
  }
  uint16_t types = kTypeInt64;
  EXPECT_EQ(tblDescribe(other, &types), HOST_BAD_HANDLE);
  EXPECT_EQ(tblDescribe(link_, nullptr), HOST_BAD_ARGUMENT);
}

TEST_F(DbTest, BadDescriptionsCreateNothing) {
  struct Case {
    const char* what;
    int fieldIndex;
    FieldEntry f;
  };
  // Indexes 7 and 14 are DESCR and I16 in the Mixed enum. Offset 60000 lies past the 117-byte
  // record. "code" clashes with CODE despite the different case.
  const Case cases[] = {
      {"field outside the record", 7, field("DESCR", 60000, 20, kTypeText)},
      {"int16 of 3 bytes", 14, field("I16", mixed_.f(14).offset, 3, kTypeInt16)},
      {"duplicate name", 7, field("code", mixed_.f(7).offset, 20, kTypeText)},
      {"name with a quote", 7, field("DE\"SCR", mixed_.f(7).offset, 20, kTypeText)},
  };
  for (const Case& c : cases) {
    std::vector<FieldEntry> fs = mixed_.fields;
    fs[c.fieldIndex] = c.f;
    EXPECT_EQ(tblCreate(link_, &mixed_.ts, fs.data(), mixed_.keys.data()), DB_BAD_LAYOUT) << c.what;
  }
  // Same layout as Mixed::keys, but key 0's second segment names field 99, while MIXED has 19
  // fields.
  std::vector<uint16_t> badKeys = {0, 2, 0, 99, 0, 1, 6};
  EXPECT_EQ(tblCreate(link_, &mixed_.ts, mixed_.fields.data(), badKeys.data()), DB_BAD_LAYOUT);
  TableInfo info;
  // No refused description may leave a table behind.
  EXPECT_EQ(tblProbe(link_, &mixed_.ts, &info), DB_TABLE_MISSING);
}

TEST_F(DbTest, AddedFieldsTakeTheirOffsetsAndEmptyValues) {
  TableHandle h = createMixed();
  std::vector<uint8_t> r = blank("OLD", 1);
  setText(r, Mixed::DESCR, "kept");
  setInt(r, Mixed::I32, 77);
  ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0);
  // Two fields placed inside the record, before I16 (offset of I16 in the old record).
  uint16_t at = mixed_.f(Mixed::I16).offset;
  FieldEntry add[2] = {field("NEWTEXT", at, 6, kTypeText),
                       field("NEWINT", static_cast<uint16_t>(at + 6), 2, kTypeInt16)};
  // The last argument must name an existing field of the table, so "NOSUCH" is refused.
  EXPECT_EQ(tblAddFields(link_, "MIXED", 2, add, "NOSUCH"), DB_BAD_LAYOUT);
  ASSERT_EQ(tblAddFields(link_, "MIXED", 2, add, "DESCR"), 0);
  EXPECT_EQ(tblAddFields(link_, "MIXED", 1, add, "DESCR"), DB_BAD_LAYOUT);  // name taken

  TableInfo info;
  ASSERT_EQ(tblProbe(link_, &mixed_.ts, &info), 0);
  // 117 + 8 = 125 bytes.
  EXPECT_EQ(+info.recordLength, mixed_.reclen() + 8);
  EXPECT_EQ(+info.fieldCount, mixed_.fields.size() + 2);
  // The handle sees the new layout; an image of the old definition's size
  // is still accepted, one of the new size sees the moved fields.
  std::vector<uint8_t> big(info.recordLength, ' ');
  // The first 12 bytes are key 0: CODE (8) and SEQ (4), both still at their old offsets.
  memcpy(big.data(), r.data(), 12);  // key
  ASSERT_EQ(tblRead(link_, h, 0, big.data(), big.size()), 0);
  // The added fields read back as their empty values: blanks for text, zero bytes for the integer.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&big[at]), 6), "      ");
  EXPECT_EQ(big[at + 6], 0);
  EXPECT_EQ(big[at + 7], 0);
  FieldEntry fs[40];
  uint16_t n = 0;
  ASSERT_EQ(tblFields(link_, h, fs, 40, &n), 0);
  int32_t i32 = 0;
  // I32 moved from offset 95 to 103, so its offset is looked up by name in the new field list.
  for (uint16_t i = 0; i < n; ++i)
    if (std::string(fs[i].name, 3) == "I32") memcpy(&i32, &big[fs[i].offset], 4);
  EXPECT_EQ(i32, 77);

  // An update through an image of the old (shorter) definition keeps what
  // is stored in the fields beyond it.
  memcpy(&big[at], "hello ", 6);
  ASSERT_EQ(tblUpdate(link_, h, big.data(), big.size()), 0);
  // r is still the old 117-byte image, which shows that an image of the old size is accepted for a
  // read.
  std::vector<uint8_t> small = r;
  ASSERT_EQ(tblRead(link_, h, 0, small.data(), small.size()), 0);
  setText(small, Mixed::CODE, "OLD");
  ASSERT_EQ(tblUpdate(link_, h, small.data(), small.size()), 0);
  std::vector<uint8_t> check(info.recordLength, ' ');
  memcpy(check.data(), r.data(), 12);
  ASSERT_EQ(tblRead(link_, h, 0, check.data(), check.size()), 0);
  // "hello " was written through the new-size image and must survive the later update made through
  // the old-size image.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&check[at]), 6), "hello ");
}

// An integer field widened keeps every value stored in it and takes values
// of its new type; the fields after it move up, the keys still find their
// records, and what is no widening is refused with nothing changed.
TEST_F(DbTest, AWidenedIntegerFieldKeepsItsValuesAndTakesWiderOnes) {
  TableHandle h = createMixed();
  // The values span the whole int16 range, so the conversion must keep the sign and both ends.
  const int16_t stored[] = {INT16_MIN, -1, 0, 587, INT16_MAX};
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> r = blank("ROW", i + 1);
    setText(r, Mixed::GROUPID, ("G" + std::to_string(i)).c_str());
    setText(r, Mixed::DESCR, ("row " + std::to_string(i)).c_str());
    setInt(r, Mixed::I16, stored[i]);
    setInt(r, Mixed::I32, 1000 + i);
    setInt(r, Mixed::I64, -7 - i);
    ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0) << i;
  }
  struct Refusal {
    const char* table;
    const char* field;
    uint16_t type;
    Status status;
  };
  const Refusal refusals[] = {
      {"NOSUCH", "I16", kTypeInt32, DB_TABLE_MISSING},
      {"MIXED", "NOSUCH", kTypeInt32, DB_BAD_LAYOUT},
      {"MIXED", "DESCR", kTypeInt32, DB_BAD_LAYOUT},
      {"MIXED", "FLAG", kTypeInt32, DB_BAD_LAYOUT},
      {"MIXED", "I32", kTypeInt16, DB_BAD_LAYOUT},
      {"MIXED", "I16", kTypeText, DB_BAD_LAYOUT},
      {"MIXED", "I16", kTypeBool, DB_BAD_LAYOUT},
  };
  TableInfo info;
  // Each refusal must leave the record length at its original 117 bytes.
  for (const Refusal& c : refusals) {
    EXPECT_EQ(tblWidenField(link_, c.table, c.field, c.type), c.status)
        << c.table << " " << c.field;
    ASSERT_EQ(tblProbe(link_, &mixed_.ts, &info), 0);
    EXPECT_EQ(+info.recordLength, mixed_.reclen()) << c.field;
  }

  ASSERT_EQ(tblWidenField(link_, "MIXED", "I16", kTypeInt32), 0);
  // Widening to the type the field already has succeeds but adds nothing: the total growth below
  // is 6, not 8.
  ASSERT_EQ(tblWidenField(link_, "MIXED", "I16", kTypeInt32), 0);  // once is enough
  ASSERT_EQ(tblWidenField(link_, "MIXED", "SEQ", kTypeInt64), 0);  // a key segment
  ASSERT_EQ(tblProbe(link_, &mixed_.ts, &info), 0);
  // I16 grows by 2 (to 4 bytes) and SEQ by 4 (to 8 bytes), so the record grows from 117 to 123.
  EXPECT_EQ(+info.recordLength, mixed_.reclen() + 6);
  EXPECT_EQ(+info.fieldCount, mixed_.fields.size());
  FieldEntry fs[40];
  uint16_t n = 0;
  ASSERT_EQ(tblFields(link_, h, fs, 40, &n), 0);
  ASSERT_EQ(n, mixed_.fields.size());
  for (uint16_t i = 0; i < n; ++i) {
    const FieldEntry& was = mixed_.f(i);
    const int grew = i == Mixed::SEQ ? 4 : i == Mixed::I16 ? 2 : 0;
    // Fields after I16 move by both growths (4 + 2 = 6); fields between SEQ and I16 move by SEQ's
    // 4 only.
    const int moved = i > Mixed::I16 ? 6 : i > Mixed::SEQ ? 4 : 0;
    EXPECT_EQ(fs[i].wLength, was.wLength + grew) << i;
    EXPECT_EQ(fs[i].offset, was.offset + moved) << i;
    EXPECT_EQ(fs[i].type, i == Mixed::SEQ ? kTypeInt64 : i == Mixed::I16 ? kTypeInt32 : was.type);
  }
  auto get = [&](const std::vector<uint8_t>& r, int i) {
    uint64_t u = 0;
    // Assembles the field's bytes little-endian, then sign-extends from its width. For example, 4
    // bytes FF FF FF FF give bits = 32, the top bit is set, and the result is -1.
    for (int b = fs[i].wLength - 1; b >= 0; --b) u = (u << 8) | r[fs[i].offset + b];
    const int bits = 8 * fs[i].wLength;
    if (bits < 64 && ((u >> (bits - 1)) & 1) != 0) u |= ~uint64_t{0} << bits;
    return static_cast<int64_t>(u);
  };
  auto put = [&](std::vector<uint8_t>& r, int i, int64_t v) {
    // Writes the low wLength bytes of v, least significant first.
    for (int b = 0; b < fs[i].wLength; ++b)
      r[fs[i].offset + b] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b));
  };
  // Every row reads with its values, by key 0 (CODE, SEQ) and by key 1.
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> r(info.recordLength, ' ');
    memcpy(&r[fs[Mixed::CODE].offset], "ROW     ", 8);
    put(r, Mixed::SEQ, i + 1);
    ASSERT_EQ(tblRead(link_, h, 0, r.data(), r.size()), 0) << i;
    EXPECT_EQ(get(r, Mixed::I16), stored[i]);
    EXPECT_EQ(get(r, Mixed::I32), 1000 + i);
    EXPECT_EQ(get(r, Mixed::I64), -7 - i);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[fs[Mixed::DESCR].offset]), 5),
              "row " + std::to_string(i));
    std::vector<uint8_t> by1(info.recordLength, ' ');
    // GROUPID is 4 wide, so "G0" is copied with two padding blanks.
    memcpy(&by1[fs[Mixed::GROUPID].offset], ("G" + std::to_string(i) + "  ").data(), 4);
    ASSERT_EQ(tblRead(link_, h, 1, by1.data(), by1.size()), 0) << i;
    EXPECT_EQ(get(by1, Mixed::SEQ), i + 1);
  }
  // The widened field holds what its old type could not, in the image and
  // in its SQL column.
  std::vector<uint8_t> r(info.recordLength, ' ');
  memcpy(&r[fs[Mixed::CODE].offset], "ROW     ", 8);
  put(r, Mixed::SEQ, 5);
  ASSERT_EQ(tblRead(link_, h, 0, r.data(), r.size()), 0);
  // 65535 is above INT16_MAX of 32767, so only the widened 4-byte I16 can hold it.
  put(r, Mixed::I16, 65535);
  ASSERT_EQ(tblUpdate(link_, h, r.data(), r.size()), 0);
  std::vector<uint8_t> back(info.recordLength, ' ');
  // ADATE now starts at 16, so this copies exactly key 0: CODE (8) and the widened SEQ (8).
  memcpy(back.data(), r.data(), fs[Mixed::ADATE].offset);
  ASSERT_EQ(tblRead(link_, h, 0, back.data(), back.size()), 0);
  EXPECT_EQ(get(back, Mixed::I16), 65535);
  // Row 4's I32 of 1000 + 4 must be intact after the update beside it.
  EXPECT_EQ(get(back, Mixed::I32), 1004);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "SAMINC.db").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT I16 FROM MIXED WHERE SEQ = 5", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(st, 0), 65535);
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

}  // namespace
}  // namespace host::dbtest
