// The pages of a printed document: which lines print on which page, where,
// and the page numbers. Worked out once per print with the PDF's own text
// measurement (pango over cairo), so that every format breaks its pages
// at the same lines and prints the same page header lines, headings and
// "Page n of N" on each.
//
// A section starts on a page of its own. Its page header lines print at
// the top of each page (or at its foot: PRNTBTTM), each on the pages it
// asks for; a break in the page header (a line that asks for a new page
// before or after it) ends a page there, once, at the start of the
// section: the lines before the last such break print on lead pages of
// their own (a cover page), and the lines after it are the page header of
// every page of the statement. The column headings print on every
// statement page they ask for, never on a lead page or the chart page.
//
// A report line that asks to print at the foot of its page (PRNTBOTTOM,
// with its blank lines) prints at the foot of the page where it falls,
// above the page header lines printed there, and the report lines of that
// page stop above it; when the page has no room left for it, it prints at
// the foot of the next page.
//
// A report line's new page comes before it (NEWPGBEFOR) or after it
// (NEWPGAFTER): then the next page starts at the next line that is no
// blank line, the blank lines after the line staying on its page.
//
// Page numbers run on from section to section and start again at 1 on
// the page a page header line asks for, and on the page after the one a
// report line asking for it (RESETPGNO) prints on: that line ends its
// page as with NEWPGAFTER, and after a section's last line the page is
// the next section's first (past the section's own chart page). "of N"
// counts the pages numbered together.
#ifndef HOST_REPORT_PAGES_H
#define HOST_REPORT_PAGES_H

#include <map>
#include <string>
#include <vector>

#include "document.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace host::report {

inline constexpr double kCellPad = 2.0;  // points of space inside a cell, left and right

// A line on a page: y its top, from the top edge of the paper, and h its
// height, both in points.
struct PlacedLine {
  const Line* line = nullptr;
  double y = 0, h = 0;
};

struct PrintedPage {
  const Section* section = nullptr;
  int number = 1;                  // as printed
  int count = 1;                   // the pages numbered together with this one
  bool lead = false;               // a page of page header lines only
  bool chart = false;              // the section's chart page
  std::vector<PlacedLine> top;     // page header lines, then column headings
  std::vector<PlacedLine> body;    // report lines (none on lead and chart pages)
  std::vector<PlacedLine> bottom;  // at the foot: report lines, then page header lines
  double bodyTop = 0;              // where the body (or the chart) starts
};

struct Pagination {
  double pageWidth = 0, pageHeight = 0;  // points
  double bodyBottom = 0;                 // the lowest point a line may reach
  double footerY = 0;                    // the footer line's top
  std::vector<PrintedPage> pages;
  // Amounts wider than their cell, with the smaller size (points) they
  // print in so that they fit: an amount is never cut, and never printed
  // over its neighbour.
  std::map<const Cell*, double> shrunk;

  double fontSize(const Cell& c) const {
    const auto it = shrunk.find(&c);
    return it == shrunk.end() ? c.font.size : it->second;
  }
};

// What a statement page needs between its top and bottom margins, in
// points, as the pagination lays it out: its page header lines (those at
// its top and those at its foot), its column headings with the gap under
// them, one report line (a line of the layout's font) and the footer.
struct PageRoom {
  int page = 1;     // the page number it holds for
  double room = 0;  // between the margins
  double header = 0, headings = 0, line = 0, footer = 0;
  bool fits = true;  // one report line fits between the headings and the foot
  double need() const { return header + headings + line + footer; }
};

// The statement page of section `s` of `doc` with the least room for its
// report lines, worked out with the pagination's own measurement and
// placement (the pages whose page header lines and headings differ are
// each looked at). A page where it does not fit would print its report
// lines past the foot of the paper, one a page.
PageRoom pageRoom(const Document& doc, const Section& s);

// Checks every section of `doc` with pageRoom: 0, or HOST_BAD_ARGUMENT with
// *why naming run `seqno`, the section, the layout, the page and each
// height its page needs ("cannot print run 12 section 1 (layout QXLTRP01):
// page 1 has 1260 twips between its top and bottom margins, and its page
// header (1522), column headings (772), one report line (216) and footer
// (400) need 2910"). Printing checks it before any format is written.
Status checkPageRoom(const Document& doc, const std::string& seqno, std::string* why);

// The pages of `doc`; `charts`: with the chart pages (every writer), else
// without them.
Pagination paginate(const Document& doc, bool charts);

// The footer texts of `page`: "Page n of N" when the section prints page
// numbers and the layout shows them, the audit line when the section and
// the layout ask for it; "" otherwise.
std::string pageNumberText(const Document& doc, const PrintedPage& page);
std::string auditText(const Document& doc, const PrintedPage& page);

// Text measurement shared by the PDF writer and the pagination: a pango
// layout of cell `c` set to `width` points on `cr`, unhinted so that the
// same text measures the same on every surface.
PangoLayout* cellLayout(cairo_t* cr, const Cell& c, double width);
double cellTextWidth(const Cell& c);  // points the text of `c` may take
double ruleSpace(int rule);           // points a rule takes above or below a cell
double lineHeight(cairo_t* cr, const Line& l, double fontSize);  // points
// The size (points) at which the amount of cell `c` fits its width: its
// own size when it fits, else smaller.
double fittedFontSize(cairo_t* cr, const Cell& c);

}  // namespace host::report

#endif  // HOST_REPORT_PAGES_H
