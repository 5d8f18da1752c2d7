// The record check of a report group that needs no view call: what each
// delivery method needs filled in.
#ifndef QXRPGH_RPGH_RULES_H
#define QXRPGH_RPGH_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace qxrpgh {

// Text numbers (application QX) of the messages.
inline constexpr int32_t kMsgFileNameBlank = 1393;
inline constexpr int32_t kMsgFolderBlank = 1394;
inline constexpr int32_t kMsgEmailMessageBlank = 1395;
inline constexpr int32_t kMsgRecipientBlank = 1396;
inline constexpr int32_t kMsgRecipientGroupBlank = 1397;

// DELMETHOD values the rule tests.
inline constexpr int16_t kDeliverFolder = 3;
inline constexpr int16_t kDeliverEmail = 4;

// The delivery fields of a report group.
struct GroupDelivery {
  int16_t method = 0;  // DELMETHOD
  int16_t format = 0;  // FORMAT: 0 PDF
  int16_t single = 0;  // SWSINGLE: 1 merge the PDF files into one
  std::string fileName, folder, emailMessage;
  int16_t recipientKind = 0;  // SWETYPE: 0 one recipient, else a group
  std::string recipient, recipientGroup;
};

// The messages of every failed check, in this order: a merged PDF file
// (method 3 or more, FORMAT 0, SWSINGLE 1) needs a file name; folder
// delivery a destination folder; e-mail delivery a message and, by the
// recipient kind, a recipient or a recipient group. The record check
// fails when there is any.
std::vector<int32_t> CheckGroupDelivery(const GroupDelivery& d);

}  // namespace qxrpgh

#endif  // QXRPGH_RPGH_RULES_H
