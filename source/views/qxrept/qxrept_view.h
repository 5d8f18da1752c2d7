// QX0190, report specifications: the view's definition data.
//
// One record over two stored tables sharing key 0 REPTDEFID: QXREPT (3911
// bytes, 73 fields: the specification) and QXREPT2 (2666 bytes, 450
// fields: the formatting of the ten page-header lines, 43 families of ten,
// and which pages column-heading lines 1 to 5 print on, 3 families of
// five). View field 1 is REPTDEFID, 2 to 69 the QXREPT fields after the
// audit stamp, 70 to 514 the QXREPT2 fields after its key and audit stamp.
// No calculated fields. The label of view field n is text 7003 + n. All
// composites are lookups; slots 3, 4 and 9 are on the system database.
#ifndef QXREPT_QXREPT_VIEW_H
#define QXREPT_QXREPT_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxrept {

inline constexpr int32_t kTextBase = 7000;
inline constexpr int32_t kFieldCount = 514;
inline constexpr uint16_t kMainRecordLength = 3911;
inline constexpr uint16_t kMainFields = 73;
inline constexpr uint16_t kLinesRecordLength = 2666;
inline constexpr uint16_t kLinesFields = 450;

// View field numbers used by code.
inline constexpr int32_t kReptDefId = 1;
inline constexpr int32_t kDesc = 2;
inline constexpr int32_t kSwActv = 3;
inline constexpr int32_t kRowSetId = 8;
inline constexpr int32_t kColSetId = 9;
inline constexpr int32_t kDataSetId = 10;
inline constexpr int32_t kCurnCode = 11;
inline constexpr int32_t kRateType = 12;
inline constexpr int32_t kSwRptFile = 13;
inline constexpr int32_t kRptFile = 14;
inline constexpr int32_t kPageSize = 15;
inline constexpr int32_t kRounding = 27;
inline constexpr int32_t kDelMethod = 32;
inline constexpr int32_t kText1 = 40;
inline constexpr int32_t kAuditInfo = 69;
inline constexpr int32_t kBlnkLbFr1 = 70;
inline constexpr int32_t kPrntCpTo5 = 514;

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
