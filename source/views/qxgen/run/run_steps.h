// The run room's steps, private to run/ (run.h is its face): the
// generation run of QX0900 (Process command 0 after the request's check),
// GenerateReportRun, and the steps it is made of (definitions.cc,
// company.cc, sections.cc).
//
// A run opens its own in-memory work database (work/work_db.h), creates the
// eleven work tables, takes a run number from CS0020 in a transaction of its
// own, reads the specification's row set and column set and loads their
// lines into QXROWD and QXCOLD, runs the company loop and the consolidation
// pass, and writes every work table of the run into the output views under
// the run number in one transaction (work/transfer.h). The work database is
// closed on every path. On success the request's SEQNO holds the run
// number.
//
// Statuses: 0 (or a warning kept from a host call); 1234 after "Print run
// cancelled by user." with nothing of the run left in the output views;
// an error status after its message otherwise ("Internal Error. Could not
// get a sequence number." when CS0020's record cannot be read or written
// or answers a zero run number).
#ifndef QXGEN_RUN_RUN_STEPS_H
#define QXGEN_RUN_RUN_STEPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "gen_steps.h"
#include "host/link.h"
#include "host/meter.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// The companies of the run, in the order the loop visits them:
//   SORTBY 3 with SWCOYGRP on: the members of the company groups from
//     COYGROUP to COYGROUP (QX0010, then each group's lines in QX0011),
//     each with its member's rate type;
//   SORTBY 3 with SWCOYGRP off: the companies (ORGTYPE 1) of AS0020 from
//     COYFROM to COYTO, each with GL0005's default rate type;
//   any other SORTBY: the session company with its rate type.
// A fetch ends a browse only with VIEW_END; any other error fails the list.
host::Status CompanyList(tmpl::ViewInstance* v, std::vector<RunCompany>* out);

// The run, as the table of steps in run/run.cc over the run's GenRun (on
// `meter`, 0 for none): the request's check ("genVerify (lpv)"), the work
// database and its tables, the run number, the definitions ("Opening
// Views..."), the row and column lines, the company loop, the
// consolidation pass, the transfer. A failing step is traced with its call
// text under "qxgen4" (gen_trace.h).
host::Status GenerateReportRun(tmpl::ViewInstance* v, host::MeterId meter);

// --- definitions.cc -----------------------------------------------------------
// OpenAndReadViews: fresh instances of the run's views, the options record
// (made with its defaults when missing; UNITS into the definitions), the row
// set, column set and company group views composed with their lines, the
// definition records (ReadDefinitions) and the G/L options. A column set
// whose calculations are circular stops the run in the line of a refused
// stored record naming the column (view QX0121) that leads back to
// itself; a calculation order refused for another reason answers 2 after
// the view's message.
host::Status OpenAndReadViews(GenRun& run);
// populateTablesSqlite: the row set's lines into QXROWD, the column set's
// into an emptied QXCOLD, its column IDs checked.
host::Status PopulateWorkTables(GenRun& run);
// The definition records of the run (report specification, row set, column
// set, data definition) read into run.defs; the data definition emptied
// first.
host::Status ReadDefinitions(GenRun& run);
// Loads column set `colSetId` for a column set switch row: its lines into
// QXCOLD beside the sets there, under its own COLSETID, once per run (a
// set QXCOLD holds already is not read again); its header is read for its
// checks, run.defs keeps the report's. A set whose calculations are
// circular stops the run as OpenAndReadViews says.
host::Status LoadColumnSet(GenRun& run, const std::string& colSetId);
// --- company.cc ----------------------------------------------------------------
// GenerateReport for one company of the run (not consolidated: with its
// calculations, headers, positions and cube per section) in the run's
// company context `c`: what belongs to one company is set anew, the
// section number carries on from the companies before.
host::Status GenerateCompany(GenRun& run, const RunCompany& company, CompanyRun& c);
// The company's master records a run reads (host::masterRecordViews: its
// profile, account groups, segments, segment values, the accounts that
// may hold a value longer than its segment, the first fiscal set of each
// currency), each verified by its host view on the company's link before
// any amount depends on it, and the decimals of its functional currency:
// a stored value outside its field's rules posts one line naming the
// company, view, record, field and value (design/stored_fault.h; a
// currency "Table CSCCD, record CAD: DECIMALS is 4; ...") and answers
// VIEW_CHECK_FAILED; a record that cannot be read is named by its stored
// value; another failing view call answers its status (master_records.cc).
host::Status VerifyMasterRecords(tmpl::ViewInstance* v, CompanyRun& c);
// The cube of a consolidation and its labels, built after the
// consolidation pass from the consolidated lines of section 1: for each
// company of `companies` (blank ones skipped), on its own link and in its
// own calendar.
host::Status ConsolidatedCube(GenRun& run, const std::vector<RunCompany>& companies);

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

// --- sections.cc ---------------------------------------------------------------
// GenerateReportPage: one section of company `c` with the values `values`
// of the page-break segments `breakSegs` (segment numbers): its rows, and
// outside a consolidation its calculations and cube, then its headers;
// the columns are positioned (in a consolidation once) and the section
// number advances (outside a consolidation).
host::Status GenerateReportPage(GenRun& run, CompanyRun& c, const std::vector<int>& breakSegs,
                                const std::vector<std::string>& values);
// The account filter of a section: the request's account, group and
// sort-code ranges, then each segment's range, or its page value when the
// segment breaks pages (`values` beside `breakSegs`).
std::string SectionFilter(tmpl::ViewInstance* v, const std::vector<int>& breakSegs,
                          const std::vector<std::string>& values);
// SetAllZerosSwitch (meter text "Set All Zeros Switch...", the cancel
// polled) then the page breaks, once per company outside a consolidation
// and once after the consolidation pass in one; c.sectNo is the number the
// next section would get (sections 1 .. c.sectNo - 1 are generated).
host::Status SuppressZerosAndBreakPages(GenRun& run, const CompanyRun& c);

}  // namespace qxgen

#endif  // QXGEN_RUN_RUN_STEPS_H
