// The definition data and hooks of QX9961 (qxtfld_view.h).
#include "qxtfld_view.h"

#include <cstring>
#include <iterator>

#include "design/field_table.h"
#include "host/decimal.h"
#include "host/message.h"
#include "template/init_verify.h"
#include "template/instance.h"

namespace qxtfld {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Fifteen entries: eleven data fields plus the four-field stamp after CODE, so table indexes run
// NAME 5 through LOCKED 14.
constexpr auto kFieldTable = [] {
  qxdesign::FieldTableBuilder<15> b;
  b.One("CODE", host::kTypeText, 8);
  b.Audit();
  b.One("NAME", host::kTypeText, 20);
  b.One("KIND", host::kTypeInt16, 2);
  b.One("GRADE", host::kTypeText, 1);
  b.One("STARTDATE", host::kTypeDate, 5);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  b.One("REF", host::kTypeText, 6);
  b.One("STATUS", host::kTypeInt16, 2);
  b.One("LINK", host::kTypeText, 6);
  b.One("DISABLED", host::kTypeText, 4);
  b.One("LOCKED", host::kTypeText, 4);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kTableFields = kFieldTable.size();
// LOCKED, the last entry, starts at 88 and is 4 bytes long, ending at the header's 92.
static_assert(kFields[kTableFields - 1].offset + kFields[kTableFields - 1].wLength == kRecordLength,
              "QXTFLD record length");

// TOTAL lives alone in the calculated table; its 10 bytes equal kCalcLength.
constexpr auto kCalcFieldTable = [] {
  qxdesign::FieldTableBuilder<1> b;
  b.One("TOTAL", host::kTypeDecimal, 10, 2);
  return b.Entries();
}();
constexpr const FieldEntry* kCalcFields = kCalcFieldTable.data();

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'F', 'L', 'D', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             1,
                             host::kTableStored,
                             1,
                             0};
// The calculated table has a blank name and no keys.
constexpr TableSpec kCalcSpec = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, kCalcLength, 1, 0, host::kTableCalculated, 0, 0};

constexpr uint16_t kKeySpec[] = {0, 1, 0};

// Table 0 is stored and table 1 is calculated; the second value of each FieldAttr picks one of
// these.
constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kCalcSpec, kCalcFields, nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
};

// Presentations.
constexpr int16_t kKindValues[] = {1, 2, 3};
// The text IDs pair with kKindValues by position: 1 shows 9620 and 3 shows 9622.
constexpr uint16_t kKindTexts[] = {kTextKindList, kTextKindList + 1, kTextKindList + 2};
constexpr int16_t kGradeValues[] = {'A', 'B', 'C'};
constexpr uint16_t kGradeTexts[] = {kTextGradeList, kTextGradeList + 1, kTextGradeList + 2};
// The lists carry 3 value/text pairs; the mask record carries one text, 9630, and no values.
constexpr tmpl::EditRecord kKindList = {'L', 3, 0, kKindValues, kKindTexts};
constexpr tmpl::EditRecord kGradeList = {'L', 3, 0, kGradeValues, kGradeTexts};
constexpr tmpl::EditRecord kCodeMask = {'M', 1, kTextCodeMask, nullptr, nullptr};

constexpr int kSeverityError = 3;

// Returns a pointer to a view field's bytes in the current record image.
unsigned char* At(tmpl::ViewInstance* v, int32_t field) {
  return tmpl::FieldData(v, field, v->images);
}

// REF: a reference may not start with 'X'.
host::Status CheckRef(tmpl::ViewInstance* v, int32_t, const void* value) {
  // Only the first byte is tested, and only an upper-case X fails. On failure an error message is
  // posted before the status is returned.
  if (static_cast<const char*>(value)[0] != 'X') return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, "Invalid Input. Reference cannot start with X.");
  return host::VIEW_CHECK_FAILED;
}

// LINK: a required code of an active QX9962 record.
host::Status CheckLink(tmpl::ViewInstance* v, int32_t, const void* value) {
  // Looks the code up through composite 0 (QX9962): key field 1, 6 bytes, required and must exist,
  // and its status field 2 must pass the active test. VerifyLookup's bool becomes the status.
  tmpl::LookupSpec spec{};
  spec.composite = 0;
  spec.keyField = 1;
  spec.codeLength = 6;
  spec.code = static_cast<const char*>(value);
  spec.displayName = kLinkName;
  spec.required = 1;
  spec.checkExists = 1;
  spec.activeTest = 1;
  spec.inactiveTest = 0;
  spec.statusField = 2;
  return tmpl::VerifyLookup(v, spec) ? host::VIEW_OK : host::VIEW_CHECK_FAILED;
}

// The key name is 9602, so labels run from 9603 for CODE to 9614 for TOTAL.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

constexpr uint32_t kDisabledFlag = tmpl::kAttrEnabled;
constexpr uint32_t kReadOnlyFlag = tmpl::kAttrEditable;
// TOTAL combines a static bit with the same bit LOCKED uses.
constexpr uint32_t kCalculatedFlags = tmpl::kAttrStatic10 | tmpl::kAttrEditable;

// TOTAL is table 1, index 0. CheckRef and CheckLink sit in REF and LINK, and edit records in CODE,
// KIND and GRADE.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {Label(kCode), 0, 0, nullptr, &kCodeMask, 0, 0},
    {Label(kName), 0, 5, nullptr, nullptr, 0, 0},
    {Label(kKind), 0, 6, nullptr, &kKindList, 0, 0},
    {Label(kGrade), 0, 7, nullptr, &kGradeList, 0, 0},
    {Label(kStartDate), 0, 8, nullptr, nullptr, 0, 0},
    {Label(kAmount), 0, 9, nullptr, nullptr, 0, 0},
    {Label(kRef), 0, 10, CheckRef, nullptr, 0, 0},
    {Label(kStatus), 0, 11, nullptr, nullptr, 0, 0},
    {Label(kLink), 0, 12, CheckLink, nullptr, 0, 0},
    {Label(kDisabled), 0, 13, nullptr, nullptr, 0, kDisabledFlag},
    {Label(kLocked), 0, 14, nullptr, nullptr, 0, kReadOnlyFlag},
    {Label(kTotal), 1, 0, nullptr, nullptr, 0, kCalculatedFlags},
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

// Composite 0, the QX9962 lookup that CheckLink goes through.
constexpr tmpl::CompositeEntry kComposites[] = {
    {{'Q', 'X', '9', '9', '6', '2', '\0'}, 0x40, 0, 0},
};

// TOTAL = 2 x AMOUNT.
host::Status Recalculate(tmpl::ViewInstance* v) {
  // Copies AMOUNT into TOTAL, then adds AMOUNT again with TOTAL as decAdd's first operand, so
  // 12.50 gives 25.00. Any nonzero decAdd result fails the check.
  unsigned char* total = At(v, kTotal);
  const unsigned char* amount = At(v, kAmount);
  std::memcpy(total, amount, 10);
  return host::decAdd(total, 10, 2, amount, 10, 2) == 0 ? host::VIEW_OK : host::VIEW_CHECK_FAILED;
}

host::Status InitNonBlank(tmpl::ViewInstance* v) {
  const int16_t active = 1;
  std::memcpy(At(v, kStatus), &active, sizeof active);
  return host::VIEW_OK;
}

host::Status PutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size) {
  // Only AMOUNT is checked. Zero passes because only a negative sign fails, and an accepted amount
  // recomputes TOTAL.
  if (field != kAmount) return host::VIEW_OK;
  if (host::decSign(value, size) < 0) {
    host::msgPostText(v->hpib, kSeverityError, "Invalid Input. Amount cannot be negative.");
    return host::VIEW_CHECK_FAILED;
  }
  return Recalculate(v);
}

host::Status VerifyEtc(tmpl::ViewInstance* v) {
  // Only the first byte of NAME in the record image is tested, so a blank name passes.
  if (At(v, kName)[0] != '!') return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, "Invalid Input. Name cannot start with !.");
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

// The one composite is on demand.
static_assert(std::size(kComposites) == 0 + 0 + 0 + 1, "every composite is in one category");

// Recalculate serves both as the calcFields hook and from PutEtc.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9961",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = 0,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 1,
    .security = nullptr,
    .securityCount = 0,
    .hooks =
        {
            .initNonBlankFields = InitNonBlank,
            .putEtc = PutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = VerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
            .calcFields = Recalculate,
            .beforeDelete = nullptr,
        },
};

}  // namespace qxtfld
