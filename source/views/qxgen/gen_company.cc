// The definition records of a run and one company of a generation run
// (gen_steps.h).
//
// Map: field numbers and messages; small helpers; definition records and
// column sets; the company's checks and calendar; page sections and their
// filters; the row walk and its text lines; zero suppression and page
// breaks; the company step.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design/column_codes.h"
#include "design/view_fields.h"
#include "gen_lines.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/apprec.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/session.h"
#include "host/trace.h"
#include "host/users.h"
#include "qxamf/amf_sync.h"
#include "template/composites.h"
#include "template/fieldblock.h"
#include "template/filter_text.h"
#include "template/viewcalls.h"
#include "work/load.h"

namespace qxgen {
namespace {

// --- field numbers and messages ----------------------------------------------------

constexpr int kSeverityError = 3;
constexpr int16_t kSortByCompany = 3;
// The status of a company that cannot be reported.
constexpr host::Status kRefused = 1000;

// Fields of the views read here.
constexpr int32_t kReptRowSet = 8, kReptColSet = 9, kReptDataSet = 10;  // QX0190
constexpr int32_t kSetId = 1, kSetDesc = 2;                             // QX0110, QX0120, QX0130
constexpr int32_t kColhProcessCmd = 378, kColhTopoSort = 381;           // QX0120
constexpr int16_t kCmdCalcOrder = 4;
constexpr size_t kTopoSortBytes = 300;
constexpr int32_t kOptUnits = 10;    // QX0001
constexpr int32_t kSegValValue = 2;  // GL0021
constexpr size_t kSegValueBytes = 15;

constexpr char kMsgNotActivated[] =
    "Incorrect procedure. You must activate KLV in company %s before you can report on it.";
constexpr char kMsgOldVersion[] =
    "Incorrect procedure. Incompatible version of KLV active in company %s.";
constexpr char kMsgNoAccess[] = "Incorrect procedure. User %s may not use company %s.";
constexpr char kMsgNoProfile[] = "Incorrect procedure. Company %s has no company profile.";
constexpr char kMsgPeriods[] =
    "Incorrect procedure. Company %s has %d fiscal periods a year; only 12 or 13 can be reported.";
constexpr char kMsgNoPeriodOfDate[] =
    "Incorrect procedure. The fiscal calendar of company %s has no period holding %s.";
constexpr char kMsgNoReportPeriod[] =
    "Incorrect procedure. Fiscal year %s period %d is not in the calendar of company %s.";
constexpr char kMsgSyncFailed[] =
    "Incorrect procedure. The accounts of company %s could not be brought in step (status %d).";
constexpr char kMsgBadColumn[] = "Invalid column ID \"%s\" in column set %s.";
// The oldest data version of the product that can be reported on.
constexpr char kOldestVersion[4] = "68A";

// --- small helpers -----------------------------------------------------------------

std::string Format(const char* format, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
  char out[512];
  std::snprintf(out, sizeof out, format, a.c_str(), b.c_str(), c.c_str());
  return out;
}

host::Status Refuse(tmpl::ViewInstance* v, const std::string& text) {
  host::msgPostText(v->hpib, kSeverityError, text);
  return kRefused;
}

// yyyymmdd as "yyyy-mm-dd".
std::string DateText(int32_t d) {
  char out[48];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
  return out;
}

bool Consolidating(tmpl::ViewInstance* v) {
  return tmpl::RecordInt16(v, kSortBy) == kSortByCompany && tmpl::RecordInt16(v, kSwConsol) == 1;
}

const unsigned char* RunNumber(tmpl::ViewInstance* v) {
  return tmpl::FieldData(v, kSeqNo, v->images);
}

// The column named `name` of `t`; HOST_BAD_ARGUMENT when missing.
host::Status Column(const work::WorkTable& t, const char* name, int* out) {
  *out = t.Find(name);
  if (*out < 0) {
    host::tracePrintf("QX0900: work table %s has no column %s", t.name.c_str(), name);
    return host::HOST_BAD_ARGUMENT;
  }
  return host::VIEW_OK;
}

// --- definition records and column sets --------------------------------------------

// Every view field of the record `slot` holds into `out`, in one block
// get, with the sizes of the design view's field table.
host::Status BlockGetRecord(const tmpl::CompositeSlot& slot, qxdesign::DesignView view,
                            DefinitionRecord* out) {
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  DefinitionRecord r;
  r.fields.resize(f.fields.size());
  for (size_t i = 0; i < f.fields.size(); ++i) r.fields[i].assign(f.fields[i].size, 0);
  tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(slot), tmpl::ViewOf(slot));
  for (size_t i = 0; i < r.fields.size(); ++i)
    tmpl::BLOCKLIB_Field(b, static_cast<int32_t>(i + 1), r.fields[i].data(), r.fields[i].size());
  const host::Status s = tmpl::BLOCKLIB_errDoGet(b);
  if (!host::isError(s)) *out = std::move(r);
  return s;
}

// Puts `id` (12, verified) into field 1 of `slot` and reads the record;
// `check` runs the view's record check after the read.
host::Status ReadById(const tmpl::CompositeSlot& slot, const std::string& id, bool check) {
  const std::string key = Padded(id, 12);
  host::Status s = GEN_TRACED("qxgen4", tmpl::viewExtendedPut(slot, kSetId, key.data(), 12, true));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRead(slot)));
  if (host::isError(s) || !check) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedVerify(slot)));
}

// Composes `header` with `detail` and back, so that the detail answers
// the lines of the header's record.
host::Status ComposeSet(tmpl::ViewInstance* v, int32_t headerSlot, int32_t detailSlot) {
  tmpl::CompositeSlot h{}, d{};
  host::Status s = OpenSlot(v, headerSlot, &h);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, OpenSlot(v, detailSlot, &d));
  if (host::isError(s)) return s;
  const host::CompositeHandle toDetail[1] = {{tmpl::RvhOf(d), tmpl::ViewOf(d)}};
  const host::CompositeHandle toHeader[1] = {{tmpl::RvhOf(h), tmpl::ViewOf(h)}};
  s = host::mergeStatus(s, host::viewCompCnt(tmpl::RvhOf(h), tmpl::ViewOf(h), 1));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedCompose(h, toDetail)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, host::viewCompCnt(tmpl::RvhOf(d), tmpl::ViewOf(d), 1));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedCompose(d, toHeader)));
}

// The column set header `colSetId`: read and checked, its calculation
// order worked out by the view, then copied into `out`. A circular
// calculation answers 2 after the view's message; `out` keeps what it
// held.
host::Status ReadColumnSetHeader(tmpl::ViewInstance* v, const std::string& colSetId,
                                 DefinitionRecord* out) {
  tmpl::CompositeSlot h{};
  host::Status s = OpenSlot(v, QXCOLH, &h);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, ReadById(h, colSetId, true));
  if (host::isError(s)) return s;
  const int16_t cmd = kCmdCalcOrder;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(h, kColhProcessCmd, &cmd, 2, true)));
  if (host::isError(s)) return s;
  const host::Status p = tmpl::viewExtendedProcess(h);
  char order[kTopoSortBytes + 1] = {};
  const host::Status g = tmpl::viewExtendedGet(h, kColhTopoSort, order, kTopoSortBytes);
  // The view answers a circular calculation with its message and "CYCLE".
  if (!host::isError(g) && std::strncmp(order, "CYCLE", 5) == 0) return 2;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", p));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", g));
  if (host::isError(s)) return s;
  DefinitionRecord colh;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", BlockGetRecord(h, qxdesign::DesignView::kColh, &colh)));
  if (host::isError(s)) return s;
  *out = std::move(colh);
  return s;
}

// Every COLID of set `colSetId` in QXCOLD names a column 1 to 99;
// otherwise the run stops with a message naming the set and the column.
host::Status CheckColumnIds(tmpl::ViewInstance* v, work::WorkDb& db, const std::string& colSetId) {
  work::Statement st;
  host::Status s = db.Prepare("SELECT COLID FROM QXCOLD WHERE COLSETID = ? ORDER BY COLID", &st,
                              "SQL SELECT error: %s\n");
  if (s != 0) return s;
  const std::string key = Padded(colSetId, 12);
  s = db.BindText(st, 1, key.data(), key.size());
  if (s != 0) return s;
  for (;;) {
    const int r = db.Step(st);
    if (r == SQLITE_DONE) return host::VIEW_OK;
    if (r != SQLITE_ROW) return r;
    char code[qxdesign::kCodeWidth];
    work::ColumnText(st.get(), 0, code, sizeof code);
    const int n = qxdesign::ColumnNumber(std::string_view(code, sizeof code));
    if (n < 1 || n > qxdesign::kMaxColumns) {
      host::msgPostText(v->hpib, kSeverityError,
                        Format(kMsgBadColumn, Trimmed(code, sizeof code), colSetId));
      return host::HOST_BAD_ARGUMENT;
    }
  }
}

// The lines of the column set the header view holds (`colSetId`) loaded
// into QXCOLD beside the sets there.
host::Status LoadColumnLines(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const std::string& colSetId) {
  tmpl::CompositeSlot d{};
  host::Status s = OpenSlot(v, QXCOLD, &d);
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", work::LoadFromView(db, cat[work::WorkTableId::kCold], d)));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, CheckColumnIds(v, db, colSetId));
}

// Whether QXCOLD holds lines of set `colSetId` already.
host::Status ColumnSetLoaded(work::WorkDb& db, const std::string& colSetId, bool* loaded) {
  *loaded = false;
  work::Statement st;
  host::Status s =
      db.Prepare("SELECT 1 FROM QXCOLD WHERE COLSETID = ? LIMIT 1", &st, "SQL SELECT error: %s\n");
  if (s != 0) return s;
  const std::string key = Padded(colSetId, 12);
  s = db.BindText(st, 1, key.data(), key.size());
  if (s != 0) return s;
  const int r = db.Step(st);
  if (r != SQLITE_ROW && r != SQLITE_DONE) return r;
  *loaded = r == SQLITE_ROW;
  return host::VIEW_OK;
}

// --- the company's checks and calendar ------------------------------------------------

// The product's data in company `org` is activated at a version that can
// be reported on.
host::Status CheckActivation(tmpl::ViewInstance* v, const std::string& org) {
  host::AppRecHandle h = 0;
  host::Status s = GEN_TRACED("qxgen4", host::apprOpen(v->hpib, org.c_str(), &h));
  if (host::isError(s)) return s;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  const host::Status r = host::apprRead(h, &rec);
  host::apprClose(h);
  if (r == host::DB_NOT_FOUND || r == host::DB_END_OF_TABLE)
    return Refuse(v, Format(kMsgNotActivated, org));
  if (r != 0) return GEN_TRACED("qxgen4", r);
  if (std::memcmp(rec.version, kOldestVersion, 3) < 0)
    return Refuse(v, Format(kMsgOldVersion, org));
  return host::VIEW_OK;
}

// The signed-on user may use company `org`.
host::Status CheckAccess(tmpl::ViewInstance* v, const std::string& org) {
  host::LinkId system = 0;
  host::Status s = GEN_TRACED("qxgen4", host::lnkSystem(v->hpib, &system));
  if (host::isError(s)) return s;
  bool allowed = false;
  const std::string user = host::sessionUser(v->hpib);
  s = GEN_TRACED("qxgen4", host::companyAccess(system, user, org, &allowed));
  if (host::isError(s)) return s;
  if (!allowed) return Refuse(v, Format(kMsgNoAccess, user, org));
  return host::VIEW_OK;
}

// The company's profile, its report period and the rate date:
//   periods 1 to 13: the period of the company's calendar holding the end
//     date of the request's period in the session calendar;
//   0: period 0 of the company's year holding the request year's first day;
//   14, 15: that period of the company's year holding its last day.
// The rate date is the end of the request's period in the session
// calendar; for period 0 the first day of the year.
host::Status MapCalendar(tmpl::ViewInstance* v, CompanyRun& c) {
  const std::string& org = c.id.orgId;
  const host::Status p = host::companyInfoRead(c.link, &c.profile);
  if (p == host::DB_NOT_FOUND) return Refuse(v, Format(kMsgNoProfile, org));
  if (host::isError(p)) return GEN_TRACED("qxgen4", p);
  if (c.profile.periods != 12 && c.profile.periods != 13) {
    char text[256];
    std::snprintf(text, sizeof text, kMsgPeriods, org.c_str(), c.profile.periods);
    return Refuse(v, text);
  }
  const std::string year = RequestText(v, kFiscYr, 4);
  const int16_t period = tmpl::RecordInt16(v, kFiscPer);
  PeriodMapping m;
  const host::Status s = MapReportPeriod(v->wLinkNo, c.link, year, period, &m);
  if (host::isError(s)) return GEN_TRACED("qxgen4", s);
  if (!m.sessionHasPeriod) {
    char text[256];
    std::snprintf(text, sizeof text, kMsgNoReportPeriod, year.c_str(), period,
                  State(v)->company.orgId.c_str());
    return Refuse(v, text);
  }
  if (!m.companyHasDate) return Refuse(v, Format(kMsgNoPeriodOfDate, org, DateText(m.date)));
  c.fiscYear = m.year;
  c.fiscPeriod = m.period;
  c.rateDate = m.rateDate;
  return host::VIEW_OK;
}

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

namespace {

// --- page sections and their filters -----------------------------------------------------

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
// order, from the company's segment values.
host::Status SegmentValues(tmpl::ViewInstance* v, CompanyRun& c, int n,
                           std::vector<std::string>* out) {
  out->clear();
  tmpl::CompositeSlot sv{};
  host::Status s = CompanyView(v, c, "GL0021", &sv);
  if (host::isError(s)) return s;
  const std::string filter = "IDSEG = " + tmpl::FilterQuote(SegmentIdText(n)) +
                             " AND SEGVAL >= " + tmpl::FilterQuote(RequestText(v, SegFrom(n), 15)) +
                             " AND SEGVAL <= " + tmpl::FilterQuote(RequestText(v, SegTo(n), 15));
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(sv)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s,
                        GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(sv, filter.c_str(), true)));
  if (host::isError(s)) return s;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(sv);
    if (f == host::VIEW_END) return s;
    s = host::mergeStatus(s, f);
    if (host::isError(s)) return GEN_TRACED("qxgen4", s);
    char value[kSegValueBytes];
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(sv, kSegValValue, value, kSegValueBytes)));
    if (host::isError(s)) return s;
    out->push_back(Trimmed(value, kSegValueBytes));
  }
}

// The account filter of a section: the request's account, group and
// sort-code ranges, then each segment's range, or its page value when the
// segment breaks pages.
std::string SectionFilter(tmpl::ViewInstance* v, const std::vector<int>& breakSegs,
                          const std::vector<std::string>& values) {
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

}  // namespace

// --- the row walk and its text lines ---------------------------------------------------

namespace {

// The line of a text, title or calculated row (TYPE 1 to 5) in `row`.
host::Status WriteTextLine(tmpl::ViewInstance* v, work::WorkDb& db, const CompanyRun& c,
                           const work::RowBuffer& row, int16_t rowType) {
  TextColumn column{};
  int16_t recType = 0;
  if (!TextLineOfRowType(rowType, &column, &recType)) return host::VIEW_OK;
  GeneratorState* st = State(v);
  if (host::meterTextDue(st->run.meter)) {
    const int idCol = row.table().Find("ROWID");
    host::meterSetText(
        st->run.meter,
        "Processing:   Row " + (idCol < 0 ? std::string() : row.Text(static_cast<size_t>(idCol))));
    if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  }
  return InsertTextLine(db, *c.cat, row, RunNumber(v), c.sectNo, c.id.orgId, column, recType);
}

// BrowseRows: the rows of the row set in SEQNO order, each handed to the
// step of its type. A row of type 8 puts the set it names in force (loaded
// into QXCOLD beside the report's when the run has not loaded it yet), a
// row of type 9 the report's; a set still switched at the end is reset.
// The later passes find the set of each row again (RowColumnSets).
host::Status BrowseRows(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c) {
  GeneratorState* st = State(v);
  const work::WorkTable& rowd = (*c.cat)[work::WorkTableId::kRowd];
  int seqCol = 0, typeCol = 0, colSetCol = 0, idCol = 0;
  host::Status s = Column(rowd, "SEQNO", &seqCol);
  if (s == 0) s = Column(rowd, "TYPE", &typeCol);
  if (s == 0) s = Column(rowd, "COLSETID", &colSetCol);
  if (s == 0) s = Column(rowd, "ROWID", &idCol);
  if (s != 0) return s;
  // The rows are read first: the steps they start write the work tables.
  std::vector<work::RowBuffer> rows;
  {
    work::Statement q;
    s = db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &q, "SQL SELECT error: %s\n");
    if (s != 0) return s;
    for (;;) {
      const int r = db.Step(q);
      if (r == SQLITE_DONE) break;
      if (r != SQLITE_ROW) return r;
      rows.emplace_back(rowd);
      rows.back().Read(q.get());
    }
  }
  s = host::VIEW_OK;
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
      case 0: r = GEN_TRACED("qxgen4", ProcessAccountRow(v, db, c, seq)); break;
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: r = GEN_TRACED("qxgen4", WriteTextLine(v, db, c, row, type)); break;
      case 8: {
        const std::string id = row.Text(static_cast<size_t>(colSetCol));
        r = LoadColumnSet(v, db, *c.cat, id);
        if (!host::isError(r) && r != 2 && !id.empty()) {
          c.colSetId = id;
          switched = true;
        }
        break;
      }
      case 9:
        c.colSetId = st->run.colSetId;
        switched = false;
        break;
      default: break;  // 6 and others: nothing written
    }
    if (r == 2) return r;
    s = host::mergeStatus(s, r);
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  }
  if (switched) c.colSetId = st->run.colSetId;
  return s;
}

// --- zero suppression and page breaks ---------------------------------------------------

struct LineKeyText {
  int32_t sectNo = 0, rowSeq = 0;
  std::string sortBy, orgId, acctId;  // at full width
};

// Deletes the run's account and calculated-row lines with NOZERO = 1
// whose 99 amounts are all zero: the keys are collected first, then each
// line deleted.
host::Status SetAllZerosSwitch(tmpl::ViewInstance* v, work::WorkDb& db,
                               const work::WorkCatalogue& cat) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Set All Zeros Switch...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  const work::WorkTable& line = cat[work::WorkTableId::kLine];
  int colA = 0, colCU = 0;
  host::Status s = Column(line, "COLA", &colA);
  if (s == 0) s = Column(line, "COLCU", &colCU);
  if (s != 0) return s;
  if (colCU - colA != qxdesign::kMaxColumns - 1) return host::HOST_BAD_ARGUMENT;
  std::string sql = "SELECT SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID";
  for (int k = colA; k <= colCU; ++k) sql += ", " + line.columns[static_cast<size_t>(k)].name;
  sql += " FROM QXLINE WHERE SEQNO = ? AND (RECTYPE = ? OR RECTYPE = ?) AND NOZERO = 1";
  std::vector<LineKeyText> zero;
  {
    work::Statement q;
    s = db.Prepare(sql, &q, "SQL SELECT error: %s  ");
    if (s != 0) return s;
    s = db.BindBlob(q, 1, RunNumber(v), 10);
    if (s == 0) s = db.BindInt(q, 2, 0);
    if (s == 0) s = db.BindInt(q, 3, 1);
    if (s != 0) return GEN_TRACED("qxgen4", s);
    for (;;) {
      const int r = db.Step(q);
      if (r == SQLITE_DONE) break;
      if (r != SQLITE_ROW) return r;
      bool allZero = true;
      for (int k = 0; k < qxdesign::kMaxColumns && allZero; ++k) {
        unsigned char amount[work::kPackedBytes];
        work::ColumnPacked(q.get(), 5 + k, amount);
        allZero = host::decSign(amount, work::kPackedBytes) == 0;
      }
      if (!allZero) continue;
      LineKeyText key;
      key.sectNo = work::ColumnInt32(q.get(), 0);
      key.rowSeq = work::ColumnInt32(q.get(), 1);
      key.sortBy.resize(60);
      key.orgId.resize(6);
      key.acctId.resize(45);
      work::ColumnText(q.get(), 2, key.sortBy.data(), 60);
      work::ColumnText(q.get(), 3, key.orgId.data(), 6);
      work::ColumnText(q.get(), 4, key.acctId.data(), 45);
      zero.push_back(std::move(key));
    }
  }
  if (zero.empty()) return host::VIEW_OK;
  work::Statement del;
  s = db.Prepare(
      "DELETE FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND SORTBY = ? AND "
      "ORGID = ? AND ACCTID = ?",
      &del);
  if (s != 0) return s;
  for (const LineKeyText& k : zero) {
    del.Reset();
    s = db.BindBlob(del, 1, RunNumber(v), 10);
    if (s == 0) s = db.BindInt(del, 2, k.sectNo);
    if (s == 0) s = db.BindInt(del, 3, k.rowSeq);
    if (s == 0) s = db.BindText(del, 4, k.sortBy.data(), 60);
    if (s == 0) s = db.BindText(del, 5, k.orgId.data(), 6);
    if (s == 0) s = db.BindText(del, 6, k.acctId.data(), 45);
    if (s != 0) return GEN_TRACED("qxgen4", s);
    if (db.Step(del) != SQLITE_DONE) return 1;
  }
  return host::VIEW_OK;
}

// Marks the last line (in key order) of section `sectNo` with NEWPGAFTER
// and RESETPGNO; a section without lines is left alone.
host::Status AddPageBreak(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo) {
  work::Statement q;
  host::Status s = db.Prepare(
      "SELECT SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? "
      "ORDER BY SEQNO DESC, SECTNO DESC, ROWSEQ DESC, SORTBY DESC, ORGID DESC, ACCTID DESC "
      "LIMIT 1",
      &q, "SQL SELECT error: %s  ");
  if (s != 0) return s;
  s = db.BindBlob(q, 1, RunNumber(v), 10);
  if (s == 0) s = db.BindInt(q, 2, sectNo);
  if (s != 0) return GEN_TRACED("qxgen4", s);
  const int r = db.Step(q);
  if (r == SQLITE_DONE) return host::VIEW_OK;
  if (r != SQLITE_ROW) return r;
  LineKeyText k;
  k.rowSeq = work::ColumnInt32(q.get(), 1);
  k.sortBy.resize(60);
  k.orgId.resize(6);
  k.acctId.resize(45);
  work::ColumnText(q.get(), 2, k.sortBy.data(), 60);
  work::ColumnText(q.get(), 3, k.orgId.data(), 6);
  work::ColumnText(q.get(), 4, k.acctId.data(), 45);
  q.Finalize();
  work::Statement u;
  s = db.Prepare(
      "UPDATE QXLINE SET NEWPGAFTER = 1, RESETPGNO = 1 WHERE SEQNO = ? AND SECTNO = ? AND "
      "ROWSEQ = ? AND SORTBY = ? AND ORGID = ? AND ACCTID = ?",
      &u);
  if (s != 0) return s;
  s = db.BindBlob(u, 1, RunNumber(v), 10);
  if (s == 0) s = db.BindInt(u, 2, sectNo);
  if (s == 0) s = db.BindInt(u, 3, k.rowSeq);
  if (s == 0) s = db.BindText(u, 4, k.sortBy.data(), 60);
  if (s == 0) s = db.BindText(u, 5, k.orgId.data(), 6);
  if (s == 0) s = db.BindText(u, 6, k.acctId.data(), 45);
  if (s != 0) return GEN_TRACED("qxgen4", s);
  if (db.Step(u) != SQLITE_DONE) return 1;
  return host::VIEW_OK;
}

}  // namespace

host::Status SuppressZerosAndBreakPages(tmpl::ViewInstance* v, work::WorkDb& db,
                                        const work::WorkCatalogue& cat) {
  host::Status s = SetAllZerosSwitch(v, db, cat);
  if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  // Sections 1 .. sectNo - 1 are generated; every one before the last
  // ends its page.
  const int32_t last = State(v)->run.sectNo - 1;
  for (int32_t sect = 1; sect < last; ++sect) {
    s = host::mergeStatus(s, AddPageBreak(v, db, sect));
    if (host::isError(s)) return s;
  }
  return s;
}

// --- definition records of the run -----------------------------------------------------

host::Status ReadDefinitions(tmpl::ViewInstance* v) {
  GeneratorState* st = State(v);
  // Nothing of an earlier run stays: the data definition in particular.
  st->run.rept = {};
  st->run.rowh = {};
  st->run.colh = {};
  st->run.data = {};
  st->run.dataSetId.clear();
  st->run.dataSetDesc.clear();

  tmpl::CompositeSlot rept{}, rowh{};
  host::Status s = OpenSlot(v, QXREPT, &rept);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedInit(rept)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, ReadById(rept, RequestText(v, kReptDefId, 12), true));
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", BlockGetRecord(rept, qxdesign::DesignView::kRept, &st->run.rept)));
  if (host::isError(s)) return s;
  st->run.rowSetId = st->run.rept.Text(kReptRowSet);
  st->run.colSetId = st->run.rept.Text(kReptColSet);
  st->run.dataSetId = st->run.rept.Text(kReptDataSet);

  s = host::mergeStatus(s, OpenSlot(v, QXROWH, &rowh));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, ReadById(rowh, st->run.rowSetId, true));
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", BlockGetRecord(rowh, qxdesign::DesignView::kRowh, &st->run.rowh)));
  if (host::isError(s)) return s;
  st->run.rowSetDesc = st->run.rowh.Text(kSetDesc);

  const host::Status c = ReadColumnSetHeader(v, st->run.colSetId, &st->run.colh);
  if (c == 2) return c;
  s = host::mergeStatus(s, c);
  if (host::isError(s)) return s;
  st->run.colSetDesc = st->run.colh.Text(kSetDesc);

  if (!st->run.dataSetId.empty()) {
    tmpl::CompositeSlot data{};
    s = host::mergeStatus(s, OpenSlot(v, QXDATA, &data));
    if (host::isError(s)) return s;
    s = host::mergeStatus(s, ReadById(data, st->run.dataSetId, false));
    if (host::isError(s)) return s;
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", BlockGetRecord(data, qxdesign::DesignView::kData, &st->run.data)));
    if (host::isError(s)) return s;
    st->run.dataSetDesc = st->run.data.Text(kSetDesc);
  }
  host::tracePrintf("QX0900 definitions rows %s columns %s data %s", st->run.rowSetId.c_str(),
                    st->run.colSetId.c_str(), st->run.dataSetId.c_str());
  return s;
}

host::Status LoadColumnSet(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& colSetId) {
  bool loaded = false;
  host::Status s = ColumnSetLoaded(db, colSetId, &loaded);
  if (s != 0 || loaded) return s;
  // The header is read for its checks (the set exists, its calculations
  // are not circular); the state keeps the report's header.
  DefinitionRecord header;
  s = ReadColumnSetHeader(v, colSetId, &header);
  if (s == 2 || host::isError(s)) return s;
  return host::mergeStatus(s, LoadColumnLines(v, db, cat, colSetId));
}

host::Status OpenAndReadViews(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Opening Views...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  // Fresh instances for every run: details before their headers.
  static const int32_t kClosed[] = {QXHEAD,     QXTTLS,  QXHDR1, QXHDR1 + 1, QXHDR1 + 2, QXHDR1 + 3,
                                    QXHDR1 + 4, QXDATA,  GLOPT,  QXLINE,     QXROWD,     QXREPT,
                                    QXROWH,     QXCOLD,  QXCOLH, QXCOYD,     QXCOYH,     ASORGS,
                                    QXCOYD2,    QXCOYH2, QXCUBE, QXINFO};
  for (int32_t slot : kClosed) tmpl::CloseComposite(v, slot);

  // The options record, made with its defaults when the company has none.
  tmpl::CompositeSlot opt{};
  host::Status s = OpenSlot(v, QXOPT, &opt);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedInit(opt)));
  if (host::isError(s)) return s;
  int32_t exists = 0;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedExists(opt, &exists)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, exists != 0 ? GEN_TRACED("qxgen4", tmpl::viewExtendedRead(opt))
                                       : GEN_TRACED("qxgen4", tmpl::viewExtendedInsert(opt)));
  if (host::isError(s)) return s;
  int16_t units = 0;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(opt, kOptUnits, &units, 2)));
  if (host::isError(s)) return s;
  st->run.pageUnits = units;

  for (const auto& [h, d] : {std::pair{QXROWH, QXROWD}, std::pair{QXCOLH, QXCOLD},
                             std::pair{QXCOYH, QXCOYD}, std::pair{QXCOYH2, QXCOYD2}}) {
    s = host::mergeStatus(s, ComposeSet(v, h, d));
    if (host::isError(s)) return s;
  }
  const host::Status r = ReadDefinitions(v);
  if (r == 2) return r;
  s = host::mergeStatus(s, r);
  if (host::isError(s)) return s;

  // populateTablesSqlite: the row set's lines, then the column set's.
  tmpl::CompositeSlot rows{};
  s = host::mergeStatus(s, OpenSlot(v, QXROWD, &rows));
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen5", work::LoadFromView(db, cat[work::WorkTableId::kRowd], rows)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", db.EmptyTable("QXCOLD")));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, LoadColumnLines(v, db, cat, st->run.colSetId));
  if (host::isError(s)) return s;

  tmpl::CompositeSlot gl{};
  s = host::mergeStatus(s, OpenSlot(v, GLOPT, &gl));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedInit(gl)));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRead(gl)));
}

// --- the company step ----------------------------------------------------------------

namespace {

// GenerateReportPage: one section of the company with the page values
// `values` of the page-break segments.
host::Status GenerateReportPage(tmpl::ViewInstance* v, work::WorkDb& db,
                                const work::WorkCatalogue& cat, CompanyRun& c,
                                const std::vector<int>& breakSegs,
                                const std::vector<std::string>& values) {
  GeneratorState* st = State(v);
  const bool consolidate = Consolidating(v);
  c.sectNo = st->run.sectNo;
  c.pageFilter = SectionFilter(v, breakSegs, values);
  c.colSetId = st->run.colSetId;
  host::tracePrintf("QX0900 section %d company %s filter %s", static_cast<int>(c.sectNo),
                    c.id.orgId.c_str(), c.pageFilter.c_str());
  host::Status s = BrowseRows(v, db, c);
  if (host::isError(s) || s == 2 || s == host::VIEW_CANCELLED) return s;
  CalcScope scope;
  scope.sectNo = c.sectNo;
  scope.orgId = c.id.orgId;
  scope.colSetId = c.colSetId;
  if (!consolidate) {
    s = host::mergeStatus(s, CalcRows(v, db, cat, scope));
    if (host::isError(s)) return s;
    s = host::mergeStatus(s, CalcPercentages(v, db, cat, scope));
    if (host::isError(s)) return s;
    s = host::mergeStatus(s, CalcTotals(v, db, cat, scope));
    if (host::isError(s)) return s;
  }
  // A consolidation's cube is built from the consolidated lines, after
  // the consolidation pass (ConsolidatedCube).
  if (!consolidate) {
    s = host::mergeStatus(s, GenerateCube(v, db, cat, c));
    if (host::isError(s)) return s;
  }
  s = host::mergeStatus(s, GenerateHeaders(v, db, c));
  if (host::isError(s)) return s;
  const int32_t section = c.sectNo;
  if (!consolidate) {
    st->run.sectNo += 1;
    st->colsPositioned = false;
  } else if (st->colsPositioned) {
    return s;
  }
  s = host::mergeStatus(s, PositionColumns(v, db, cat, section));
  if (!host::isError(s)) st->colsPositioned = true;
  return s;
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

// The company's part of the run once its link is open.
host::Status GenerateOnLink(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            CompanyRun& c) {
  host::Status s = CheckActivation(v, c.id.orgId);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, MapCalendar(v, c));
  if (host::isError(s)) return s;
  GeneratorState* st = State(v);
  st->run.fiscYear = c.fiscYear;
  st->run.fiscPeriod = c.fiscPeriod;
  host::tracePrintf("QX0900 company %s period %s/%d rate date %d", c.id.orgId.c_str(),
                    c.fiscYear.c_str(), c.fiscPeriod, static_cast<int>(c.rateDate));

  const host::Status sync = qxamf::qxamfSyncAccounts(c.link);
  if (sync != 0) {
    char text[256];
    std::snprintf(text, sizeof text, kMsgSyncFailed, c.id.orgId.c_str(), static_cast<int>(sync));
    host::msgPostText(v->hpib, kSeverityError, text);
    return GEN_TRACED("qxgen4", sync);
  }

  const std::vector<int> breakSegs = PageBreakSegments(v);
  std::vector<std::vector<std::string>> levels(breakSegs.size());
  for (size_t k = 0; k < breakSegs.size(); ++k) {
    s = host::mergeStatus(s, SegmentValues(v, c, breakSegs[k], &levels[k]));
    if (host::isError(s)) return s;
  }
  std::vector<std::vector<std::string>> sections;
  Combinations(levels, &sections);
  for (const std::vector<std::string>& values : sections) {
    const host::Status p = GenerateReportPage(v, db, cat, c, breakSegs, values);
    if (p == 2) return p;
    s = host::mergeStatus(s, p);
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  }
  if (!Consolidating(v)) {
    s = host::mergeStatus(s, SuppressZerosAndBreakPages(v, db, cat));
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  }
  return s;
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
  host::Status s = CheckAccess(v, c.id.orgId);
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", host::lnkOpen(v->hpib, c.id.orgId.c_str(), false, &c.link)));
  if (!host::isError(s)) *opened = true;
  return s;
}

}  // namespace

host::Status ConsolidatedCube(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat,
                              const std::vector<RunCompany>& companies) {
  GeneratorState* st = State(v);
  host::Status s = host::VIEW_OK;
  for (const RunCompany& company : companies) {
    if (company.orgId.empty()) continue;
    CompanyRun c;
    c.id = company;
    c.cat = &cat;
    c.colSetId = st->run.colSetId;
    c.sectNo = 1;
    bool opened = false;
    host::Status r = OpenCompanyLink(v, c, &opened);
    if (!host::isError(r)) r = host::mergeStatus(r, MapCalendar(v, c));
    if (!host::isError(r)) r = host::mergeStatus(r, GenerateCube(v, db, cat, c));
    if (!host::isError(r)) r = host::mergeStatus(r, LabelCubeRows(v, db, c));
    CloseCompanyViews(v, c);
    if (opened) host::lnkClose(c.link);
    s = host::mergeStatus(s, r);
    if (host::isError(s)) return s;
  }
  return s;
}

host::Status GenerateCompany(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const RunCompany& company) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Generating Report...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  if (company.orgId.empty()) return host::VIEW_OK;

  CompanyRun c;
  c.id = company;
  c.cat = &cat;
  c.colSetId = st->run.colSetId;
  bool opened = false;
  // A company other than the session's is read only for a user who may use it.
  host::Status s = OpenCompanyLink(v, c, &opened);
  if (host::isError(s)) return s;
  // A link opened here reads the company's pass in one read level, as the
  // run does on the session company's link: the reads share one snapshot
  // and pay the file locks once.
  int16_t level = 0;
  uint32_t readLevel = 0;
  const bool reading = opened && host::lnkBeginReadTrans(c.link, &level, &readLevel) == 0;
  s = host::mergeStatus(s, GenerateOnLink(v, db, cat, c));
  host::Status closing = host::VIEW_OK;
  if (!host::isError(s) && s != 2 && s != host::VIEW_CANCELLED) {
    host::meterSetText(st->run.meter, "Closing Views...");
    if (host::meterCancelled(st->run.meter)) closing = CancelledByUser(v);
  }
  CloseCompanyViews(v, c);
  if (reading) host::lnkCommitTrans(c.link, &level, readLevel);
  if (opened) host::lnkClose(c.link);
  if (s == 2 || host::isError(s)) return s;
  return closing != host::VIEW_OK ? closing : s;
}

}  // namespace qxgen
