// The delivery check counts.
#include "rept_rules.h"

#include <gtest/gtest.h>

#include "host/text.h"

namespace qxrept {
namespace {

TEST(DeliveryCheck, CountsByMethod) {
  struct Case {
    const char* name;
    Delivery d;
    std::vector<int32_t> messages;
  };
  // Fields in declaration order: method, fileName, folder, emailMessage, recipientKind, recipient,
  // recipientGroup; the folder "  " is blank.
  const Case cases[] = {
      {"printer checks nothing", {1, "", "", "", 0, "", ""}, {}},
      {"no delivery checks nothing", {0, "", "", "", 0, "", ""}, {}},
      {"file without name and folder",
       {3, "", "  ", "", 0, "", ""},
       {kMsgFileNameBlank, kMsgFolderBlank}},
      {"file complete", {3, "$ORGID", "/out", "", 0, "", ""}, {}},
      {"e-mail to a recipient, all blank",
       {4, "", "", "", 0, "", ""},
       {kMsgFileNameBlank, kMsgEmailMessageBlank, kMsgRecipientBlank}},
      {"e-mail to a group, group blank",
       {4, "f", "", "DEFAULT", 1, "R1", ""},
       {kMsgRecipientGroupBlank}},
      {"e-mail to a recipient, complete", {4, "f", "", "DEFAULT", 0, "R1", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto problems = CheckDelivery(c.d);
    std::vector<int32_t> got;
    for (const RuleMessage& m : problems) got.push_back(m.message);
    // Compared in order, so the sequence of checks in CheckDelivery is part of what is tested.
    EXPECT_EQ(got, c.messages);
  }
}

TEST(ReptRules, MessagesHaveTheirTexts) {
  // Steps through 7693 to 7697, so these numbers must stay contiguous; rfind at 0 returns 0 only
  // when the text starts with "Invalid input. ".
  for (int32_t m = kMsgFileNameBlank; m <= kMsgRecipientGroupBlank; ++m)
    EXPECT_EQ(host::textGet(host::kAppQX, m).rfind("Invalid input. ", 0), 0u) << m;
}

}  // namespace
}  // namespace qxrept
