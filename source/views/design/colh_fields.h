// The fields of QX0120, column set headers (QXCOLH): the view field
// numbers, the field tables of the stored table and of the calculated
// record, the key and the presentations (masks and lists).
//
// One stored table QXCOLH (2650 bytes, 381 fields, key 0 COLSETID) and a
// calculated one (317 bytes: PROCESSCMD, COPYTO, PCOLID, TOPOSORT). View
// field 1 is COLSETID, view fields 2 to 377 are the stored fields after the
// audit stamp (DESC to SPANLIKE10), 378 to 381 the calculated fields. The
// label of view field n is text 4003 + n.
//
// Map: sizes and view field numbers; lists and masks; stored table;
// calculated table; view fields to table entries.
#ifndef DESIGN_COLH_FIELDS_H
#define DESIGN_COLH_FIELDS_H

#include <array>
#include <cstdint>

#include "design/column_measure.h"
#include "design/field_table.h"
#include "design/heading_format.h"
#include "design/lists.h"
#include "design/palette.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::colh {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

inline constexpr int32_t kTextBase = 4000;
inline constexpr int32_t kFieldCount = 381;
inline constexpr uint16_t kRecordLength = 2650;
inline constexpr uint16_t kStoredFields = 381;
inline constexpr uint16_t kCalcRecordLength = 317;

// View field numbers used by code.
inline constexpr int32_t kColSetId = 1;
inline constexpr int32_t kDesc = 2;
inline constexpr int32_t kSwActv = 3;
inline constexpr int32_t kNoHeaders = 11;
inline constexpr int32_t kCustCol1 = 12;
inline constexpr int32_t kSupress1 = 28;
inline constexpr int32_t kSecBgCol1 = 48;
inline constexpr int32_t kSpanLike1 = 368;
inline constexpr int32_t kProcessCmd = 378;
inline constexpr int32_t kCopyTo = 379;
inline constexpr int32_t kPColId = 380;
inline constexpr int32_t kTopoSort = 381;

// --- lists and masks (texts of application QX) ----------------------------------

inline constexpr int16_t kValues0To16[] = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                           9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr int16_t kValues1To10[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

inline constexpr auto kYesNoTexts = TextRun<4506, 2>();
inline constexpr auto kActiveTexts = TextRun<4508, 2>();
inline constexpr auto kCommandTexts = TextRun<4510, 6>();
inline constexpr auto kHeadersTexts = TextRun<4516, 10>();
inline constexpr auto kPaletteTexts = TextRun<4526, 17>();
inline constexpr auto kBorderTexts = TextRun<4543, 5>();
inline constexpr auto kFontStyleTexts = TextRun<4548, 4>();
inline constexpr auto kAlignTexts = TextRun<4552, 5>();
inline constexpr auto kInterpTexts = TextRun<4557, 3>();

inline constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues0To16, kYesNoTexts.data()};
inline constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues0To16, kActiveTexts.data()};
inline constexpr tmpl::EditRecord kCommand = {'L', 6, 0, kValues0To16, kCommandTexts.data()};
inline constexpr tmpl::EditRecord kHeaders = {'L', 10, 0, kValues1To10, kHeadersTexts.data()};
inline constexpr tmpl::EditRecord kPaletteList = {'L', 17, 0, kValues0To16, kPaletteTexts.data()};
inline constexpr tmpl::EditRecord kBorder = {'L', 5, 0, kValues0To16, kBorderTexts.data()};
inline constexpr tmpl::EditRecord kFontStyle = {'L', 4, 0, kValues0To16, kFontStyleTexts.data()};
inline constexpr tmpl::EditRecord kAlign = {'L', 5, 0, kValues0To16, kAlignTexts.data()};
inline constexpr tmpl::EditRecord kInterp = {'L', 3, 0, kValues0To16, kInterpTexts.data()};
inline constexpr tmpl::EditRecord kSetIdMask = {'M', 1, 4503, nullptr, nullptr};
inline constexpr tmpl::EditRecord kCopyToMask = {'M', 1, 4504, nullptr, nullptr};
inline constexpr tmpl::EditRecord kColIdMask = {'M', 1, 4505, nullptr, nullptr};

constexpr const tmpl::EditRecord* ListOf(ListKind k) {
  switch (k) {
    case ListKind::kYesNo: return &kYesNo;
    case ListKind::kPalette: return &kPaletteList;
    case ListKind::kBorder: return &kBorder;
    case ListKind::kFontStyle: return &kFontStyle;
    case ListKind::kAlign: return &kAlign;
    case ListKind::kTextInterp: return &kInterp;
    case ListKind::kNone: break;
  }
  return nullptr;
}

inline constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
inline constexpr int kTen = qxdesign::kLinesPerFamily;

// --- stored table QXCOLH ---------------------------------------------------------

constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("COLSETID", kTypeText, 12, 0, &kSetIdMask);
  b.Audit();
  b.One("DESC", kTypeText, 60);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("COLWCTRL", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLWIDTH", kTypeDecimal, 10, 3);
  b.CheckLast(1, qxdesign::CheckDescriptionMeasure, 0);
  b.One("SWXPOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("COLXPOS", kTypeDecimal, 10, 3);
  b.CheckLast(1, qxdesign::CheckDescriptionMeasure, 0);
  b.One("NOHEADERS", kTypeInt16, 2, 0, &kHeaders);
  b.Family("CUSTCOL", 1, 16, kTypeInt32, 4);
  b.Family("SUPRESS", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  b.Family("SUPBLNK", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  for (const qxdesign::LineFamily& f : qxdesign::kLineFormatFamilies) {
    b.Family(f.prefix, 1, kTen, f.type, f.width, 0, ListOf(f.list));
    if (f.component) b.CheckLast(kTen, qxdesign::CheckColourComponent, tmpl::kFieldCheckAlways);
  }
  b.Family("SPANLIKE", 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXCOLH layout";
  return b;
}
inline constexpr auto kStored = BuildStored();
inline constexpr auto kStoredEntries = kStored.Entries();

// --- calculated fields -----------------------------------------------------------

constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<4> b;
  b.One("PROCESSCMD", kTypeInt16, 2, 0, &kCommand);
  b.One("COPYTO", kTypeText, 12, 0, &kCopyToMask);
  b.One("PCOLID", kTypeText, 3, 0, &kColIdMask);
  b.One("TOPOSORT", kTypeText, 300, 0, nullptr, kFlag10);
  if (b.count != 4 || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
inline constexpr auto kCalc = BuildCalculated();
inline constexpr auto kCalcEntries = kCalc.Entries();

inline constexpr host::TableSpec kStoredSpec = StoredTableSpec("QXCOLH", kStored, 1, 1);
inline constexpr host::TableSpec kCalcSpec = CalcTableSpec(kCalc);

// Key 0: COLSETID (field index 0), unique.
inline constexpr uint16_t kKeySpec[] = {0, 1, 0};

inline constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kColSetId}},
};

// --- view fields to table entries
// -----------------------------------------------------------------

// View field 1 is stored field 0; 2..377 are stored fields 5..380 (after the
// audit stamp); 378..381 the calculated fields.
constexpr auto Places() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kProcessCmd; ++n) p[n] = {0, n + 3};
  for (int32_t n = kProcessCmd; n <= kFieldCount; ++n) p[n] = {1, n - kProcessCmd};
  return p;
}

}  // namespace qxdesign::colh

#endif  // DESIGN_COLH_FIELDS_H
