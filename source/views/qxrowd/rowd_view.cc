// The definition data of QX0111 (rowd_view.h): the field tables of QXROWD
// and of the calculated record, generated from the layout below; the keys;
// the attribute entries with their masks and lists; the composites.
//
// Map: stored table; calculated table; presentations (masks, lists);
// attribute entries; keys, composites, the descriptor.
#include "rowd_view.h"

#include <iterator>

#include "design/cell_format.h"
#include "design/field_table.h"
#include "design/lists.h"
#include "row_checks.h"
#include "row_masks.h"
#include "row_palette.h"
#include "template/security.h"

namespace qxrowd {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::FieldTableBuilder;

// --- stored table QXROWD -----------------------------------------------------

// The members of format section `prefix` (TXT, CUR, PER, NUM): the cell
// format members every group shares, then the section's own tail.
template <size_t N>
constexpr void AddSection(FieldTableBuilder<N>& l, const char* prefix, Section s) {
  static_assert(qxdesign::kCellMemberCount == kInterpn, "the common members end before the tail");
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

constexpr FieldTableBuilder<kStoredFieldCount> MakeStored() {
  FieldTableBuilder<kStoredFieldCount> l;
  l.One("ROWSETID", kTypeText, 12);
  l.One("SEQNO", kTypeInt32, 4);
  l.Audit();
  l.One("ROWID", kTypeText, 12);
  l.One("DESC", kTypeText, 255);
  l.One("TYPE", kTypeInt16, 2);
  l.One("DATSRCE", kTypeInt16, 2);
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
  l.Family("ROW", 1, kRowRefs, kTypeText, 12);
  for (int n = 1; n <= kRowRefs; ++n) l.Add("ROW", n, "OP", kTypeInt16, 2);
  l.One("ROWFROM", kTypeText, 12);
  l.One("ROWTO", kTypeText, 12);
  l.One("BASEROW", kTypeText, 12);
  l.One("SELCRITOP", kTypeInt16, 2);
  l.Family("SELCRIT", 1, 4, kTypeText, 250);
  l.Add("SELCRIT", 5, "", kTypeText, 24);
  l.One("COMMENT", kTypeText, 255);
  l.One("NODEMARK", kTypeInt16, 2);
  l.One("INDENTCHRS", kTypeInt16, 2);
  l.One("BLNKLINBFR", kTypeInt16, 2);
  l.One("BLNKLINAFT", kTypeInt16, 2);
  for (const char* name : {"SUPRESS", "PRNTBOTTOM", "NOZERO", "NEWPGBEFOR", "RESETPGNO",
                           "NEWPGAFTER", "BACKGCOLOR", "BGCRED", "BGCGREEN", "BGCBLUE"})
    l.One(name, kTypeInt16, 2);
  AddSection(l, "TXT", kTxt);
  AddSection(l, "CUR", kCur);
  AddSection(l, "PER", kPer);
  AddSection(l, "NUM", kNum);
  l.Family("FORMULA", 1, 3, kTypeText, 250);
  l.One("SWAMOUNT", kTypeInt16, 2);
  l.One("COLSETID", kTypeText, 12);
  l.One("SUPRAUDT", kTypeInt16, 2);
  return l;
}

constexpr auto kStored = MakeStored();
static_assert(kStored.count == kStoredFieldCount, "QXROWD field count");
static_assert(kStored.offset == kStoredRecordLength, "QXROWD record length");
constexpr auto kStoredEntries = kStored.Entries();

// --- calculated record ---------------------------------------------------------

constexpr FieldTableBuilder<kCalcFieldCount> MakeCalc() {
  FieldTableBuilder<kCalcFieldCount> l;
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

constexpr auto kCalc = MakeCalc();
static_assert(kCalc.count == kCalcFieldCount, "calculated field count");
static_assert(kCalc.offset == kCalcRecordLength, "calculated record length");
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'R', 'O', 'W', 'D', ' ', ' '},
                                         kStoredRecordLength,
                                         kStoredFieldCount,
                                         2,
                                         host::kTableStored,
                                         2,
                                         0};
constexpr host::TableSpec kCalcSpec = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, kCalcRecordLength, kCalcFieldCount, 0, 0, 0, 0};

// Key 0: ROWSETID, SEQNO (unique). Key 1: ROWSETID, ROWID (flags 2).
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1, host::kKeyDuplicates, 2, 0, 6};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

// --- presentations -------------------------------------------------------------

constexpr uint16_t kFirstMask = 3303;
constexpr uint16_t kLastMask = 3340;

constexpr auto MakeMasks() {
  struct Masks {
    tmpl::EditRecord m[kLastMask - kFirstMask + 1];
  } out{};
  for (uint16_t t = kFirstMask; t <= kLastMask; ++t)
    out.m[t - kFirstMask] = {'M', 1, t, nullptr, nullptr};
  return out;
}
constexpr auto kMasks = MakeMasks();

constexpr const tmpl::EditRecord* Mask(int text) { return &kMasks.m[text - kFirstMask]; }

// The lists: consecutive values and their texts.
constexpr auto kSwitchData = qxdesign::MakeList<2>(0, 1, 3341);
constexpr auto kTypeData = qxdesign::MakeList<10>(0, 1, 3343);
constexpr auto kDatSrceData = qxdesign::MakeList<2>(0, 1, 3353);
constexpr auto kSelectByData = qxdesign::MakeList<16>(0, 1, 3355);
constexpr auto kConsolByData = qxdesign::MakeList<16>(0, 1, 3371);
constexpr auto kSortOrdData = qxdesign::MakeList<14>(0, 1, 3387);
constexpr auto kCalcTypeData = qxdesign::MakeList<3>(0, 1, 3401);
constexpr auto kSelTypeData = qxdesign::MakeList<4>(0, 1, 3425);
constexpr auto kSelOperatrData = qxdesign::MakeList<2>(0, 1, 3429);
constexpr auto kSelCritOpData = qxdesign::MakeList<2>(0, 1, 3431);
constexpr auto kSegTypeData = qxdesign::MakeList<2>(1, 1, 3433);
constexpr auto kGrpCatData = qxdesign::MakeList<22>(0, 10, 3435);
constexpr auto kNodeMarkData = qxdesign::MakeList<3>(0, 1, 3457);
constexpr auto kColourData = qxdesign::MakeList<17>(0, 1, 3460);
constexpr auto kLineData = qxdesign::MakeList<5>(0, 1, 3477);
constexpr auto kFntStylData = qxdesign::MakeList<4>(0, 1, 3482);
constexpr auto kHzAlignData = qxdesign::MakeList<5>(0, 1, 3486);
constexpr auto kInterpnData = qxdesign::MakeList<3>(0, 1, 3491);
constexpr auto kNegativData = qxdesign::MakeList<4>(0, 1, 3494);
constexpr auto kDecimalData = qxdesign::MakeList<10>(0, 1, 3498);
constexpr auto kRowOpData = qxdesign::MakeList<2>(0, 1, 3508);
constexpr auto kBlankLinesData = qxdesign::MakeList<11>(0, 1, 3510);
constexpr auto kSwAmountData = qxdesign::MakeList<3>(0, 1, 3521);

template <size_t N>
constexpr tmpl::EditRecord List(const qxdesign::ListData<N>& d) {
  return {'L', static_cast<uint16_t>(N), 0, d.values, d.texts};
}

constexpr tmpl::EditRecord kSwitch = List(kSwitchData);
constexpr tmpl::EditRecord kTypeList = List(kTypeData);
constexpr tmpl::EditRecord kDatSrceList = List(kDatSrceData);
constexpr tmpl::EditRecord kSelectByList = List(kSelectByData);
constexpr tmpl::EditRecord kConsolByList = List(kConsolByData);
constexpr tmpl::EditRecord kSortOrdList = List(kSortOrdData);
constexpr tmpl::EditRecord kCalcTypeList = List(kCalcTypeData);
constexpr tmpl::EditRecord kSelTypeList = List(kSelTypeData);
constexpr tmpl::EditRecord kSelOperatrList = List(kSelOperatrData);
constexpr tmpl::EditRecord kSelCritOpList = List(kSelCritOpData);
constexpr tmpl::EditRecord kSegTypeList = List(kSegTypeData);
constexpr tmpl::EditRecord kGrpCatList = List(kGrpCatData);
constexpr tmpl::EditRecord kNodeMarkList = List(kNodeMarkData);
constexpr tmpl::EditRecord kColourList = List(kColourData);
constexpr tmpl::EditRecord kLineList = List(kLineData);
constexpr tmpl::EditRecord kFntStylList = List(kFntStylData);
constexpr tmpl::EditRecord kHzAlignList = List(kHzAlignData);
constexpr tmpl::EditRecord kInterpnList = List(kInterpnData);
constexpr tmpl::EditRecord kNegativList = List(kNegativData);
constexpr tmpl::EditRecord kDecimalList = List(kDecimalData);
constexpr tmpl::EditRecord kRowOpList = List(kRowOpData);
constexpr tmpl::EditRecord kBlankLinesList = List(kBlankLinesData);
constexpr tmpl::EditRecord kSwAmountList = List(kSwAmountData);

// The presentation of a section member, nullptr for none.
constexpr const tmpl::EditRecord* SectionPresentation(Section s, int member) {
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

// --- attribute entries -----------------------------------------------------------

// The validation callback of view field n, nullptr for none.
constexpr tmpl::FieldCheck FieldCheckOf(int32_t n) {
  if (n == kRowId) return rowdCheckRowId;
  if (n == kBaseRow) return rowdCheckBaseRow;
  if (n == kColSetId) return rowdCheckColSet;
  if (rowdIsColourComponent(n)) return rowdColourCheck(n);
  if (n == kSelCrit || n == kFilter) return rowdCheckSelCrit;
  if (n == kRowFrom || n == kRowTo) return rowdCheckCalcRow;
  for (int i = 1; i <= kRowRefs; ++i)
    if (n == Row(i)) return rowdCheckCalcRow;
  return nullptr;
}

struct Attrs {
  tmpl::FieldAttr a[kViewFieldCount + 1];
};

constexpr Attrs MakeAttrs() {
  Attrs out{};
  out.a[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    tmpl::FieldAttr& f = out.a[n];
    f.label = static_cast<uint16_t>(kTextBase + 3 + n);
    if (n <= kStoredViewFields) {
      f.tblNo = 0;
      f.fieldIndex = n <= 2 ? n - 1 : n + 3;  // the audit fields sit at 2..5
    } else {
      f.tblNo = 1;
      f.fieldIndex = n - kStoredViewFields - 1;
    }
    f.check = FieldCheckOf(n);
    f.presentation = Presentation(n);
    f.options = 0;
    f.initialFlags = n > kStoredViewFields ? tmpl::kAttrStatic10 : 0;
  }
  for (int i = 1; i <= kSelections; ++i) {
    out.a[SelectFr(i)].initialFlags = tmpl::kAttrStatic40;
    out.a[SelectTo(i)].initialFlags = tmpl::kAttrStatic40;
  }
  return out;
}

constexpr Attrs kAttrs = MakeAttrs();

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kRowSetId, kSeqNo}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kRowSetId, kRowId}},
};

// --- composites ------------------------------------------------------------------

constexpr uint32_t kLookup = 0x40;
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0110", 0, 0, 0},        // 0 the header
    {"GL0110", kLookup, 0, 0},  // 1 accounts: the selection criteria check
    {"GL0022", kLookup, 0, 0},  // 2 account segments: the segment fields
    {"GL0055", kLookup, 0, 0},  // 3 account groups
    {"QX0111", kLookup, 0, 0},  // 4 this view: reference checks
    {"QX0120", kLookup, 0, 0},  // 5 column sets: COLSETID check
};

}  // namespace

static_assert(std::size(kComposites) == 1 + 0 + 0 + 5, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0111",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kDetail,
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs.a,
    .fieldCount = kViewFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 5,
    // The lines take the header's rights: writing them needs QXDESIGNER.
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = rowdInitNonBlankFields,
            .putEtc = rowdPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = rowdVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = rowdCalcFields,
            .beforeDelete = nullptr,
            .getEtc = nullptr,
            .presentationEtc = rowdPresentationEtc,
        },
};

}  // namespace qxrowd
