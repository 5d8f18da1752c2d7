// The definition data of QX0111 (rowd_view.h): the field tables of QXROWD
// and of the calculated record, generated from the layout below; the keys;
// the attribute entries with their masks and lists; the composites.
//
// Map: stored table; calculated table; presentations (masks, lists);
// attribute entries; keys, composites, the descriptor.
#include "rowd_view.h"

#include <iterator>

#include "field_layout.h"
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
using qxview::Add;
using qxview::AddFamily;
using qxview::Layout;

// --- stored table QXROWD -----------------------------------------------------

// The members of format section `prefix` (TXT, CUR, PER, NUM).
template <size_t N>
constexpr void AddSection(Layout<N>& l, const char* prefix, Section s) {
  struct M {
    const char* name;
    uint16_t size;
    uint16_t type;
  };
  constexpr M kCommon[] = {
      {"TOOLTIP", 60, kTypeText}, {"SUPRESS", 2, kTypeInt16}, {"SUPIFDP", 2, kTypeInt16},
      {"CANGROW", 2, kTypeInt16}, {"HZALIGN", 2, kTypeInt16}, {"CSSCLSS", 60, kTypeText},
      {"LINETOP", 2, kTypeInt16}, {"LINEBOT", 2, kTypeInt16}, {"LINELFT", 2, kTypeInt16},
      {"LINERGT", 2, kTypeInt16}, {"TIGHTHZ", 2, kTypeInt16}, {"DROPSHD", 2, kTypeInt16},
      {"BDRCOLR", 2, kTypeInt16}, {"BDRCRED", 2, kTypeInt16}, {"BDRCGRN", 2, kTypeInt16},
      {"BDRCBLU", 2, kTypeInt16}, {"BCKGCOL", 2, kTypeInt16}, {"BCKGRED", 2, kTypeInt16},
      {"BCKGGRN", 2, kTypeInt16}, {"BCKGBLU", 2, kTypeInt16}, {"FNTNAME", 60, kTypeText},
      {"FNTSTYL", 2, kTypeInt16}, {"FNTSIZE", 2, kTypeInt16}, {"FNTCOLR", 2, kTypeInt16},
      {"FNTCRED", 2, kTypeInt16}, {"FNTCGRN", 2, kTypeInt16}, {"FNTCBLU", 2, kTypeInt16},
      {"FNTUNDR", 2, kTypeInt16}, {"FNTSTRK", 2, kTypeInt16},
      // Tail members: INTERPN for TXT; SUPIFZO, NEGATIV, REVSIGN, DECIMAL for
      // the others, as many as the section has.
      {"INTERPN", 2, kTypeInt16},
  };
  constexpr const char* kTail[] = {"SUPIFZO", "NEGATIV", "REVSIGN", "DECIMAL"};
  for (int i = 0; i < kSectionMembers[s]; ++i) {
    if (i < kInterpn) {
      Add(l, prefix, 0, kCommon[i].name, kCommon[i].size, kCommon[i].type);
    } else if (s == kTxt) {
      Add(l, prefix, 0, kCommon[kInterpn].name, 2, kTypeInt16);
    } else {
      Add(l, prefix, 0, kTail[i - kInterpn], 2, kTypeInt16);
    }
  }
}

constexpr Layout<kStoredFieldCount> MakeStored() {
  Layout<kStoredFieldCount> l;
  Add(l, "ROWSETID", 12, kTypeText);
  Add(l, "SEQNO", 4, kTypeInt32);
  qxview::AddAudit(l);
  Add(l, "ROWID", 12, kTypeText);
  Add(l, "DESC", 255, kTypeText);
  Add(l, "TYPE", 2, kTypeInt16);
  Add(l, "DATSRCE", 2, kTypeInt16);
  for (int n = 1; n <= kSelections; ++n) {
    Add(l, "SELECTBY", n, nullptr, 2, kTypeInt16);
    Add(l, "OPTFIELD", n, nullptr, 12, kTypeText);
    Add(l, "SELTYPE", n, nullptr, 2, kTypeInt16);
    Add(l, "SELECTFR", n, nullptr, 45, kTypeText);
    Add(l, "SELECTTO", n, nullptr, 45, kTypeText);
    Add(l, "GRPCATFR", n, nullptr, 2, kTypeInt16);
    Add(l, "GRPCATTO", n, nullptr, 2, kTypeInt16);
  }
  Add(l, "SELOPERATR", 2, kTypeInt16);
  Add(l, "CONSOLBY", 2, kTypeInt16);
  Add(l, "SORTORD", 2, kTypeInt16);
  Add(l, "CALCTYPE", 2, kTypeInt16);
  AddFamily(l, "ROW", kRowRefs, nullptr, 12, kTypeText);
  AddFamily(l, "ROW", kRowRefs, "OP", 2, kTypeInt16);
  Add(l, "ROWFROM", 12, kTypeText);
  Add(l, "ROWTO", 12, kTypeText);
  Add(l, "BASEROW", 12, kTypeText);
  Add(l, "SELCRITOP", 2, kTypeInt16);
  AddFamily(l, "SELCRIT", 4, nullptr, 250, kTypeText);
  Add(l, "SELCRIT", 5, nullptr, 24, kTypeText);
  Add(l, "COMMENT", 255, kTypeText);
  Add(l, "NODEMARK", 2, kTypeInt16);
  Add(l, "INDENTCHRS", 2, kTypeInt16);
  Add(l, "BLNKLINBFR", 2, kTypeInt16);
  Add(l, "BLNKLINAFT", 2, kTypeInt16);
  for (const char* name : {"SUPRESS", "PRNTBOTTOM", "NOZERO", "NEWPGBEFOR", "RESETPGNO",
                           "NEWPGAFTER", "BACKGCOLOR", "BGCRED", "BGCGREEN", "BGCBLUE"})
    Add(l, name, 2, kTypeInt16);
  AddSection(l, "TXT", kTxt);
  AddSection(l, "CUR", kCur);
  AddSection(l, "PER", kPer);
  AddSection(l, "NUM", kNum);
  AddFamily(l, "FORMULA", 3, nullptr, 250, kTypeText);
  Add(l, "SWAMOUNT", 2, kTypeInt16);
  Add(l, "COLSETID", 12, kTypeText);
  Add(l, "SUPRAUDT", 2, kTypeInt16);
  return l;
}

constexpr Layout<kStoredFieldCount> kStored = MakeStored();
static_assert(kStored.count == kStoredFieldCount, "QXROWD field count");
static_assert(kStored.offset == kStoredRecordLength, "QXROWD record length");

// --- calculated record ---------------------------------------------------------

constexpr Layout<kCalcFieldCount> MakeCalc() {
  Layout<kCalcFieldCount> l;
  Add(l, "SELCRIT", 1024, kTypeText);
  Add(l, "FILTER", 1024, kTypeText);
  Add(l, "FORMULA", 750, kTypeText);
  for (int k = 1; k <= kSegments; ++k) {
    Add(l, "SEG", k, "ID", 6, kTypeText);
    Add(l, "SEG", k, "TYPE", 2, kTypeInt16);
    Add(l, "SEG", k, "DESC", 60, kTypeText);
    Add(l, "SEG", k, "LEN", 2, kTypeInt16);
  }
  return l;
}

constexpr Layout<kCalcFieldCount> kCalc = MakeCalc();
static_assert(kCalc.count == kCalcFieldCount, "calculated field count");
static_assert(kCalc.offset == kCalcRecordLength, "calculated record length");

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'R', 'O', 'W', 'D', ' ', ' '},
                                         kStoredRecordLength, kStoredFieldCount, 2,
                                         host::kTableStored, 2, 0};
constexpr host::TableSpec kCalcSpec = {{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                       kCalcRecordLength, kCalcFieldCount, 0, 0, 0, 0};

// Key 0: ROWSETID, SEQNO (unique). Key 1: ROWSETID, ROWID (flags 2).
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1, host::kKeyDuplicates, 2, 0, 6};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStored.fields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalc.fields, nullptr, 0},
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
constexpr auto kSwitchData = qxview::MakeList<2>(0, 1, 3341);
constexpr auto kTypeData = qxview::MakeList<10>(0, 1, 3343);
constexpr auto kDatSrceData = qxview::MakeList<2>(0, 1, 3353);
constexpr auto kSelectByData = qxview::MakeList<16>(0, 1, 3355);
constexpr auto kConsolByData = qxview::MakeList<16>(0, 1, 3371);
constexpr auto kSortOrdData = qxview::MakeList<14>(0, 1, 3387);
constexpr auto kCalcTypeData = qxview::MakeList<3>(0, 1, 3401);
constexpr auto kSelTypeData = qxview::MakeList<4>(0, 1, 3425);
constexpr auto kSelOperatrData = qxview::MakeList<2>(0, 1, 3429);
constexpr auto kSelCritOpData = qxview::MakeList<2>(0, 1, 3431);
constexpr auto kSegTypeData = qxview::MakeList<2>(1, 1, 3433);
constexpr auto kGrpCatData = qxview::MakeList<22>(0, 10, 3435);
constexpr auto kNodeMarkData = qxview::MakeList<3>(0, 1, 3457);
constexpr auto kColourData = qxview::MakeList<17>(0, 1, 3460);
constexpr auto kLineData = qxview::MakeList<5>(0, 1, 3477);
constexpr auto kFntStylData = qxview::MakeList<4>(0, 1, 3482);
constexpr auto kHzAlignData = qxview::MakeList<5>(0, 1, 3486);
constexpr auto kInterpnData = qxview::MakeList<3>(0, 1, 3491);
constexpr auto kNegativData = qxview::MakeList<4>(0, 1, 3494);
constexpr auto kDecimalData = qxview::MakeList<10>(0, 1, 3498);
constexpr auto kRowOpData = qxview::MakeList<2>(0, 1, 3508);
constexpr auto kBlankLinesData = qxview::MakeList<11>(0, 1, 3510);
constexpr auto kSwAmountData = qxview::MakeList<3>(0, 1, 3521);

template <size_t N>
constexpr tmpl::EditRecord List(const qxview::ListData<N>& d) {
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
    case kSecSupress: case kSupIfDp: case kCanGrow: case kTightHz: case kDropShd:
    case kFntUndr: case kFntStrk:
      return &kSwitch;
    case kHzAlign: return &kHzAlignList;
    case kLineTop: case kLineBot: case kLineLft: case kLineRgt: return &kLineList;
    case kBdrColr: case kBckgCol: case kFntColr: return &kColourList;
    case kFntStyl: return &kFntStylList;
    default: break;
  }
  if (s == kTxt) return member == kInterpn ? &kInterpnList : nullptr;
  switch (member) {
    case kSupIfZo: case kRevSign: return &kSwitch;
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
    case kBlnkLinBfr: case kBlnkLinAft: return &kBlankLinesList;
    case kSwAmount: return &kSwAmountList;
    case kSupress: case kPrntBottom: case kNoZero: case kNewPgBefor: case kResetPgNo:
    case kNewPgAfter: case kSupraudt:
      return &kSwitch;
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

static_assert(std::size(kComposites) == 1 + 0 + 0 + 5,
              "every composite is in one category");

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
    .hooks = {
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
