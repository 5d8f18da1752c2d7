// The definition of the detail test view QX9981 (qxtdtl_view.h).
#include "qxtdtl_view.h"

#include <iterator>

#include "design/field_table.h"

#include "template/rights.h"

namespace qxtdtl {
namespace {

using host::FieldEntry;
using host::TableSpec;

// Table indexes: HDRID 0, SEQNO 1, the stamp 2 to 5, LINEID 6, AMOUNT 7, NOTE 8; kKeySpec and
// kAttrs rely on these.
constexpr auto kFieldTable = [] {
  qxdesign::FieldTableBuilder<9> b;
  b.One("HDRID", host::kTypeText, 12);
  b.One("SEQNO", host::kTypeInt32, 4);
  b.Audit();
  b.One("LINEID", host::kTypeText, 8);
  b.One("AMOUNT", host::kTypeInt32, 4);
  b.One("NOTE", host::kTypeText, 20);
  return b.Entries();
}();
constexpr const FieldEntry* kFields = kFieldTable.data();
constexpr uint16_t kTableFields = kFieldTable.size();
using qxdesign::FieldOffset;
// Ties the builder's computed offsets to the kOff constants in the header, so resizing a field
// breaks the build instead of moving data. For example, a 12-byte HDRID puts SEQNO at 12 and the
// stamp at 16.
static_assert(FieldOffset(kFieldTable, "SEQNO") == kOffSeqno &&
                  FieldOffset(kFieldTable, "AUDTDATE") == kOffAudtDate &&
                  FieldOffset(kFieldTable, "AUDTTIME") == kOffAudtTime &&
                  FieldOffset(kFieldTable, "AUDTUSER") == kOffAudtUser &&
                  FieldOffset(kFieldTable, "AUDTORG") == kOffAudtOrg &&
                  FieldOffset(kFieldTable, "LINEID") == kOffLineId &&
                  FieldOffset(kFieldTable, "AMOUNT") == kOffAmount &&
                  FieldOffset(kFieldTable, "NOTE") == kOffNote,
              "QXTDTL field places");
// NOTE at 52 plus its 20 bytes ends the record at 72.
static_assert(kOffNote + 20 == kRecordLength, "QXTDTL record length");

// The table name is padded with spaces to eight characters.
constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'D', 'T', 'L', ' ', ' '},
                             kRecordLength,
                             kTableFields,
                             2,
                             host::kTableStored,
                             2,
                             0};

// Key 0: HDRID, SEQNO; key 1: HDRID, LINEID. Both unique.
constexpr uint16_t kKeySpec[] = {0, 2, 0, 1, 0, 2, 0, 6};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

// These segments are view field numbers, (1, 2) and (1, 3), while kKeySpec names the same fields
// by table index, (0, 1) and (0, 6). The key names take 9922 and 9923.
constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 2, {kHdrId, kSeqno}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kHdrId, kLineId}},
};

// Starts one later than in the other test views because two key names use kTextBase + 2 and + 3,
// so HDRID is 9924 and NOTE 9928.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

// The third values are table indexes; LINEID jumps to 6, past the stamp.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},  // sentinel
    {Label(kHdrId), 0, 0, nullptr, nullptr, 0, 0},
    {Label(kSeqno), 0, 1, nullptr, nullptr, 0, 0},
    {Label(kLineId), 0, 6, nullptr, nullptr, 0, 0},
    {Label(kAmount), 0, 7, nullptr, nullptr, 0, 0},
    {Label(kNote), 0, 8, nullptr, nullptr, 0, 0},
};

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX9980", 0, 0, 0},  // 0 header
};

}  // namespace

static_assert(std::size(kComposites) == 1 + 0 + 0 + 0, "every composite is in one category");

// Detail layer with one header composite, matching the single entry in kComposites.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9981",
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
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 1,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = 0,
    .security = tmpl::kDesignerSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = nullptr,
            .processEtc = tmpl::NoHook,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = tmpl::NoHook,
            .afterCreate = tmpl::NoHook,
        },
};

}  // namespace qxtdtl
