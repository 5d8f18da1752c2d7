// QX0121 through the runtime: a column line is stored only with its column
// set.
#include "cold_verify.h"

#include <gtest/gtest.h>

#include <string>

#include "cold_testing.h"
#include "host/message.h"
#include "host/text.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdVerifyTest = testing::ColdViewTest;

// Runs the same insert twice, once with a blank column set ID and once with MYSET, and expects
// only the MYSET line to be stored.
TEST_F(ColdVerifyTest, ALineNeedsItsColumnSet) {
  struct Case {
    const char* set;
    bool stored;
  };
  const Case cases[] = {{"", false}, {"MYSET", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    host::msgClear(session_);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    std::string set = c.set;
    // COLSETID is a 12-byte text field, so the ID is padded with blanks to that size; the empty
    // case becomes twelve blanks, which is the blank ID the verification refuses.
    set.resize(12, ' ');
    ASSERT_EQ(host::viewPut(rvh_, view_, kColSetId, set.data(), 12, false), 0);
    ASSERT_EQ(host::viewPut(rvh_, view_, kColId, "A", 1, true), 0);
    const host::Status s = host::viewInsert(rvh_, view_);
    if (c.stored) {
      EXPECT_EQ(s, 0);
      continue;
    }
    // On refusal the first posted message must be the text of kMsgSetBlank, and the line must not
    // exist after the failed insert.
    EXPECT_TRUE(host::isError(s)) << s;
    const auto messages = host::msgAll(session_);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, host::textGet(host::kAppQX, kMsgSetBlank));
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(rvh_, view_, &exists), 0);
    EXPECT_EQ(exists, 0);
  }
}

}  // namespace
}  // namespace qxcold
