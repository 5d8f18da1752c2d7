// The RTF writer (writers.h): written directly. Positions are twips, as
// the generator laid them out, so cell edges are the columns' own.
//
// The pages are those of the PDF (pages.h): each page is an RTF section of
// its own that starts a new page, with the page header lines and column
// headings that page prints at its top, its report lines, and a footer
// with the lines printed at the foot of the page, the audit line and
// "Page n of N" (as text: the page is known). Every line
// is one table row of the height the PDF gives it, whose cells run from
// the left margin; gaps between the generator's cells become empty cells.
// The chart page prints the chart as a PNG picture (chart.h) the size of
// the PDF's chart, under the page's page header lines.
//
// A marked-up text is one group per run, each in its whole font, its line
// breaks \line; a rule that is not black names its colour (\brdrcf).
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "chart.h"
#include "host/paper.h"
#include "pages.h"
#include "writers.h"

namespace host::report {
namespace {

// Text as RTF: the characters RTF reserves (\ { }) escaped, a control
// character but tab and line end (which print as a blank) as \'hh, every
// other character beyond ASCII as \'hh (Latin-1 past its controls) or
// \uN? (one UTF-16 unit, N signed 16-bit; a character beyond U+FFFF as its
// two surrogates).
std::string Escape(const std::string& utf8) {
  std::string out;
  char buf[24];
  const auto Unit = [&](uint32_t unit) {
    std::snprintf(buf, sizeof buf, "\\u%d?",
                  unit <= 0x7FFF ? static_cast<int>(unit) : static_cast<int>(unit) - 65536);
    out += buf;
  };
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    i += n;
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t' || cp == '\n' || cp == '\r') {
      out += ' ';
    } else if (cp >= 0x20 && cp < 0x7F) {
      out += static_cast<char>(cp);
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      // Where the document's code page (1252) is Latin-1.
      std::snprintf(buf, sizeof buf, "\\'%02x", cp);
      out += buf;
    } else if (cp <= 0xFFFF) {
      Unit(cp);
    } else {
      Unit(0xD800 + ((cp - 0x10000) >> 10));
      Unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Border(const char* side, int rule) {
  if (rule <= 0) return "";
  const char* kind = rule == kRuleDouble ? "\\brdrdb" : rule == 3 ? "\\brdrth" : "\\brdrs";
  const int width = rule == 2 ? 20 : rule == 3 ? 30 : 10;
  return std::string("\\clbrdr") + side + kind + "\\brdrw" + std::to_string(width);
}

class Rtf {
 public:
  explicit Rtf(const Document& d) : d_(d) {}
  // The document; "" and *why when the chart's picture cannot be drawn.
  std::string Write(std::string* why);

 private:
  int FontIndex(const std::string& family) {
    const auto it = fonts_.find(family);
    if (it != fonts_.end()) return it->second;
    const int n = static_cast<int>(fonts_.size());
    fonts_.emplace(family, n);
    fontOrder_.push_back(family);
    return n;
  }
  int ColorIndex(const Rgb& c) {
    for (size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i] == c) return static_cast<int>(i) + 1;
    colors_.push_back(c);
    return static_cast<int>(colors_.size());
  }
  std::string CharFormat(const FontSpec& f) {
    std::string s = "\\f" + std::to_string(FontIndex(f.family)) + "\\fs" +
                    std::to_string(static_cast<int>(f.size * 2)) + "\\cf" +
                    std::to_string(ColorIndex(f.color));
    if (f.bold) s += "\\b";
    if (f.italic) s += "\\i";
    if (f.underline) s += "\\ul";
    if (f.strike) s += "\\strike";
    return s;
  }
  // The text of cell `c` in `size` points: one group in its font, or for a
  // marked-up text one group per run, its line breaks as \line.
  std::string Text(const Cell& c, double size) {
    if (c.runs.empty()) {
      FontSpec font = c.font;
      font.size = size;
      return "{" + CharFormat(font) + " " + Escape(c.text) + "}";
    }
    std::string out;
    for (const TextRun& r : c.runs) {
      FontSpec font = r.font;
      font.size = size;
      out += "{" + CharFormat(font) + " ";
      size_t at = 0;
      for (size_t br = r.text.find('\n'); br != std::string::npos; br = r.text.find('\n', at)) {
        out += Escape(r.text.substr(at, br - at)) + "\\line ";
        at = br + 1;
      }
      out += Escape(r.text.substr(at)) + "}";
    }
    return out;
  }
  // The colour of a rule, when it is not black (the readers' own).
  std::string RuleColour(int rule, const Rgb& colour) {
    if (rule <= 0 || colour == Rgb{}) return "";
    return "\\brdrcf" + std::to_string(ColorIndex(colour));
  }
  void Row(const Line& l, double height, std::ostringstream& o);
  void Paragraph(const Line& l, double height, std::ostringstream& o);
  void Put(const Line& l, double height, std::ostringstream& o) {
    if (l.kind == LineKind::kPageHeader) Paragraph(l, height, o);
    else Row(l, height, o);
  }
  const Pagination* pages_ = nullptr;
  void Footer(const PrintedPage& p, std::ostringstream& o);
  bool Picture(const PrintedPage& p, std::ostringstream& o, std::string* why);

  const Document& d_;
  std::map<std::string, int> fonts_;
  std::vector<std::string> fontOrder_;
  std::vector<Rgb> colors_;
};

// Line `l` as one table row `height` points high (a blank line as an
// empty paragraph of that height).
void Rtf::Row(const Line& l, double height, std::ostringstream& o) {
  const int twips = std::max(1, static_cast<int>(height * 20 + 0.5));
  if (l.kind == LineKind::kBlank || l.cells.empty()) {
    o << "\\pard\\plain\\sl-" << twips << "\\slmult0\\fs2\\par\n";
    return;
  }
  std::vector<const Cell*> cells;
  for (const Cell& c : l.cells) cells.push_back(&c);
  std::stable_sort(cells.begin(), cells.end(),
                   [](const Cell* a, const Cell* b) { return a->x < b->x; });
  o << "\\trowd\\trgaph40\\trleft0\\trrh-" << twips << "\\trkeep\n";
  std::ostringstream content;
  int32_t edge = 0;
  const int32_t page = d_.printableWidth();
  for (const Cell* c : cells) {
    const int32_t x = std::clamp(c->x, edge, page);
    if (x > edge) {  // the gap before the cell
      o << "\\cellx" << x << "\n";
      content << "\\pard\\intbl\\cell\n";
    }
    const int32_t right = std::clamp(c->x + c->width, x + 1, std::max(page, x + 1));
    if (l.filled || c->filled) o << "\\clcbpat" << ColorIndex(c->filled ? c->fill : l.fill);
    const int top = std::max(c->ruleTop, l.ruleTop), bottom = std::max(c->ruleBottom, l.ruleBottom);
    o << Border("t", top) << RuleColour(top, c->ruleTop >= l.ruleTop ? c->border : l.border)
      << Border("b", bottom)
      << RuleColour(bottom, c->ruleBottom >= l.ruleBottom ? c->border : l.border)
      << Border("l", c->ruleLeft) << RuleColour(c->ruleLeft, c->border) << Border("r", c->ruleRight)
      << RuleColour(c->ruleRight, c->border) << "\\cellx" << right << "\n";
    const char* align = c->align == Align::kRight     ? "\\qr"
                        : c->align == Align::kCenter  ? "\\qc"
                        : c->align == Align::kJustify ? "\\qj"
                                                      : "\\ql";
    content << "\\pard\\intbl" << align;
    if (c->indent > 0) content << "\\li" << c->indent;
    // An amount may be set smaller to fit.
    content << Text(*c, pages_ != nullptr ? pages_->fontSize(*c) : c->font.size) << "\\cell\n";
    edge = right;
  }
  // Every row reaches the right margin, so that the rows of one table
  // share its right edge.
  if (edge < page) {
    o << "\\cellx" << page << "\n";
    content << "\\pard\\intbl\\cell\n";
  }
  o << content.str() << "\\row\n";
}

// A page header line as a paragraph across the page, `height` points
// high: a table row would share one table with the heading rows under it,
// whose cells some readers then widen to the page header's one cell.
void Rtf::Paragraph(const Line& l, double height, std::ostringstream& o) {
  const int twips = std::max(1, static_cast<int>(height * 20 + 0.5));
  o << "\\pard\\plain\\sl-" << twips << "\\slmult0";
  if (l.cells.empty()) {
    o << "\\fs2\\par\n";
    return;
  }
  const Cell& c = l.cells.front();
  o << (c.align == Align::kRight     ? "\\qr"
        : c.align == Align::kCenter  ? "\\qc"
        : c.align == Align::kJustify ? "\\qj"
                                     : "\\ql");
  const auto side = [&](const char* name, int rule, const Rgb& colour) {
    if (rule <= 0) return;
    o << "\\brdr" << name
      << (rule == kRuleDouble ? "\\brdrdb"
          : rule == 3         ? "\\brdrth"
                              : "\\brdrs")
      << "\\brdrw"
      << (rule == 2   ? 20
          : rule == 3 ? 30
                      : 10)
      << RuleColour(rule, colour);
  };
  side("t", std::max(c.ruleTop, l.ruleTop), c.ruleTop >= l.ruleTop ? c.border : l.border);
  side("b", std::max(c.ruleBottom, l.ruleBottom),
       c.ruleBottom >= l.ruleBottom ? c.border : l.border);
  side("l", c.ruleLeft, c.border);
  side("r", c.ruleRight, c.border);
  if (l.filled || c.filled) {
    const int colour = ColorIndex(c.filled ? c.fill : l.fill);
    o << "\\cbpat" << colour << "\\cfpat" << colour << "\\shading10000";
  }
  o << Text(c, c.font.size) << "\\par\n";
}

void Rtf::Footer(const PrintedPage& p, std::ostringstream& o) {
  o << "{\\footer";
  for (const PlacedLine& pl : p.bottom) Put(*pl.line, pl.h, o);
  FontSpec f;
  f.family = d_.font;
  f.size = d_.fontSize;
  o << "\\pard\\plain" << CharFormat(f) << "\\tqr\\tx" << d_.printableWidth() << " "
    << Escape(auditText(d_, p));
  const std::string number = pageNumberText(d_, p);
  if (!number.empty()) o << "\\tab " << number;
  o << "\\par}\n";
}

// The chart of chart page `p` as a PNG picture (\pngblip, its bytes in
// hex), as wide as the printable page and reaching down to where the
// PDF's chart ends.
bool Rtf::Picture(const PrintedPage& p, std::ostringstream& o, std::string* why) {
  ChartPicture picture;
  if (!chartPagePicture(d_, *pages_, p, &picture, why)) return false;
  const std::string& png = picture.png;
  o << "\\pard\\plain\\ql{\\pict\\pngblip\\picw" << picture.pixelWidth << "\\pich"
    << picture.pixelHeight << "\\picwgoal" << static_cast<int>(picture.width * 20) << "\\pichgoal"
    << static_cast<int>(picture.height * 20) << "\n";
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < png.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(png[i]);
    o << kHex[b >> 4] << kHex[b & 15];
    if (i % 64 == 63) o << "\n";
  }
  o << "}\\par\n";
  return true;
}

std::string Rtf::Write(std::string* why) {
  const Pagination pages = paginate(d_, true);
  pages_ = &pages;
  std::ostringstream body;
  const int64_t w = d_.pageWidthMilli / 1000, h = d_.pageHeightMilli / 1000;
  bool first = true;
  for (const PrintedPage& p : pages.pages) {
    body << (first ? "\\sectd" : "\\sect\\sectd\\sbkpage");
    if (d_.orientation == kLandscape) body << "\\lndscpsxn";
    // The footer ends at the bottom margin, where the PDF's footer line
    // ends, and grows upwards into the page: a reader's own distance
    // (half an inch) would set it above a smaller margin, into the room
    // the page's lines take.
    body << "\\pgwsxn" << w << "\\pghsxn" << h << "\\marglsxn" << d_.marginLeft << "\\margrsxn"
         << d_.marginRight << "\\margtsxn" << d_.marginTop << "\\margbsxn" << d_.marginBottom
         << "\\footery" << d_.marginBottom << "\n";
    Footer(p, body);
    // A section break alone does not start a page in every reader: the
    // page's first paragraph asks for one too (a point high).
    if (!first) body << "\\pard\\plain\\pagebb\\sl-20\\slmult0\\fs2\\par\n";
    first = false;
    for (const PlacedLine& pl : p.top) Put(*pl.line, pl.h, body);
    if (!p.lead)
      body << "\\pard\\plain\\sl-60\\slmult0\\fs2\\par\n";  // the space under the headings
    for (const PlacedLine& pl : p.body) Row(*pl.line, pl.h, body);
    if (p.chart && !Picture(p, body, why)) return "";
  }
  // A word processor closes a document that ends in a table with a
  // paragraph of its own, a line of the default font: where the last
  // page is full, that line alone would make a blank page. The document
  // ends in a paragraph of its own, a twip high.
  if (body.view().ends_with("\\row\n")) body << "\\pard\\plain\\sl-1\\slmult0\\fs2\\par\n";
  std::ostringstream o;
  o << "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
  for (size_t i = 0; i < fontOrder_.size(); ++i)
    o << "{\\f" << i << "\\fswiss " << Escape(fontOrder_[i]) << ";}";
  o << "}\n{\\colortbl;";
  for (const Rgb& c : colors_) o << "\\red" << c.r << "\\green" << c.g << "\\blue" << c.b << ";";
  o << "}\n{\\info{\\title " << Escape(d_.title) << "}}\n";
  o << "\\paperw" << w << "\\paperh" << h << "\\margl" << d_.marginLeft << "\\margr"
    << d_.marginRight << "\\margt" << d_.marginTop << "\\margb" << d_.marginBottom;
  if (d_.orientation == kLandscape) o << "\\landscape";
  o << "\n" << body.str() << "}\n";
  return o.str();
}

}  // namespace

std::string rtfEscape(const std::string& utf8) { return Escape(utf8); }

Status writeRtf(const Document& doc, ByteSink* out, std::string* why) {
  Rtf rtf(doc);
  const std::string text = rtf.Write(why);
  if (text.empty()) return HOST_IO_ERROR;
  if (!out->write(text.data(), text.size())) {
    *why = out->failure();
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
