// The definition data and the hooks of QX0030 (msg_view.h).
//
// Map: definition data; hooks (body, after put, default message, delete);
// the descriptor.
#include "msg_view.h"

#include <cstring>
#include <iterator>
#include <string>

#include "design/mail_checks.h"
#include "design/setup_view.h"
#include "host/date.h"
#include "host/message.h"
#include "host/session.h"
#include "template/field_access.h"
#include "template/init_verify.h"
#include "template/rights.h"
#include "template/stamps.h"
#include "template/table_layer.h"

namespace qxmsg {

// Written by msgCreateDefault through PutText, which pads it with spaces to kBodySize (2500).
// $USER_PHONE and $USER_NAME are left as written here. The paragraphs are split by CRLF pairs, and
// the test holds the text to fitting kBodySize with no NUL inside.
const char kDefaultBody[] =
    "To view and print the attached financial statement, double-click on the statement icon, "
    "and then choose File, Print when the statement is displayed. To save the statement, copy "
    "it from this e-mail to another folder on your computer.\r\n\r\n"
    "If you have any questions regarding this statement, please contact me at $USER_PHONE.\r\n"
    "\r\n"
    "Note: You require Adobe Acrobat Reader to view this attachment. The reader is available "
    "free of charge from the web site of its maker.\r\n\r\n"
    "Regards,\r\n\r\n"
    "$USER_NAME";

namespace {

using host::kTypeText;

// The severity msgCheckDelete posts kMsgKeepDefault with when it refuses a delete.
constexpr int kSeverityError = 3;
// The before-delete hook's answer that stops a delete.
constexpr host::Status kDeleteRefused = 2;

// The edit mask of MSGID, built from text kMaskMsgId and handed to SetupRecordHead below.
constexpr tmpl::EditRecord kMsgMask = qxdesign::MaskOf(kMaskMsgId);

// The parts start without the enabled attribute: clients use BODY.
constexpr uint32_t kNotEnabled = tmpl::kAttrEnabled;

// Lays out the stored record at compile time in the order of the view fields. kStored is
// constexpr, so the throw turns any mismatch into a compile error. A changed field size must
// change kStoredFields (21) or kRecordLength (2874) with it.
constexpr auto BuildStored() {
  qxdesign::FieldTableBuilder<kStoredFields> b;
  qxdesign::SetupRecordHead(b, "MSGID", 16, &kMsgMask, "TEXTDESC",
                            &qxdesign::SwitchList<kTextInactive>::kList);
  b.One("SUBJECT", kTypeText, kPartSize);
  b.CheckLast(1, qxdesign::CheckMailSubject, 0);  // no line break: it is a header
  // BODY1..BODY10 are kPartCount fields of kPartSize each, numbered from 1. SUBJECT sits at 124,
  // so BODY1 starts at 374 and BODY10 at 374 + 9 × 250 = 2624, ending at 2874, the record length.
  b.Family("BODY", 1, kPartCount, kTypeText, kPartSize, 0, nullptr, kNotEnabled);
  if (b.count != kStoredFields || b.offset != kRecordLength) throw "QXMSG layout";
  return b;
}
constexpr auto kStored = BuildStored();
constexpr auto kStoredEntries = kStored.Entries();

// The calculated table holds only BODY, 2500 bytes at offset 0, with the same compile-time check
// as the stored layout.
constexpr auto BuildCalculated() {
  qxdesign::FieldTableBuilder<1> b;
  b.One("BODY", kTypeText, kBodySize);
  if (b.count != 1 || b.offset != kBodySize) throw "calculated layout";
  return b;
}
constexpr auto kCalc = BuildCalculated();
constexpr auto kCalcEntries = kCalc.Entries();

// The test reads the name back padded to eight characters ("QXMSG   ") with record length 2874.
constexpr host::TableSpec kSpec = qxdesign::StoredTableSpec("QXMSG", kStored, 1, 1);
constexpr host::TableSpec kCalcSpec = qxdesign::CalcTableSpec(kCalc);
constexpr auto kKeySpec = qxdesign::FirstFieldsKeySpec<1>();  // MSGID, unique

// Table 0 is the stored record, keyed on MSGID. Table 1 holds the calculated BODY and has no key.
constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kCalcSpec, kCalcEntries.data(), nullptr, 0},
};

// Key 0 is labelled with text kTextBase + 2 (1802) and has the single field MSGID.
constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kMsgId}},
};

// View field 1 is stored field 0; 2..17 follow the audit stamp; 18 the
// calculated BODY.
constexpr const qxdesign::BuiltField* kBuilt[] = {kStored.fields.data(), kCalc.fields.data()};
// The places end at kBody10 (17), the last stored view field, while kFieldCount is 18. Field
// labels start at text kTextBase + 3 (1803).
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(
    qxdesign::SetupPlaces<kFieldCount>(1, kBody10), kBuilt, kTextBase + 3);

// genPut gets exactly size bytes. The text is padded with spaces, or cut to fit. For example,
// "DEFAULT" becomes 7 letters and 9 spaces for the 16-byte MSGID.
host::Status PutText(tmpl::ViewInstance* v, int32_t field, const char* text, size_t size) {
  std::string value(text);
  value.resize(size, ' ');
  return tmpl::genPut(v, field, value.data(), static_cast<int32_t>(size), true);
}

}  // namespace

// --- hooks -------------------------------------------------------------------------

host::Status msgCalcBody(tmpl::ViewInstance* v) {
  // Part i is copied to offset i × 250 of BODY. For example, BODY3 (field 10) fills bytes
  // 500..749. All ten parts are copied on each call, whatever changed.
  unsigned char* body = tmpl::FieldData(v, kBody, v->images);
  for (int32_t i = 0; i < kPartCount; ++i)
    std::memcpy(body + i * kPartSize, tmpl::FieldData(v, kBody1 + i, v->images), kPartSize);
  return host::VIEW_OK;
}

host::Status msgAfterPut(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  // A put that changed nothing returns before any copying or stamping, so its dates stay as they
  // are.
  if (!v->call.valueChanged) return host::VIEW_OK;
  // Keeping both directions means BODY and the parts always read the same. A BODY put rewrites all
  // ten parts.
  if (field == kBody) {
    const unsigned char* body = tmpl::FieldData(v, kBody, v->images);
    for (int32_t i = 0; i < kPartCount; ++i)
      std::memcpy(tmpl::FieldData(v, kBody1 + i, v->images), body + i * kPartSize, kPartSize);
  } else if (field >= kBody1 && field <= kBody10) {
    msgCalcBody(v);
  }
  // The dates only: a message keeps the user who last maintained it
  // (LASTMNBY is set when the record is made, never by a put).
  const int32_t today = host::sessionDate(v->hpib);
  // SWACTV is read through memcpy into an int16. DATEINAC is stamped only when the new value is 0,
  // and a return to 1 leaves the old DATEINAC in place.
  if (field == kSwactv) {
    int16_t active = 1;
    std::memcpy(&active, tmpl::FieldData(v, kSwactv, v->images), sizeof active);
    if (active == 0) host::datePack(tmpl::FieldData(v, kDateInac, v->images), today);
  }
  // Stamped on every changing put of any field, body parts included.
  host::datePack(tmpl::FieldData(v, kDateLastMn, v->images), today);
  return host::VIEW_OK;
}

// Each step runs only while no error has come back, and the first error is returned as it is. The
// order matters: the body is initialised, the fields are put, the record is verified, and only
// then inserted. Any non-error status ends as VIEW_OK.
host::Status msgCreateDefault(tmpl::ViewInstance* v) {
  host::Status s = tmpl::InitBody(v);
  if (!host::isError(s)) s = PutText(v, kMsgId, kDefaultId, 16);
  if (!host::isError(s)) s = PutText(v, kTextDesc, kDefaultDesc, 60);
  if (!host::isError(s)) s = PutText(v, kSubject, kDefaultSubject, kPartSize);
  if (!host::isError(s)) s = PutText(v, kBody, kDefaultBody, kBodySize);
  if (!host::isError(s)) s = tmpl::xxxVerify(v, 1);
  if (!host::isError(s)) s = tmpl::fileInsert(v);
  return host::isError(s) ? s : host::VIEW_OK;
}

// Reads the 16 bytes of MSGID and drops trailing spaces and NULs before comparing. So "DEFAULT"
// padded with spaces is refused, but "Default" is not, since the comparison is exact.
host::Status msgCheckDelete(tmpl::ViewInstance* v) {
  std::string id(reinterpret_cast<const char*>(tmpl::FieldData(v, kMsgId, v->images)), 16);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  if (id != kDefaultId) return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, kMsgKeepDefault);
  return kDeleteRefused;
}

// --- the descriptor ----------------------------------------------------------------

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0030",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kPlain,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites,
    .tables = kTables,
    .keys = kKeys,
    .attrs = kAttrs,
    .security = tmpl::kSetupSecurity,
    .hooks = {.initNonBlankFields = tmpl::StampNewRecord,
              .putEtc = msgAfterPut,
              .afterCreate = msgCreateDefault,
              .calcFields = msgCalcBody,
              .beforeDelete = msgCheckDelete},
    .postTraceName = "msg",
});

}  // namespace qxmsg
