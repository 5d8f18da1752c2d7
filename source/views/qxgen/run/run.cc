// The generation run of QX0900 (run/run_steps.h): GenerateReportRun as a table
// of steps, the company list and the run number.
//
// Map: fields and the work views; the run number; the company list; the
// run as a table of steps; the consolidation pass as a table of steps.
#include "run/run_steps.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/runs.h"
#include "host/trace.h"
#include "run/walk.h"
#include "template/composites.h"
#include "template/filter_text.h"
#include "template/init_verify.h"
#include "template/messages.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"
#include "work/transfer.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

// --- fields and the work views ---------------------------------------------------------

// Fields of the views the run reads.
constexpr int32_t kCoyGroupId = 1, kCoyOrgId = 3, kCoyRateType = 4;  // QX0010, QX0011
constexpr int32_t kOrgId = 0;                                        // AS0020
constexpr int32_t kDflRateType = 35;                                 // GL0005
constexpr int32_t kNextSequence = 2;                                 // CS0020

// The views of the work tables, by ID, in the instance's slots.
work::ViewOpener WorkViews(tmpl::ViewInstance* v) {
  return [v](const char* id, tmpl::CompositeSlot* out) -> host::Status {
    static const struct {
      const char* id;
      int32_t slot;
    } kSlots[] = {{"QX0111", QXROWD},     {"QX0121", QXCOLD},     {"QX0400", QXLINE},
                  {"QX0401", QXHEAD},     {"QX0405", QXTTLS},     {"QX0410", QXCUBE},
                  {"QX0411", QXHDR1},     {"QX0412", QXHDR1 + 1}, {"QX0413", QXHDR1 + 2},
                  {"QX0414", QXHDR1 + 3}, {"QX0415", QXHDR1 + 4}, {"QX0420", QXINFO}};
    for (const auto& e : kSlots)
      if (std::strcmp(e.id, id) == 0) return OpenSlot(v, e.slot, out);
    return host::HOST_BAD_ARGUMENT;
  };
}

// --- the run number -------------------------------------------------------------------

// GetSequenceNumber: reads CS0020's next number as the run's and puts the
// one after it back. The caller has begun the transaction and commits or
// rolls back.
host::Status GetSequenceNumber(tmpl::ViewInstance* v, unsigned char seqno[10]) {
  tmpl::CompositeSlot seq{};
  unsigned char next[10] = {};
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, CSSEQN, &seq)) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "viewExtendedInit (CSSEQN->rvh, CSSEQN->view)",
                          tmpl::viewExtendedInit(seq))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "viewExtendedRead (CSSEQN->rvh, CSSEQN->view)",
                          tmpl::viewExtendedRead(seq))) ||
      !s.Ok(GEN_TRACED_AS(
          kTraceView, "viewExtendedGet (CSSEQN->rvh, CSSEQN->view, (2), CSSEQN_NEXTSEQUEN, (10))",
          tmpl::viewExtendedGet(seq, kNextSequence, next, 10))))
    return s;
  std::memcpy(seqno, next, 10);
  unsigned char one[10] = {};
  host::decFromScaled(one, 10, 1);
  if (!s.Ok(GEN_TRACED(kTraceView, host::decAdd(next, 10, 0, one, 10, 0))) ||
      !s.Ok(GEN_TRACED_AS(
          kTraceView,
          "viewExtendedPut (CSSEQN->rvh, CSSEQN->view, (2), CSSEQN_NEXTSEQUEN, (10), 1)",
          tmpl::viewExtendedPut(seq, kNextSequence, next, 10, true))))
    return s;
  return s.Merge(GEN_TRACED_AS(kTraceView, "viewExtendedUpdate (CSSEQN->rvh, CSSEQN->view)",
                               tmpl::viewExtendedUpdate(seq)));
}

// Writes the run's record (host/runs.h): the request as the record holds
// it now, the run number in SEQNO. Called inside the transfer's
// transaction.
host::Status WriteRunRecord(tmpl::ViewInstance* v, const unsigned char seqno[10]) {
  int64_t number = 0;
  host::RunningStatus s;
  if (!s.Ok(host::decToScaled64(seqno, 10, &number))) return s;
  std::vector<host::FieldEntry> fields;
  const tmpl::ViewDescriptor& d = *v->desc;
  for (int32_t n = 1; n <= tmpl::FieldCount(d); ++n)
    if (tmpl::FieldValid(d, n) && d.attrs[n].tblNo == 0) fields.push_back(tmpl::FieldDef(d, n));
  return s.Merge(host::runRecordWrite(v->wLinkNo, number, RequestText(v, kReptDefId, 12),
                                      fields.data(), fields.size(), v->images[0]));
}

// --- the company list ------------------------------------------------------------------

// The members of the company groups from COYGROUP to COYGROUP, each with
// its member's rate type.
host::Status GroupMembers(tmpl::ViewInstance* v, std::vector<RunCompany>* out) {
  const std::string group = tmpl::FilterQuote(RequestText(v, kCoyGroup, 12));
  const std::string filter = "GROUPID >= " + group + " AND GROUPID <= " + group;
  tmpl::CompositeSlot head{}, lines{};
  char groupId[12];
  // The lines' browse keeps to the group their record holds.
  const auto eachMember = [&]() -> host::Status {
    char org[6], rate[2];
    host::RunningStatus m;
    if (!m.Ok(GEN_TRACED_AS(kTraceView,
                            "viewExtendedGet (QXCOYD->rvh, QXCOYD->view, ((3)), ORGID, (6))",
                            tmpl::viewExtendedGet(lines, kCoyOrgId, org, 6))) ||
        !m.Ok(GEN_TRACED_AS(
            kTraceView, "viewExtendedGet (QXCOYD->rvh, QXCOYD->view, ((4)), QXCOYD_RATETYPE, (2))",
            tmpl::viewExtendedGet(lines, kCoyRateType, rate, 2))))
      return m;
    out->push_back({Trimmed(org, 6), Trimmed(rate, 2)});
    return m;
  };
  const auto eachGroup = [&]() -> host::Status {
    host::RunningStatus g;
    if (!g.Ok(GEN_TRACED(kTraceView, tmpl::viewExtendedGet(head, kCoyGroupId, groupId, 12))) ||
        !g.Ok(GEN_TRACED_AS(kTraceView,
                            "viewExtendedRecordClear ((LPRVH)QXCOYD->rvh, QXCOYD->view)",
                            tmpl::viewExtendedRecordClear(lines))) ||
        !g.Ok(
            GEN_TRACED(kTraceView, tmpl::viewExtendedPut(lines, kCoyGroupId, groupId, 12, false))))
      return g;
    return g.Merge(BrowseAll(lines, filter, kTraceView, eachMember,
                             "viewExtendedBrowse (QXCOYD->rvh, QXCOYD->view, sFilter, 1)",
                             "viewExtendedFetch (QXCOYD->rvh, QXCOYD->view)"));
  };
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXCOYH, &head)) || !s.Ok(OpenSlot(v, QXCOYD, &lines))) return s;
  return s.Merge(BrowseAll(head, filter, kTraceView, eachGroup,
                           "viewExtendedBrowse (QXCOYH->rvh, QXCOYH->view, sFilter, 1)",
                           "viewExtendedFetch (QXCOYH->rvh, QXCOYH->view)"));
}

// The companies (ORGTYPE 1) of AS0020 from COYFROM to COYTO, each with
// GL0005's default rate type.
host::Status RangeCompanies(tmpl::ViewInstance* v, std::vector<RunCompany>* out) {
  tmpl::CompositeSlot opt{}, orgs{};
  char rate[2] = {' ', ' '};
  const std::string filter =
      "ORGTYPE = 1 AND ORGID >= " + tmpl::FilterQuote(RequestText(v, kCoyFrom, 6)) +
      " AND ORGID <= " + tmpl::FilterQuote(RequestText(v, kCoyTo, 6));
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, GLOPT, &opt)) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "viewExtendedInit (GLOPT->rvh, GLOPT->view)",
                          tmpl::viewExtendedInit(opt))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "viewExtendedRead (GLOPT->rvh, GLOPT->view)",
                          tmpl::viewExtendedRead(opt))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView,
                          "viewExtendedGet (GLOPT->rvh, GLOPT->view, (35), GLOPT_DFLRATETYP, (2))",
                          tmpl::viewExtendedGet(opt, kDflRateType, rate, 2))) ||
      !s.Ok(OpenSlot(v, ASORGS, &orgs)) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "viewExtendedInit (ASORGS->rvh, ASORGS->view)",
                          tmpl::viewExtendedInit(orgs))))
    return s;
  const std::string rateType = Trimmed(rate, 2);
  return s.Merge(BrowseAll(
      orgs, filter, kTraceView,
      [&]() -> host::Status {
        char org[6];
        host::RunningStatus m;
        if (m.Ok(GEN_TRACED_AS(kTraceView,
                               "viewExtendedGet (ASORGS->rvh, ASORGS->view, (0), ORGID, (6))",
                               tmpl::viewExtendedGet(orgs, kOrgId, org, 6))))
          out->push_back({Trimmed(org, 6), rateType});
        return m;
      },
      "viewExtendedBrowse (ASORGS->rvh, ASORGS->view, sFilter, 1)",
      "viewExtendedFetch (ASORGS->rvh, ASORGS->view)"));
}

// --- the run as a table of steps -----------------------------------------------------------

// What the steps of a run share: the run's GenRun (over the catalogue the
// work tables step builds here) and what only the run's own steps use.
struct Run {
  Run(tmpl::ViewInstance* v, work::WorkDb& db, host::MeterId meter) : gen(v, db, cat, meter) {}
  work::WorkCatalogue cat;
  GenRun gen;
  unsigned char seqno[10] = {};
  std::vector<RunCompany> companies;
  std::string lastGenerated;  // the last company generated (a blank ORGID generates nothing)
  // The company context, one for the run: each company's pass sets what
  // is its own, the section number runs on from company to company.
  CompanyRun company;
  // The consolidation pass's context (RunConsolidation).
  CompanyRun consolidated;
};

host::Status RunStart(Run& r) {
  // Column positions belong to the run that made them (the flag is the
  // instance's: it outlives the run).
  GeneratorState* st = State(r.gen.v);
  st->colsPositioned = false;
  return host::VIEW_OK;
}
host::Status RunVerify(Run& r) { return tmpl::xxxVerify(r.gen.v, 1); }
host::Status RunOpenWorkDb(Run& r) { return GEN_TRACED(kTraceWork, r.gen.db.Open()); }
host::Status RunCreateTables(Run& r) {
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceWork, work::BuildCatalogue(&r.cat)))) return s;
  return s.Merge(GEN_TRACED(kTraceWork, r.gen.db.CreateTables(r.cat)));
}
// The run number, committed on its own. A sequence record that cannot be
// read or written, and a zero run number, stop the run with the sequence
// message (after the failing call's own message, if it posted one).
host::Status RunNumberStep(Run& r) {
  tmpl::ViewInstance* v = r.gen.v;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::fileTransBegin(v)))) return s;
  host::RunningStatus q(GetSequenceNumber(v, r.seqno));
  bool zero = false;
  if (!q.Failed()) {
    int64_t number = 0;
    zero = q.Ok(host::decToScaled64(r.seqno, 10, &number)) && number == 0;
  }
  if (q.Failed() || zero) {
    GEN_TRACED(kTraceView, tmpl::fileTransRollback(v));
    host::msgPostText(v->hpib, tmpl::kSeverityError, kMsgNoSequence);
    return zero ? host::Status{host::HOST_BAD_ARGUMENT} : host::Status{q};
  }
  if (s.Ok(q) && s.Ok(GEN_TRACED(kTraceView, tmpl::fileTransCommit(v))))
    std::memcpy(tmpl::FieldData(v, kSeqNo, v->images), r.seqno, 10);
  return s;
}
host::Status RunDefinitions(Run& r) { return OpenAndReadViews(r.gen); }
host::Status RunPopulate(Run& r) { return PopulateWorkTables(r.gen); }

// GenerateCompany with the reads on the instance's link inside one read
// level of the link: they take the file locks once and see one snapshot.
// The pass's writes on that link (the account synchronisation) run as they
// would without it (host/link.h); the level ends before the transfer.
host::Status GenerateCompanyReading(Run& r, const RunCompany& c) {
  tmpl::ViewInstance* v = r.gen.v;
  int16_t level = 0;
  uint32_t id = 0;
  const bool reading = host::lnkBeginReadTrans(v->wLinkNo, &level, &id) == 0;
  const host::Status s = GenerateCompany(r.gen, c, r.company);
  if (reading) host::lnkCommitTrans(v->wLinkNo, &level, id);
  return s;
}

// The call a failing company traces, by how the request chooses the
// companies.
const char* GenerateReportCall(tmpl::ViewInstance* v) {
  if (tmpl::RecordInt16(v, kSortBy) != kSortByCompany)
    return "GenerateReport (lpv, lpGenMtr, lpv->CompanyInfo.sOrgID, lpv->CompanyInfo.sRateType)";
  return tmpl::RecordInt16(v, kSwCoyGrp) != 0
             ? "GenerateReport (lpv, lpGenMtr, ORGID, QXCOYD_RATETYPE)"
             : "GenerateReport (lpv, lpGenMtr, ORGID, GLOPT_DFLRATETYP)";
}

// The company loop: every company of the list, the cancel polled before
// each; a failing company is traced with the call of its kind.
host::Status RunCompanies(Run& r) {
  tmpl::ViewInstance* v = r.gen.v;
  host::RunningStatus s;
  if (!s.Ok(CompanyList(v, &r.companies))) return s;
  const char* call = GenerateReportCall(v);
  for (size_t i = 0; i < r.companies.size(); ++i) {
    const RunCompany& c = r.companies[i];
    host::tracePrintf("QX0900 run company %s rate type %s", c.orgId.c_str(), c.rateType.c_str());
    if (host::meterCancelled(r.gen.meter)) return CancelledByUser(v);
    const host::Status g = GenerateCompanyReading(r, c);
    if (!s.Ok(TraceFailed(g, kTraceSteps, static_cast<int>(i + 1), call))) return s;
    if (!c.orgId.empty()) r.lastGenerated = c.orgId;
  }
  return s;
}

// --- the consolidation pass as a table of steps ---------------------------------------------

// The consolidated calculations on section 1 with the last company's
// calculated-row lines (r.consolidated), then zero suppression on the
// final amounts and the cube of the consolidated lines.
host::Status PassRows(Run& r) { return CalcRows(r.gen, r.consolidated); }
host::Status PassColumns(Run& r) { return CalcColumns(r.gen, r.consolidated); }
host::Status PassPercentages(Run& r) { return CalcPercentages(r.gen, r.consolidated); }
host::Status PassTotals(Run& r) { return CalcTotals(r.gen, r.consolidated); }
host::Status PassZeros(Run& r) { return SuppressZerosAndBreakPages(r.gen, r.company); }
host::Status PassCube(Run& r) { return ConsolidatedCube(r.gen, r.companies); }

constexpr Step<Run> kConsolidationSteps[] = {
    {"row calculations", nullptr, "CalcRows (lpv, lpGenMtr, QXLINE_SECTNO, ORGID)", PassRows},
    {"column calculations", nullptr, "CalcColumns (lpv, lpGenMtr, QXLINE_SECTNO, ORGID)",
     PassColumns},
    {"percentages", nullptr, "CalcPercentages (lpv, lpGenMtr, QXLINE_SECTNO)", PassPercentages},
    {"totals", nullptr, "CalcTotals (lpv, lpGenMtr, QXLINE_SECTNO)", PassTotals},
    {"zero suppression", nullptr, "SetAllZerosSwitch (lpv, lpGenMtr)", PassZeros},
    {"cube", nullptr, "GenerateQXCUBE (lpv, lpGenMtr, QXLINE_SECTNO, ORGID)", PassCube},
};

// Only in a consolidation that generated a company. The pass calculates
// section 1 as the last company generated, in the report's column set and
// in the period of the run's company context (the last company's).
host::Status RunConsolidation(Run& r) {
  if (!Consolidating(r.gen.v) || r.lastGenerated.empty()) return host::VIEW_OK;
  r.consolidated = CompanyRun{};
  r.consolidated.id.orgId = r.lastGenerated;
  r.consolidated.colSetId = r.gen.defs.ReportColSetId();
  r.consolidated.fiscYear = r.company.fiscYear;
  r.consolidated.fiscPeriod = r.company.fiscPeriod;
  return WalkSteps(r.gen, kTraceSteps, kConsolidationSteps, r);
}

// downloadTablesSqlite: the whole run in one transaction; its last cancel
// poll comes before the commit. The output views are opened before the
// transaction begins, so that the transaction is the only one they write
// in.
host::Status RunTransfer(Run& r) {
  tmpl::ViewInstance* v = r.gen.v;
  host::RunningStatus s;
  for (const char* id : {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0412", "QX0413",
                         "QX0414", "QX0415", "QX0420"}) {
    tmpl::CompositeSlot out{};
    if (!s.Ok(WorkViews(v)(id, &out))) return s;
  }
  work::TransferRequest t;
  t.instance = v;
  t.open = WorkViews(v);
  std::memcpy(t.seqno, r.seqno, 10);
  t.reportId = RequestText(v, kReptDefId, 12);
  t.meter = r.gen.meter;
  t.record = [&r]() { return WriteRunRecord(r.gen.v, r.seqno); };
  return s.Merge(GEN_TRACED(kTraceWork, work::TransferRun(r.gen.db, r.cat, t)));
}
host::Status RunFinish(Run& r) {
  host::meterSetText(r.gen.meter, "Finished Generating Report...");
  return host::VIEW_OK;
}

// GenerateReportRun, in this order; the work database is closed after the
// walk, whatever it answered.
constexpr Step<Run> kRunSteps[] = {
    {"start", nullptr, nullptr, RunStart},
    {"request check", nullptr, "genVerify (lpv)", RunVerify},
    {"work database", nullptr, "openSqlite (lpv)", RunOpenWorkDb},
    {"work tables", nullptr, "createTablesSqlite (lpv)", RunCreateTables},
    {"run number", "Getting Sequence Number...", nullptr, RunNumberStep},
    {"definitions", "Opening Views...", "OpenAndReadViews (lpv, lpGenMtr)", RunDefinitions},
    {"row and column lines", nullptr, "populateTablesSqlite (lpv)", RunPopulate},
    {"companies", nullptr, nullptr, RunCompanies},
    {"consolidation", nullptr, nullptr, RunConsolidation},
    {"transfer", nullptr, "downloadTablesSqlite (lpv, lpGenMtr)", RunTransfer},
    {"finish", nullptr, nullptr, RunFinish},
};

}  // namespace

host::Status CompanyList(tmpl::ViewInstance* v, std::vector<RunCompany>* out) {
  assert(v != nullptr && out != nullptr);
  out->clear();
  if (tmpl::RecordInt16(v, kSortBy) == kSortByCompany)
    return tmpl::RecordInt16(v, kSwCoyGrp) != 0 ? GroupMembers(v, out) : RangeCompanies(v, out);
  // The session company's profile outlives the run: the instance's state.
  const GeneratorState* st = State(v);
  out->push_back({st->company.orgId, st->company.rateType});
  return host::VIEW_OK;
}

host::Status GenerateReportRun(tmpl::ViewInstance* v, host::MeterId meter) {
  assert(v != nullptr && State(v) != nullptr);
  work::WorkDb db(v->hpib);
  Run r(v, db, meter);
  host::RunningStatus s(WalkSteps(r.gen, kTraceSteps, kRunSteps, r));
  // The work database goes on every path; a close that is not clean fails a
  // run that had not failed.
  const host::Status c = db.Close();
  if (!s.Failed()) s.Merge(GEN_TRACED(kTraceWork, c));
  return s;
}

}  // namespace qxgen
