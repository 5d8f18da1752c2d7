// The builder behind DocumentBuilder (document.h): the page and every
// section's page header and headings when made, then each report line as
// it comes, into its section; a section's failure is kept until the end,
// where the first one counts. Private to the report engine: the rest of
// it builds documents through DocumentBuilder and buildRunDocument.
//
// The run's fields are read by the handles of printed.h (lines::, heads::,
// totals::, headings::), slots fixed at compile time: no field is looked
// up by name here; cell_style.h reads them as fonts, colours and rules.
//
// Map: builder.cc (the page, the sections and their checks, the lines'
// intake, DocumentBuilder and buildRunDocument); header_lines.cc (the page
// header lines and the column heading lines); body_lines.cc (the report
// lines: titles, account and calculated lines, group totals, amounts);
// section_end.cc (the options block and the chart).
#ifndef HOST_REPORT_BUILDER_H
#define HOST_REPORT_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document.h"
#include "host/status.h"
#include "layout.h"
#include "run.h"

namespace host::report::building {

class Builder {
 public:
  // The page of the layout (on the paper of Paper()) and
  // every section of the run's page header rows, in the order of their
  // numbers, with its page header and heading lines; a section that
  // cannot print keeps its failure. `run` and `layout` must outlive the
  // builder; `ctx` is copied, its font question asked once per family.
  Builder(const RunData& run, const Layout& layout, const PrintContext& ctx);
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // DocumentBuilder::wants, take and finish (document.h).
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
    std::ptrdiff_t lastPrinted = -1;      // the report line of s.body printed last
  };

  // Whether `line` (its kLineSelectFields) of section r prints.
  bool Prints(const LineRow& line, const SectionRun& r) const;

  // --- builder.cc ---

  // The document's page: title, layout, paper and orientation, fonts,
  // footers and margins of the layout.
  void Page();
  // A paper: its code, width and height in thousandths of a twip, and
  // whether those are portrait, to be turned for a landscape layout.
  struct PaperChoice {
    int code = kPaperLetter;
    int64_t widthMilli = 0, heightMilli = 0;
    bool turned = true;
  };
  // The paper the document prints on. A standard layout's own; for a
  // user layout (which stands behind the letter layout of the
  // orientation for want of a paper of its own) the paper of the run's
  // report specification: its PAGESIZE (turned for landscape), or for a
  // user-defined paper the user layout's own WIDTHxHEIGHT where it names
  // one, else UDHORIZ by UDVERT (either as it prints); with no
  // specification to ask, the paper of the table whose width the run was
  // laid out for, else the layout's own.
  PaperChoice Paper() const;
  // Section s from its page header row `head`: its description and
  // amount columns, page header and heading lines. 0; HOST_BAD_ARGUMENT
  // with *why_ set when the run cannot print on the layout's page (own
  // margins below 0, a negative position or width, columns wider than
  // the printable width).
  Status BuildSection(const HeadRow& head, Section* s);
  // The run's own margins of `head` when one is below 0: HOST_BAD_ARGUMENT
  // with *why_ naming the section `where` and the margin; 0 otherwise.
  Status OwnMargins(const HeadRow& head, const std::string& where);

  // --- header_lines.cc ---

  // The page header lines of `head` (with their blank lines, breaks and
  // the pages they print on) into s->header.
  void PageHeader(const HeadRow& head, Section* s);
  // The column heading lines of section s into s->headings, and each
  // printed column's heading words into s->columnTitles.
  void Headings(const HeadRow& head, Section* s);

  // --- body_lines.cc ---

  // One report line of section r, in key order after the section's lines
  // before it, into r->s.body (nothing for a line of another section, a
  // suppressed line, a later text line of a row or a later line of a
  // group with totals). 0; the status of AmountLine.
  Status BodyLine(const HeadRow& head, const LineRow& line, SectionRun* r);
  // Whether `line` (of record type `type`) prints: a later line of a
  // group with totals does not. *total is the group's totals row when the
  // line is the first of such a group, and the group counts as printed.
  bool GroupTotal(const LineRow& line, int type, SectionRun* r, std::optional<TotalRow>* total);
  // The amount cells of `line` (the group's totals `total` instead when
  // given) in the printed columns of s, onto *out. 0; HOST_INVALID_NUMBER
  // (from formatAmountText) with *why_ naming the amount and the column.
  Status AmountLine(const HeadRow& head, const LineRow& line, const TotalRow* total, Section* s,
                    Line* out);
  // `count` blank lines (none when it lies outside 1 to 20) onto *into,
  // printed at the foot of the page with `atBottom`.
  void BlankLines(int count, bool atBottom, std::vector<Line>* into) const;

  // --- section_end.cc ---

  // The block of the run's options at the end of section s: the request
  // the run was made from, or the print's parameters for a run that kept
  // none.
  void Options(Section* s);
  // The chart of section s: the columns it plots, their titles, and a
  // series for each charted line.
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
  std::string* why_ = nullptr;            // where the section being built says why it fails
  std::map<std::string, size_t> totals_;  // GROUPBY -> QX0405 row
  std::map<int32_t, SectionRun> sections_;
  bool headless_ = false;  // a line of a section without its page header
  int32_t headlessSection_ = 0;
};

}  // namespace host::report::building

#endif  // HOST_REPORT_BUILDER_H
