// The definition data of QX0110 (rowh_view.h) and its new-record defaults.
#include "rowh_view.h"

#include <cstring>
#include <iterator>

#include "after_create.h"
#include "design/field_table.h"
#include "design/lists.h"
#include "set_commands.h"
#include "template/instance.h"
#include "template/security.h"
#include "template/stamps.h"

namespace qxrowh {
namespace {

using host::kTypeDate;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::FieldTableBuilder;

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

constexpr auto kStored = MakeStored();
static_assert(kStored.count == kStoredFieldCount, "QXROWH field count");
static_assert(kStored.offset == kStoredRecordLength, "QXROWH record length");
constexpr auto kStoredEntries = kStored.Entries();

constexpr FieldTableBuilder<kCalcFieldCount> MakeCalc() {
  FieldTableBuilder<kCalcFieldCount> l;
  l.One("PROCESSCMD", kTypeInt16, 2);
  l.One("COPYTO", kTypeText, 12);
  l.One("RENSTARTNO", kTypeInt16, 2);
  l.One("RENINCRMNT", kTypeInt16, 2);
  return l;
}

constexpr auto kCalc = MakeCalc();
static_assert(kCalc.count == kCalcFieldCount, "calculated field count");
static_assert(kCalc.offset == kCalcRecordLength, "calculated record length");
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kStoredSpec = {{'Q', 'X', 'R', 'O', 'W', 'H', ' ', ' '},
                                         kStoredRecordLength,
                                         kStoredFieldCount,
                                         1,
                                         host::kTableStored,
                                         1,
                                         0};
constexpr host::TableSpec kCalcSpec = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, kCalcRecordLength, kCalcFieldCount, 0, 0, 0, 0};

// Key 0: ROWSETID, unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kStoredSpec, kStoredEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::EditRecord kIdMask = {'M', 1, 2103, nullptr, nullptr};
constexpr tmpl::EditRecord kCopyToMask = {'M', 1, 2104, nullptr, nullptr};
constexpr auto kSwAutoNoData = qxdesign::MakeList<2>(0, 1, 2105);
constexpr auto kSwActvData = qxdesign::MakeList<2>(0, 1, 2107);
constexpr auto kProcessCmdData = qxdesign::MakeList<6>(0, 1, 2109);
constexpr tmpl::EditRecord kSwAutoNoList = {'L', 2, 0, kSwAutoNoData.values, kSwAutoNoData.texts};
constexpr tmpl::EditRecord kSwActvList = {'L', 2, 0, kSwActvData.values, kSwActvData.texts};
constexpr tmpl::EditRecord kProcessCmdList = {'L', 6, 0, kProcessCmdData.values,
                                              kProcessCmdData.texts};

// INCREMENT is stored and shown only: its check takes every value.
host::Status AcceptAny(tmpl::ViewInstance*, int32_t, const void*) { return host::VIEW_OK; }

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

struct Attrs {
  tmpl::FieldAttr a[kViewFieldCount + 1];
};

constexpr Attrs MakeAttrs() {
  Attrs out{};
  out.a[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    tmpl::FieldAttr& f = out.a[n];
    f.label = static_cast<uint16_t>(kTextBase + 3 + n);
    if (n < kProcessCmd) {
      f.tblNo = 0;
      f.fieldIndex = n == 1 ? 0 : n + 3;  // the audit fields sit at 1..4
    } else {
      f.tblNo = 1;
      f.fieldIndex = n - kProcessCmd;
    }
    f.check = n == kIncrement ? AcceptAny : nullptr;
    f.presentation = Presentation(n);
    f.options = 0;
    f.initialFlags = n == kDateInac || n == kDateLastMn || n == kLastMnBy ? tmpl::kAttrStatic10 : 0;
  }
  return out;
}

constexpr Attrs kAttrs = MakeAttrs();

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kRowSetId}},
};

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0111", 0, 0, 0},     // 0 the rows (detail)
    {"QX0110", 0, 0, 0},     // 1 a second header: copy check, check pair
    {"QX0111", 0, 0, 0},     // 2 the rows of the check pair
    {"QX0111", 0x40, 0, 0},  // 3 row lookups (calculation order)
    {"QX0111", 0x40, 0, 0},  // 4 row lookups (formula tokens)
};

// New record: the maintenance stamp and active switch, and the default
// renumbering start and step.
host::Status InitNonBlankFields(tmpl::ViewInstance* v) {
  const host::Status s = tmpl::StampNewRecord(v);
  for (int32_t f : {kRenStartNo, kRenIncrmnt}) {
    const int16_t value = f == kRenStartNo ? kDefaultRenStart : kDefaultRenStep;
    std::memcpy(tmpl::FieldData(v, f, v->images), &value, sizeof value);
  }
  return s;
}

}  // namespace

static_assert(std::size(kComposites) == 0 + 1 + 0 + 4, "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0110",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kHeaderLines,
    .flags = tmpl::kViewCheckRights | tmpl::kViewStampOnUpdate,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs.a,
    .fieldCount = kViewFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 1,
    .hierarchyComposites = 0,
    .onDemandComposites = 4,
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = InitNonBlankFields,
            .putEtc = tmpl::StampAfterPut,
            .processEtc = rowhProcessEtc,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = rowhInsertPredefinedSets,
        },
};

}  // namespace qxrowh
