// The delivery check of a report group (rpgh_rules.h).
#include "rpgh_rules.h"

namespace qxrpgh {
namespace {

// Only spaces count as blank, so both "" and "   " are blank, while a string holding any other
// character is not.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::vector<int32_t> CheckGroupDelivery(const GroupDelivery& d) {
  std::vector<int32_t> out;
  // "Method 3 or more" takes in both folder and e-mail delivery. An e-mail group that merges its
  // PDF files therefore also needs a file name, and that message comes before the e-mail ones.
  if (d.method >= kDeliverFolder) {
    if (d.format == 0 && d.single == 1 && Blank(d.fileName)) out.push_back(kMsgFileNameBlank);
    if (d.method == kDeliverFolder && Blank(d.folder)) out.push_back(kMsgFolderBlank);
  }
  if (d.method == kDeliverEmail) {
    if (Blank(d.emailMessage)) out.push_back(kMsgEmailMessageBlank);
    if (d.recipientKind == 0 && Blank(d.recipient)) out.push_back(kMsgRecipientBlank);
    if (d.recipientKind != 0 && Blank(d.recipientGroup)) out.push_back(kMsgRecipientGroupBlank);
  }
  return out;
}

}  // namespace qxrpgh
