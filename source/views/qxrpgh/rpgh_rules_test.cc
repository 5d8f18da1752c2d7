// The delivery check of a report group as a table of cases: the fields
// that matter, and the messages in their order.
#include "rpgh_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace qxrpgh {
namespace {

// One row of the table: a label that SCOPED_TRACE shows when the row fails, the delivery fields,
// and the exact list of messages expected, order included.
struct Case {
  const char* what;
  GroupDelivery d;
  std::vector<int32_t> messages;
};

// The parameters run file, folder, kind, recipient, group and then message, which is not the
// struct's member order. The last argument of each row is therefore the e-mail message.
GroupDelivery Delivery(int16_t method, int16_t format, int16_t single, const char* file,
                       const char* folder, int16_t kind, const char* recipient, const char* group,
                       const char* message) {
  GroupDelivery d;
  d.method = method;
  d.format = format;
  d.single = single;
  d.fileName = file;
  d.folder = folder;
  d.recipientKind = kind;
  d.recipient = recipient;
  d.recipientGroup = group;
  d.emailMessage = message;
  return d;
}

// Methods 0 to 2 ask for nothing, whatever else is filled in. The method 3 and 4 rows change one
// condition at a time. For example, "e-mail: every fault" has method 4, FORMAT 0, SWSINGLE 1 and
// kind 0 with only a group filled. It expects the file name, message and recipient messages in
// that order, and the group is not looked at.
TEST(ReportGroupDelivery, MessagesInOrder) {
  const Case cases[] = {
      {"printer asks for nothing", Delivery(1, 0, 1, "", "", 0, "", "", ""), {}},
      {"none asks for nothing", Delivery(0, 0, 1, "", "", 1, "", "", ""), {}},
      {"destination code asks for nothing", Delivery(2, 0, 1, "", "", 0, "", "", ""), {}},
      {"folder: merged PDF without a name and no folder",
       Delivery(3, 0, 1, "", "", 0, "", "", ""),
       {kMsgFileNameBlank, kMsgFolderBlank}},
      {"folder: blanks only count as blank",
       Delivery(3, 0, 1, "   ", "  ", 0, "", "", ""),
       {kMsgFileNameBlank, kMsgFolderBlank}},
      {"folder: separate files need no name", Delivery(3, 0, 0, "", "/out", 0, "", "", ""), {}},
      {"folder: another format needs no name", Delivery(3, 1, 1, "", "/out", 0, "", "", ""), {}},
      {"folder: complete", Delivery(3, 0, 1, "$ORGID", "/out", 0, "", "", ""), {}},
      {"e-mail: no message, no recipient",
       Delivery(4, 0, 0, "", "", 0, "", "", ""),
       {kMsgEmailMessageBlank, kMsgRecipientBlank}},
      {"e-mail: every fault",
       Delivery(4, 0, 1, "", "", 0, "", "GRP", ""),
       {kMsgFileNameBlank, kMsgEmailMessageBlank, kMsgRecipientBlank}},
      {"e-mail to a group without one",
       Delivery(4, 0, 0, "", "", 1, "ANN", "", "DEFAULT"),
       {kMsgRecipientGroupBlank}},
      {"e-mail never asks for a folder", Delivery(4, 0, 0, "", "", 0, "ANN", "", "DEFAULT"), {}},
      {"e-mail to a group, complete", Delivery(4, 0, 1, "f", "", 1, "", "GRP", "DEFAULT"), {}},
  };
  // Comparing whole vectors checks count and order together, so a message missing, doubled or out
  // of order fails the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckGroupDelivery(c.d), c.messages);
  }
}

}  // namespace
}  // namespace qxrpgh
