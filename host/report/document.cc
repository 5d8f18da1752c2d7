// Building the document of a printed run (document.h).
//
// The run's fields are read by the handles of printed.h (lines::, heads::,
// totals::, headings::), slots fixed at compile time: no field is looked
// up by name here.
//
// Map: small readers of the run's fields; the page and its checks; the
// page header lines; the column heading lines; the body lines (titles,
// account and calculated lines, group totals, amounts); the audit line and
// the options block; the chart.
#include "document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "host/paper.h"
#include "options.h"

namespace host::report {
namespace {

// --- the run's fields -----------------------------------------------------------------

// The letters of column n (1..99): A..Z, AA..AZ, BA..BZ, CA..CU.
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The report specification of a print: the STATEMENT parameter, or else
// the one of the request the run was made from (a print that passes only
// the run); "" when neither names one.
std::string SpecificationOf(const PrintContext& ctx) {
  std::string id;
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

// The size (points) the designs give a text in the default font: a text
// in the layout's font prints at its own size times the layout's
// font.size over this one.
constexpr double kDesignFontSize = 8;

// A font from its family field, style, size and colour; "<Default>", a
// blank family or one no installed font answers is the layout's font,
// whose size (font.size) scales the text's own: the standard layouts'
// 8 points print a text as it was designed. A text without a size prints
// at the layout's font size.
FontSpec MakeFont(const PrintContext& ctx, const Layout& layout, const std::string& family,
                  int style, int size, int underline, int strike, Rgb color) {
  FontSpec f;
  f.family = layout.font;
  const bool own =
      !Blank(family) && family != "<Default>" && (!ctx.fontInstalled || ctx.fontInstalled(family));
  if (own) f.family = family;
  f.size = size <= 0 || size > 96 ? layout.fontSize
           : own                  ? size
                                  : size * layout.fontSize / kDesignFontSize;
  f.bold = style == 1 || style == 3;
  f.italic = style == 2 || style == 3;
  f.underline = underline != 0;
  f.strike = strike != 0;
  f.color = color;
  return f;
}

// The colour of three fields of row `r`, red, green and blue, each of them
// read with `member` (a column, a line or a cell format group) when the
// fields are a family's.
template <class V, class F, class... Member>
Rgb RgbOf(const Row<V>& r, F red, F green, F blue, Member... member) {
  return Rgb{r.integer(red, member...), r.integer(green, member...), r.integer(blue, member...)};
}

bool White(const Rgb& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// `text` on cell `c`, whose font is set, read as the interpretation field
// `kind` says: plain (0) as it is; HTML (1) or rich text (2) as its runs,
// the cell's text then the runs' texts, growing to more lines where the
// markup breaks the line.
void SetText(Cell* c, const std::string& text, int kind) {
  c->text = text;
  if (kind != static_cast<int>(TextKind::kHtml) && kind != static_cast<int>(TextKind::kRichText))
    return;
  c->runs = interpretText(text, static_cast<TextKind>(kind), c->font);
  c->text.clear();
  for (const TextRun& r : c->runs) c->text += r.text;
  if (c->text.find('\n') != std::string::npos) c->wrap = true;
}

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
  g.filled = index > 0 && index < 17 && !White(g.fill);
  g.suppress = l.integer(kGroupSupress, p) != 0;
  g.grow = l.integer(kCanGrow, p) != 0;
  return g;
}

// The font and the rules of group `g` on a cell.
void StyleCell(const Group& g, Cell* c) {
  c->font = g.font;
  c->ruleTop = g.top;
  c->ruleBottom = g.bottom;
  c->ruleLeft = g.left;
  c->ruleRight = g.right;
  c->border = g.border;
}

// The run, section and layout named in a refusal.
std::string Where(const RunData& run, int32_t section, const Layout& layout) {
  return "run " + run.seqno + " section " + std::to_string(section) + " (layout " + layout.name +
         ")";
}

// The builder behind DocumentBuilder: the page and every section's page
// header and headings when made, then each report line as it comes, into
// its section; a section's failure is kept until the end, where the first
// one counts.
class Builder {
 public:
  Builder(const RunData& run, const Layout& layout, const PrintContext& ctx);
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  bool Wants(const LineRow& line);
  void Take(const LineRow& line);
  Status Finish(Document* out, std::string* why);

 private:
  // A section being built.
  struct SectionRun {
    size_t head = 0;  // its page header row
    Section s;
    Status status = 0;  // its first failure
    std::string why;
    std::set<std::string> printedGroups;  // the groups printed so far
    std::set<int32_t> printedTextRows;    // the rows whose text line printed so far
    bool first = true;                    // no line printed yet
  };

  void Page();
  Status BuildSection(const HeadRow& head, Section* s);
  void PageHeader(const HeadRow& head, Section* s);
  void Headings(const HeadRow& head, Section* s);
  Status BodyLine(const HeadRow& head, const LineRow& line, SectionRun* r);
  Status AmountLine(const HeadRow& head, const LineRow& line, const TotalRow* total, Section* s,
                    Line* out);
  void Options(Section* s);
  void ChartOf(Section* s);
  Line BlankLine(double points) const {
    Line b;
    b.kind = LineKind::kBlank;
    b.height = points;
    return b;
  }

  const RunData& run_;
  const Layout& layout_;
  PrintContext ctx_;
  Document document_;
  Document* doc_ = &document_;
  std::string* why_ = nullptr;
  std::map<std::string, size_t> totals_;  // GROUPBY -> QX0405 row
  std::map<int32_t, SectionRun> sections_;
  bool headless_ = false;  // a line of a section without its page header
  int32_t headlessSection_ = 0;
};

void Builder::Page() {
  Document& d = *doc_;
  d.title = ctx_.title;
  d.layoutName = layout_.name;
  d.specification = SpecificationOf(ctx_);
  d.orientation = layout_.orientation;
  d.paper = layout_.paper;
  d.font = layout_.font;
  d.fontSize = layout_.fontSize;
  d.footerPages = layout_.footerPages;
  d.footerAudit = layout_.footerAudit;
  int64_t w = layout_.paperWidthMilli, h = layout_.paperHeightMilli;
  if (!run_.head.rows.empty()) {
    // A user layout stands behind the letter layout of the orientation:
    // the paper is the one of the table whose width the run was laid out
    // for, else the user layout's own paper (a user-defined paper size).
    const HeadRow head(&run_.head, 0);
    const int64_t sides =
        head.integer(heads::kSwMargins) != 0
            ? int64_t{head.integer(heads::kMgnLeft)} + head.integer(heads::kMgnRight)
            : kDefaultSideMarginsTwips;
    const int64_t laidOut = (int64_t{head.integer(heads::kPageWidth)} + sides + 345 + 75) * 1000;
    if (layout_.name.find('[') != std::string::npos) {
      bool matched = false;
      for (int code = kPaperLetter; code <= kPaperA2 && !matched; ++code) {
        PaperSize p{};
        paperSize(code, layout_.orientation, &p);
        if (std::llabs(p.widthMilli - laidOut) <= 2000) {
          matched = true;
          d.paper = code;
          paperSize(code, kPortrait, &p);
          w = p.widthMilli;
          h = p.heightMilli;
        }
      }
    }
  }
  if (layout_.orientation == kLandscape) std::swap(w, h);
  d.pageWidthMilli = w;
  d.pageHeightMilli = h;
  d.marginLeft = layout_.marginLeft;
  d.marginRight = layout_.marginRight;
  d.marginTop = layout_.marginTop;
  d.marginBottom = layout_.marginBottom;
}

Builder::Builder(const RunData& run, const Layout& layout, const PrintContext& ctx)
    : run_(run), layout_(layout), ctx_(ctx) {
  if (ctx_.fontInstalled) {
    // Asked once per family: the same fonts answer for the whole print.
    auto known = std::make_shared<std::map<std::string, bool>>();
    ctx_.fontInstalled = [known, ask = ctx.fontInstalled](const std::string& family) {
      const auto it = known->find(family);
      if (it != known->end()) return it->second;
      const bool installed = ask(family);
      known->emplace(family, installed);
      return installed;
    };
  }
  Page();
  for (size_t i = 0; i < run_.totals.rows.size(); ++i)
    totals_.emplace(TotalRow(&run_.totals, i).text(totals::kGroupBy), i);
  doc_->auditText = "Printed by " + ctx_.user + " on " + ctx_.dateTime + ", run " + run_.seqno;
  // Sections in the order of their numbers, each from its page header row.
  std::map<int32_t, size_t> byNumber;
  for (size_t i = 0; i < run_.head.rows.size(); ++i)
    byNumber.emplace(HeadRow(&run_.head, i).integer(heads::kSectNo), i);
  if (!byNumber.empty()) {
    const HeadRow head(&run_.head, byNumber.begin()->second);
    if (head.integer(heads::kSwMargins) != 0) {
      doc_->marginLeft = head.integer(heads::kMgnLeft);
      doc_->marginRight = head.integer(heads::kMgnRight);
      doc_->marginTop = std::max(head.integer(heads::kMgnTop), 360);
      doc_->marginBottom = std::max(head.integer(heads::kMgnBottom), 360);
    }
  }
  for (const auto& [sect, index] : byNumber) {
    SectionRun& r = sections_[sect];
    r.head = index;
    r.s.number = sect;
    why_ = &r.why;
    r.status = BuildSection(HeadRow(&run_.head, index), &r.s);
  }
}

bool Builder::Wants(const LineRow& line) {
  if (headless_) return false;  // the run cannot print
  const int32_t sect = line.integer(lines::kSectNo);
  const auto it = sections_.find(sect);
  if (it == sections_.end()) {
    headless_ = true;
    headlessSection_ = sect;
    return false;
  }
  const SectionRun& r = it->second;
  if (r.status != 0 || line.integer(lines::kSupress) != 0) return false;
  // A later line of a group with totals prints nothing of its own, nor
  // does a later text line of a row (another company's, consolidated).
  const int type = line.integer(lines::kRecType);
  if (type == 2) return r.printedTextRows.count(line.integer(lines::kRowSeq)) == 0;
  const std::string& groupBy = line.text(lines::kGroupBy);
  return !((type == 0 || type == 1) && !groupBy.empty() && totals_.count(groupBy) != 0 &&
           r.printedGroups.count(groupBy) != 0);
}

void Builder::Take(const LineRow& line) {
  const auto it = sections_.find(line.integer(lines::kSectNo));
  if (it == sections_.end() || it->second.status != 0) return;
  SectionRun& r = it->second;
  why_ = &r.why;
  r.status = BodyLine(HeadRow(&run_.head, r.head), line, &r);
}

Status Builder::Finish(Document* out, std::string* why) {
  // A section whose lines have no page header cannot be printed.
  if (headless_) {
    *why = "cannot print " + Where(run_, headlessSection_, layout_) +
           ": the section has no page header (the run has no fiscal calendar for its year?)";
    return HOST_BAD_ARGUMENT;
  }
  for (auto& [sect, r] : sections_) {
    if (r.status != 0) {
      *why = r.why;
      return r.status;
    }
    const HeadRow head(&run_.head, r.head);
    if (head.integer(heads::kSwRptOptns) != 0) Options(&r.s);
    if (layout_.chart != ChartKind::kNone) ChartOf(&r.s);
    doc_->sections.push_back(std::move(r.s));
  }
  sections_.clear();
  *out = std::move(document_);
  return 0;
}

Status Builder::BuildSection(const HeadRow& head, Section* s) {
  const int32_t printable = doc_->printableWidth();
  const std::string where = Where(run_, s->number, layout_);
  // Margins of the run's own below 0 (stored behind the report
  // specification's back) would print the page header alone; margins too
  // wide for the paper are the column check's below.
  if (head.integer(heads::kSwMargins) != 0 &&
      std::min({head.integer(heads::kMgnLeft), head.integer(heads::kMgnRight),
                head.integer(heads::kMgnTop), head.integer(heads::kMgnBottom)}) < 0) {
    PageSetup page;
    page.paper = kPaperUser;
    page.ownMargins = true;
    page.userWidth = doc_->pageWidthMilli;
    page.userHeight = doc_->pageHeightMilli;
    page.left = int64_t{head.integer(heads::kMgnLeft)} * 1000;
    page.right = int64_t{head.integer(heads::kMgnRight)} * 1000;
    page.top = int64_t{head.integer(heads::kMgnTop)} * 1000;
    page.bottom = int64_t{head.integer(heads::kMgnBottom)} * 1000;
    page.unitTwipsMilli = 1000;
    page.unitName = "twips";
    const std::string fault = pageSetupFault(page);
    if (!fault.empty()) {
      *why_ = "cannot print " + where + ": " + fault;
      return HOST_BAD_ARGUMENT;
    }
  }
  s->descX = head.integer(heads::kXposDesc);
  s->descWidth = head.integer(heads::kWdthDesc);
  if (s->descX < 0 || s->descWidth < 0) {
    *why_ = "cannot print " + where + ": the description column has a negative position or width";
    return HOST_BAD_ARGUMENT;
  }
  int32_t right = s->descX + s->descWidth;
  for (int c = 1; c <= kAmountColumns; ++c) {
    const int32_t x = head.integer(heads::kXpos, c), w = head.integer(heads::kWdth, c);
    if (x < 0 || w < 0) {
      *why_ =
          "cannot print " + where + ": column " + Letters(c) + " has a negative position or width";
      return HOST_BAD_ARGUMENT;
    }
    if (w == 0) continue;
    s->columns.push_back(c);
    s->columnX.push_back(x);
    s->columnWidth.push_back(w);
    right = std::max(right, x + w);
  }
  const int32_t laidOut = head.integer(heads::kPageWidth);
  if (right > printable || laidOut + 345 + 75 > printable + 2) {
    *why_ = "cannot print " + where + ": the columns are laid out " +
            std::to_string(std::max(right, laidOut + 420)) + " twips wide and the page prints " +
            std::to_string(printable);
    return HOST_BAD_ARGUMENT;
  }
  s->pageNumbers = head.integer(heads::kSwPageNos) != 0;
  s->audit = head.integer(heads::kSwAudtInfo) != 0;
  PageHeader(head, s);
  Headings(head, s);
  return 0;
}

void Builder::PageHeader(const HeadRow& head, Section* s) {
  using namespace heads;
  const int32_t width = doc_->printableWidth();
  for (int k = 1; k <= kHeaderLines; ++k) {
    const std::string& text = head.text(kText, k);
    if (head.integer(kSupress, k) != 0) continue;
    if (Blank(text) && head.integer(kSupBlnk, k) != 0) continue;
    const double blank = layout_.fontSize * 1.2;
    // The line's blank lines go with it: a page break before the line
    // comes before its blank lines, a break after it after them.
    const size_t first = s->header.size();
    for (int b = head.integer(kBlnkLBfr, k); b > 0 && b <= 20; --b) {
      s->header.push_back(BlankLine(blank));
      s->header.back().kind = LineKind::kPageHeader;
    }
    Line l;
    l.kind = LineKind::kPageHeader;
    Cell c;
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
    l.filled = !White(l.fill) && !(l.fill == Rgb{});
    l.ruleTop = Rule(head.integer(kLineTop, k));
    l.ruleBottom = Rule(head.integer(kLineBot, k));
    l.atBottom = head.integer(kPrntBttm, k) != 0;
    l.printPages = head.integer(kPrintPg, k);
    l.fromPage = head.integer(kPrntPgFr, k);
    l.toPage = head.integer(kPrntPgTo, k);
    l.cells.push_back(std::move(c));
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
    s->header[first].breakBefore = head.integer(kNewPgBfr, k) != 0;
    s->header[first].resetPageNumber = head.integer(kResetPgn, k) != 0;
    s->header.back().breakAfter = head.integer(kNewPgAft, k) != 0;
  }
}

void Builder::Headings(const HeadRow& head, Section* s) {
  using namespace headings;
  for (int n = 1; n <= kHeadingLines; ++n) {
    const RowSet<HeadingView>& set = run_.headings[n - 1];
    for (size_t i = 0; i < set.rows.size(); ++i) {
      const HeadingRow h(&set, i);
      if (h.integer(kSectNo) != s->number) continue;
      if (h.integer(kSupress) != 0) continue;
      Line l;
      l.kind = LineKind::kHeading;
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
        title += (title.empty() ? "" : " ") + cell.text;
        l.cells.push_back(std::move(cell));
      }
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

Status Builder::AmountLine(const HeadRow& head, const LineRow& line, const TotalRow* total,
                           Section* s, Line* out) {
  // The cell format group of each column type (COLTYPE 0, 1, 2).
  static constexpr CellGroup kGroups[] = {CellGroup::kCur, CellGroup::kPer, CellGroup::kNum};
  const int rounding = head.integer(heads::kRounding);
  for (int c : s->columns) {
    int type = line.integer(lines::kColType, c);
    if (type < 0 || type > 2) type = 0;
    const CellGroup p = kGroups[type];
    const Group g = GroupOf(line, p, ctx_, layout_, Align::kRight);
    if (g.suppress) continue;
    AmountStyle st;
    st.columnType = type;
    st.decimals = type == 0 ? line.integer(lines::kColDec, c) : line.integer(lines::kDecimal, p);
    st.rounding = rounding;
    st.negative = line.integer(lines::kNegativ, p);
    st.reverse = line.integer(lines::kRevSign, p) != 0;
    st.blankZero = line.integer(lines::kSupIfZo, p) != 0;
    const std::string& amount = total ? total->text(totals::kGrpTtl, c) : line.text(lines::kCol, c);
    PrintedAmount a;
    const Status status = formatAmountText(amount.empty() ? "0" : amount, st, &a);
    if (status != 0) {
      *why_ = "cannot print " + Where(run_, s->number, layout_) + ": the amount \"" + amount +
              "\" of column " + Letters(c) + " is no number";
      return status;
    }
    Cell cell;
    cell.column = c;
    cell.x = head.integer(heads::kXpos, c);
    cell.width = head.integer(heads::kWdth, c);
    cell.text = a.text;
    cell.numeric = true;
    cell.value = a.value;
    cell.decimals = a.decimals;
    cell.format = spreadsheetFormat(st, a.decimals);
    cell.percent = type == 1;
    cell.align = g.align;
    StyleCell(g, &cell);
    cell.filled = g.filled;
    cell.fill = g.fill;
    out->cells.push_back(std::move(cell));
  }
  return 0;
}

// One report line of section r, in key order after the section's lines
// before it.
Status Builder::BodyLine(const HeadRow& head, const LineRow& line, SectionRun* r) {
  using namespace lines;
  Section* s = &r->s;
  const double blank = layout_.fontSize * 1.2;
  if (line.integer(kSectNo) != s->number) return 0;
  if (line.integer(kSupress) != 0) return 0;
  const int type = line.integer(kRecType);
  // A row's text line is written once per company: a consolidated
  // section prints it once, where the row's first line stands.
  if (type == 2 && !r->printedTextRows.insert(line.integer(kRowSeq)).second) return 0;
  // Lines sharing a group-by value print once, as the group, with the
  // group's totals, where the group's first line stands.
  const TotalRow* total = nullptr;
  std::optional<TotalRow> totalRow;
  const std::string& groupBy = line.text(kGroupBy);
  if ((type == 0 || type == 1) && !groupBy.empty()) {
    const auto it = totals_.find(groupBy);
    if (it != totals_.end()) {
      if (!r->printedGroups.insert(groupBy).second) return 0;
      totalRow.emplace(&run_.totals, it->second);
      total = &*totalRow;
    }
  }
  // A line printed at the foot of its page takes its blank lines there.
  const bool atBottom = line.integer(kPrntBottom) != 0;
  for (int b = line.integer(kBlnkLinBfr); b > 0 && b <= 20; --b) {
    s->body.push_back(BlankLine(blank));
    s->body.back().atBottom = atBottom;
  }
  Line l;
  l.atBottom = atBottom;
  l.breakBefore = line.integer(kNewPgBefor) != 0 && !r->first;
  l.resetPageNumber = line.integer(kResetPgNo) != 0;
  if (l.resetPageNumber && !r->first) l.breakBefore = true;
  l.breakAfter = line.integer(kNewPgAfter) != 0;
  if (line.integer(kBackgColor) != 0) {
    l.filled = true;
    l.fill = RgbOf(line, kBgcRed, kBgcGreen, kBgcBlue);
  }
  const Group txt = GroupOf(line, CellGroup::kTxt, ctx_, layout_, Align::kLeft);
  const int interpretation = line.integer(kTxtInterpn);
  const std::string& left = line.text(kTitleLft);
  const std::string& centre = line.text(kTitleCen);
  const std::string& rightTitle = line.text(kTitleRgt);
  std::string desc = line.text(kGroupDesc);
  if (Blank(desc)) desc = line.text(kAcctDesc);
  if (type == 2 && !(Blank(left) && Blank(centre) && Blank(rightTitle))) {
    l.kind = LineKind::kTitle;
    l.keepWithNext = true;
    const std::pair<const std::string*, Align> parts[] = {
        {&left, Align::kLeft}, {&centre, Align::kCenter}, {&rightTitle, Align::kRight}};
    for (const auto& [text, align] : parts) {
      if (Blank(*text)) continue;
      Cell c;
      c.column = -1;
      c.width = doc_->printableWidth();
      c.align = align;
      StyleCell(txt, &c);
      SetText(&c, *text, interpretation);
      l.cells.push_back(std::move(c));
    }
  } else {
    l.kind = type == 2 ? LineKind::kTitle : LineKind::kBody;
    l.keepWithNext = type == 2;
    if (!txt.suppress) {
      Cell c;
      c.column = 0;
      c.x = s->descX;
      c.width = s->descWidth;
      c.align = txt.align;
      StyleCell(txt, &c);
      c.filled = txt.filled;
      c.fill = txt.fill;
      c.wrap = txt.grow;
      SetText(&c, desc, interpretation);
      const int indent = line.integer(kIndentChrs);
      c.indent = indent > 0 && indent < 60 ? static_cast<int32_t>(indent * txt.font.size * 10)
                                           : 0;  // half an em a character
      l.cells.push_back(std::move(c));
    }
    if (type == 0 || type == 1) {
      const Status st = AmountLine(head, line, total, s, &l);
      if (st != 0) return st;
      l.charted = layout_.chartRows == ChartRows::kAll ||
                  (layout_.chartRows == ChartRows::kCalculated && type == 1) ||
                  (layout_.chartRows == ChartRows::kAccounts && type == 0);
    }
  }
  s->body.push_back(std::move(l));
  r->first = false;
  for (int b = line.integer(kBlnkLinAft); b > 0 && b <= 20; --b) {
    s->body.push_back(BlankLine(blank));
    s->body.back().atBottom = atBottom;
  }
  return 0;
}

void Builder::Options(Section* s) {
  // The request the run was made from; the parameters for a run that kept
  // none.
  const std::vector<std::pair<std::string, std::string>> rows =
      ctx_.request.empty() ? parameterOptionLines(ctx_.parameters) : optionLines(ctx_.request);
  s->body.push_back(BlankLine(layout_.fontSize * 1.2));
  Line title;
  title.kind = LineKind::kOptions;
  title.keepWithNext = true;
  Cell t;
  t.column = -1;
  t.width = doc_->printableWidth();
  t.text = "Report options";
  t.font = MakeFont(ctx_, layout_, "", 1, 0, 0, 0, Rgb{});
  title.cells.push_back(t);
  s->body.push_back(title);
  for (const auto& [label, value] : rows) {
    Line l;
    l.kind = LineKind::kOptions;
    Cell a;
    a.column = 0;
    a.x = s->descX;
    a.width = std::min<int32_t>(2880, doc_->printableWidth() / 3);
    a.text = label;
    a.font = MakeFont(ctx_, layout_, "", 0, 0, 0, 0, Rgb{});
    Cell b = a;
    b.column = -1;
    b.x = a.x + a.width;
    b.width = doc_->printableWidth() - b.x;
    b.text = value;
    l.cells.push_back(a);
    l.cells.push_back(b);
    s->body.push_back(l);
  }
}

void Builder::ChartOf(Section* s) {
  Chart& c = s->chart;
  c.kind = layout_.chart;
  c.title = layout_.chartTitle;
  // The columns the layout names, as far as they print; else the printed
  // columns but the calculation columns, whose amounts (a total, a
  // variance) are no points of the lines across the others.
  const std::set<int> printed(s->columns.begin(), s->columns.end());
  if (!layout_.chartColumns.empty()) {
    for (int col : layout_.chartColumns)
      if (printed.count(col) != 0) c.columns.push_back(col);
  } else {
    for (int col : s->columns)
      if (run_.calculationColumns.count(col) == 0) c.columns.push_back(col);
  }
  for (int col : c.columns) c.categories.push_back(s->columnTitles[col]);
  for (const Line& l : s->body) {
    if (!l.charted) continue;
    ChartSeries series;
    std::map<int, double> byColumn;
    for (const Cell& cell : l.cells) {
      if (cell.column == 0) series.label = cell.text;
      if (cell.numeric) byColumn[cell.column] = std::strtod(cell.value.c_str(), nullptr);
    }
    for (int col : c.columns) series.values.push_back(byColumn.count(col) ? byColumn[col] : 0);
    c.series.push_back(std::move(series));
  }
}

}  // namespace

class DocumentBuilder::Impl : public Builder {
 public:
  using Builder::Builder;
};

DocumentBuilder::DocumentBuilder(const RunData& run, const Layout& layout, const PrintContext& ctx)
    : impl_(std::make_unique<Impl>(run, layout, ctx)) {}

DocumentBuilder::~DocumentBuilder() = default;

bool DocumentBuilder::wants(const LineRow& line) { return impl_->Wants(line); }

void DocumentBuilder::take(const LineRow& line) { impl_->Take(line); }

Status DocumentBuilder::finish(Document* out, std::string* why) { return impl_->Finish(out, why); }

Status buildRunDocument(HostSession& session, const std::string& seqno, const Layout& layout,
                        const PrintContext& ctx, Document* out, std::string* why) {
  RunData run;
  Status st = readRunHead(session, seqno, &run, why);
  if (st != 0) return st;
  // The calculation columns matter only to a chart that plots the
  // columns the layout does not name.
  const std::string specification = SpecificationOf(ctx);
  if (layout.chart != ChartKind::kNone && layout.chartColumns.empty() && !specification.empty()) {
    st = readCalculationColumns(session, specification, &run.calculationColumns, why);
    if (st != 0) return st;
  }
  // The lines go into the document as they are read.
  DocumentBuilder builder(run, layout, ctx);
  st = readRunLines(session, run, &builder, nullptr, why);
  if (st != 0) return st;
  return builder.finish(out, why);
}

}  // namespace host::report
