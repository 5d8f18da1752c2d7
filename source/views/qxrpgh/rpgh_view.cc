// The definition data and the hooks of QX0020 (rpgh_view.h).
//
// Map: definition data; field checks; calculated descriptions; new record,
// after put and record check; the descriptor.
#include "rpgh_view.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "design/mail_checks.h"
#include "design/setup_view.h"
#include "host/message.h"
#include "host/text.h"
#include "rpgh_rules.h"
#include "template/init_verify.h"
#include "template/lookup_record.h"
#include "template/rights.h"
#include "template/stamps.h"
#include "template/viewcalls.h"

namespace qxrpgh {
namespace {

using host::kTypeInt16;
using host::kTypeText;

// This is the severity of each posted delivery message; the header documents it as 3.
constexpr int kSeverityError = 3;
constexpr int32_t kLookupDesc = 2;  // the looked-up views' name or description

// The value and text arrays pair up by position, and the header's text numbers follow the same
// order. For example, kTextMethod + 4 is the text of DELMETHOD 4. Each text array therefore needs
// exactly as many entries as its value array. kActive, kNoYes and kEType share the values 0 and 1.
constexpr int16_t kNoYesValues[] = {0, 1};
constexpr uint16_t kActiveTexts[] = {kTextInactive, kTextInactive + 1};
constexpr uint16_t kNoYesTexts[] = {kTextNoYes, kTextNoYes + 1};
constexpr uint16_t kETypeTexts[] = {kTextEType, kTextEType + 1};
constexpr int16_t kFiveValues[] = {0, 1, 2, 3, 4};
constexpr uint16_t kMethodTexts[] = {kTextMethod, kTextMethod + 1, kTextMethod + 2, kTextMethod + 3,
                                     kTextMethod + 4};
constexpr uint16_t kFormatTexts[] = {kTextFormat, kTextFormat + 1, kTextFormat + 2, kTextFormat + 3,
                                     kTextFormat + 4};
constexpr int16_t kWebValues[] = {0, 1, 2};
constexpr uint16_t kWebTexts[] = {kTextWeb, kTextWeb + 1, kTextWeb + 2};

// These edit records are namespace-scope constants, so the addresses that BuildStored passes to
// the builder stay valid for the whole program.
constexpr tmpl::EditRecord kActive = qxdesign::ListOf(kNoYesValues, kActiveTexts);
constexpr tmpl::EditRecord kNoYes = qxdesign::ListOf(kNoYesValues, kNoYesTexts);
constexpr tmpl::EditRecord kEType = qxdesign::ListOf(kNoYesValues, kETypeTexts);
constexpr tmpl::EditRecord kMethod = qxdesign::ListOf(kFiveValues, kMethodTexts);
constexpr tmpl::EditRecord kFormatList = qxdesign::ListOf(kFiveValues, kFormatTexts);
constexpr tmpl::EditRecord kWeb = qxdesign::ListOf(kWebValues, kWebTexts);
constexpr tmpl::EditRecord kGroupMask = qxdesign::MaskOf(kMaskGroupId);
constexpr tmpl::EditRecord kRecipientMask = qxdesign::MaskOf(kMaskRecipient);
constexpr tmpl::EditRecord kRecGroupMask = qxdesign::MaskOf(kMaskRecGroup);
constexpr tmpl::EditRecord kMsgMask = qxdesign::MaskOf(kMaskMsgId);

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;

// SetupRecordHead lays down GROUPID with its mask, DESC and the active-switch list. The remaining
// fields follow in view order. Each CheckLast call comes right after the field whose check it
// names: the FILENAME pattern, RECIPIENT, RECGROUP and EMAILMSGID.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::SetupRecordHead(b, "GROUPID", 12, &kGroupMask, "DESC", &kActive);
  b.One("DELMETHOD", kTypeInt16, 2, 0, &kMethod);
  b.One("FORMAT", kTypeInt16, 2, 0, &kFormatList);
  b.One("SWSINGLE", kTypeInt16, 2, 0, &kNoYes);
  b.One("FILENAME", kTypeText, 120);
  b.CheckLast(1, qxdesign::CheckFileNamePattern, 0);
  b.One("PRINTDIR", kTypeText, 255);
  b.One("SWETYPE", kTypeInt16, 2, 0, &kEType);
  b.One("RECIPIENT", kTypeText, 12, 0, &kRecipientMask);
  b.CheckLast(1, RpghCheckRecipient, 0);
  b.One("RECGROUP", kTypeText, 12, 0, &kRecGroupMask);
  b.CheckLast(1, RpghCheckRecGroup, 0);
  b.One("EMAILMSGID", kTypeText, 16, 0, &kMsgMask);
  b.CheckLast(1, RpghCheckMessage, 0);
  b.One("NOCOPIES", kTypeInt16, 2);
  b.One("COLLATE", kTypeInt16, 2, 0, &kNoYes);
  b.One("WEBMETHOD", kTypeInt16, 2, 0, &kWeb);
  b.One("SWCONTENTS", kTypeInt16, 2, 0, &kNoYes);
  // BuildStored is evaluated in a constant expression. A count or record length that drifts from
  // the header's constants therefore reaches the throw and stops compilation; it never fails at
  // run time.
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXRPGH layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// There are three 60-byte texts: 3 × 60 = 180, kCalcRecordLength. Describe copies exactly 60 bytes
// into each, so changing a size here means changing it there too.
constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<kCalcFields> b;
  b.One("RECPNAME", kTypeText, 60, 0, nullptr, kFlag10);
  b.One("RECGRPDESC", kTypeText, 60, 0, nullptr, kFlag10);
  b.One("MSGDESC", kTypeText, 60, 0, nullptr, kFlag10);
  if (b.count != kCalcFields || b.offset != kCalcRecordLength) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXRPGH", kStored, 1, 1);
constexpr host::TableSpec kCalcSpec = qxdesign::CalcTableSpec(kCalc);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<1>();  // GROUPID, unique

// Table 0 is the stored record with GROUPID as its key. Table 1 holds the calculated fields and
// has no key.
constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kGroupId}},
};

// View field 1 is stored field 0; 2..19 follow the audit stamp; 20..22
// the calculated fields.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(1, kSwContents), kBuilt, kTextBase + 3);

constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0021", 0, 0, 0},     // 0 the group's report lines (detail)
    {"QX0040", 0x40, 0, 0},  // 1 recipient groups
    {"QX0030", 0x40, 0, 0},  // 2 e-mail messages
    {"QX0035", 0x40, 0, 0},  // 3 recipients
};
// A composite's index in this list is the Composite value the lookups use; for example,
// kRecipients = 3 is QX0035. The assertion stops the list and the enum from drifting apart.
static_assert(std::size(kComposites) == kCompositeCount, "composite list");

// memcpy reads the field whatever its alignment in the record image. It reads the image the view
// currently holds, so the checks see values that have been put but not yet stored.
int16_t Int16(tmpl::ViewInstance* v, int32_t n) {
  int16_t value = 0;
  std::memcpy(&value, tmpl::FieldData(v, n, v->images), sizeof value);
  return value;
}

// The whole wLength is copied and trailing spaces and NULs are dropped. A padded "SETS" in the
// 120-byte FILENAME comes back as "SETS", and an all-blank field comes back as "", which
// CheckGroupDelivery's Blank then sees as blank.
std::string Text(tmpl::ViewInstance* v, int32_t n) {
  const host::FieldEntry& f = tmpl::FieldDef(*v->desc, n);
  std::string s(reinterpret_cast<const char*>(tmpl::FieldData(v, n, v->images)), f.wLength);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// One description: cleared, then field 2 of the record `code` names. A
// lookup that fails leaves the description blank.
void Describe(tmpl::ViewInstance* v, int32_t composite, int32_t codeField, int32_t descField) {
  // One copy entry moves kLookupDesc of the looked-up record into descField, 60 bytes. The
  // lookup's status is dropped here, so one failure does not keep the other descriptions from
  // being tried.
  const tmpl::LookupCopy copy = {kLookupDesc, descField, 60};
  (void)tmpl::CopyFromLookup(v, composite, codeField, &copy, 1, descField, descField);
}

}  // namespace

// --- field checks ------------------------------------------------------------------

host::Status RpghCheckRecipient(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // RECIPIENT is looked up only while SWETYPE is 0. SWETYPE must therefore be put before RECIPIENT
  // for the check to apply; with SWETYPE 1, even an inactive recipient is accepted.
  if (Int16(v, kSwEType) != 0) return host::VIEW_OK;
  return tmpl::CheckActiveCode(v, kRecipients, value, tmpl::FieldDef(*v->desc, field).wLength,
                               "Recipient ID");
}

host::Status RpghCheckRecGroup(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // RECGROUP is checked only while SWETYPE is exactly 1, the mirror of the recipient check.
  if (Int16(v, kSwEType) != 1) return host::VIEW_OK;
  return tmpl::CheckActiveCode(v, kRecipientGroups, value, tmpl::FieldDef(*v->desc, field).wLength,
                               "Recipient Group ID");
}

host::Status RpghCheckMessage(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // The label becomes part of the refusal, for example "Invalid input. E-mail Message ID NOSUCH
  // does not exist."
  return tmpl::CheckActiveCode(v, kMessages, value, tmpl::FieldDef(*v->desc, field).wLength,
                               "E-mail Message ID");
}

// --- calculated descriptions -------------------------------------------------------

host::Status rpghCalcDescriptions(tmpl::ViewInstance* v) {
  // A lookup that cannot answer leaves its description blank; the read
  // that ran the calculation goes on.
  const host::Status kept = v->call.eValidation;
  Describe(v, kRecipients, kRecipient, kRecpName);
  Describe(v, kRecipientGroups, kRecGroup, kRecGrpDesc);
  Describe(v, kMessages, kEmailMsgId, kMsgDesc);
  // eValidation is restored only after all three lookups. A failure in any of them therefore
  // leaves the caller's validation state as it was when the hook was entered.
  v->call.eValidation = kept;
  return host::VIEW_OK;
}

// --- new record, after put, record check -------------------------------------------

host::Status rpghInitRecord(tmpl::ViewInstance* v) {
  // The stamps are set first, then the defaults, so a new group starts with one printed copy.
  tmpl::StampNewRecord(v);
  const int16_t copies = 1;
  std::memcpy(tmpl::FieldData(v, kNoCopies, v->images), &copies, sizeof copies);
  // FILENAME is filled with spaces across its 120 bytes, which must match its stored size, before
  // the pattern is copied in without its terminator. The 28-character pattern is followed by 92
  // spaces, the same padding any other text value has.
  unsigned char* name = tmpl::FieldData(v, kFileName, v->images);
  std::memset(name, ' ', 120);
  std::memcpy(name, kDefaultFileName, sizeof kDefaultFileName - 1);
  return host::VIEW_OK;
}

host::Status rpghAfterPut(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size) {
  // A put that leaves the value unchanged returns here, before both the description lookups and
  // StampAfterPut.
  if (!v->call.valueChanged) return host::VIEW_OK;
  // Only the three code fields trigger the lookups. Their status is not needed, since
  // rpghCalcDescriptions always answers VIEW_OK.
  if (field == kRecipient || field == kRecGroup || field == kEmailMsgId) rpghCalcDescriptions(v);
  return tmpl::StampAfterPut(v, field, value, size);
}

// The delivery fields are read from the current image into a GroupDelivery. The rule itself lives
// in CheckGroupDelivery, which needs no view call.
host::Status rpghVerify(tmpl::ViewInstance* v) {
  GroupDelivery d;
  d.method = Int16(v, kDelMethod);
  d.format = Int16(v, kFormat);
  d.single = Int16(v, kSwSingle);
  d.fileName = Text(v, kFileName);
  d.folder = Text(v, kPrintDir);
  d.emailMessage = Text(v, kEmailMsgId);
  d.recipientKind = Int16(v, kSwEType);
  d.recipient = Text(v, kRecipient);
  d.recipientGroup = Text(v, kRecGroup);
  // Each fault is about one delivery field's value: marked, so that a
  // stored record the check refuses is named by that field.
  static constexpr std::pair<int32_t, int32_t> kFieldOf[] = {
      {kMsgFileNameBlank, kFileName},       {kMsgFolderBlank, kPrintDir},
      {kMsgEmailMessageBlank, kEmailMsgId}, {kMsgRecipientBlank, kRecipient},
      {kMsgRecipientGroupBlank, kRecGroup},
  };
  // Messages are posted in CheckGroupDelivery's order, and each one marks its field. For example,
  // method 4 with SWSINGLE 1 and blank FILENAME, EMAILMSGID and RECIPIENT posts three messages and
  // marks FILENAME, EMAILMSGID and RECIPIENT.
  const std::vector<int32_t> failed = CheckGroupDelivery(d);
  for (int32_t m : failed) {
    host::msgPost(v->hpib, host::kAppQX, m, kSeverityError, nullptr);
    for (const auto& [message, field] : kFieldOf)
      if (message == m) tmpl::MarkRefused(v, field);
  }
  // A refused record answers VIEW_VERIFY_FAILED, never a field-check status, which is how a client
  // tells a refused record from a refused value.
  return failed.empty() ? host::VIEW_OK : host::VIEW_VERIFY_FAILED;
}

// --- the descriptor ----------------------------------------------------------------

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0020",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kHeaderLines,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .detailComposites = 1,
    .security = tmpl::kSetupSecurity,
    .hooks = {.initNonBlankFields = rpghInitRecord,
              .putEtc = rpghAfterPut,
              .verifyEtc = rpghVerify,
              .calcFields = rpghCalcDescriptions},
    .postTraceName = "rpgh",
});

}  // namespace qxrpgh
