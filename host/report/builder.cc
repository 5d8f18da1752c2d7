// The document's builder (builder.h): the page, the sections and their
// checks, and the intake of the report lines; DocumentBuilder and
// buildRunDocument (document.h) on top of it.
#include "builder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "cell_style.h"
#include "host/paper.h"

namespace host::report {
namespace building {

void Builder::Page() {
  Document& d = *doc_;
  d.title = ctx_.title;
  d.layoutName = layout_.name;
  d.specification = SpecificationOf(ctx_);
  d.orientation = layout_.orientation;
  d.footerPages = layout_.footerPages;
  d.footerAudit = layout_.footerAudit;
  d.font = layout_.font;
  d.fontSize = layout_.fontSize;
  const PaperChoice paper = Paper();
  d.paper = paper.code;
  d.pageWidthMilli = paper.widthMilli;
  d.pageHeightMilli = paper.heightMilli;
  if (paper.turned && layout_.orientation == kLandscape)
    std::swap(d.pageWidthMilli, d.pageHeightMilli);
  d.marginLeft = layout_.marginLeft;
  d.marginRight = layout_.marginRight;
  d.marginTop = layout_.marginTop;
  d.marginBottom = layout_.marginBottom;
}

Builder::PaperChoice Builder::Paper() const {
  // A paper the layout names is turned for landscape; its WIDTHxHEIGHT is
  // as it prints.
  const PaperChoice own{layout_.paper, layout_.paperWidthMilli, layout_.paperHeightMilli,
                        layout_.paper != kPaperUser};
  // A standard layout prints on its own paper; so does a user layout
  // that names a paper of its own for a specification of a user-defined
  // paper (the layout checks refuse it for any other).
  if (layout_.name.find('[') == std::string::npos) return own;
  const SpecificationPaper& spec = run_.paper;
  if (spec.code == kPaperUser) {
    if (layout_.userPaper && layout_.paper == kPaperUser) return own;
    // UDHORIZ across and UDVERT down, whatever the orientation.
    return PaperChoice{kPaperUser, spec.size.widthMilli, spec.size.heightMilli, false};
  }
  PaperSize p{};
  if (paperSize(spec.code, kPortrait, &p))
    return PaperChoice{spec.code, p.widthMilli, p.heightMilli, true};
  // No specification to ask (it is gone): the paper of the table whose
  // width the run was laid out for, else the user layout's own.
  if (run_.head.rows.empty()) return own;
  const HeadRow head(&run_.head, 0);
  const int64_t sides =
      head.integer(heads::kSwMargins) != 0
          ? int64_t{head.integer(heads::kMgnLeft)} + head.integer(heads::kMgnRight)
          : kDefaultSideMarginsTwips;
  const int64_t laidOut = (int64_t{head.integer(heads::kPageWidth)} + sides + 345 + 75) * 1000;
  for (int code = kPaperLetter; code <= kPaperA2; ++code) {
    paperSize(code, layout_.orientation, &p);
    if (std::llabs(p.widthMilli - laidOut) > 2000) continue;
    paperSize(code, kPortrait, &p);
    return PaperChoice{code, p.widthMilli, p.heightMilli, true};
  }
  return own;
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
  SectionRun& r = it->second;
  if (r.status != 0) return false;
  if (Prints(line, r)) return true;
  // A line that prints nothing passes the new page and page number it
  // asks for after it to the line printed last before it in its section
  // (the generator marks a section's last line in key order, which may be
  // a later line of a group); before any, there is no page for them to end.
  if (r.lastPrinted >= 0) {
    Line& last = r.s.body[static_cast<size_t>(r.lastPrinted)];
    last.breakAfter = last.breakAfter || line.integer(lines::kNewPgAfter) != 0;
    last.resetAfter = last.resetAfter || line.integer(lines::kResetPgNo) != 0;
  }
  return false;
}

bool Builder::Prints(const LineRow& line, const SectionRun& r) const {
  if (line.integer(lines::kSupress) != 0) return false;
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
  if (const Status st = OwnMargins(head, where); st != 0) return st;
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

Status Builder::OwnMargins(const HeadRow& head, const std::string& where) {
  // Margins of the run's own below 0 (stored behind the report
  // specification's back) would print the page header alone; margins too
  // wide for the paper are the column check's (BuildSection).
  if (head.integer(heads::kSwMargins) == 0 ||
      std::min({head.integer(heads::kMgnLeft), head.integer(heads::kMgnRight),
                head.integer(heads::kMgnTop), head.integer(heads::kMgnBottom)}) >= 0)
    return 0;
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
  if (fault.empty()) return 0;
  *why_ = "cannot print " + where + ": " + fault;
  return HOST_BAD_ARGUMENT;
}

}  // namespace building

class DocumentBuilder::Impl : public building::Builder {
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
  // A user layout prints on the paper of the specification the run was
  // made from.
  const std::string specification = building::SpecificationOf(ctx);
  if (layout.name.find('[') != std::string::npos) {
    st = readSpecificationPaper(session, specification, &run.paper, why);
    if (st != 0) return st;
  }
  // The calculation columns matter only to a chart that plots the
  // columns the layout does not name.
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
