// The rule of a report specification that needs no view call of its own:
// the delivery check: file and e-mail delivery need a file name; file
// delivery a destination folder; e-mail delivery a message and, by the
// recipient kind, a recipient or a recipient group.
#ifndef QXREPT_REPT_RULES_H
#define QXREPT_REPT_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace qxrept {

// Text numbers (application QX) of the messages.
inline constexpr int32_t kMsgFileNameBlank = 7693;
inline constexpr int32_t kMsgFolderBlank = 7694;
inline constexpr int32_t kMsgEmailMessageBlank = 7695;
inline constexpr int32_t kMsgRecipientBlank = 7696;
inline constexpr int32_t kMsgRecipientGroupBlank = 7697;

struct RuleMessage {
  int32_t message;
  std::vector<std::string> args;
};

// The delivery fields of a specification.
struct Delivery {
  int16_t method;  // DELMETHOD: 0 none, 1 printer, 2 destination code, 3 file, 4 e-mail
  std::string fileName, folder, emailMessage;
  int16_t recipientKind;  // SWETYPE: 0 one recipient, else a recipient group
  std::string recipient, recipientGroup;
};

// Every failed delivery check, in order; the record check's result is
// their number.
std::vector<RuleMessage> CheckDelivery(const Delivery& d);

}  // namespace qxrept

#endif  // QXREPT_REPT_RULES_H
