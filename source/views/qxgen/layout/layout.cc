// Column positions of a section (layout/layout.h).
//
// PositionColumns lays one section's columns out across the page: the
// usable page width, the description column and every printing column in
// whole twips (1/1440 inch) into the section's QXHEAD row, and the width,
// border background and merged headings of each column-heading cell into
// its QXHDR1..QXHDR5 rows. Measures are kept in thousandths of a twip
// (the packed page measures carry three decimals) and turned into whole
// twips only where they are stored (layout/set_columns.h).
//
// Column IDs and heading spans become SQL column names and array indexes
// only as numbers checked by qxdesign::ColumnNumber; a stored code that is
// no column code stops the step with a message naming set and column.
//
// Map: positions; heading cells; the column sets of the rows;
// PositionColumns. The cube is in layout/cube.cc.
#include "layout/layout.h"
#include "gen_lines.h"
#include "layout/set_columns.h"
#include "work/layout_store.h"

namespace qxgen {

using namespace layout;  // the layout steps' own helpers (layout/set_columns.h)

namespace {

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
host::Status PlaceColumns(const GenRun& run, const std::vector<SetColumn>& cols, int16_t period,
                          Layout* out) {
  tmpl::ViewInstance* v = run.v;
  const int32_t units = run.defs.pageUnits;
  Milli page = 0;
  DescColumn desc;
  host::RunningStatus s;
  if (!s.Ok(PageWidth(run, &page)) || !s.Ok(ToLong(v, page, &out->pageWidth)) ||
      !s.Ok(DescriptionColumn(run, &desc)))
    return s;

  Milli fixedWidths = 0, extraSpace = 0;
  int variable = 0;
  for (const SetColumn& c : cols) {
    Placed& p = out->at[static_cast<size_t>(c.number)];
    p.column = &c;
    p.prints = ColumnPrints(c.function, c.fieldName, c.fieldHash, c.printCtrl, period);
    if (!p.prints) continue;
    Milli width = 0, extra = 0, xpos = 0;
    if (!s.Ok(CheckMeasures(v, c)) ||
        !s.Ok(GEN_TRACED("qxgen4", ToTwips(v, &c.width, units, &width))) ||
        !s.Ok(GEN_TRACED("qxgen4", ToTwips(v, &c.extra, units, &extra))) ||
        !s.Ok(GEN_TRACED("qxgen4", ToTwips(v, &c.xpos, units, &xpos))) ||
        !s.Ok(ToLong(v, extra, &p.extra)))
      return s;
    extraSpace += extra;
    p.fixedWidth = c.colWCtrl != 0;
    if (p.fixedWidth) {
      if (!s.Ok(ToLong(v, width, &p.width))) return s;
      fixedWidths += width;
    } else {
      ++variable;
    }
    p.fixedPos = c.swXPos != 0;
    if (p.fixedPos && !s.Ok(ToLong(v, xpos, &p.xpos))) return s;
  }

  const Milli remaining = page - (desc.width + desc.xpos + fixedWidths + extraSpace);
  const Milli share = variable > 0 ? DivRound(remaining, variable) : remaining;
  const Milli varWidth = std::clamp<Milli>(share, 0, 2160 * kTwip);
  const Milli slack = std::max<Milli>(0, DivRound(remaining - varWidth * variable, 3));
  int32_t varTwips = 0;
  if (!s.Ok(ToLong(v, varWidth, &varTwips))) return s;
  if (!desc.fixedPos) desc.xpos += slack;
  if (!desc.fixedWidth) desc.width += slack;
  if (!s.Ok(ToLong(v, desc.xpos, &out->descXPos)) || !s.Ok(ToLong(v, desc.width, &out->descWidth)))
    return s;

  int64_t cursor = int64_t{out->descWidth} + out->descXPos;
  for (int x = 1; x <= kColumns; ++x) {
    Placed& p = out->at[static_cast<size_t>(x)];
    if (!p.prints) continue;
    if (!p.fixedWidth) p.width = varTwips;
    if (!p.fixedPos && !s.Ok(ToLong(v, (cursor + p.extra) * kTwip, &p.xpos))) return s;
    cursor += int64_t{p.extra} + p.width;
  }
  return s;
}

// Updates the section's row of `t`: for every printing column x, each
// family of `families` at x, with the values `valuesOf(x, p, &values)`
// appends for column x in that order; nothing without a printing column.
// An error from valuesOf stops it; a warning goes on and is answered.
template <typename ValuesOf>
host::Status UpdatePrintingColumns(tmpl::ViewInstance* v, work::WorkDb& db, int32_t sectNo,
                                   const work::WorkTable& t, const Layout& l,
                                   const std::vector<work::ColumnFamily>& families,
                                   ValuesOf valuesOf) {
  std::vector<size_t> columns;
  std::vector<int32_t> values;
  host::RunningStatus s;
  for (int x = 1; x <= kColumns; ++x) {
    const Placed& p = l.at[static_cast<size_t>(x)];
    if (!p.prints) continue;
    for (const work::ColumnFamily& f : families) columns.push_back(f.At(x));
    if (!s.Ok(valuesOf(x, p, &values))) return s;
  }
  return s.Merge(work::SetSectionInts(db, t, RunNumber(v), sectNo, columns, values, nullptr));
}

// The section's page width, description column and every printing
// column's position and width in its QXHEAD row, which must exist.
host::Status WritePositions(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                            int32_t sectNo, const Layout& l) {
  constexpr WorkTableId kT = WorkTableId::kHead;
  const work::WorkTable& head = cat[kT];
  bool changed = false;
  host::RunningStatus s;
  if (!s.Ok(work::SetSectionInts(
          db, head, RunNumber(v), sectNo,
          {work::Col<kT>("PAGEWIDTH"), work::Col<kT>("XPOSDESC"), work::Col<kT>("WDTHDESC")},
          {l.pageWidth, l.descXPos, l.descWidth}, &changed)))
    return s;
  if (!changed) {
    PostError(v, Format(kMsgNoHeader, sectNo));
    return 1;
  }
  return s.Merge(UpdatePrintingColumns(v, db, sectNo, head, l,
                                       {work::Letters<kT>("XPOS"), work::Letters<kT>("WDTH")},
                                       [](int, const Placed& p, std::vector<int32_t>* values) {
                                         values->push_back(p.xpos);
                                         values->push_back(p.width);
                                         return host::Status{host::VIEW_OK};
                                       }));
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
                            int n, int32_t sectNo, HeadingRow* out) {
  const work::WorkTable& t = HeadingTable(cat, n);
  // The five heading tables share their columns.
  constexpr WorkTableId kT = WorkTableId::kHdr1;
  constexpr work::ColumnFamily heading = work::Letters<kT>("COL");
  *out = HeadingRow{};
  work::RowBuffer row(t);
  host::RunningStatus s;
  if (!s.Ok(work::ReadSectionRow(db, t, RunNumber(v), sectNo, &row, &out->found)) || !out->found)
    return s;
  out->spanLike = row.Int(work::Col<kT>("SPANLIKE"));
  for (int x = 1; x <= kColumns; ++x) out->text[static_cast<size_t>(x)] = row.Full(heading.At(x));
  return s;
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
  host::RunningStatus s;
  if (!s.Ok(ReadHeadingRow(v, db, cat, n, sectNo, &row))) return s;
  if (!row.found) {
    PostError(v, Format(kMsgNoHeadings, n, sectNo));
    return 1;
  }
  const work::WorkTable& table = HeadingTable(cat, n);
  constexpr WorkTableId kT = WorkTableId::kHdr1;  // the five share their columns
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
    constexpr work::ColumnFamily heading = work::Letters<kT>("COL");
    std::vector<size_t> columns;
    for (int k : blanked) columns.push_back(heading.At(k));
    if (!s.Ok(work::SetSectionTexts(
            db, table, RunNumber(v), sectNo, columns,
            std::vector<std::string>(columns.size(), std::string(kHeadingWidth, ' ')))))
      return s;
  }

  return s.Merge(UpdatePrintingColumns(
      v, db, sectNo, table, l,
      {work::Letters<kT>("WDTH"), work::Letters<kT>("SWBDRBG"), work::Letters<kT>("BDRBGRED"),
       work::Letters<kT>("BDRBGGRN"), work::Letters<kT>("BDRBGBLU")},
      [&](int x, const Placed& p, std::vector<int32_t>* values) -> host::Status {
        int32_t width = 0;
        host::RunningStatus w;
        if (!w.Ok(ToLong(v, cell[static_cast<size_t>(x)] * kTwip, &width))) return w;
        values->push_back(width);
        values->push_back(p.column->bgIndex[line] == kNoBorderBackground ? 0 : 1);
        values->push_back(p.column->bgRed[line]);
        values->push_back(p.column->bgGreen[line]);
        values->push_back(p.column->bgBlue[line]);
        return w;
      }));
}

}  // namespace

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

host::Status PositionColumns(GenRun& run, const CompanyRun& c) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  const int32_t sectNo = c.sectNo;
  host::meterSetText(run.meter, "Positioning columns...");
  if (host::meterCancelled(run.meter)) return CancelledByUser(v);
  // Whether a section's columns are positioned outlives the run: the
  // instance's state.
  State(v)->colsPositioned = true;

  std::string setId;
  std::vector<std::string> sets;
  std::vector<SetColumn> cols;
  Layout layout;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED("qxgen4", SectionSet(run, &setId, &sets))) ||
      !s.Ok(GEN_TRACED("qxgen4", ReadColumns(v, db, cat, setId, &cols))) ||
      !s.Ok(PlaceColumns(run, cols, c.fiscPeriod, &layout)) ||
      !s.Ok(GEN_TRACED("qxgen4", WritePositions(v, db, cat, sectNo, layout))))
    return s;
  for (int n = 1; n <= kHeadingLines; ++n)
    if (!s.Ok(GEN_TRACED("qxgen4", HeadingCells(v, db, cat, sectNo, n, layout)))) return s;
  return s;
}

}  // namespace qxgen
