// The report lines of a section (builder.h): a row's titles, account and
// calculated lines with their descriptions and amounts, and the lines of a
// group with totals printed once, as the group.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builder.h"
#include "cell_style.h"

namespace host::report::building {
namespace {

// The titles of a row's text line (left, centre and right) onto *l as
// cells across the page, `width` wide, in the style of the line's text
// group `txt`: the line is a title kept with the next. False, *l as it
// was, when all three are blank.
bool TitleLine(const LineRow& line, const Group& txt, int32_t width, Line* l) {
  using namespace lines;
  const std::string& left = line.text(kTitleLft);
  const std::string& centre = line.text(kTitleCen);
  const std::string& rightTitle = line.text(kTitleRgt);
  if (Blank(left) && Blank(centre) && Blank(rightTitle)) return false;
  l->kind = LineKind::kTitle;
  l->keepWithNext = true;
  const std::pair<const std::string*, Align> parts[] = {
      {&left, Align::kLeft}, {&centre, Align::kCenter}, {&rightTitle, Align::kRight}};
  for (const auto& [text, align] : parts) {
    if (Blank(*text)) continue;
    Cell c;
    c.column = -1;
    c.width = width;
    c.align = align;
    StyleCell(txt, &c);
    SetText(&c, *text, line.integer(kTxtInterpn));
    l->cells.push_back(std::move(c));
  }
  return true;
}

// The description cell of a report line in the description column of
// section s, in the style of the line's text group `txt`: the group's
// description, else the account's, indented as the line asks.
Cell DescriptionCell(const LineRow& line, const Group& txt, const Section& s) {
  using namespace lines;
  std::string desc = line.text(kGroupDesc);
  if (Blank(desc)) desc = line.text(kAcctDesc);
  Cell c;
  c.column = 0;
  c.x = s.descX;
  c.width = s.descWidth;
  c.align = txt.align;
  StyleCell(txt, &c);
  c.filled = txt.filled;
  c.fill = txt.fill;
  c.wrap = txt.grow;
  SetText(&c, desc, line.integer(kTxtInterpn));
  const int indent = line.integer(kIndentChrs);
  c.indent = indent > 0 && indent < 60 ? static_cast<int32_t>(indent * txt.font.size * 10)
                                       : 0;  // half an em a character
  return c;
}

}  // namespace

void Builder::BlankLines(int count, bool atBottom, std::vector<Line>* into) const {
  for (int b = count; b > 0 && b <= 20; --b) {
    into->push_back(BlankLine(layout_.fontSize * 1.2));
    into->back().atBottom = atBottom;
  }
}

bool Builder::GroupTotal(const LineRow& line, int type, SectionRun* r,
                         std::optional<TotalRow>* total) {
  // Lines sharing a group-by value print once, as the group, with the
  // group's totals, where the group's first line stands.
  const std::string& groupBy = line.text(lines::kGroupBy);
  if ((type != 0 && type != 1) || groupBy.empty()) return true;
  const auto it = totals_.find(groupBy);
  if (it == totals_.end()) return true;
  if (!r->printedGroups.insert(groupBy).second) return false;
  total->emplace(&run_.totals, it->second);
  return true;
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

Status Builder::BodyLine(const HeadRow& head, const LineRow& line, SectionRun* r) {
  using namespace lines;
  Section* s = &r->s;
  if (line.integer(kSectNo) != s->number) return 0;
  if (line.integer(kSupress) != 0) return 0;
  const int type = line.integer(kRecType);
  // A row's text line is written once per company: a consolidated
  // section prints it once, where the row's first line stands.
  if (type == 2 && !r->printedTextRows.insert(line.integer(kRowSeq)).second) return 0;
  std::optional<TotalRow> total;
  if (!GroupTotal(line, type, r, &total)) return 0;
  // A line printed at the foot of its page takes its blank lines there.
  const bool atBottom = line.integer(kPrntBottom) != 0;
  BlankLines(line.integer(kBlnkLinBfr), atBottom, &s->body);
  Line l;
  l.atBottom = atBottom;
  // A new page and a new page number come where the line asks for them:
  // NEWPGBEFOR before it, NEWPGAFTER and RESETPGNO after it (the generator
  // marks the last line of a section with both, so that the next section
  // starts on a page 1 of its own).
  l.breakBefore = line.integer(kNewPgBefor) != 0 && !r->first;
  l.breakAfter = line.integer(kNewPgAfter) != 0;
  l.resetAfter = line.integer(kResetPgNo) != 0;
  if (line.integer(kBackgColor) != 0) {
    l.filled = true;
    l.fill = RgbOf(line, kBgcRed, kBgcGreen, kBgcBlue);
  }
  const Group txt = GroupOf(line, CellGroup::kTxt, ctx_, layout_, Align::kLeft);
  if (!(type == 2 && TitleLine(line, txt, doc_->printableWidth(), &l))) {
    l.kind = type == 2 ? LineKind::kTitle : LineKind::kBody;
    l.keepWithNext = type == 2;
    if (!txt.suppress) l.cells.push_back(DescriptionCell(line, txt, *s));
    if (type == 0 || type == 1) {
      const Status st = AmountLine(head, line, total ? &*total : nullptr, s, &l);
      if (st != 0) return st;
      l.charted = layout_.chartRows == ChartRows::kAll ||
                  (layout_.chartRows == ChartRows::kCalculated && type == 1) ||
                  (layout_.chartRows == ChartRows::kAccounts && type == 0);
    }
  }
  s->body.push_back(std::move(l));
  r->first = false;
  r->lastPrinted = static_cast<std::ptrdiff_t>(s->body.size()) - 1;
  BlankLines(line.integer(kBlnkLinAft), atBottom, &s->body);
  return 0;
}

}  // namespace host::report::building
