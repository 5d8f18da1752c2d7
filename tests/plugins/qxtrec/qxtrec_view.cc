// The definition data of QX9940 (qxtrec_view.h).
#include "qxtrec_view.h"

#include <cstring>
#include <iterator>
#include <string>

#include "design/field_table.h"
#include "host/session.h"
#include "template/field_access.h"
#include "template/instance.h"
#include "template/records.h"
#include "template/stamps.h"

namespace qxtrec {
namespace {

using host::FieldEntry;
using host::TableSpec;

constexpr auto kFieldTable = [] {
  // CODE, the four audit fields from Audit() and nine more fields make the fourteen entries; their
  // order sets the offsets checked below.
  qxdesign::FieldTableBuilder<14> b;
  b.One("CODE", host::kTypeText, 8);
  b.Audit();
  b.One("DESCR", host::kTypeText, 30);
  b.One("SWACTV", host::kTypeInt16, 2);
  b.One("DATEINAC", host::kTypeDate, 5);
  b.One("DATELASTMN", host::kTypeDate, 5);
  b.One("LASTMNBY", host::kTypeText, 12);
  b.One("AMOUNT", host::kTypeDecimal, 10, 2);
  b.One("CATEGORY", host::kTypeText, 4);
  b.One("COUNT", host::kTypeInt32, 4);
  b.One("STARTDATE", host::kTypeDate, 5);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kTableFields = kFieldTable.size();
using qxdesign::FieldOffset;
// Each header offset must equal the builder's: CODE's 8 bytes put AUDTDATE at 8, the stamp ends at
// 32 where DESCR begins, and the later sizes step on to STARTDATE at 104; a size changed in only
// one place stops the build.
static_assert(FieldOffset(kFieldTable, "AUDTDATE") == kOffAudtDate &&
                  FieldOffset(kFieldTable, "AUDTTIME") == kOffAudtTime &&
                  FieldOffset(kFieldTable, "AUDTUSER") == kOffAudtUser &&
                  FieldOffset(kFieldTable, "AUDTORG") == kOffAudtOrg &&
                  FieldOffset(kFieldTable, "DESCR") == kOffDescr &&
                  FieldOffset(kFieldTable, "SWACTV") == kOffSwactv &&
                  FieldOffset(kFieldTable, "DATEINAC") == kOffDateInac &&
                  FieldOffset(kFieldTable, "DATELASTMN") == kOffDateLastMn &&
                  FieldOffset(kFieldTable, "LASTMNBY") == kOffLastMnBy &&
                  FieldOffset(kFieldTable, "AMOUNT") == kOffAmount &&
                  FieldOffset(kFieldTable, "CATEGORY") == kOffCategory &&
                  FieldOffset(kFieldTable, "COUNT") == kOffCount &&
                  FieldOffset(kFieldTable, "STARTDATE") == kOffStartDate,
              "QXTREC field places");
// STARTDATE is the last field, so 104 + 5 = 109 is the record length.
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

// There is one stored table, so every attribute below names table 0.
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
// The list holds the two SWACTV values, each shown with the text kTextBase + 6.
constexpr tmpl::EditRecord kActiveList = {'L', 2, 0, kActiveValues, kActiveTexts};

// Labels follow the two key texts 9942 and 9943: CODE gets 9944 and STARTDATE gets 9953.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// Table field indexes skip 1 to 4, the audit stamp, which has no view field; the three stamp
// fields carry kAttrStatic10.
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

// genPut gets the text's length from strlen, so the terminator is not passed.
host::Status PutText(tmpl::ViewInstance* v, int32_t field, const char* text) {
  return tmpl::genPut(v, field, text, static_cast<int32_t>(std::strlen(text)), false);
}

// The after-create hook: the predefined record, inserted in the create's
// transaction.
host::Status CreateDefaults(tmpl::ViewInstance* v) {
  // Stamping first fills the new record as the initNonBlankFields hook does, and the puts then
  // overwrite CODE, DESCR and CATEGORY.
  tmpl::StampNewRecord(v);
  host::Status s = PutText(v, kCode, kDefaultCode);
  // Each step runs only if the previous one returned exactly 0; the first nonzero status ends the
  // chain and is returned.
  if (s == 0) s = PutText(v, kDescr, "Predefined record");
  if (s == 0) s = PutText(v, kCategory, "GEN");
  if (s == 0) s = tmpl::xxxInsert(v);
  // The refusal comes after the insert has returned 0, so the record is already written in the
  // create's transaction when VIEW_REFUSED is answered.
  if (s == 0 && host::sessionUser(v->hpib) == kFailUser) s = host::VIEW_REFUSED;
  return s;
}

}  // namespace

// The stamp hooks cover new records and puts, kViewStampOnUpdate adds the update stamps, and
// CreateDefaults runs after a create.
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
