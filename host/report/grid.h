// A section as a spreadsheet grid, shared by the XLS and XLSX writers: the
// description in the first column, each printed amount column in a column
// of its own, page header and title lines merged across the sheet, spanned
// headings merged over their columns.
//
// As laid out, the grid holds the section's pages as the PDF prints them
// (pages.h), one after the other with a page break before each: each
// page's page header lines and column headings, its report lines, the
// lines of its foot (the report lines that ask for the foot of their page,
// then the page header lines printed there: the foot of a page in a sheet
// is the last rows of its block) and a footer row with the audit line and
// "Page n of N". So every page header line is on the pages it asks for,
// and the page numbers restart where the run asks, as in the PDF.
#ifndef HOST_REPORT_GRID_H
#define HOST_REPORT_GRID_H

#include <memory>
#include <string>
#include <vector>

#include "document.h"

namespace host::report {

// A cell of the grid. `cell` is the document's cell it prints, or one the
// grid owns (Grid::own): either stays where it is for as long as the
// document and the grid live, however the grid is moved.
struct GridCell {
  int col = 0, lastCol = 0;  // lastCol > col: merged across
  const Cell* cell = nullptr;
  std::string text;  // a text cell
  bool numeric = false;
  double number = 0;   // the printed value
  std::string format;  // its number format
};

struct GridRow {
  std::vector<GridCell> cells;
  bool pageBreakBefore = false;
  bool blank = false;
  const Line* line = nullptr;  // the document's line the row prints, if any
  double height = 0;  // points the PDF gives the line (pages.h); 0 for a row of the grid's own
};

struct Pagination;

inline constexpr double kChartRowPoints = 15;  // a spreadsheet row of the default height

// A grid moves (a vector of grids grows) but is never copied: the cells
// it made for itself are held one by one on the heap, so that a move
// leaves each where its grid cells point.
struct Grid {
  std::string name;             // the worksheet's name (sheetName)
  std::vector<int32_t> widths;  // column widths in twips
  std::vector<GridRow> rows;
  // Cells made for the grid: footers, page header lines with rules, a
  // chart's labels.
  std::vector<std::unique_ptr<Cell>> owned;
  // A chart page (pages laid out with charts): the empty rows left for the
  // chart, from chartRow on, each a row of the default height.
  int chartRow = -1, chartRows = 0;

  // A cell of the grid's own, made from `c`; it lives as long as the grid.
  Cell& own(const Cell& c) { return *owned.emplace_back(std::make_unique<Cell>(c)); }
};

// The worksheet name of section `s` of `doc`: the report specification's
// ID when the document has one section, else "Section n"; as a workbook
// takes a name: at most 31 characters, none of []:*?/\ or control
// characters (each becomes '_'), no apostrophe at either end, not
// "History", and no name of an earlier section again (letter case aside:
// a later one gets " (2)", " (3)", ...).
inline constexpr size_t kMaxSheetName = 31;
std::string sheetName(const Document& doc, const Section& s);

// The paper a laid-out sheet of `doc` names in its page setup, as the
// spreadsheet formats number their papers (the same table in XLS and
// XLSX): letter 1, legal 5, A3 8, A4 9, A2 66. A paper of the report's own
// size (a user-defined paper) names the smallest of these that holds the
// page, either way round (a paper of the table's own size names that
// paper), else A2; the sheet prints scaled to the page's width.
int sheetPaperCode(const Document& doc);

// The grid of section `s`, as laid out on the pages `pages` of `doc`. A
// chart page of `pages` (paginated with charts) puts its page header lines,
// the empty rows the chart takes (kChartRowPoints each) and its footer.
Grid sheetGrid(const Document& doc, const Section& s, const Pagination& pages);

// The data-only grid of section `s`: one heading row (the description and
// each column's heading words) and one row per printed line with text or
// amounts; no page header, no blank lines, no page breaks.
Grid dataGrid(const Section& s);

}  // namespace host::report

#endif  // HOST_REPORT_GRID_H
