// The pages of a printed document (pages.h).
//
// Map: text measurement; which page header lines print on a page; the
// paginator (lead pages, statement pages, the chart page, page numbers);
// the footer texts.
#include "pages.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace host::report {
namespace {

int Channel(int v) { return std::clamp(v, 0, 255); }

// The runs of a marked-up cell as pango markup: each run a span that names
// its whole font; the texts escaped, so that nothing in them is markup.
std::string RunMarkup(const std::vector<TextRun>& runs) {
  std::string m;
  for (const TextRun& r : runs) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", Channel(r.font.color.r),
                  Channel(r.font.color.g), Channel(r.font.color.b));
    m += std::string("<span weight=\"") + (r.font.bold ? "bold" : "normal") + "\" style=\"" +
         (r.font.italic ? "italic" : "normal") + "\" underline=\"" +
         (r.font.underline ? "single" : "none") + "\" strikethrough=\"" +
         (r.font.strike ? "true" : "false") + "\" foreground=\"" + colour + "\">";
    gchar* text = g_markup_escape_text(r.text.c_str(), -1);
    m += text;
    g_free(text);
    m += "</span>";
  }
  return m;
}

}  // namespace

PangoLayout* cellLayout(cairo_t* cr, const Cell& c, double width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Unhinted metrics and unrounded glyph positions: text set to a right
  // edge ends exactly there, whatever its glyphs, and measures the same on
  // every surface.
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
  if (c.runs.empty() && (c.font.underline || c.font.strike)) {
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
    // placed against its cell's edge by the writer.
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
  // A marked-up text prints its runs; a text pango cannot take as markup
  // (no valid UTF-8) prints as plain text.
  PangoAttrList* attrs = nullptr;
  char* text = nullptr;
  if (!c.runs.empty() &&
      pango_parse_markup(RunMarkup(c.runs).c_str(), -1, 0, &attrs, &text, nullptr, nullptr)) {
    pango_layout_set_text(layout, text, -1);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    g_free(text);
  } else {
    pango_layout_set_text(layout, c.text.c_str(), -1);
  }
  return layout;
}

double cellTextWidth(const Cell& c) {
  return std::max((c.width - c.indent) / 20.0 - 2 * kCellPad, 1.0);
}

double ruleSpace(int rule) { return rule == kRuleDouble ? 2.5 : rule > 0 ? 1.0 : 0.0; }

double lineHeight(cairo_t* cr, const Line& l, double fontSize) {
  if (l.kind == LineKind::kBlank || (l.cells.empty() && l.height > 0)) return l.height;
  double h = fontSize * 1.25;
  for (const Cell& c : l.cells) {
    PangoLayout* layout = cellLayout(cr, c, cellTextWidth(c));
    int w = 0, ph = 0;
    pango_layout_get_size(layout, &w, &ph);
    g_object_unref(layout);
    h = std::max(h, static_cast<double>(ph) / PANGO_SCALE + 1.5 + ruleSpace(c.ruleTop) +
                        ruleSpace(c.ruleBottom));
  }
  return h + ruleSpace(l.ruleTop) + ruleSpace(l.ruleBottom);
}

double fittedFontSize(cairo_t* cr, const Cell& c) {
  if (!c.numeric || c.text.empty()) return c.font.size;
  PangoLayout* layout = cellLayout(cr, c, cellTextWidth(c));
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  const double room = c.width / 20.0 - 2 * kCellPad;
  if (width <= room || width <= 0) return c.font.size;
  // Text widths scale with the size; a little less, for rounding.
  return std::max(c.font.size * room / width * 0.99, 1.0);
}

namespace {

bool OnPage(const Line& l, int page) {
  if (l.printPages == 1) return page == 1;
  if (l.printPages == 2) return page >= l.fromPage && page <= l.toPage;
  return true;
}

// Page header lines between two breaks: a lead page, or (the last part)
// the page header of the statement pages.
struct HeaderPart {
  std::vector<const Line*> lines;
  bool reset = false;
};

std::vector<HeaderPart> SplitHeader(const Section& s) {
  std::vector<HeaderPart> parts(1);
  for (const Line& l : s.header) {
    if (l.breakBefore && !parts.back().lines.empty()) parts.emplace_back();
    parts.back().lines.push_back(&l);
    parts.back().reset = parts.back().reset || l.resetPageNumber;
    if (l.breakAfter) parts.emplace_back();
  }
  return parts;
}

class Paginator {
 public:
  Paginator(const Document& d, cairo_t* cr, bool charts) : d_(d), cr_(cr), charts_(charts) {
    p_.pageWidth = static_cast<double>(d.pageWidthMilli) / 20000.0;
    p_.pageHeight = static_cast<double>(d.pageHeightMilli) / 20000.0;
    top_ = d.marginTop / 20.0;
    p_.bodyBottom = p_.pageHeight - d.marginBottom / 20.0 - d.fontSize * 2.5;
    p_.footerY = p_.bodyBottom + d.fontSize;
  }
  Pagination Run();
  // The statement page of section `s` with the least room for report
  // lines (pageRoom).
  PageRoom Room(const Section& s);

 private:
  double Height(const Line& l) {
    const auto it = heights_.find(&l);
    if (it != heights_.end()) return it->second;
    const double h = lineHeight(cr_, l, d_.fontSize);
    heights_.emplace(&l, h);
    for (const Cell& c : l.cells) {
      const double size = fittedFontSize(cr_, c);
      if (size < c.font.size) p_.shrunk.emplace(&c, size);
    }
    return h;
  }
  // Places around page `p` (its number set) of section `s` the page
  // header lines `header` (and the headings unless `bare`): those at its
  // top, and those at its foot above the footer; sets its bodyTop and
  // where its report lines must stop (limit_).
  void Frame(const Section& s, const std::vector<const Line*>& header, bool bare, PrintedPage* p);
  // Starts a page of section `s` with the page header lines `header`
  // (and the headings unless `bare`); `reset`, or a report line before it
  // that asked for it (resetNext_), numbers it 1.
  PrintedPage& NewPage(const Section& s, const std::vector<const Line*>& header, bool bare,
                       bool reset);
  // The report lines of section `s` on its statement pages, from the page
  // last started, each new page under the page header lines `header`.
  void Body(const Section& s, const std::vector<const Line*>& header);
  // Puts report line `l` at the foot of `page`, under the report lines at
  // its foot so far and above the page header lines printed there.
  void AtFoot(PrintedPage* page, const Line& l);

  const Document& d_;
  cairo_t* cr_;
  bool charts_;
  Pagination p_;
  double top_ = 0;
  double y_ = 0, limit_ = 0;
  size_t footLines_ = 0;  // the report lines at the foot of the page being laid out
  int group_ = -1;
  bool resetNext_ = false;  // a report line asked that the next page be page 1
  std::vector<int> groupOf_;
  std::map<const Line*, double> heights_;
};

void Paginator::Frame(const Section& s, const std::vector<const Line*>& header, bool bare,
                      PrintedPage* p) {
  double y = top_;
  for (const Line* l : header) {
    if (l->atBottom || !OnPage(*l, p->number)) continue;
    p->top.push_back(PlacedLine{l, y, Height(*l)});
    y += p->top.back().h;
  }
  if (!bare) {
    for (const Line& l : s.headings) {
      if (!OnPage(l, p->number)) continue;
      p->top.push_back(PlacedLine{&l, y, Height(l)});
      y += p->top.back().h;
    }
  }
  p->bodyTop = y + 3;
  // Lines printed at the foot of the page, just above the footer.
  double h = 0;
  for (const Line* l : header)
    if (l->atBottom && OnPage(*l, p->number)) h += Height(*l);
  limit_ = p_.bodyBottom - h;  // the report lines stop above them
  double at = limit_;
  for (const Line* l : header) {
    if (!l->atBottom || !OnPage(*l, p->number)) continue;
    p->bottom.push_back(PlacedLine{l, at, Height(*l)});
    at += p->bottom.back().h;
  }
}

PrintedPage& Paginator::NewPage(const Section& s, const std::vector<const Line*>& header, bool bare,
                                bool reset) {
  PrintedPage p;
  p.section = &s;
  if (p_.pages.empty() || reset || resetNext_) {
    p.number = 1;
    ++group_;
  } else {
    p.number = p_.pages.back().number + 1;
  }
  resetNext_ = false;
  Frame(s, header, bare, &p);
  p_.pages.push_back(std::move(p));
  groupOf_.push_back(group_);
  y_ = p_.pages.back().bodyTop;
  footLines_ = 0;
  return p_.pages.back();
}

PageRoom Paginator::Room(const Section& s) {
  const std::vector<const Line*> header = SplitHeader(s).back().lines;
  // The pages whose page header lines and headings differ: the first, the
  // second, and those where a line's range of pages starts or ends.
  std::set<int> numbers = {1, 2};
  for (const Line* l : header)
    if (l->printPages == 2) numbers.insert({std::max(l->fromPage, 1), std::max(l->toPage + 1, 1)});
  for (const Line& l : s.headings)
    if (l.printPages == 2) numbers.insert({std::max(l.fromPage, 1), std::max(l.toPage + 1, 1)});
  // One report line: a line of one text in the layout's font.
  Line line;
  Cell cell;
  cell.text = "0";
  cell.width = d_.printableWidth();
  cell.font.family = d_.font;
  cell.font.size = d_.fontSize;
  line.cells.push_back(cell);
  PageRoom tightest;
  bool first = true;
  for (int number : numbers) {
    PrintedPage p;
    p.number = number;
    Frame(s, header, false, &p);
    PageRoom r;
    r.page = number;
    r.room = p_.pageHeight - top_ - d_.marginBottom / 20.0;
    for (const PlacedLine& pl : p.top)
      (pl.line->kind == LineKind::kHeading ? r.headings : r.header) += pl.h;
    for (const PlacedLine& pl : p.bottom) r.header += pl.h;
    r.headings += p.bodyTop - (p.top.empty() ? top_ : p.top.back().y + p.top.back().h);
    r.footer = p_.pageHeight - d_.marginBottom / 20.0 - p_.bodyBottom;
    r.line = lineHeight(cr_, line, d_.fontSize);
    r.fits = p.bodyTop + r.line <= limit_;
    if (first || r.room - r.need() < tightest.room - tightest.need()) tightest = r;
    first = false;
  }
  return tightest;
}

void Paginator::AtFoot(PrintedPage* page, const Line& l) {
  const double h = Height(l);
  page->bottom.insert(page->bottom.begin() + static_cast<std::ptrdiff_t>(footLines_),
                      PlacedLine{&l, 0, h});
  ++footLines_;
  limit_ -= h;
  double at = limit_;
  for (PlacedLine& pl : page->bottom) {
    pl.y = at;
    at += pl.h;
  }
}

void Paginator::Body(const Section& s, const std::vector<const Line*>& header) {
  // A new page a line asks for after it (NEWPGAFTER, RESETPGNO) starts at
  // the next line that is no blank line of the body: the blank lines after
  // the line stay on its page, and after a section's last line the next
  // section's first page is that page.
  bool breakPending = false;
  for (size_t i = 0; i < s.body.size(); ++i) {
    const Line& l = s.body[i];
    PrintedPage* page = &p_.pages.back();
    const bool blankBody = l.kind == LineKind::kBlank && !l.atBottom;
    if ((l.breakBefore || (breakPending && !blankBody)) && !page->body.empty())
      page = &NewPage(s, header, false, false);
    breakPending = breakPending && blankBody;
    const double h = Height(l);
    if (l.atBottom) {
      // A line printed at the foot of its page (with its blank lines):
      // on the next page when the report lines left no room for it.
      if (y_ + h > limit_ && !page->body.empty()) page = &NewPage(s, header, false, false);
      AtFoot(page, l);
    } else {
      // A line kept with the next (a title) goes to the next page unless
      // it, the lines kept with it (and the blank lines after them) and
      // the first line after them all fit; a run longer than a page is
      // broken where it must.
      double need = h;
      for (size_t j = i; j + 1 < s.body.size(); ++j) {
        const bool kept = s.body[j].keepWithNext || (j > i && s.body[j].kind == LineKind::kBlank);
        if (!kept) break;
        need += Height(s.body[j + 1]);
      }
      if (need > limit_ - page->bodyTop) need = h;
      if (y_ + need > limit_ && !page->body.empty()) {
        // Blank lines do not start a page.
        if (l.kind == LineKind::kBlank) continue;
        page = &NewPage(s, header, false, false);
      }
      page->body.push_back(PlacedLine{&l, y_, h});
      y_ += h;
    }
    breakPending = breakPending || l.breakAfter || l.resetAfter;
    resetNext_ = resetNext_ || l.resetAfter;
  }
}

Pagination Paginator::Run() {
  for (const Section& s : d_.sections) {
    const std::vector<HeaderPart> parts = SplitHeader(s);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      if (parts[i].lines.empty()) continue;
      NewPage(s, parts[i].lines, true, parts[i].reset).lead = true;
    }
    const std::vector<const Line*>& header = parts.back().lines;
    NewPage(s, header, false, parts.back().reset);
    Body(s, header);
    if (charts_ && s.chart.kind != ChartKind::kNone && !s.chart.series.empty()) {
      // The chart page closes its section: a new page number the section's
      // last line asks for starts on the next section's first page.
      const bool reset = std::exchange(resetNext_, false);
      NewPage(s, header, true, false).chart = true;
      resetNext_ = reset;
    }
  }
  std::map<int, int> counts;
  for (int g : groupOf_) ++counts[g];
  for (size_t i = 0; i < p_.pages.size(); ++i) p_.pages[i].count = counts[groupOf_[i]];
  return std::move(p_);
}

}  // namespace

PageRoom pageRoom(const Document& doc, const Section& s) {
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  const PageRoom r = Paginator(doc, cr, false).Room(s);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return r;
}

Pagination paginate(const Document& doc, bool charts) {
  // A recording surface measures as the PDF surface does: the text is set
  // unhinted on both.
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  Pagination p = Paginator(doc, cr, charts).Run();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return p;
}

std::string pageNumberText(const Document& doc, const PrintedPage& page) {
  if (!page.section->pageNumbers || !doc.footerPages) return "";
  return "Page " + std::to_string(page.number) + " of " + std::to_string(page.count);
}

std::string auditText(const Document& doc, const PrintedPage& page) {
  return page.section->audit && doc.footerAudit ? doc.auditText : "";
}

Status checkPageRoom(const Document& doc, const std::string& seqno, std::string* why) {
  for (const Section& s : doc.sections) {
    const PageRoom room = pageRoom(doc, s);
    if (room.fits) continue;
    const auto twips = [](double points) { return std::llround(points * 20); };
    *why = "cannot print run " + seqno + " section " + std::to_string(s.number) + " (layout " +
           doc.layoutName + "): page " + std::to_string(room.page) + " has " +
           std::to_string(twips(room.room)) +
           " twips between its top and bottom margins, and its page header (" +
           std::to_string(twips(room.header)) + "), column headings (" +
           std::to_string(twips(room.headings)) + "), one report line (" +
           std::to_string(twips(room.line)) + ") and footer (" +
           std::to_string(twips(room.footer)) + ") need " +
           std::to_string(twips(room.header) + twips(room.headings) + twips(room.line) +
                          twips(room.footer));
    return HOST_BAD_ARGUMENT;
  }
  return 0;
}

}  // namespace host::report
