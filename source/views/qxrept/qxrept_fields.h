// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (qxrept_view.cc), at the top, wires them together.
#ifndef QXREPT_QXREPT_FIELDS_H
#define QXREPT_QXREPT_FIELDS_H

#include <cstdint>

#include "design/rept_fields.h"

namespace qxrept {

// The view's fields (design/rept_fields.h).
using qxdesign::rept::kAuditInfo;
using qxdesign::rept::kBlnkLbFr1;
using qxdesign::rept::kColSetId;
using qxdesign::rept::kCurnCode;
using qxdesign::rept::kDataSetId;
using qxdesign::rept::kDelMethod;
using qxdesign::rept::kDesc;
using qxdesign::rept::kFieldCount;
using qxdesign::rept::kLinesFields;
using qxdesign::rept::kLinesRecordLength;
using qxdesign::rept::kMainFields;
using qxdesign::rept::kMainRecordLength;
using qxdesign::rept::kPageSize;
using qxdesign::rept::kPrntCpTo5;
using qxdesign::rept::kRateType;
using qxdesign::rept::kReptDefId;
using qxdesign::rept::kRounding;
using qxdesign::rept::kRowSetId;
using qxdesign::rept::kRptFile;
using qxdesign::rept::kSwActv;
using qxdesign::rept::kSwRptFile;
using qxdesign::rept::kText1;
using qxdesign::rept::kTextBase;

// Composite slots used by code (all lookups, opened on demand).
enum Composite : int32_t {
  kRowSets = 0,          // QX0110
  kColumnSets = 1,       // QX0120
  kDataSets = 2,         // QX0130
  kRateTypes = 3,        // CS0004, system database
  kCurrencyTables = 4,   // CS0005, system database
  kRecipientGroups = 5,  // QX0040
  kMessages = 6,         // QX0030
  kRecipients = 7,       // QX0035
  kOptions = 8,          // QX0001
};

}  // namespace qxrept

#endif  // QXREPT_QXREPT_FIELDS_H
