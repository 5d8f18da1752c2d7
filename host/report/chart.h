// The chart of a section (document.h): its value axis, its drawing with
// cairo and pango, and the same drawing as a PNG picture. The PDF draws it
// on the chart page; the RTF and the XLS print the picture there (one
// picture, made by chartPagePicture); the XLSX builds a chart of the
// workbook of its own over the sheet's cells, on the value axis worked out
// here.
#ifndef HOST_REPORT_CHART_H
#define HOST_REPORT_CHART_H

#include <string>

#include "document.h"
#include "pages.h"

typedef struct _cairo cairo_t;

namespace host::report {

// A value axis: from lo to hi in steps of step, each a whole multiple of
// the step, the step 1, 2 or 5 times a power of ten.
struct AxisScale {
  double lo = 0, hi = 1, step = 0.2;
  int steps() const;  // how many steps from lo to hi
};

// The axis over the values lo to hi, taking in zero: the smallest round
// step with at most kMaxAxisSteps steps from a multiple of it at or below
// the lowest value to one at or above the highest. Values that are no
// finite number are passed over; no values (lo > hi) or all zero give
// 0 to 1.
inline constexpr int kMaxAxisSteps = 8;
AxisScale axisScale(double lo, double hi);

// The axis of chart `c`, over the values of all its series.
AxisScale chartAxis(const Chart& c);

// The label of the axis value `v` of an axis stepping by `step`: as many
// decimals as the step needs ("40", "2.5", "-0.2"), never "-0".
std::string axisLabel(double v, double step);

// Where the chart of chart page `p` ends: above the page header lines the
// page prints at its foot, else at the foot of the body.
inline double chartBottom(const Pagination& pages, const PrintedPage& p) {
  return p.bottom.empty() ? pages.bodyBottom : p.bottom.front().y;
}

// Draws chart `c` of document `doc` into the box from (left, top) to
// (right, bottom), points: the title, the axis with its grid and labels,
// bars per column or a line per series across the columns, the column
// headings under the axis and the series' labels as the legend.
void drawChart(cairo_t* cr, const Document& doc, const Chart& c, double left, double top,
               double right, double bottom);

// Chart `c` drawn on a white picture `width` by `height` points, at
// `pixelsPerPoint`, as PNG bytes into *png; *pixelWidth and *pixelHeight
// get the picture's size. False (and *why) when cairo cannot make it.
bool chartPng(const Document& doc, const Chart& c, double width, double height,
              double pixelsPerPoint, std::string* png, int* pixelWidth, int* pixelHeight,
              std::string* why);

// The picture of chart page `p` of `pages`, as the RTF and the XLS print
// it: its PNG bytes, its size in points and in pixels.
struct ChartPicture {
  std::string png;
  double width = 0, height = 0;  // points
  int pixelWidth = 0, pixelHeight = 0;
};

// The chart of chart page `p` as a picture as wide as the printable page,
// reaching down to where the PDF's chart ends less the room a reader that
// sets the footer inside the page's body takes, drawn at two pixels a
// point. False (and *why) when cairo cannot make it.
bool chartPagePicture(const Document& doc, const Pagination& pages, const PrintedPage& p,
                      ChartPicture* out, std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_CHART_H
