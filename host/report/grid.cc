// A section as a spreadsheet grid (grid.h).
#include "grid.h"

#include <cstdlib>

namespace host::report {
namespace {

// The grid column of the amount column `column`, 0 for the description.
int GridColumn(const Section& s, int column) {
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.columns[i] == column) return static_cast<int>(i) + 1;
  return 0;
}

// The last grid column a cell from x over width reaches.
int LastColumn(const Section& s, int first, int32_t x, int32_t width) {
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
  if (c.column == -1) {
    g.col = c.x > s.descX + s.descWidth / 2 ? 1 : 0;
    g.lastCol = lastCol;
  } else {
    g.col = GridColumn(s, c.column);
    g.lastCol = c.column > 0 ? LastColumn(s, g.col, c.x, c.width) : g.col;
  }
  if (c.numeric) {
    g.numeric = true;
    g.number = std::strtod(c.value.c_str(), nullptr);
    g.format = c.format;
  } else {
    g.text = c.text;
  }
  return g;
}

}  // namespace

Grid sheetGrid(const Document& doc, const Section& s, bool dataOnly) {
  Grid g;
  g.name = "Section " + std::to_string(s.number);
  g.widths.push_back(s.descWidth > 0 ? s.descWidth : 4320);
  for (int32_t w : s.columnWidth) g.widths.push_back(w);
  if (dataOnly) {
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
    g.headingFirst = g.headingLast = 0;
    for (const Line& l : s.body) {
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
      GridCell d;
      d.text = text;
      r.cells.insert(r.cells.begin(), d);
      g.rows.push_back(std::move(r));
    }
    return g;
  }
  for (const Line& l : s.header) {
    if (l.atBottom) continue;
    GridRow r;
    r.blank = l.kind == LineKind::kBlank || l.cells.empty();
    for (const Cell& c : l.cells) r.cells.push_back(FromCell(s, c));
    g.rows.push_back(std::move(r));
  }
  g.headingFirst = static_cast<int>(g.rows.size());
  for (const Line& l : s.headings) {
    GridRow r;
    r.blank = l.cells.empty();
    for (const Cell& c : l.cells) r.cells.push_back(FromCell(s, c));
    g.rows.push_back(std::move(r));
  }
  g.headingLast = static_cast<int>(g.rows.size()) - 1;
  if (g.headingLast < g.headingFirst) g.headingFirst = g.headingLast = -1;
  bool breakNext = false;
  for (const Line& l : s.body) {
    GridRow r;
    r.pageBreakBefore = l.breakBefore || breakNext;
    breakNext = l.breakAfter;
    r.blank = l.kind == LineKind::kBlank || l.cells.empty();
    for (const Cell& c : l.cells) r.cells.push_back(FromCell(s, c));
    g.rows.push_back(std::move(r));
  }
  (void)doc;
  return g;
}

}  // namespace host::report
