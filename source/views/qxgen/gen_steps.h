// The steps of a generation run, shared by the files that build them:
//
//   gen_run.cc      the run: run number, definitions, company loop, the
//                   consolidation pass, the transfer into the output views
//   gen_company.cc  the definition records and row and column sets of the
//                   run; one company: its link, activation and access checks,
//                   calendar mapping, rate date, page sections and their
//                   account filters, the row walk, text and calculated-row
//                   lines, column-set switches, zero suppression, page
//                   breaks
//   gen_amounts.cc  account rows: one line per selected account with the
//                   signed, translated amount of every ledger column
//   gen_calc.cc     column and row calculations, row arithmetic, group
//                   totals and percentages
//   gen_headers.cc  page headers and column headings
//   gen_layout.cc   column positions, the cube
//
// Every step answers a host status; an error stops the run (the caller
// passes it on), VIEW_CANCELLED after "Print run cancelled by user.".
#ifndef QXGEN_GEN_STEPS_H
#define QXGEN_GEN_STEPS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gen_run.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// What the company step knows of the company being generated, handed to
// every step that reads its ledger or writes its lines.
struct CompanyRun {
  RunCompany id;              // ORGID and rate type, trimmed
  host::LinkId link = 0;      // the company's link, open while it is generated
  host::CompanyInfo profile;  // its profile: home currency, periods, Q4
  std::string fiscYear;       // the report period in the company's calendar
  int16_t fiscPeriod = 0;
  int32_t rateDate = 0;    // the rate date of both translation stages
  int32_t sectNo = 1;      // section being generated
  std::string pageFilter;  // the section's account filter (ranges and page
                           // segment values), already quoted; may be empty
  std::string colSetId;    // column set in force for the row (12, trimmed)
  const work::WorkCatalogue* cat = nullptr;
  // Views CompanyView opened for this company: view ID and handle.
  std::vector<std::pair<std::string, tmpl::CompositeSlot>> views;
};

// --- shared helpers (gen_steps.cc) -------------------------------------------
// `n` bytes of text, trailing blanks and zero bytes removed.
std::string Trimmed(const void* p, size_t n);
// Request field `field` (`n` bytes of text), trimmed.
std::string RequestText(tmpl::ViewInstance* v, int32_t field, size_t n);
// `s` blank-padded (or cut) to `n` bytes.
std::string Padded(std::string s, size_t n);
// Posts "Print run cancelled by user." and answers VIEW_CANCELLED.
host::Status CancelledByUser(tmpl::ViewInstance* v);
// The open composite in `slot` (gen_view.h Slot), opened on demand.
host::Status OpenSlot(tmpl::ViewInstance* v, int32_t slot, tmpl::CompositeSlot* out);

// Opens view `viewId` ("GL0110") on the company's link unless this
// company has it open already, and answers its handle. The views stay
// open until CloseCompanyViews.
host::Status CompanyView(tmpl::ViewInstance* v, CompanyRun& c, const char* viewId,
                         tmpl::CompositeSlot* out);
// Closes every view CompanyView opened for `c`.
void CloseCompanyViews(tmpl::ViewInstance* v, CompanyRun& c);

// --- gen_company.cc ---------------------------------------------------------
// OpenAndReadViews: the specification's definition records and its row set
// and column set, their lines loaded into QXROWD and QXCOLD; the row set's
// and column set's IDs and descriptions into the run state.
host::Status OpenAndReadViews(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat);
// The definition records of the run (report specification, row set, column
// set, data definition) read into the state; the data definition emptied
// on every run.
host::Status ReadDefinitions(tmpl::ViewInstance* v);
// Loads column set `colSetId` (its header into the state, its lines into
// QXCOLD in place of the set there): the start of the run and the column
// set switch rows. A set whose calculations are circular answers 2 after
// the view's message.
host::Status LoadColumnSet(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& colSetId);
// GenerateReport for one company of the run (not consolidated: with its
// calculations, headers, positions and cube per section).
host::Status GenerateCompany(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const RunCompany& company);
// SetAllZerosSwitch then the page breaks, once per company outside a
// consolidation and once after the consolidation pass in one.
host::Status SuppressZerosAndBreakPages(tmpl::ViewInstance* v, work::WorkDb& db,
                                        const work::WorkCatalogue& cat);

// The report period of the request (`year`, `period` 0 to 15 of the
// session calendar on `sessionLink`) in the calendar of the company on
// `companyLink`:
//   periods 1 to 13: the company's period holding the end date of the
//     request's period;
//   0: period 0 of the company's year holding the request year's first day;
//   14, 15: the same period of the company's year holding its last day.
// `date` is the date looked up in the company's calendar, `rateDate` the
// rate date of the translation: the end of the request's period, the
// first day of the year for period 0.
struct PeriodMapping {
  bool sessionHasPeriod = false;  // the session calendar has the period
  bool companyHasDate = false;    // the company's calendar holds `date`
  std::string year;               // the company's year (4) and period
  int16_t period = 0;
  int32_t date = 0;
  int32_t rateDate = 0;
};
// 0 (the flags say what was found); the status of a failing calendar read.
host::Status MapReportPeriod(host::LinkId sessionLink, host::LinkId companyLink,
                             const std::string& year, int16_t period, PeriodMapping* out);

// --- gen_amounts.cc ---------------------------------------------------------
// ProcessRowTypeFisc: the account row whose QXROWD work row has SEQNO
// `rowSeq`: every ledger column (FUNCTION 1 to 8) of the column set in
// force, then the account-segment descriptions and the row's column
// calculations.
host::Status ProcessAccountRow(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c,
                               int32_t rowSeq);

// --- gen_calc.cc ------------------------------------------------------------
// The lines the calculations work on: one section; a row (rowSeq > 0) or
// every row (0); the company whose calculated-row lines are written.
struct CalcScope {
  int32_t sectNo = 1;
  int32_t rowSeq = 0;
  std::string orgId;     // trimmed
  std::string colSetId;  // column set whose QXCOLD rows apply (trimmed)
};
host::Status CalcColumns(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                         const CalcScope& scope);
host::Status CalcRows(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                      const CalcScope& scope);
host::Status CalcPercentages(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const CalcScope& scope);
host::Status CalcTotals(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                        const CalcScope& scope);
// GetRowSeq: the SEQNO of row `rowId` of the row set in QXROWD; 0 when
// the ID is blank or names no row.
host::Status GetRowSeq(work::WorkDb& db, const std::string& rowId, int32_t* seq);

// --- gen_headers.cc ---------------------------------------------------------
host::Status GenerateHeaders(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c);

// --- gen_layout.cc ----------------------------------------------------------
host::Status PositionColumns(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, int32_t sectNo);
host::Status GenerateCube(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                          CompanyRun& c);

}  // namespace qxgen

#endif  // QXGEN_GEN_STEPS_H
