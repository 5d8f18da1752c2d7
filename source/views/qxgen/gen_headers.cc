// Page headers and column headings (gen_steps.h).
//
// GenerateHeaders writes a section's page header (one QXHEAD row: margins
// in twips, the ten title texts with their variables expanded, the
// switches and the formatting of the title and heading lines) and its five
// column-heading rows (QXHDR1..QXHDR5: the formatting of heading line n and
// every column's heading text on that line), then labels the company's
// cube rows of the section with the headings. A section that has its
// header already (the next company of a consolidation) only gets the cube
// labels of the new company.
//
// Everything is read in the reported company's own calendar: its periods
// and Q4 from its profile, its report year and period (CompanyRun), the
// dates of every year a text names from its fiscal calendar. The texts are
// expanded by text_vars.h in growing strings under a locale object (the
// process locale is never changed) and cut to their fields when written.
//
// Map: field lookups by name; the company's calendar; the column set's
// headings; the header texts' context; the page header row; the heading
// rows and cube labels; the step.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design/column_codes.h"
#include "design/column_messages.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/session.h"
#include "host/text.h"
#include "template/viewcalls.h"
#include "text_vars.h"

namespace qxgen {
namespace {

using qxdesign::DesignView;
using work::ColumnKind;
using work::Statement;
using work::WorkColumn;
using work::WorkTable;
using work::WorkTableId;

constexpr int kSeverityError = 3;
constexpr int kHeadingLines = 5;
constexpr int kTitleTexts = 10;
constexpr size_t kHeaderWidth = 120;  // HEADERn of QXCOLD
constexpr size_t kLabelWidth = 35;    // LABELn of QXCUBE
constexpr int16_t kSortByCompany = 3;

// --- field lookups by name ---------------------------------------------------------

// The view field number of `name` in design view `view` (0 when it has
// none). The definition records hold their fields by number; the header
// rows name the same fields, so both sides meet by name.
int32_t FieldNumber(DesignView view, std::string_view name) {
  // A static object, not a pointer left to the process: the module can be
  // unloaded, and its destructors then free the maps.
  static const auto kMaps = [] {
    std::map<DesignView, std::map<std::string, int32_t, std::less<>>> maps;
    for (DesignView d : qxdesign::kDesignViews) {
      const qxdesign::DesignViewFields f = qxdesign::FieldsOf(d);
      for (size_t i = 0; i < f.fields.size(); ++i)
        maps[d].emplace(std::string(f.fields[i].name), static_cast<int32_t>(i + 1));
    }
    return maps;
  }();
  const auto m = kMaps.find(view);
  if (m == kMaps.end()) return 0;
  const auto it = m->second.find(name);
  return it == m->second.end() ? 0 : it->second;
}

std::string RecText(const DefinitionRecord& r, DesignView view, std::string_view name) {
  return r.Text(FieldNumber(view, name));
}
int32_t RecInt(const DefinitionRecord& r, DesignView view, std::string_view name) {
  return r.Int(FieldNumber(view, name));
}
// The field's bytes when the record has it at exactly `size` bytes.
const unsigned char* RecBytes(const DefinitionRecord& r, DesignView view, std::string_view name,
                              size_t size) {
  const std::vector<unsigned char>* f = r.Raw(FieldNumber(view, name));
  return f != nullptr && f->size() == size ? f->data() : nullptr;
}
// A text field as stored, blank-padded to `width` (blanks when missing).
std::string RecPadded(const DefinitionRecord& r, DesignView view, std::string_view name,
                      size_t width) {
  const std::vector<unsigned char>* f = r.Raw(FieldNumber(view, name));
  std::string s = f == nullptr ? std::string() : std::string(f->begin(), f->end());
  for (char& ch : s)
    if (ch == '\0') ch = ' ';
  return fitField(s, width);
}

std::string RequestPadded(tmpl::ViewInstance* v, int32_t field, size_t n) {
  return std::string(reinterpret_cast<const char*>(tmpl::FieldData(v, field, v->images)), n);
}

std::string Year4(int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

// --- the company's calendar -------------------------------------------------------

// Reads fiscal year `year` of the calendar behind `link` into `cal` unless
// it is there or known to be missing. Table failures are returned.
host::Status LoadYear(host::LinkId link, int year, FiscalCalendar* cal, std::set<int>* missing) {
  if (year < 1 || year > 9999 || cal->find(year) != nullptr || missing->count(year) != 0)
    return host::VIEW_OK;
  const std::string y = Year4(year);
  bool exists = false;
  host::Status s = GEN_TRACED("qxgen4", host::fiscalYearExists(link, y, &exists));
  if (host::isError(s)) return s;
  if (!exists) {
    missing->insert(year);
    return s;
  }
  FiscalYearDates dates;
  dates.year = year;
  for (int p = 1; p <= 13; ++p) {
    int32_t start = 0, end = 0;
    const host::Status d = host::fiscalPeriodDates(link, y, p, &start, &end);
    // A period beyond the year's last answers HOST_BAD_ARGUMENT: no dates.
    if (d == host::HOST_BAD_ARGUMENT) continue;
    if (host::isError(d)) return GEN_TRACED("qxgen4", d);
    dates.start[static_cast<size_t>(p - 1)] = start;
    dates.end[static_cast<size_t>(p - 1)] = end;
  }
  cal->years.push_back(dates);
  return s;
}

// --- the column set's headings -------------------------------------------------------

// One column of the column set: its code, heading lines, the columns each
// line spans to and its place in the calendar.
struct HeadingColumn {
  std::string code;                             // COLID as stored (3)
  int number = 0;                               // 1..99
  std::array<std::string, kHeadingLines> text;  // HEADERn, expanded and cut to 120
  std::array<int, kHeadingLines> spanTo{};      // HDRTOn's number (COLID's when blank)
  ColumnPeriodSpec spec;
  ColumnPosition pos;
  std::array<std::string, kHeadingLines> raw;  // HEADERn as stored
};

host::Status PostBadCode(tmpl::ViewInstance* v, const std::string& column,
                         const std::string& code) {
  if (column.empty()) {
    host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgBadColumnId, kSeverityError,
                  code.c_str());
  } else {
    host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgNotAColumnCode, kSeverityError,
                  column.c_str(), code.c_str());
  }
  return host::VIEW_CHECK_FAILED;
}

// Reads the headings, spans and period settings of column set `colSetId`
// from QXCOLD. Every code is checked before it names anything: a COLID or
// HDRTO that is not a column code (A to CU) fails with its message.
host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db, const std::string& colSetId,
                         std::vector<HeadingColumn>* out) {
  out->clear();
  std::string sql = "SELECT COLID";
  for (int n = 1; n <= kHeadingLines; ++n) sql += ", HEADER" + std::to_string(n);
  for (int n = 1; n <= kHeadingLines; ++n) sql += ", HDRTO" + std::to_string(n);
  sql +=
      ", FUNCTION, FIELDNAME, FIELDHASH, RPTYR, RPTYROFF FROM QXCOLD WHERE COLSETID = ?"
      " ORDER BY COLID";
  Statement st;
  host::Status s = db.Prepare(sql, &st, "Can't retrieve data: %s\n");
  if (host::isError(s)) return s;
  const std::string set = Padded(colSetId, 12);
  s = db.BindText(st, 1, set.data(), set.size());
  if (host::isError(s)) return s;
  for (;;) {
    const int r = db.Step(st);
    if (r == SQLITE_DONE) break;
    if (r != SQLITE_ROW) return r;
    HeadingColumn c;
    char code[3];
    work::ColumnText(st.get(), 0, code, sizeof code);
    c.code.assign(code, sizeof code);
    const std::string id = Trimmed(code, sizeof code);
    c.number = qxdesign::ColumnNumber(c.code);
    if (c.number < 1) return PostBadCode(v, "", id);
    for (int n = 0; n < kHeadingLines; ++n) {
      std::string h(kHeaderWidth, ' ');
      work::ColumnText(st.get(), 1 + n, h.data(), h.size());
      c.raw[static_cast<size_t>(n)] = h;
      char to[3];
      work::ColumnText(st.get(), 1 + kHeadingLines + n, to, sizeof to);
      const int e = qxdesign::ColumnNumber(std::string_view(to, sizeof to));
      if (e == qxdesign::kNotAColumn) return PostBadCode(v, id, Trimmed(to, sizeof to));
      c.spanTo[static_cast<size_t>(n)] = e == 0 ? c.number : e;
    }
    const int base = 1 + 2 * kHeadingLines;
    c.spec.function = work::ColumnInt16(st.get(), base);
    c.spec.fieldName = work::ColumnInt16(st.get(), base + 1);
    c.spec.fieldHash = work::ColumnInt16(st.get(), base + 2);
    char year[4];
    work::ColumnText(st.get(), base + 3, year, sizeof year);
    c.spec.rptYr.assign(year, sizeof year);
    c.spec.rptYrOff = work::ColumnInt16(st.get(), base + 4);
    out->push_back(std::move(c));
  }
  return host::VIEW_OK;
}

// --- the header texts' context ------------------------------------------------------

HeaderCompany CompanyBlock(const host::CompanyInfo& i) {
  HeaderCompany c;
  c.orgId = i.orgId;
  c.name = i.name;
  for (size_t k = 0; k < c.address.size(); ++k) c.address[k] = i.address[k];
  c.city = i.city;
  c.state = i.state;
  c.zip = i.postal;
  c.country = i.country;
  c.phone = i.phone;
  c.fax = i.fax;
  c.contact = i.contact;
  c.funcCurrency = i.homeCurrency;
  return c;
}

HeaderChoice ChoiceOf(tmpl::ViewInstance* v) {
  HeaderChoice h;
  h.sortBy = tmpl::RecordInt16(v, kSortBy);
  h.swConsol = tmpl::RecordInt16(v, kSwConsol);
  h.swCoyGrp = tmpl::RecordInt16(v, kSwCoyGrp);
  h.swTranslate = tmpl::RecordInt16(v, kSwTrnslate);
  h.curnCode = RequestText(v, kCurnCode, 3);
  return h;
}

// The description of the request's company group (QX0010 field 2), read
// only when the header names the group: by company, consolidated, over a
// company group.
host::Status GroupName(tmpl::ViewInstance* v, const HeaderChoice& h, std::string* out) {
  out->clear();
  if (!(h.sortBy == kSortByCompany && h.swConsol == 1 && h.swCoyGrp == 1)) return host::VIEW_OK;
  tmpl::CompositeSlot groups{};
  host::Status s = OpenSlot(v, QXCOYH2, &groups);
  if (host::isError(s)) return s;
  const std::string id = RequestPadded(v, kCoyGroup, 12);
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedInit(groups)));
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(groups, 1, id.data(), 12, false)));
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRead(groups)));
  char desc[60];
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(groups, 2, desc, 60)));
  if (!host::isError(s)) *out = Trimmed(desc, 60);
  return s;
}

// The descriptions of the page's values of the first four segments printed
// separately (field 3 of the segment-value views the company step
// positions; a level that is not printed separately has no open view).
host::Status SegmentValues(tmpl::ViewInstance* v, std::array<std::string, 4>* out) {
  host::Status s = host::VIEW_OK;
  for (int i = 0; i < 4; ++i) {
    (*out)[static_cast<size_t>(i)].clear();
    const tmpl::CompositeSlot slot = v->composites[GLASV1 + i];
    if (slot.view == nullptr) continue;
    char desc[60];
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(slot, 3, desc, 60)));
    if (host::isError(s)) return s;
    (*out)[static_cast<size_t>(i)] = Trimmed(desc, 60);
  }
  return s;
}

// --- the page header row --------------------------------------------------------------

// A margin (3 decimals, in the options' unit) in twips: times 1440 for
// inches (units 1), else times 566.929 for centimetres. A margin that does
// not come out as a 32-bit number posts its message and counts as 0.
int32_t MarginTwips(tmpl::ViewInstance* v, const unsigned char* margin, int32_t units) {
  if (margin == nullptr) return 0;
  unsigned char factor[10], twips[10];
  host::decFromText(factor, 10, 3, units == 1 ? "1440.000" : "566.929");
  int64_t whole = 0;
  if (host::decMul(twips, 10, 0, margin, 10, 3, factor, 10, 3) == host::VIEW_OK &&
      host::decToInt64(twips, 10, 0, &whole) == host::VIEW_OK && whole >= INT32_MIN &&
      whole <= INT32_MAX)
    return static_cast<int32_t>(whole);
  host::msgPostText(v->hpib, kSeverityError,
                    "Internal Error. BCD value can not be converted to Long value.");
  return 0;
}

// One value to bind: the column and its bytes in the view's form.
struct Bound {
  size_t column;
  std::vector<unsigned char> value;
};

std::vector<unsigned char> BytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::vector<unsigned char>(b, b + n);
}
std::vector<unsigned char> Int16Bytes(int32_t x) {
  const auto y = static_cast<int16_t>(x);
  return BytesOf(&y, sizeof y);
}
std::vector<unsigned char> Int32Bytes(int32_t x) { return BytesOf(&x, sizeof x); }
std::vector<unsigned char> IntBytes(const WorkColumn& c, int32_t x) {
  return c.kind == ColumnKind::kInt16 ? Int16Bytes(x) : Int32Bytes(x);
}

// INSERT INTO <table> (the bound columns) VALUES (...), stepped once. A
// text is bound at the length of its value, every other value as its
// column is stored.
host::Status InsertRow(work::WorkDb& db, const WorkTable& t, const std::vector<Bound>& values) {
  std::string names, marks;
  for (const Bound& b : values) {
    names += (names.empty() ? "" : ", ") + t.columns[b.column].name;
    marks += marks.empty() ? "?" : ",?";
  }
  Statement st;
  host::Status s =
      db.Prepare("INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")", &st);
  if (host::isError(s)) return s;
  for (size_t i = 0; i < values.size(); ++i) {
    const WorkColumn& col = t.columns[values[i].column];
    const std::vector<unsigned char>& value = values[i].value;
    s = col.kind == ColumnKind::kText
            ? db.BindText(st, static_cast<int>(i + 1), value.data(), value.size())
            : db.BindColumn(st, static_cast<int>(i + 1), col, value.data());
    if (host::isError(s)) return s;
  }
  const int r = db.Step(st);
  return r == SQLITE_DONE ? host::VIEW_OK : r;
}

// The QXHEAD row of the section: run, section, margins, the expanded
// titles, the request's switches, and every column named like a field of
// the report specification copied from it (rounding, switches, the
// title-line and heading-line formatting). The page width and column
// positions are left to the column layout.
host::Status InsertHeader(tmpl::ViewInstance* v, work::WorkDb& db, const WorkTable& t,
                          const CompanyRun& c, const std::array<std::string, kTitleTexts>& texts) {
  const RunState& run = State(v)->run;
  const DefinitionRecord& rept = run.rept;
  std::vector<Bound> values;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const WorkColumn& col = t.columns[i];
    const std::string& n = col.name;
    if (n == "SEQNO") {
      values.push_back({i, BytesOf(tmpl::FieldData(v, kSeqNo, v->images), 10)});
    } else if (n == "SECTNO") {
      values.push_back({i, IntBytes(col, c.sectNo)});
    } else if (n == "MGNLEFT" || n == "MGNRIGHT" || n == "MGNTOP" || n == "MGNBOTTOM") {
      values.push_back({i, IntBytes(col, MarginTwips(v, RecBytes(rept, DesignView::kRept, n, 10),
                                                     run.pageUnits))});
    } else if (n.size() > 4 && n.compare(0, 4, "TEXT") == 0 && col.kind == ColumnKind::kText) {
      const int k = std::atoi(n.c_str() + 4);
      if (k < 1 || k > kTitleTexts) continue;
      const std::string text = fitField(texts[static_cast<size_t>(k - 1)], kHeaderTextWidth);
      values.push_back({i, BytesOf(text.data(), text.size())});
    } else if (n == "SWRPTOPTNS") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwRptOptns))});
    } else if (n == "SWAUDTINFO") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwAudtInfo))});
    } else if (n == "SWPAGENOS") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwPageNos))});
    } else if (const unsigned char* b = RecBytes(rept, DesignView::kRept, n, col.size)) {
      values.push_back({i, BytesOf(b, col.size)});
    }
  }
  return InsertRow(db, t, values);
}

// --- the heading rows and cube labels ---------------------------------------------------

// The QXHDRn row of heading line n: the line's formatting from the column
// set header (every column before the column texts named like its field
// for line n: SUPRESS -> SUPRESSn ... SPANLIKE -> SPANLIKEn) and each
// column's expanded heading on that line.
host::Status InsertHeadingRow(tmpl::ViewInstance* v, work::WorkDb& db, const WorkTable& t, int n,
                              const CompanyRun& c, const std::vector<HeadingColumn>& cols) {
  const DefinitionRecord& colh = State(v)->run.colh;
  std::vector<Bound> values;
  const std::string line = std::to_string(n);
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const WorkColumn& col = t.columns[i];
    if (col.name == "SEQNO") {
      values.push_back({i, BytesOf(tmpl::FieldData(v, kSeqNo, v->images), 10)});
      continue;
    }
    if (col.name == "SECTNO") {
      values.push_back({i, IntBytes(col, c.sectNo)});
      continue;
    }
    if (const unsigned char* b = RecBytes(colh, DesignView::kColh, col.name + line, col.size))
      values.push_back({i, BytesOf(b, col.size)});
    if (col.name == "SPANLIKE") break;  // the per-column families follow
  }
  for (const HeadingColumn& h : cols) {
    const int k = t.Find("COL" + qxdesign::ColumnName(h.number));
    if (k < 0) continue;
    const std::string& text = h.text[static_cast<size_t>(n - 1)];
    values.push_back({static_cast<size_t>(k), BytesOf(text.data(), text.size())});
  }
  // The texts go in at their full 120 characters, wider than the column's
  // 35: the column layout compares the first 35 of neighbouring headings
  // and the transfer cuts them to the view's width.
  return InsertRow(db, t, values);
}

// Labels the company's cube rows of the section (the one place the cube's
// labels are written): for heading line n, a column whose expanded heading
// is not blank labels LABELn of its own cube rows and of those of every
// column up to the one its HDRTOn names (none when that lies before it),
// in column order, so that a later heading takes its own columns back. The
// headings come from the column set, not from the heading rows, so that a
// heading the column layout merged into its neighbour's cell (SPANLIKE)
// still labels its column. A label is the heading's first 35 characters.
host::Status WriteLabels(tmpl::ViewInstance* v, work::WorkDb& db, const CompanyRun& c,
                         const std::vector<HeadingColumn>& cols) {
  const unsigned char* seqno = tmpl::FieldData(v, kSeqNo, v->images);
  const std::string org = Padded(c.id.orgId, 6);
  std::array<Statement, kHeadingLines> update;
  for (const HeadingColumn& h : cols) {
    for (int n = 0; n < kHeadingLines; ++n) {
      const std::string text = fitField(h.text[static_cast<size_t>(n)], kLabelWidth);
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      Statement& st = update[static_cast<size_t>(n)];
      host::Status s = host::VIEW_OK;
      if (!st)
        s = db.Prepare("UPDATE QXCUBE SET LABEL" + std::to_string(n + 1) +
                           " = ? WHERE SEQNO = ? AND SECTNO = ? AND COLID = ? AND ORGID = ?",
                       &st);
      if (host::isError(s)) return s;
      const int last = std::min(h.spanTo[static_cast<size_t>(n)], qxdesign::kMaxColumns);
      for (int i = h.number; i <= last; ++i) {
        const std::string code = qxdesign::ColumnCode(i);
        st.Reset();
        s = db.BindText(st, 1, text.data(), text.size());
        if (!host::isError(s)) s = db.BindBlob(st, 2, seqno, 10);
        if (!host::isError(s)) s = db.BindInt(st, 3, c.sectNo);
        if (!host::isError(s)) s = db.BindText(st, 4, code.data(), code.size());
        if (!host::isError(s)) s = db.BindText(st, 5, org.data(), org.size());
        if (host::isError(s)) return s;
        const int r = db.Step(st);
        if (r != SQLITE_DONE) return r;
      }
    }
  }
  return host::VIEW_OK;
}

// Whether the section has its page header row already.
host::Status HeaderExists(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo, bool* exists) {
  *exists = false;
  Statement st;
  host::Status s = db.Prepare("SELECT SEQNO FROM QXHEAD WHERE SEQNO = ? AND SECTNO = ?", &st,
                              "SQL SELECT error: %s  ");
  if (host::isError(s)) return s;
  s = db.BindBlob(st, 1, tmpl::FieldData(v, kSeqNo, v->images), 10);
  if (!host::isError(s)) s = db.BindInt(st, 2, sectNo);
  if (host::isError(s)) return s;
  const int r = db.Step(st);
  if (r != SQLITE_ROW && r != SQLITE_DONE) return r;
  *exists = r == SQLITE_ROW;
  return host::VIEW_OK;
}

// The symbol of `code` from the currency record; "" when it has none or
// cannot be read.
std::string CurrencySymbol(tmpl::ViewInstance* v, const std::string& code) {
  host::LinkId system = 0;
  host::CurrencyRecord r;
  if (code.empty() || host::lnkSystem(v->hpib, &system) != host::VIEW_OK ||
      host::currencyRead(system, code, &r) != host::VIEW_OK)
    return "";
  return r.symbol;
}

// What the headers of a section are made from: the company's calendar
// with every year its texts name, the report's columns with their
// positions and expanded headings, and the locale the dates follow.
struct Headings {
  FiscalCalendar calendar;
  int year = 0;
  std::vector<HeadingColumn> cols;
  HeaderChoice choice;
  int rounding = 0;
};

// Checks the report period of company `c` (its year in its calendar, a
// period 0..15), reads the report's columns and expands their headings
// under `locale`. A year missing from the company's calendar posts "Fiscal
// year %s does not exist in company %s." and answers DB_NOT_FOUND.
host::Status PrepareHeadings(tmpl::ViewInstance* v, work::WorkDb& db, const CompanyRun& c,
                             const TextLocale& locale, Headings* out) {
  const RunState& run = State(v)->run;
  const std::string org = c.id.orgId;
  out->year = std::atoi(c.fiscYear.c_str());
  if (c.fiscPeriod < 0 || c.fiscPeriod > 15) {
    host::msgPostText(v->hpib, kSeverityError,
                      "Fiscal period " + std::to_string(c.fiscPeriod) +
                          " does not exist in company " + org + ".");
    return host::VIEW_CHECK_FAILED;
  }
  FiscalCalendar& calendar = out->calendar;
  calendar.shape = {c.profile.periods, c.profile.q4};
  std::set<int> missing;
  host::Status s = LoadYear(c.link, out->year, &calendar, &missing);
  if (host::isError(s)) return s;
  if (calendar.find(out->year) == nullptr) {
    host::msgPostText(v->hpib, kSeverityError,
                      "Fiscal year " + c.fiscYear + " does not exist in company " + org + ".");
    return host::DB_NOT_FOUND;
  }

  // The report's column set: the columns' positions and the years they name.
  const std::string colSetId = !run.colSetId.empty() ? run.colSetId : c.colSetId;
  s = host::mergeStatus(s, ReadColumns(v, db, colSetId, &out->cols));
  if (host::isError(s)) return s;
  for (HeadingColumn& h : out->cols) {
    h.pos = columnPosition(h.spec, calendar.shape, out->year, c.fiscPeriod);
    if (!h.pos.hasPeriod) continue;
    s = host::mergeStatus(s, LoadYear(c.link, h.pos.year, &calendar, &missing));
    if (!host::isError(s))
      s = host::mergeStatus(s, LoadYear(c.link, h.pos.startYear, &calendar, &missing));
    if (host::isError(s)) return s;
  }

  out->choice = ChoiceOf(v);
  out->rounding = RecInt(run.rept, DesignView::kRept, "ROUNDING");
  HeadingContext hctx;
  hctx.locale = &locale;
  hctx.calendar = &calendar;
  hctx.currency = reportingCurrency(out->choice, c.profile.homeCurrency);
  hctx.symbol = CurrencySymbol(v, hctx.currency);
  hctx.rounding = out->rounding;
  for (HeadingColumn& h : out->cols)
    for (int n = 0; n < kHeadingLines; ++n)
      h.text[static_cast<size_t>(n)] = fitField(
          expandColumnHeading(h.raw[static_cast<size_t>(n)], h.pos, hctx), kHeadingTextWidth);
  return s;
}

}  // namespace

// --- the steps ------------------------------------------------------------------------------

host::Status LabelCubeRows(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c) {
  // Dates follow the user's locale, through a locale object of this call.
  const TextLocale locale("");
  Headings hd;
  const host::Status s = PrepareHeadings(v, db, c, locale, &hd);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, WriteLabels(v, db, c, hd.cols));
}

host::Status GenerateHeaders(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c) {
  GeneratorState* gs = State(v);
  const RunState& run = gs->run;
  work::WorkCatalogue local;
  const work::WorkCatalogue* cat = c.cat;
  if (cat == nullptr) {
    const host::Status b = GEN_TRACED("qxgen4", work::BuildCatalogue(&local));
    if (host::isError(b)) return b;
    cat = &local;
  }

  // Dates follow the user's locale, through a locale object of this call.
  const TextLocale locale("");
  Headings hd;
  host::Status s = PrepareHeadings(v, db, c, locale, &hd);
  if (host::isError(s)) return s;
  const std::vector<HeadingColumn>& cols = hd.cols;
  const HeaderChoice& choice = hd.choice;
  const int year = hd.year;

  bool exists = false;
  s = host::mergeStatus(s, HeaderExists(v, db, c.sectNo, &exists));
  if (host::isError(s)) return s;
  if (exists) return host::mergeStatus(s, WriteLabels(v, db, c, cols));

  host::meterSetText(run.meter, "Generate Headers...");
  if (host::meterCancelled(run.meter)) return CancelledByUser(v);

  // The title texts.
  HeaderContext ctx;
  ctx.locale = &locale;
  std::string groupName;
  s = host::mergeStatus(s, GroupName(v, choice, &groupName));
  if (host::isError(s)) return s;
  ctx.company =
      headerCompany(choice, CompanyBlock(c.profile), CompanyBlock(gs->company), groupName);
  ctx.calendar = hd.calendar;
  ctx.fiscalYear = year;
  ctx.fiscalPeriod = c.fiscPeriod;
  ctx.sessionDate = host::sessionDate(v->hpib);
  ctx.systemDate = host::dateToday();
  ctx.systemTime = host::timeNow();
  ctx.reportType = tmpl::RecordInt16(v, kRptType);
  ctx.swConsol = choice.swConsol;
  ctx.sortBy = choice.sortBy;
  ctx.sortBySeg = RequestText(v, kSortBySeg, 6);
  ctx.acctFrom = RequestText(v, kAcctFrom, 45);
  ctx.acctTo = RequestText(v, kAcctTo, 45);
  ctx.groupFrom = RequestText(v, kGroupFrom, 12);
  ctx.groupTo = RequestText(v, kGroupTo, 12);
  for (int n = 1; n <= kSegments; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    ctx.segDesc[i] = RequestText(v, SegDesc(n), 60);
    ctx.segFrom[i] = RequestText(v, SegFrom(n), 15);
    ctx.segTo[i] = RequestText(v, SegTo(n), 15);
  }
  s = host::mergeStatus(s, SegmentValues(v, &ctx.curSegValue));
  if (host::isError(s)) return s;
  ctx.reportCode = RequestText(v, kReptDefId, 12);
  ctx.reportDesc = run.rept.Empty() ? RequestText(v, kReptDefIdD, 250)
                                    : RecText(run.rept, DesignView::kRept, "DESC");
  ctx.rowSetId = run.rowh.Empty() ? run.rowSetId : RecText(run.rowh, DesignView::kRowh, "ROWSETID");
  ctx.rowDesc = run.rowh.Empty() ? run.rowSetDesc : RecText(run.rowh, DesignView::kRowh, "DESC");
  ctx.colSetId = run.colh.Empty() ? run.colSetId : RecText(run.colh, DesignView::kColh, "COLSETID");
  ctx.colDesc = run.colh.Empty() ? run.colSetDesc : RecText(run.colh, DesignView::kColh, "DESC");
  ctx.dataSetId =
      run.data.Empty() ? run.dataSetId : RecText(run.data, DesignView::kData, "DATASETID");
  ctx.dataDesc = run.data.Empty() ? run.dataSetDesc : RecText(run.data, DesignView::kData, "DESC");
  ctx.rounding = hd.rounding;
  ctx.rateType = RequestText(v, kRateType, 2);
  std::memcpy(ctx.rateExch.data(), tmpl::FieldData(v, kRateExch, v->images), ctx.rateExch.size());
  int32_t rateDate = 0;
  if (host::dateUnpack(tmpl::FieldData(v, kRateDate, v->images), &rateDate) != host::VIEW_OK)
    rateDate = 0;
  ctx.rateDate = rateDate;

  std::array<std::string, kTitleTexts> texts;
  for (int k = 1; k <= kTitleTexts; ++k)
    texts[static_cast<size_t>(k - 1)] = expandHeader(
        RecPadded(run.rept, DesignView::kRept, "TEXT" + std::to_string(k), kHeaderTextWidth), ctx);

  s = host::mergeStatus(s, InsertHeader(v, db, (*cat)[WorkTableId::kHead], c, texts));
  if (host::isError(s)) return s;
  for (int n = 1; n <= kHeadingLines; ++n) {
    const auto t = static_cast<WorkTableId>(static_cast<int>(WorkTableId::kHdr1) + n - 1);
    s = host::mergeStatus(s, InsertHeadingRow(v, db, (*cat)[t], n, c, cols));
    if (host::isError(s)) return s;
  }
  return host::mergeStatus(s, WriteLabels(v, db, c, cols));
}

}  // namespace qxgen
