// The field checks and calculated fields of QX0011 (coyd_hooks.h).
//
// Map: helpers; ORGID check; RATETYPE check; calculated fields; put hook.
#include "coyd_hooks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/link.h"
#include "host/message.h"
#include "qxcoyd_fields.h"
#include "template/composites.h"
#include "template/init_verify.h"
#include "template/lookup_record.h"
#include "template/rate_type_check.h"
#include "template/viewcalls.h"

namespace qxcoyd {
namespace {

constexpr int kSeverityError = 3;

// Field numbers of the host views, as clients number them.
constexpr int32_t kOrgIdField = 0;    // AS0020: ORGID (fields from 0)
constexpr int32_t kOrgNameField = 1;  // AS0020: ORGDESC
constexpr int32_t kOrgTypeField = 2;  // AS0020: 0 the system database
constexpr int32_t kProfileOrg = 1;    // CS0001: ORGID
constexpr int32_t kProfilePeriods = 19;
constexpr int32_t kProfileQ4 = 20;
constexpr int32_t kProfileHome = 21;
constexpr int32_t kCalendarStart = 5;  // CS0002: start of the fiscal year

std::string Text(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string FieldText(tmpl::ViewInstance* v, int32_t n, size_t width) {
  return Text(tmpl::FieldData(v, n, v->images), width);
}

// Posts `format` (at most two %s) with its arguments, severity 3.
host::Status Refuse(tmpl::ViewInstance* v, const char* format, const std::string& a = "",
                    const std::string& b = "") {
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  host::msgPostText(v->hpib, kSeverityError, text);
  return host::VIEW_CHECK_FAILED;
}

// Opens lookup c (on demand) and puts `code` into its field `field`.
host::Status PutLookup(tmpl::ViewInstance* v, int32_t c, int32_t field, const char* code,
                       int32_t size, bool verify) {
  host::Status s = tmpl::OpenComposite(v, c);
  if (host::isError(s)) return s;
  return tmpl::viewExtendedPut(v->composites[c], field, code, size, verify);
}

// Whether the key put into lookup c names a record: 1 found and read, 0
// missing, or an error status below 0 mapped by the caller.
host::Status ReadIfExists(const tmpl::CompositeSlot& slot, bool* found) {
  int32_t exists = 0;
  host::Status s = tmpl::viewExtendedExists(slot, &exists);
  if (host::isError(s)) return s;
  *found = exists != 0;
  if (!*found) return host::VIEW_OK;
  return tmpl::viewExtendedRead(slot);
}

}  // namespace

// --- ORGID ---------------------------------------------------------------------------

host::Status CoydCheckOrgId(tmpl::ViewInstance* v, int32_t, const void* value) {
  const char* code = static_cast<const char*>(value);
  // Step 1 and 2: an existing system database is refused by its type.
  host::Status s = PutLookup(v, kOrganisations, kOrgIdField, code, 6, false);
  if (host::isError(s)) return s;
  bool found = false;
  s = ReadIfExists(v->composites[kOrganisations], &found);
  if (host::isError(s)) return s;
  if (found) {
    int16_t type = 1;
    s = tmpl::viewExtendedGet(v->composites[kOrganisations], kOrgTypeField, &type, sizeof type);
    if (host::isError(s)) return s;
    if (type == 0) return Refuse(v, kMsgSystemDatabase);
  }
  // Step 3: the shared lookup check.
  const tmpl::LookupSpec spec = {kOrganisations, kOrgIdField, 6, code, "Company ID", 1, 1, 0, 0, 0};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

// --- RATETYPE ------------------------------------------------------------------------

host::Status CoydCheckRateType(tmpl::ViewInstance* v, int32_t, const void* value) {
  if (FieldText(v, kOrgId, 6).empty()) return host::VIEW_OK;
  // The member's amounts are in its home currency.
  const char* member = reinterpret_cast<const char*>(tmpl::FieldData(v, kHomeCur, v->images));
  return tmpl::CheckRateType(v, {kRateTypes, kCurrencyTables}, static_cast<const char*>(value),
                             member);
}

// --- calculated fields ---------------------------------------------------------------

namespace {

// DESC from the organisations view; whether it holds `org`. The code is
// looked up as stored, not checked (template/lookup_record.h): one that
// names no organisation leaves DESC blank and posts nothing.
bool CalcName(tmpl::ViewInstance* v, const char* org) {
  if (host::isError(PutLookup(v, kOrganisations, kOrgIdField, org, 6, false))) return false;
  bool found = false;
  const tmpl::CompositeSlot& slot = v->composites[kOrganisations];
  if (host::isError(ReadIfExists(slot, &found)) || !found) return false;
  char name[60];
  if (!host::isError(tmpl::viewExtendedGet(slot, kOrgNameField, name, sizeof name)))
    std::memcpy(tmpl::FieldData(v, kDesc, v->images), name, sizeof name);
  return true;
}

// Opens an instance of composite c's plug-in on `link` into *slot.
host::Status OpenOn(tmpl::ViewInstance* v, int32_t c, uint16_t link, tmpl::CompositeSlot* slot) {
  host::Status s = tmpl::LoadOneView(v, c);
  if (host::isError(s)) return s;
  *slot = {v->composites[c].rvh, nullptr};
  return tmpl::viewExtendedOpen(slot, v->hpib, link);
}

// HOMECUR, PERDFSC and QTR4PERD from the member's company profile.
void CalcProfile(tmpl::ViewInstance* v, uint16_t link, const char* org) {
  tmpl::CompositeSlot slot{};
  if (host::isError(OpenOn(v, kProfile, link, &slot))) return;
  bool found = false;
  if (!host::isError(tmpl::viewExtendedPut(slot, kProfileOrg, org, 6, true)) &&
      !host::isError(ReadIfExists(slot, &found)) && found) {
    char home[3];
    int16_t periods = 0, q4 = 0;
    if (!host::isError(tmpl::viewExtendedGet(slot, kProfileHome, home, sizeof home)) &&
        !host::isError(tmpl::viewExtendedGet(slot, kProfilePeriods, &periods, sizeof periods)) &&
        !host::isError(tmpl::viewExtendedGet(slot, kProfileQ4, &q4, sizeof q4))) {
      std::memcpy(tmpl::FieldData(v, kHomeCur, v->images), home, sizeof home);
      std::memcpy(tmpl::FieldData(v, kPerdFsc, v->images), &periods, sizeof periods);
      std::memcpy(tmpl::FieldData(v, kQtr4Perd, v->images), &q4, sizeof q4);
    }
  }
  tmpl::viewExtendedClose(slot);
}

// BGNDATE1: the start of the last fiscal year of the member's calendar.
void CalcCalendar(tmpl::ViewInstance* v, uint16_t link) {
  tmpl::CompositeSlot slot{};
  if (host::isError(OpenOn(v, kCalendar, link, &slot))) return;
  if (!host::isError(tmpl::viewExtendedRecordClear(slot)) &&
      !host::isError(tmpl::viewExtendedBrowse(slot, "", true))) {
    bool any = false;
    while (!host::isError(tmpl::viewExtendedFetch(slot))) any = true;
    unsigned char date[5];
    if (any && !host::isError(tmpl::viewExtendedGet(slot, kCalendarStart, date, sizeof date)))
      std::memcpy(tmpl::FieldData(v, kBgnDate1, v->images), date, sizeof date);
  }
  tmpl::viewExtendedClose(slot);
}

}  // namespace

host::Status coydCalcCompanyFields(tmpl::ViewInstance* v) {
  // Nothing of the previous line stays: a step that fails leaves its
  // fields empty, so the rate type check never reads another company's
  // currency.
  tmpl::ClearViewFields(v, kDesc, kBgnDate1);
  char org[7] = {};
  std::memcpy(org, tmpl::FieldData(v, kOrgId, v->images), 6);
  if (Text(org, 6).empty()) return host::VIEW_OK;
  const host::Status kept = v->call.eValidation;
  // Only an organisation of the system has a database to read.
  host::LinkId link = 0;
  if (CalcName(v, org) &&
      !host::isError(host::lnkOpen(v->hpib, Text(org, 6).c_str(), false, &link))) {
    CalcProfile(v, link, org);
    CalcCalendar(v, link);
    host::lnkClose(link);
  }
  v->call.eValidation = kept;
  return host::VIEW_OK;
}

host::Status CoydPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (field == kOrgId && v->call.valueChanged) return coydCalcCompanyFields(v);
  return host::VIEW_OK;
}

}  // namespace qxcoyd
