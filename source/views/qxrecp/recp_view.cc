// The definition data of QX0035 (recp_view.h).
#include "recp_view.h"

#include <iterator>

#include "design/mail_checks.h"
#include "design/setup_view.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxrecp {
namespace {

using host::kTypeText;

constexpr tmpl::EditRecord kRecpMask = qxdesign::MaskOf(kMaskRecpId);

// SetupRecordHead lays out RECPID with its mask, NAME, the active switch and the stamp fields.
// ADDRESS follows at 120 and ends at 170. The table has 11 stored fields but only 7 view fields.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::SetupRecordHead(b, "RECPID", 12, &kRecpMask, "NAME",
                            &qxdesign::SwitchList<kTextInactive>::kList);
  // Addresses separated by ';', each held to the rule runklv mails by.
  b.One("ADDRESS", kTypeText, 50);
  // Attaches the address check to ADDRESS, the field just added, so each ';'-separated address in
  // it is held to that check.
  b.CheckLast(1, qxdesign::CheckMailAddresses, 0);
  // The throw happens during constant evaluation, so a layout other than 11 fields in 170 bytes
  // stops the build.
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRECP layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXRECP", kStored, 1, 1);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<1>();  // RECPID, unique

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kRecpId}},
};

// View field 1 is stored field 0; 2..7 follow the audit stamp.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(1, kFieldCount), kBuilt, kTextBase + 3);

}  // namespace

// A plain view with no composites. Its hooks from template/stamps.h run when a new record is
// initialised and after each put.
const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0035",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs,
    .security = tmpl::kSetupSecurity,
    .hooks = {.initNonBlankFields = tmpl::StampNewRecord, .putEtc = tmpl::StampAfterPut},
    .postTraceName = "recp",
});

}  // namespace qxrecp
