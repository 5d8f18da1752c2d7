// What a company must hold before a statement can print: the host records
// the report generator reads. Checked once, before the first report, so
// that a company set up by hand hears everything it lacks in one line
// instead of the generator's first refusal.
#include <cctype>
#include <string>
#include <vector>

#include "host/fiscal_check.h"
#include "host/link.h"
#include "runner.h"

namespace runner {
namespace {

// Opens `viewId` on `link`; null when the view cannot be opened (not
// registered, its table missing), which counts as the record missing.
std::unique_ptr<host::HostView> Open(RunState& run, const char* viewId, host::LinkId link) {
  std::unique_ptr<host::HostView> v;
  if (host::isError(run.session.openView(viewId, link, &v))) v.reset();
  return v;
}

// True when `v` reads the record whose key fields `key` gives (after an
// init, so a one-record view reads its one record with no key at all).
bool Reads(host::HostView* v, const std::vector<std::pair<const char*, std::string>>& key) {
  if (v == nullptr || host::isError(v->init())) return false;
  for (const auto& [field, value] : key) {
    if (host::isError(v->put(field, value))) return false;
  }
  return !host::isError(v->read());
}

// What a browse of a view found: a record, none, or records it cannot
// read (a stored value that does not fit its field), the view's words in
// `why`.
enum class Probe { kFound, kNone, kUnreadable };

// Browses `v` with `filter` for its first record. A view that does not
// open or browse counts as holding none; a fetch that fails other than at
// the end is kUnreadable with the session's error texts in *why.
Probe FirstRecord(RunState& run, host::HostView* v, const std::string& filter, std::string* why) {
  if (v == nullptr || host::isError(v->browse(filter))) return Probe::kNone;
  const host::Status s = v->fetch();
  if (s == 0) return Probe::kFound;
  if (s == host::VIEW_END || !host::isError(s)) return Probe::kNone;
  why->clear();
  for (const std::string& m : run.session.errors()) *why += (why->empty() ? "" : " ") + m;
  if (why->empty()) *why = "status " + std::to_string(s);
  run.session.clearErrors();
  return Probe::kUnreadable;
}

// The fault of the records of view `viewId` (`what`) a browse cannot read:
// the record, field and value the tables name when a stored value does not
// fit its field (host/link.h), else the view's words `why`.
std::string Unreadable(RunState& run, const std::string& viewId, const std::string& what,
                       const std::string& why) {
  host::StoredValueFault f;
  if (host::lnkStoredValueFault(run.session.companyLink(), &f) == 0)
    return host::storedValueFaultLine(f, viewId + " (" + what + ")");
  return "the records of view " + viewId + " (" + what + ") cannot be read: " + why;
}

// Records `what` (view `viewId`) as missing, or as unreadable with the
// view's words, by what a browse of it with `filter` found.
void Require(RunState& run, const char* viewId, const std::string& filter, const std::string& what,
             std::vector<std::string>* missing, std::vector<std::string>* faults) {
  std::string why;
  switch (FirstRecord(run, Open(run, viewId, run.session.companyLink()).get(), filter, &why)) {
    case Probe::kFound: return;
    case Probe::kNone: missing->push_back(what + " (view " + viewId + ")"); return;
    case Probe::kUnreadable: faults->push_back(Unreadable(run, viewId, what, why)); return;
  }
}

// When no account segment is in use: the segments whose STATUSACTV is
// neither 1 (in use) nor 0, each a fault naming the record, field and
// value; none of them leaves the segment missing.
void RequireSegmentInUse(RunState& run, std::vector<std::string>* missing,
                         std::vector<std::string>* faults) {
  const size_t before = faults->size();
  Require(run, "GL0022", "STATUSACTV = 1", "an account segment in use", missing, faults);
  if (faults->size() != before || missing->empty() ||
      missing->back() != "an account segment in use (view GL0022)")
    return;
  std::unique_ptr<host::HostView> v = Open(run, "GL0022", run.session.companyLink());
  if (v == nullptr || host::isError(v->browse(""))) return;
  const size_t faultsBefore = faults->size();
  while (v->fetch() == 0) {
    std::string seg, status;
    v->get("IDSEG", &seg);
    v->get("STATUSACTV", &status);
    if (status == "0" || status == "1") continue;
    faults->push_back("the segment " + seg + " (view GL0022) has STATUSACTV " + status +
                      ", which is neither 1 (in use) nor 0");
  }
  if (faults->size() != faultsBefore) missing->pop_back();
}

}  // namespace

Failure checkLedger(RunState& run) {
  const std::string org = run.session.companyId();
  const host::LinkId company = run.session.companyLink();
  std::vector<std::string> missing;

  std::unique_ptr<host::HostView> profile;
  std::string home;
  std::vector<std::string> faults;
  // A profile that cannot be read because a stored value does not fit its
  // field is named, not said to be missing.
  host::StoredValueFault unfit;
  if (host::isError(run.session.readCompanyProfile(&profile))) {
    if (host::lnkStoredValueFault(company, &unfit) == 0 && unfit.table == "CSCOM")
      faults.push_back(host::storedValueFaultLine(unfit, "CS0001 (the company profile)"));
    else missing.push_back("the company profile (view CS0001)");
  } else {
    profile->get("HOMECUR", &home);
  }
  // Which year holds the session date is the report set's own check: a
  // fiscal year need not be a calendar year.
  Require(run, "CS0002", "", "a fiscal calendar", &missing, &faults);
  if (!Reads(Open(run, "CS0020", company).get(), {})) {
    missing.push_back("the sequence record (view CS0020)");
  }
  if (!Reads(Open(run, "GL0005", company).get(), {})) {
    missing.push_back("the G/L options (view GL0005)");
  }
  RequireSegmentInUse(run, &missing, &faults);
  Require(run, "GL0055", "", "account groups", &missing, &faults);
  // The host's own account view: GL0110 is the product's extension, whose
  // table exists only once the product is activated.
  std::string why;
  switch (FirstRecord(run, Open(run, "GL0001", company).get(), "", &why)) {
    case Probe::kFound: break;
    case Probe::kNone: missing.push_back("accounts (view GL0110)"); break;
    case Probe::kUnreadable: faults.push_back(Unreadable(run, "GL0110", "accounts", why)); break;
  }
  if (!home.empty() &&
      !Reads(Open(run, "CS0003", run.session.systemLink()).get(), {{"CURID", home}})) {
    missing.push_back("its currency " + home + " (view CS0003)");
  }
  Require(run, "GL0031", "", "fiscal sets", &missing, &faults);
  // What the checks posted is the answer above; the views' own words would
  // only repeat it.
  run.session.clearErrors();
  if (missing.empty() && faults.empty()) return Failure{};
  std::string text = "Company " + org + " cannot print a statement yet: ";
  for (size_t i = 0; i < faults.size(); ++i) text += (i == 0 ? "" : "; ") + faults[i];
  if (!missing.empty()) text += faults.empty() ? "it lacks " : "; it also lacks ";
  for (size_t i = 0; i < missing.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  return Failure{kExitFailure, text + " (see \"Your own ledger\" in the README)"};
}

Failure noFiscalYear(RunState& run) {
  const int32_t today = host::sessionDate(run.session.id());
  // A year whose dates hold the day but that is no fiscal year (0 periods,
  // say) is named as the cause.
  std::string fault;
  if (host::fiscalYearFaultAt(run.session.companyLink(), today, &fault) != host::DB_BAD_RECORD)
    fault.clear();
  if (!fault.empty())
    fault[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(fault[0])));
  return Failure{kExitFailure, "no fiscal year of company " + run.session.companyId() +
                                   " holds the session date " + sessionDateText(today) +
                                   " (KLV_SESSION_DATE)" + (fault.empty() ? "" : ": " + fault)};
}

}  // namespace runner
