// What a company must hold before a statement can print: the host records
// the report generator reads. Checked once, before the first report, so
// that a company set up by hand hears everything it lacks in one line
// instead of the generator's first refusal.
#include <cctype>
#include <string>
#include <vector>

#include "host/fiscal_check.h"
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

// True when a browse of `v` with `filter` delivers at least one record.
bool HasAny(host::HostView* v, const std::string& filter) {
  return v != nullptr && !host::isError(v->browse(filter)) && v->fetch() == 0;
}

}  // namespace

Failure checkLedger(RunState& run) {
  const std::string org = run.session.companyId();
  const host::LinkId company = run.session.companyLink();
  std::vector<std::string> missing;

  std::unique_ptr<host::HostView> profile;
  std::string home;
  if (host::isError(run.session.readCompanyProfile(&profile))) {
    missing.push_back("the company profile (view CS0001)");
  } else {
    profile->get("HOMECUR", &home);
  }
  // Which year holds the session date is the report set's own check: a
  // fiscal year need not be a calendar year.
  if (!HasAny(Open(run, "CS0002", company).get(), "")) {
    missing.push_back("a fiscal calendar (view CS0002)");
  }
  if (!Reads(Open(run, "CS0020", company).get(), {})) {
    missing.push_back("the sequence record (view CS0020)");
  }
  if (!Reads(Open(run, "GL0005", company).get(), {})) {
    missing.push_back("the G/L options (view GL0005)");
  }
  if (!HasAny(Open(run, "GL0022", company).get(), "STATUSACTV = 1")) {
    missing.push_back("an account segment in use (view GL0022)");
  }
  if (!HasAny(Open(run, "GL0055", company).get(), "")) {
    missing.push_back("account groups (view GL0055)");
  }
  // The host's own account view: GL0110 is the product's extension, whose
  // table exists only once the product is activated.
  if (!HasAny(Open(run, "GL0001", company).get(), "")) {
    missing.push_back("accounts (view GL0110)");
  }
  if (!home.empty() &&
      !Reads(Open(run, "CS0003", run.session.systemLink()).get(), {{"CURID", home}})) {
    missing.push_back("its currency " + home + " (view CS0003)");
  }
  if (!HasAny(Open(run, "GL0031", company).get(), "")) {
    missing.push_back("fiscal sets (view GL0031)");
  }
  // What the checks posted is the answer above; the views' own words would
  // only repeat it.
  run.session.clearErrors();
  if (missing.empty()) return Failure{};
  std::string list;
  for (size_t i = 0; i < missing.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  return Failure{kExitFailure, "Company " + org + " cannot print a statement yet: it lacks " +
                                   list + " (see \"Your own ledger\" in the README)"};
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
