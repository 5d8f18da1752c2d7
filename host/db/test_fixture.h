// A data directory in a temporary folder, a session, a company link, and
// a small table description with one field of every type, for the
// database layer's tests.
#ifndef HOST_DB_TEST_FIXTURE_H
#define HOST_DB_TEST_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/decimal.h"
#include "host/link.h"
#include "host/session.h"
#include "host/table.h"

namespace host::dbtest {

// Blank-pads the name to the full name width; the name must fit in that width.
inline FieldEntry field(const char* name, uint16_t offset, uint16_t size, uint16_t type,
                        uint16_t dec = 0) {
  FieldEntry f;
  memset(f.name, ' ', sizeof f.name);
  memcpy(f.name, name, strlen(name));
  f.offset = offset;
  f.wLength = size;
  f.type = type;
  f.decimals = dec;
  return f;
}

// Builds a spec for a stored table; key0Segs is the number of segments in key 0.
inline TableSpec spec(const char* name, uint16_t reclen, uint16_t fields, uint16_t keys,
                      uint16_t key0Segs) {
  TableSpec s;
  memset(s.name, ' ', sizeof s.name);
  memcpy(s.name, name, strlen(name));
  s.recordLength = reclen;
  s.fieldCount = fields;
  s.keyCount = keys;
  s.kind = kTableStored;
  s.key0Segments = key0Segs;
  s.reserved = 0;
  return s;
}

// Table MIXED: key 0 (CODE t8, SEQ i32), audit stamp, then one field of
// every type; key 1 (GROUPID t4) non-unique.
struct Mixed {
  std::vector<FieldEntry> fields;
  std::vector<uint16_t> keys;
  TableSpec ts;
  // The enum values are indexes into fields, so they must stay in the same order as the add calls
  // below.
  enum {
    CODE,
    SEQ,
    ADATE,
    ATIME,
    AUSER,
    AORG,
    GROUPID,
    DESCR,
    BYTE1,
    DIGITS,
    DATE,
    TIME,
    REAL,
    AMOUNT,
    I16,
    I32,
    FLAG,
    I64,
    RATE
  };
  Mixed() {
    uint16_t o = 0;
    // Places each field right after the one before, starting at offset 0, so the running total o
    // ends as the record length: 117 bytes.
    auto add = [&](const char* n, uint16_t size, uint16_t type, uint16_t dec = 0) {
      fields.push_back(field(n, o, size, type, dec));
      o = static_cast<uint16_t>(o + size);
    };
    add("CODE", 8, kTypeText);
    add("SEQ", 4, kTypeInt32);
    add("AUDTDATE", 5, kTypeDate);
    add("AUDTTIME", 5, kTypeTime);
    add("AUDTUSER", 8, kTypeText);
    add("AUDTORG", 6, kTypeText);
    add("GROUPID", 4, kTypeText);
    add("DESCR", 20, kTypeText);
    add("BYTE1", 1, kTypeBytes);
    add("DIGITS", 4, kTypeBytes);
    add("DATEV", 5, kTypeDate);
    add("TIMEV", 5, kTypeTime);
    add("REALV", 8, kTypeReal);
    add("AMOUNT", 10, kTypeDecimal, 2);
    add("I16", 2, kTypeInt16);
    add("I32", 4, kTypeInt32);
    add("FLAG", 2, kTypeBool);
    add("I64", 8, kTypeInt64);
    add("RATE", 8, kTypeDecimal, 7);
    // Each key is listed as flags, then its segment count, then its segment fields: key 0 has no
    // flags and 2 segments (CODE, SEQ), key 1 has kKeyDuplicates and 1 segment (GROUPID).
    keys = {0, 2, CODE, SEQ, kKeyDuplicates, 1, GROUPID};
    ts = spec("MIXED", o, static_cast<uint16_t>(fields.size()), 2, 2);
  }
  uint16_t reclen() const { return ts.recordLength; }
  const FieldEntry& f(int i) const { return fields[i]; }
};

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus a per-process counter gives each test its own directory; any leftover is
    // removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("klvdb_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::string err;
    ASSERT_EQ(dbCreateDirectory(dir_.string(), &err), 0) << err;
    session_ = sessionOpen("TESTER", "SAMINC");
    ASSERT_NE(session_, 0u);
    // This date becomes the AUDTDATE stamp that the tests check.
    sessionSetDate(session_, 20240315);
    ASSERT_EQ(lnkOpen(session_, "SAMINC", true, &link_), 0);
  }
  void TearDown() override {
    lnkCloseSession(session_);
    sessionClose(session_);
    std::filesystem::remove_all(dir_);
  }

  // Uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions that return
  // void.
  TableHandle createMixed() {
    EXPECT_EQ(tblCreate(link_, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()), 0);
    TableHandle h = 0;
    EXPECT_EQ(tblOpen(link_, &mixed_.ts, 0, &h), 0);
    return h;
  }

  // An image of MIXED with every field empty and the key set.
  std::vector<uint8_t> blank(const char* code, int32_t seq) {
    // Fields of the other types stay zero from the vector's initial value.
    std::vector<uint8_t> r(mixed_.reclen());
    for (const FieldEntry& f : mixed_.fields) {
      if (f.type == kTypeText) memset(&r[f.offset], ' ', f.wLength);
      else if (f.type == kTypeDate || f.type == kTypeTime || f.type == kTypeDecimal)
        decClear(&r[f.offset], f.wLength);
    }
    setText(r, Mixed::CODE, code);
    setInt(r, Mixed::SEQ, seq);
    return r;
  }
  void setText(std::vector<uint8_t>& r, int i, const char* s) {
    const FieldEntry& f = mixed_.f(i);
    memset(&r[f.offset], ' ', f.wLength);
    // Truncates to the field width and blank-pads shorter text.
    memcpy(&r[f.offset], s, std::min<size_t>(strlen(s), f.wLength));
  }
  void setInt(std::vector<uint8_t>& r, int i, int64_t v) {
    const FieldEntry& f = mixed_.f(i);
    // Little-endian, truncated to the field width: for example, -1 in a 2-byte field becomes FF
    // FF.
    for (int b = 0; b < f.wLength; ++b)
      r[f.offset + b] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b));
  }
  std::string text(const std::vector<uint8_t>& r, int i) {
    const FieldEntry& f = mixed_.f(i);
    return std::string(reinterpret_cast<const char*>(&r[f.offset]), f.wLength);
  }

  // Shared by every test in the process, so each SetUp gets a new directory name.
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  SessionId session_ = 0;
  LinkId link_ = 0;
  Mixed mixed_;
};

}  // namespace host::dbtest

#endif  // HOST_DB_TEST_FIXTURE_H
