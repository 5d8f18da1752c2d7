// A section as a spreadsheet grid, shared by the XLS and XLSX writers: the
// description in the first column, each printed amount column in a column
// of its own, page header and title lines merged across the sheet, spanned
// headings merged over their columns.
#ifndef HOST_REPORT_GRID_H
#define HOST_REPORT_GRID_H

#include <string>
#include <vector>

#include "document.h"

namespace host::report {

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
};

struct Grid {
  std::string name;             // the worksheet's name
  std::vector<int32_t> widths;  // column widths in twips
  std::vector<GridRow> rows;
  int headingFirst = -1, headingLast = -1;  // rows repeated on every printed page
};

// The grid of section `s`. `dataOnly`: one heading row (the description
// and each column's heading words) and one row per printed line with text
// or amounts; no page header, no blank lines.
Grid sheetGrid(const Document& doc, const Section& s, bool dataOnly);

}  // namespace host::report

#endif  // HOST_REPORT_GRID_H
