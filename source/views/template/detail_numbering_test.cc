// Tests of the keys the detail layer gives lines (detail_testing.h): the
// number of a generated line, between two lines, after the last or at the
// top, refused when no whole number is left; and the move of the lines to
// another header key (rekey).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "detail_layer.h"
#include "detail_testing.h"
#include "host/message.h"
#include "host/roto.h"
#include "instance.h"
#include "set_ops.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"

namespace tmpl::testing {
namespace {

// --- numbering -------------------------------------------------------------------------------

struct NumberCase {
  const char* name;
  std::vector<int32_t> lines;  // stored lines of H1
  int32_t current;             // line the record stands on
  int32_t select;              // RecordGenerate selector
  int16_t status;
  int32_t seq;  // line number of the new record
};

TEST_F(DetailTest, NewLinesAreNumberedBetweenLinesOrAfterTheLast) {
  const NumberCase cases[] = {
      {"between two lines", {1000, 2000}, 1000, 0, 0, 1500},
      {"after the last", {1000, 2000}, 2000, 0, 0, 3000},
      {"at the top", {1000, 2000}, 2000, 2, 0, 500},
      {"no room between", {1000, 1001}, 1000, 0, host::VIEW_CHECK_FAILED, 1000},
      {"first line of a header", {}, 0, 0, 0, 1000},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t flags : {0, kOpenNoLineCache}) {
      SCOPED_TRACE(flags);
      ViewInstance* v = Open(flags);
      ASSERT_EQ(Op(host::OP_DELETE_ALL, v), 0);
      for (int32_t seq : c.lines) StoreDirect("H1", seq);
      SetLine(v, "H1", c.current);
      host::msgClear(session_);
      EXPECT_EQ(Op(host::OP_RECORD_GENERATE, v, c.select), c.status);
      EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), c.seq);
      EXPECT_EQ(GetHdr(v), "H1");
      EXPECT_EQ(Posted(kMsgNoLineRoom), c.status != 0);
      Close(v);
    }
  }
}

TEST_F(DetailTest, GeneratedLineIsInsertedUnderItsOwnNumber) {
  StoreDirect("H1", 1000);
  StoreDirect("H1", 2000);
  for (int32_t flags : {0, kOpenNoLineCache}) {
    SCOPED_TRACE(flags);
    ViewInstance* v = Open(flags);
    SetLine(v, "H1", 1000);
    ASSERT_EQ(Op(host::OP_READ, v), 0);
    ASSERT_EQ(Op(host::OP_RECORD_GENERATE, v, 0), 0);
    const int32_t seq = GetInt(v, qxtdtl::kSeqno);
    ASSERT_EQ(PutText(v, qxtdtl::kLineId, "NEW" + std::to_string(flags)), 0);
    ASSERT_EQ(Op(host::OP_INSERT, v), 0);
    EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), seq);
    ASSERT_EQ(Post(v), 0);
    Close(v);
  }
  // One between 1000 and 2000, then one between 1000 and that one.
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 1250}, {"H1", 1500}, {"H1", 2000}}));
}

// --- rekey ---------------------------------------------------------------------------------

TEST_F(DetailTest, RekeyMovesTheLinesFromTheCurrentOneToTheNewHeaderKey) {
  StoreDirect("H1", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 3000), 0);
  SetLine(v, "H1", 1000);
  char oldKey[12], newKey[12];
  std::memset(oldKey, ' ', sizeof oldKey);
  std::memset(newKey, ' ', sizeof newKey);
  std::memcpy(oldKey, "H1", 2);
  std::memcpy(newKey, "H2", 2);
  host::RotoRequest r{};
  r.op = host::OP_REVISION_REKEY;
  r.lpv = v;
  r.lpArg1 = oldKey;
  r.lpArg2 = newKey;
  r.lParam = 11;  // not the header key's length
  r.lField = 0x10;
  EXPECT_EQ(Roto(&r), host::TRANS_TOO_DEEP);
  EXPECT_EQ(Unposted(v), 2);
  r.lParam = 12;
  r.lField = 0x20;  // not a move: nothing happens
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_EQ(Unposted(v), 2);
  r.lField = 0x10;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(GetHdr(v), "H2");
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 1000);
  EXPECT_EQ(Unposted(v), 3);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H2", 1000}, {"H2", 2000}, {"H2", 3000}}));
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H2", 1000}, {"H2", 2000}, {"H2", 3000}}));
  Close(v);
}

}  // namespace
}  // namespace tmpl::testing
