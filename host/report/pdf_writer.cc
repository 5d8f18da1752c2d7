// The PDF writer: cairo draws, pango sets the text (writers.h).
//
// Map: fonts and text measurement; pagination (which lines go on which
// page, and the page numbers with their resets); drawing a page (page
// header, column headings, body, footer); the chart page; writePdf.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "writers.h"

namespace host::report {
namespace {

constexpr double kPad = 2.0;  // points of space inside a cell, left and right

double Pt(int64_t twips) { return static_cast<double>(twips) / 20.0; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A pango layout of one cell's text, set to the cell's width.
PangoLayout* CellLayout(cairo_t* cr, const Cell& c, double width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Unhinted metrics and unrounded glyph positions: text set to a right
  // edge ends exactly there, whatever its glyphs.
  PangoContext* context = pango_layout_get_context(layout);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_layout_context_changed(layout);
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, c.font.family.c_str());
  pango_font_description_set_absolute_size(fd, c.font.size * PANGO_SCALE);
  pango_font_description_set_weight(fd, c.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(fd, c.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  if (c.font.underline || c.font.strike) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (c.font.underline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (c.font.strike) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_width(layout, static_cast<int>(std::max(width, 1.0) * PANGO_SCALE));
  if (c.numeric) {
    // An amount is never shortened or broken: it is set on one line and
    // placed against its cell's edge by DrawText.
    pango_layout_set_width(layout, -1);
  } else if (c.wrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  switch (c.align) {
    case Align::kLeft: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    case Align::kCenter: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case Align::kRight: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case Align::kJustify:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      pango_layout_set_justify(layout, TRUE);
      break;
  }
  pango_layout_set_text(layout, c.text.c_str(), -1);
  return layout;
}

double TextWidth(const Cell& c) { return std::max(Pt(c.width) - Pt(c.indent) - 2 * kPad, 1.0); }

double RuleSpace(int rule) { return rule == kRuleDouble ? 2.5 : rule > 0 ? 1.0 : 0.0; }

// The height of a line in points: its tallest cell, at least a line of its
// font.
double LineHeight(cairo_t* cr, const Line& l, double fontSize) {
  if (l.kind == LineKind::kBlank || (l.cells.empty() && l.height > 0)) return l.height;
  double h = fontSize * 1.25;
  for (const Cell& c : l.cells) {
    PangoLayout* layout = CellLayout(cr, c, TextWidth(c));
    int w = 0, ph = 0;
    pango_layout_get_size(layout, &w, &ph);
    g_object_unref(layout);
    h = std::max(h, static_cast<double>(ph) / PANGO_SCALE + 1.5 + RuleSpace(c.ruleTop) +
                        RuleSpace(c.ruleBottom));
  }
  return h + RuleSpace(l.ruleTop) + RuleSpace(l.ruleBottom);
}

bool OnPage(const Line& l, int page) {
  if (l.printPages == 1) return page == 1;
  if (l.printPages == 2) return page >= l.fromPage && page <= l.toPage;
  return true;
}

struct Placed {
  const Line* line;
  double y, h;
};

struct Page {
  const Section* section = nullptr;
  int number = 1;  // as printed
  int group = 0;   // pages numbered together (a reset starts a group)
  bool chart = false;
  std::vector<Placed> lines;
};

class PdfWriter {
 public:
  PdfWriter(const Document& d, cairo_t* cr) : d_(d), cr_(cr) {
    pageW_ = static_cast<double>(d.pageWidthMilli) / 20000.0;
    pageH_ = static_cast<double>(d.pageHeightMilli) / 20000.0;
    left_ = Pt(d.marginLeft);
    top_ = Pt(d.marginTop);
    bottom_ = pageH_ - Pt(d.marginBottom) - d.fontSize * 2.5;
  }
  void Paginate();
  void Draw(cairo_surface_t* surface);

 private:
  double HeaderHeight(const Section& s, int number) const;
  void NewPage(const Section& s, bool reset);
  void DrawLine(const Line& l, double y, double h);
  void DrawRule(double x0, double x1, double y, int rule);
  void DrawText(const Cell& c, double y, double lineH, double lead = -1);
  void DrawFooter(const Page& p);
  void DrawChart(const Section& s, double y);

  const Document& d_;
  cairo_t* cr_;
  double pageW_, pageH_, left_, top_, bottom_;
  std::vector<Page> pages_;
  double y_ = 0;
  int group_ = 0;
  std::map<int, int> groupPages_;
};

double PdfWriter::HeaderHeight(const Section& s, int number) const {
  double h = 0;
  for (const Line& l : s.header)
    if (!l.atBottom && OnPage(l, number)) h += LineHeight(cr_, l, d_.fontSize);
  for (const Line& l : s.headings)
    if (OnPage(l, number)) h += LineHeight(cr_, l, d_.fontSize);
  return h + 3;
}

void PdfWriter::NewPage(const Section& s, bool reset) {
  Page p;
  p.section = &s;
  if (pages_.empty() || reset) {
    p.number = 1;
    p.group = pages_.empty() ? 0 : ++group_;
  } else {
    p.number = pages_.back().number + 1;
    p.group = group_;
  }
  pages_.push_back(p);
  ++groupPages_[p.group];
  y_ = top_ + HeaderHeight(s, p.number);
}

void PdfWriter::Paginate() {
  for (const Section& s : d_.sections) {
    NewPage(s, !s.body.empty() && s.body.front().resetPageNumber);
    for (size_t i = 0; i < s.body.size(); ++i) {
      const Line& l = s.body[i];
      Page* page = &pages_.back();
      if (l.breakBefore && !page->lines.empty()) {
        NewPage(s, l.resetPageNumber);
        page = &pages_.back();
      }
      const double h = LineHeight(cr_, l, d_.fontSize);
      double need = h;
      if (l.keepWithNext && i + 1 < s.body.size())
        need += LineHeight(cr_, s.body[i + 1], d_.fontSize);
      if (y_ + need > bottom_ && !page->lines.empty()) {
        // Blank lines do not start a page.
        if (l.kind == LineKind::kBlank) continue;
        NewPage(s, false);
        page = &pages_.back();
      }
      page->lines.push_back(Placed{&l, y_, h});
      y_ += h;
      if (l.breakAfter && i + 1 < s.body.size()) NewPage(s, false);
    }
    if (s.chart.kind != ChartKind::kNone && !s.chart.series.empty()) {
      NewPage(s, false);
      pages_.back().chart = true;
    }
  }
}

void PdfWriter::DrawRule(double x0, double x1, double y, int rule) {
  if (rule <= 0) return;
  cairo_set_source_rgb(cr_, 0, 0, 0);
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
  if (lead < 0) lead = RuleSpace(c.ruleTop);
  const double x = left_ + Pt(c.x);
  if (c.filled) {
    cairo_set_source_rgb(cr_, c.fill.r / 255.0, c.fill.g / 255.0, c.fill.b / 255.0);
    cairo_rectangle(cr_, x, y, Pt(c.width), lineH);
    cairo_fill(cr_);
  }
  if (!c.text.empty()) {
    PangoLayout* layout = CellLayout(cr_, c, TextWidth(c));
    cairo_set_source_rgb(cr_, c.font.color.r / 255.0, c.font.color.g / 255.0,
                         c.font.color.b / 255.0);
    double tx = x + kPad + Pt(c.indent);
    if (c.numeric) {
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      const double w = static_cast<double>(logical.width) / PANGO_SCALE;
      if (c.align == Align::kRight) tx = x + Pt(c.width) - kPad - w;
      if (c.align == Align::kCenter) tx = x + (Pt(c.width) - w) / 2;
    }
    cairo_move_to(cr_, tx, y + 0.75 + lead);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
  }
  // Rules span the text of the cell, not its padding.
  DrawRule(x + kPad + Pt(c.indent), x + Pt(c.width) - kPad, y + 0.25, c.ruleTop);
  DrawRule(x + kPad + Pt(c.indent), x + Pt(c.width) - kPad,
           y + lineH - RuleSpace(c.ruleBottom) + 0.25, c.ruleBottom);
}

void PdfWriter::DrawLine(const Line& l, double y, double h) {
  const double width = Pt(d_.printableWidth());
  if (l.filled) {
    cairo_set_source_rgb(cr_, l.fill.r / 255.0, l.fill.g / 255.0, l.fill.b / 255.0);
    cairo_rectangle(cr_, left_, y, width, h);
    cairo_fill(cr_);
  }
  DrawRule(left_, left_ + width, y + 0.25, l.ruleTop);
  const double inner = y + RuleSpace(l.ruleTop);
  double lead = 0;
  for (const Cell& c : l.cells) lead = std::max(lead, RuleSpace(c.ruleTop));
  for (const Cell& c : l.cells)
    DrawText(c, inner, h - RuleSpace(l.ruleTop) - RuleSpace(l.ruleBottom), lead);
  DrawRule(left_, left_ + width, y + h - RuleSpace(l.ruleBottom) + 0.25, l.ruleBottom);
}

void PdfWriter::DrawFooter(const Page& p) {
  const Section& s = *p.section;
  double y = bottom_ + d_.fontSize;
  Cell c;
  c.font.family = d_.font;
  c.font.size = d_.fontSize;
  c.width = d_.printableWidth();
  if (s.pageNumbers && d_.footerPages) {
    c.text = "Page " + std::to_string(p.number) + " of " + std::to_string(groupPages_.at(p.group));
    c.align = Align::kRight;
    DrawText(c, y, d_.fontSize * 1.25);
  }
  if (s.audit && d_.footerAudit) {
    c.text = d_.auditText;
    c.align = Align::kLeft;
    c.width = d_.printableWidth() * 2 / 3;
    DrawText(c, y, d_.fontSize * 1.25);
  }
  // Page header lines that print at the foot of the page, above the footer.
  double h = 0;
  for (const Line& l : s.header)
    if (l.atBottom && OnPage(l, p.number)) h += LineHeight(cr_, l, d_.fontSize);
  double at = bottom_ - h;
  for (const Line& l : s.header) {
    if (!l.atBottom || !OnPage(l, p.number)) continue;
    const double lh = LineHeight(cr_, l, d_.fontSize);
    DrawLine(l, at, lh);
    at += lh;
  }
}

// Bars per column, or a line per charted line across the columns, with
// the column headings under the axis and the lines' descriptions as the
// legend.
void PdfWriter::DrawChart(const Section& s, double y) {
  static const double kColours[][3] = {{0.16, 0.38, 0.65}, {0.85, 0.42, 0.13}, {0.22, 0.58, 0.27},
                                       {0.75, 0.20, 0.22}, {0.50, 0.35, 0.65}, {0.45, 0.45, 0.45}};
  const Chart& ch = s.chart;
  const double x0 = left_ + 50, x1 = left_ + Pt(d_.printableWidth()) - 10;
  Cell title;
  title.font.family = d_.font;
  title.font.size = d_.fontSize + 4;
  title.font.bold = true;
  title.width = d_.printableWidth();
  title.align = Align::kCenter;
  title.text = ch.title;
  DrawText(title, y, title.font.size * 1.4);
  const double legendH = (static_cast<double>(ch.series.size()) + 1) * d_.fontSize * 1.4;
  const double top = y + title.font.size * 2, bottom = bottom_ - legendH - d_.fontSize * 3;
  if (bottom - top < 60) return;
  double lo = 0, hi = 0;
  for (const ChartSeries& se : ch.series)
    for (double v : se.values) lo = std::min(lo, v), hi = std::max(hi, v);
  if (hi == lo) hi = lo + 1;
  const auto Y = [&](double v) { return bottom - (v - lo) / (hi - lo) * (bottom - top); };
  // Axes and the grid of five steps, labelled with their values.
  Cell label;
  label.font.family = d_.font;
  label.font.size = d_.fontSize - 1;
  cairo_set_line_width(cr_, 0.3);
  for (int i = 0; i <= 5; ++i) {
    const double v = lo + (hi - lo) * i / 5;
    cairo_set_source_rgb(cr_, 0.8, 0.8, 0.8);
    cairo_move_to(cr_, x0, Y(v));
    cairo_line_to(cr_, x1, Y(v));
    cairo_stroke(cr_);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", v);
    label.text = text;
    label.x = 0;
    label.width = 960;
    label.align = Align::kRight;
    DrawText(label, Y(v) - d_.fontSize * 0.6, d_.fontSize);
  }
  DrawRule(x0, x1, Y(0), 1);
  const size_t n = ch.categories.size();
  if (n == 0) return;
  const double slot = (x1 - x0) / static_cast<double>(n);
  for (size_t k = 0; k < n; ++k) {
    label.text = ch.categories[k];
    label.x = static_cast<int32_t>((x0 + slot * static_cast<double>(k) - left_) * 20);
    label.width = static_cast<int32_t>(slot * 20);
    label.align = Align::kCenter;
    label.wrap = true;
    DrawText(label, bottom + 3, d_.fontSize * 2);
  }
  const size_t m = ch.series.size();
  for (size_t si = 0; si < m; ++si) {
    const double* rgb = kColours[si % 6];
    cairo_set_source_rgb(cr_, rgb[0], rgb[1], rgb[2]);
    const ChartSeries& se = ch.series[si];
    if (ch.kind == ChartKind::kBars) {
      const double bw = slot * 0.8 / static_cast<double>(m);
      for (size_t k = 0; k < se.values.size() && k < n; ++k) {
        const double bx =
            x0 + slot * static_cast<double>(k) + slot * 0.1 + bw * static_cast<double>(si);
        const double a = Y(0), b = Y(se.values[k]);
        cairo_rectangle(cr_, bx, std::min(a, b), bw, std::fabs(a - b));
      }
      cairo_fill(cr_);
    } else {
      cairo_set_line_width(cr_, 1.2);
      for (size_t k = 0; k < se.values.size() && k < n; ++k) {
        const double px = x0 + slot * (static_cast<double>(k) + 0.5);
        if (k == 0) cairo_move_to(cr_, px, Y(se.values[k]));
        else cairo_line_to(cr_, px, Y(se.values[k]));
      }
      cairo_stroke(cr_);
    }
    // The legend: a swatch and the line's description.
    const double ly = bottom + d_.fontSize * 3 + static_cast<double>(si) * d_.fontSize * 1.4;
    cairo_rectangle(cr_, x0, ly + 1, 8, d_.fontSize * 0.8);
    cairo_fill(cr_);
    Cell legend = label;
    legend.wrap = false;
    legend.align = Align::kLeft;
    legend.text = se.label;
    legend.x = static_cast<int32_t>((x0 + 12 - left_) * 20);
    legend.width = static_cast<int32_t>((x1 - x0 - 12) * 20);
    DrawText(legend, ly, d_.fontSize * 1.2);
  }
}

void PdfWriter::Draw(cairo_surface_t* surface) {
  for (const Page& p : pages_) {
    const Section& s = *p.section;
    double y = top_;
    for (const Line& l : s.header) {
      if (l.atBottom || !OnPage(l, p.number)) continue;
      const double h = LineHeight(cr_, l, d_.fontSize);
      DrawLine(l, y, h);
      y += h;
    }
    // The chart page names its columns under its axis instead.
    for (const Line& l : s.headings) {
      if (p.chart || !OnPage(l, p.number)) continue;
      const double h = LineHeight(cr_, l, d_.fontSize);
      DrawLine(l, y, h);
      y += h;
    }
    if (p.chart) DrawChart(s, y + 6);
    for (const Placed& pl : p.lines) DrawLine(*pl.line, pl.y, pl.h);
    DrawFooter(p);
    cairo_show_page(cr_);
  }
  cairo_surface_flush(surface);
}

}  // namespace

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

Status writePdf(const Document& doc, const std::string& path, std::string* why) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create(path.c_str(), static_cast<double>(doc.pageWidthMilli) / 20000.0,
                               static_cast<double>(doc.pageHeightMilli) / 20000.0);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *why = "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return HOST_IO_ERROR;
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KLV");
  cairo_t* cr = cairo_create(surface);
  {
    PdfWriter w(doc, cr);
    w.Paginate();
    w.Draw(surface);
  }
  const cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t fin = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS || fin != CAIRO_STATUS_SUCCESS) {
    *why = "cannot write " + path + ": " +
           cairo_status_to_string(st != CAIRO_STATUS_SUCCESS ? st : fin);
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
