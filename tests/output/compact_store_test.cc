// The compact store of the output tables against one column per field: for
// every output table of the catalogue the same records are written into a
// compact copy and a plain copy of its layout on one company link, and
// every way the views read and remove them (read by key, browse forward and
// backward, filters on key and other fields, filter count, filter delete,
// update, delete) gives the same records from both. Then the company file
// is opened with SQLite alone and a compact table read with its JSON
// functions, as the README tells.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "design/output_catalogue.h"
#include "host/browse.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/record.h"
#include "host/session.h"
#include "host/table.h"
#include "host/table_store.h"

namespace {

using qxdesign::OutputTable;
using qxdesign::OutputTableInfo;
using Image = std::vector<unsigned char>;

struct TableCase {
  OutputTable table;
  const char* name;  // up to seven characters: the copies are C<name> and P<name>
};

const TableCase kTables[] = {
    {OutputTable::kLine, "QXLINE"},    {OutputTable::kHead, "QXHEAD"},
    {OutputTable::kHead2, "QXHEAD2"},  {OutputTable::kTotals, "QXTTLS"},
    {OutputTable::kHeading, "QXHDR1"}, {OutputTable::kCube, "QXCUBE"},
    {OutputTable::kInfo, "QXINFO"},
};

std::string Trim(const char* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(p, n);
}

// One copy of an output table's layout.
struct Copy {
  host::TableSpec spec{};
  std::vector<host::FieldEntry> fields;
  std::vector<uint16_t> keys;
  host::TableHandle h = 0;
};

Copy MakeCopy(const OutputTableInfo& info, const std::string& name, bool compact) {
  Copy c;
  std::memset(c.spec.name, ' ', sizeof c.spec.name);
  std::memcpy(c.spec.name, name.data(), name.size());
  c.spec.recordLength = info.recordLength;
  c.spec.fieldCount = static_cast<uint16_t>(info.fieldCount);
  c.spec.keyCount = 1;
  c.spec.kind = compact ? host::kTableStored | host::kTableCompact : host::kTableStored;
  c.spec.key0Segments = static_cast<uint16_t>(info.keys);
  for (size_t i = 0; i < info.fieldCount; ++i) c.fields.push_back(info.fields[i].entry);
  c.keys = {0, static_cast<uint16_t>(info.keys)};
  for (int k = 0; k < info.keys; ++k) c.keys.push_back(static_cast<uint16_t>(k));
  return c;
}

bool IsAudit(const OutputTableInfo& info, size_t i) {
  return static_cast<int>(i) >= info.keys &&
         static_cast<int>(i) < info.keys + qxdesign::kAuditFields;
}

// Record `seed` of run `run`: the key unique by its last field, and every
// other field empty or holding a value by turns, texts with characters
// that need care (Latin-1, quotes, a backslash, a control character, a NUL
// that ends the text early), integers and amounts of both signs.
Image MakeRecord(const OutputTableInfo& info, int64_t run, int seed) {
  Image r(info.recordLength, 0);
  for (size_t i = 0; i < info.fieldCount; ++i) {
    const host::FieldEntry& f = info.fields[i].entry;
    unsigned char* p = r.data() + f.offset;
    const bool key = static_cast<int>(i) < info.keys;
    const bool last = static_cast<int>(i) == info.keys - 1;
    const bool empty = !key && !IsAudit(info, i) && (static_cast<int>(i) + seed) % 3 == 0;
    const int n = static_cast<int>(i) + 1;
    if (f.type == host::kTypeText) {
      std::string text;
      // (Run 8 gets its own keys in a table not keyed by run.)
      if (last) text = "K" + std::to_string(seed) + (run == 8 ? "x" : "");
      else if (key) text = seed % 2 ? "" : "KEY" + std::to_string(seed % 3);
      else if (!empty && !IsAudit(info, i)) {
        text = Trim(f.name, sizeof f.name) + "-" + std::to_string(seed);
        switch ((n + seed) % 5) {
          case 0: text += " \xE9t\xE9 \"q\" back\\slash"; break;
          case 1: text += std::string("\x01tab\t") + std::string(1, '\0') + "after"; break;
          case 2: text = " lead"; break;
          default: break;
        }
      }
      std::memset(p, ' ', f.wLength);
      std::memcpy(p, text.data(), std::min<size_t>(text.size(), f.wLength));
    } else if (f.type == host::kTypeDecimal) {
      int64_t v = 0;
      if (i == 0) v = run;
      else if (!empty) v = ((n + seed) % 2 ? -1 : 1) * (n * 1000003LL + seed);
      EXPECT_EQ(host::decFromScaled(p, f.wLength, v), 0);
    } else if (f.type == host::kTypeDate || f.type == host::kTypeTime) {
      host::decClear(p, f.wLength);
    } else {
      int64_t v = 0;
      if (last) v = seed * 10 - 25;
      else if (key) v = seed % 2;
      else if (!empty) v = ((n + seed) % 2 ? -1 : 1) * (n * 7 + seed);
      if (f.wLength == 2) v = static_cast<int16_t>(v);
      for (int b = 0; b < f.wLength; ++b)
        p[b] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * b));
    }
  }
  return r;
}

class CompactStoreTest : public ::testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/klvcompactXXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    std::string err;
    ASSERT_EQ(host::dbCreateDirectory(dir_ + "/data", &err), 0) << err;
    session_ = host::sessionOpen("TESTER", "SAMINC");
    ASSERT_NE(session_, 0u);
    host::sessionSetDate(session_, 20251231);
    ASSERT_EQ(host::lnkOpen(session_, "SAMINC", true, &link_), 0);
    info_ = &qxdesign::OutputTableOf(GetParam().table);
    for (int k = 0; k < info_->keys + qxdesign::kAuditFields; ++k) {
      const host::FieldEntry& f = info_->fields[k].entry;
      if (Trim(f.name, sizeof f.name) == "AUDTTIME") timeField_ = &f;
    }
    compact_ = MakeCopy(*info_, std::string("C") + GetParam().name, true);
    plain_ = MakeCopy(*info_, std::string("P") + GetParam().name, false);
    for (Copy* c : {&compact_, &plain_}) {
      ASSERT_EQ(host::tblCreate(link_, &c->spec, c->fields.data(), c->keys.data()), 0);
      ASSERT_EQ(host::tblOpen(link_, &c->spec, 0, &c->h), 0);
    }
    for (int64_t run : {7, 8})
      for (int seed = 1; seed <= 9; ++seed) {
        const Image rec = MakeRecord(*info_, run, seed);
        for (Copy* c : {&compact_, &plain_}) {
          Image r = rec;
          ASSERT_EQ(host::tblInsert(link_, c->h, r.data(), r.size()), 0);
        }
        if (run == 7 && seed == 2) sample_ = rec;
      }
  }
  void TearDown() override {
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    std::filesystem::remove_all(dir_);
  }

  // The record without the stamp's time, which tells the two inserts apart.
  Image Comparable(Image r) const {
    if (timeField_ != nullptr) std::memset(r.data() + timeField_->offset, 0, timeField_->wLength);
    return r;
  }

  // The records of a browse of key 0 under `filter`, in its order.
  std::vector<Image> Browse(const Copy& c, const std::string& filter, bool descending) {
    std::vector<Image> out;
    Image r(info_->recordLength, ' ');
    host::Status s = host::tblBrowse(link_, c.h, 0, r.data(), r.size(), 0,
                                     descending ? host::kBrowseDescending : 0, filter.c_str());
    while (s == 0) {
      out.push_back(Comparable(r));
      s = host::tblFetch(link_, c.h, r.data(), r.size());
    }
    EXPECT_EQ(s, host::DB_END_OF_TABLE) << filter;
    return out;
  }

  // Checks that both copies answer every read alike and returns the
  // compact copy's records.
  std::vector<Image> SameEverywhere(const std::string& filter) {
    SCOPED_TRACE(filter);
    const std::vector<Image> forward = Browse(compact_, filter, false);
    EXPECT_EQ(forward, Browse(plain_, filter, false));
    EXPECT_EQ(Browse(compact_, filter, true), Browse(plain_, filter, true));
    uint32_t a = 0, b = 0;
    EXPECT_EQ(host::tblFilterCount(link_, compact_.h, filter.c_str(), &a), 0);
    EXPECT_EQ(host::tblFilterCount(link_, plain_.h, filter.c_str(), &b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, forward.size());
    for (const Image& want : forward) {
      Image x = want, y = want;
      EXPECT_EQ(host::tblRead(link_, compact_.h, 0, x.data(), x.size()), 0);
      EXPECT_EQ(host::tblRead(link_, plain_.h, 0, y.data(), y.size()), 0);
      EXPECT_EQ(Comparable(x), want);
      EXPECT_EQ(Comparable(y), Comparable(x));
    }
    return forward;
  }

  // A filter constant of field `i` as the sample record holds it.
  std::string Name(size_t i) const {
    const host::FieldEntry& f = info_->fields[i].entry;
    return Trim(f.name, sizeof f.name);
  }
  std::string SampleText(size_t i) const {
    const host::FieldEntry& f = info_->fields[i].entry;
    std::string t = Trim(reinterpret_cast<const char*>(sample_.data() + f.offset), f.wLength);
    std::string q = "\"";
    for (char c : t) {
      if (c == '\0') break;
      if (c == '"') q += '"';
      q += c;
    }
    return q + "\"";
  }

  // The first field after the key and stamp of `type`, or 0.
  size_t FirstOther(uint16_t type) const {
    for (size_t i = static_cast<size_t>(info_->keys + qxdesign::kAuditFields);
         i < info_->fieldCount; ++i)
      if (info_->fields[i].entry.type == type) return i;
    return 0;
  }

  std::string dir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  const OutputTableInfo* info_ = nullptr;
  const host::FieldEntry* timeField_ = nullptr;
  Copy compact_, plain_;
  Image sample_;
};

TEST_P(CompactStoreTest, EveryReadGivesTheSameRecords) {
  const std::string key0 = Name(0);
  const bool runKeyed = key0 == "SEQNO";
  std::vector<std::string> filters = {"", runKeyed ? "SEQNO = 7" : key0 + " = \"KEY2\""};
  const size_t text = FirstOther(host::kTypeText);
  const size_t i16 = FirstOther(host::kTypeInt16);
  const size_t i32 = FirstOther(host::kTypeInt32);
  const size_t amount = FirstOther(host::kTypeDecimal);
  if (text != 0) {
    filters.push_back(Name(text) + " = " + SampleText(text));
    filters.push_back(Name(text) + " <> \"\"");
    filters.push_back(Name(text) + " LIKE \"%-2%\"");
  }
  for (size_t i : {i16, i32})
    if (i != 0) {
      filters.push_back(Name(i) + " > 0");
      filters.push_back("NOT (" + Name(i) + " > 0)");
    }
  if (amount != 0) filters.push_back(Name(amount) + " < 0");
  const size_t other = text != 0 ? text : (i16 != 0 ? i16 : i32);
  ASSERT_NE(other, 0u) << "every output table has a field outside its key";
  if (runKeyed) {
    filters.push_back("SEQNO = 8 AND " + Name(other) + " = " +
                      (info_->fields[other].entry.type == host::kTypeText ? SampleText(other)
                                                                          : std::string("0")));
    filters.push_back("SEQNO = 7 OR " + Name(other) + " = " +
                      (info_->fields[other].entry.type == host::kTypeText ? SampleText(other)
                                                                          : std::string("0")));
  }
  size_t narrower = 0;
  for (const std::string& f : filters) {
    const size_t n = SameEverywhere(f).size();
    if (!f.empty() && n > 0 && n < 18) ++narrower;
  }
  // The filters on fields of the encoded column do select.
  EXPECT_GE(narrower, 3u);
  EXPECT_EQ(SameEverywhere("").size(), 18u);
}

TEST_P(CompactStoreTest, UpdatesAndDeletesLeaveTheSameRecords) {
  // Update: the sample record with every other field emptied or changed.
  for (Copy* c : {&compact_, &plain_}) {
    Image r = sample_;
    ASSERT_EQ(host::tblRead(link_, c->h, 0, r.data(), r.size()), 0);
    Image changed = MakeRecord(*info_, 7, 5);
    // Keep the sample's key.
    const host::FieldEntry& last = info_->fields[static_cast<size_t>(info_->keys - 1)].entry;
    std::memcpy(changed.data(), r.data(), last.offset + last.wLength);
    ASSERT_EQ(host::tblUpdate(link_, c->h, changed.data(), changed.size()), 0);
  }
  SameEverywhere("");
  // Delete the current record, then a filter delete on a field of the
  // encoded column, then one on the key.
  for (Copy* c : {&compact_, &plain_}) {
    Image r = MakeRecord(*info_, 8, 4);
    ASSERT_EQ(host::tblRead(link_, c->h, 0, r.data(), r.size()), 0);
    ASSERT_EQ(host::tblDelete(link_, c->h), 0);
  }
  EXPECT_EQ(SameEverywhere("").size(), 17u);
  size_t i = FirstOther(host::kTypeInt16);
  if (i == 0) i = FirstOther(host::kTypeInt32);
  if (i == 0) i = FirstOther(host::kTypeDecimal);
  ASSERT_NE(i, 0u);
  const std::string byValue = Name(i) + " < 0";
  for (Copy* c : {&compact_, &plain_})
    ASSERT_EQ(host::tblFilterDelete(link_, c->h, byValue.c_str()), 0);
  const size_t left = SameEverywhere("").size();
  EXPECT_LT(left, 17u);
  EXPECT_GT(left, 0u);
  const std::string byKey = Name(0) == "SEQNO" ? "SEQNO = 8" : Name(0) + " = \"KEY2\"";
  for (Copy* c : {&compact_, &plain_})
    ASSERT_EQ(host::tblFilterDelete(link_, c->h, byKey.c_str()), 0);
  EXPECT_LT(SameEverywhere("").size(), left);
  EXPECT_EQ(SameEverywhere(byValue).size(), 0u);
}

TEST_P(CompactStoreTest, TheCompanyFileReadsWithSqliteAlone) {
  host::lnkCloseSession(session_);
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2((dir_ + "/data/SAMINC.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
      SQLITE_OK);
  const std::string table = std::string("C") + GetParam().name;
  auto query = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::string out;
    if (st != nullptr && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  };
  // The catalogue marks the table compact; its rows lie in klv_compact_<name>,
  // and the table's own name is no SQL object (no view to parse with the
  // schema of every connection).
  EXPECT_EQ(query("SELECT kind FROM klv_tables WHERE name = '" + table + "'"), "258");
  EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE name = '" + table + "' COLLATE NOCASE"),
            "0");
  EXPECT_EQ(query("SELECT type FROM sqlite_master WHERE name = 'klv_compact_" + table + "'"),
            "table");
  const std::string rows = "klv_compact_" + table;
  // A text field and an amount of the sample record, by name.
  const std::string lastKey = Name(static_cast<size_t>(info_->keys - 1));
  const std::string where =
      " FROM \"" + rows + "\" WHERE \"" + lastKey + "\" = " +
      (info_->fields[info_->keys - 1].entry.type == host::kTypeText ? std::string("'K2'")
                                                                    : std::string("-5")) +
      (Name(0) == "SEQNO" ? " AND SEQNO = 7" : "");
  const size_t text = FirstOther(host::kTypeText);
  if (text != 0) {
    const host::FieldEntry& f = info_->fields[text].entry;
    std::string want = Trim(reinterpret_cast<const char*>(sample_.data() + f.offset), f.wLength);
    want = want.substr(0, want.find('\0'));
    // Latin-1 reads as UTF-8.
    std::string utf8;
    for (unsigned char ch : want) {
      if (ch < 0x80) utf8.push_back(static_cast<char>(ch));
      else {
        utf8.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
      }
    }
    EXPECT_EQ(query("SELECT ifnull(json_extract(klv_rest, '$." + Name(text) + "'), '')" + where),
              utf8);
    // The plain copy holds the same text in a column of the field's name.
    std::string plainWhere = where;
    plainWhere.replace(plainWhere.find(rows), rows.size(), "P" + std::string(GetParam().name));
    EXPECT_EQ(query("SELECT \"" + Name(text) + "\"" + plainWhere), utf8);
  }
  const size_t amount = FirstOther(host::kTypeDecimal);
  if (amount != 0) {
    const host::FieldEntry& f = info_->fields[amount].entry;
    int64_t v = 0;
    ASSERT_EQ(host::decToScaled64(sample_.data() + f.offset, f.wLength, &v), 0);
    EXPECT_EQ(query("SELECT ifnull(json_extract(klv_rest, '$." + Name(amount) + "'), 0)" + where),
              std::to_string(v));
  }
  // The audit user is there; the plain copy has a column of the name.
  EXPECT_EQ(query("SELECT json_extract(klv_rest, '$.AUDTUSER')" + where), "TESTER");
  sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(OutputTables, CompactStoreTest, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
