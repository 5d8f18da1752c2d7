// The output views of a generated run through the runtime, as the
// generator's transfer uses them: every row goes in through one field block
// of all the view's fields (verify on) and one insert; a run is read back
// by its run number, kept apart from another run, and deleted with the
// generator's filter text; the last cube of a report is replaced in one
// transaction of the company link.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/output_catalogue.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/security.h"
#include "template/filter_text.h"
#include "template/runtime_db_testing.h"

namespace {

using qxdesign::OutputColumn;
using qxdesign::OutputTable;

struct OutputView {
  const char* id;
  const char* module;
  OutputTable table;
  bool run;  // keyed by run number (deleted with the run)
};

const OutputView kViews[] = {
    {"QX0400", "libqxline.so", OutputTable::kLine, true},
    {"QX0401", "libqxhead.so", OutputTable::kHead, true},
    {"QX0405", "libqxttls.so", OutputTable::kTotals, true},
    {"QX0410", "libqxcube.so", OutputTable::kCube, true},
    {"QX0411", "libqxhdr1.so", OutputTable::kHeading, true},
    {"QX0412", "libqxhdr2.so", OutputTable::kHeading, true},
    {"QX0413", "libqxhdr3.so", OutputTable::kHeading, true},
    {"QX0414", "libqxhdr4.so", OutputTable::kHeading, true},
    {"QX0415", "libqxhdr5.so", OutputTable::kHeading, true},
    {"QX0420", "libqxinfo.so", OutputTable::kInfo, false},
};

// The filter the generator deletes a run with: the run number as decimal
// text of 20 characters.
std::string RunFilter(int64_t run) {
  std::string digits = std::to_string(run);
  return "SEQNO = " + std::string(20 - digits.size(), '0') + digits;
}

// One row of a view: the values of all its fields back to back, each of
// the field's size, made from the row's seed so that every field of every
// family differs from its neighbours and from the same field of another
// seed. Key fields (the first `keys` view fields) take `run` for a run
// number and the seed otherwise.
struct Row {
  std::vector<int32_t> fields;
  std::vector<uint16_t> sizes;
  std::vector<unsigned char> data;
};

Row MakeRow(const std::vector<OutputColumn>& cols, int64_t run, int seed, const std::string& id) {
  Row r;
  for (size_t i = 0; i < cols.size(); ++i) {
    const OutputColumn& c = cols[i];
    r.fields.push_back(static_cast<int32_t>(i + 1));
    r.sizes.push_back(c.size);
    std::vector<unsigned char> v(c.size, 0);
    const int n = static_cast<int>(i) + 1;
    if (c.type == host::kTypeText) {
      std::string text =
          c.name == "REPORTID" ? id : std::string(c.name) + "-" + std::to_string(seed);
      if (c.size >= 20 && n % 7 == 0) text += " with blanks and a \" quote";
      if (c.size == 255 && n % 2 == 1) text = std::string(255, static_cast<char>('a' + seed % 26));
      // Codes under a mask are stored exactly as written: a leading blank,
      // a quote, a blank inside.
      if (c.presentation != nullptr && c.presentation->kind == 'M' && c.name != "REPORTID")
        text = " Q\" " + std::to_string(seed) + std::string(c.name.substr(0, 2));
      text.resize(c.size, ' ');
      std::memcpy(v.data(), text.data(), c.size);
    } else if (c.type == host::kTypeInt16) {
      int16_t x = static_cast<int16_t>(n * 3 + seed);
      if (c.presentation != nullptr && c.presentation->kind == 'L')
        x = c.presentation->values[(n + seed) % c.presentation->count];
      std::memcpy(v.data(), &x, sizeof x);
    } else if (c.type == host::kTypeInt32) {
      const int32_t x = n * 100000 + seed;
      std::memcpy(v.data(), &x, sizeof x);
    } else if (c.type == host::kTypeDecimal) {
      // The run number, or an amount with three decimals, negative for
      // every other field.
      const __int128 x = c.name == "SEQNO"
                             ? run
                             : (n % 2 ? -1 : 1) * (static_cast<__int128>(n) * 1000003 + seed * 17);
      EXPECT_EQ(host::decFromScaled(v.data(), c.size, x), 0) << c.name;
    } else {
      ADD_FAILURE() << "unexpected type of " << c.name;
    }
    r.data.insert(r.data.end(), v.begin(), v.end());
  }
  return r;
}

class OutputViewsTest : public tmpl::testing::RuntimeDbTest {
 protected:
  void SetUp() override {
    RuntimeDbTest::SetUp();
    for (const OutputView& v : kViews) {
      Register({{v.id, v.module}});
      CreateTables(v.id);
    }
  }

  struct Handle {
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
  };
  Handle OpenView(const char* id) {
    Handle h;
    h.view = Open(id, &h.rvh);
    return h;
  }

  // Writes `row` as the transfer does: one block put of every field with
  // verification, one insert.
  static host::Status Write(const Handle& h, const Row& row) {
    host::Status s = host::viewInit(h.rvh, h.view);
    if (s == 0)
      s = host::viewBlockPut(h.rvh, h.view, static_cast<int32_t>(row.fields.size()),
                             row.fields.data(), row.sizes.data(), row.data.data(), true);
    if (s == 0) s = host::viewInsert(h.rvh, h.view);
    return s;
  }

  // Reads the row with the keys of `row` and answers all its fields as one
  // block.
  static std::vector<unsigned char> ReadBack(const Handle& h, const Row& row, int keys) {
    std::vector<unsigned char> out(row.data.size(), 0xEE);
    EXPECT_EQ(host::viewInit(h.rvh, h.view), 0);
    EXPECT_EQ(host::viewBlockPut(h.rvh, h.view, keys, row.fields.data(), row.sizes.data(),
                                 row.data.data(), false),
              0);
    EXPECT_EQ(host::viewRead(h.rvh, h.view), 0);
    EXPECT_EQ(host::viewBlockGet(h.rvh, h.view, static_cast<int32_t>(row.fields.size()),
                                 row.fields.data(), row.sizes.data(), out.data()),
              0);
    return out;
  }

  static int32_t Count(const Handle& h, const std::string& filter) {
    int32_t n = -1;
    EXPECT_EQ(host::viewFilterCount(h.rvh, h.view, filter.c_str(), 0, &n), 0) << filter;
    return n;
  }

  // Rows of a stored table of the company, read by SQL.
  int64_t SqlCount(const std::string& sql) {
    sqlite3* db = nullptr;
    const std::string file = dir_ + "/data/" + company_ + ".db";
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    int64_t n = -1;
    if (st != nullptr && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }
};

int KeysOf(OutputTable t) { return qxdesign::OutputTableOf(t).keys; }

// Byte-wise difference report: the first field that differs.
std::string FirstDifference(const std::vector<OutputColumn>& cols, const Row& row,
                            const std::vector<unsigned char>& got) {
  size_t at = 0;
  for (const OutputColumn& c : cols) {
    if (std::memcmp(row.data.data() + at, got.data() + at, c.size) != 0) return std::string(c.name);
    at += c.size;
  }
  return "";
}

TEST_F(OutputViewsTest, RunsRoundTripStayApartAndAreDeletedByRunNumber) {
  const int64_t kRun = 41, kOther = 1234567890123;
  for (const OutputView& v : kViews) {
    SCOPED_TRACE(v.id);
    const std::vector<OutputColumn> cols = qxdesign::OutputColumns(v.table);
    const int keys = KeysOf(v.table);
    const Handle h = OpenView(v.id);
    // Two rows of one run, one of another: QX0420 keys them by report.
    const Row a = MakeRow(cols, kRun, 1, "MONTHLY");
    const Row b = MakeRow(cols, kRun, 2, "MONTHLY");
    const Row c = MakeRow(cols, kOther, 3, "YEARLY");
    ASSERT_EQ(Write(h, a), 0) << MessageTexts();
    ASSERT_EQ(Write(h, b), 0) << MessageTexts();
    ASSERT_EQ(Write(h, c), 0) << MessageTexts();
    for (const Row* r : {&a, &b, &c}) {
      const std::vector<unsigned char> got = ReadBack(h, *r, keys);
      EXPECT_TRUE(got == r->data) << "first difference: " << FirstDifference(cols, *r, got);
    }
    if (!v.run) continue;
    EXPECT_EQ(Count(h, RunFilter(kRun)), 2);
    EXPECT_EQ(Count(h, RunFilter(kOther)), 1);
  }

  // The generator deletes the first run: one filter delete per run view.
  for (const OutputView& v : kViews) {
    if (!v.run) continue;
    SCOPED_TRACE(v.id);
    const Handle h = OpenView(v.id);
    ASSERT_EQ(host::viewFilterDelete(h.rvh, h.view, RunFilter(kRun).c_str(), 0), 0)
        << MessageTexts();
    EXPECT_EQ(Count(h, RunFilter(kRun)), 0);
    EXPECT_EQ(Count(h, RunFilter(kOther)), 1);
    EXPECT_EQ(Count(h, ""), 1);
  }
  // Both tables of the page headers lost the run; the other run's rows
  // and the last cubes stay.
  EXPECT_EQ(SqlCount("SELECT COUNT(*) FROM klv_compact_QXHEAD WHERE SEQNO = 41"), 0);
  EXPECT_EQ(SqlCount("SELECT COUNT(*) FROM klv_compact_QXHEAD2 WHERE SEQNO = 41"), 0);
  EXPECT_EQ(SqlCount("SELECT COUNT(*) FROM klv_compact_QXHEAD2 WHERE SEQNO = 1234567890123"), 1);
  EXPECT_EQ(SqlCount("SELECT COUNT(*) FROM QXINFO"), 3);
}

// The run-scoped output tables are stored compactly: rows in
// klv_compact_<NAME>, and no SQL view of the table's name, whose ~500
// columns every connection to the file would parse with the schema. A file
// made when the host still wrote such views keeps working: with the views
// put back as they were, runs go in, read back, count and are deleted
// through the output views, and the views are left as they were.
TEST_F(OutputViewsTest, OutputTablesHaveNoSqlViewAndAFileWithTheOldViewsWorks) {
  const std::vector<std::string> names = {"QXLINE", "QXHEAD", "QXHEAD2", "QXTTLS", "QXCUBE",
                                          "QXHDR1", "QXHDR2", "QXHDR3",  "QXHDR4", "QXHDR5"};
  const std::string file = dir_ + "/data/" + company_ + ".db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  auto one = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    std::string out;
    if (st != nullptr && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  };
  for (const std::string& t : names) {
    SCOPED_TRACE(t);
    EXPECT_EQ(one("SELECT count(*) FROM sqlite_master WHERE name = '" + t + "' COLLATE NOCASE"),
              "0");
    EXPECT_EQ(one("SELECT type FROM sqlite_master WHERE name = 'klv_compact_" + t + "'"), "table");
    // The view as the host made it: every field a column, the key fields
    // from their own columns, the others from klv_rest, empty where absent
    // (the output tables hold texts and numbers).
    const std::string fields = one(
        "SELECT group_concat(CASE WHEN name IN (SELECT name FROM pragma_table_info('klv_compact_" +
        t + "')) THEN '\"' || name || '\"' ELSE 'ifnull(json_extract(klv_rest, ''$.' || name || " +
        "'''), ' || CASE type WHEN 1 THEN '''''' ELSE '0' END || ') AS \"' || name || '\"' END, " +
        "', ') FROM (SELECT name, type FROM klv_fields WHERE tbl = '" + t + "' ORDER BY idx)");
    ASSERT_NE(fields, "");
    const std::string view =
        "CREATE VIEW \"" + t + "\" AS SELECT " + fields + " FROM \"klv_compact_" + t + "\"";
    ASSERT_EQ(sqlite3_exec(db, view.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
  }
  sqlite3_close(db);

  const int64_t kRun = 77, kOther = 78;
  for (const OutputView& v : kViews) {
    if (!v.run) continue;
    SCOPED_TRACE(v.id);
    const std::vector<OutputColumn> cols = qxdesign::OutputColumns(v.table);
    const Handle h = OpenView(v.id);
    const Row a = MakeRow(cols, kRun, 1, "MONTHLY");
    const Row b = MakeRow(cols, kOther, 2, "MONTHLY");
    ASSERT_EQ(Write(h, a), 0) << MessageTexts();
    ASSERT_EQ(Write(h, b), 0) << MessageTexts();
    for (const Row* r : {&a, &b}) {
      const std::vector<unsigned char> got = ReadBack(h, *r, KeysOf(v.table));
      EXPECT_TRUE(got == r->data) << "first difference: " << FirstDifference(cols, *r, got);
    }
    EXPECT_EQ(Count(h, RunFilter(kRun)), 1);
    ASSERT_EQ(host::viewFilterDelete(h.rvh, h.view, RunFilter(kRun).c_str(), 0), 0)
        << MessageTexts();
    EXPECT_EQ(Count(h, RunFilter(kRun)), 0);
    EXPECT_EQ(Count(h, RunFilter(kOther)), 1);
  }
  // Every table holds the other run alone; the old views are still there
  // and show it.
  for (const std::string& t : names) {
    SCOPED_TRACE(t);
    EXPECT_EQ(SqlCount("SELECT count(*) FROM klv_compact_" + t + " WHERE SEQNO = 78"), 1);
    EXPECT_EQ(SqlCount("SELECT count(*) FROM klv_compact_" + t), 1);
    EXPECT_EQ(SqlCount("SELECT count(*) FROM \"" + t + "\" WHERE SEQNO = 78"), 1);
  }
}

// A value a list does not hold is refused on a verified put, and nothing
// of the block is kept; the same row with the list's values goes in.
TEST_F(OutputViewsTest, PageHeaderListsHoldOnAVerifiedPut) {
  const std::vector<OutputColumn> cols = qxdesign::OutputColumns(OutputTable::kHead);
  const Handle h = OpenView("QX0401");
  Row r = MakeRow(cols, 7, 1, "");
  size_t at = 0;
  for (const OutputColumn& c : cols) {
    if (c.name == "ROUNDING") {
      const int16_t eight = 8;
      std::memcpy(r.data.data() + at, &eight, sizeof eight);
    }
    at += c.size;
  }
  EXPECT_NE(Write(h, r), 0);
  EXPECT_EQ(Count(h, ""), 0);
  ASSERT_EQ(Write(h, MakeRow(cols, 7, 1, "")), 0) << MessageTexts();
  EXPECT_EQ(Count(h, ""), 1);
}

// A user who holds no rights at all (security on, no resource, not all
// rights) still writes and deletes the run views' rows, and QX0420, which
// tests rights, grants them all for want of a security list.
TEST_F(OutputViewsTest, UsersWithoutRightsWriteAndDelete) {
  ASSERT_EQ(host::secSetLinkSecurity(session_, link_, true), 0);
  ASSERT_EQ(host::secSetAllRights(session_, host::kEveryLink, false), 0);
  ASSERT_FALSE(host::secAllRights(session_, link_));
  // A view with a security list refuses this user its insert.
  Register({{"QX9974", "libqxtbrw.so"}});
  CreateTables("QX9974");
  const Handle guarded = OpenView("QX9974");
  ASSERT_EQ(host::viewInit(guarded.rvh, guarded.view), 0);
  ASSERT_EQ(host::viewPut(guarded.rvh, guarded.view, 1, "A1    ", 6, false), 0);
  EXPECT_EQ(host::viewInsert(guarded.rvh, guarded.view), 1060);
  host::msgClear(session_);
  for (const char* id : {"QX0410", "QX0420"}) {
    SCOPED_TRACE(id);
    const OutputTable t = std::string(id) == "QX0410" ? OutputTable::kCube : OutputTable::kInfo;
    const Handle h = OpenView(id);
    const Row r = MakeRow(qxdesign::OutputColumns(t), 5, 1, "R1");
    ASSERT_EQ(Write(h, r), 0) << MessageTexts();
    ReadBack(h, r, KeysOf(t));
    EXPECT_EQ(host::viewDelete(h.rvh, h.view), 0) << MessageTexts();
    EXPECT_EQ(Count(h, ""), 0);
  }
}

class LastCubeTest : public OutputViewsTest {
 protected:
  // Replaces the last cube of report `id` with `rows` in one transaction of
  // the company link: the report's rows deleted by a filter that quotes
  // the ID, then the new rows inserted. A failure rolls everything back.
  // *written counts the new rows inserted before the end.
  host::Status Replace(const Handle& h, const std::string& id, const std::vector<Row>& rows,
                       size_t* written) {
    *written = 0;
    int16_t level = 0;
    uint32_t trans = 0;
    host::Status s = host::lnkBeginTrans(link_, &level, &trans);
    if (s != 0) return s;
    const std::string filter = "REPORTID = " + tmpl::FilterQuote(id);
    s = host::viewFilterDelete(h.rvh, h.view, filter.c_str(), 0);
    for (size_t i = 0; s == 0 && i < rows.size(); ++i) {
      s = Write(h, rows[i]);
      if (s == 0) ++*written;
    }
    if (s != 0) {
      host::lnkRollbackTrans(link_, &level, trans);
      return s;
    }
    return host::lnkCommitTrans(link_, &level, trans);
  }
};

TEST_F(LastCubeTest, ReplacementIsAllOrNothing) {
  const std::vector<OutputColumn> cols = qxdesign::OutputColumns(OutputTable::kInfo);
  const Handle h = OpenView("QX0420");
  // Report IDs that a bare word would confuse: one holds a blank, one is
  // its first word, one holds a quote.
  const std::string kReport = "PL \"Q1\" ALL";
  const Row old1 = MakeRow(cols, 0, 1, kReport), old2 = MakeRow(cols, 0, 2, kReport);
  const Row prefix = MakeRow(cols, 0, 3, "PL");
  ASSERT_EQ(Write(h, old1), 0) << MessageTexts();
  ASSERT_EQ(Write(h, old2), 0) << MessageTexts();
  ASSERT_EQ(Write(h, prefix), 0) << MessageTexts();
  const std::string mine = "REPORTID = " + tmpl::FilterQuote(kReport);
  ASSERT_EQ(Count(h, mine), 2);

  // The second new row repeats the first's key: its insert fails half-way
  // through the replacement, after the old rows were deleted and one new
  // row was written.
  const Row new1 = MakeRow(cols, 0, 4, kReport);
  size_t written = 0;
  EXPECT_NE(Replace(h, kReport, {new1, new1}, &written), 0);
  EXPECT_EQ(written, 1u);
  host::msgClear(session_);
  EXPECT_EQ(Count(h, mine), 2);
  EXPECT_TRUE(ReadBack(h, old1, KeysOf(OutputTable::kInfo)) == old1.data);
  EXPECT_TRUE(ReadBack(h, old2, KeysOf(OutputTable::kInfo)) == old2.data);
  EXPECT_EQ(Count(h, "REPORTID = PL"), 1);

  // A replacement that goes through leaves exactly the new cube, and the
  // other report's cube as it was.
  const Row new2 = MakeRow(cols, 0, 5, kReport);
  ASSERT_EQ(Replace(h, kReport, {new1, new2}, &written), 0) << MessageTexts();
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(Count(h, mine), 2);
  EXPECT_TRUE(ReadBack(h, new1, KeysOf(OutputTable::kInfo)) == new1.data);
  EXPECT_TRUE(ReadBack(h, new2, KeysOf(OutputTable::kInfo)) == new2.data);
  EXPECT_TRUE(ReadBack(h, prefix, KeysOf(OutputTable::kInfo)) == prefix.data);
  EXPECT_EQ(SqlCount("SELECT COUNT(*) FROM QXINFO"), 3);
}

// What the views answer about themselves: build and date, field count,
// and a label for every field.
TEST_F(OutputViewsTest, IdentityCountsAndLabels) {
  const struct {
    const char* id;
    const char* build;
    int32_t date;
    int32_t fields;
  } cases[] = {
      {"QX0400", "63A", 20140815, 490}, {"QX0401", "63A", 20140815, 628},
      {"QX0405", "63A", 20140815, 103}, {"QX0410", "64A", 20170328, 46},
      {"QX0411", "63A", 20140815, 627}, {"QX0415", "63A", 20140815, 627},
      {"QX0420", "68A", 20200526, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText(c.id), &rvh), 0);
    char build[3] = {};
    unsigned char date[5] = {};
    ASSERT_EQ(host::rvTemplateVersion(rvh, build, date), 0);
    EXPECT_EQ(std::string(build, 3), c.build);
    int32_t ymd = 0;
    host::dateUnpack(date, &ymd);
    EXPECT_EQ(ymd, c.date);
    host::rvRelease(rvh);
    const Handle h = OpenView(c.id);
    uint16_t count = 0;
    ASSERT_EQ(host::viewFieldCount(h.rvh, h.view, &count), 0);
    EXPECT_EQ(count, c.fields);
    // Every field has a label (blank-padded, 32 characters).
    for (int32_t n = 1; n <= count; ++n) {
      char name[10] = {};
      char label[33] = {};
      ASSERT_EQ(host::viewName(h.rvh, h.view, n, name, label), 0) << n;
      EXPECT_NE(std::string(label, 32), std::string(32, ' ')) << n;
    }
  }
}

}  // namespace
