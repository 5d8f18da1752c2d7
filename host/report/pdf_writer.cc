// The PDF writer: cairo draws, pango sets the text (writers.h).
//
// Map: drawing a page of the pagination (pages.h: page header, column
// headings, body, footer, the chart of a chart page: chart.h); writePdf.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>

#include "chart.h"
#include "pages.h"
#include "writers.h"

namespace host::report {
namespace {

// Converts twips to points at 20 twips per point: 1440 twips gives 72 points.
double Pt(int64_t twips) { return static_cast<double>(twips) / 20.0; }

std::string Lower(std::string s) {
  // Each byte goes through unsigned char first, so a byte above 127 never reaches tolower as a
  // negative value.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class PdfWriter {
 public:
  // Paginates once, in the constructor, and every later draw reads this same const pagination.
  // left_ is the left margin in points and is the origin of every cell's x.
  PdfWriter(const Document& d, cairo_t* cr) : d_(d), cr_(cr), p_(paginate(d, true)) {
    left_ = Pt(d.marginLeft);
  }
  void Draw(cairo_surface_t* surface);

 private:
  void DrawLine(const Line& l, double y, double h);
  void DrawRule(double x0, double x1, double y, int rule, const Rgb& colour = Rgb{});
  void DrawSideRule(double x, double y0, double y1, int rule, double inward, const Rgb& colour);
  void DrawText(const Cell& c, double y, double lineH, double lead = -1);
  void DrawFooter(const PrintedPage& p);

  // Held by reference, so the Document must outlive the writer.
  const Document& d_;
  cairo_t* cr_;
  const Pagination p_;
  double left_ = 0;
};

// A rule of 2 is stroked 1 point wide, 3 is 1.5 points, and any other positive code is 0.5. A
// double rule adds a second stroke 1.5 points lower, and both are stroked once with the same width
// and colour.
void PdfWriter::DrawRule(double x0, double x1, double y, int rule, const Rgb& colour) {
  if (rule <= 0) return;
  cairo_set_source_rgb(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  const double w = rule == 2 ? 1.0 : rule == 3 ? 1.5 : 0.5;
  cairo_set_line_width(cr_, w);
  cairo_move_to(cr_, x0, y);
  cairo_line_to(cr_, x1, y);
  if (rule == kRuleDouble) {
    cairo_move_to(cr_, x0, y + 1.5);
    cairo_line_to(cr_, x1, y + 1.5);
  }
  cairo_stroke(cr_);
}

// `lead`: the space above the text, the same for every cell of a line so
// that they share one baseline (-1: the cell's own top rule).
void PdfWriter::DrawText(const Cell& c, double y, double lineH, double lead) {
  if (lead < 0) lead = ruleSpace(c.ruleTop);
  const double x = left_ + Pt(c.x);
  if (c.filled) {
    cairo_set_source_rgb(cr_, c.fill.r / 255.0, c.fill.g / 255.0, c.fill.b / 255.0);
    cairo_rectangle(cr_, x, y, Pt(c.width), lineH);
    cairo_fill(cr_);
  }
  if (!c.text.empty()) {
    PangoLayout* layout = cellLayout(cr_, c, cellTextWidth(c));
    cairo_set_source_rgb(cr_, c.font.color.r / 255.0, c.font.color.g / 255.0,
                         c.font.color.b / 255.0);
    // Text starts after the padding and the indent. Only a numeric cell is moved by its alignment,
    // using the layout's measured width: a 72-point cell with 30-point text, right-aligned, starts
    // at x + 72 - kCellPad - 30.
    double tx = x + kCellPad + Pt(c.indent);
    if (c.numeric) {
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      // Pango measures in PANGO_SCALE units per point.
      const double w = static_cast<double>(logical.width) / PANGO_SCALE;
      if (c.align == Align::kRight) tx = x + Pt(c.width) - kCellPad - w;
      if (c.align == Align::kCenter) tx = x + (Pt(c.width) - w) / 2;
    }
    cairo_move_to(cr_, tx, y + 0.75 + lead);
    pango_cairo_show_layout(cr_, layout);
    // The layout was made here, so it is released here once it has been shown.
    g_object_unref(layout);
  }
  // Rules span the text of the cell, not its padding.
  DrawRule(x + kCellPad + Pt(c.indent), x + Pt(c.width) - kCellPad, y + 0.25, c.ruleTop, c.border);
  DrawRule(x + kCellPad + Pt(c.indent), x + Pt(c.width) - kCellPad,
           y + lineH - ruleSpace(c.ruleBottom) + 0.25, c.ruleBottom, c.border);
  // Side rules stand on the cell's edges, the height of the line; a double
  // one's second stroke lies inside the cell.
  DrawSideRule(x, y, y + lineH, c.ruleLeft, 1.5, c.border);
  DrawSideRule(x + Pt(c.width), y, y + lineH, c.ruleRight, -1.5, c.border);
}

void PdfWriter::DrawSideRule(double x, double y0, double y1, int rule, double inward,
                             const Rgb& colour) {
  // Uses the same widths as DrawRule. The sign of inward puts a double rule's second stroke inside
  // the cell: +1.5 from the left edge, -1.5 from the right.
  if (rule <= 0) return;
  cairo_set_source_rgb(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  cairo_set_line_width(cr_, rule == 2 ? 1.0 : rule == 3 ? 1.5 : 0.5);
  cairo_move_to(cr_, x, y0);
  cairo_line_to(cr_, x, y1);
  if (rule == kRuleDouble) {
    cairo_move_to(cr_, x + inward, y0);
    cairo_line_to(cr_, x + inward, y1);
  }
  cairo_stroke(cr_);
}

void PdfWriter::DrawLine(const Line& l, double y, double h) {
  const double width = Pt(d_.printableWidth());
  if (l.filled) {
    cairo_set_source_rgb(cr_, l.fill.r / 255.0, l.fill.g / 255.0, l.fill.b / 255.0);
    cairo_rectangle(cr_, left_, y, width, h);
    cairo_fill(cr_);
  }
  DrawRule(left_, left_ + width, y + 0.25, l.ruleTop, l.border);
  // Cells start below the space the line's own top rule takes.
  const double inner = y + ruleSpace(l.ruleTop);
  double lead = 0;
  // Every cell gets the largest top-rule space of the line, so one cell's rule cannot shift only
  // its own text. With spaces 0 and 2, all cells use a lead of 2.
  for (const Cell& c : l.cells) lead = std::max(lead, ruleSpace(c.ruleTop));
  for (const Cell& c : l.cells) {
    const double size = p_.fontSize(c);
    // The pagination may give a cell a smaller size than its font's, to fit the amount in its
    // width.
    if (size == c.font.size) {
      DrawText(c, inner, h - ruleSpace(l.ruleTop) - ruleSpace(l.ruleBottom), lead);
      continue;
    }
    // An amount set smaller to fit its cell, on the line's baseline.
    Cell fitted = c;
    fitted.font.size = size;
    // Shifts the smaller text down by 0.8 of the size it lost: going from 10 to 8 adds 1.6 to the
    // lead, so it sits near the line's common baseline.
    const double drop = (c.font.size - size) * 0.8;
    DrawText(fitted, inner, h - ruleSpace(l.ruleTop) - ruleSpace(l.ruleBottom), lead + drop);
  }
  DrawRule(left_, left_ + width, y + h - ruleSpace(l.ruleBottom) + 0.25, l.ruleBottom, l.border);
}

// One cell is reused twice at footerY, each time with a height of 1.25 times the font size. The
// page number is right-aligned across the full width, then the audit text is left-aligned in two
// thirds of it. The page's bottom lines follow.
void PdfWriter::DrawFooter(const PrintedPage& p) {
  Cell c;
  c.font.family = d_.font;
  c.font.size = d_.fontSize;
  c.width = d_.printableWidth();
  c.text = pageNumberText(d_, p);
  if (!c.text.empty()) {
    c.align = Align::kRight;
    DrawText(c, p_.footerY, d_.fontSize * 1.25);
  }
  c.text = auditText(d_, p);
  if (!c.text.empty()) {
    c.align = Align::kLeft;
    // The audit text gets two thirds of the width, for example 7200 of 10800 twips.
    c.width = d_.printableWidth() * 2 / 3;
    DrawText(c, p_.footerY, d_.fontSize * 1.25);
  }
  for (const PlacedLine& pl : p.bottom) DrawLine(*pl.line, pl.y, pl.h);
}

void PdfWriter::Draw(cairo_surface_t* surface) {
  // Each page is drawn as top lines, then the chart if it is a chart page, then body lines, then
  // the footer. cairo_show_page closes the page, so nothing can be added to it afterwards.
  for (const PrintedPage& p : p_.pages) {
    for (const PlacedLine& pl : p.top) DrawLine(*pl.line, pl.y, pl.h);
    if (p.chart)
      drawChart(cr_, d_, p.section->chart, left_, p.bodyTop + 3, left_ + Pt(d_.printableWidth()),
                chartBottom(p_, p));
    for (const PlacedLine& pl : p.body) DrawLine(*pl.line, pl.y, pl.h);
    DrawFooter(p);
    cairo_show_page(cr_);
  }
  cairo_surface_flush(surface);
}

}  // namespace

// Compares names without case against pango's default font map and stops at the first match. Only
// the array is freed; the families stay with the map.
bool fontInstalled(const std::string& family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(map, &families, &n);
  bool found = false;
  const std::string want = Lower(family);
  for (int i = 0; i < n && !found; ++i)
    found = Lower(pango_font_family_get_name(families[i])) == want;
  g_free(families);
  return found;
}

Status writePdf(const Document& doc, ByteSink* out, std::string* why) {
  // Every byte cairo writes goes through the sink; a refused write puts the
  // surface in error, and the sink says why.
  const cairo_write_func_t sinkWrite = [](void* closure, const unsigned char* data,
                                          unsigned int length) {
    return static_cast<ByteSink*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
  };
  // Page sizes are divided by 20000 to give points: 12,240,000 gives 612.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      sinkWrite, out, static_cast<double>(doc.pageWidthMilli) / 20000.0,
      static_cast<double>(doc.pageHeightMilli) / 20000.0);
  cairo_status_t st = cairo_surface_status(surface);
  if (st == CAIRO_STATUS_SUCCESS) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KLV");
    cairo_t* cr = cairo_create(surface);
    {
      // The braces end the writer before its cairo context is destroyed.
      PdfWriter w(doc, cr);
      w.Draw(surface);
    }
    // Drawing errors are read from the context before it goes away.
    st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Finishing writes the rest of the PDF through the sink, so the surface is checked afterwards,
    // but only if drawing succeeded.
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  // The sink's own reason comes first, since cairo reports a refused write only as a generic write
  // error.
  if (!out->failure().empty()) {
    *why = out->failure();
    return HOST_IO_ERROR;
  }
  if (st != CAIRO_STATUS_SUCCESS) {
    *why = std::string("cannot draw the PDF: ") + cairo_status_to_string(st);
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
