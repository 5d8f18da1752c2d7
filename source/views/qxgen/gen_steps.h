// What the steps of a generation run share, whichever room builds them
// (README.md of this folder maps the rooms): the company being generated
// (CompanyRun), the helpers every step uses, the views of a company.
//
// Every step answers a host status; an error stops the run (the caller
// passes it on), VIEW_CANCELLED after "Print run cancelled by user.".
#ifndef QXGEN_GEN_STEPS_H
#define QXGEN_GEN_STEPS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/fiscal.h"
#include "host/link.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// SORTBY of a report by company.
inline constexpr int16_t kSortByCompany = 3;

// One company the run reports: ORGID (6) and its rate type (2), trimmed.
struct RunCompany {
  std::string orgId;
  std::string rateType;
  bool operator==(const RunCompany&) const = default;
};

// What the account rows read once per company (amounts/amounts.cc): fiscal
// sets, money changers and descriptions; released with the CompanyRun.
class AmountCache;

// What the company step knows of the company being generated, handed to
// every step that reads its ledger or writes its lines.
struct CompanyRun {
  RunCompany id;              // ORGID and rate type, trimmed
  host::LinkId link = 0;      // the company's link, open while it is generated
  host::CompanyInfo profile;  // its profile: home currency, periods, Q4
  std::string fiscYear;       // the report period in the company's calendar
  int16_t fiscPeriod = 0;
  int32_t rateDate = 0;    // the rate date of both translation stages
  int32_t sectNo = 1;      // section being generated; the run's one
                           // count of sections, carried from company to
                           // company (run/run.cc keeps the CompanyRun)
  std::string pageFilter;  // the section's account filter (ranges and page
                           // segment values), already quoted; may be empty
  std::string colSetId;    // column set in force for the row (12, trimmed);
                           // never empty during the row walk
  const work::WorkCatalogue* cat = nullptr;
  // Views CompanyView opened for this company: view ID and handle.
  std::vector<std::pair<std::string, tmpl::CompositeSlot>> views;
  // The account rows' reads of this company, made on the first account row.
  std::shared_ptr<AmountCache> amounts;
};

// --- shared helpers (gen_steps.cc) -------------------------------------------
// `n` bytes of text, trailing blanks and zero bytes removed.
std::string Trimmed(const void* p, size_t n);
// Request field `field` (`n` bytes of text), trimmed.
std::string RequestText(tmpl::ViewInstance* v, int32_t field, size_t n);
// `s` blank-padded (or cut) to `n` bytes.
std::string Padded(std::string s, size_t n);
// `format` (up to three %s) with `a`, `b` and `c`, cut to 511 characters.
std::string FormatText(const char* format, const std::string& a, const std::string& b = {},
                       const std::string& c = {});
// Posts "Print run cancelled by user." (severity 1) and answers
// VIEW_CANCELLED; the one place a cancel of the generator is answered.
host::Status CancelledByUser(tmpl::ViewInstance* v);
// Whether the request consolidates: SORTBY 3 and SWCONSOL 1.
bool Consolidating(tmpl::ViewInstance* v);
// The run number (SEQNO, 10 packed bytes) in the request record.
const unsigned char* RunSeqNo(tmpl::ViewInstance* v);
// Runs `calls` in order, merging each answer into a running status
// (host::mergeStatus), and stops at the first error. Answers the running
// status. For a few calls whose arguments differ; a step of its own gets a
// row in a table (run/walk.h).
host::Status InOrder(std::initializer_list<std::function<host::Status()>> calls);
// Browses `slot` with `filter` (ascending; traced under `source`) and
// calls `each` after every fetch, merging its answers; only VIEW_END ends
// the loop, any other failing fetch is traced and answered. A failing
// browse or fetch is traced as `browseText` or `fetchText` when given
// (the calls named with the slot's handle: "viewExtendedBrowse
// (ASORGS->rvh, ASORGS->view, sFilter, 1)").
host::Status BrowseAll(const tmpl::CompositeSlot& slot, const std::string& filter,
                       const char* source, const std::function<host::Status()>& each,
                       const std::string& browseText = {}, const std::string& fetchText = {});
// The open composite in `slot` (gen_view.h Slot), opened on demand.
host::Status OpenSlot(tmpl::ViewInstance* v, int32_t slot, tmpl::CompositeSlot* out);

// Opens view `viewId` ("GL0110") on the company's link unless this
// company has it open already, and answers its handle. The views stay
// open until CloseCompanyViews.
host::Status CompanyView(tmpl::ViewInstance* v, CompanyRun& c, const char* viewId,
                         tmpl::CompositeSlot* out);
// Closes every view CompanyView opened for `c`.
void CloseCompanyViews(tmpl::ViewInstance* v, CompanyRun& c);

}  // namespace qxgen

#endif  // QXGEN_GEN_STEPS_H
