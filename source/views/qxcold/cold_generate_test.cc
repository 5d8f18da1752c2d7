// QX0121 through the runtime: a new column line. Column lines are keyed by
// their column code, not numbered, so a new line (record generate) starts
// blank under its set, and the code the user then gives it is stored as
// given.
#include <gtest/gtest.h>

#include <string>

#include "cold_testing.h"
#include "host/message.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdGenerateTest = testing::ColdViewTest;

std::string Text(host::RvHandle rvh, host::ViewHandle view, int32_t field, int32_t size) {
  std::string s(static_cast<size_t>(size), ' ');
  EXPECT_EQ(host::viewGet(rvh, view, field, s.data(), size), 0);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(ColdGenerateTest, ANewLineIsNotNumberedAndKeepsTheCodeItIsGiven) {
  std::string set = "MYSET";
  set.resize(12, ' ');
  ASSERT_EQ(host::viewPut(rvh_, view_, kColSetId, set.data(), 12, false), 0);
  ASSERT_EQ(host::viewPut(rvh_, view_, kColId, "C", 1, true), 0);
  // The generate modes that do not insert: a blank line of the set.
  for (int32_t flags : {0, 2, 3}) {
    SCOPED_TRACE(flags);
    host::msgClear(session_);
    EXPECT_EQ(host::viewRecordGenerate(rvh_, view_, flags), 0)
        << (host::msgAll(session_).empty() ? "" : host::msgAll(session_)[0].text);
    EXPECT_EQ(Text(rvh_, view_, kColSetId, 12), "MYSET");
    EXPECT_EQ(Text(rvh_, view_, kColId, 3), "");
    EXPECT_TRUE(host::msgAll(session_).empty());
  }
  // The mode that inserts at once is refused: a line without a code.
  EXPECT_EQ(host::viewRecordGenerate(rvh_, view_, 1), host::VIEW_VERIFY_FAILED);
  ASSERT_EQ(host::viewPut(rvh_, view_, kColId, "D", 1, true), 0);
  ASSERT_EQ(host::viewInsert(rvh_, view_), 0);

  ASSERT_EQ(host::viewInit(rvh_, view_), 0);
  ASSERT_EQ(host::viewPut(rvh_, view_, kColSetId, set.data(), 12, false), 0);
  ASSERT_EQ(host::viewPut(rvh_, view_, kColId, "D", 1, true), 0);
  ASSERT_EQ(host::viewRead(rvh_, view_), 0);
  EXPECT_EQ(Text(rvh_, view_, kColId, 3), "D");
}

}  // namespace
}  // namespace qxcold
