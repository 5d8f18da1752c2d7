// Tests of the template's build variants through test views loaded with
// dlopen: the identification of each build, the newer build's 64-bit
// integer fields and packed-decimal get (QX9986, "68A"), and the answers a
// view built without composites gives itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/date.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/trace.h"
#include "plugin_db_testing.h"
#include "tests/plugins/qxt2tb/qxt2tb_view.h"
#include "tests/plugins/qxtnew/qxtnew_view.h"

namespace tmpl::testing {
namespace {

// --- identification ----------------------------------------------------------------------

TEST(VariantIdentify, EachBuildAnswersItsTextDateAndTheCommonLevel) {
  // Each case pairs a test module with the three-character build text and the yyyymmdd date it
  // must answer.
  struct Case {
    const char* module;
    const char* build;
    int32_t date;
  };
  const Case cases[] = {
      {"libqxtest.so", "63A", 20140815},
      {"libqxt2tb.so", "64A", 20170328},
      {"libqxtnew.so", "68A", 20200526},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const ViewModule& m = ViewModule::Get(c.module);
    ASSERT_NE(m.identify, nullptr);
    // The '#' fill checks the bound: with lField 3 the identify call must write exactly three
    // characters and leave text[3] untouched.
    char text[4] = {'#', '#', '#', '#'};
    unsigned char date[host::kDateSize] = {};
    // For ID_BUILD, lParam points at the text buffer, lField gives its length and lpArg1 receives
    // the packed date.
    host::RotoRequest r{};
    r.op = host::ID_BUILD;
    r.lParam = reinterpret_cast<intptr_t>(text);
    r.lField = 3;
    r.lpArg1 = date;
    ASSERT_EQ(m.identify(&r, host::kRotoHeaderSize), 0);
    EXPECT_EQ(std::string(text, 3), c.build);
    EXPECT_EQ(text[3], '#');
    int32_t ymd = 0;
    // dateUnpack turns the packed date into a yyyymmdd integer, for example 20200526 for the 68A
    // module.
    ASSERT_EQ(host::dateUnpack(date, &ymd), 0);
    EXPECT_EQ(ymd, c.date);

    char level[4] = {'#', '#', '#', '#'};
    host::RotoRequest l{};
    l.op = host::ID_LEVEL;
    l.lParam = reinterpret_cast<intptr_t>(level);
    l.lField = 3;
    ASSERT_EQ(m.identify(&l, host::kRotoHeaderSize), 0);
    // The three builds share the level "56A". The trailing '#' shows that nothing past the three
    // asked characters was written.
    EXPECT_EQ(std::string(level, 4), "56A#");
  }
}

// --- the newer build ------------------------------------------------------------------------

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLowTop = int64_t{1} << 31;   // only the low word's top bit
constexpr int64_t kHighOne = int64_t{1} << 32;  // only the high word's low bit

class NewerBuildTest : public PluginDbTest {
 protected:
  NewerBuildTest() : PluginDbTest("libqxtnew.so") {}

  // The base setup connects the test database. A fatal failure there stops before Create and Open
  // touch the view.
  void SetUp() override {
    PluginDbTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Create(), 0);
    v_ = Open();
    ASSERT_NE(v_, nullptr);
  }
  void TearDown() override {
    // Capture is ended before Close so that traces from one test do not carry into the next.
    host::traceCapture(0);
    if (v_ != nullptr) Close(v_);
    PluginDbTest::TearDown();
  }

  int16_t PutInt64(int32_t field, int64_t value) { return Put(v_, field, &value, 8); }
  int64_t GetInt64(int32_t field) {
    // The 0x5A5A5A5A seed makes a get that writes nothing show up as a wrong value rather than a
    // lucky 0.
    int64_t value = 0x5A5A5A5A;
    EXPECT_EQ(Get(v_, field, &value, 8), 0);
    return value;
  }
  int16_t PutAmount(int64_t cents) {
    unsigned char packed[10];
    // The amount is packed into 10 bytes with 2 decimals, so 123456 cents stands for 1234.56.
    EXPECT_EQ(host::decFromInt64(packed, 10, 2, cents), 0);
    return Put(v_, qxtnew::kAmount, packed, 10);
  }
  int16_t InsertRecord(const std::string& code, int64_t big, int64_t total = 0) {
    // OP_INIT starts a fresh record, so fields put for the previous record do not carry into this
    // insert.
    EXPECT_EQ(Op(host::OP_INIT, v_), 0);
    EXPECT_EQ(PutText(v_, qxtnew::kCode, code), 0);
    EXPECT_EQ(PutInt64(qxtnew::kBig, big), 0);
    EXPECT_EQ(PutInt64(qxtnew::kTotal, total), 0);
    return Op(host::OP_INSERT, v_);
  }
  // The BIG values of a browse in key 1 order under `filter`.
  std::vector<int64_t> BigsInKeyOrder(const char* filter) {
    // The loop fetches in key 1 order until the first nonzero status, which covers both the end of
    // the browse and any error.
    EXPECT_EQ(Order(v_, 1), 0);
    EXPECT_EQ(Browse(v_, filter), 0);
    std::vector<int64_t> out;
    while (Op(host::OP_FETCH, v_) == 0) out.push_back(GetInt64(qxtnew::kBig));
    return out;
  }
  static bool Traced(const std::string& line) {
    // A line counts as traced only when it matches a captured line exactly, not as a substring.
    const std::vector<std::string> lines = host::traceCaptured();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  ViewInstance* v_ = nullptr;
};

TEST_F(NewerBuildTest, Int64FieldsStartFromTheirListAndRoundTripThroughTheTable) {
  // KIND starts with its list's first value, -5, sign-extended to 64 bits;
  // fields without a list start at 0.
  EXPECT_EQ(GetInt64(qxtnew::kKind), qxtnew::kKindDefault);
  EXPECT_EQ(GetInt64(qxtnew::kBig), 0);
  EXPECT_EQ(GetInt64(qxtnew::kTotal), 0);

  // The values sit at the 32-bit word boundaries: both extremes, -1, 0, 1, and the bits just below
  // and just above the split.
  const int64_t values[] = {kMin, -1, 0, 1, kLowTop, kHighOne, kMax};
  int i = 0;
  for (int64_t value : values) {
    SCOPED_TRACE(value);
    // Each value gets its own code (R0, R1, ...), so the inserts never collide on the code and
    // each read finds its own record.
    const std::string code = "R" + std::to_string(i++);
    // The total is ~value (-value - 1, which overflows for the smallest).
    ASSERT_EQ(InsertRecord(code, value, ~value), 0);
    // Reading back by code after OP_INIT makes the gets return the stored record rather than the
    // values just put.
    ASSERT_EQ(Op(host::OP_INIT, v_), 0);
    ASSERT_EQ(PutText(v_, qxtnew::kCode, code), 0);
    ASSERT_EQ(Op(host::OP_READ, v_), 0);
    EXPECT_EQ(GetInt64(qxtnew::kBig), value);
    EXPECT_EQ(GetInt64(qxtnew::kTotal), ~value);
  }
}

TEST_F(NewerBuildTest, AnInt64ListFieldTakesOnlyItsListValues) {
  struct Case {
    int64_t kind;
    int16_t status;
  };
  // 8 is outside the list. kHighOne + kKindOther shares its low word 7 with an allowed value, so
  // verification must compare the high word too.
  const Case cases[] = {
      {qxtnew::kKindDefault, 0},
      {qxtnew::kKindOther, 0},
      {8, host::VIEW_VERIFY_FAILED},
      {kHighOne + qxtnew::kKindOther, host::VIEW_VERIFY_FAILED},  // low word 7
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(Op(host::OP_INIT, v_), 0);
    ASSERT_EQ(PutText(v_, qxtnew::kCode, "K" + std::to_string(i++)), 0);
    ASSERT_EQ(PutInt64(qxtnew::kKind, c.kind), 0);
    EXPECT_EQ(Op(host::OP_INSERT, v_), c.status);
  }
}

TEST_F(NewerBuildTest, Int64KeysAndFiltersCompareSignedHighThenUnsignedLow) {
  int i = 0;
  // int64_t{kLowTop - 1} keeps the braced list of one type, so the range-for deduces
  // std::initializer_list<int64_t>.
  for (int64_t value : {int64_t{1}, int64_t{-1}, kLowTop, kHighOne, kMin, int64_t{kLowTop - 1}})
    ASSERT_EQ(InsertRecord("C" + std::to_string(i++), value), 0);

  // Signed high words order kMin and -1 first. The unsigned low word then puts kLowTop - 1 (low
  // word 0x7FFFFFFF) before kLowTop (0x80000000), which a signed low-word compare would reverse.
  EXPECT_EQ(BigsInKeyOrder(nullptr),
            (std::vector<int64_t>{kMin, -1, 1, kLowTop - 1, kLowTop, kHighOne}));
  // 2147483647 is kLowTop - 1, so only values beyond the signed 32-bit range pass this filter.
  EXPECT_EQ(BigsInKeyOrder("BIG > 2147483647"), (std::vector<int64_t>{kLowTop, kHighOne}));
  EXPECT_EQ(BigsInKeyOrder("BIG < 0"), (std::vector<int64_t>{kMin, -1}));
}

TEST_F(NewerBuildTest, APutOfAnEqualInt64ChangesNothing) {
  ASSERT_EQ(InsertRecord("SAME", kLowTop), 0);
  ASSERT_EQ(Op(host::OP_READ, v_), 0);
  // After the insert and the read the buffer is clean, so 0 is the baseline for the cases.
  ASSERT_EQ(Dirty(v_), 0);

  struct Case {
    int64_t value;
    int32_t dirty;
  };
  const Case cases[] = {
      {kLowTop, 0},             // the same value
      {kLowTop + 1, 1},         // differs in the low word only
      {kLowTop + kHighOne, 1},  // differs in the high word only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Rereading before each put clears the dirtiness left by the previous case.
    ASSERT_EQ(Op(host::OP_READ, v_), 0);
    ASSERT_EQ(PutInt64(qxtnew::kBig, c.value), 0);
    EXPECT_EQ(Dirty(v_), c.dirty);
  }
}

TEST_F(NewerBuildTest, PackedGetTracesSizeMismatchAndOverflowOnly) {
  struct Case {
    int64_t cents;
    int32_t size;
    int16_t status;
    const char* trace;  // the expected trace line, or nullptr for none
  };
  // 12345678901234 cents needs more digits than 6 packed bytes hold, so that get overflows. Size
  // 10 matches the field, and 255 and 300 are not below kGetWarnBelow, so those three give no
  // trace.
  const Case cases[] = {
      {123456, 6, 0, "WARNING: target is size 6, copying bcd[10] into [6] bytes"},
      {12345678901234, 6, host::VIEW_BAD_SIZE,
       "ERROR: overflow copying bcd[10] into buffer of [6]"},
      {123456, 10, 0, nullptr},
      {123456, 255, 0, nullptr},
      {123456, 300, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(PutAmount(c.cents), 0);
    // Capture is stopped and restarted, so each case sees only its own trace lines.
    host::traceCapture(0);
    host::traceCapture(16);
    // The message stack is cleared so that msgCount after the get shows the get posted nothing.
    host::msgClear(session_);
    // The buffer is filled with 0xEE so that bytes the get leaves untouched differ from zero.
    std::vector<unsigned char> buf(static_cast<size_t>(c.size), 0xEE);
    EXPECT_EQ(Get(v_, qxtnew::kAmount, buf.data(), c.size), c.status);
    if (c.trace != nullptr) {
      EXPECT_TRUE(Traced(c.trace));
    } else {
      for (const std::string& line : host::traceCaptured())
        EXPECT_EQ(line.find("bcd["), std::string::npos) << line;
    }
    EXPECT_EQ(host::msgCount(session_), 0);  // traces only
    if (c.status == 0) {
      int64_t cents = 0;
      // The value is decoded from the first min(size, 10) bytes. For example, the 300-byte buffer
      // is read as 10 bytes.
      const int size = c.size <= 10 ? c.size : 10;
      ASSERT_EQ(host::decToInt64(buf.data(), size, 2, &cents), 0);
      EXPECT_EQ(cents, c.cents);
    }
  }
  // The overflow case also traced the size warning first.
  ASSERT_EQ(PutAmount(12345678901234), 0);
  host::traceCapture(0);
  host::traceCapture(16);
  unsigned char small[6];
  EXPECT_EQ(Get(v_, qxtnew::kAmount, small, 6), host::VIEW_BAD_SIZE);
  EXPECT_TRUE(Traced("WARNING: target is size 6, copying bcd[10] into [6] bytes"));
}

TEST_F(NewerBuildTest, AnOlderBuildGetsPackedValuesWithoutTraces) {
  // The older 64A module is driven through its raw roto entry. Its view is created and opened on
  // the fixture's session and link.
  const ViewModule& older = ViewModule::Get("libqxt2tb.so");
  ASSERT_NE(older.roto, nullptr);
  auto call = [&](host::RotoRequest* r) { return older.roto(r, host::kRotoHeaderSize); };
  host::RotoRequest c{};
  c.op = host::OP_CREATE;
  c.lParam = session_;
  c.wParam = link_;
  ASSERT_EQ(call(&c), 0);
  host::RotoRequest o{};
  o.op = host::OP_INSTANCE_OPEN;
  o.lParam = session_;
  o.wParam = link_;
  // The open answers the new instance in o.lpv, which the put, the get and the close then carry.
  ASSERT_EQ(call(&o), 0);

  unsigned char packed[10];
  ASSERT_EQ(host::decFromInt64(packed, 10, 2, 123456), 0);
  host::RotoRequest p{};
  p.op = host::OP_PUT;
  p.lpv = o.lpv;
  p.lField = qxt2tb::kAmount;
  p.lpArg1 = packed;
  // As with OpGetNewerBuild, lParam carries the byte count for both put and get.
  p.lParam = 10;
  ASSERT_EQ(call(&p), 0);
  host::traceCapture(16);
  unsigned char small[6];
  host::RotoRequest g{};
  g.op = host::OP_GET;
  g.lpv = o.lpv;
  g.lField = qxt2tb::kAmount;
  g.lpArg1 = small;
  g.lParam = 6;
  // The same 6-byte get that warns in 68A succeeds here with no "bcd[" trace.
  EXPECT_EQ(call(&g), 0);
  for (const std::string& line : host::traceCaptured())
    EXPECT_EQ(line.find("bcd["), std::string::npos) << line;
  host::RotoRequest x{};
  x.op = host::OP_CLOSE;
  x.lpv = o.lpv;
  EXPECT_EQ(call(&x), 0);
}

// --- a view built without composites ---------------------------------------------------------

TEST_F(NewerBuildTest, AnswersCompositesDirtyAndRightsItself) {
  // The 0xFFFF seed shows that the answer really wrote the count.
  uint16_t composites = 0xFFFF;
  host::RotoRequest r{};
  r.op = host::OP_COMPOSITES;
  r.lpArg2 = &composites;
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_EQ(composites, 0);

  // Rights are tested, but without a security list every user holds all.
  uint32_t rights = 0;
  host::RotoRequest s{};
  s.op = host::OP_SECURITY;
  s.lParam = NewSession("NOBODY");
  s.wParam = link_;
  s.lpArg1 = &rights;
  EXPECT_EQ(Roto(&s), 0);
  // Even the session of an unknown user, "NOBODY", must get back the full rights value.
  EXPECT_EQ(rights, 31u);

  // The dirty flag comes straight from the instance: 0 right after open, 1 after the code is put.
  EXPECT_EQ(Dirty(v_), 0);
  ASSERT_EQ(PutText(v_, qxtnew::kCode, "EDIT"), 0);
  EXPECT_EQ(Dirty(v_), 1);
}

TEST_F(NewerBuildTest, FilterDeleteOfAViewWithoutComposites) {
  int i = 0;
  for (int64_t value : {int64_t{-3}, int64_t{4}, kMin, kHighOne})
    ASSERT_EQ(InsertRecord("D" + std::to_string(i++), value), 0);
  // "BIG < 0" removes -3 and kMin, leaving 4 and kHighOne in key order.
  EXPECT_EQ(FilterDelete(v_, "BIG < 0", 0), 0);
  EXPECT_EQ(BigsInKeyOrder(nullptr), (std::vector<int64_t>{4, kHighOne}));
  // With a null filter the delete uses the last browse's filter. BigsInKeyOrder last browsed with
  // none, so every record goes.
  EXPECT_EQ(FilterDelete(v_, nullptr, 0), 0);  // the browse's (empty) filter
  EXPECT_TRUE(BigsInKeyOrder(nullptr).empty());
}

}  // namespace
}  // namespace tmpl::testing
