// The run's fields as the document's cells see them (cell_style.h).
#include "cell_style.h"

#include <string>
#include <vector>

namespace host::report::building {

namespace {

// The size (points) the designs give a text in the default font: a text
// in the layout's font prints at its own size times the layout's
// font.size over this one.
constexpr double kDesignFontSize = 8;

}  // namespace

// Turns the fields of a run's report lines into the look of the document's cells: column letters,
// fonts, alignments, rules, fills and marked-up texts. GroupOf reads one cell format group of a
// line into a Group through MakeFont, AlignOf, Rule and RgbOf, and StyleCell copies that group's
// font and rules onto a cell. SetText must come after the cell's font is set, because interpreted
// runs start from that font.
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  // Counts two-letter columns from AA as zero: n = 28 gives k = 1, so the letters are 'A' + 0 and
  // 'A' + 1, "AB".
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string SpecificationOf(const PrintContext& ctx) {
  std::string id;
  // A STATEMENT parameter that is present but blank still wins over REPTDEFID, so the result is
  // "".
  if (const auto p = ctx.parameters.find("STATEMENT"); p != ctx.parameters.end()) id = p->second;
  else if (const auto r = ctx.request.find("REPTDEFID"); r != ctx.request.end()) id = r->second;
  return Blank(id) ? "" : id;
}

Align AlignOf(int hz, Align dflt) {
  switch (hz) {
    case 1: return Align::kLeft;
    case 2: return Align::kCenter;
    case 3: return Align::kRight;
    case 4: return Align::kJustify;
    default: return dflt;
  }
}

int Rule(int v) { return v >= 0 && v <= 4 ? v : 0; }

FontSpec MakeFont(const PrintContext& ctx, const Layout& layout, const std::string& family,
                  int style, int size, int underline, int strike, Rgb color) {
  FontSpec f;
  f.family = layout.font;
  const bool own =
      !Blank(family) && family != "<Default>" && (!ctx.fontInstalled || ctx.fontInstalled(family));
  if (own) f.family = family;
  // With the layout at 10 points, a size of 12 in the layout's font gives 12 * 10 / 8 = 15. A size
  // of 0 or above 96 gives 10.
  f.size = size <= 0 || size > 96 ? layout.fontSize
           : own                  ? size
                                  : size * layout.fontSize / kDesignFontSize;
  // Style 3 sets both bold and italic; any other value sets neither.
  f.bold = style == 1 || style == 3;
  f.italic = style == 2 || style == 3;
  f.underline = underline != 0;
  f.strike = strike != 0;
  f.color = color;
  return f;
}

bool White(const Rgb& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

void SetText(Cell* c, const std::string& text, int kind) {
  c->text = text;
  if (kind != static_cast<int>(TextKind::kHtml) && kind != static_cast<int>(TextKind::kRichText))
    return;
  // The runs replace the markup, and the cell's text becomes their texts joined together.
  c->runs = interpretText(text, static_cast<TextKind>(kind), c->font);
  c->text.clear();
  for (const TextRun& r : c->runs) c->text += r.text;
  // A line break in the joined text turns on wrapping, so the cell grows to more lines.
  if (c->text.find('\n') != std::string::npos) c->wrap = true;
}

Group GroupOf(const LineRow& l, CellGroup p, const PrintContext& ctx, const Layout& layout,
              Align dflt) {
  using namespace lines;
  Group g;
  g.font = MakeFont(ctx, layout, l.text(kFntName, p), l.integer(kFntStyl, p),
                    l.integer(kFntSize, p), l.integer(kFntUndr, p), l.integer(kFntStrk, p),
                    RgbOf(l, kFntCRed, kFntCGrn, kFntCBlu, p));
  g.align = AlignOf(l.integer(kHzAlign, p), dflt);
  g.top = Rule(l.integer(kLineTop, p));
  g.bottom = Rule(l.integer(kLineBot, p));
  g.left = Rule(l.integer(kLineLft, p));
  g.right = Rule(l.integer(kLineRgt, p));
  g.border = RgbOf(l, kBdrCRed, kBdrCGrn, kBdrCBlu, p);
  const int index = l.integer(kBckgCol, p);
  g.fill = RgbOf(l, kBckgRed, kBckgGrn, kBckgBlu, p);
  // A fill colour counts only with an index from 1 to 16 and a colour that is not white.
  g.filled = index > 0 && index < 17 && !White(g.fill);
  g.suppress = l.integer(kGroupSupress, p) != 0;
  g.grow = l.integer(kCanGrow, p) != 0;
  return g;
}

// Leaves alignment, fill and wrap to the caller.
void StyleCell(const Group& g, Cell* c) {
  c->font = g.font;
  c->ruleTop = g.top;
  c->ruleBottom = g.bottom;
  c->ruleLeft = g.left;
  c->ruleRight = g.right;
  c->border = g.border;
}

std::string Where(const RunData& run, int32_t section, const Layout& layout) {
  return "run " + run.seqno + " section " + std::to_string(section) + " (layout " + layout.name +
         ")";
}

}  // namespace host::report::building
