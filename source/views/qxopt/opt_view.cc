// The definition data and the one hook of QX0001 (opt_view.h).
#include "opt_view.h"

#include <cstring>
#include <iterator>
#include <string>

#include "design/mail_checks.h"
#include "design/rule_check.h"
#include "design/setup_view.h"
#include "host/mail_rules.h"
#include "template/init_verify.h"
#include "template/rights.h"

namespace qxopt {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;

// Each list pairs values with texts by position. For example, SWEMAIL 2 shows text 1224 and UNITS
// 2 shows 1226.
constexpr int16_t kNoYesValues[] = {0, 1};
constexpr uint16_t kNoYesTexts[] = {kTextNoYes, kTextNoYes + 1};
constexpr int16_t kSenderValues[] = {0, 1, 2};
constexpr uint16_t kSenderTexts[] = {kTextSender, kTextSender + 1, kTextSender + 2};
constexpr int16_t kUnitValues[] = {kUnitInches, kUnitCentimetres};
constexpr uint16_t kUnitTexts[] = {kTextUnits, kTextUnits + 1};
constexpr tmpl::EditRecord kNoYes = qxdesign::ListOf(kNoYesValues, kNoYesTexts);
constexpr tmpl::EditRecord kSender = qxdesign::ListOf(kSenderValues, kSenderTexts);
constexpr tmpl::EditRecord kUnitList = qxdesign::ListOf(kUnitValues, kUnitTexts);

// The ten view fields take 246 bytes (4 + 60 + 60 + 50 + 4 + 2 + 2 + 60 + 2 + 2). Audit therefore
// accounts for the other 24 bytes of the 270 and for 4 of the 14 stored fields. The throw makes
// any change that breaks this a compile error.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  b.One("OPTIONID", kTypeText, 4);
  b.Audit();
  // The e-mail settings are held to the rules runklv mails by
  // (design/mail_checks.h).
  b.One("EMAILHOST", kTypeText, 60);
  b.CheckLast(1, qxdesign::CheckMailServer, 0);
  b.One("EMAILUSER", kTypeText, 60);
  b.CheckLast(1, qxdesign::CheckMailUser, 0);
  // The SMTP password: sealed by the table layer, never stored in the clear.
  b.One("EMAILPSWD", kTypeText, 50, host::kFieldSecret);
  // 32 bits, so that every port (1 to 65535) is held; the port rule
  // refuses the rest.
  b.One("EMAILPORT", kTypeInt32, 4);
  b.CheckLast(1, qxdesign::CheckMailPort, 0);
  // optVerify reads this value together with EMAILUSER.
  b.One("EMAILSSL", kTypeInt16, 2, 0, &kNoYes);
  b.One("SWEMAIL", kTypeInt16, 2, 0, &kSender);
  b.One("EMAILADDR", kTypeText, 60);
  b.CheckLast(1, qxdesign::CheckMailSender, 0);
  b.One("USESMTP", kTypeInt16, 2, 0, &kNoYes);
  b.One("UNITS", kTypeInt16, 2, 0, &kUnitList);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXOPT layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXOPT", kStored, 1, 1);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<1>();  // OPTIONID, unique

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kOptionIdField}},
};

// View field 1 is stored field 0; 2..10 follow the audit stamp.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(1, kFieldCount), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"CS0001", 0x40, 0, 0},  // 0 company profile (on demand)
};

}  // namespace

// Writes the four characters "QX01" without their NUL, filling OPTIONID exactly. Every new record
// therefore carries the one key the table holds.
host::Status optInitRecord(tmpl::ViewInstance* v) {
  unsigned char* at = tmpl::FieldData(v, kOptionIdField, v->images);
  std::memcpy(at, kOptionId, 4);
  return host::VIEW_OK;
}

// EMAILUSER is read as rule text and checked with EMAILSSL by mailTlsFault. On an error, EMAILSSL
// alone is marked refused, pointing the user at the switch rather than the user name. Otherwise
// the record passes with VIEW_OK.
host::Status optVerify(tmpl::ViewInstance* v) {
  const std::string user =
      qxdesign::RuleFieldText(v, kEmailUser, tmpl::FieldData(v, kEmailUser, v->images));
  if (host::isError(
          qxdesign::RefuseByRule(v, host::mailTlsFault(user, tmpl::RecordInt16(v, kEmailSsl))))) {
    tmpl::MarkRefused(v, kEmailSsl);
    return host::VIEW_VERIFY_FAILED;
  }
  return host::VIEW_OK;
}

// Only two hooks are set: the new-record defaults and the record check.
const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0001",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .security = tmpl::kSetupSecurity,
    .hooks = {.initNonBlankFields = optInitRecord, .verifyEtc = optVerify},
    .postTraceName = "opt",
});

}  // namespace qxopt
