// The definition data of QX9940 (qxtrec_view.h).
#include "qxtrec_view.h"

#include <cstring>
#include <iterator>
#include <string>

#include "host/session.h"
#include "template/field_access.h"
#include "template/instance.h"
#include "template/records.h"
#include "template/stamps.h"

namespace qxtrec {
namespace {

using host::FieldEntry;
using host::TableSpec;

constexpr FieldEntry kFields[] = {
    {{'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, kOffCode, 8, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'D', 'A', 'T', 'E', ' ', ' '}, kOffAudtDate, 5, host::kTypeDate, 0},
    {{'A', 'U', 'D', 'T', 'T', 'I', 'M', 'E', ' ', ' '}, kOffAudtTime, 5, host::kTypeTime, 0},
    {{'A', 'U', 'D', 'T', 'U', 'S', 'E', 'R', ' ', ' '}, kOffAudtUser, 8, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'O', 'R', 'G', ' ', ' ', ' '}, kOffAudtOrg, 6, host::kTypeText, 0},
    {{'D', 'E', 'S', 'C', 'R', ' ', ' ', ' ', ' ', ' '}, kOffDescr, 30, host::kTypeText, 0},
    {{'S', 'W', 'A', 'C', 'T', 'V', ' ', ' ', ' ', ' '}, kOffSwactv, 2, host::kTypeInt16, 0},
    {{'D', 'A', 'T', 'E', 'I', 'N', 'A', 'C', ' ', ' '}, kOffDateInac, 5, host::kTypeDate, 0},
    {{'D', 'A', 'T', 'E', 'L', 'A', 'S', 'T', 'M', 'N'}, kOffDateLastMn, 5, host::kTypeDate, 0},
    {{'L', 'A', 'S', 'T', 'M', 'N', 'B', 'Y', ' ', ' '}, kOffLastMnBy, 12, host::kTypeText, 0},
    {{'A', 'M', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' '}, kOffAmount, 10, host::kTypeDecimal, 2},
    {{'C', 'A', 'T', 'E', 'G', 'O', 'R', 'Y', ' ', ' '}, kOffCategory, 4, host::kTypeText, 0},
    {{'C', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' ', ' '}, kOffCount, 4, host::kTypeInt32, 0},
    {{'S', 'T', 'A', 'R', 'T', 'D', 'A', 'T', 'E', ' '}, kOffStartDate, 5, host::kTypeDate, 0},
};
constexpr uint16_t kTableFields = sizeof kFields / sizeof kFields[0];
static_assert(kOffStartDate + 5 == kRecordLength, "QXTREC record length");

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'R', 'E', 'C', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             2,
                             host::kTableStored,
                             1,
                             0};

// Key 0: CODE. Key 1: CATEGORY, CODE. Both unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0, 0, 2, 11, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kCategory, kCode}},
};

// SWACTV: 0 inactive, 1 active.
constexpr int16_t kActiveValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {static_cast<uint16_t>(kTextBase + 6),
                                     static_cast<uint16_t>(kTextBase + 6)};
constexpr tmpl::EditRecord kActiveList = {'L', 2, 0, kActiveValues, kActiveTexts};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                                    // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},                          // CODE
    {Label(kDescr), 0, 5, nullptr, nullptr, 0, 0},                         // DESCR
    {Label(kSwactv), 0, 6, nullptr, &kActiveList, 0, 0},                   // SWACTV
    {Label(kDateInac), 0, 7, nullptr, nullptr, 0, tmpl::kAttrStatic10},    // DATEINAC
    {Label(kDateLastMn), 0, 8, nullptr, nullptr, 0, tmpl::kAttrStatic10},  // DATELASTMN
    {Label(kLastMnBy), 0, 9, nullptr, nullptr, 0, tmpl::kAttrStatic10},    // LASTMNBY
    {Label(kAmount), 0, 10, nullptr, nullptr, 0, 0},                       // AMOUNT
    {Label(kCategory), 0, 11, nullptr, nullptr, 0, 0},                     // CATEGORY
    {Label(kCount), 0, 12, nullptr, nullptr, 0, 0},                        // COUNT
    {Label(kStartDate), 0, 13, nullptr, nullptr, 0, 0},                    // STARTDATE
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

host::Status PutText(tmpl::ViewInstance* v, int32_t field, const char* text) {
  return tmpl::genPut(v, field, text, static_cast<int32_t>(std::strlen(text)), false);
}

// The after-create hook: the predefined record, inserted in the create's
// transaction.
host::Status CreateDefaults(tmpl::ViewInstance* v) {
  tmpl::StampNewRecord(v);
  host::Status s = PutText(v, kCode, kDefaultCode);
  if (s == 0) s = PutText(v, kDescr, "Predefined record");
  if (s == 0) s = PutText(v, kCategory, "GEN");
  if (s == 0) s = tmpl::xxxInsert(v);
  if (s == 0 && host::sessionUser(v->hpib) == kFailUser) s = host::VIEW_REFUSED;
  return s;
}

}  // namespace

const tmpl::ViewDescriptor kView = {
    .viewId = "QX9940",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewStampOnUpdate,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 1,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = nullptr,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 0,
    .security = nullptr,
    .securityCount = 0,
    .hooks =
        {
            .initNonBlankFields = tmpl::StampNewRecord,
            .putEtc = tmpl::StampAfterPut,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = CreateDefaults,
        },
};

}  // namespace qxtrec
