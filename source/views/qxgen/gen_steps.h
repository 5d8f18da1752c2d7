// The steps of a generation run, shared by the files that build them:
//
//   gen_walk.h       the walk of a table of steps
//   gen_run.cc       the run as a table: run number, definitions, company
//                    loop, the consolidation pass, the transfer into the
//                    output views
//   gen_definitions.cc  the definition records and the row and column sets
//                    of the run
//   gen_company.cc   one company as a table: its link, activation and
//                    access checks, calendar mapping, page-break segments,
//                    its sections; a consolidation's cube
//   gen_sections.cc  one section as a table: its account filter, the row
//                    walk and text lines, calculations, cube, headers and
//                    positions; zero suppression and page breaks
//   gen_amounts.cc   account rows: one line per selected account with the
//                    signed, translated amount of every ledger column
//   gen_calc.cc      column and row calculations, row arithmetic, group
//                    totals and percentages
//   gen_headers.cc, gen_heading_texts.cc  page headers and column headings
//   gen_layout.cc    column positions, the cube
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

// What the account rows read once per company (gen_amounts.cc): fiscal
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
  int32_t sectNo = 1;      // section being generated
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
// row in a table (gen_walk.h).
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

// --- gen_definitions.cc -----------------------------------------------------
// OpenAndReadViews: fresh instances of the run's views, the options record
// (made with its defaults when missing; UNITS into the state), the row
// set, column set and company group views composed with their lines, the
// definition records (ReadDefinitions) and the G/L options. A column set
// whose calculations are circular answers 2 after the view's message.
host::Status OpenAndReadViews(tmpl::ViewInstance* v);
// populateTablesSqlite: the row set's lines into QXROWD, the column set's
// into an emptied QXCOLD, its column IDs checked.
host::Status PopulateWorkTables(tmpl::ViewInstance* v, work::WorkDb& db,
                                const work::WorkCatalogue& cat);
// The definition records of the run (report specification, row set, column
// set, data definition) read into the state; the data definition emptied
// on every run.
host::Status ReadDefinitions(tmpl::ViewInstance* v);
// Loads column set `colSetId` for a column set switch row: its lines into
// QXCOLD beside the sets there, under its own COLSETID, once per run (a
// set QXCOLD holds already is not read again); its header is read for its
// checks, the state keeps the report's. A set whose calculations are
// circular answers 2 after the view's message.
host::Status LoadColumnSet(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& colSetId);
// --- gen_company.cc ---------------------------------------------------------
// GenerateReport for one company of the run (not consolidated: with its
// calculations, headers, positions and cube per section).
host::Status GenerateCompany(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const RunCompany& company);
// The cube of a consolidation and its labels, built after the
// consolidation pass from the consolidated lines of section 1: for each
// company of `companies` (blank ones skipped), on its own link and in its
// own calendar.
host::Status ConsolidatedCube(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat,
                              const std::vector<RunCompany>& companies);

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

// --- gen_sections.cc --------------------------------------------------------
// GenerateReportPage: one section of company `c` with the values `values`
// of the page-break segments `breakSegs` (segment numbers): its rows, and
// outside a consolidation its calculations and cube, then its headers;
// the section number advances (outside a consolidation) and the columns
// are positioned (in a consolidation once).
host::Status GenerateReportPage(tmpl::ViewInstance* v, work::WorkDb& db,
                                const work::WorkCatalogue& cat, CompanyRun& c,
                                const std::vector<int>& breakSegs,
                                const std::vector<std::string>& values);
// The account filter of a section: the request's account, group and
// sort-code ranges, then each segment's range, or its page value when the
// segment breaks pages (`values` beside `breakSegs`).
std::string SectionFilter(tmpl::ViewInstance* v, const std::vector<int>& breakSegs,
                          const std::vector<std::string>& values);
// SetAllZerosSwitch (meter text "Set All Zeros Switch...", the cancel
// polled) then the page breaks, once per company outside a consolidation
// and once after the consolidation pass in one.
host::Status SuppressZerosAndBreakPages(tmpl::ViewInstance* v, work::WorkDb& db,
                                        const work::WorkCatalogue& cat);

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
  std::string colSetId;  // column set whose QXCOLD rows apply (trimmed): for
                         // one row the set in force for it; for every row
                         // (rowSeq 0, CalcRows, CalcPercentages, CalcTotals)
                         // the report's, each row then finished with the set
                         // in force for it (RowColumnSets)
};
// The calculations of the column set in force (QXCOLD rows of
// scope.colSetId; column codes and their references checked, a malformed
// one stops with a message naming the set and column):
//   CalcColumns      the calculation columns (FUNCTION 9) of every account
//                    line of the row (every row when scope.rowSeq is 0) and
//                    of scope.orgId's calculated-row lines, in the order of
//                    the set header's TOPOSORT: sums (CALCTYPE 0, 1),
//                    percentages of two columns (2), 0 for percentages of
//                    the base row (3, the percentage pass), formulas (4)
//   CalcRows         the calculated rows (TYPE 1) of the section in
//                    dependency order, written into scope.orgId's line of
//                    each, whose calculation columns are then worked out
//                    again from the line's own cells; a circle stops with
//                    text 2120 and status 1
//   CalcPercentages  the percentages of two columns and of the base row on
//                    the lines of every row of TYPE 0 and 1
//   CalcTotals       the group totals (QXTTLS) of those rows: sums, the
//                    calculation columns worked out on the totals
// Calculated cells take the decimals of the line's ledger columns. A
// formula that does not compile stops the run with a message naming the
// column (row) and the formula; a formula without a finite result gives 0
// and one warning per column (row) and run (the step then answers 10).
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

// One column's sum over report lines (AddRow, TotalRows). The caller
// starts `amount` at zero (all-zero bytes read as +0).
struct ColumnSum {
  int column = 0;                 // 1..99 (A..CU)
  unsigned char amount[10] = {};  // packed, three decimals
  int16_t type = 0;      // COLTYPE of the last line read (line key order); kept without lines
  int16_t decimals = 0;  // the largest COLDEC of the lines read; kept without lines
  bool read = false;     // a line was read
};
// AddRow: adds (or, `subtract`, subtracts) into every sum of `sums` its
// column of every line of row `rowSeq` in section `sectNo` of the run (any
// company, account or record type), the lines in key order. A row below 1
// adds nothing. TotalRows: the same over the rows `rowFrom` to `rowTo`
// (nothing when the first is greater). A sum that no longer fits an
// amount stops with a message naming the column and the rows and
// HOST_OVERFLOW (the sums are then partly added); a column outside 1..99
// answers HOST_BAD_ARGUMENT before any SQL is made of it.
host::Status AddRow(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                    int32_t sectNo, int32_t rowSeq, bool subtract, std::vector<ColumnSum>* sums);
host::Status TotalRows(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                       int32_t sectNo, int32_t rowFrom, int32_t rowTo,
                       std::vector<ColumnSum>* sums);

// --- gen_headers.cc ---------------------------------------------------------
// The section's page header (QXHEAD) and heading rows (QXHDR1..QXHDR5) with
// their texts expanded in company `c`'s calendar, and the labels of the
// company's cube rows of the section; a section that has its header
// already gets only the labels. A year missing from the company's calendar
// posts "Fiscal year %s does not exist in company %s." (DB_NOT_FOUND).
host::Status GenerateHeaders(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c);
// The labels alone, for cube rows built after the headers (a
// consolidation's cube, built after the consolidation pass).
host::Status LabelCubeRows(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c);

// --- gen_layout.cc ----------------------------------------------------------
// IsPrintable: whether a column prints for report period `period`. Never
// when FUNCTION is 0; a ledger column of a period's net change or balance
// (FIELDNAME 3 or 20, ending at period FIELDHASH) as PRINTCTRL compares
// FIELDHASH with the period (1 never, 2 >=, 3 <=, 4 !=, 5 >, 6 <, any
// other value always); any other column unless PRINTCTRL is 1.
bool ColumnPrints(int function, int fieldName, int fieldHash, int printCtrl, int period);
// PositionColumns: the page width, the description column and every
// printing column of the section (the report's column set) in twips into
// its QXHEAD row, and each heading cell's width, merged headings
// (SPANLIKE) and border background into its QXHDR1..QXHDR5 rows, which
// must exist. Sets colsPositioned. Measures are in the options' UNITS
// (run.pageUnits), the paper and margins the report specification's
// (run.rept), the description column the column set header's (run.colh),
// the report period run.fiscPeriod.
host::Status PositionColumns(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, int32_t sectNo);
// GenerateQXCUBE: when the report specification asks for a cube (SWCUBE),
// one QXCUBE row per account or calculated-row line of company c.id.orgId
// in section c.sectNo and per column (FUNCTION > 0) of the line's column
// set: the line's amount, sign-reversed by its CURREVSIGN, PERREVSIGN or
// NUMREVSIGN for a column of type 0, 1 or 2, its account attributes, the
// company's name (c.profile.name, else read on c.link); its labels blank
// (GenerateHeaders or LabelCubeRows writes them). Reads the lines as
// they stand: in a consolidation it runs after the consolidation pass,
// once per company.
host::Status GenerateCube(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                          CompanyRun& c);
// The column set in force for each row of the row set in QXROWD, by its
// SEQNO: `reportSet` (trimmed), switched by a row of type 8 to that row's
// COLSETID (a blank one switches nothing) for the rows that follow it, and
// back to `reportSet` by a row of type 9. The passes over every row of a
// section (calculations, percentages, totals, the cube) finish each row
// with its set.
host::Status RowColumnSets(work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& reportSet, std::map<int32_t, std::string>* out);

}  // namespace qxgen

#endif  // QXGEN_GEN_STEPS_H
