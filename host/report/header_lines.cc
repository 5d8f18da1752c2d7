// The page header lines and the column heading lines of a section
// (builder.h).
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "builder.h"
#include "cell_style.h"

namespace host::report::building {

// Turns a section's page header rows and column heading rows into lines of cells, appended to
// s->header and s->headings. PageHeader reads each of the kHeaderLines slots of the head row. It
// skips suppressed slots and blank ones set to be suppressed, and wraps each kept line in its own
// blank lines. Headings walks the kHeadingLines row sets of run_ and keeps the rows whose section
// number matches. It builds one cell per section column with non-blank text and joins that text
// into s->columnTitles. Blank line height in both comes from layout_.fontSize.
void Builder::PageHeader(const HeadRow& head, Section* s) {
  using namespace heads;
  const int32_t width = doc_->printableWidth();
  for (int k = 1; k <= kHeaderLines; ++k) {
    const std::string& text = head.text(kText, k);
    if (head.integer(kSupress, k) != 0) continue;
    if (Blank(text) && head.integer(kSupBlnk, k) != 0) continue;
    // Blank lines are 1.2 times the layout font size: 8 points gives 9.6.
    const double blank = layout_.fontSize * 1.2;
    // The line's blank lines go with it: a page break before the line
    // comes before its blank lines, a break after it after them.
    const size_t first = s->header.size();
    // A count outside 1 to 20 adds no blank lines; a count of 3 pushes three.
    for (int b = head.integer(kBlnkLBfr, k); b > 0 && b <= 20; --b) {
      s->header.push_back(BlankLine(blank));
      s->header.back().kind = LineKind::kPageHeader;
    }
    Line l;
    l.kind = LineKind::kPageHeader;
    Cell c;
    // Column -1 and the printable width make the cell span the whole line rather than sit in one
    // column.
    c.column = -1;
    c.width = width;
    c.align = AlignOf(head.integer(kHzAlign, k), Align::kCenter);
    c.font = MakeFont(ctx_, layout_, head.text(kFntName, k), head.integer(kFntStyl, k),
                      head.integer(kFntSize, k), head.integer(kFntUndr, k),
                      head.integer(kFntStrk, k), RgbOf(head, kFontRed, kFontGrn, kFontBlu, k));
    c.wrap = head.integer(kCanGrow, k) != 0;
    SetText(&c, text, head.integer(kTxtIntrp, k));
    c.ruleLeft = Rule(head.integer(kLineLft, k));
    c.ruleRight = Rule(head.integer(kLineRgt, k));
    c.border = RgbOf(head, kBrdrRed, kBrdrGrn, kBrdrBlu, k);
    l.border = c.border;
    l.fill = RgbOf(head, kSecBgRed, kSecBgGrn, kSecBgBlu, k);
    // The fill counts only when it is neither white nor the all-default Rgb{}.
    l.filled = !White(l.fill) && !(l.fill == Rgb{});
    l.ruleTop = Rule(head.integer(kLineTop, k));
    l.ruleBottom = Rule(head.integer(kLineBot, k));
    l.atBottom = head.integer(kPrntBttm, k) != 0;
    l.printPages = head.integer(kPrintPg, k);
    l.fromPage = head.integer(kPrntPgFr, k);
    l.toPage = head.integer(kPrntPgTo, k);
    l.cells.push_back(std::move(c));
    // A copy is kept because l is moved into the header next, and its page range is then copied
    // onto the blank lines.
    const Line shown = l;
    s->header.push_back(std::move(l));
    for (int b = head.integer(kBlnkLAft, k); b > 0 && b <= 20; --b) {
      s->header.push_back(BlankLine(blank));
      s->header.back().kind = LineKind::kPageHeader;
    }
    // Its blank lines print where it prints.
    for (size_t i = first; i < s->header.size(); ++i) {
      s->header[i].printPages = shown.printPages;
      s->header[i].fromPage = shown.fromPage;
      s->header[i].toPage = shown.toPage;
      s->header[i].atBottom = shown.atBottom;
    }
    // `first` is the first blank line before, or the line itself when there is none, and back() is
    // the last blank after it. So the breaks fall outside the blank lines.
    s->header[first].breakBefore = head.integer(kNewPgBfr, k) != 0;
    s->header[first].resetPageNumber = head.integer(kResetPgn, k) != 0;
    s->header.back().breakAfter = head.integer(kNewPgAft, k) != 0;
  }
}

void Builder::Headings(const HeadRow& head, Section* s) {
  using namespace headings;
  for (int n = 1; n <= kHeadingLines; ++n) {
    // Heading line numbers start at 1; the row sets at index 0.
    const RowSet<HeadingView>& set = run_.headings[n - 1];
    for (size_t i = 0; i < set.rows.size(); ++i) {
      const HeadingRow h(&set, i);
      if (h.integer(kSectNo) != s->number) continue;
      if (h.integer(kSupress) != 0) continue;
      Line l;
      l.kind = LineKind::kHeading;
      // A heading line's page range comes from the head row's slot n, not from the heading row.
      l.printPages = head.integer(heads::kPrntCpg, n);
      l.fromPage = head.integer(heads::kPrntCpFr, n);
      l.toPage = head.integer(heads::kPrntCpTo, n);
      const FontSpec font = MakeFont(ctx_, layout_, h.text(kFntName), h.integer(kFntStyl),
                                     h.integer(kFntSize), h.integer(kFntUndr), h.integer(kFntStrk),
                                     RgbOf(h, kFontRed, kFontGrn, kFontBlu));
      bool any = false;
      for (int c : s->columns) {
        const std::string& text = h.text(kCol, c);
        if (Blank(text)) continue;
        any = true;
        Cell cell;
        cell.column = c;
        cell.x = head.integer(heads::kXpos, c);
        const int32_t own = head.integer(heads::kWdth, c);
        // A heading wider than its column (2000 against 1440 twips) defaults to centred; otherwise
        // it defaults to right-aligned.
        cell.width = std::max(h.integer(kWdth, c), own);
        cell.align =
            AlignOf(h.integer(kHzAlign), cell.width > own ? Align::kCenter : Align::kRight);
        cell.font = font;
        cell.ruleTop = Rule(h.integer(kLineTop));
        cell.ruleBottom = Rule(h.integer(kLineBot));
        cell.ruleLeft = Rule(h.integer(kLineLft));
        cell.ruleRight = Rule(h.integer(kLineRgt));
        cell.wrap = h.integer(kCanGrow) != 0;
        cell.border = RgbOf(h, kBrdrRed, kBrdrGrn, kBrdrBlu);
        SetText(&cell, text, h.integer(kTxtIntrp));
        if (h.integer(kSwBdrBg, c) != 0) {
          cell.fill = RgbOf(h, kBdrBgRed, kBdrBgGrn, kBdrBgBlu, c);
          cell.filled = !White(cell.fill);
        }
        std::string& title = s->columnTitles[c];
        // A column's text from several heading lines is joined with a space in build order: "Net"
        // then "Sales" gives "Net Sales".
        title += (title.empty() ? "" : " ") + cell.text;
        l.cells.push_back(std::move(cell));
      }
      // A line with no text is dropped when blanks are suppressed. Otherwise it is kept as a blank
      // spacer line.
      if (!any && h.integer(kSupBlnk) != 0) continue;
      if (!any) {
        l.kind = LineKind::kBlank;
        l.height = layout_.fontSize * 1.2;
      }
      l.fill = RgbOf(h, kSecBgRed, kSecBgGrn, kSecBgBlu);
      l.filled = !White(l.fill) && !(l.fill == Rgb{});
      s->headings.push_back(std::move(l));
    }
  }
}

}  // namespace host::report::building
