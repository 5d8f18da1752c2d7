// The fields of QX0190, report specifications (QXREPT and QXREPT2): the
// view field numbers, the field tables of both stored tables, the key and
// the presentations (masks and lists).
//
// One record over two stored tables sharing key 0 REPTDEFID: QXREPT (3911
// bytes, 73 fields: the specification) and QXREPT2 (2666 bytes, 450
// fields: the formatting of the ten page-header lines, 43 families of ten,
// and which pages column-heading lines 1 to 5 print on, 3 families of
// five). View field 1 is REPTDEFID, 2 to 69 the QXREPT fields after the
// audit stamp, 70 to 514 the QXREPT2 fields after its key and audit stamp.
// No calculated fields. The label of view field n is text 7003 + n.
//
// Map: sizes and view field numbers; table QXREPT; table QXREPT2; view
// fields to table entries. The lists and masks are in design/report_lists.h.
#ifndef DESIGN_REPT_FIELDS_H
#define DESIGN_REPT_FIELDS_H

#include <array>
#include <cstdint>

#include "design/field_table.h"
#include "design/heading_format.h"
#include "design/lists.h"
#include "design/report_lists.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::rept {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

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

// --- lists and masks: design/report_lists.h --------------------------------------

inline constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
inline constexpr int kTen = qxdesign::kLinesPerFamily;

// --- table QXREPT ------------------------------------------------------------------

// The view's field checks, given to the builder of QXREPT by QX0190
// itself; the table built without them (kMain) has the same fields.
struct MainChecks {
  tmpl::FieldCheck rowSet = nullptr;        // ROWSETID
  tmpl::FieldCheck colSet = nullptr;        // COLSETID
  tmpl::FieldCheck dataSet = nullptr;       // DATASETID
  tmpl::FieldCheck currency = nullptr;      // CURNCODE
  tmpl::FieldCheck rateType = nullptr;      // RATETYPE
  tmpl::FieldCheck reportFile = nullptr;    // RPTFILE
  tmpl::FieldCheck emailMessage = nullptr;  // EMAILMSGID
  tmpl::FieldCheck recipient = nullptr;     // RECIPIENT
  tmpl::FieldCheck recGroup = nullptr;      // RECGROUP
  tmpl::FieldCheck fileName = nullptr;      // FILENAME
};

constexpr auto BuildMain(const MainChecks& c = {}) {
  qxdesign::FieldTableBuilder<kMainFields> b;
  b.One("REPTDEFID", kTypeText, 12, 0, &kMask[0]);
  b.Audit();
  b.One("DESC", kTypeText, 250);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("COMMENT", kTypeText, 120);
  b.One("ROWSETID", kTypeText, 12, 0, &kMask[1]);
  b.CheckLast(1, c.rowSet, 0);
  b.One("COLSETID", kTypeText, 12, 0, &kMask[2]);
  b.CheckLast(1, c.colSet, 0);
  b.One("DATASETID", kTypeText, 12, 0, &kMask[3]);
  b.CheckLast(1, c.dataSet, 0);
  b.One("CURNCODE", kTypeText, 3, 0, &kMask[4]);
  b.CheckLast(1, c.currency, 0);
  b.One("RATETYPE", kTypeText, 2, 0, &kMask[5]);
  b.CheckLast(1, c.rateType, 0);
  b.One("SWRPTFILE", kTypeInt16, 2, 0, &kYesNo);
  b.One("RPTFILE", kTypeText, 255);
  b.CheckLast(1, c.reportFile, 0);
  b.One("PAGESIZE", kTypeInt16, 2, 0, &kPageSize_);
  b.One("ORIENTATN", kTypeInt16, 2, 0, &kOrient);
  b.One("UDHORIZ", kTypeDecimal, 10, 3);
  b.One("UDVERT", kTypeDecimal, 10, 3);
  b.One("SWMARGINS", kTypeInt16, 2, 0, &kYesNo);
  b.One("MGNLEFT", kTypeDecimal, 10, 3);
  b.One("MGNRIGHT", kTypeDecimal, 10, 3);
  b.One("MGNTOP", kTypeDecimal, 10, 3);
  b.One("MGNBOTTOM", kTypeDecimal, 10, 3);
  b.One("NODYNCOLS", kTypeInt16, 2, 0, &kYesNo);
  b.One("DEFLTFONT", kTypeText, 60);
  b.One("DFLTFNTSIZ", kTypeInt16, 2);
  b.One("ROUNDING", kTypeInt16, 2, 0, &kRounding_);
  b.One("RPTTYPE", kTypeInt16, 2, 0, &kReportType);
  b.One("SWPAGENOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("SUPRNOROWS", kTypeInt16, 2, 0, &kYesNo);
  b.One("SWRPTOPTNS", kTypeInt16, 2, 0, &kYesNo);
  b.One("DELMETHOD", kTypeInt16, 2, 0, &kDelMethod_);
  b.One("EMAILMSGID", kTypeText, 16, 0, &kMask[6]);
  b.CheckLast(1, c.emailMessage, 0);
  b.One("RECIPIENT", kTypeText, 12, 0, &kMask[7]);
  b.CheckLast(1, c.recipient, 0);
  b.One("RECGROUP", kTypeText, 12, 0, &kMask[8]);
  b.CheckLast(1, c.recGroup, 0);
  b.One("FORMAT", kTypeInt16, 2, 0, &kFormat);
  b.One("PRINTDIR", kTypeText, 255);
  b.One("NOCOPIES", kTypeInt16, 2);
  b.One("COLLATE", kTypeInt16, 2, 0, &kYesNo);
  b.Family("TEXT", 1, kTen, kTypeText, 255);
  b.Family("CUSTCOL", 1, 16, kTypeInt32, 4);
  b.One("SWCUBE", kTypeInt16, 2, 0, &kYesNo);
  b.One("SWETYPE", kTypeInt16, 2, 0, &kEType);
  b.One("FILENAME", kTypeText, 120);
  b.CheckLast(1, c.fileName, 0);
  b.One("AUDITINFO", kTypeInt16, 2, 0, &kYesNo);
  if (b.count != kMainFields || b.offset != kMainRecordLength) throw "QXREPT layout";
  return b;
}
inline constexpr auto kMain = BuildMain();
inline constexpr auto kMainEntries = kMain.Entries();

// --- table QXREPT2 -----------------------------------------------------------------

constexpr auto BuildLines() {
  qxdesign::FieldTableBuilder<kLinesFields> b;
  b.One("REPTDEFID", kTypeText, 12);
  b.Audit();
  b.Family("BLNKLBFR", 1, kTen, kTypeInt16, 2);
  b.Family("BLNKLAFT", 1, kTen, kTypeInt16, 2);
  for (const char* yesNo : {"SUPRESS", "SUPBLNK", "PRNTBTTM", "NEWPGBFR", "NEWPGAFT", "RESETPGN"})
    b.Family(yesNo, 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  for (const qxdesign::LineFamily& f : qxdesign::kLineFormatFamilies)
    b.Family(f.prefix, 1, kTen, f.type, f.width, 0, ListOf(f.list));
  b.Family("PRINTPG", 1, kTen, kTypeInt16, 2, 0, &kPages);
  b.Family("PRNTPGFR", 1, kTen, kTypeInt16, 2);
  b.Family("PRNTPGTO", 1, kTen, kTypeInt16, 2);
  b.Family("PRNTCPG", 1, 5, kTypeInt16, 2, 0, &kPages);
  b.Family("PRNTCPFR", 1, 5, kTypeInt16, 2);
  b.Family("PRNTCPTO", 1, 5, kTypeInt16, 2);
  if (b.count != kLinesFields || b.offset != kLinesRecordLength) throw "QXREPT2 layout";
  return b;
}
inline constexpr auto kLines = BuildLines();
inline constexpr auto kLinesEntries = kLines.Entries();

inline constexpr host::TableSpec kMainSpec = StoredTableSpec("QXREPT", kMain, 1, 1);
inline constexpr host::TableSpec kLinesSpec = StoredTableSpec("QXREPT2", kLines, 1, 1);

// Key 0 of both tables: REPTDEFID (field index 0), unique.
inline constexpr uint16_t kKeySpec[] = {0, 1, 0};

inline constexpr tmpl::TableDef kTables[] = {
    {&kMainSpec, kMainEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kLinesSpec, kLinesEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kReptDefId}},
};

// --- view fields to table entries
// -------------------------------------------------------------------

// View field 1 is QXREPT field 0; 2..69 are QXREPT fields 5..72; 70..514
// are QXREPT2 fields 5..449 (after the key and the audit stamp).
constexpr auto Places() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kBlnkLbFr1; ++n) p[n] = {0, n + 3};
  for (int32_t n = kBlnkLbFr1; n <= kFieldCount; ++n) p[n] = {1, n - kBlnkLbFr1 + 5};
  return p;
}

}  // namespace qxdesign::rept

#endif  // DESIGN_REPT_FIELDS_H
