// The run's fields as the document's cells see them (cell_style.cc):
// column letters, fonts, colours, alignments, rules, a cell format group
// of a report line, marked-up texts, and the run and section a refusal
// names. Pure functions of the rows and the layout they are given; private
// to the document's builder (builder.h).
#ifndef HOST_REPORT_CELL_STYLE_H
#define HOST_REPORT_CELL_STYLE_H

#include <cstdint>
#include <string>

#include "document.h"
#include "layout.h"
#include "run.h"

namespace host::report::building {

// The letters of column n (1..99): A..Z, AA..AZ, BA..BZ, CA..CU.
std::string Letters(int n);

// Whether `s` holds nothing but spaces.
bool Blank(const std::string& s);

// The report specification of a print: the STATEMENT parameter, or else
// the one of the request the run was made from (a print that passes only
// the run); "" when neither names one.
std::string SpecificationOf(const PrintContext& ctx);

// The alignment of a horizontal alignment field (1 left, 2 centre, 3
// right, 4 justified); `dflt` for any other value.
Align AlignOf(int hz, Align dflt);

// A rule field as a rule (document.h: 0 to 4); 0 for any other value.
int Rule(int v);

// A font from its family field, style, size and colour; "<Default>", a
// blank family or one no installed font answers is the layout's font,
// whose size (font.size) scales the text's own: the standard layouts'
// 8 points print a text as it was designed. A text without a size prints
// at the layout's font size.
FontSpec MakeFont(const PrintContext& ctx, const Layout& layout, const std::string& family,
                  int style, int size, int underline, int strike, Rgb color);

// The colour of three fields of row `r`, red, green and blue, each of them
// read with `member` (a column, a line or a cell format group) when the
// fields are a family's.
template <class V, class F, class... Member>
Rgb RgbOf(const Row<V>& r, F red, F green, F blue, Member... member) {
  return Rgb{r.integer(red, member...), r.integer(green, member...), r.integer(blue, member...)};
}

// Whether `c` is white, which fills nothing.
bool White(const Rgb& c);

// `text` on cell `c`, whose font is set, read as the interpretation field
// `kind` says: plain (0) as it is; HTML (1) or rich text (2) as its runs,
// the cell's text then the runs' texts, growing to more lines where the
// markup breaks the line.
void SetText(Cell* c, const std::string& text, int kind);

// One cell format group of a report line (TXT, CUR, PER or NUM).
struct Group {
  FontSpec font;
  Align align;
  int top, bottom, left, right;
  Rgb border;  // the colour of the rules
  bool filled;
  Rgb fill;
  bool suppress, grow;
};

// The cell format group `p` of report line `l`, its alignment `dflt` when
// the line's field gives none.
Group GroupOf(const LineRow& l, CellGroup p, const PrintContext& ctx, const Layout& layout,
              Align dflt);

// The font and the rules of group `g` on a cell.
void StyleCell(const Group& g, Cell* c);

// The run, section and layout named in a refusal: "run SEQNO section N
// (layout NAME)".
std::string Where(const RunData& run, int32_t section, const Layout& layout);

}  // namespace host::report::building

#endif  // HOST_REPORT_CELL_STYLE_H
