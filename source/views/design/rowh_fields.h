// The fields of QX0110, the row set header view (QXROWH): the view field
// numbers, the field tables of the stored table and of the calculated
// record, the key and the presentations of the view fields.
//
//   view fields  1..24  the stored fields of QXROWH without the audit stamp
//                25..28 calculated: PROCESSCMD, COPYTO, RENSTARTNO, RENINCRMNT
//   key          0 ROWSETID
//   texts        base 2000: 2002 key name, label of field n 2003 + n,
//                masks 2103..2104, lists 2105..2114
#ifndef DESIGN_ROWH_FIELDS_H
#define DESIGN_ROWH_FIELDS_H

#include <cstdint>

#include "design/field_table.h"
#include "design/lists.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::rowh {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

inline constexpr int32_t kTextBase = 2000;
inline constexpr uint16_t kStoredRecordLength = 188;
inline constexpr uint16_t kStoredFieldCount = 28;
inline constexpr uint16_t kCalcRecordLength = 18;
inline constexpr uint16_t kCalcFieldCount = 4;
inline constexpr int32_t kViewFieldCount = 28;
inline constexpr int kCustomColours = 16;

enum Field : int32_t {
  kRowSetId = 1,
  kDesc = 2,
  kSwActv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kSwAutoNo = 7,
  kIncrement = 8,
  kProcessCmd = 25,
  kCopyTo = 26,
  kRenStartNo = 27,
  kRenIncrmnt = 28,
};

// CUSTCOLn, n = 1..16.
constexpr int32_t CustCol(int n) { return 8 + n; }

// --- tables ------------------------------------------------------------------------

constexpr FieldTableBuilder<kStoredFieldCount> MakeStored() {
  FieldTableBuilder<kStoredFieldCount> l;
  l.One("ROWSETID", kTypeText, 12);
  l.Audit();
  l.One("DESC", kTypeText, 60);
  l.One("SWACTV", kTypeInt16, 2);
  l.One("DATEINAC", kTypeDate, 5);
  l.One("DATELASTMN", kTypeDate, 5);
  l.One("LASTMNBY", kTypeText, 12);
  l.One("SWAUTONO", kTypeInt16, 2);
  l.One("INCREMENT", kTypeInt16, 2);
  l.Family("CUSTCOL", 1, kCustomColours, kTypeInt32, 4);
  return l;
}

inline constexpr auto kStored = MakeStored();
static_assert(kStored.count == kStoredFieldCount, "QXROWH field count");
static_assert(kStored.offset == kStoredRecordLength, "QXROWH record length");
inline constexpr auto kStoredEntries = kStored.Entries();

constexpr FieldTableBuilder<kCalcFieldCount> MakeCalc() {
  FieldTableBuilder<kCalcFieldCount> l;
  l.One("PROCESSCMD", kTypeInt16, 2);
  l.One("COPYTO", kTypeText, 12);
  l.One("RENSTARTNO", kTypeInt16, 2);
  l.One("RENINCRMNT", kTypeInt16, 2);
  return l;
}

inline constexpr auto kCalc = MakeCalc();
static_assert(kCalc.count == kCalcFieldCount, "calculated field count");
static_assert(kCalc.offset == kCalcRecordLength, "calculated record length");
inline constexpr auto kCalcEntries = kCalc.Entries();

inline constexpr host::TableSpec kStoredSpec = StoredTableSpec("QXROWH", kStored, 1, 1);
inline constexpr host::TableSpec kCalcSpec = CalcTableSpec(kCalc);

// Key 0: ROWSETID, unique.
inline constexpr uint16_t kKeySpec[] = {0, 1, 0};

inline constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

// The view's keys.
inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kRowSetId}},
};

// --- presentations -----------------------------------------------------------------

inline constexpr tmpl::EditRecord kIdMask = {'M', 1, 2103, nullptr, nullptr};
inline constexpr tmpl::EditRecord kCopyToMask = {'M', 1, 2104, nullptr, nullptr};
inline constexpr auto kSwAutoNoData = qxdesign::MakeList<2>(0, 1, 2105);
inline constexpr auto kSwActvData = qxdesign::MakeList<2>(0, 1, 2107);
inline constexpr auto kProcessCmdData = qxdesign::MakeList<6>(0, 1, 2109);
inline constexpr tmpl::EditRecord kSwAutoNoList = {'L', 2, 0, kSwAutoNoData.values,
                                                   kSwAutoNoData.texts};
inline constexpr tmpl::EditRecord kSwActvList = {'L', 2, 0, kSwActvData.values, kSwActvData.texts};
inline constexpr tmpl::EditRecord kProcessCmdList = {'L', 6, 0, kProcessCmdData.values,
                                                     kProcessCmdData.texts};

constexpr const tmpl::EditRecord* Presentation(int32_t n) {
  switch (n) {
    case kRowSetId: return &kIdMask;
    case kCopyTo: return &kCopyToMask;
    case kSwAutoNo: return &kSwAutoNoList;
    case kSwActv: return &kSwActvList;
    case kProcessCmd: return &kProcessCmdList;
    default: return nullptr;
  }
}

// The table (0 stored, 1 calculated) and entry index of view field n
// (1..kViewFieldCount): the audit fields sit at stored indexes 1..4.
constexpr FieldPlace PlaceOf(int32_t n) {
  if (n >= kProcessCmd) return {1, n - kProcessCmd};
  return {0, n == 1 ? 0 : n + 3};
}

}  // namespace qxdesign::rowh

#endif  // DESIGN_ROWH_FIELDS_H
