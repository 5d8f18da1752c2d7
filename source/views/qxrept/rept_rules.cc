// The delivery check (rept_rules.h).
#include "rept_rules.h"

namespace qxrept {
namespace {

// Empty, or only spaces and NULs: the count 2 keeps the \0 in the set, so a padded "  " is blank.
bool Blank(const std::string& s) { return s.find_first_not_of(" \0", 0, 2) == std::string::npos; }

}  // namespace

std::vector<RuleMessage> CheckDelivery(const Delivery& d) {
  std::vector<RuleMessage> out;
  constexpr int16_t kFile = 3, kEmail = 4;
  // The order of the pushes is the order of the messages; file and e-mail delivery both need a
  // file name.
  if ((d.method == kFile || d.method == kEmail) && Blank(d.fileName))
    out.push_back({kMsgFileNameBlank, {}});
  if (d.method == kFile && Blank(d.folder)) out.push_back({kMsgFolderBlank, {}});
  if (d.method == kEmail) {
    if (Blank(d.emailMessage)) out.push_back({kMsgEmailMessageBlank, {}});
    // SWETYPE 0 checks only the recipient, any other value only the group.
    if (d.recipientKind == 0 && Blank(d.recipient)) out.push_back({kMsgRecipientBlank, {}});
    if (d.recipientKind != 0 && Blank(d.recipientGroup))
      out.push_back({kMsgRecipientGroupBlank, {}});
  }
  return out;
}

}  // namespace qxrept
