// A section as a spreadsheet grid (grid.h).
#include "grid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "chart.h"
#include "host/paper.h"
#include "pages.h"

namespace host::report {
namespace {

// The grid column of the amount column `column`, 0 for the description.
int GridColumn(const Section& s, int column) {
  // Searches s.columns in order; the amount column at index i is grid column i + 1, because grid
  // column 0 holds the description. An amount column that does not print maps to 0.
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.columns[i] == column) return static_cast<int>(i) + 1;
  return 0;
}

// The last grid column a cell from x over width reaches.
int LastColumn(const Section& s, int first, int32_t x, int32_t width) {
  // Each later grid column whose left edge lies more than 10 twips short of the cell's right edge
  // extends the span. With first = 1, x = 1800, width = 1200 and column edges 1800, 2400 and 3000,
  // the right edge less 10 is 2990. The 2400 column is before it, so last = 2; the 3000 column is
  // not, so last stays 2.
  int last = first;
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (static_cast<int>(i) + 1 > first && s.columnX[i] < x + width - 10)
      last = static_cast<int>(i) + 1;
  return last;
}

GridCell FromCell(const Section& s, const Cell& c) {
  GridCell g;
  g.cell = &c;
  const int lastCol = static_cast<int>(s.columns.size());
  // A column of -1 marks a cell across the page. It starts in grid column 1 when its x lies past
  // the middle of the description, else in column 0, and it is merged to the last amount column. A
  // column of 0 or below otherwise stays one grid column wide.
  if (c.column == -1) {
    g.col = c.x > s.descX + s.descWidth / 2 ? 1 : 0;
    g.lastCol = lastCol;
  } else {
    g.col = GridColumn(s, c.column);
    g.lastCol = c.column > 0 ? LastColumn(s, g.col, c.x, c.width) : g.col;
  }
  if (c.numeric) {
    g.numeric = true;
    // An amount that strtod cannot read becomes 0.
    g.number = std::strtod(c.value.c_str(), nullptr);
    g.format = c.format;
  } else {
    g.text = c.text;
  }
  return g;
}

// `name` as a workbook takes a sheet name, at most `limit` characters:
// each of []:*?/\, a control character or a byte that is no UTF-8 as
// '_', without blanks or apostrophes at either end.
std::string CleanSheetName(const std::string& name, size_t limit) {
  // Splits the name into whole UTF-8 characters, so cutting to `limit` counts characters, not
  // bytes, and never splits one. A bad lead byte, or a sequence cut short or lacking 10xxxxxx
  // continuation bytes, turns that one byte into '_' and resumes at the next byte.
  std::vector<std::string> chars;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    for (size_t k = 1; k < n; ++k)
      if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) >> 6) != 2) n = 0;
    if (n == 0) {
      chars.emplace_back("_");
      ++i;
      continue;
    }
    // Only one-byte characters are tested against the forbidden set.
    const bool bad = n == 1 && (c < 0x20 || c == 0x7F || std::strchr("[]:*?/\\", c) != nullptr);
    chars.push_back(bad ? std::string("_") : name.substr(i, n));
    i += n;
  }
  const auto Trim = [&] {
    while (!chars.empty() && (chars.back() == " " || chars.back() == "'")) chars.pop_back();
    size_t lead = 0;
    while (lead < chars.size() && (chars[lead] == " " || chars[lead] == "'")) ++lead;
    chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(lead));
  };
  // Trims again after cutting, because the cut can leave a blank or an apostrophe at the end: "ab
  // cd" cut to 3 gives "ab ", then "ab".
  Trim();
  if (chars.size() > limit) chars.resize(limit);
  Trim();
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

std::string Folded(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

// Walks the sections in order and names each one as it would be named, so a section's name depends
// on every section before it. The reserved "history" and each taken name are compared in folded
// case. A duplicate gets suffixes " (2)", " (3)" and so on, with the base cut short enough that
// name plus suffix stays within kMaxSheetName.
std::string sheetName(const Document& doc, const Section& s) {
  // The names of the sections before `s` are taken; so is "History",
  // which a workbook keeps for itself.
  std::set<std::string> taken = {"history"};
  for (const Section& each : doc.sections) {
    std::string base =
        doc.sections.size() == 1 ? CleanSheetName(doc.specification, kMaxSheetName) : "";
    if (base.empty()) base = "Section " + std::to_string(each.number);
    std::string name = base;
    for (int k = 2; taken.count(Folded(name)) != 0; ++k) {
      const std::string suffix = " (" + std::to_string(k) + ")";
      name = CleanSheetName(base, kMaxSheetName - suffix.size()) + suffix;
    }
    if (&each == &s) return name;
    taken.insert(Folded(name));
  }
  // Reached only when `s` is not one of doc.sections.
  return "Section " + std::to_string(s.number);
}

int sheetPaperCode(const Document& doc) {
  struct SheetPaper {
    int paper, code;
  };
  // The smallest first.
  static constexpr SheetPaper kPapers[] = {
      {kPaperLetter, 1}, {kPaperA4, 9}, {kPaperLegal, 5}, {kPaperA3, 8}, {kPaperA2, 66}};
  // An exact paper match wins first. Otherwise both page sides, less 2000 each, are compared
  // against the portrait sizes of the table. Because the table runs smallest first, the first
  // paper holding both sides is chosen, and 66 when none does.
  for (const SheetPaper& p : kPapers)
    if (doc.paper == p.paper) return p.code;
  // Within two twips, as the paper table's metric sizes are no whole
  // number of twips.
  const int64_t shorter = std::min(doc.pageWidthMilli, doc.pageHeightMilli) - 2000,
                longer = std::max(doc.pageWidthMilli, doc.pageHeightMilli) - 2000;
  for (const SheetPaper& p : kPapers) {
    PaperSize size{};
    paperSize(p.paper, kPortrait, &size);
    if (size.widthMilli >= shorter && size.heightMilli >= longer) return p.code;
  }
  return 66;
}

namespace {

std::vector<int32_t> Widths(const Section& s) {
  std::vector<int32_t> w;
  // A section without a description width gets 4320 twips.
  w.push_back(s.descWidth > 0 ? s.descWidth : 4320);
  for (int32_t c : s.columnWidth) w.push_back(c);
  return w;
}

// The row of line `l`. The rules and the fill of a page header line
// across the page go on its cells (copies the grid `g` owns).
GridRow RowOf(const Section& s, const Line& l, Grid* g) {
  // Only a line with rules or a fill copies its cells into the grid's own cells, leaving the
  // document's cells untouched. Each copy takes the larger of its own and the line's rule on each
  // edge, and the line's fill only where the cell has none.
  GridRow r;
  r.line = &l;
  r.blank = l.kind == LineKind::kBlank || l.cells.empty();
  const bool own = l.ruleTop > 0 || l.ruleBottom > 0 || l.filled;
  for (const Cell& c : l.cells) {
    if (!own) {
      r.cells.push_back(FromCell(s, c));
      continue;
    }
    Cell& copy = g->own(c);
    copy.ruleTop = std::max(c.ruleTop, l.ruleTop);
    copy.ruleBottom = std::max(c.ruleBottom, l.ruleBottom);
    if (!c.filled && l.filled) {
      copy.filled = true;
      copy.fill = l.fill;
    }
    r.cells.push_back(FromCell(s, copy));
  }
  return r;
}

}  // namespace

Grid dataGrid(const Section& s) {
  Grid g;
  g.name = "Section " + std::to_string(s.number);
  g.widths = Widths(s);
  GridRow head;
  GridCell d;
  d.text = "Description";
  head.cells.push_back(d);
  for (size_t i = 0; i < s.columns.size(); ++i) {
    GridCell c;
    c.col = c.lastCol = static_cast<int>(i) + 1;
    const auto it = s.columnTitles.find(s.columns[i]);
    c.text = it == s.columnTitles.end() ? "" : it->second;
    head.cells.push_back(c);
  }
  g.rows.push_back(head);
  for (const Line& l : s.body) {
    // Takes only body and title lines. Amounts keep their own single columns, and all non-empty
    // texts join with one space into the description cell put first: "Cash", "accounts" and 60
    // become "Cash accounts" | 60.
    if (l.kind != LineKind::kBody && l.kind != LineKind::kTitle) continue;
    GridRow r;
    std::string text;
    for (const Cell& c : l.cells) {
      if (c.numeric) {
        GridCell n = FromCell(s, c);
        n.lastCol = n.col;
        r.cells.push_back(n);
      } else if (!c.text.empty()) {
        text += (text.empty() ? "" : " ") + c.text;
      }
    }
    GridCell t;
    t.text = text;
    r.cells.insert(r.cells.begin(), t);
    g.rows.push_back(std::move(r));
  }
  return g;
}

Grid sheetGrid(const Document& doc, const Section& s, const Pagination& pages) {
  Grid g;
  g.name = sheetName(doc, s);
  g.widths = Widths(s);
  const int lastCol = static_cast<int>(s.columns.size());
  // Each page of `s` adds its top lines, body lines, chart rows, foot lines and footer, each row
  // keeping the height the page gave its line.
  for (const PrintedPage& p : pages.pages) {
    if (p.section != &s) continue;
    const size_t first = g.rows.size();
    const auto Put = [&](const PlacedLine& pl) {
      g.rows.push_back(RowOf(s, *pl.line, &g));
      g.rows.back().height = pl.h;
    };
    for (const PlacedLine& pl : p.top) Put(pl);
    for (const PlacedLine& pl : p.body) Put(pl);
    if (p.chart) {
      g.chartRow = static_cast<int>(g.rows.size());
      // The rows left for the chart are the points from the body's top to the chart's bottom
      // divided by 15, truncated, and at least 1: 300 points give 20 rows.
      g.chartRows =
          std::max(1, static_cast<int>((chartBottom(pages, p) - p.bodyTop) / kChartRowPoints));
      for (int i = 0; i < g.chartRows; ++i) g.rows.emplace_back().blank = true;
    }
    for (const PlacedLine& pl : p.bottom) Put(pl);
    // The footer: the audit line on the left, the page number on the right.
    const std::string audit = auditText(doc, p), number = pageNumberText(doc, p);
    if (!audit.empty() || !number.empty()) {
      GridRow r;
      Cell base;
      base.font.family = doc.font;
      base.font.size = doc.fontSize;
      if (!audit.empty()) {
        Cell& c = g.own(base);
        // With no amount columns, the audit line and page number share one cell three blanks
        // apart. Otherwise the audit line spans up to the column before the last, and the number
        // sits right-aligned in the last column.
        c.text = lastCol == 0 && !number.empty() ? audit + "   " + number : audit;
        GridCell gc;
        gc.cell = &c;
        gc.text = c.text;
        gc.col = 0;
        gc.lastCol = std::max(0, lastCol - 1);
        r.cells.push_back(gc);
      }
      if (!number.empty() && (lastCol > 0 || audit.empty())) {
        Cell& c = g.own(base);
        c.text = number;
        c.align = Align::kRight;
        GridCell gc;
        gc.cell = &c;
        gc.text = c.text;
        gc.col = gc.lastCol = lastCol;
        r.cells.push_back(gc);
      }
      g.rows.push_back(std::move(r));
    }
    // The first page's rows get no break, and a page that added no rows marks none.
    if (first > 0 && first < g.rows.size()) g.rows[first].pageBreakBefore = true;
  }
  return g;
}

}  // namespace host::report
