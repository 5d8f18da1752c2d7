// The fields of QX0130, data definitions (QXDATA): the view field
// numbers, the field tables of the stored table and of the calculated
// table holding the company's account segments, the key and the
// presentations (masks and lists).
//
//   view fields   stored                       notes
//   1             DATASETID (text 12)          key 0, mask
//   2..6          DESC, SWACTV, DATEINAC,      active switch and maintenance stamps
//                 DATELASTMN, LASTMNBY
//   7..21         SWCONSOL .. SWTRNSLATE       switches, account, group, company ranges
//   22..51        SEGnFROM, SEGnTO, SEGnSWCON  segment n = 1..10 at 22 + 3 (n - 1)
//   view fields   calculated
//   52..91        SEGnID, SEGnTYPE, SEGnDESC,  segment n = 1..10 at 52 + 4 (n - 1)
//                 SEGnLEN
// The audit stamp follows DATASETID in the table and is not a view field.
// The label of view field n is text 6003 + n.
//
// Map: sizes and view field numbers; lists and masks; stored table;
// calculated table; view fields to table entries.
#ifndef DESIGN_DATA_FIELDS_H
#define DESIGN_DATA_FIELDS_H

#include <array>
#include <cstdint>

#include "design/field_table.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::data {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeText;

inline constexpr int32_t kTextBase = 6000;
inline constexpr uint16_t kRecordLength = 618;
inline constexpr uint16_t kStoredFields = 55;
inline constexpr uint16_t kCalcRecordLength = 700;
inline constexpr uint16_t kCalcFields = 40;
inline constexpr int kSegments = 10;

enum Field : int32_t {
  kDataSetId = 1,
  kDesc = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kSwConsol = 7,
  kSortBy = 8,
  kSortBySeg = 9,
  kAcctFrom = 10,
  kAcctTo = 11,
  kSwSortCode = 12,
  kGroupFrom = 13,
  kGroupTo = 14,
  kGrpSortFr = 15,
  kGrpSortTo = 16,
  kSwCoyGrp = 17,
  kCoyFrom = 18,
  kCoyTo = 19,
  kCoyGroup = 20,
  kSwTrnslate = 21,
  kSeg1From = 22,  // SEGnFROM, SEGnTO, SEGnSWCON at 22 + 3 (n - 1)
  kSeg1Id = 52,    // SEGnID, SEGnTYPE, SEGnDESC, SEGnLEN at 52 + 4 (n - 1)
  kFieldCount = 91,
};

// The segment fields of segment n (1..10).
constexpr int32_t SegFrom(int n) { return kSeg1From + 3 * (n - 1); }
constexpr int32_t SegTo(int n) { return SegFrom(n) + 1; }
constexpr int32_t SegSwCon(int n) { return SegFrom(n) + 2; }
constexpr int32_t SegId(int n) { return kSeg1Id + 4 * (n - 1); }
constexpr int32_t SegType(int n) { return SegId(n) + 1; }
constexpr int32_t SegDesc(int n) { return SegId(n) + 2; }
constexpr int32_t SegLen(int n) { return SegId(n) + 3; }

// --- lists and masks (texts of application QX) -----------------------------------

inline constexpr int16_t kValues[] = {0, 1, 2, 3};
inline constexpr int16_t kTypeValues[] = {1, 2};
inline constexpr uint16_t kYesNoTexts[] = {6144, 6145};
inline constexpr uint16_t kActiveTexts[] = {6146, 6147};
inline constexpr uint16_t kConsolTexts[] = {6148, 6149};
// SORTBY: 0 Account No., 1 Segment, 2 Account Group, 3 Company. The one
// list of the sort, which the generation request (QX0900) copies and
// takes as well, so that a refusal names the same values everywhere.
inline constexpr uint16_t kSortByTexts[] = {9256, 9257, 9258, 9259};
inline constexpr uint16_t kSegTypeTexts[] = {6154, 6155};

inline constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts};
inline constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues, kActiveTexts};
inline constexpr tmpl::EditRecord kConsol = {'L', 2, 0, kValues, kConsolTexts};
inline constexpr tmpl::EditRecord kSortByList = {'L', 4, 0, kValues, kSortByTexts};
inline constexpr tmpl::EditRecord kSegType = {'L', 2, 0, kTypeValues, kSegTypeTexts};

constexpr tmpl::EditRecord Mask(uint32_t text) { return {'M', 1, text, nullptr, nullptr}; }

// Masks 6103..6113 of the single fields, in the order of their texts.
inline constexpr tmpl::EditRecord kMasks[] = {
    Mask(6103), Mask(6104), Mask(6105), Mask(6106), Mask(6107), Mask(6108),
    Mask(6109), Mask(6110), Mask(6111), Mask(6112), Mask(6113),
};
enum MaskIndex {
  kMDataSet,
  kMSortSeg,
  kMAcctFr,
  kMAcctTo,
  kMGrpFr,
  kMGrpTo,
  kMGsFr,
  kMGsTo,
  kMCoyFr,
  kMCoyTo,
  kMCoyGrp
};

// Segment n's masks: SEGnFROM 6114 + 2 (n - 1), SEGnTO one after, SEGnID 6133 + n.
constexpr auto BuildSegMasks() {
  std::array<tmpl::EditRecord, 3 * kSegments> m{};
  for (int n = 1; n <= kSegments; ++n) {
    m[3 * (n - 1)] = Mask(static_cast<uint32_t>(6114 + 2 * (n - 1)));
    m[3 * (n - 1) + 1] = Mask(static_cast<uint32_t>(6115 + 2 * (n - 1)));
    m[3 * (n - 1) + 2] = Mask(static_cast<uint32_t>(6133 + n));
  }
  return m;
}
inline constexpr auto kSegMasks = BuildSegMasks();

inline constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
inline constexpr uint32_t kFlag40 = tmpl::kAttrStatic40;

// --- stored table QXDATA ----------------------------------------------------------

// The view's field checks, given to the stored table's builder by QX0130
// itself; the table built without them (kStored) has the same fields.
struct StoredChecks {
  tmpl::FieldCheck companyGroup = nullptr;     // COYGROUP
  tmpl::FieldCheck segmentSeparate = nullptr;  // SEGnSWCON
};

constexpr auto BuildStored(const StoredChecks& c = {}) {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("DATASETID", kTypeText, 12, 0, &kMasks[kMDataSet]);
  b.Audit();
  b.One("DESC", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("SWCONSOL", kTypeInt16, 2, 0, &kConsol);
  b.One("SORTBY", kTypeInt16, 2, 0, &kSortByList, kFlag40);
  b.One("SORTBYSEG", kTypeText, 6, 0, &kMasks[kMSortSeg]);
  b.One("ACCTFROM", kTypeText, 45, 0, &kMasks[kMAcctFr]);
  b.One("ACCTTO", kTypeText, 45, 0, &kMasks[kMAcctTo]);
  b.One("SWSORTCODE", kTypeInt16, 2, 0, &kYesNo);
  b.One("GROUPFROM", kTypeText, 12, 0, &kMasks[kMGrpFr]);
  b.One("GROUPTO", kTypeText, 12, 0, &kMasks[kMGrpTo]);
  b.One("GRPSORTFR", kTypeText, 12, 0, &kMasks[kMGsFr]);
  b.One("GRPSORTTO", kTypeText, 12, 0, &kMasks[kMGsTo]);
  b.One("SWCOYGRP", kTypeInt16, 2, 0, &kYesNo);
  b.One("COYFROM", kTypeText, 6, 0, &kMasks[kMCoyFr]);
  b.One("COYTO", kTypeText, 6, 0, &kMasks[kMCoyTo]);
  b.One("COYGROUP", kTypeText, 12, 0, &kMasks[kMCoyGrp]);
  b.CheckLast(1, c.companyGroup, 0);
  b.One("SWTRNSLATE", kTypeInt16, 2, 0, &kYesNo);
  for (int n = 1; n <= kSegments; ++n) {
    b.Add("SEG", n, "FROM", kTypeText, 15, 0, &kSegMasks[3 * (n - 1)]);
    b.Add("SEG", n, "TO", kTypeText, 15, 0, &kSegMasks[3 * (n - 1) + 1]);
    b.Add("SEG", n, "SWCON", kTypeInt16, 2, 0, &kYesNo);
    b.CheckLast(1, c.segmentSeparate, 0);
  }
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXDATA layout";
  return b;
}
inline constexpr auto kStored = BuildStored();
inline constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields: the company's account segments ----------------------------

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  for (int n = 1; n <= kSegments; ++n) {
    b.Add("SEG", n, "ID", kTypeText, 6, 0, &kSegMasks[3 * (n - 1) + 2], kFlag10);
    b.Add("SEG", n, "TYPE", kTypeInt16, 2, 0, &kSegType, kFlag10);
    b.Add("SEG", n, "DESC", kTypeText, 60, 0, nullptr, kFlag10);
    b.Add("SEG", n, "LEN", kTypeInt16, 2, 0, nullptr, kFlag10);
  }
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
inline constexpr auto kCalc = BuildCalculated();
inline constexpr auto kCalcEntries = kCalc.Entries();

inline constexpr host::TableSpec kStoredSpec = StoredTableSpec("QXDATA", kStored, 1, 1);
inline constexpr host::TableSpec kCalcSpec = CalcTableSpec(kCalc);

// Key 0: DATASETID (field index 0), unique.
inline constexpr uint16_t kKeySpec[] = {0, 1, 0};

inline constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kDataSetId}},
};

// --- view fields to table entries
// ---------------------------------------------------------------------

// View field 1 is stored field 0; 2..51 are stored fields 5..54 (after the
// audit stamp); 52..91 the calculated fields.
constexpr auto Places() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kSeg1Id; ++n) p[n] = {0, n + 3};
  for (int32_t n = kSeg1Id; n <= kFieldCount; ++n) p[n] = {1, n - kSeg1Id};
  return p;
}

}  // namespace qxdesign::data

#endif  // DESIGN_DATA_FIELDS_H
