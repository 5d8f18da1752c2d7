// The page sections of one company (run/run_steps.h): GenerateReportPage as a
// table of steps, the section's account filter, the row walk with its text
// lines, and the end of a company's sections (zero suppression, page
// breaks).
//
// Map: the section's filter; the row walk; a section as a table of steps;
// zero suppression and page breaks.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "amounts/amounts.h"
#include "calc/calc.h"
#include "design/column_codes.h"
#include "gen_lines.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "host/meter.h"
#include "host/trace.h"
#include "layout/layout.h"
#include "run/run_steps.h"
#include "run/walk.h"
#include "template/filter_text.h"
#include "template/viewcalls.h"
#include "work/section_store.h"
#include "work/set_store.h"

namespace qxgen {
namespace {

// --- the section's filter --------------------------------------------------------------

// Appends `cond` to `filter`, joined by " AND ".
void AppendCondition(std::string* filter, const std::string& cond) {
  if (!filter->empty()) *filter += " AND ";
  *filter += cond;
}

// A range of `field`: FROM (trimmed) when not blank, TO when it is not
// `width` "Z" characters; every value quoted.
void AppendRange(std::string* filter, const char* field, const std::string& from,
                 const std::string& to, size_t width) {
  if (!from.empty()) AppendCondition(filter, std::string(field) + " >= " + tmpl::FilterQuote(from));
  if (to != std::string(width, 'Z'))
    AppendCondition(filter, std::string(field) + " <= " + tmpl::FilterQuote(to));
}

}  // namespace

std::string SectionFilter(tmpl::ViewInstance* v, const std::vector<int>& breakSegs,
                          const std::vector<std::string>& values) {
  assert(values.size() == breakSegs.size());
  std::string filter;
  AppendRange(&filter, "ACCTID", RequestText(v, kAcctFrom, 45), RequestText(v, kAcctTo, 45), 45);
  AppendRange(&filter, "ACCTGRPCOD", RequestText(v, kGroupFrom, 12), RequestText(v, kGroupTo, 12),
              12);
  AppendRange(&filter, "ACCTGRPSCD", RequestText(v, kGrpSortFr, 12), RequestText(v, kGrpSortTo, 12),
              12);
  for (int n = 1; n <= kSegments; ++n) {
    char field[32];
    std::snprintf(field, sizeof field, "ACSEGVAL%02d", n);
    bool pageValue = false;
    for (size_t k = 0; k < breakSegs.size(); ++k)
      if (breakSegs[k] == n) {
        AppendCondition(&filter, std::string(field) + " = " + tmpl::FilterQuote(values[k]));
        pageValue = true;
      }
    if (!pageValue)
      AppendRange(&filter, field, RequestText(v, SegFrom(n), 15), RequestText(v, SegTo(n), 15), 15);
  }
  return filter;
}

namespace {

// --- the row walk ----------------------------------------------------------------------------

// The column named `name` of `t`; HOST_BAD_ARGUMENT when missing.
host::Status Column(const work::WorkTable& t, const char* name, int* out) {
  *out = t.Find(name);
  if (*out < 0) {
    host::tracePrintf("QX0900: work table %s has no column %s", t.name.c_str(), name);
    return host::HOST_BAD_ARGUMENT;
  }
  return host::VIEW_OK;
}

// The line of a text, title or calculated row (TYPE 1 to 5) in `row`.
host::Status WriteTextLine(const GenRun& run, const CompanyRun& c, const work::RowBuffer& row,
                           int16_t rowType) {
  tmpl::ViewInstance* v = run.v;
  TextColumn column{};
  int16_t recType = 0;
  if (!TextLineOfRowType(rowType, &column, &recType)) return host::VIEW_OK;
  if (host::meterTextDue(run.meter)) {
    const int idCol = row.table().Find("ROWID");
    host::meterSetText(
        run.meter,
        "Processing:   Row " + (idCol < 0 ? std::string() : row.Text(static_cast<size_t>(idCol))));
    if (host::meterCancelled(run.meter)) return CancelledByUser(v);
  }
  return InsertTextLine(run.db, run.cat, row, RunSeqNo(v), c.sectNo, c.id.orgId, column, recType);
}

// BrowseRows: the rows of the row set in SEQNO order, each handed to the
// step of its type. A row of type 8 puts the set it names in force (loaded
// into QXCOLD beside the report's when the run has not loaded it yet), a
// row of type 9 the report's; a set still switched at the end is reset.
// The later passes find the set of each row again (RowColumnSets).
host::Status BrowseRows(GenRun& run, CompanyRun& c) {
  work::WorkDb& db = run.db;
  const work::WorkTable& rowd = run.cat[work::WorkTableId::kRowd];
  int seqCol = 0, typeCol = 0, colSetCol = 0, idCol = 0;
  host::RunningStatus s;
  if (!s.Ok(Column(rowd, "SEQNO", &seqCol)) || !s.Ok(Column(rowd, "TYPE", &typeCol)) ||
      !s.Ok(Column(rowd, "COLSETID", &colSetCol)) || !s.Ok(Column(rowd, "ROWID", &idCol)))
    return s;
  // The rows are read first: the steps they start write the work tables.
  std::vector<work::RowBuffer> rows;
  if (!s.Ok(work::ReadRowSet(db, rowd, &rows))) return s;
  bool switched = false;
  for (const work::RowBuffer& row : rows) {
    int32_t seq = 0;
    std::memcpy(&seq, row.at(static_cast<size_t>(seqCol)), 4);
    int16_t type = 0;
    std::memcpy(&type, row.at(static_cast<size_t>(typeCol)), 2);
    host::tracePrintf("QX0900 section %d row %s type %d column set %s", static_cast<int>(c.sectNo),
                      row.Text(static_cast<size_t>(idCol)).c_str(), type, c.colSetId.c_str());
    host::Status r = host::VIEW_OK;
    switch (type) {
      case 0:
        r = GEN_TRACED_AS(
            kTraceSteps,
            "ProcessRowTypeFisc (lpv, lpGenMtr, lSectNo, szFilter, szORGID, szRATETYPE)",
            ProcessAccountRow(run, c, seq));
        break;
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: {
        // The line's description column and record type, by row type.
        static const char* const kTextCalls[6] = {
            nullptr,
            "ProcessRowTypeDesc (lpv, lpGenMtr, lSectNo, ((490)), 1, szORGID)",
            "ProcessRowTypeDesc (lpv, lpGenMtr, lSectNo, ((490)), 2, szORGID)",
            "ProcessRowTypeDesc (lpv, lpGenMtr, lSectNo, ((17)), 2, szORGID)",
            "ProcessRowTypeDesc (lpv, lpGenMtr, lSectNo, ((18)), 2, szORGID)",
            "ProcessRowTypeDesc (lpv, lpGenMtr, lSectNo, ((19)), 2, szORGID)"};
        r = GEN_TRACED_AS(kTraceSteps, kTextCalls[type], WriteTextLine(run, c, row, type));
        break;
      }
      case 8: {
        const std::string id = row.Text(static_cast<size_t>(colSetCol));
        r = GEN_TRACED_AS(kTraceSteps, "ProcessRowTypeChangeColSet (lpv, lpGenMtr)",
                          LoadColumnSet(run, id));
        if (!host::isError(r) && !id.empty()) {
          c.colSetId = id;
          switched = true;
        }
        break;
      }
      case 9:
        c.colSetId = run.defs.ReportColSetId();
        switched = false;
        break;
      default: break;  // 6 and others: nothing written
    }
    if (!s.Ok(r)) return s;
  }
  if (switched) c.colSetId = run.defs.ReportColSetId();
  return s;
}

// --- a section as a table of steps ---------------------------------------------------------

struct Section {
  GenRun& run;
  CompanyRun& c;
  bool consolidate;
};

host::Status SectionRows(Section& p) { return BrowseRows(p.run, p.c); }
// A consolidation calculates once over every company (the run's
// consolidation pass), and builds its cube from the consolidated lines.
host::Status SectionCalcRows(Section& p) {
  return p.consolidate ? host::VIEW_OK : CalcRows(p.run, p.c);
}
host::Status SectionPercentages(Section& p) {
  return p.consolidate ? host::VIEW_OK : CalcPercentages(p.run, p.c);
}
host::Status SectionTotals(Section& p) {
  return p.consolidate ? host::VIEW_OK : CalcTotals(p.run, p.c);
}
host::Status SectionCube(Section& p) {
  return p.consolidate ? host::VIEW_OK : GenerateCube(p.run, p.c);
}
host::Status SectionHeaders(Section& p) { return GenerateHeaders(p.run, p.c); }
// Outside a consolidation every section positions its own columns; a
// consolidation keeps section 1 and positions its columns once, after the
// first company. Whether they are positioned outlives the run (the
// instance's state).
host::Status SectionEnd(Section& p) {
  GeneratorState* st = State(p.run.v);
  if (!p.consolidate) {
    st->colsPositioned = false;
    return host::VIEW_OK;
  }
  return st->colsPositioned ? kStepsDone : host::VIEW_OK;
}
host::Status SectionColumns(Section& p) {
  const host::Status s = PositionColumns(p.run, p.c);
  if (!host::isError(s)) State(p.run.v)->colsPositioned = true;
  return s;
}
// Outside a consolidation the next section gets the next number, once
// this one's columns are positioned.
host::Status SectionNext(Section& p) {
  if (!p.consolidate) p.c.sectNo += 1;
  return host::VIEW_OK;
}

// GenerateReportPage, in this order.
constexpr Step<Section> kSectionSteps[] = {
    {"rows", nullptr, "BrowseRows (lpv, lpGenMtr, QXLINE_SECTNO, szFilter, szORGID, szRATETYPE)",
     SectionRows},
    {"row calculations", nullptr, "CalcRows (lpv, lpGenMtr, QXLINE_SECTNO, szORGID)",
     SectionCalcRows},
    {"percentages", nullptr, "CalcPercentages (lpv, lpGenMtr, QXLINE_SECTNO)", SectionPercentages},
    {"totals", nullptr, "CalcTotals (lpv, lpGenMtr, QXLINE_SECTNO)", SectionTotals},
    {"cube", nullptr, "GenerateQXCUBE (lpv, lpGenMtr, QXLINE_SECTNO, szORGID)", SectionCube},
    {"headers", nullptr, "GenerateHeaders (lpv, lpGenMtr, QXLINE_SECTNO, szORGID)", SectionHeaders},
    {"section end", nullptr, nullptr, SectionEnd},
    {"columns", nullptr, "PositionColumns (lpv, lpGenMtr, section)", SectionColumns},
    {"next section", nullptr, nullptr, SectionNext},
};

}  // namespace

host::Status GenerateReportPage(GenRun& run, CompanyRun& c, const std::vector<int>& breakSegs,
                                const std::vector<std::string>& values) {
  tmpl::ViewInstance* v = run.v;
  c.pageFilter = SectionFilter(v, breakSegs, values);
  c.colSetId = run.defs.ReportColSetId();
  host::tracePrintf("QX0900 section %d company %s filter %s", static_cast<int>(c.sectNo),
                    c.id.orgId.c_str(), c.pageFilter.c_str());
  Section p{run, c, Consolidating(v)};
  return WalkSteps(run, kTraceSteps, kSectionSteps, p);
}

// --- zero suppression and page breaks ------------------------------------------------------

namespace {

// Deletes the run's account and calculated-row lines with NOZERO = 1
// whose 99 amounts are all zero.
host::Status SetAllZerosSwitch(tmpl::ViewInstance* v, work::WorkDb& db,
                               const work::WorkCatalogue& cat) {
  const work::WorkTable& line = cat[work::WorkTableId::kLine];
  int colA = 0, colCU = 0;
  host::RunningStatus s;
  if (!s.Ok(Column(line, "COLA", &colA)) || !s.Ok(Column(line, "COLCU", &colCU))) return s;
  if (colCU - colA != qxdesign::kMaxColumns - 1) return host::HOST_BAD_ARGUMENT;
  std::vector<work::LineKey> zero;
  if (!s.Ok(GEN_TRACED(kTraceSteps, work::AllZeroLines(db, line, colA, qxdesign::kMaxColumns,
                                                       RunSeqNo(v), &zero))))
    return s;
  return s.Merge(GEN_TRACED(kTraceSteps, work::DeleteLines(db, RunSeqNo(v), zero)));
}

// Marks the last line (in key order) of section `sectNo` with NEWPGAFTER
// and RESETPGNO; a section without lines is left alone.
host::Status AddPageBreak(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo) {
  work::LineKey last;
  bool found = false;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceSteps,
                       work::LastLineOfSection(db, RunSeqNo(v), sectNo, &last, &found))) ||
      !found)
    return s;
  return s.Merge(GEN_TRACED(kTraceSteps, work::MarkPageBreak(db, RunSeqNo(v), last)));
}

}  // namespace

host::Status SuppressZerosAndBreakPages(GenRun& run, const CompanyRun& c) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  const int32_t nextSect = c.sectNo;
  host::RunningStatus s;
  if (!s.Ok(StepBoundary(run, "Set All Zeros Switch...")) || !s.Ok(SetAllZerosSwitch(v, db, cat)))
    return s;
  // Sections 1 .. sectNo - 1 are generated; every one before the last
  // ends its page.
  const int32_t last = nextSect - 1;
  for (int32_t sect = 1; sect < last; ++sect)
    if (!s.Ok(AddPageBreak(v, db, sect))) return s;
  return s;
}

}  // namespace qxgen
