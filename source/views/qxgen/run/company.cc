// One company of a generation run (run/run_steps.h): GenerateCompany as a
// table of steps, the company's checks and calendar, its page-break
// segments, and the cube of a consolidation.
//
// Map: the company's checks and calendar; the company step as a table;
// a consolidation's cube as a table.
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calendar_years.h"
#include "design/account_sync.h"
#include "design/column_codes.h"
#include "design/view_fields.h"
#include "gen_lines.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "host/apprec.h"
#include "host/fiscal_check.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runs.h"
#include "host/session.h"
#include "host/trace.h"
#include "host/users.h"
#include "layout/layout.h"
#include "run/run_steps.h"
#include "run/walk.h"
#include "template/composites.h"
#include "template/fieldblock.h"
#include "template/filter_text.h"
#include "template/messages.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {

// The status of a company that cannot be reported.
constexpr host::Status kRefused = kCompanyRefused;
constexpr int32_t kSegValValue = 2;  // GL0021
constexpr size_t kSegValueBytes = 15;
// The oldest data version of the product that can be reported on.
constexpr char kOldestVersion[4] = "68A";

// --- the company's checks and calendar ------------------------------------------------

host::Status Refuse(tmpl::ViewInstance* v, const std::string& text) {
  host::msgPostText(v->hpib, tmpl::kSeverityError, text);
  return kRefused;
}

// yyyymmdd as "yyyy-mm-dd".
std::string DateText(int32_t d) {
  char out[48];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
  return out;
}

// The product's data in company `org` is activated at a version that can
// be reported on.
host::Status CheckActivation(tmpl::ViewInstance* v, const std::string& org) {
  host::AppRecHandle h = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceSteps, host::apprOpen(v->hpib, org.c_str(), &h)))) return s;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  const host::Status r = host::apprRead(h, &rec);
  host::apprClose(h);
  if (r == host::DB_NOT_FOUND || r == host::DB_END_OF_TABLE)
    return Refuse(v, FormatText(kMsgNotActivated, org));
  if (!s.Ok(GEN_TRACED(kTraceSteps, r))) return s;
  if (std::memcmp(rec.version, kOldestVersion, 3) < 0)
    return Refuse(v, FormatText(kMsgOldVersion, org));
  return s;
}

// The signed-on user may use company `org`.
host::Status CheckAccess(tmpl::ViewInstance* v, const std::string& org) {
  host::LinkId system = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceSteps, host::lnkSystem(v->hpib, &system)))) return s;
  bool allowed = false;
  const std::string user = host::sessionUser(v->hpib);
  if (!s.Ok(GEN_TRACED(kTraceSteps, host::companyAccess(system, user, org, &allowed)))) return s;
  if (!allowed) return Refuse(v, FormatText(kMsgNoAccess, user, org));
  return s;
}

// The company's profile, its report period and the rate date
// (MapReportPeriod); a company whose calendar cannot report the request's
// period is refused with a message naming what is missing or wrong.
host::Status MapCalendar(tmpl::ViewInstance* v, CompanyRun& c) {
  assert(c.link != 0);
  const std::string& org = c.id.orgId;
  const host::Status p = host::companyInfoRead(c.link, &c.profile);
  if (p == host::DB_NOT_FOUND) return Refuse(v, FormatText(kMsgNoProfile, org));
  host::RunningStatus kept;
  if (!kept.Ok(GEN_TRACED(kTraceSteps, p))) return kept;
  if (c.profile.periods != 12 && c.profile.periods != 13) {
    char text[256];
    std::snprintf(text, sizeof text, kMsgPeriods, org.c_str(), c.profile.periods);
    return Refuse(v, text);
  }
  const std::string year = RequestText(v, kFiscYr, 4);
  const int16_t period = tmpl::RecordInt16(v, kFiscPer);
  // The request's year is dated by the session company's calendar, the
  // company's period by its own.
  if (!kept.Ok(CheckCalendarYear(v, v->wLinkNo, State(v)->company.orgId, year))) return kept;
  PeriodMapping m;
  const host::Status s = MapReportPeriod(v->wLinkNo, c.link, year, period, &m);
  if (!kept.Ok(GEN_TRACED(kTraceSteps, s))) return kept;
  if (m.companyHasDate && !kept.Ok(CheckCalendarYear(v, c.link, org, m.year))) return kept;
  if (!m.sessionHasPeriod) {
    char text[256];
    // The session company's profile outlives the run: the instance's state.
    std::snprintf(text, sizeof text, kMsgNoReportPeriod, year.c_str(), period,
                  State(v)->company.orgId.c_str());
    return Refuse(v, text);
  }
  if (!m.companyHasDate) {
    // A year whose dates hold the day but that is no sound year (0
    // periods, say) is the cause to name, not a missing period.
    std::string why;
    const host::Status f = host::fiscalYearFaultAt(c.link, m.date, &why);
    if (f == host::DB_BAD_RECORD) return RefuseCalendar(v, org, why);
    if (!kept.Ok(GEN_TRACED(kTraceSteps, f))) return kept;
    return Refuse(v, FormatText(kMsgNoPeriodOfDate, org, DateText(m.date)));
  }
  c.fiscYear = m.year;
  c.fiscPeriod = m.period;
  c.rateDate = m.rateDate;
  return kept;
}

// The segment numbers (1..10) that break pages, at most four: the
// segments whose SEGnSWCON is 0, none when SWCONSOL is set.
std::vector<int> PageBreakSegments(tmpl::ViewInstance* v) {
  std::vector<int> out;
  if (tmpl::RecordInt16(v, kSwConsol) != 0) return out;
  for (int n = 1; n <= kSegments && out.size() < 4; ++n)
    if (tmpl::RecordInt16(v, SegSwCon(n)) == 0) out.push_back(n);
  return out;
}

std::string SegmentIdText(int n) {
  char id[16];
  std::snprintf(id, sizeof id, "%06d", n);
  return id;
}

// The values of segment `n` within the request's range, in ascending
// order, from the company's segment values. `level` (1..4) is the place of
// the segment among the page-break segments, which names the view in the
// traces (GLASV1..GLASV4).
host::Status SegmentValues(tmpl::ViewInstance* v, CompanyRun& c, int n, int level,
                           std::vector<std::string>* out) {
  out->clear();
  const std::string h = "GLASV" + std::to_string(level);
  const std::string clearCall = "viewExtendedRecordClear ((LPRVH)" + h + "->rvh, " + h + "->view)";
  const std::string getCall =
      "viewExtendedGet (" + h + "->rvh, " + h + "->view, (2), " + h + "_SEGVAL, (15))";
  tmpl::CompositeSlot sv{};
  const std::string filter = "IDSEG = " + tmpl::FilterQuote(SegmentIdText(n)) +
                             " AND SEGVAL >= " + tmpl::FilterQuote(RequestText(v, SegFrom(n), 15)) +
                             " AND SEGVAL <= " + tmpl::FilterQuote(RequestText(v, SegTo(n), 15));
  host::RunningStatus s;
  if (!s.Ok(CompanyView(v, c, "GL0021", &sv)) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, clearCall.c_str(), tmpl::viewExtendedRecordClear(sv))))
    return s;
  return s.Merge(BrowseAll(
      sv, filter, kTraceSteps,
      [&]() -> host::Status {
        char value[kSegValueBytes];
        host::RunningStatus g;
        if (g.Ok(GEN_TRACED_AS(kTraceSteps, getCall.c_str(),
                               tmpl::viewExtendedGet(sv, kSegValValue, value, kSegValueBytes))))
          out->push_back(Trimmed(value, kSegValueBytes));
        return g;
      },
      "viewExtendedBrowse (" + h + "->rvh, " + h + "->view, sFilter" + std::to_string(level) +
          ", 1)",
      "viewExtendedFetch (" + h + "->rvh, " + h + "->view)"));
}

// Every combination of the page-break segments' values, the first
// segment outermost; one empty combination without page-break segments.
void Combinations(const std::vector<std::vector<std::string>>& levels,
                  std::vector<std::vector<std::string>>* out) {
  out->assign(1, {});
  for (const std::vector<std::string>& level : levels) {
    std::vector<std::vector<std::string>> next;
    for (const std::vector<std::string>& prefix : *out)
      for (const std::string& value : level) {
        next.push_back(prefix);
        next.back().push_back(value);
      }
    *out = std::move(next);
  }
}

// The company's link into c.link: the instance's own for the session
// company, else a new one (*opened), after the check that the signed-on
// user may use the company.
host::Status OpenCompanyLink(tmpl::ViewInstance* v, CompanyRun& c, bool* opened) {
  *opened = false;
  if (host::lnkOrg(v->wLinkNo) == c.id.orgId) {
    c.link = v->wLinkNo;
    return host::VIEW_OK;
  }
  host::RunningStatus s;
  if (!s.Ok(CheckAccess(v, c.id.orgId)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, host::lnkOpen(v->hpib, c.id.orgId.c_str(), false, &c.link))))
    return s;
  *opened = true;
  return s;
}

// --- the company step as a table ------------------------------------------------------

// One company's pass: what its steps share, and what Close lets go.
struct Company {
  // `company` is the company context: everything but the section number
  // and the report period is set anew for this company.
  Company(GenRun& run_, const RunCompany& id, CompanyRun& company)
      : run(run_), v(run_.v), c(company) {
    const int32_t sectNo = c.sectNo;
    const std::string fiscYear = c.fiscYear;
    const int16_t fiscPeriod = c.fiscPeriod;
    c = CompanyRun{};
    c.sectNo = sectNo;
    // The period stays the last company's until the calendar step sets
    // this one's: the consolidation pass calculates in it.
    c.fiscYear = fiscYear;
    c.fiscPeriod = fiscPeriod;
    c.id = id;
    c.colSetId = run.defs.ReportColSetId();
  }
  GenRun& run;
  tmpl::ViewInstance* v;
  CompanyRun& c;
  bool opened = false;   // c.link was opened for the company
  bool reading = false;  // a read level is open on it
  int16_t level = 0;
  uint32_t readLevel = 0;
  std::vector<int> breakSegs;
  std::vector<std::vector<std::string>> sections;

  // The company's views, its read level and its link, on every way out.
  void Close() {
    CloseCompanyViews(v, c);
    if (reading) host::lnkCommitTrans(c.link, &level, readLevel);
    if (opened) host::lnkClose(c.link);
    // The account rows' reads go with the company.
    c.amounts.reset();
  }
};

// A blank ORGID generates nothing.
host::Status CompanyStart(Company& k) { return k.c.id.orgId.empty() ? kStepsDone : host::VIEW_OK; }
// A company other than the session's is read only for a user who may use
// it. A link opened here reads the company's pass in one read level, as
// the run does on the session company's link: the reads share one
// snapshot and pay the file locks once.
host::Status CompanyLink(Company& k) {
  const host::Status s = OpenCompanyLink(k.v, k.c, &k.opened);
  k.reading = k.opened && host::lnkBeginReadTrans(k.c.link, &k.level, &k.readLevel) == 0;
  return s;
}
host::Status CompanyActivation(Company& k) { return CheckActivation(k.v, k.c.id.orgId); }
host::Status CompanyMasters(Company& k) { return VerifyMasterRecords(k.v, k.c); }
host::Status CompanyCalendar(Company& k) {
  host::RunningStatus s;
  if (!s.Ok(MapCalendar(k.v, k.c))) return s;
  host::tracePrintf("QX0900 company %s period %s/%d rate date %d", k.c.id.orgId.c_str(),
                    k.c.fiscYear.c_str(), k.c.fiscPeriod, static_cast<int>(k.c.rateDate));
  return s;
}
// The account extension's rows and group categories in step with the
// company's accounts. The sync writes: a company another program holds
// past the busy timeout, or a full disk, is told in the words of the
// link's write problem ("company SAMLTD is busy: another program is
// writing to it; waited 300 seconds (KLV_BUSY_TIMEOUT)"), any other
// failure by its status.
host::Status CompanyAccounts(Company& k) {
  const host::Status sync = qxamf::qxamfSyncAccounts(k.c.link);
  if (!host::isError(sync)) return sync;
  const std::string cause = host::lnkWriteProblem(k.c.link);
  char text[512];
  if (cause.empty())
    std::snprintf(text, sizeof text, kMsgSyncFailed, k.c.id.orgId.c_str(), static_cast<int>(sync));
  else std::snprintf(text, sizeof text, kMsgSyncRefused, k.c.id.orgId.c_str(), cause.c_str());
  host::msgPostText(k.v->hpib, tmpl::kSeverityError, text);
  return GEN_TRACED(kTraceSteps, sync);
}
// The sections: every combination of the page-break segments' values.
host::Status CompanyPageBreaks(Company& k) {
  k.breakSegs = PageBreakSegments(k.v);
  std::vector<std::vector<std::string>> levels(k.breakSegs.size());
  host::RunningStatus s;
  for (size_t i = 0; i < k.breakSegs.size(); ++i)
    if (!s.Ok(SegmentValues(k.v, k.c, k.breakSegs[i], static_cast<int>(i) + 1, &levels[i])))
      return s;
  Combinations(levels, &k.sections);
  return s;
}
host::Status CompanySections(Company& k) {
  host::RunningStatus s;
  for (const std::vector<std::string>& values : k.sections)
    if (!s.Ok(GenerateReportPage(k.run, k.c, k.breakSegs, values))) return s;
  return s;
}
// Outside a consolidation every company ends its own sections; a
// consolidation does it once, after its pass.
host::Status CompanyZeros(Company& k) {
  return Consolidating(k.v) ? host::VIEW_OK : SuppressZerosAndBreakPages(k.run, k.c);
}
host::Status CompanyClosing(Company&) { return host::VIEW_OK; }

// GenerateReport, in this order; the views, the read level and the link
// are let go after the walk, whatever it answered.
constexpr Step<Company> kCompanySteps[] = {
    {"start", "Generating Report...", nullptr, CompanyStart},
    {"link", nullptr, nullptr, CompanyLink},
    {"activation", nullptr, nullptr, CompanyActivation},
    {"master records", nullptr, nullptr, CompanyMasters},
    {"calendar", nullptr, nullptr, CompanyCalendar},
    {"accounts", nullptr, nullptr, CompanyAccounts},
    {"page-break segments", nullptr, nullptr, CompanyPageBreaks},
    {"sections", nullptr,
     "GenerateReportPage (lpv, lpGenMtr, LinkNo, szORGID, szRATETYPE, GLASV1_SEGVAL, "
     "GLASV2_SEGVAL, GLASV3_SEGVAL, GLASV4_SEGVAL, szSortSeg1, szSortSeg2, szSortSeg3, "
     "szSortSeg4)",
     CompanySections},
    {"zero suppression", nullptr, "SetAllZerosSwitch (lpv, lpGenMtr)", CompanyZeros},
    {"closing", "Closing Views...", nullptr, CompanyClosing},
};

// --- a consolidation's cube as a table --------------------------------------------------------

host::Status CubeLink(Company& k) { return OpenCompanyLink(k.v, k.c, &k.opened); }
host::Status CubeCalendar(Company& k) { return MapCalendar(k.v, k.c); }
host::Status CubeRows(Company& k) { return GenerateCube(k.run, k.c); }
host::Status CubeLabels(Company& k) { return LabelCubeRows(k.run, k.c); }

// One company's part of the consolidated cube, on its own link and in its
// own calendar.
constexpr Step<Company> kCubeSteps[] = {
    {"link", nullptr, nullptr, CubeLink},
    {"calendar", nullptr, nullptr, CubeCalendar},
    {"cube", nullptr, "GenerateQXCUBE (lpv, lpGenMtr, QXLINE_SECTNO, szORGID)", CubeRows},
    {"labels", nullptr, nullptr, CubeLabels},
};

}  // namespace

host::Status MapReportPeriod(host::LinkId sessionLink, host::LinkId companyLink,
                             const std::string& year, int16_t period, PeriodMapping* out) {
  *out = PeriodMapping{};
  if (period < 0 || period > 15) return host::VIEW_OK;
  int32_t start = 0, end = 0;
  // Period 0 is dated by the first day of period 1, 14 and 15 by the last
  // day of the year, which the calendar answers for them.
  const int askPeriod = period == 0 ? 1 : period;
  host::Status s = host::fiscalPeriodDates(sessionLink, year, askPeriod, &start, &end);
  if (s == host::DB_NOT_FOUND || s == host::HOST_BAD_ARGUMENT) return host::VIEW_OK;
  if (host::isError(s)) return s;
  out->sessionHasPeriod = true;
  out->date = period == 0 ? start : end;
  out->rateDate = out->date;
  int16_t coPeriod = 0;
  s = host::fiscalPeriodOfDate(companyLink, out->date, &out->year, &coPeriod);
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (host::isError(s)) return s;
  out->companyHasDate = true;
  out->period = (period == 0 || period >= 14) ? period : coPeriod;
  return host::VIEW_OK;
}

host::Status ConsolidatedCube(GenRun& run, const std::vector<RunCompany>& companies) {
  assert(run.v != nullptr && run.db.IsOpen());
  host::RunningStatus s;
  for (const RunCompany& company : companies) {
    if (company.orgId.empty()) continue;
    // The consolidated lines are those of section 1.
    CompanyRun c;
    Company k(run, company, c);
    const host::Status r = WalkSteps(run, kTraceSteps, kCubeSteps, k);
    k.Close();
    if (!s.Ok(r)) return s;
  }
  return s;
}

host::Status GenerateCompany(GenRun& run, const RunCompany& company, CompanyRun& c) {
  assert(run.v != nullptr && run.db.IsOpen());
  Company k(run, company, c);
  const host::Status s = WalkSteps(run, kTraceSteps, kCompanySteps, k);
  k.Close();
  return s;
}

}  // namespace qxgen
