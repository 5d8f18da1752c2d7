// The fields of QX0111, the row set details view (QXROWD): the view field
// numbers, the field tables of the stored table and of the calculated
// record, the keys and the presentations (masks and lists) of every view
// field. The view, the row set header (which writes and copies lines) and
// the generator's work table QXROWD all take them from here.
//
//   view fields  1..216  the stored fields of QXROWD in record order, the
//                        four audit fields left out
//                217..259 calculated: SELCRIT, FILTER, FORMULA and the ten
//                        account segments (ID, type, description, length)
//   keys         0 ROWSETID, SEQNO      1 ROWSETID, ROWID (not unique)
//   texts        base 3000: 3002/3003 key names, label of field n 3003 + n,
//                masks 3303..3340, lists 3341..3523
//
// Map: sizes and view field numbers; format sections; stored table;
// calculated table; presentations; view fields to table entries.
#ifndef DESIGN_ROWD_FIELDS_H
#define DESIGN_ROWD_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "design/cell_format.h"
#include "design/field_table.h"
#include "design/lists.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::rowd {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

// Account selections of a fiscal-data row, and account segments.
inline constexpr int kSelections = 4;
// Segments 1..10 are the calculated fields SEG1ID..SEG10LEN, four per segment.
inline constexpr int kSegments = 10;

// Key names sit at 3002 and 3003, i.e. kTextBase + 2 and + 3, as kKeys below uses.
inline constexpr int32_t kTextBase = 3000;
// The four sizes below are checked against the builders by the static_asserts after kStored and
// kCalc, so adding or resizing a field without updating them fails the build.
inline constexpr uint16_t kStoredRecordLength = 3962;
// 216 view fields plus the four audit fields that take no view number.
inline constexpr uint16_t kStoredFieldCount = 220;
inline constexpr uint16_t kCalcRecordLength = 3498;
inline constexpr uint16_t kCalcFieldCount = 43;
// 216 stored plus 43 calculated view fields.
inline constexpr int32_t kViewFieldCount = 259;
inline constexpr int32_t kStoredViewFields = 216;

// --- view field numbers ----------------------------------------------------
enum Field : int32_t {
  // Only the single fields are named here. Repeated families (selections, ROWn, SELCRITn,
  // FORMULAn, segments) and the format sections get their numbers from the functions below. All
  // numbers follow record order.
  kRowSetId = 1,
  kSeqNo = 2,
  kRowId = 3,
  kDesc = 4,
  kType = 5,
  kDatSrce = 6,
  kSelOperatr = 35,
  kConsolBy = 36,
  kSortOrd = 37,
  kCalcType = 38,
  kRowFrom = 59,
  kRowTo = 60,
  kBaseRow = 61,
  kSelCritOp = 62,
  kComment = 68,
  kNodeMark = 69,
  kIndentChrs = 70,
  kBlnkLinBfr = 71,
  kBlnkLinAft = 72,
  kSupress = 73,
  kPrntBottom = 74,
  kNoZero = 75,
  kNewPgBefor = 76,
  kResetPgNo = 77,
  kNewPgAfter = 78,
  kBackgColor = 79,
  kBgcRed = 80,
  kBgcGreen = 81,
  kBgcBlue = 82,
  kSwAmount = 214,
  kColSetId = 215,
  kSupraudt = 216,
  kSelCrit = 217,
  kFilter = 218,
  kFormula = 219,
};

inline constexpr int kRowRefs = 10;

// Selection n = 1..4.
constexpr int32_t SelectBy(int n) { return 7 + 7 * (n - 1); }
constexpr int32_t OptField(int n) { return 8 + 7 * (n - 1); }
constexpr int32_t SelType(int n) { return 9 + 7 * (n - 1); }
constexpr int32_t SelectFr(int n) { return 10 + 7 * (n - 1); }
constexpr int32_t SelectTo(int n) { return 11 + 7 * (n - 1); }
constexpr int32_t GrpCatFr(int n) { return 12 + 7 * (n - 1); }
constexpr int32_t GrpCatTo(int n) { return 13 + 7 * (n - 1); }
// ROWn and ROWnOP, n = 1..10.
constexpr int32_t Row(int n) { return 38 + n; }
constexpr int32_t RowOp(int n) { return 48 + n; }
// SELCRITn n = 1..5, FORMULAn n = 1..3.
constexpr int32_t SelCritPiece(int n) { return 62 + n; }
constexpr int32_t FormulaPiece(int n) { return 210 + n; }
// Segment k = 1..10.
constexpr int32_t SegId(int k) { return 220 + 4 * (k - 1); }
constexpr int32_t SegType(int k) { return 221 + 4 * (k - 1); }
constexpr int32_t SegDesc(int k) { return 222 + 4 * (k - 1); }
constexpr int32_t SegLen(int k) { return 223 + 4 * (k - 1); }

// --- the four format sections ------------------------------------------------
enum Section : int { kTxt = 0, kCur = 1, kPer = 2, kNum = 3 };

// Members of a section, in record order. TXT ends with INTERPN (30
// members); CUR with SUPIFZO, NEGATIV, REVSIGN (32); PER and NUM add
// DECIMAL (33).
enum Member : int {
  // Members 0..28 are the cell format members every section shares. kInterpn and kSupIfZo are both
  // 29 because TXT and the amount sections have different tails at the same place.
  kTooltip,
  kSecSupress,
  kSupIfDp,
  kCanGrow,
  kHzAlign,
  kCssClss,
  kLineTop,
  kLineBot,
  kLineLft,
  kLineRgt,
  kTightHz,
  kDropShd,
  kBdrColr,
  kBdrCRed,
  kBdrCGrn,
  kBdrCBlu,
  kBckgCol,
  kBckgRed,
  kBckgGrn,
  kBckgBlu,
  kFntName,
  kFntStyl,
  kFntSize,
  kFntColr,
  kFntCRed,
  kFntCGrn,
  kFntCBlu,
  kFntUndr,
  kFntStrk,
  kInterpn = 29,  // TXT only
  kSupIfZo = 29,
  kNegativ = 30,
  kRevSign = 31,  // CUR, PER, NUM
  kDecimal = 32,  // PER, NUM
};

// Each section starts where the previous one ends: 83 + 30 = 113, 113 + 32 = 145, 145 + 33 = 178,
// and 178 + 33 = 211, which is FORMULA1. TXT starts at 83, right after kBgcBlue (82).
inline constexpr int kSectionMembers[4] = {30, 32, 33, 33};
inline constexpr int32_t kSectionFirstField[4] = {83, 113, 145, 178};

// The view field of `member` in section `s`.
constexpr int32_t SectionField(Section s, Member member) { return kSectionFirstField[s] + member; }

// --- stored table QXROWD -----------------------------------------------------

// The members of format section `prefix` (TXT, CUR, PER, NUM): the cell
// format members every group shares, then the section's own tail.
template <size_t N>
constexpr void AddSection(FieldTableBuilder<N>& l, const char* prefix, Section s) {
  // The shared members must end exactly where the tail starts, or the tail indexes below would
  // skip or overlap members.
  static_assert(qxdesign::kCellMemberCount == kInterpn, "the common members end before the tail");
  // For i < 29 the shared member's name, type and size are used. TXT then adds its single tail.
  // CUR adds kCellAmountTail[0..2] and PER and NUM add [0..3], indexed by i - 29.
  for (int i = 0; i < kSectionMembers[s]; ++i) {
    if (i < kInterpn) {
      const qxdesign::CellMember& m = qxdesign::kCellMembers[i];
      l.Add(prefix, 0, m.name, m.type, m.size);
    } else if (s == kTxt) {
      l.Add(prefix, 0, qxdesign::kCellTextTail, kTypeInt16, 2);
    } else {
      l.Add(prefix, 0, qxdesign::kCellAmountTail[i - kInterpn], kTypeInt16, 2);
    }
  }
}

// Entries are added in stored record order; the view field numbers and PlaceOf's offset of 3
// depend on this order.
constexpr FieldTableBuilder<kStoredFieldCount> MakeStored() {
  FieldTableBuilder<kStoredFieldCount> l;
  l.One("ROWSETID", kTypeText, 12);
  l.One("SEQNO", kTypeInt32, 4);
  // The four audit fields come right after the key fields, at stored indexes 2..5.
  l.Audit();
  l.One("ROWID", kTypeText, 12);
  l.One("DESC", kTypeText, 255);
  l.One("TYPE", kTypeInt16, 2);
  l.One("DATSRCE", kTypeInt16, 2);
  // Fields are interleaved per selection, so all seven of selection 1 come before selection 2,
  // matching the spacing of 7 in SelectBy..GrpCatTo.
  for (int n = 1; n <= kSelections; ++n) {
    l.Add("SELECTBY", n, "", kTypeInt16, 2);
    l.Add("OPTFIELD", n, "", kTypeText, 12);
    l.Add("SELTYPE", n, "", kTypeInt16, 2);
    l.Add("SELECTFR", n, "", kTypeText, 45);
    l.Add("SELECTTO", n, "", kTypeText, 45);
    l.Add("GRPCATFR", n, "", kTypeInt16, 2);
    l.Add("GRPCATTO", n, "", kTypeInt16, 2);
  }
  l.One("SELOPERATR", kTypeInt16, 2);
  l.One("CONSOLBY", kTypeInt16, 2);
  l.One("SORTORD", kTypeInt16, 2);
  l.One("CALCTYPE", kTypeInt16, 2);
  // All ten ROWn come first and then all ten ROWnOP, matching Row(n) = 38 + n and RowOp(n) = 48 +
  // n.
  l.Family("ROW", 1, kRowRefs, kTypeText, 12);
  for (int n = 1; n <= kRowRefs; ++n) l.Add("ROW", n, "OP", kTypeInt16, 2);
  l.One("ROWFROM", kTypeText, 12);
  l.One("ROWTO", kTypeText, 12);
  l.One("BASEROW", kTypeText, 12);
  l.One("SELCRITOP", kTypeInt16, 2);
  l.Family("SELCRIT", 1, 4, kTypeText, 250);
  // SELCRIT5 is only 24 long, unlike the 250 of pieces 1..4.
  l.Add("SELCRIT", 5, "", kTypeText, 24);
  l.One("COMMENT", kTypeText, 255);
  l.One("NODEMARK", kTypeInt16, 2);
  l.One("INDENTCHRS", kTypeInt16, 2);
  l.One("BLNKLINBFR", kTypeInt16, 2);
  l.One("BLNKLINAFT", kTypeInt16, 2);
  // This order matches the enum, kSupress (73) through kBgcBlue (82).
  for (const char* name : {"SUPRESS", "PRNTBOTTOM", "NOZERO", "NEWPGBEFOR", "RESETPGNO",
                           "NEWPGAFTER", "BACKGCOLOR", "BGCRED", "BGCGREEN", "BGCBLUE"})
    l.One(name, kTypeInt16, 2);
  AddSection(l, "TXT", kTxt);
  AddSection(l, "CUR", kCur);
  AddSection(l, "PER", kPer);
  AddSection(l, "NUM", kNum);
  // Three 250-character pieces make up the 750 characters of the calculated FORMULA.
  l.Family("FORMULA", 1, 3, kTypeText, 250);
  l.One("SWAMOUNT", kTypeInt16, 2);
  l.One("COLSETID", kTypeText, 12);
  l.One("SUPRAUDT", kTypeInt16, 2);
  return l;
}

inline constexpr auto kStored = MakeStored();
// The builder's count and summed offset must equal the declared field count and record length.
static_assert(kStored.count == kStoredFieldCount, "QXROWD field count");
static_assert(kStored.offset == kStoredRecordLength, "QXROWD record length");
inline constexpr auto kStoredEntries = kStored.Entries();

// --- calculated record ---------------------------------------------------------

constexpr FieldTableBuilder<kCalcFieldCount> MakeCalc() {
  FieldTableBuilder<kCalcFieldCount> l;
  // 1024 + 1024 + 750 = 2798, plus 10 segments of 6 + 2 + 60 + 2 = 70 each, gives the 3498 checked
  // below.
  l.One("SELCRIT", kTypeText, 1024);
  l.One("FILTER", kTypeText, 1024);
  l.One("FORMULA", kTypeText, 750);
  for (int k = 1; k <= kSegments; ++k) {
    l.Add("SEG", k, "ID", kTypeText, 6);
    l.Add("SEG", k, "TYPE", kTypeInt16, 2);
    l.Add("SEG", k, "DESC", kTypeText, 60);
    l.Add("SEG", k, "LEN", kTypeInt16, 2);
  }
  return l;
}

inline constexpr auto kCalc = MakeCalc();
static_assert(kCalc.count == kCalcFieldCount, "calculated field count");
static_assert(kCalc.offset == kCalcRecordLength, "calculated record length");
inline constexpr auto kCalcEntries = kCalc.Entries();

inline constexpr host::TableSpec kStoredSpec = StoredTableSpec("QXROWD", kStored, 2, 2);
inline constexpr host::TableSpec kCalcSpec = CalcTableSpec(kCalc);

// Key 0: ROWSETID, SEQNO (unique). Key 1: ROWSETID, ROWID (flags 2).
inline constexpr uint16_t kKeySpec[] = {0, 2, 0, 1, host::kKeyDuplicates, 2, 0, 6};

// The stored table carries kKeySpec and its element count; the calculated record has no keys.
inline constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

// The view's keys.
inline constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kRowSetId, kSeqNo}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kRowSetId, kRowId}},
};

// --- presentations -------------------------------------------------------------

inline constexpr uint16_t kFirstMask = 3303;
// 38 masks, one per text from 3303 to 3340.
inline constexpr uint16_t kLastMask = 3340;

// Builds one 'M' edit record per mask text at index text - 3303.
constexpr auto MakeMasks() {
  struct Masks {
    tmpl::EditRecord m[kLastMask - kFirstMask + 1];
  } out{};
  for (uint16_t t = kFirstMask; t <= kLastMask; ++t)
    out.m[t - kFirstMask] = {'M', 1, t, nullptr, nullptr};
  return out;
}
inline constexpr auto kMasks = MakeMasks();

// `text` must be 3303..3340; any other value indexes outside kMasks.
constexpr const tmpl::EditRecord* Mask(int text) { return &kMasks.m[text - kFirstMask]; }

// The lists: consecutive values and their texts.
inline constexpr auto kSwitchData = qxdesign::MakeList<2>(0, 1, 3341);
inline constexpr auto kTypeData = qxdesign::MakeList<10>(0, 1, 3343);
inline constexpr auto kDatSrceData = qxdesign::MakeList<2>(0, 1, 3353);
inline constexpr auto kSelectByData = qxdesign::MakeList<16>(0, 1, 3355);
inline constexpr auto kConsolByData = qxdesign::MakeList<16>(0, 1, 3371);
inline constexpr auto kSortOrdData = qxdesign::MakeList<14>(0, 1, 3387);
inline constexpr auto kCalcTypeData = qxdesign::MakeList<3>(0, 1, 3401);
inline constexpr auto kSelTypeData = qxdesign::MakeList<4>(0, 1, 3425);
inline constexpr auto kSelOperatrData = qxdesign::MakeList<2>(0, 1, 3429);
inline constexpr auto kSelCritOpData = qxdesign::MakeList<2>(0, 1, 3431);
inline constexpr auto kSegTypeData = qxdesign::MakeList<2>(1, 1, 3433);
inline constexpr auto kGrpCatData = qxdesign::MakeList<22>(0, 10, 3435);
inline constexpr auto kNodeMarkData = qxdesign::MakeList<3>(0, 1, 3457);
inline constexpr auto kColourData = qxdesign::MakeList<17>(0, 1, 3460);
inline constexpr auto kLineData = qxdesign::MakeList<5>(0, 1, 3477);
inline constexpr auto kFntStylData = qxdesign::MakeList<4>(0, 1, 3482);
inline constexpr auto kHzAlignData = qxdesign::MakeList<5>(0, 1, 3486);
inline constexpr auto kInterpnData = qxdesign::MakeList<3>(0, 1, 3491);
inline constexpr auto kNegativData = qxdesign::MakeList<4>(0, 1, 3494);
inline constexpr auto kDecimalData = qxdesign::MakeList<10>(0, 1, 3498);
inline constexpr auto kRowOpData = qxdesign::MakeList<2>(0, 1, 3508);
inline constexpr auto kBlankLinesData = qxdesign::MakeList<11>(0, 1, 3510);
inline constexpr auto kSwAmountData = qxdesign::MakeList<3>(0, 1, 3521);

template <size_t N>
constexpr tmpl::EditRecord ListRecord(const qxdesign::ListData<N>& d) {
  // A list record carries its entry count and its value and text arrays, so its own text number is
  // 0.
  return {'L', static_cast<uint16_t>(N), 0, d.values, d.texts};
}

// kSwitch is shared by every on/off field and member, both in Presentation and in
// SectionPresentation.
inline constexpr tmpl::EditRecord kSwitch = ListRecord(kSwitchData);
inline constexpr tmpl::EditRecord kTypeList = ListRecord(kTypeData);
inline constexpr tmpl::EditRecord kDatSrceList = ListRecord(kDatSrceData);
inline constexpr tmpl::EditRecord kSelectByList = ListRecord(kSelectByData);
inline constexpr tmpl::EditRecord kConsolByList = ListRecord(kConsolByData);
inline constexpr tmpl::EditRecord kSortOrdList = ListRecord(kSortOrdData);
inline constexpr tmpl::EditRecord kCalcTypeList = ListRecord(kCalcTypeData);
inline constexpr tmpl::EditRecord kSelTypeList = ListRecord(kSelTypeData);
inline constexpr tmpl::EditRecord kSelOperatrList = ListRecord(kSelOperatrData);
inline constexpr tmpl::EditRecord kSelCritOpList = ListRecord(kSelCritOpData);
inline constexpr tmpl::EditRecord kSegTypeList = ListRecord(kSegTypeData);
inline constexpr tmpl::EditRecord kGrpCatList = ListRecord(kGrpCatData);
inline constexpr tmpl::EditRecord kNodeMarkList = ListRecord(kNodeMarkData);
inline constexpr tmpl::EditRecord kColourList = ListRecord(kColourData);
inline constexpr tmpl::EditRecord kLineList = ListRecord(kLineData);
inline constexpr tmpl::EditRecord kFntStylList = ListRecord(kFntStylData);
inline constexpr tmpl::EditRecord kHzAlignList = ListRecord(kHzAlignData);
inline constexpr tmpl::EditRecord kInterpnList = ListRecord(kInterpnData);
inline constexpr tmpl::EditRecord kNegativList = ListRecord(kNegativData);
inline constexpr tmpl::EditRecord kDecimalList = ListRecord(kDecimalData);
inline constexpr tmpl::EditRecord kRowOpList = ListRecord(kRowOpData);
inline constexpr tmpl::EditRecord kBlankLinesList = ListRecord(kBlankLinesData);
inline constexpr tmpl::EditRecord kSwAmountList = ListRecord(kSwAmountData);

// The presentation of a section member, nullptr for none.
constexpr const tmpl::EditRecord* SectionPresentation(Section s, int member) {
  // The shared members get the same list in every section. Because kInterpn and kSupIfZo are both
  // 29, the TXT test must come before the second switch; otherwise TXT's INTERPN would get
  // kSwitch.
  switch (member) {
    case kSecSupress:
    case kSupIfDp:
    case kCanGrow:
    case kTightHz:
    case kDropShd:
    case kFntUndr:
    case kFntStrk: return &kSwitch;
    case kHzAlign: return &kHzAlignList;
    case kLineTop:
    case kLineBot:
    case kLineLft:
    case kLineRgt: return &kLineList;
    case kBdrColr:
    case kBckgCol:
    case kFntColr: return &kColourList;
    case kFntStyl: return &kFntStylList;
    default: break;
  }
  // In TXT, members without a list (tooltip, font name, RGB parts and so on) and every member
  // other than INTERPN get nullptr.
  if (s == kTxt) return member == kInterpn ? &kInterpnList : nullptr;
  switch (member) {
    case kSupIfZo:
    case kRevSign: return &kSwitch;
    case kNegativ: return &kNegativList;
    case kDecimal: return &kDecimalList;
    default: return nullptr;
  }
}

// The presentation of view field n, nullptr for none.
constexpr const tmpl::EditRecord* Presentation(int32_t n) {
  // Families are tried first, then the section ranges, then the single fields. For example, n = 15
  // is OptField(2) and gets Mask(3308), and n = 115 is CUR member 2 (SUPIFDP) and gets kSwitch.
  for (int i = 1; i <= kSelections; ++i) {
    if (n == OptField(i)) return Mask(3305 + 3 * (i - 1));
    if (n == SelectFr(i)) return Mask(3306 + 3 * (i - 1));
    if (n == SelectTo(i)) return Mask(3307 + 3 * (i - 1));
    if (n == SelectBy(i)) return &kSelectByList;
    if (n == SelType(i)) return &kSelTypeList;
    if (n == GrpCatFr(i) || n == GrpCatTo(i)) return &kGrpCatList;
  }
  for (int i = 1; i <= kRowRefs; ++i) {
    if (n == Row(i)) return Mask(3316 + i);
    if (n == RowOp(i)) return &kRowOpList;
  }
  for (int k = 1; k <= kSegments; ++k) {
    if (n == SegId(k)) return Mask(3330 + k);
    if (n == SegType(k)) return &kSegTypeList;
  }
  for (int s = kTxt; s <= kNum; ++s) {
    // The section ranges are contiguous and do not overlap, so at most one section matches n.
    const int member = n - kSectionFirstField[s];
    if (member >= 0 && member < kSectionMembers[s])
      return SectionPresentation(static_cast<Section>(s), member);
  }
  switch (n) {
    case kRowSetId: return Mask(3303);
    case kRowId: return Mask(3304);
    case kRowFrom: return Mask(3317);
    case kRowTo: return Mask(3318);
    case kBaseRow: return Mask(3329);
    case kColSetId: return Mask(3330);
    case kType: return &kTypeList;
    case kDatSrce: return &kDatSrceList;
    case kConsolBy: return &kConsolByList;
    case kSortOrd: return &kSortOrdList;
    case kCalcType: return &kCalcTypeList;
    case kSelOperatr: return &kSelOperatrList;
    case kSelCritOp: return &kSelCritOpList;
    case kNodeMark: return &kNodeMarkList;
    case kBackgColor: return &kColourList;
    case kBlnkLinBfr:
    case kBlnkLinAft: return &kBlankLinesList;
    case kSwAmount: return &kSwAmountList;
    case kSupress:
    case kPrntBottom:
    case kNoZero:
    case kNewPgBefor:
    case kResetPgNo:
    case kNewPgAfter:
    case kSupraudt: return &kSwitch;
    default: return nullptr;
  }
}

// --- view fields to table entries ----------------------------------------------------

// The table (0 stored, 1 calculated) and entry index of view field n
// (1..kViewFieldCount): the audit fields sit at stored indexes 2..5.
constexpr FieldPlace PlaceOf(int32_t n) {
  // Calculated fields map from 217 to entry 0. Stored fields above 2 skip the four audit entries,
  // so ROWID (3) maps to stored index 6.
  if (n > kStoredViewFields) return {1, n - kStoredViewFields - 1};
  return {0, n <= 2 ? n - 1 : n + 3};
}

// The host entry of view field n (1..kViewFieldCount).
constexpr const host::FieldEntry& Entry(int32_t n) {
  // Nothing checks n; it must be 1..kViewFieldCount, or the index falls outside the entry arrays.
  const FieldPlace p = PlaceOf(n);
  return p.table == 0 ? kStoredEntries[static_cast<size_t>(p.index)]
                      : kCalcEntries[static_cast<size_t>(p.index)];
}

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROWD_FIELDS_H
