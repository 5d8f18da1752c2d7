// The commands of QX0110 through the runtime: the circular-reference
// check, renumbering (with a failure planted half way) and the copy of a
// set. The sets are written straight into the lines table as fixtures;
// every command runs as a user runs it: read the header, put PROCESSCMD
// and its arguments, Process.
#include "set_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/row_defaults.h"
#include "design/rowd_fields.h"
#include "design/rows_testing.h"
#include "host/message.h"
#include "host/record.h"
#include "host/runtime.h"
#include "host/table.h"
#include "host/text.h"
#include "rowh_view.h"
#include "rowset_testing.h"

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

using namespace qxdesign::rowd::testing;  // NOLINT: the row builders
using namespace qxrowh::testing;          // NOLINT: the fixture

// Pads with blanks or cuts to exactly n characters: Padded("IS", 12) is "IS" followed by 10
// blanks, and a longer string loses its tail.
std::string Padded(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

// On top of the loaded header and lines modules, the fixture creates the header's tables and keeps
// one header view open in v_ for all the helpers.
class SetCommands : public RowSetFixture {
 protected:
  void SetUp() override {
    RowSetFixture::SetUp();
    ASSERT_EQ(host::viewCreate(h_, session_, link_), 0);
    ASSERT_EQ(host::viewOpen(h_, session_, link_, &v_), 0);
  }
  void TearDown() override {
    if (v_ != 0) host::viewClose(h_, v_);
    RowSetFixture::TearDown();
  }

  // Writes a header `set` and its rows (fixture data).
  void WriteSet(const std::string& set, const std::vector<RowRefs>& rows) {
    // viewInit gives the new-record defaults before the key is put. On failure the posted messages
    // are shown.
    ASSERT_EQ(host::viewInit(h_, v_), 0);
    ASSERT_EQ(PutText(kRowSetId, set), 0);
    ASSERT_EQ(host::viewInsert(h_, v_), 0) << Messages();
    const tmpl::TableDef& t = qxdesign::rowd::kTables[0];
    host::TableHandle th = 0;
    // The rows go straight into the lines table, not through the QX0111 view.
    ASSERT_EQ(host::tblOpen(link_, t.spec, 0, &th), 0);
    for (const RowRefs& r : rows) {
      // The image is zero-filled and then every text field is blanked, so unset numbers are 0 and
      // unset texts are blanks. The row defaults are then applied over that.
      std::vector<unsigned char> image(t.spec->recordLength, 0);
      for (uint16_t i = 0; i < t.spec->fieldCount; ++i)
        if (t.fields[i].type == host::kTypeText)
          std::memset(image.data() + t.fields[i].offset, ' ', t.fields[i].wLength);
      qxdesign::rowd::ApplyRowDefaults(image.data());
      auto text = [&](int32_t f, const std::string& s) {
        const host::FieldEntry& e = qxdesign::rowd::Entry(f);
        std::memcpy(image.data() + e.offset, Padded(s, e.wLength).data(), e.wLength);
      };
      auto i16 = [&](int32_t f, int16_t x) {
        std::memcpy(image.data() + qxdesign::rowd::Entry(f).offset, &x, sizeof x);
      };
      text(qxdesign::rowd::kRowSetId, set);
      // SEQNO is copied raw, with the width of RowRefs::seqNo.
      std::memcpy(image.data() + qxdesign::rowd::Entry(qxdesign::rowd::kSeqNo).offset, &r.seqNo,
                  sizeof r.seqNo);
      text(qxdesign::rowd::kRowId, r.rowId);
      i16(qxdesign::rowd::kType, r.type);
      i16(qxdesign::rowd::kCalcType, r.calcType);
      for (int i = 0; i < kRowRefCount; ++i) text(qxdesign::rowd::Row(i + 1), r.rows[i]);
      text(qxdesign::rowd::kRowFrom, r.rowFrom);
      text(qxdesign::rowd::kRowTo, r.rowTo);
      text(qxdesign::rowd::kBaseRow, r.baseRow);
      // The whole formula goes into piece 1, padded or cut to that piece's width.
      text(qxdesign::rowd::FormulaPiece(1), r.formula);
      ASSERT_EQ(host::tblInsert(link_, th, image.data(), image.size()), 0);
    }
    host::tblClose(link_, th);
  }

  host::Status PutText(int32_t field, const std::string& s) {
    // The value is padded to the view field's width so that the put carries the field's exact
    // length.
    const std::string value = Padded(s, tmpl::FieldDef(kView, field).wLength);
    return host::viewPut(h_, v_, field, value.data(), static_cast<int32_t>(value.size()), false);
  }
  host::Status PutI16(int32_t field, int16_t x) {
    return host::viewPut(h_, v_, field, &x, sizeof x, false);
  }
  // Reads header `set` and runs command `cmd` with the renumbering
  // arguments.
  host::Status Run(const std::string& set, int16_t cmd, int16_t start = 10, int16_t step = 10,
                   const std::string& copyTo = "") {
    // The first call clears older messages, so Messages() afterwards shows only what this command
    // posted. The arguments are put after viewRead, so the command runs on the values given here.
    Messages();
    EXPECT_EQ(PutText(kRowSetId, set), 0);
    EXPECT_EQ(host::viewRead(h_, v_), 0) << set;
    EXPECT_EQ(PutI16(kRenStartNo, start), 0);
    EXPECT_EQ(PutI16(kRenIncrmnt, step), 0);
    EXPECT_EQ(PutText(kCopyTo, copyTo), 0);
    EXPECT_EQ(PutI16(kProcessCmd, cmd), 0);
    return host::viewProcess(h_, v_);
  }
  std::string Messages() {
    // Joins every message of the session with "|" and then clears them.
    std::string out;
    for (const host::Message& m : host::msgAll(session_)) out += (out.empty() ? "" : "|") + m.text;
    host::msgClear(session_);
    return out;
  }
  // "id:refs" per stored row of `set`: ROW1..ROWn, ROWFROM-ROWTO, BASEROW
  // and the formula, as far as they are given.
  std::string Stored(const std::string& set) {
    // Row 120 listing 100 and 110 prints as "120:100,110", a range 110 to 120 as "140:110-120",
    // and a base row 130 as "150:b130".
    std::vector<RowRefs> rows;
    EXPECT_EQ(rowhLoadSet(link_, Padded(set, 12).c_str(), &rows), 0);
    std::string out;
    for (const RowRefs& r : rows) {
      out += (out.empty() ? "" : " ") + r.rowId;
      std::string refs;
      for (const std::string& x : r.rows)
        if (!x.empty()) refs += (refs.empty() ? "" : ",") + x;
      if (!r.rowFrom.empty() || !r.rowTo.empty()) refs += r.rowFrom + "-" + r.rowTo;
      if (!r.baseRow.empty()) refs += "b" + r.baseRow;
      if (!r.formula.empty()) refs += r.formula;
      if (!refs.empty()) out += ":" + refs;
    }
    return out;
  }

  host::ViewHandle v_ = 0;
};

std::string Text(uint16_t number, const char* a = "", const char* b = "") {
  // The text is used as a printf format with at most two string arguments. The result is cut at
  // 511 characters.
  std::string f = host::textGet(host::kAppQX, number);
  char buf[512];
  std::snprintf(buf, sizeof buf, f.c_str(), a, b);
  return buf;
}

TEST_F(SetCommands, CalculationOrderCheck) {
  // The predefined sets BS, IS and SCF must pass the check.
  for (const char* set : {"BS", "IS", "SCF"}) {
    EXPECT_EQ(Run(set, kCmdCalcOrder), 0) << set << " " << Messages();
  }
  const std::string circular = Text(kTextCircular);
  // A PAIR refers to itself through U, the range A to U of SELFRNG contains T itself, and the
  // formula of SELFFRM names its own row. DUP shows that the same row listed twice is not a cycle.
  const struct {
    const char* set;
    std::vector<RowRefs> rows;
    std::string message;  // "" passes
  } cases[] = {
      {"OK", Set({Fiscal("A"), Fiscal("B"), List("T", {"A", "B"}), Formula("U", "{ROWT}+{ROWA}")}),
       ""},
      {"PAIR", Set({Fiscal("A"), List("T", {"A", "U"}), List("U", {"T"})}), circular},
      {"SELFRNG", Set({Fiscal("A"), Range("T", "A", "U"), Fiscal("U")}), circular},
      {"SELFFRM", Set({Fiscal("A"), Formula("T", "{ROWT}*2")}), circular},
      {"DUP", Set({Fiscal("A"), List("T", {"A", "A"})}), ""},
      {"BLANKEND", Set({Fiscal("A"), Range("T", "", "A")}), Text(kTextRangeFromBlank, "T")},
      {"TITLEEND", Set({Title("H"), Fiscal("A"), Range("T", "H", "A")}),
       Text(kTextRangeEndType, "T", "H")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    WriteSet(c.set, c.rows);
    const host::Status s = Run(c.set, kCmdCalcOrder);
    EXPECT_EQ(Messages(), c.message);
    // An empty message means status 0. Any other message must be the only one posted, with
    // kCommandRefused.
    EXPECT_EQ(s, c.message.empty() ? 0 : kCommandRefused);
  }
}

TEST_F(SetCommands, RenumberingMovesEveryReference) {
  WriteSet("R", Set({Fiscal("100"), Fiscal("110"), List("120", {"100", "110"}),
                     Range("130", "100", "110"), Base("140", "120"),
                     Formula("150", "{ROW110}*2+{ROW999}")}));
  const std::string before = Stored("R");
  const struct {
    int16_t start, step;
    uint16_t message;
  } refused[] = {
      {-5, 10, kTextStartNegative}, {10, 0, kTextIncrementZero}, {10, -1, kTextIncrementNegative}};
  // Each refused argument pair posts its one message and leaves the stored rows exactly as before.
  for (const auto& c : refused) {
    EXPECT_EQ(Run("R", kCmdRenumber, c.start, c.step), kCommandRefused);
    EXPECT_EQ(Messages(), Text(c.message));
    EXPECT_EQ(Stored("R"), before);
  }
  EXPECT_EQ(Run("R", kCmdRenumber, 110, 10), 0) << Messages();
  // With a start of 110 and a step of 10, rows 100 to 150 become 110 to 160. Every reference
  // follows its row, so 110 becomes 120 in the formula, while {ROW999}, which names no row, stays
  // as it is.
  EXPECT_EQ(Stored("R"), "110 120 130:110,120 140:110-120 150:b130 160:{ROW120}*2+{ROW999}");
}

// A failure half way through leaves every row as it was.
TEST_F(SetCommands, RenumberingIsAllOrNothing) {
  WriteSet("R", Set({Fiscal("A"), Fiscal("B"), List("C", {"A", "B"})}));
  const std::string before = Stored("R");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/data/SAMLTD.db").c_str(), &db), SQLITE_OK);
  // The trigger fails the update of the line with SEQNO 3000, which is C in this set, as in the
  // move test. The earlier updates of the same plan therefore have to be rolled back.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER fail_third BEFORE UPDATE ON QXROWD "
                         "WHEN NEW.SEQNO = 3000 BEGIN SELECT RAISE(ABORT, 'planted'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  // A planted database failure comes back as an error status, not as kCommandRefused.
  EXPECT_TRUE(host::isError(Run("R", kCmdRenumber, 10, 10)));
  Messages();
  EXPECT_EQ(Stored("R"), before);
  EXPECT_EQ(before, "A B C:A,B");
}

TEST_F(SetCommands, CopyTakesHeaderAndRows) {
  EXPECT_EQ(Run("IS", kCmdCopySet, 10, 10, "IS2"), 0) << Messages();
  EXPECT_EQ(Stored("IS2"), Stored("IS"));
  // BS is one of the stored predefined sets, so copying onto it is refused.
  EXPECT_EQ(Run("IS", kCmdCopySet, 10, 10, "BS"), kCommandRefused);
  EXPECT_EQ(Messages(), "Invalid Input. Row Set already exists.");
  EXPECT_EQ(Run("IS", kCmdCopySet, 10, 10, ""), kCommandRefused);
  EXPECT_EQ(Messages(), "Invalid Input. Row Set cannot be blank.");
  EXPECT_EQ(Run("IS", 9), 0) << "unknown commands do nothing";
}

// Moves work on the detail as the client composed it and stay pending
// until the header is written.
TEST_F(SetCommands, MovesKeepIdsAndWaitForTheHeader) {
  WriteSet("M", Set({Fiscal("A"), Fiscal("B"), Fiscal("C")}));
  host::ViewHandle d = 0;
  ASSERT_EQ(host::viewOpen(d_, session_, link_, &d), 0);
  const host::CompositeHandle toDetail[1] = {{d_, d}}, toHeader[1] = {{h_, v_}};
  // The count is set before composing. The header's composite 0 is the detail view, and the
  // detail's composite is the header.
  ASSERT_EQ(host::viewCompCnt(h_, v_, 1), 0);
  ASSERT_EQ(host::viewCompose(h_, v_, toDetail), 0);
  ASSERT_EQ(host::viewCompCnt(d_, d, 1), 0);
  ASSERT_EQ(host::viewCompose(d_, d, toHeader), 0);
  // Makes line `seq` of set M current in the detail and runs `cmd`.
  auto move = [&](int32_t seq, int16_t cmd) {
    Messages();
    EXPECT_EQ(PutText(kRowSetId, "M"), 0);
    EXPECT_EQ(host::viewRead(h_, v_), 0);
    EXPECT_EQ(host::viewPut(d_, d, qxdesign::rowd::kSeqNo, &seq, sizeof seq, false), 0);
    EXPECT_EQ(host::viewRead(d_, d), 0) << seq;
    EXPECT_EQ(PutI16(kProcessCmd, cmd), 0);
    const host::Status s = host::viewProcess(h_, v_);
    EXPECT_FALSE(host::isError(s)) << s << " " << Messages();
    return s;
  };
  move(3000, kCmdMoveDown);  // the last row stays
  move(1000, kCmdMoveUp);    // the first row stays
  // B at 2000 moving up has A at 1000 as its neighbour and no row beyond it, so it gets 1000 / 2 =
  // 500.
  move(2000, kCmdMoveUp);    // B before A
  EXPECT_EQ(Stored("M"), "A B C") << "pending until the header is written";
  int32_t dirty = -1;
  // The pending moves in the detail make the header dirty.
  EXPECT_EQ(host::viewDirty(h_, v_, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  ASSERT_EQ(host::viewUpdate(h_, v_), 0) << Messages();
  EXPECT_EQ(Stored("M"), "B A C");
  // A at 1000 moving down has C at 3000 as its neighbour and no row beyond it, so it gets 3000 +
  // kLineStep.
  move(1000, kCmdMoveDown);  // A (now second, at 1000) after C
  ASSERT_EQ(host::viewUpdate(h_, v_), 0) << Messages();
  EXPECT_EQ(Stored("M"), "B C A");
  host::viewClose(d_, d);
}

}  // namespace
}  // namespace qxrowh
