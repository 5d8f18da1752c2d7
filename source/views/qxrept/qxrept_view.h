// QX0190, report specifications: the view's definition data.
//
// One record over two stored tables sharing key 0 REPTDEFID, QXREPT (the
// specification) and QXREPT2 (the formatting of the page-header lines and
// which pages the column-heading lines print on). The fields, their
// tables, key and presentations are the design library's
// (design/rept_fields.h).
// All composites are lookups; slots 3, 4 and 9 are on the system database.
#ifndef QXREPT_QXREPT_VIEW_H
#define QXREPT_QXREPT_VIEW_H

#include <cstdint>

#include "design/rept_fields.h"
#include "template/descriptor.h"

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

extern const tmpl::ViewDescriptor kView;

}  // namespace qxrept

#endif  // QXREPT_QXREPT_VIEW_H
