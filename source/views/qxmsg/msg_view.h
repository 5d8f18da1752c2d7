// QX0030, e-mail messages (deliverable QXMSG): one stored table QXMSG with
// the subjects and bodies of the e-mails the report-set runner sends with
// delivered report sets. The body is stored as ten parts of 250
// characters; clients see it whole as the calculated field BODY, which the
// view joins from the parts and splits back into them. Creating the table
// inserts the message "DEFAULT", which no delete removes.
//
//   view field  name          type        size  notes
//   1           MSGID         text        16    key 0, edit mask
//   2           TEXTDESC      text        60    description
//   3           SWACTV        16-bit int  2     1 active, 0 inactive
//   4           DATEINAC      date        5     stamped when SWACTV becomes 0
//   5           DATELASTMN    date        5     maintenance stamp
//   6           LASTMNBY      text        12    maintenance stamp
//   7           SUBJECT       text        250
//   8..17       BODY1..BODY10 text        250   the body's parts (start disabled)
//   18          BODY          text        2500  calculated: the parts joined
// The audit stamp follows MSGID in the table and is not a view field.
#ifndef QXMSG_MSG_VIEW_H
#define QXMSG_MSG_VIEW_H

#include <cstdint>

#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxmsg {

inline constexpr char kViewId[] = "QX0030";
inline constexpr int32_t kTextBase = 1800;
inline constexpr uint16_t kRecordLength = 2874;
inline constexpr uint16_t kStoredFields = 21;
inline constexpr uint16_t kPartSize = 250;
inline constexpr int32_t kPartCount = 10;
inline constexpr uint16_t kBodySize = kPartSize * kPartCount;

enum Field : int32_t {
  kMsgId = 1,
  kTextDesc = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kSubject = 7,
  kBody1 = 8,
  kBody10 = 17,
  kBody = 18,
  kFieldCount = 18,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskMsgId = 1830;
inline constexpr uint16_t kTextInactive = 1831;  // and 1832 Active

// The message a delete of the default message posts.
inline constexpr char kMsgKeepDefault[] =
    "Incorrect Procedure. You cannot delete the 'Default' message.";

// The default message written when the table is created.
inline constexpr char kDefaultId[] = "DEFAULT";
inline constexpr char kDefaultDesc[] = "Default E-mail";
inline constexpr char kDefaultSubject[] = "$COMPANY_CONAME $DESC - Period $PERIOD, $YEAR";
extern const char kDefaultBody[];

extern const tmpl::ViewDescriptor kView;

// The calculated-fields hook: BODY = BODY1..BODY10 joined. Always 0.
host::Status msgCalcBody(tmpl::ViewInstance* v);

// The after-put hook of a changing put: DATELASTMN = the session date (and
// DATEINAC when SWACTV became 0); LASTMNBY is left as it is, unlike the
// other setup views. A changed BODY is split into BODY1..BODY10, and a
// changed part is joined into BODY again. Always 0.
host::Status msgAfterPut(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The after-create hook: inserts the default message.
host::Status msgCreateDefault(tmpl::ViewInstance* v);

// The before-delete hook, for every delete path (single, filter, all):
// refuses the default message with kMsgKeepDefault (severity 3).
host::Status msgCheckDelete(tmpl::ViewInstance* v);

}  // namespace qxmsg

#endif  // QXMSG_MSG_VIEW_H
