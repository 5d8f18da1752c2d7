// The shared checks of report requests and definitions (request_checks.h).
#include "request_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "field_info.h"
#include "host/currency.h"
#include "host/link.h"
#include "host/message.h"
#include "init_verify.h"
#include "messages.h"

namespace tmpl {
namespace {

constexpr int kSegments = 10;

// QX0010's key and active switch.
constexpr int32_t kGroupKeyField = 1;
constexpr int32_t kGroupActiveField = 3;

// Copies the n bytes, cuts them at the first NUL, then strips trailing and leading blanks. For
// example, "US\0" gives "US", " EU" gives "EU", and three blanks give "", which the caller treats
// as blank.
std::string Trimmed(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// `a` fills the format's first %s and `b` its second. snprintf cuts the text at 511 characters.
// The message is posted at kSeverityError, and the answer is always VIEW_CHECK_FAILED.
host::Status Refuse(ViewInstance* v, const char* format, const char* a, const std::string& b = "") {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b.c_str());
  host::msgPostText(v->hpib, kSeverityError, text);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status CheckCurrencyCode(ViewInstance* v, const void* value, const char* label) {
  const std::string code = Trimmed(value, 3);
  // A blank code is refused before any database is touched.
  if (code.empty()) return Refuse(v, kLookupBlank, label);
  host::LinkId system = 0;
  host::Status s = host::lnkSystem(v->hpib, &system);
  // A failure to reach the system link is returned as is, with no message posted.
  if (host::isError(s)) return s;
  host::CurrencyRecord currency;
  s = host::currencyRead(system, code, &currency);
  // Only not-found becomes a refusal with a message. Every other status of currencyRead, success
  // included, is passed through.
  if (s == host::DB_NOT_FOUND) return Refuse(v, kLookupMissing, label, code);
  return s;
}

host::Status CheckCompanyGroup(ViewInstance* v, const CompanyGroupRule& rule, const void* value) {
  // The group rule applies only when SORTBY is kSortByCompany and SWCOYGRP is not 0. Any other
  // record accepts any value.
  if (RecordInt16(v, rule.sortByField) != kSortByCompany || RecordInt16(v, rule.swCoyGrpField) == 0)
    return host::VIEW_OK;
  const LookupSpec spec = {rule.groupsComposite,
                           kGroupKeyField,
                           12,
                           static_cast<const char*>(value),
                           "Company Group",
                           1,
                           1,
                           1,
                           0,
                           kGroupActiveField};
  if (VerifyLookup(v, spec)) return host::VIEW_OK;
  // When the lookup fails, an error it left in eValidation is answered as is. Otherwise the answer
  // is the plain check failure.
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

host::Status CheckSeparateSegments(ViewInstance* v, const SegmentSwitches& switches, int32_t field,
                                   const void* value) {
  int16_t wanted = 0;
  std::memcpy(&wanted, value, sizeof wanted);
  // 1 passes without looking at the other switches.
  if (wanted == 1) return host::VIEW_OK;
  if (wanted != 0) {
    ErrorNotInList(v, field, FieldPresentation(v, field));
    return host::VIEW_CHECK_FAILED;
  }
  // The field's own stored value does not count: only the other nine.
  int separate = 0;
  // Each other switch that is not 1 counts, whatever its value. With first 10 and stride 2, the
  // switches are fields 10, 12, …, 28. Three such switches give 3, which is under
  // kMaxSeparateSegments (4), so the check passes. Four give a refusal.
  for (int n = 0; n < kSegments; ++n) {
    const int32_t f = switches.first + switches.stride * n;
    if (f != field && RecordInt16(v, f) != 1) ++separate;
  }
  if (separate < kMaxSeparateSegments) return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError, kMsgTooManySeparate);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace tmpl
