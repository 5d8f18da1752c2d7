// What the steps of a generation run share, whichever room builds them
// (README.md of this folder maps the rooms): the run (GenRun, with its
// definitions), the company being generated (CompanyRun), the helpers
// every step uses, the views of a company.
//
// Every step answers a host status; an error stops the run (the caller
// passes it on), VIEW_CANCELLED after "Print run cancelled by user.".
#ifndef QXGEN_GEN_STEPS_H
#define QXGEN_GEN_STEPS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/fiscal.h"
#include "host/link.h"
#include "host/meter.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// SORTBY of a report by company.
inline constexpr int16_t kSortByCompany = 3;

// A definition record of the run (report specification QX0190, row set
// header QX0110, column set header QX0120, data definition QX0130): every
// view field's bytes as the view answered them, field n at fields[n - 1];
// an empty record (no fields) when the run has none.
struct DefinitionRecord {
  std::vector<std::vector<unsigned char>> fields;

  bool Empty() const { return fields.empty(); }
  // Field `n` as text, trailing blanks removed ("" for a field the record
  // lacks or one that is not text).
  std::string Text(int32_t n) const;
  // Field `n` as a 16- or 32-bit integer (0 when the record lacks it).
  int32_t Int(int32_t n) const;
  // Field `n`'s raw bytes (nullptr when the record lacks it).
  const std::vector<unsigned char>* Raw(int32_t n) const;
};

// The definitions of a run, read at its start (run/definitions.cc), and
// what the run learns with them; every member starts at its value for a
// new run.
struct RunDefinitions {
  int32_t pageUnits = 0;  // options UNITS: 1 inches, otherwise centimetres
  std::string rowSetId;   // row set header: ROWSETID (12), DESC (60)
  std::string rowSetDesc;
  std::string dataSetId;  // data definition: DATASETID (12), DESC (60)
  std::string dataSetDesc;
  // The definition records; colh is the report's column set header.
  DefinitionRecord rept, rowh, colh, data;
  // Calculations already warned about in this run (a formula without a
  // number, a calculation row left out): one warning per run each.
  std::vector<std::string> calcWarned;

  // The report's own column set: the specification's COLSETID (trimmed;
  // "" before the specification is read). The set in force for a row is
  // CompanyRun::colSetId.
  std::string ReportColSetId() const;
};

// One generation run, handed to every step: the instance (its request
// record, slots and message stack), the run's work database and its
// catalogue, the run's progress meter and its definitions. GenerateReportRun
// makes it and lets it go at the end of the run.
struct GenRun {
  GenRun(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
         host::MeterId meter = 0);
  tmpl::ViewInstance* v;
  work::WorkDb& db;
  const work::WorkCatalogue& cat;
  host::MeterId meter = 0;  // the run's progress meter (0: none)
  RunDefinitions defs;
};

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
// every step that reads its ledger or writes its lines beside the GenRun.
// The one home of the section number, the column set in force and the
// report period (year and period) while the run goes on.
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
  // Views CompanyView opened for this company: view ID and handle.
  std::vector<std::pair<std::string, tmpl::CompositeSlot>> views;
  // The account rows' reads of this company, made on the first account row.
  std::shared_ptr<AmountCache> amounts;
  // The years of the company's calendar found sound for its columns
  // (calendar_years.h): a record of what was read, not of the company,
  // kept by the const steps that read them too.
  mutable std::set<int> calendarYearsChecked;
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
// A call on view `viewId` of company `c` that failed (`s`) on a record it
// could not read, because a stored value does not fit its field: the
// messages posted since there were `keep` give way to one line naming the
// company, the view, the record, the field and the value ("Company
// SAMINC, view GL0031, record 1000 2025 A USD F: OPENBAL "abc" is refused
// (the value does not fit its field in table GLAFS)", host/link.h). A
// failure of another kind is left as it is. Answers `s`.
host::Status NameStoredValue(tmpl::ViewInstance* v, const CompanyRun& c, const char* viewId,
                             int keep, host::Status s);

}  // namespace qxgen

#endif  // QXGEN_GEN_STEPS_H
