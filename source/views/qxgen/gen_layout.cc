// Column positions of a section and the report cube (gen_steps.h).
//
// PositionColumns lays one section's columns out across the page: the
// usable page width, the description column and every printing column in
// whole twips (1/1440 inch) into the section's QXHEAD row, and the width,
// border background and merged headings of each column-heading cell into
// its QXHDR1..QXHDR5 rows. Measures are kept in thousandths of a twip
// (the packed page measures carry three decimals) and turned into whole
// twips only where they are stored.
//
// GenerateCube writes one QXCUBE row per amount of every account and
// calculated-row line of one company and section, per column of the
// line's column set; its labels are written by the headers step
// (gen_headers.cc), from the expanded headings over their HDRTO spans.
//
// Column IDs and heading spans become SQL column names and array indexes
// only as numbers checked by qxdesign::ColumnNumber; a stored code that is
// no column code stops the step with a message naming set and column.
//
// Map: measures; the definition records' fields; the columns of a set;
// the page and the description column; positions; heading cells; the
// cube.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/column_codes.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/paper.h"
#include "text_vars.h"
#include "work/columns.h"

namespace qxgen {
namespace {

using work::WorkTableId;

constexpr int kSeverityError = 3;
constexpr int kHeadingLines = 5;
constexpr size_t kHeadingWidth = 35;     // QXHDRn COLx and QXCUBE LABELn
constexpr int kNoBorderBackground = 17;  // BDRBGCOLn: the cell has no background
constexpr int kColumns = qxdesign::kMaxColumns;

constexpr char kMsgNotLong[] = "Internal Error. BCD value can not be converted to Long value.";
constexpr char kMsgBadColumnId[] =
    "Invalid Input. Column set %s has a column \"%s\" whose ID is not a column code (A to CU).";
constexpr char kMsgBadSpan[] =
    "Invalid Input. Column %s of column set %s spans heading line %d to \"%s\", which is not a "
    "column code (A to CU).";
constexpr char kMsgBadPaper[] =
    "Invalid Input. Report specification %s asks for paper size %d in orientation %d, which is "
    "not a paper the report can be laid out on.";
constexpr char kMsgNoHeader[] =
    "The page header of section %d of this run is missing: its columns cannot be positioned.";
constexpr char kMsgNoHeadings[] =
    "The column headings (QXHDR%d) of section %d of this run are missing: its columns cannot be "
    "positioned.";

// Posts `text` at severity 3.
void PostError(tmpl::ViewInstance* v, const std::string& text) {
  host::msgPostText(v->hpib, kSeverityError, text);
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The run number (10 packed bytes) of the request.
const unsigned char* RunNumber(tmpl::ViewInstance* v) {
  return tmpl::FieldData(v, kSeqNo, v->images);
}

// --- measures ------------------------------------------------------------------

// A length in thousandths of a twip.
using Milli = int64_t;
constexpr Milli kTwip = 1000;

// a / b rounded half away from zero (b > 0), as the host's packed division
// rounds to three decimals.
Milli DivRound(Milli a, Milli b) {
  Milli q = a / b;
  const Milli r = a % b;
  if (2 * (r < 0 ? -r : r) >= b) q += a < 0 ? -1 : 1;
  return q;
}

// The largest measure taken, in either direction: one that fits 32 bits
// as whole twips. Sums of a few hundred such measures stay far inside 64
// bits.
constexpr Milli kMaxMeasure = Milli{INT32_MAX} * kTwip;

// MoneyToLong: a measure as whole twips (rounded half away from zero). A
// value outside 32 bits posts kMsgNotLong and answers VIEW_REFUSED.
host::Status ToLong(tmpl::ViewInstance* v, Milli m, int32_t* out) {
  const Milli whole = DivRound(m, kTwip);
  if (whole < INT32_MIN || whole > INT32_MAX) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = static_cast<int32_t>(whole);
  return host::VIEW_OK;
}

// ConvertToTwips: a packed measure (10 bytes, 3 decimals) in the options'
// unit, in thousandths of a twip: times 1440.000 when `units` is 1
// (inches), else times 566.929 (centimetres), by the host's packed
// multiplication. Missing bytes (a definition without the field) are 0. A
// value that is no packed number, or whose twips do not fit 32 bits,
// posts kMsgNotLong and answers VIEW_REFUSED.
host::Status ToTwips(tmpl::ViewInstance* v, const std::vector<unsigned char>* packed, int32_t units,
                     Milli* out) {
  *out = 0;
  if (packed == nullptr || packed->size() != work::kPackedBytes) return host::VIEW_OK;
  unsigned char factor[10] = {}, twips[10] = {};
  Milli m = 0;
  host::Status s = host::decFromScaled(factor, 10, units == 1 ? 1440000 : 566929);
  if (s == host::VIEW_OK) s = host::decMul(twips, 10, 3, packed->data(), 10, 3, factor, 10, 3);
  if (s == host::VIEW_OK) s = host::decToScaled64(twips, 10, &m);
  if (s != host::VIEW_OK || m > kMaxMeasure || m < -kMaxMeasure) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = m;
  return host::VIEW_OK;
}

// --- the definition records' fields ---------------------------------------------

// The number of the view field called `name` of a design view.
int32_t FieldNumber(qxdesign::DesignView view, std::string_view name) {
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  for (size_t i = 0; i < f.fields.size(); ++i)
    if (f.fields[i].name == name) return static_cast<int32_t>(i + 1);
  return 0;
}

// Fields of the report specification (QX0190) read here.
struct ReptFields {
  int32_t reptId, colSetId, pageSize, orientation, udHoriz, swMargins, mgnLeft, mgnRight, swCube;
};
const ReptFields& Rept() {
  static const ReptFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kRept, name);
    };
    return ReptFields{n("REPTDEFID"), n("COLSETID"), n("PAGESIZE"), n("ORIENTATN"), n("UDHORIZ"),
                      n("SWMARGINS"), n("MGNLEFT"),  n("MGNRIGHT"), n("SWCUBE")};
  }();
  return f;
}

// Fields of the column set header (QX0120): the description column.
struct ColhFields {
  int32_t colWCtrl, colWidth, swXPos, colXPos;
};
const ColhFields& Colh() {
  static const ColhFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kColh, name);
    };
    return ColhFields{n("COLWCTRL"), n("COLWIDTH"), n("SWXPOS"), n("COLXPOS")};
  }();
  return f;
}

// --- the columns of a set ----------------------------------------------------------

// What the layout and the cube take from a column's QXCOLD row.
struct SetColumn {
  std::string setId;  // COLSETID, trimmed
  std::string code;   // COLID as stored (3)
  int number = 0;     // 1..99
  int function = 0, fieldName = 0, fieldHash = 0, printCtrl = 0;
  int colWCtrl = 0, swXPos = 0;
  std::vector<unsigned char> width, extra, xpos;  // packed, page units
  std::array<int, kHeadingLines> spanTo{};        // HDRTOn's number, 0 when blank
  std::array<int, kHeadingLines> bgIndex{}, bgRed{}, bgGreen{}, bgBlue{};
};

// The columns read here, fixed at compile time (work/columns.h).
consteval int Cold(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kCold>(name));
}
consteval int Rowd(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kRowd>(name));
}
consteval int Line(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kLine>(name));
}
consteval int Cube(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kCube>(name));
}

std::vector<unsigned char> PackedAt(sqlite3_stmt* st, int col) {
  std::vector<unsigned char> p(work::kPackedBytes);
  work::ColumnPacked(st, col, p.data());
  return p;
}

std::string TextAt(sqlite3_stmt* st, int col, size_t n) {
  std::string s(n, ' ');
  work::ColumnText(st, col, s.data(), n);
  return s;
}

// The columns with FUNCTION above 0 of set `setId` (every set in the table
// when empty), in COLSETID, COLID order, their codes checked.
host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                         const std::string& setId, std::vector<SetColumn>* out) {
  out->clear();
  std::string sql = "SELECT * FROM QXCOLD WHERE FUNCTION > 0";
  if (!setId.empty()) sql += " AND COLSETID = ?";
  sql += " ORDER BY COLSETID, COLID";
  work::Statement st;
  host::Status s = db.Prepare(sql, &st, "SQL SELECT error: %s  ");
  if (s != host::VIEW_OK) return s;
  if (!setId.empty()) {
    const std::string key = fitField(setId, 12);
    s = db.BindText(st, 1, key.data(), key.size());
    if (s != host::VIEW_OK) return s;
  }
  for (;;) {
    const int r = db.Step(st);
    if (r == work::kDone) break;
    if (r != work::kRow) return r;
    sqlite3_stmt* h = st.get();
    SetColumn c;
    c.setId = Trimmed(TextAt(h, Cold("COLSETID"), 12).data(), 12);
    c.code = TextAt(h, Cold("COLID"), 3);
    c.number = qxdesign::ColumnNumber(c.code);
    if (c.number < 1) {
      PostError(v, Format(kMsgBadColumnId, c.setId.c_str(), Trimmed(c.code.data(), 3).c_str()));
      return host::VIEW_CHECK_FAILED;
    }
    c.function = work::ColumnInt16(h, Cold("FUNCTION"));
    c.fieldName = work::ColumnInt16(h, Cold("FIELDNAME"));
    c.fieldHash = work::ColumnInt16(h, Cold("FIELDHASH"));
    c.printCtrl = work::ColumnInt16(h, Cold("PRINTCTRL"));
    c.colWCtrl = work::ColumnInt16(h, Cold("COLWCTRL"));
    c.swXPos = work::ColumnInt16(h, Cold("SWXPOS"));
    c.width = PackedAt(h, Cold("COLWIDTH"));
    c.extra = PackedAt(h, Cold("COLEXTSPAC"));
    c.xpos = PackedAt(h, Cold("COLXPOS"));
    constexpr WorkTableId kT = WorkTableId::kCold;
    constexpr work::ColumnFamily hdrTo = work::Numbered<kT>("HDRTO", kHeadingLines),
                                 bgCol = work::Numbered<kT>("BDRBGCOL", kHeadingLines),
                                 bgRed = work::Numbered<kT>("BDRBGRED", kHeadingLines),
                                 bgGrn = work::Numbered<kT>("BDRBGGRN", kHeadingLines),
                                 bgBlu = work::Numbered<kT>("BDRBGBLU", kHeadingLines);
    for (int n = 1; n <= kHeadingLines; ++n) {
      const size_t i = static_cast<size_t>(n - 1);
      const std::string to = TextAt(h, static_cast<int>(hdrTo.At(n)), 3);
      c.spanTo[i] = qxdesign::ColumnNumber(to);
      if (c.spanTo[i] == qxdesign::kNotAColumn) {
        PostError(v, Format(kMsgBadSpan, Trimmed(c.code.data(), 3).c_str(), c.setId.c_str(), n,
                            Trimmed(to.data(), 3).c_str()));
        return host::VIEW_CHECK_FAILED;
      }
      c.bgIndex[i] = work::ColumnInt16(h, static_cast<int>(bgCol.At(n)));
      c.bgRed[i] = work::ColumnInt16(h, static_cast<int>(bgRed.At(n)));
      c.bgGreen[i] = work::ColumnInt16(h, static_cast<int>(bgGrn.At(n)));
      c.bgBlue[i] = work::ColumnInt16(h, static_cast<int>(bgBlu.At(n)));
    }
    out->push_back(std::move(c));
  }
  return host::VIEW_OK;
}

// The report's column set: the specification's COLSETID, else the one the
// run loaded first (trimmed).
std::string ReportColumnSet(tmpl::ViewInstance* v) {
  const GeneratorState* st = State(v);
  const std::string id = st->run.rept.Text(Rept().colSetId);
  return id.empty() ? st->run.colSetId : id;
}

// The sets QXCOLD holds (trimmed, in order).
host::Status SetsInTable(work::WorkDb& db, std::vector<std::string>* out) {
  out->clear();
  work::Statement st;
  host::Status s = db.Prepare("SELECT DISTINCT COLSETID FROM QXCOLD ORDER BY COLSETID", &st,
                              "SQL SELECT error: %s  ");
  if (s != host::VIEW_OK) return s;
  for (;;) {
    const int r = db.Step(st);
    if (r == work::kDone) return host::VIEW_OK;
    if (r != work::kRow) return r;
    out->push_back(Trimmed(TextAt(st.get(), 0, 12).data(), 12));
  }
}

// The set whose columns a section shows: the report's when QXCOLD holds
// the sets of column-set switches beside it; "" (the one set there) when
// it holds one set only.
host::Status SectionSet(tmpl::ViewInstance* v, work::WorkDb& db, std::string* setId,
                        std::vector<std::string>* sets) {
  const host::Status s = SetsInTable(db, sets);
  if (s != host::VIEW_OK) return s;
  *setId = sets->size() > 1 ? ReportColumnSet(v) : std::string();
  return host::VIEW_OK;
}

// --- the page and the description column ---------------------------------------------

// GetPageSize: the width the columns share, in thousandths of a twip: the
// paper's width (host/paper.h) or the specification's own (UDHORIZ) for a
// user-defined paper, less the side margins (MGNLEFT and MGNRIGHT when
// SWMARGINS is on, else an inch and a half), less 345 and 75 twips the
// report keeps free at the sides.
host::Status PageWidth(tmpl::ViewInstance* v, Milli* out) {
  const GeneratorState* st = State(v);
  const DefinitionRecord& r = st->run.rept;
  const int32_t units = st->run.pageUnits;
  const int paper = r.Int(Rept().pageSize);
  const int orientation = r.Int(Rept().orientation);
  Milli width = 0;
  host::Status s = host::VIEW_OK;
  if (paper == host::kPaperUser) {
    s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().udHoriz), units, &width));
    if (host::isError(s)) return s;
  } else {
    host::PaperSize p{};
    if (!host::paperSize(paper, orientation, &p)) {
      PostError(v, Format(kMsgBadPaper, r.Text(Rept().reptId).c_str(), paper, orientation));
      return host::VIEW_CHECK_FAILED;
    }
    width = p.widthMilli;
  }
  if (r.Int(Rept().swMargins) != 0) {
    Milli left = 0, right = 0;
    s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnLeft), units, &left));
    if (!host::isError(s))
      s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnRight), units, &right));
    if (host::isError(s)) return s;
    width -= left + right;
  } else {
    width -= host::kDefaultSideMarginsTwips * kTwip;
  }
  *out = width - 345 * kTwip - 75 * kTwip;
  return s;
}

// GetDescColSize: the description column's width (COLWIDTH when COLWCTRL
// is on, else three inches) and position (COLXPOS when SWXPOS is on, else
// 0) from the column set header.
struct DescColumn {
  Milli width = 3 * 1440 * kTwip;
  Milli xpos = 0;
  bool fixedWidth = false, fixedPos = false;
};
host::Status DescriptionColumn(tmpl::ViewInstance* v, DescColumn* out) {
  const GeneratorState* st = State(v);
  const DefinitionRecord& h = st->run.colh;
  *out = DescColumn{};
  out->fixedWidth = h.Int(Colh().colWCtrl) != 0;
  out->fixedPos = h.Int(Colh().swXPos) != 0;
  host::Status s = host::VIEW_OK;
  if (out->fixedWidth) s = ToTwips(v, h.Raw(Colh().colWidth), st->run.pageUnits, &out->width);
  if (!host::isError(s) && out->fixedPos)
    s = ToTwips(v, h.Raw(Colh().colXPos), st->run.pageUnits, &out->xpos);
  return GEN_TRACED("qxgen4", s);
}

// --- positions -------------------------------------------------------------------------

// One column of the section's layout (index: column number).
struct Placed {
  bool prints = false;
  bool fixedWidth = false, fixedPos = false;
  int32_t width = 0, xpos = 0, extra = 0;  // whole twips
  const SetColumn* column = nullptr;
};

struct Layout {
  int32_t pageWidth = 0, descXPos = 0, descWidth = 0;
  std::array<Placed, kColumns + 1> at{};
};

// Lays the columns out (the description column, then every printing
// column left to right by number). A variable column takes an equal share
// of the width left, at most an inch and a half; a third of what is left
// over then moves the description column right and another third widens
// it (each only where the column set header does not fix it). Shares and
// slack never go below 0 when the fixed parts outgrow the page.
host::Status PlaceColumns(tmpl::ViewInstance* v, const std::vector<SetColumn>& cols, Layout* out) {
  const GeneratorState* st = State(v);
  const int32_t units = st->run.pageUnits;
  Milli page = 0;
  host::Status s = PageWidth(v, &page);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, ToLong(v, page, &out->pageWidth));
  if (host::isError(s)) return s;
  DescColumn desc;
  s = host::mergeStatus(s, DescriptionColumn(v, &desc));
  if (host::isError(s)) return s;

  Milli fixedWidths = 0, extraSpace = 0;
  int variable = 0;
  for (const SetColumn& c : cols) {
    Placed& p = out->at[static_cast<size_t>(c.number)];
    p.column = &c;
    p.prints = ColumnPrints(c.function, c.fieldName, c.fieldHash, c.printCtrl, st->run.fiscPeriod);
    if (!p.prints) continue;
    Milli width = 0, extra = 0, xpos = 0;
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", ToTwips(v, &c.width, units, &width)));
    if (!host::isError(s))
      s = host::mergeStatus(s, GEN_TRACED("qxgen4", ToTwips(v, &c.extra, units, &extra)));
    if (!host::isError(s))
      s = host::mergeStatus(s, GEN_TRACED("qxgen4", ToTwips(v, &c.xpos, units, &xpos)));
    if (!host::isError(s)) s = host::mergeStatus(s, ToLong(v, extra, &p.extra));
    if (host::isError(s)) return s;
    extraSpace += extra;
    p.fixedWidth = c.colWCtrl != 0;
    if (p.fixedWidth) {
      s = host::mergeStatus(s, ToLong(v, width, &p.width));
      if (host::isError(s)) return s;
      fixedWidths += width;
    } else {
      ++variable;
    }
    p.fixedPos = c.swXPos != 0;
    if (p.fixedPos) {
      s = host::mergeStatus(s, ToLong(v, xpos, &p.xpos));
      if (host::isError(s)) return s;
    }
  }

  const Milli remaining = page - (desc.width + desc.xpos + fixedWidths + extraSpace);
  const Milli share = variable > 0 ? DivRound(remaining, variable) : remaining;
  const Milli varWidth = std::clamp<Milli>(share, 0, 2160 * kTwip);
  const Milli slack = std::max<Milli>(0, DivRound(remaining - varWidth * variable, 3));
  int32_t varTwips = 0;
  s = host::mergeStatus(s, ToLong(v, varWidth, &varTwips));
  if (host::isError(s)) return s;
  if (!desc.fixedPos) desc.xpos += slack;
  if (!desc.fixedWidth) desc.width += slack;
  s = host::mergeStatus(s, ToLong(v, desc.xpos, &out->descXPos));
  if (!host::isError(s)) s = host::mergeStatus(s, ToLong(v, desc.width, &out->descWidth));
  if (host::isError(s)) return s;

  int64_t cursor = int64_t{out->descWidth} + out->descXPos;
  for (int x = 1; x <= kColumns; ++x) {
    Placed& p = out->at[static_cast<size_t>(x)];
    if (!p.prints) continue;
    if (!p.fixedWidth) p.width = varTwips;
    if (!p.fixedPos) {
      s = host::mergeStatus(s, ToLong(v, (cursor + p.extra) * kTwip, &p.xpos));
      if (host::isError(s)) return s;
    }
    cursor += int64_t{p.extra} + p.width;
  }
  return s;
}

// Runs `sql` (an UPDATE) binding `ints` then the run number and section;
// answers whether it changed a row in `*changed` (may be nullptr).
host::Status UpdateSection(tmpl::ViewInstance* v, work::WorkDb& db, const std::string& sql,
                           const std::vector<int32_t>& ints, int32_t sectNo, bool* changed,
                           const std::vector<std::string>& texts = {}) {
  work::Statement st;
  host::Status s = db.Prepare(sql, &st);
  if (s != host::VIEW_OK) return s;
  int i = 1;
  for (const std::string& t : texts) {
    s = db.BindText(st, i++, t.data(), t.size());
    if (s != host::VIEW_OK) return s;
  }
  for (int32_t x : ints) {
    s = db.BindInt(st, i++, x);
    if (s != host::VIEW_OK) return s;
  }
  s = db.BindBlob(st, i++, RunNumber(v), work::kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(st, i, sectNo);
  if (s != host::VIEW_OK) return s;
  if (db.Step(st) != work::kDone) return 1;  // "SQL error: %s\n" posted
  if (changed != nullptr) *changed = db.Changes() > 0;
  return host::VIEW_OK;
}

// Updates the section's row of `table`: for every printing column, each
// of `fields` suffixed with the column's name, the values `valuesOf(x, p,
// &values)` appends for column number x in that order; nothing without a
// printing column. A status other than VIEW_OK from valuesOf stops it.
template <typename ValuesOf>
host::Status UpdatePrintingColumns(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo,
                                   const std::string& table, const Layout& l,
                                   const std::vector<const char*>& fields, ValuesOf valuesOf) {
  std::string sets;
  std::vector<int32_t> values;
  for (int x = 1; x <= kColumns; ++x) {
    const Placed& p = l.at[static_cast<size_t>(x)];
    if (!p.prints) continue;
    const std::string name = qxdesign::ColumnName(x);
    for (const char* f : fields) sets += std::string(sets.empty() ? "" : ", ") + f + name + " = ?";
    const host::Status s = valuesOf(x, p, &values);
    if (s != host::VIEW_OK) return s;
  }
  if (sets.empty()) return host::VIEW_OK;
  return UpdateSection(v, db,
                       "UPDATE " + table + " SET " + sets + " WHERE SEQNO = ? AND SECTNO = ?",
                       values, sectNo, nullptr);
}

// The section's page width, description column and every printing
// column's position and width in its QXHEAD row, which must exist.
host::Status WritePositions(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo,
                            const Layout& l) {
  bool changed = false;
  host::Status s = UpdateSection(
      v, db,
      "UPDATE QXHEAD SET PAGEWIDTH = ?, XPOSDESC = ?, WDTHDESC = ? WHERE SEQNO = ? AND SECTNO = ?",
      {l.pageWidth, l.descXPos, l.descWidth}, sectNo, &changed);
  if (s != host::VIEW_OK) return s;
  if (!changed) {
    PostError(v, Format(kMsgNoHeader, sectNo));
    return 1;
  }
  return UpdatePrintingColumns(v, db, sectNo, "QXHEAD", l, {"XPOS", "WDTH"},
                               [](int, const Placed& p, std::vector<int32_t>* values) {
                                 values->push_back(p.xpos);
                                 values->push_back(p.width);
                                 return host::Status{host::VIEW_OK};
                               });
}

// --- heading cells ----------------------------------------------------------------------

// The headings of heading line n (1..5) of a section as its QXHDRn row
// holds them (35 characters each, index: column number) and its SPANLIKE.
struct HeadingRow {
  bool found = false;
  int spanLike = 0;
  std::array<std::string, kColumns + 1> text;
};

// The work table of heading line n (1..5).
const work::WorkTable& HeadingTable(const work::WorkCatalogue& cat, int n) {
  return cat[static_cast<WorkTableId>(static_cast<int>(WorkTableId::kHdr1) + n - 1)];
}

host::Status ReadHeadingRow(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            int n, int32_t sectNo, const char* failText, HeadingRow* out) {
  const work::WorkTable& t = HeadingTable(cat, n);
  // The five heading tables share their columns.
  constexpr WorkTableId kT = WorkTableId::kHdr1;
  constexpr work::ColumnFamily heading = work::Letters<kT>("COL");
  *out = HeadingRow{};
  work::Statement st;
  host::Status s =
      db.Prepare("SELECT * FROM " + t.name + " WHERE SEQNO = ? AND SECTNO = ?", &st, failText);
  if (s != host::VIEW_OK) return s;
  s = db.BindBlob(st, 1, RunNumber(v), work::kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(st, 2, sectNo);
  if (s != host::VIEW_OK) return s;
  const int r = db.Step(st);
  if (r == work::kDone) return host::VIEW_OK;
  if (r != work::kRow) return r;
  out->found = true;
  out->spanLike = work::ColumnInt16(st.get(), static_cast<int>(work::Col<kT>("SPANLIKE")));
  for (int x = 1; x <= kColumns; ++x)
    out->text[static_cast<size_t>(x)] =
        TextAt(st.get(), static_cast<int>(heading.At(x)), kHeadingWidth);
  return host::VIEW_OK;
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The cells of heading line n: each printing column's cell starts as wide
// as the column. With SPANLIKE on, a heading grows over the printing
// columns that follow it with the same heading (the columns that do not
// print are passed over), whose headings are blanked in the row (the
// cube's labels come from the column set's headings, not from this row).
// With SPANLIKE off, a heading
// grows over the printing columns up to its HDRTOn. Then each printing
// column's cell width and border background go into the row.
host::Status HeadingCells(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                          int32_t sectNo, int n, const Layout& l) {
  HeadingRow row;
  host::Status s = ReadHeadingRow(v, db, cat, n, sectNo, "SQL error: %s\n", &row);
  if (s != host::VIEW_OK) return s;
  if (!row.found) {
    PostError(v, Format(kMsgNoHeadings, n, sectNo));
    return 1;
  }
  const std::string& table = HeadingTable(cat, n).name;
  const size_t line = static_cast<size_t>(n - 1);
  std::array<int64_t, kColumns + 1> cell{};
  for (int x = 1; x <= kColumns; ++x)
    cell[static_cast<size_t>(x)] = l.at[static_cast<size_t>(x)].width;
  std::vector<int> blanked;
  for (int m = 1; m <= kColumns; ++m) {
    const Placed& pm = l.at[static_cast<size_t>(m)];
    if (!pm.prints) continue;
    int64_t& width = cell[static_cast<size_t>(m)];
    const std::string& heading = row.text[static_cast<size_t>(m)];
    if (row.spanLike != 0) {
      if (Blank(heading)) continue;
      for (int k = m + 1; k <= kColumns; ++k) {
        const Placed& pk = l.at[static_cast<size_t>(k)];
        if (!pk.prints) continue;
        if (row.text[static_cast<size_t>(k)] != heading) break;
        width += int64_t{pk.extra} + pk.width;
        if (std::find(blanked.begin(), blanked.end(), k) == blanked.end()) blanked.push_back(k);
      }
    } else {
      const int end = pm.column->spanTo[line];
      for (int k = m + 1; k <= end && k <= kColumns; ++k) {
        const Placed& pk = l.at[static_cast<size_t>(k)];
        if (pk.prints) width += int64_t{pk.extra} + pk.width;
      }
    }
  }

  if (!blanked.empty()) {
    std::string sets;
    std::vector<std::string> blanks;
    for (int k : blanked) {
      sets += (sets.empty() ? "COL" : ", COL") + qxdesign::ColumnName(k) + " = ?";
      blanks.emplace_back(kHeadingWidth, ' ');
    }
    s = UpdateSection(v, db, "UPDATE " + table + " SET " + sets + " WHERE SEQNO = ? AND SECTNO = ?",
                      {}, sectNo, nullptr, blanks);
    if (s != host::VIEW_OK) return s;
  }

  return UpdatePrintingColumns(
      v, db, sectNo, table, l, {"WDTH", "SWBDRBG", "BDRBGRED", "BDRBGGRN", "BDRBGBLU"},
      [&](int x, const Placed& p, std::vector<int32_t>* values) {
        int32_t width = 0;
        const host::Status w = ToLong(v, cell[static_cast<size_t>(x)] * kTwip, &width);
        if (w != host::VIEW_OK) return w;
        values->push_back(width);
        values->push_back(p.column->bgIndex[line] == kNoBorderBackground ? 0 : 1);
        values->push_back(p.column->bgRed[line]);
        values->push_back(p.column->bgGreen[line]);
        values->push_back(p.column->bgBlue[line]);
        return host::Status{host::VIEW_OK};
      });
}

// --- the cube ------------------------------------------------------------------------------

// The account type word of a line's ACCTTYPE, 20 characters.
std::string AccountTypeWord(char type) {
  const char* word = type == 'I'   ? "Income Statement"
                     : type == 'B' ? "Balance Sheet"
                     : type == 'R' ? "Retained Earnings"
                                   : "";
  return fitField(word, 20);
}

}  // namespace

constexpr int kRowChangeColSet = 8, kRowResetColSet = 9;
host::Status RowColumnSets(work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& reportSet, std::map<int32_t, std::string>* out) {
  out->clear();
  work::Statement st;
  host::Status s = db.Prepare("SELECT * FROM QXROWD ORDER BY SEQNO", &st, "SQL SELECT error: %s  ");
  if (s != host::VIEW_OK) return s;
  std::string current = reportSet;
  for (;;) {
    const int r = db.Step(st);
    if (r == work::kDone) return host::VIEW_OK;
    if (r != work::kRow) return r;
    const int32_t seq = work::ColumnInt32(st.get(), Rowd("SEQNO"));
    (*out)[seq] = current;
    const int type = work::ColumnInt16(st.get(), Rowd("TYPE"));
    if (type == kRowChangeColSet) {
      const std::string id = Trimmed(TextAt(st.get(), Rowd("COLSETID"), 12).data(), 12);
      if (!id.empty()) current = id;
    } else if (type == kRowResetColSet) {
      current = reportSet;
    }
  }
}

bool ColumnPrints(int function, int fieldName, int fieldHash, int printCtrl, int period) {
  constexpr int kCalculated = 9, kPeriodAmount = 3, kPeriodBalance = 20;
  if (function == 0) return false;
  if (function != kCalculated && (fieldName == kPeriodAmount || fieldName == kPeriodBalance)) {
    switch (printCtrl) {
      case 1: return false;
      case 2: return fieldHash >= period;
      case 3: return fieldHash <= period;
      case 4: return fieldHash != period;
      case 5: return fieldHash > period;
      case 6: return fieldHash < period;
      default: return true;
    }
  }
  return printCtrl != 1;
}

host::Status PositionColumns(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, int32_t sectNo) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Positioning columns...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  st->colsPositioned = true;

  std::string setId;
  std::vector<std::string> sets;
  host::Status s = GEN_TRACED("qxgen4", SectionSet(v, db, &setId, &sets));
  if (host::isError(s)) return s;
  std::vector<SetColumn> cols;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", ReadColumns(v, db, cat, setId, &cols)));
  if (host::isError(s)) return s;
  Layout layout;
  s = host::mergeStatus(s, PlaceColumns(v, cols, &layout));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", WritePositions(v, db, sectNo, layout)));
  for (int n = 1; n <= kHeadingLines && !host::isError(s); ++n)
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", HeadingCells(v, db, cat, sectNo, n, layout)));
  return s;
}

host::Status GenerateCube(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                          CompanyRun& c) {
  GeneratorState* st = State(v);
  if (st->run.rept.Int(Rept().swCube) == 0) return host::VIEW_OK;
  host::meterSetText(st->run.meter, "Generating QXCUBE table...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);

  // The company's name.
  std::string coyName = c.profile.name;
  host::Status s = host::VIEW_OK;
  if (coyName.empty() && c.link != 0) {
    host::CompanyInfo info;
    s = GEN_TRACED("qxgen4", host::companyInfoRead(c.link, &info));
    if (host::isError(s)) return s;
    coyName = info.name;
  }

  // The columns of each set and the set of each row.
  std::string sectionSet;
  std::vector<std::string> sets;
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", SectionSet(v, db, &sectionSet, &sets)));
  if (host::isError(s)) return s;
  const std::string reportSet = ReportColumnSet(v);
  std::vector<std::pair<std::string, std::vector<SetColumn>>> setColumns;
  if (sets.size() <= 1) {
    setColumns.emplace_back(std::string(), std::vector<SetColumn>{});
  } else {
    for (const std::string& id : sets) setColumns.emplace_back(id, std::vector<SetColumn>{});
  }
  for (auto& [id, cols] : setColumns) {
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", ReadColumns(v, db, cat, id, &cols)));
    if (host::isError(s)) return s;
  }
  // Which entry of setColumns serves a set ID: the one of that ID, else the
  // report's (the set a switch named is not in the table), else the first.
  const auto columnsOf = [&](const std::string& id) -> const std::vector<SetColumn>& {
    if (setColumns.size() == 1) return setColumns.front().second;
    for (const auto& e : setColumns)
      if (e.first == id) return e.second;
    for (const auto& e : setColumns)
      if (e.first == reportSet) return e.second;
    return setColumns.front().second;
  };
  std::map<int32_t, std::string> rowSets;
  if (setColumns.size() > 1) {
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", RowColumnSets(db, cat, reportSet, &rowSets)));
    if (host::isError(s)) return s;
  }
  const auto setOfRow = [&](int32_t rowSeq) -> const std::vector<SetColumn>& {
    const auto it = rowSets.find(rowSeq);
    return columnsOf(it != rowSets.end() ? it->second : reportSet);
  };

  // The lines of the company in the section: account lines and calculated
  // rows' lines.
  const work::WorkTable& lineTable = cat[WorkTableId::kLine];
  const work::WorkTable& cubeTable = cat[WorkTableId::kCube];
  work::Statement lines, insert;
  s = db.Prepare(
      "SELECT * FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ORGID = ? AND (RECTYPE = ? OR "
      "RECTYPE = ?) ORDER BY ROWSEQ, SORTBY, ACCTID",
      &lines, "SQL SELECT error: %s  ");
  if (s != host::VIEW_OK) return s;
  const std::string orgId = fitField(c.id.orgId, 6);
  s = db.BindBlob(lines, 1, RunNumber(v), work::kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(lines, 2, c.sectNo);
  if (s == host::VIEW_OK) s = db.BindText(lines, 3, orgId.data(), orgId.size());
  if (s == host::VIEW_OK) s = db.BindInt(lines, 4, 0);
  if (s == host::VIEW_OK) s = db.BindInt(lines, 5, 1);
  if (s != host::VIEW_OK) return s;
  s = db.Prepare(cubeTable.InsertSql(), &insert);
  if (s != host::VIEW_OK) return s;

  // Columns copied from the line as they are: cube name, line name.
  static constexpr std::pair<int, int> kSame[] = {
      {Cube("SECTNO"), Line("SECTNO")},         {Cube("ROWSEQ"), Line("ROWSEQ")},
      {Cube("ROWID"), Line("ROWID")},           {Cube("ORGID"), Line("ORGID")},
      {Cube("ACCTID"), Line("ACCTID")},         {Cube("GROUPBY"), Line("GROUPBY")},
      {Cube("GROUPDESC"), Line("GROUPDESC")},   {Cube("ACCTDESC"), Line("ACCTDESC")},
      {Cube("NORMALBAL"), Line("ACCTBAL")},     {Cube("ACCTFMTTD"), Line("ACCTFMTTD")},
      {Cube("ACCTGRPCOD"), Line("ACCTGRPCOD")}, {Cube("ACCTGRPSCD"), Line("ACCTGRPSCD")},
      {Cube("ACCTGRPDES"), Line("ACCTGRPDES")}, {Cube("ACCTGRPCAT"), Line("ACCTGRPCAT")},
      {Cube("ACCGRPCATD"), Line("ACCGRPCATD")}, {Cube("ACCTSEGVAL"), Line("ACCTSEGVAL")},
      {Cube("SEGVAL01"), Line("ACSEGVAL01")},   {Cube("SEGVAL01D"), Line("SEGVALD01")},
      {Cube("SEGVAL02"), Line("ACSEGVAL02")},   {Cube("SEGVAL02D"), Line("SEGVALD02")},
      {Cube("SEGVAL03"), Line("ACSEGVAL03")},   {Cube("SEGVAL03D"), Line("SEGVALD03")},
      {Cube("SEGVAL04"), Line("ACSEGVAL04")},   {Cube("SEGVAL04D"), Line("SEGVALD04")},
      {Cube("SEGVAL05"), Line("ACSEGVAL05")},   {Cube("SEGVAL05D"), Line("SEGVALD05")},
      {Cube("SEGVAL06"), Line("ACSEGVAL06")},   {Cube("SEGVAL06D"), Line("SEGVALD06")},
      {Cube("SEGVAL07"), Line("ACSEGVAL07")},   {Cube("SEGVAL07D"), Line("SEGVALD07")},
      {Cube("SEGVAL08"), Line("ACSEGVAL08")},   {Cube("SEGVAL08D"), Line("SEGVALD08")},
      {Cube("SEGVAL09"), Line("ACSEGVAL09")},   {Cube("SEGVAL09D"), Line("SEGVALD09")},
      {Cube("SEGVAL10"), Line("ACSEGVAL10")},   {Cube("SEGVAL10D"), Line("SEGVALD10")}};
  for (const auto& [to, from] : kSame)
    if (cubeTable.columns[static_cast<size_t>(to)].size !=
        lineTable.columns[static_cast<size_t>(from)].size)
      return host::HOST_BAD_ARGUMENT;  // the catalogue and this table disagree
  constexpr work::ColumnFamily amountOf = work::Letters<WorkTableId::kLine>("COL"),
                               typeOf = work::Letters<WorkTableId::kLine>("COLTYPE");

  work::RowBuffer in(lineTable), out(cubeTable);
  const std::string name = fitField(coyName, 60);
  std::memcpy(out.at(static_cast<size_t>(Cube("SEQNO"))), RunNumber(v), work::kPackedBytes);
  std::memcpy(out.at(static_cast<size_t>(Cube("COYNAME"))), name.data(), name.size());
  // The labels start blank: the headers step writes them (GenerateHeaders,
  // LabelCubeRows).
  constexpr work::ColumnFamily label = work::Numbered<WorkTableId::kCube>("LABEL", kHeadingLines);
  for (int n = 1; n <= kHeadingLines; ++n) std::memset(out.at(label.At(n)), ' ', kHeadingWidth);
  for (;;) {
    const int r = db.Step(lines);
    if (r == work::kDone) break;
    if (r != work::kRow) return r;
    in.Read(lines.get());
    for (const auto& [to, from] : kSame)
      std::memcpy(out.at(static_cast<size_t>(to)), in.at(static_cast<size_t>(from)),
                  cubeTable.columns[static_cast<size_t>(to)].size);
    const std::string word =
        AccountTypeWord(static_cast<char>(*in.at(static_cast<size_t>(Line("ACCTTYPE")))));
    std::memcpy(out.at(static_cast<size_t>(Cube("ACCTTYPE"))), word.data(), word.size());
    int16_t reverse[3] = {};
    std::memcpy(&reverse[0], in.at(static_cast<size_t>(Line("CURREVSIGN"))), 2);
    std::memcpy(&reverse[1], in.at(static_cast<size_t>(Line("PERREVSIGN"))), 2);
    std::memcpy(&reverse[2], in.at(static_cast<size_t>(Line("NUMREVSIGN"))), 2);
    int32_t rowSeq = 0;
    std::memcpy(&rowSeq, in.at(static_cast<size_t>(Line("ROWSEQ"))), 4);

    for (const SetColumn& col : setOfRow(rowSeq)) {
      const std::string code = qxdesign::ColumnCode(col.number);
      std::memcpy(out.at(static_cast<size_t>(Cube("COLID"))), code.data(), code.size());
      unsigned char* amount = out.at(static_cast<size_t>(Cube("AMOUNT")));
      std::memcpy(amount, in.at(amountOf.At(col.number)), work::kPackedBytes);
      int16_t type = 0;
      std::memcpy(&type, in.at(typeOf.At(col.number)), 2);
      if (type >= 0 && type <= 2 && reverse[type] != 0) host::decNegate(amount, 10);
      s = host::mergeStatus(s, out.BindAll(db, insert));
      if (host::isError(s)) return GEN_TRACED("qxgen4", s);
      if (db.Step(insert) != work::kDone) return 1;  // "SQL error: %s\n" posted
      insert.Reset();
    }
  }
  return s;
}

}  // namespace qxgen
