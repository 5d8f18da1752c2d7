// The company's master records verified by their host views before a run
// uses them (run/run_steps.h VerifyMasterRecords).
#include <string>

#include "design/stored_fault.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "host/currency.h"
#include "host/fiscal.h"
#include "host/master_rules.h"
#include "host/message.h"
#include "run/run_steps.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {

// Posts the line of a master record the run refuses, and answers the
// check's failure.
host::Status RefuseRecord(tmpl::ViewInstance* v, const std::string& line) {
  host::msgPostText(v->hpib, tmpl::kSeverityError, line);
  return host::VIEW_CHECK_FAILED;
}

// Lets view `m` verify every record it holds on the company's link that
// its narrowing leaves (host/master_rules.h); the first it refuses is
// posted in one line and stops the walk, as does a record it cannot read.
host::Status VerifyView(tmpl::ViewInstance* v, CompanyRun& c, const host::MasterRecordView& m) {
  std::string filter;
  bool walk = true;
  const int keep = host::msgCount(v->hpib);
  if (m.narrowing != nullptr) {
    const host::Status n = m.narrowing(c.link, &filter, &walk);
    if (n != host::VIEW_OK)
      return NameStoredValue(v, c, m.viewId, keep, GEN_TRACED(kTraceSteps, n));
  }
  if (!walk) return host::VIEW_OK;
  tmpl::CompositeSlot h{};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(v, c, m.viewId, &h))) return s;
  bool refused = false;
  const auto each = [&]() -> host::Status {
    const qxdesign::StoredFault f = qxdesign::VerifyStoredRecord(
        v->hpib, c.link, tmpl::RvhOf(h), tmpl::ViewOf(h), c.id.orgId, m.viewId);
    if (!f.refused) return host::VIEW_OK;
    refused = true;
    return RefuseRecord(v, f.line);
  };
  s.Merge(BrowseAll(h, filter, kTraceSteps, each));
  if (refused || !s.Failed()) return s;
  return NameStoredValue(v, c, m.viewId, keep, s);
}

// The company's functional currency keeps the rule of a currency's
// decimals: its amounts are rounded to them when they are translated.
host::Status VerifyHomeCurrency(tmpl::ViewInstance* v, CompanyRun& c) {
  host::CompanyInfo info;
  host::LinkId system = 0;
  host::RunningStatus s;
  const host::Status p = host::companyInfoRead(c.link, &info);
  if (p == host::DB_NOT_FOUND) return host::VIEW_OK;  // the calendar step names it
  if (!s.Ok(GEN_TRACED(kTraceSteps, p)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, host::lnkSystem(v->hpib, &system))))
    return s;
  host::CurrencyRecord cur;
  const host::Status q = host::currencyRead(system, info.homeCurrency, &cur);
  if (q == host::DB_NOT_FOUND) return host::VIEW_OK;  // CS0001's HOMECUR rule names it
  if (!s.Ok(GEN_TRACED(kTraceSteps, q))) return s;
  const std::string line = host::currencyRecordFault(cur.code, cur.decimals);
  return line.empty() ? s : RefuseRecord(v, line);
}

}  // namespace

host::Status VerifyMasterRecords(tmpl::ViewInstance* v, CompanyRun& c) {
  host::RunningStatus s;
  for (const host::MasterRecordView& m : host::masterRecordViews()) {
    if (!s.Ok(VerifyView(v, c, m))) return s;
    if (std::string(m.viewId) == "CS0001" && !s.Ok(VerifyHomeCurrency(v, c))) return s;
  }
  return s;
}

}  // namespace qxgen
