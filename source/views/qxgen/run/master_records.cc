// The company's master records verified by their host views before a run
// uses them (run/run_steps.h VerifyMasterRecords).
#include <string>

#include "design/stored_fault.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "host/message.h"
#include "run/run_steps.h"
#include "template/composites.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {

constexpr int kSeverityError = 3;

// The master views of a company whose every record a run may use: the
// company profile (its home currency), the account groups (their
// categories select the accounts of a row) and the segment values.
constexpr const char* kMasterViews[] = {"CS0001", "GL0055", "GL0021"};

// Lets view `viewId` verify every record it holds on the company's link;
// the first it refuses is posted in one line and stops the walk.
host::Status VerifyView(tmpl::ViewInstance* v, CompanyRun& c, const char* viewId) {
  tmpl::CompositeSlot h{};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(v, c, viewId, &h))) return s;
  const auto each = [&]() -> host::Status {
    const qxdesign::StoredFault f = qxdesign::VerifyStoredRecord(
        v->hpib, c.link, tmpl::RvhOf(h), tmpl::ViewOf(h), c.id.orgId, viewId);
    if (!f.refused) return host::VIEW_OK;
    host::msgPostText(v->hpib, kSeverityError, f.line);
    return host::VIEW_CHECK_FAILED;
  };
  return s.Merge(BrowseAll(h, "", kTraceSteps, each));
}

}  // namespace

host::Status VerifyMasterRecords(tmpl::ViewInstance* v, CompanyRun& c) {
  host::RunningStatus s;
  for (const char* id : kMasterViews)
    if (!s.Ok(VerifyView(v, c, id))) return s;
  return s;
}

}  // namespace qxgen
