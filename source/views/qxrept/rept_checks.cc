// The field checks of QX0190 (rept_checks.h).
#include "rept_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/message.h"
#include "host/paper.h"
#include "host/text.h"
#include "qxrept_fields.h"
#include "template/init_verify.h"
#include "template/lookup_record.h"
#include "template/messages.h"
#include "template/rate_type_check.h"
#include "template/request_checks.h"

namespace qxrept {
namespace {

// Matches the 12-byte ROWSETID, COLSETID and DATASETID fields of the record.
constexpr int32_t kCodeLength = 12;   // row set, column set and data definition codes
constexpr int32_t kLookupKey = 1;     // key field of the looked-up views
constexpr int32_t kLookupActive = 3;  // their SWACTV

// Cuts the value at its first NUL, then strips trailing and leading spaces. For example, "  AB  "
// gives "AB", and a value of only spaces gives an empty string.
std::string Trimmed(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Builds one LookupSpec over key 1 of the composite, using its SWACTV field (3) for the active
// check. The required flag becomes 1 or 0.
host::Status Lookup(tmpl::ViewInstance* v, int32_t composite, const void* value, const char* name,
                    bool required) {
  const tmpl::LookupSpec spec = {
      composite, kLookupKey,       kCodeLength, static_cast<const char*>(value),
      name,      required ? 1 : 0, 1,           1,
      0,         kLookupActive};
  // On failure, an error status left in eValidation is passed through. Otherwise VIEW_CHECK_FAILED
  // is returned, so a failed lookup never returns VIEW_OK.
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status ReptCheckRowSet(tmpl::ViewInstance* v, int32_t, const void* value) {
  return Lookup(v, kRowSets, value, "Row Set Code", true);
}

host::Status ReptCheckColSet(tmpl::ViewInstance* v, int32_t, const void* value) {
  return Lookup(v, kColumnSets, value, "Column Set Code", true);
}

// This is the only one of the three code lookups with required set to false.
host::Status ReptCheckDataSet(tmpl::ViewInstance* v, int32_t, const void* value) {
  return Lookup(v, kDataSets, value, "Data Set Code", false);
}

// The width is 16 here because EMAILMSGID is a 16-byte field, unlike the 12-byte recipient codes.
host::Status ReptCheckEmailMessage(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kMessages, value, 16, "E-mail Message ID");
}

host::Status ReptCheckRecipient(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kRecipients, value, kCodeLength, "Recipient ID");
}

host::Status ReptCheckRecGroup(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kRecipientGroups, value, kCodeLength, "Recipient Group ID");
}

host::Status ReptCheckCurrency(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckCurrencyCode(v, value, "Currency Code");
}

host::Status ReptCheckRateType(tmpl::ViewInstance* v, int32_t, const void* value) {
  // The rate type is checked against the currency code currently in the record image, so it
  // depends on CURNCODE as already entered.
  const char* currency = reinterpret_cast<const char*>(tmpl::FieldData(v, kCurnCode, v->images));
  return tmpl::CheckRateType(v, {kRateTypes, kCurrencyTables}, static_cast<const char*>(value),
                             currency);
}

host::Status ReptCheckReportFile(tmpl::ViewInstance* v, int32_t, const void* value) {
  // RPTFILE is 255 bytes wide.
  constexpr size_t kWidth = 255;
  // The layout file rule depends on the current SWRPTFILE switch and PAGESIZE value, as well as on
  // the trimmed file name.
  const std::string fault = host::layoutFileFault(
      tmpl::RecordInt16(v, kSwRptFile), tmpl::RecordInt16(v, kPageSize), Trimmed(value, kWidth));
  if (fault.empty()) return host::VIEW_OK;
  // Any fault text is posted after the prefix "Invalid Input. ".
  host::msgPostText(v->hpib, tmpl::kSeverityError, "Invalid Input. " + fault);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxrept
