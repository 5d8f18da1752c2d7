// The transfer of a run's work tables into the real output views on the
// sample installation: only the run's rows, byte for byte; all or nothing
// on a collision, a block that cannot be built and a cancel; QX0420 keeps
// one cube per report specification; the labels of QX0420.
#include "qxgen/work/transfer.h"

#include "qxgen/work/last_cube.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "design/output_catalogue.h"
#include "host/alloc.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "qxgen/work/work_testing.h"
#include "template/field_info.h"
#include "template/fieldblock.h"
#include "template/init_verify.h"
#include "template/viewcalls.h"

namespace qxgen::work {
namespace {

using testing::WorkInstallTest;

constexpr WorkTableId kRunTables[] = {
    WorkTableId::kLine, WorkTableId::kTotals, WorkTableId::kHead,
    WorkTableId::kHdr1, WorkTableId::kHdr2,   WorkTableId::kHdr3,
    WorkTableId::kHdr4, WorkTableId::kHdr5,   WorkTableId::kCube,
};

qxdesign::OutputTable OutputOf(WorkTableId t) {
  switch (t) {
    case WorkTableId::kLine: return qxdesign::OutputTable::kLine;
    case WorkTableId::kHead: return qxdesign::OutputTable::kHead;
    case WorkTableId::kTotals: return qxdesign::OutputTable::kTotals;
    case WorkTableId::kCube: return qxdesign::OutputTable::kCube;
    default: return qxdesign::OutputTable::kHeading;
  }
}

void Packed(unsigned char out[kPackedBytes], int64_t value) {
  ASSERT_EQ(host::decFromScaled(out, kPackedBytes, value), 0);
}

// The view-form bytes of one row.
using Bytes = std::vector<unsigned char>;

class TransferTest : public WorkInstallTest {
 protected:
  void SetUp() override {
    WorkInstallTest::SetUp();
    cat_ = Catalogue();
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
    // Every test starts from empty output views.
    for (const char* id : {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0412", "QX0413",
                           "QX0414", "QX0415", "QX0420"}) {
      tmpl::CompositeSlot slot{};
      ASSERT_EQ(Opener()(id, &slot), 0);
      ASSERT_EQ(host::viewDeleteAll(tmpl::RvhOf(slot), tmpl::ViewOf(slot)), 0) << id;
    }
  }
  void TearDown() override {
    host::memFailAt(0);
    host::meterScriptCancel(0);
    EXPECT_EQ(db_.Close(), 0);
    WorkInstallTest::TearDown();
  }

  // Writes row `seed` of run `run` into work table `t` with values every
  // list of the view accepts; returns its bytes.
  Bytes AddRow(WorkTableId t, int64_t run, int seed) {
    const WorkTable& table = cat_[t];
    const std::vector<qxdesign::OutputColumn> cols = qxdesign::OutputColumns(OutputOf(t));
    RowBuffer row(table);
    bool minusOne = false;
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const WorkColumn& c = table.columns[i];
      const int n = static_cast<int>(i) + 1;
      unsigned char* v = row.at(i);
      if (c.kind == ColumnKind::kText) {
        std::string text = c.name + "-" + std::to_string(seed);
        if (c.size >= 30 && n % 5 == 0) text = " lead \" quote " + std::to_string(seed);
        text.resize(c.size, ' ');
        std::memcpy(v, text.data(), c.size);
      } else if (c.kind == ColumnKind::kInt16) {
        int16_t x = static_cast<int16_t>(n * 3 + seed);
        const tmpl::EditRecord* p = cols[i].presentation;
        if (p != nullptr && p->kind == 'L') {
          x = p->values[static_cast<size_t>(n + seed) % p->count];
        } else if (!minusOne) {
          x = -1;  // a 16-bit field reaches its view with its sign
          minusOne = true;
        }
        std::memcpy(v, &x, sizeof x);
      } else if (c.kind == ColumnKind::kInt32) {
        const int32_t x = n * 100000 + seed;
        std::memcpy(v, &x, sizeof x);
      } else {
        Packed(v, c.name == "SEQNO" ? run : (n % 2 ? -1 : 1) * (n * 1000003LL + seed));
      }
    }
    Statement insert;
    EXPECT_EQ(db_.Prepare(table.InsertSql(), &insert), 0);
    EXPECT_EQ(row.BindAll(db_, insert), 0);
    EXPECT_EQ(db_.Step(insert), SQLITE_DONE);
    return Bytes(row.at(0), row.at(0) + RowSize(t));
  }

  size_t RowSize(WorkTableId t) const {
    size_t n = 0;
    for (const WorkColumn& c : cat_[t].columns) n += c.size;
    return n;
  }

  // Two rows of run 7 and one of run 8 in every work table; run 7's rows
  // by table.
  std::vector<std::vector<Bytes>> FillRuns() {
    std::vector<std::vector<Bytes>> rows;
    for (WorkTableId t : kRunTables) {
      rows.push_back({AddRow(t, 7, 1), AddRow(t, 7, 2)});
      AddRow(t, 8, 3);
    }
    return rows;
  }

  TransferRequest Request(int64_t run, const std::string& report, host::MeterId meter = 0) {
    TransferRequest r;
    r.instance = &instance_;
    r.open = Opener();
    Packed(r.seqno, run);
    r.reportId = report;
    r.meter = meter;
    return r;
  }

  // Every record of a view the filter selects, each as its fields' bytes.
  std::vector<Bytes> Records(const char* viewId, const std::string& filter) {
    tmpl::CompositeSlot slot{};
    EXPECT_EQ(Opener()(viewId, &slot), 0);
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(tmpl::RvhOf(slot), tmpl::ViewOf(slot), &count), 0);
    std::vector<uint16_t> sizes;
    for (int32_t f = 1; f <= count; ++f) {
      uint16_t type[4] = {};
      EXPECT_EQ(tmpl::viewExtendedType(slot, f, type), 0);
      sizes.push_back(type[1]);
    }
    std::vector<Bytes> out;
    EXPECT_EQ(tmpl::viewExtendedBrowse(slot, filter.c_str(), true), 0);
    while (tmpl::viewExtendedFetch(slot) == 0) {
      Bytes r;
      for (int32_t f = 1; f <= count; ++f) {
        Bytes v(sizes[static_cast<size_t>(f - 1)]);
        EXPECT_EQ(tmpl::viewExtendedGet(slot, f, v.data(), static_cast<int32_t>(v.size())), 0);
        r.insert(r.end(), v.begin(), v.end());
      }
      out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::string RunFilter(int64_t run) {
    const std::string digits = std::to_string(run);
    return "SEQNO = " + std::string(20 - digits.size(), '0') + digits;
  }

  // How many records of every run view hold run `run`.
  std::vector<size_t> RunCounts(int64_t run) {
    std::vector<size_t> n;
    for (WorkTableId t : kRunTables) n.push_back(Records(WorkTableView(t), RunFilter(run)).size());
    return n;
  }

  // The REPORTID of every QX0420 record, sorted.
  std::vector<std::string> InfoReports() {
    std::vector<std::string> ids;
    for (const Bytes& r : Records("QX0420", "")) ids.emplace_back(r.begin(), r.begin() + 12);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  WorkCatalogue cat_;
  WorkDb db_{session_};
};

TEST_F(TransferTest, OnlyTheRunsRowsArriveByteForByte) {
  std::vector<std::vector<Bytes>> rows = FillRuns();
  // A heading stored longer than its column arrives as its first 35.
  ASSERT_EQ(db_.Exec("UPDATE QXHDR2 SET COLA = '" + std::string(40, 'w') +
                     "' WHERE SEQNO = x'0000000000000000007c'"),
            0);
  size_t cola = 0;  // COLA is the 34th column
  for (size_t i = 0; i < 33; ++i) cola += cat_[WorkTableId::kHdr2].columns[i].size;
  for (Bytes& r : rows[4])
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(cola), 35, static_cast<unsigned char>('w'));

  ASSERT_EQ(TransferRun(db_, cat_, Request(7, "RPT1")), 0)
      << ::testing::PrintToString(TakeMessageTexts());
  for (size_t i = 0; i < std::size(kRunTables); ++i) {
    SCOPED_TRACE(WorkTableView(kRunTables[i]));
    std::vector<Bytes> want = rows[i];
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Records(WorkTableView(kRunTables[i]), RunFilter(7)), want);
    EXPECT_TRUE(Records(WorkTableView(kRunTables[i]), RunFilter(8)).empty());
  }
  // One QX0420 record per cube row, with the cube's amount and labels.
  const std::vector<Bytes> info = Records("QX0420", "");
  ASSERT_EQ(info.size(), 2u);
  const std::vector<qxdesign::OutputColumn> cols =
      qxdesign::OutputColumns(qxdesign::OutputTable::kInfo);
  size_t amount = 0;
  for (size_t i = 0; i + 1 < cols.size(); ++i) amount += cols[i].size;
  std::vector<Bytes> amounts, cubeAmounts;
  for (const Bytes& r : info) {
    EXPECT_EQ(std::string(r.begin(), r.begin() + 12), "RPT1" + std::string(8, ' '));
    amounts.emplace_back(r.begin() + static_cast<long>(amount), r.end());
  }
  for (const Bytes& r : rows[8]) cubeAmounts.emplace_back(r.end() - 10, r.end());
  std::sort(amounts.begin(), amounts.end());
  std::sort(cubeAmounts.begin(), cubeAmounts.end());
  EXPECT_EQ(amounts, cubeAmounts);
}

TEST_F(TransferTest, ACollisionLeavesNothingOfTheRunAndThePreviousCube) {
  // The report's previous cube, from run 5.
  AddRow(WorkTableId::kCube, 5, 11);
  AddRow(WorkTableId::kCube, 5, 12);
  ASSERT_EQ(TransferRun(db_, cat_, Request(5, "RPT1")), 0);
  const std::vector<Bytes> previous = Records("QX0420", "");
  ASSERT_EQ(previous.size(), 2u);

  const std::vector<std::vector<Bytes>> rows = FillRuns();
  // A QX0410 record planted under run 7 with the key of its second cube
  // row: that insert collides after QX0420's records were deleted.
  tmpl::CompositeSlot cube{};
  ASSERT_EQ(Opener()("QX0410", &cube), 0);
  Bytes planted = rows[8][1];
  tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(cube), tmpl::ViewOf(cube));
  size_t at = 0;
  for (size_t k = 0; k < cat_[WorkTableId::kCube].columns.size(); ++k) {
    const uint16_t size = cat_[WorkTableId::kCube].columns[k].size;
    tmpl::BLOCKLIB_Field(b, static_cast<int32_t>(k + 1), planted.data() + at, size);
    at += size;
  }
  ASSERT_EQ(tmpl::BLOCKLIB_errDoPut(b, true), 0);
  ASSERT_EQ(tmpl::viewExtendedInsert(cube), 0);
  TakeMessages();

  const host::Status s = TransferRun(db_, cat_, Request(7, "RPT1"));
  EXPECT_TRUE(host::isError(s)) << s;
  std::vector<size_t> counts = RunCounts(7);
  EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Records("QX0410", RunFilter(7)), std::vector<Bytes>{planted});
  EXPECT_EQ(Records("QX0420", ""), previous);
  EXPECT_EQ(Records("QX0410", RunFilter(5)).size(), 2u);
}

TEST_F(TransferTest, ABlockThatCannotBeBuiltLeavesNothingOfTheRun) {
  FillRuns();
  // The allocations of a whole transfer of this shape, measured on run 8.
  const int64_t before = host::memAllocCount();
  ASSERT_EQ(TransferRun(db_, cat_, Request(8, "RPT8")), 0);
  const int64_t total = host::memAllocCount() - before;
  // The records are written straight into the tables, so a transfer takes
  // few blocks: each of them fails once.
  ASSERT_GT(total, 4);
  for (int64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    host::memFailAt(k);
    const host::Status s = TransferRun(db_, cat_, Request(7, "RPT7"));
    host::memFailAt(0);
    EXPECT_TRUE(host::isError(s)) << s;
    EXPECT_EQ(RunCounts(7), std::vector<size_t>(std::size(kRunTables), 0));
    EXPECT_EQ(InfoReports(), std::vector<std::string>{"RPT8" + std::string(8, ' ')});
    TakeMessages();
  }
}

int64_t FastClock() {
  static int64_t now = 0;
  return now += 1000;
}

TEST_F(TransferTest, ACancelRollsTheRunBack) {
  FillRuns();
  host::meterSetClock(FastClock);
  // Polls: two QXLINE rows, two cube rows, then the one before the commit.
  for (int64_t poll : {1, 2, 4, 5}) {
    SCOPED_TRACE(poll);
    const host::MeterId m = host::meterOpen(session_, "Generating");
    ASSERT_NE(m, 0u);
    host::meterScriptCancel(poll);
    EXPECT_EQ(TransferRun(db_, cat_, Request(7, "RPT7", m)), host::VIEW_CANCELLED);
    host::meterScriptCancel(0);
    host::meterClose(m);
    const std::vector<host::Message> msgs = TakeMessages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().text, "Print run cancelled by user.");
    EXPECT_EQ(msgs.back().severity, 1);
    EXPECT_EQ(RunCounts(7), std::vector<size_t>(std::size(kRunTables), 0));
    EXPECT_TRUE(InfoReports().empty());
  }
  host::meterSetClock(nullptr);
}

TEST_F(TransferTest, TheLastCubeIsReplacedPerReportOnly) {
  const std::string a = "A", ab = "A B", quoted = "A\" OR \"1";
  AddRow(WorkTableId::kCube, 1, 1);
  ASSERT_EQ(TransferRun(db_, cat_, Request(1, a)), 0);
  AddRow(WorkTableId::kCube, 2, 2);
  ASSERT_EQ(TransferRun(db_, cat_, Request(2, ab)), 0);
  AddRow(WorkTableId::kCube, 3, 3);
  AddRow(WorkTableId::kCube, 3, 4);
  ASSERT_EQ(TransferRun(db_, cat_, Request(3, quoted)), 0);
  // A second run of A: only its own records replace A's.
  AddRow(WorkTableId::kCube, 4, 5);
  AddRow(WorkTableId::kCube, 4, 6);
  ASSERT_EQ(TransferRun(db_, cat_, Request(4, a)), 0);
  // And of the ID with a quote: nothing of A or A B goes.
  AddRow(WorkTableId::kCube, 5, 7);
  ASSERT_EQ(TransferRun(db_, cat_, Request(5, quoted + "   ")), 0);
  const auto pad = [](std::string s) {
    s.resize(12, ' ');
    return s;
  };
  std::vector<std::string> want = {pad(a), pad(a), pad(ab), pad(quoted)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(InfoReports(), want);
  // QX0410 keeps every run's cube.
  EXPECT_EQ(Records("QX0410", "").size(), 7u);
}

// The transfer's own database calls, its transaction's begin and the
// run's record, fail as database failures in the trace; nothing of the
// run stays.
TEST_F(TransferTest, ADatabaseFailureIsTracedAsOne) {
  FillRuns();
  struct Case {
    const char* what;
    int32_t levelsTaken;  // transaction levels the instance holds already
    host::Status record;  // the run record's answer
    const char* call;
  };
  const Case cases[] = {
      {"no transaction level left", tmpl::kMaxTransLevels, 0, "fileTransBegin (lpv)"},
      {"the run's record refused", 0, host::DB_KEY_EXISTS, "runRecordWrite (lpv)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransferRequest r = Request(7, "RPT7");
    r.record = [&c] { return c.record; };
    instance_.transIds = c.levelsTaken;
    host::traceCapture(64);
    const host::Status s = TransferRun(db_, cat_, r);
    const std::vector<std::string> lines = host::traceCaptured();
    host::traceCapture(0);
    instance_.transIds = 0;
    EXPECT_TRUE(host::isError(s)) << s;
    std::vector<std::string> failures;
    for (const std::string& l : lines)
      if (l.find("ERRNUM #") != std::string::npos) failures.push_back(l);
    ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(failures[0].rfind("DB_ERRNUM #" + std::to_string(s) + " IN 'qxgen5' LINE #", 0), 0u)
        << failures[0];
    EXPECT_EQ(failures[0].substr(failures[0].find(" EXECUTING ")),
              std::string(" EXECUTING '") + c.call + "'");
    EXPECT_EQ(RunCounts(7), std::vector<size_t>(std::size(kRunTables), 0));
    TakeMessages();
  }
}

// The direct writer's check of a value and an output view's put with
// verification agree on every value of every kind of field the writer
// checks: the check passes exactly the values the put takes as they are,
// and refuses those the put rewrites (a text cut at a NUL, a packed value
// normalised) or refuses (a malformed packed value, a value outside the
// list).
TEST_F(TransferTest, TheDirectCheckPassesWhatThePutTakesAsItIs) {
  enum Kind { kText, kDecimal, kListed, kInteger, kMasked, kKinds };
  // A field of each kind, past its view's key: the view and its columns.
  struct Place {
    const char* view = nullptr;
    std::vector<qxdesign::OutputColumn> cols;
    size_t column = 0;
  } at[kKinds];
  const struct {
    const char* view;
    qxdesign::OutputTable table;
  } views[] = {{"QX0400", qxdesign::OutputTable::kLine},
               {"QX0401", qxdesign::OutputTable::kHead},
               {"QX0405", qxdesign::OutputTable::kTotals},
               {"QX0410", qxdesign::OutputTable::kCube},
               {"QX0411", qxdesign::OutputTable::kHeading}};
  for (const auto& w : views) {
    const std::vector<qxdesign::OutputColumn> cols = qxdesign::OutputColumns(w.table);
    const auto keys = static_cast<size_t>(qxdesign::OutputTableOf(w.table).keys);
    for (size_t i = keys; i < cols.size(); ++i) {
      const qxdesign::OutputColumn& c = cols[i];
      const bool listed = c.presentation != nullptr && c.presentation->kind == 'L';
      const bool masked = c.presentation != nullptr && c.presentation->kind == 'M';
      int kind = -1;
      if (c.type == host::kTypeText) kind = masked ? kMasked : c.presentation ? -1 : kText;
      if (c.type == host::kTypeDecimal) kind = kDecimal;
      if (c.presentation != nullptr && !listed && !masked) kind = -1;
      if (c.type == host::kTypeInt16) kind = listed ? kListed : c.presentation ? -1 : kInteger;
      if (kind >= 0 && at[kind].view == nullptr) at[kind] = {w.view, cols, i};
    }
  }
  for (const Place& p : at) ASSERT_NE(p.view, nullptr);
  // The writer takes a masked field only when its mask keeps every value.
  char maskText[tmpl::kMaskTextMax + 1];
  const tmpl::EditRecord& mask = *at[kMasked].cols[at[kMasked].column].presentation;
  ASSERT_EQ(tmpl::LoadMaskText(session_, mask, maskText), 0);
  ASSERT_TRUE(tmpl::MaskKeepsValues(maskText)) << maskText;

  const auto textOf = [&](Kind k, std::string t) {
    t.resize(at[k].cols[at[k].column].size, ' ');
    return Bytes(t.begin(), t.end());
  };
  const auto text = [&](std::string t) { return textOf(kText, std::move(t)); };
  const auto packed = [&](int64_t value, int sign = -1, int digit = -1) {
    Bytes b(at[kDecimal].cols[at[kDecimal].column].size);
    EXPECT_EQ(host::decFromScaled(b.data(), static_cast<int>(b.size()), value), 0);
    if (sign >= 0) b.back() = static_cast<unsigned char>((b.back() & 0xF0) | sign);
    if (digit >= 0) b.front() = static_cast<unsigned char>(digit << 4);
    return b;
  };
  const auto word = [](int16_t x) {
    Bytes b(sizeof x);
    std::memcpy(b.data(), &x, sizeof x);
    return b;
  };
  const tmpl::EditRecord& list = *at[kListed].cols[at[kListed].column].presentation;
  int16_t outside = 0;
  for (uint16_t i = 0; i < list.count; ++i)
    outside = static_cast<int16_t>(std::max<int32_t>(outside, list.values[i] + 1));
  const struct {
    Kind kind;
    Bytes value;
    const char* what;
  } cases[] = {
      {kText, text("A text"), "a text"},
      {kText, text(""), "blanks"},
      {kText, text("caf\xC3\xA9 \x01"), "bytes above 127 and below 32"},
      {kText, text(std::string("AB\0CD", 5)), "a NUL inside"},
      {kText, text(std::string("\0", 1)), "a NUL first"},
      {kDecimal, packed(123456789), "positive"},
      {kDecimal, packed(-5), "negative"},
      {kDecimal, packed(0), "zero"},
      {kDecimal, packed(0, 0xD), "zero signed negative"},
      {kDecimal, packed(42, 0xF), "sign F"},
      {kDecimal, packed(42, 0xA), "sign A"},
      {kDecimal, packed(42, -1, 0xB), "a digit nibble B"},
      {kListed, word(static_cast<int16_t>(list.values[0])), "the list's first value"},
      {kListed, word(static_cast<int16_t>(list.values[list.count - 1])), "the list's last value"},
      {kListed, word(outside), "a value outside the list"},
      {kInteger, word(-1), "-1"},
      {kInteger, word(32767), "32767"},
      {kMasked, textOf(kMasked, "lower Case-1"), "a text under a blank mask"},
      {kMasked, textOf(kMasked, std::string("A\0B", 3)), "a NUL under a blank mask"},
  };
  int passed[kKinds] = {}, refused[kKinds] = {};
  for (const auto& c : cases) {
    const Place& p = at[c.kind];
    const qxdesign::OutputColumn& col = p.cols[p.column];
    const auto n = static_cast<int32_t>(p.column + 1);
    SCOPED_TRACE(std::string(p.view) + " " + std::string(col.name) + ": " + c.what);
    ASSERT_EQ(c.value.size(), col.size);
    host::FieldEntry e{};
    e.type = col.type;
    e.wLength = col.size;
    e.decimals = col.decimals;
    const tmpl::EditRecord* list =
        col.presentation != nullptr && col.presentation->kind == 'L' ? col.presentation : nullptr;
    const bool direct = DirectValuePasses(e, list, c.value.data());
    tmpl::CompositeSlot slot{};
    ASSERT_EQ(Opener()(p.view, &slot), 0);
    const host::Status s =
        tmpl::viewExtendedPut(slot, n, c.value.data(), static_cast<int32_t>(col.size), true);
    Bytes stored(col.size);
    ASSERT_EQ(tmpl::viewExtendedGet(slot, n, stored.data(), static_cast<int32_t>(col.size)), 0);
    const bool asItIs = s == 0 && stored == c.value;
    EXPECT_EQ(direct, asItIs) << "put status " << s;
    ++(direct ? passed : refused)[c.kind];
  }
  host::msgClear(session_);
  for (int k = 0; k < kKinds; ++k) EXPECT_GT(passed[k], 0) << k;
  for (int k : {kText, kDecimal, kListed, kMasked}) EXPECT_GT(refused[k], 0) << k;
}

TEST(FormatLabel, JoinsCodeAndDescription) {
  const struct {
    const char* code;
    const char* description;
    size_t width;
    std::string want;
  } cases[] = {
      {"1000        ", "Current assets", 75, "1000 - Current assets"},
      {"1000        ", "          ", 75, "1000"},
      {"            ", "Current assets", 75, ""},
      {"010", "Cash", 70, "010 - Cash"},
      // A description with a leading blank keeps it.
      {"A1", "  indented", 20, "A1 -   indented"},
      {"ABCDEFGHIJKL", "a long description of the group", 20, "ABCDEFGHIJKL - a lon"},
  };
  for (const auto& c : cases) {
    std::string want = c.want;
    want.resize(c.width, ' ');
    EXPECT_EQ(FormatLabel(c.code, c.description, c.width), want) << c.code << "|" << c.description;
  }
}

}  // namespace
}  // namespace qxgen::work
