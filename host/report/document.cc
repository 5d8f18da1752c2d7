// Building the document of a printed run (document.h).
//
// Map: small readers of
// the run's fields; the page and its checks; the
// page header lines; the column heading lines; the body lines (titles,
// account and calculated lines, group totals, amounts); the audit line and
// the options block; the chart.
#include "document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "host/paper.h"
#include "options.h"

namespace host::report {
namespace {

constexpr int kColumns = 99;

// --- the run's fields -----------------------------------------------------------------

// The letters of column n (1..99): A..Z, AA..AZ, BA..BZ, CA..CU.
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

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

// A font from its family field, style, size and colour; "<Default>", a
// blank family or one no installed font answers is the layout's font.
FontSpec MakeFont(const PrintContext& ctx, const Layout& layout, const std::string& family,
                  int style, int size, int underline, int strike, Rgb color) {
  FontSpec f;
  f.family = layout.font;
  if (!Blank(family) && family != "<Default>" && (!ctx.fontInstalled || ctx.fontInstalled(family)))
    f.family = family;
  f.size = size > 0 && size <= 96 ? size : layout.fontSize;
  f.bold = style == 1 || style == 3;
  f.italic = style == 2 || style == 3;
  f.underline = underline != 0;
  f.strike = strike != 0;
  f.color = color;
  return f;
}

Rgb RgbOf(const Row& r, const std::string& red, const std::string& green, const std::string& blue) {
  return Rgb{r.integer(red), r.integer(green), r.integer(blue)};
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

Group GroupOf(const Row& l, const std::string& p, const PrintContext& ctx, const Layout& layout,
              Align dflt) {
  Group g;
  g.font = MakeFont(ctx, layout, l.text(p + "FNTNAME"), l.integer(p + "FNTSTYL"),
                    l.integer(p + "FNTSIZE"), l.integer(p + "FNTUNDR"), l.integer(p + "FNTSTRK"),
                    RgbOf(l, p + "FNTCRED", p + "FNTCGRN", p + "FNTCBLU"));
  g.align = AlignOf(l.integer(p + "HZALIGN"), dflt);
  g.top = Rule(l.integer(p + "LINETOP"));
  g.bottom = Rule(l.integer(p + "LINEBOT"));
  g.left = Rule(l.integer(p + "LINELFT"));
  g.right = Rule(l.integer(p + "LINERGT"));
  g.border = RgbOf(l, p + "BDRCRED", p + "BDRCGRN", p + "BDRCBLU");
  const int index = l.integer(p + "BCKGCOL");
  g.fill = RgbOf(l, p + "BCKGRED", p + "BCKGGRN", p + "BCKGBLU");
  g.filled = index > 0 && index < 17 && !White(g.fill);
  g.suppress = l.integer(p + "SUPRESS") != 0;
  g.grow = l.integer(p + "CANGROW") != 0;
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

  bool Wants(const Row& line);
  void Take(const Row& line);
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
  Status BuildSection(const Row& head, Section* s);
  void PageHeader(const Row& head, Section* s);
  void Headings(const Row& head, Section* s);
  Status BodyLine(const Row& head, const Row& line, SectionRun* r);
  Status AmountLine(const Row& head, const Row& line, const Row* total, Section* s, Line* out);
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
    const Row head(&run_.head, 0);
    const int64_t sides = head.integer("SWMARGINS") != 0
                              ? int64_t{head.integer("MGNLEFT")} + head.integer("MGNRIGHT")
                              : kDefaultSideMarginsTwips;
    const int64_t laidOut = (int64_t{head.integer("PAGEWIDTH")} + sides + 345 + 75) * 1000;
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
    totals_.emplace(Row(&run_.totals, i).text("GROUPBY"), i);
  doc_->auditText = "Printed by " + ctx_.user + " on " + ctx_.dateTime + ", run " + run_.seqno;
  // Sections in the order of their numbers, each from its page header row.
  std::map<int32_t, size_t> heads;
  for (size_t i = 0; i < run_.head.rows.size(); ++i)
    heads.emplace(Row(&run_.head, i).integer("SECTNO"), i);
  if (!heads.empty()) {
    const Row head(&run_.head, heads.begin()->second);
    if (head.integer("SWMARGINS") != 0) {
      doc_->marginLeft = head.integer("MGNLEFT");
      doc_->marginRight = head.integer("MGNRIGHT");
      doc_->marginTop = std::max(head.integer("MGNTOP"), 360);
      doc_->marginBottom = std::max(head.integer("MGNBOTTOM"), 360);
    }
  }
  for (const auto& [sect, index] : heads) {
    SectionRun& r = sections_[sect];
    r.head = index;
    r.s.number = sect;
    why_ = &r.why;
    r.status = BuildSection(Row(&run_.head, index), &r.s);
  }
}

bool Builder::Wants(const Row& line) {
  if (headless_) return false;  // the run cannot print
  const int32_t sect = line.integer("SECTNO");
  const auto it = sections_.find(sect);
  if (it == sections_.end()) {
    headless_ = true;
    headlessSection_ = sect;
    return false;
  }
  const SectionRun& r = it->second;
  if (r.status != 0 || line.integer("SUPRESS") != 0) return false;
  // A later line of a group with totals prints nothing of its own, nor
  // does a later text line of a row (another company's, consolidated).
  const int type = line.integer("RECTYPE");
  if (type == 2) return r.printedTextRows.count(line.integer("ROWSEQ")) == 0;
  const std::string& groupBy = line.text("GROUPBY");
  return !((type == 0 || type == 1) && !groupBy.empty() && totals_.count(groupBy) != 0 &&
           r.printedGroups.count(groupBy) != 0);
}

void Builder::Take(const Row& line) {
  const auto it = sections_.find(line.integer("SECTNO"));
  if (it == sections_.end() || it->second.status != 0) return;
  SectionRun& r = it->second;
  why_ = &r.why;
  r.status = BodyLine(Row(&run_.head, r.head), line, &r);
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
    const Row head(&run_.head, r.head);
    if (head.integer("SWRPTOPTNS") != 0) Options(&r.s);
    if (layout_.chart != ChartKind::kNone) ChartOf(&r.s);
    doc_->sections.push_back(std::move(r.s));
  }
  sections_.clear();
  *out = std::move(document_);
  return 0;
}

Status Builder::BuildSection(const Row& head, Section* s) {
  const int32_t printable = doc_->printableWidth();
  const std::string where = Where(run_, s->number, layout_);
  s->descX = head.integer("XPOSDESC");
  s->descWidth = head.integer("WDTHDESC");
  if (s->descX < 0 || s->descWidth < 0) {
    *why_ = "cannot print " + where + ": the description column has a negative position or width";
    return HOST_BAD_ARGUMENT;
  }
  int32_t right = s->descX + s->descWidth;
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t x = head.integer("XPOS" + Letters(c)), w = head.integer("WDTH" + Letters(c));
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
  const int32_t laidOut = head.integer("PAGEWIDTH");
  if (right > printable || laidOut + 345 + 75 > printable + 2) {
    *why_ = "cannot print " + where + ": the columns are laid out " +
            std::to_string(std::max(right, laidOut + 420)) + " twips wide and the page prints " +
            std::to_string(printable);
    return HOST_BAD_ARGUMENT;
  }
  // The same for the height: between the top and bottom margins the page
  // holds the footer (2.5 lines of the layout's font) and at least one
  // report line (1.25 lines) under the headings' gap of 3 points.
  const int64_t high = doc_->pageHeightMilli / 1000 - int64_t{doc_->marginTop} - doc_->marginBottom;
  const int64_t line = static_cast<int64_t>(doc_->fontSize * 20 * (2.5 + 1.25) + 0.5) + 60;
  if (high < line) {
    *why_ = "cannot print " + where + ": the page prints " + std::to_string(high) +
            " twips between its top and bottom margins, and one report line with the footer "
            "needs " +
            std::to_string(line);
    return HOST_BAD_ARGUMENT;
  }
  s->pageNumbers = head.integer("SWPAGENOS") != 0;
  s->audit = head.integer("SWAUDTINFO") != 0;
  PageHeader(head, s);
  Headings(head, s);
  return 0;
}

void Builder::PageHeader(const Row& head, Section* s) {
  const int32_t width = doc_->printableWidth();
  for (int n = 1; n <= 10; ++n) {
    const std::string k = std::to_string(n);
    const std::string& text = head.text("TEXT" + k);
    if (head.integer("SUPRESS" + k) != 0) continue;
    if (Blank(text) && head.integer("SUPBLNK" + k) != 0) continue;
    const double blank = layout_.fontSize * 1.2;
    // The line's blank lines go with it: a page break before the line
    // comes before its blank lines, a break after it after them.
    const size_t first = s->header.size();
    for (int b = head.integer("BLNKLBFR" + k); b > 0 && b <= 20; --b) {
      s->header.push_back(BlankLine(blank));
      s->header.back().kind = LineKind::kPageHeader;
    }
    Line l;
    l.kind = LineKind::kPageHeader;
    Cell c;
    c.column = -1;
    c.width = width;
    c.align = AlignOf(head.integer("HZALIGN" + k), Align::kCenter);
    c.font = MakeFont(ctx_, layout_, head.text("FNTNAME" + k), head.integer("FNTSTYL" + k),
                      head.integer("FNTSIZE" + k), head.integer("FNTUNDR" + k),
                      head.integer("FNTSTRK" + k),
                      RgbOf(head, "FONTRED" + k, "FONTGRN" + k, "FONTBLU" + k));
    c.wrap = head.integer("CANGROW" + k) != 0;
    SetText(&c, text, head.integer("TXTINTRP" + k));
    c.ruleLeft = Rule(head.integer("LINELFT" + k));
    c.ruleRight = Rule(head.integer("LINERGT" + k));
    c.border = RgbOf(head, "BRDRRED" + k, "BRDRGRN" + k, "BRDRBLU" + k);
    l.border = c.border;
    l.fill = RgbOf(head, "SECBGRED" + k, "SECBGGRN" + k, "SECBGBLU" + k);
    l.filled = !White(l.fill) && !(l.fill == Rgb{});
    l.ruleTop = Rule(head.integer("LINETOP" + k));
    l.ruleBottom = Rule(head.integer("LINEBOT" + k));
    l.atBottom = head.integer("PRNTBTTM" + k) != 0;
    l.printPages = head.integer("PRINTPG" + k);
    l.fromPage = head.integer("PRNTPGFR" + k);
    l.toPage = head.integer("PRNTPGTO" + k);
    l.cells.push_back(std::move(c));
    const Line shown = l;
    s->header.push_back(std::move(l));
    for (int b = head.integer("BLNKLAFT" + k); b > 0 && b <= 20; --b) {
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
    s->header[first].breakBefore = head.integer("NEWPGBFR" + k) != 0;
    s->header[first].resetPageNumber = head.integer("RESETPGN" + k) != 0;
    s->header.back().breakAfter = head.integer("NEWPGAFT" + k) != 0;
  }
}

void Builder::Headings(const Row& head, Section* s) {
  for (int n = 0; n < 5; ++n) {
    const RowSet& set = run_.headings[n];
    for (size_t i = 0; i < set.rows.size(); ++i) {
      const Row h(&set, i);
      if (h.integer("SECTNO") != s->number) continue;
      if (h.integer("SUPRESS") != 0) continue;
      Line l;
      l.kind = LineKind::kHeading;
      l.printPages = head.integer("PRNTCPG" + std::to_string(n + 1));
      l.fromPage = head.integer("PRNTCPFR" + std::to_string(n + 1));
      l.toPage = head.integer("PRNTCPTO" + std::to_string(n + 1));
      const FontSpec font = MakeFont(
          ctx_, layout_, h.text("FNTNAME"), h.integer("FNTSTYL"), h.integer("FNTSIZE"),
          h.integer("FNTUNDR"), h.integer("FNTSTRK"), RgbOf(h, "FONTRED", "FONTGRN", "FONTBLU"));
      bool any = false;
      for (int c : s->columns) {
        const std::string L = Letters(c);
        const std::string& text = h.text("COL" + L);
        if (Blank(text)) continue;
        any = true;
        Cell cell;
        cell.column = c;
        cell.x = head.integer("XPOS" + L);
        const int32_t own = head.integer("WDTH" + L);
        cell.width = std::max(h.integer("WDTH" + L), own);
        cell.align =
            AlignOf(h.integer("HZALIGN"), cell.width > own ? Align::kCenter : Align::kRight);
        cell.font = font;
        cell.ruleTop = Rule(h.integer("LINETOP"));
        cell.ruleBottom = Rule(h.integer("LINEBOT"));
        cell.ruleLeft = Rule(h.integer("LINELFT"));
        cell.ruleRight = Rule(h.integer("LINERGT"));
        cell.wrap = h.integer("CANGROW") != 0;
        cell.border = RgbOf(h, "BRDRRED", "BRDRGRN", "BRDRBLU");
        SetText(&cell, text, h.integer("TXTINTRP"));
        if (h.integer("SWBDRBG" + L) != 0) {
          cell.fill = RgbOf(h, "BDRBGRED" + L, "BDRBGGRN" + L, "BDRBGBLU" + L);
          cell.filled = !White(cell.fill);
        }
        std::string& title = s->columnTitles[c];
        title += (title.empty() ? "" : " ") + cell.text;
        l.cells.push_back(std::move(cell));
      }
      if (!any && h.integer("SUPBLNK") != 0) continue;
      if (!any) {
        l.kind = LineKind::kBlank;
        l.height = layout_.fontSize * 1.2;
      }
      l.fill = RgbOf(h, "SECBGRED", "SECBGGRN", "SECBGBLU");
      l.filled = !White(l.fill) && !(l.fill == Rgb{});
      s->headings.push_back(std::move(l));
    }
  }
}

Status Builder::AmountLine(const Row& head, const Row& line, const Row* total, Section* s,
                           Line* out) {
  static const char* const kGroups[] = {"CUR", "PER", "NUM"};
  const int rounding = head.integer("ROUNDING");
  for (int c : s->columns) {
    const std::string L = Letters(c);
    int type = line.integer("COLTYPE" + L);
    if (type < 0 || type > 2) type = 0;
    const std::string p = kGroups[type];
    const Group g = GroupOf(line, p, ctx_, layout_, Align::kRight);
    if (g.suppress) continue;
    AmountStyle st;
    st.columnType = type;
    st.decimals = type == 0 ? line.integer("COLDEC" + L) : line.integer(p + "DECIMAL");
    st.rounding = rounding;
    st.negative = line.integer(p + "NEGATIV");
    st.reverse = line.integer(p + "REVSIGN") != 0;
    st.blankZero = line.integer(p + "SUPIFZO") != 0;
    const std::string& amount = total ? total->text("GRPTTL" + L) : line.text("COL" + L);
    PrintedAmount a;
    const Status status = formatAmountText(amount.empty() ? "0" : amount, st, &a);
    if (status != 0) {
      *why_ = "cannot print " + Where(run_, s->number, layout_) + ": the amount \"" + amount +
              "\" of column " + L + " is no number";
      return status;
    }
    Cell cell;
    cell.column = c;
    cell.x = head.integer("XPOS" + L);
    cell.width = head.integer("WDTH" + L);
    cell.text = a.text;
    cell.numeric = true;
    cell.value = a.value;
    cell.decimals = a.decimals;
    cell.format = spreadsheetFormat(st, a.decimals);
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
Status Builder::BodyLine(const Row& head, const Row& line, SectionRun* r) {
  Section* s = &r->s;
  const double blank = layout_.fontSize * 1.2;
  if (line.integer("SECTNO") != s->number) return 0;
  if (line.integer("SUPRESS") != 0) return 0;
  const int type = line.integer("RECTYPE");
  // A row's text line is written once per company: a consolidated
  // section prints it once, where the row's first line stands.
  if (type == 2 && !r->printedTextRows.insert(line.integer("ROWSEQ")).second) return 0;
  // Lines sharing a group-by value print once, as the group, with the
  // group's totals, where the group's first line stands.
  const Row* total = nullptr;
  Row totalRow(&run_.totals, 0);
  const std::string& groupBy = line.text("GROUPBY");
  if ((type == 0 || type == 1) && !groupBy.empty()) {
    const auto it = totals_.find(groupBy);
    if (it != totals_.end()) {
      if (!r->printedGroups.insert(groupBy).second) return 0;
      totalRow = Row(&run_.totals, it->second);
      total = &totalRow;
    }
  }
  // A line printed at the foot of its page takes its blank lines there.
  const bool atBottom = line.integer("PRNTBOTTOM") != 0;
  for (int b = line.integer("BLNKLINBFR"); b > 0 && b <= 20; --b) {
    s->body.push_back(BlankLine(blank));
    s->body.back().atBottom = atBottom;
  }
  Line l;
  l.atBottom = atBottom;
  l.breakBefore = line.integer("NEWPGBEFOR") != 0 && !r->first;
  l.resetPageNumber = line.integer("RESETPGNO") != 0;
  if (l.resetPageNumber && !r->first) l.breakBefore = true;
  l.breakAfter = line.integer("NEWPGAFTER") != 0;
  if (line.integer("BACKGCOLOR") != 0) {
    l.filled = true;
    l.fill = RgbOf(line, "BGCRED", "BGCGREEN", "BGCBLUE");
  }
  const Group txt = GroupOf(line, "TXT", ctx_, layout_, Align::kLeft);
  const int interpretation = line.integer("TXTINTERPN");
  const std::string& left = line.text("TITLELFT");
  const std::string& centre = line.text("TITLECEN");
  const std::string& rightTitle = line.text("TITLERGT");
  std::string desc = line.text("GROUPDESC");
  if (Blank(desc)) desc = line.text("ACCTDESC");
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
      const int indent = line.integer("INDENTCHRS");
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
  for (int b = line.integer("BLNKLINAFT"); b > 0 && b <= 20; --b) {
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

bool DocumentBuilder::wants(const Row& line) { return impl_->Wants(line); }

void DocumentBuilder::take(const Row& line) { impl_->Take(line); }

Status DocumentBuilder::finish(Document* out, std::string* why) { return impl_->Finish(out, why); }

Status buildRunDocument(HostSession& session, const std::string& seqno, const Layout& layout,
                        const PrintContext& ctx, Document* out, std::string* why) {
  RunData run;
  Status st = readRunHead(session, seqno, &run, why);
  if (st != 0) return st;
  // The calculation columns matter only to a chart that plots the
  // columns the layout does not name.
  // The specification is the STATEMENT parameter, or else the one of the
  // request the run was made from (a print that passes only the run).
  std::string specification;
  if (const auto p = ctx.parameters.find("STATEMENT"); p != ctx.parameters.end())
    specification = p->second;
  else if (const auto r = ctx.request.find("REPTDEFID"); r != ctx.request.end())
    specification = r->second;
  if (layout.chart != ChartKind::kNone && layout.chartColumns.empty() &&
      specification.find_first_not_of(' ') != std::string::npos) {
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
