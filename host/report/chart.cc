// The chart of a section (chart.h).
//
// Map: the value axis; drawing; the PNG picture.
#include "chart.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pages.h"

namespace host::report {

// --- the value axis -------------------------------------------------------------------

int AxisScale::steps() const { return static_cast<int>(std::lround((hi - lo) / step)); }

AxisScale axisScale(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) lo = hi = 0;
  // Far beyond any amount, but a span that stays a finite number.
  lo = std::clamp(lo, -1e300, 0.0);
  hi = std::clamp(hi, 0.0, 1e300);
  if (hi == lo) hi = lo + 1;
  // The first step of 1, 2 or 5 times a power of ten, from a tenth of
  // the span's order down, that covers the span in kMaxAxisSteps steps.
  const double span = hi - lo;
  double power = std::pow(10.0, std::floor(std::log10(span / kMaxAxisSteps)));
  for (;;) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * power;
      const double first = std::floor(lo / step), last = std::ceil(hi / step);
      if (last - first <= kMaxAxisSteps) return AxisScale{first * step, last * step, step};
    }
    power *= 10;
  }
}

AxisScale chartAxis(const Chart& c) {
  double lo = 0, hi = 0;
  for (const ChartSeries& s : c.series)
    for (double v : s.values)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  return axisScale(lo, hi);
}

std::string axisLabel(double v, double step) {
  int decimals = 0;
  if (step > 0 && step < 1) decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  // The multiple of the step nearest to v: no "0.30000000000000004".
  if (step > 0) v = std::round(v / step) * step;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

// --- drawing --------------------------------------------------------------------------

namespace {

const double kColours[][3] = {{0.16, 0.38, 0.65}, {0.85, 0.42, 0.13}, {0.22, 0.58, 0.27},
                              {0.75, 0.20, 0.22}, {0.50, 0.35, 0.65}, {0.45, 0.45, 0.45}};

Cell TextCell(const Document& doc, double size, Align align) {
  Cell c;
  c.font.family = doc.font;
  c.font.size = size;
  c.align = align;
  return c;
}

// Text cell `c` set in a box from x, `width` points wide, its top at y.
void Text(cairo_t* cr, Cell c, double x, double y, double width) {
  if (c.text.empty()) return;
  c.width = static_cast<int32_t>(width * 20);
  PangoLayout* layout = cellLayout(cr, c, cellTextWidth(c));
  cairo_set_source_rgb(cr, c.font.color.r / 255.0, c.font.color.g / 255.0, c.font.color.b / 255.0);
  cairo_move_to(cr, x + kCellPad, y + 0.75);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

}  // namespace

void drawChart(cairo_t* cr, const Document& doc, const Chart& ch, double left, double top,
               double right, double bottom) {
  const double fs = doc.fontSize;
  const double x0 = left + 50, x1 = right - 10;
  Cell title = TextCell(doc, fs + 4, Align::kCenter);
  title.font.bold = true;
  title.text = ch.title;
  Text(cr, title, left, top, right - left);
  const double legendH = (static_cast<double>(ch.series.size()) + 1) * fs * 1.4;
  const double plotTop = top + title.font.size * 2, plotBottom = bottom - legendH - fs * 3;
  if (plotBottom - plotTop < 60) return;
  const AxisScale axis = chartAxis(ch);
  const auto Y = [&](double v) {
    return plotBottom - (v - axis.lo) / (axis.hi - axis.lo) * (plotBottom - plotTop);
  };
  // The grid at every step of the axis, labelled with its value.
  Cell label = TextCell(doc, fs - 1, Align::kRight);
  cairo_set_line_width(cr, 0.3);
  for (int i = 0; i <= axis.steps(); ++i) {
    const double v = axis.lo + axis.step * i;
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, x0, Y(v));
    cairo_line_to(cr, x1, Y(v));
    cairo_stroke(cr);
    label.text = axisLabel(v, axis.step);
    Text(cr, label, left, Y(v) - fs * 0.6, 48);
  }
  // The zero line.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_move_to(cr, x0, Y(0));
  cairo_line_to(cr, x1, Y(0));
  cairo_stroke(cr);
  const size_t n = ch.categories.size();
  if (n == 0) return;
  const double slot = (x1 - x0) / static_cast<double>(n);
  label.align = Align::kCenter;
  label.wrap = true;
  for (size_t k = 0; k < n; ++k) {
    label.text = ch.categories[k];
    Text(cr, label, x0 + slot * static_cast<double>(k), plotBottom + 3, slot);
  }
  const size_t m = ch.series.size();
  for (size_t si = 0; si < m; ++si) {
    const double* rgb = kColours[si % 6];
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    const ChartSeries& se = ch.series[si];
    if (ch.kind == ChartKind::kBars) {
      const double bw = slot * 0.8 / static_cast<double>(m);
      for (size_t k = 0; k < se.values.size() && k < n; ++k) {
        const double bx =
            x0 + slot * static_cast<double>(k) + slot * 0.1 + bw * static_cast<double>(si);
        const double a = Y(0), b = Y(se.values[k]);
        cairo_rectangle(cr, bx, std::min(a, b), bw, std::fabs(a - b));
      }
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, 1.2);
      for (size_t k = 0; k < se.values.size() && k < n; ++k) {
        const double px = x0 + slot * (static_cast<double>(k) + 0.5);
        if (k == 0) cairo_move_to(cr, px, Y(se.values[k]));
        else cairo_line_to(cr, px, Y(se.values[k]));
      }
      cairo_stroke(cr);
    }
    // The legend: a swatch and the series' label.
    const double ly = plotBottom + fs * 3 + static_cast<double>(si) * fs * 1.4;
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    cairo_rectangle(cr, x0, ly + 1, 8, fs * 0.8);
    cairo_fill(cr);
    Cell legend = TextCell(doc, fs - 1, Align::kLeft);
    legend.text = se.label;
    Text(cr, legend, x0 + 12, ly, x1 - x0 - 12);
  }
}

// --- the picture ----------------------------------------------------------------------

bool chartPng(const Document& doc, const Chart& c, double width, double height,
              double pixelsPerPoint, std::string* png, int* pixelWidth, int* pixelHeight,
              std::string* why) {
  *pixelWidth = std::max(1, static_cast<int>(std::lround(width * pixelsPerPoint)));
  *pixelHeight = std::max(1, static_cast<int>(std::lround(height * pixelsPerPoint)));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, *pixelWidth, *pixelHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
  drawChart(cr, doc, c, 0, 0, width, height);
  cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  png->clear();
  if (st == CAIRO_STATUS_SUCCESS) {
    const cairo_write_func_t append = [](void* closure, const unsigned char* data,
                                         unsigned int length) {
      static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
      return CAIRO_STATUS_SUCCESS;
    };
    st = cairo_surface_write_to_png_stream(surface, append, png);
  }
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) {
    *why = std::string("cannot draw the chart: ") + cairo_status_to_string(st);
    return false;
  }
  return true;
}

bool chartPagePicture(const Document& doc, const Pagination& pages, const PrintedPage& p,
                      ChartPicture* out, std::string* why) {
  out->width = doc.printableWidth() / 20.0;
  // Less the paragraph's own spacing and two footer lines: a reader that
  // sets the footer inside the page's body (LibreOffice) leaves the
  // picture less room than the PDF's chart has, and a picture too high
  // for its page moves whole onto the next.
  out->height = std::max(chartBottom(pages, p) - p.bodyTop - 6 - 2 * doc.fontSize * 1.25, 1.0);
  return chartPng(doc, p.section->chart, out->width, out->height, 2.0, &out->png, &out->pixelWidth,
                  &out->pixelHeight, why);
}

}  // namespace host::report
