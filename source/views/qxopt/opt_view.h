// QX0001, the options of a company (deliverable QXOPT): one stored table
// QXOPT holding one record, key OPTIONID always "QX01", with the outgoing
// e-mail settings of the report-set runner, the choice of the sender
// address and the measuring unit of the page layout.
//
//   view field  name       type        size  notes
//   1           OPTIONID   text        4     key 0; "QX01"
//   2           EMAILHOST  text        60    SMTP server
//   3           EMAILUSER  text        60    SMTP user name
//   4           EMAILPSWD  text        50    SMTP password: a secret field,
//                                            sealed at rest, read only by a
//                                            caller who may update the view
//   5           EMAILPORT  32-bit int  4     SMTP port, 1 to 65535 (0 none)
//   6           EMAILSSL   16-bit int  2     list 0 no, 1 yes
//   7           SWEMAIL    16-bit int  2     sender: 0 user's first address,
//                                            1 user's second (each EMAILADDR
//                                            when blank), 2 always EMAILADDR
//   8           EMAILADDR  text        60    the company's sender address
//   9           USESMTP    16-bit int  2     list 0, 1 (kept, read by nothing)
//   10          UNITS      16-bit int  2     list 1 inches, 2 centimetres
// The audit stamp follows OPTIONID in the table and is not a view field.
// Levels before 69A level 4 held EMAILPORT in 16 bits (a record of 268
// bytes), which could not hold a port above 32767; the upgrade widens it
// (qxinit/upgrade.h), keeping the ports stored.
// EMAILHOST, EMAILUSER, EMAILPORT and EMAILADDR are held to the rules
// runklv mails by (design/mail_checks.h); blank (0) passes. A user name
// needs TLS: a record with EMAILUSER and EMAILSSL 0 is refused when it is
// saved (optVerify).
//
// Composites: CS0001 (company profile) on demand, read by no check.
#ifndef QXOPT_OPT_VIEW_H
#define QXOPT_OPT_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxopt {

inline constexpr char kViewId[] = "QX0001";
inline constexpr char kOptionId[] = "QX01";
inline constexpr int32_t kTextBase = 1200;
inline constexpr uint16_t kRecordLength = 270;
inline constexpr uint16_t kStoredFields = 14;

enum Field : int32_t {
  kOptionIdField = 1,
  kEmailHost = 2,
  kEmailUser = 3,
  kEmailPswd = 4,
  kEmailPort = 5,
  kEmailSsl = 6,
  kSwEmail = 7,
  kEmailAddr = 8,
  kUseSmtp = 9,
  kUnits = 10,
  kFieldCount = 10,
};

// UNITS values.
inline constexpr int16_t kUnitInches = 1;
inline constexpr int16_t kUnitCentimetres = 2;

// Texts of application QX besides the base's own.
inline constexpr uint16_t kTextNoYes = 1220;   // 1220 No, 1221 Yes
inline constexpr uint16_t kTextSender = 1222;  // 1222..1224: SWEMAIL 0..2
inline constexpr uint16_t kTextUnits = 1225;   // 1225 Inches, 1226 Centimetres

extern const tmpl::ViewDescriptor kView;

// The new-record defaults: OPTIONID = "QX01". Always 0.
host::Status optInitRecord(tmpl::ViewInstance* v);

// The record check: a user name (EMAILUSER not blank) without TLS
// (EMAILSSL not 1) is refused in the words of host/mail_rules.h
// mailTlsFault ("Invalid input. The SMTP user name ... needs TLS ..."),
// EMAILSSL marked refused, VIEW_VERIFY_FAILED; else 0.
host::Status optVerify(tmpl::ViewInstance* v);

}  // namespace qxopt

#endif  // QXOPT_OPT_VIEW_H
