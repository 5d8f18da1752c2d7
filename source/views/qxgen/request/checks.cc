// The field checks of the QX0900 request (request/request.h).
#include "request/request.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "design/range_check.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_view.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/fiscal_check.h"
#include "host/link.h"
#include "host/master_rules.h"
#include "host/message.h"
#include "template/init_verify.h"
#include "template/instance.h"
#include "template/lookup_record.h"
#include "template/messages.h"
#include "template/rate_type_check.h"
#include "template/request_checks.h"

namespace qxgen {
namespace {

// The looked-up views' key and active switch.
constexpr int32_t kLookupKey = 1;
constexpr int32_t kLookupActive = 3;

// A required lookup of a 12-character code.
host::Status RequiredLookup(tmpl::ViewInstance* v, int32_t slot, const void* value,
                            const char* label) {
  const tmpl::LookupSpec spec = {
      slot, kLookupKey, 12, static_cast<const char*>(value), label, 1, 1, 1, 0, kLookupActive};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

host::Status Refuse(tmpl::ViewInstance* v, const char* text) {
  host::msgPostText(v->hpib, tmpl::kSeverityError, text);
  return host::VIEW_CHECK_FAILED;
}

// The blank fiscal year: when no sound year of the session company's
// calendar holds the session date the request was given no year, and the
// message says that, and why (a year there whose dates hold the day but
// that is no fiscal year), instead of blaming a blank field the user never
// typed. A year blanked while one holds the date is the field's fault.
host::Status RefuseBlankYear(tmpl::ViewInstance* v) {
  const int32_t today = host::sessionDate(v->hpib);
  std::string year;
  int16_t period = 0;
  const host::Status held = host::fiscalPeriodOfDate(v->wLinkNo, today, &year, &period);
  if (held == host::VIEW_OK) return Refuse(v, kMsgFiscalYearBlank);
  if (held != host::DB_NOT_FOUND) return held;
  std::string why;
  const host::Status f = host::fiscalYearFaultAt(v->wLinkNo, today, &why);
  if (host::isError(f) && f != host::DB_BAD_RECORD) return f;
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today / 10000, today / 100 % 100, today % 100);
  const bool broken = f == host::DB_BAD_RECORD && !why.empty();
  std::string text = std::string(kMsgInvalidInput) + " No fiscal year of company " +
                     State(v)->company.orgId + " holds the session date " + date;
  if (broken) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
  text += broken ? ": " + why : ".";
  return Refuse(v, text.c_str());
}

}  // namespace

host::Status GenCheckReptDefId(tmpl::ViewInstance* v, int32_t, const void* value) {
  if (tmpl::RecordInt16(v, kType) == kTypeGroup) return host::VIEW_OK;
  return RequiredLookup(v, QXREPT, value, "Statement Code");
}

host::Status GenCheckGroupId(tmpl::ViewInstance* v, int32_t, const void* value) {
  if (tmpl::RecordInt16(v, kType) == kTypeSpec) return host::VIEW_OK;
  return RequiredLookup(v, QXRPGH, value, "Report Group");
}

host::Status GenCheckFiscYr(tmpl::ViewInstance* v, int32_t, const void* value) {
  const char* year = static_cast<const char*>(value);
  if (tmpl::IsBlank(year, 4)) return RefuseBlankYear(v);
  bool exists = false;
  const host::Status s = host::fiscalYearExists(v->wLinkNo, std::string(year, 4), &exists);
  if (host::isError(s)) return s;
  if (exists) return host::VIEW_OK;
  char text[128];
  std::snprintf(text, sizeof text, kMsgFiscalYearMissing, std::string(year, 4).c_str());
  return Refuse(v, text);
}

host::Status GenCheckCurnCode(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckCurrencyCode(v, value, "Currency Code");
}

host::Status GenCheckRateType(tmpl::ViewInstance* v, int32_t, const void* value) {
  const char* currency = reinterpret_cast<const char*>(tmpl::FieldData(v, kCurnCode, v->images));
  return tmpl::CheckRateType(v, {kCS0004, kCS0005}, static_cast<const char*>(value), currency);
}

// True when the request's report currency is a currency of the system;
// a read that fails answers its status in *s.
bool ReportCurrencyExists(tmpl::ViewInstance* v, host::Status* s) {
  *s = host::VIEW_OK;
  const std::string code = RequestText(v, kCurnCode, 3);
  if (code.empty()) return false;
  host::LinkId system = 0;
  host::CurrencyRecord currency;
  const host::Status linked = host::lnkSystem(v->hpib, &system);
  const host::Status read =
      host::isError(linked) ? linked : host::currencyRead(system, code, &currency);
  if (read == host::VIEW_OK) return true;
  if (read != host::DB_NOT_FOUND) *s = read;
  return false;
}

host::Status GenCheckRateExch(tmpl::ViewInstance* v, int32_t, const void* value) {
  constexpr int kRateSize = 8;
  if (!host::decValid(value, kRateSize) || host::decSign(value, kRateSize) <= 0) {
    // A currency that does not exist has no rate: CURNCODE's check says
    // what is wrong, and the rate's words would blame the rate.
    host::Status s = host::VIEW_OK;
    if (!ReportCurrencyExists(v, &s)) return s;
    return Refuse(v, kMsgRateNotPositive);
  }
  if (v->pseudo997 == host::VIEW_WARNING) return host::VIEW_OK;

  // The spread of the rate the put hooks would look up for this request.
  int64_t rate = 0;
  if (host::isError(host::decToScaled64(value, kRateSize, &rate))) return host::VIEW_OK;
  int32_t date = 0;
  host::dateUnpack(tmpl::FieldData(v, kRateDate, v->images), &date);
  host::LinkId system = 0;
  host::RateRecord found;
  int result = host::kRateNone;
  host::RunningStatus s;
  if (!s.Ok(host::lnkSystem(v->hpib, &system)) ||
      !s.Ok(host::rateLookup(system, RequestText(v, kCurnCode, 3), RequestText(v, kRateType, 2),
                             State(v)->company.homeCurrency, date, &found, &result)))
    return s;
  if (result == host::kRateFound && host::rateOutsideSpread(rate, found))
    host::msgPostText(v->hpib, kSeverityWarning, kMsgRateOutsideSpread);
  return host::VIEW_OK;
}

host::Status GenCheckCoyGroup(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckCompanyGroup(v, {kSortBy, kSwCoyGrp, QXCOYH}, value);
}

host::Status GenCheckEmailMsgId(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kQX0030, value, 16, "Message ID");
}

host::Status GenCheckRecipient(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kQX0035, value, 12, "Recipient ID");
}

host::Status GenCheckRecGroup(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckActiveCode(v, kQX0040, value, 12, "Recipient Group ID");
}

host::Status GenCheckSegSwCon(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return tmpl::CheckSeparateSegments(v, {SegSwCon(1), SegSwCon(2) - SegSwCon(1)}, field, value);
}

// --- from/to ranges -----------------------------------------------------------------------

namespace {

// One from/to range of the request, named as the data definition's check
// names it.
struct RangeFields {
  std::string label, fromName, toName;
  int32_t from = 0, to = 0;
  int segment = 0;  // 1..10 for a segment's range, else 0
};

// The range `field` is an end of; false for another field.
bool RangeOf(int32_t field, RangeFields* out) {
  static const RangeFields kFixed[] = {
      {"Account", "ACCTFROM", "ACCTTO", kAcctFrom, kAcctTo},
      {"Account group", "GROUPFROM", "GROUPTO", kGroupFrom, kGroupTo},
      {"Account group sort code", "GRPSORTFR", "GRPSORTTO", kGrpSortFr, kGrpSortTo},
      {"Company", "COYFROM", "COYTO", kCoyFrom, kCoyTo},
  };
  for (const RangeFields& r : kFixed)
    if (field == r.from || field == r.to) {
      *out = r;
      return true;
    }
  for (int n = 1; n <= kSegments; ++n)
    if (field == SegFrom(n) || field == SegTo(n)) {
      const std::string k = std::to_string(n);
      *out = {"Segment " + k, "SEG" + k + "FROM", "SEG" + k + "TO", SegFrom(n), SegTo(n), n};
      return true;
    }
  return false;
}

std::string_view RecordText(tmpl::ViewInstance* v, int32_t n) {
  return std::string_view(reinterpret_cast<const char*>(tmpl::FieldData(v, n, v->images)),
                          tmpl::FieldDef(*v->desc, n).wLength);
}

// What is wrong with `value` of `field`, an end of range `r`: a segment
// value longer than its segment (an end of Z only is the open end, which
// any length leaves open), then, for the range's end, a start after it.
std::string RangeEndFault(tmpl::ViewInstance* v, const RangeFields& r, int32_t field,
                          std::string_view value) {
  if (r.segment > 0) {
    const int16_t length = tmpl::RecordInt16(v, SegLen(r.segment));
    std::string text(value);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    const bool open =
        field == r.to && !text.empty() && text.find_first_not_of('Z') == std::string::npos;
    if (length > 0 && !open) {
      const std::string fault =
          host::segmentValueFault(std::string(RecordText(v, SegId(r.segment))), text, length,
                                  field == r.from ? r.fromName : r.toName);
      if (!fault.empty()) return "Invalid input. " + fault + ".";
    }
  }
  if (field != r.to) return "";
  return qxdesign::RangeFault(r.label, r.fromName, r.toName, RecordText(v, r.from), value);
}

}  // namespace

host::Status GenCheckRange(tmpl::ViewInstance* v, int32_t field, const void* value) {
  RangeFields r;
  if (!RangeOf(field, &r)) return host::VIEW_OK;
  const std::string fault = RangeEndFault(
      v, r, field, std::string_view(static_cast<const char*>(value), RecordText(v, field).size()));
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxgen
