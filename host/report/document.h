// The document model of a printed run: built once per print from the run
// and the layout, it holds every text, every printed amount (as its text
// and as its number), the fonts, alignments, rules and fills, so that the
// PDF, RTF, XLS and XLSX writers print the same cells.
//
// Positions and widths are twips; x counts from the left margin, as the
// generator laid the columns out.
//
// The builder is builder.h's, behind DocumentBuilder (builder.cc and the
// files its map names); interpretText is markup.cc's.
#ifndef HOST_REPORT_DOCUMENT_H
#define HOST_REPORT_DOCUMENT_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "amount.h"
#include "host/status.h"
#include "layout.h"
#include "run.h"

namespace host::report {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct FontSpec {
  std::string family;
  double size = 8;  // points
  bool bold = false, italic = false, underline = false, strike = false;
  Rgb color;
  bool operator==(const FontSpec& o) const {
    return family == o.family && size == o.size && bold == o.bold && italic == o.italic &&
           underline == o.underline && strike == o.strike && color == o.color;
  }
};

enum class Align { kLeft, kCenter, kRight, kJustify };

// A stretch of a cell's text in one font: the text of a marked-up (HTML or
// rich text) header or line text, with '\n' where the markup breaks the
// line.
struct TextRun {
  std::string text;
  FontSpec font;
};

// How a header or line text is read (the TXTINTRP and TXTINTERPN fields).
enum class TextKind { kPlain = 0, kHtml = 1, kRichText = 2 };

// The runs of `text` read as `kind` over the cell's font `base`.
//
// HTML: <b> and <strong>, <i> and <em>, <u> and <ins>, <s>, <strike> and
// <del>, <font color="..."> and <span style="color: ...; font-weight:
// bold; font-style: italic; text-decoration: underline"> set the font of
// what they enclose; <br> and the end of <p> or <div> break the line; the
// entities &amp; &lt; &gt; &quot; &apos; &nbsp; and &#n; / &#xh; are
// their characters. A colour is #rgb, #rrggbb or one of the sixteen basic
// colour names (and orange).
//
// Rich text: groups { } keep the font they change; \b \i \ul \strike
// (each ended by a trailing 0, \ulnone too), \plain (the cell's font) and
// \cfN (colour N of the text's own {\colortbl ...}, 0 the cell's colour)
// set it; \par and \line break the line; \'hh (in the code page 1252)
// and \uN (a UTF-16 unit: a character beyond U+FFFF is the \uN of each of
// its two surrogates) are characters, \\ \{ \} the characters
// themselves. The header of a whole RTF
// document ({\rtf1\ansi ..., the font, style and information groups) and
// the control words of fonts, sizes and paragraph layout, which the cell
// gives, are passed over.
//
// Any other tag, entity or control word prints as its text. Plain text
// (and any other kind) is one run of the text as it is. Runs of the same
// font are joined; empty runs are dropped.
std::vector<TextRun> interpretText(const std::string& text, TextKind kind, const FontSpec& base);

// Rules: 0 none, 1 thin, 2 medium, 3 thick, 4 double.
inline constexpr int kRuleDouble = 4;

struct Cell {
  int32_t x = 0, width = 0;
  int column = 0;  // 0 the description, 1..99 an amount column, -1 across the page
  std::string text;
  bool numeric = false;
  std::string value;  // numeric: the printed value ("-1235")
  int decimals = 0;
  std::string format;    // numeric: the spreadsheet number format
  bool percent = false;  // numeric: a percentage, `value` in hundredths ("12.5" for 12.5%)
  Align align = Align::kLeft;
  FontSpec font;
  int ruleTop = 0, ruleBottom = 0;
  int ruleLeft = 0, ruleRight = 0;  // at the cell's edges
  Rgb border;                       // the colour of its rules
  bool filled = false;
  Rgb fill;
  bool wrap = false;   // grows to more lines; else a long text ends in an ellipsis
  int32_t indent = 0;  // twips
  // A marked-up text: its runs, whose texts joined are `text`; empty for
  // a plain text, which prints in `font`.
  std::vector<TextRun> runs;
};

enum class LineKind { kPageHeader, kHeading, kTitle, kBody, kBlank, kOptions };

struct Line {
  LineKind kind = LineKind::kBody;
  std::vector<Cell> cells;
  bool filled = false;
  Rgb fill;
  int ruleTop = 0, ruleBottom = 0;  // across the page (page header lines)
  Rgb border;                       // their colour
  // A new page before or after the line; a page header line's breaks end
  // the section's lead pages (pages.h).
  bool breakBefore = false, breakAfter = false;
  // A page header line: the page it starts is page 1.
  bool resetPageNumber = false;
  // A report line: the page after its own is page 1; its page ends after
  // it (and the blank lines that follow it), as with breakAfter.
  bool resetAfter = false;
  bool keepWithNext = false;                        // never the last line of a page
  int printPages = 0, fromPage = 1, toPage = 9999;  // 0 every page, 1 the first, 2 a range
  // Printed at the foot of its page: a page header line on every page it
  // prints on, a report line on the page where it falls (pages.h).
  bool atBottom = false;
  double height = 0;     // points of a blank line (kBlank)
  bool charted = false;  // a line of the chart
};

struct ChartSeries {
  std::string label;
  std::vector<double> values;
};

struct Chart {
  ChartKind kind = ChartKind::kNone;
  std::string title;
  std::vector<int> columns;             // the amount columns plotted, left to right
  std::vector<std::string> categories;  // their heading words, one a column
  std::vector<ChartSeries> series;
};

struct Section {
  int32_t number = 0;
  std::vector<Line> header;    // page header lines, on the pages they ask for
  std::vector<Line> headings;  // column heading lines, on every page
  std::vector<Line> body;
  std::vector<int> columns;                   // the printed amount columns, left to right
  std::vector<int32_t> columnX, columnWidth;  // their positions and widths
  std::map<int, std::string> columnTitles;    // column -> its heading words
  int32_t descX = 0, descWidth = 0;
  bool pageNumbers = false, audit = false;
  Chart chart;
};

struct Document {
  std::string title;
  std::string layoutName;
  std::string specification;  // the report specification's ID, or "" when the print names none
  int64_t pageWidthMilli = 0, pageHeightMilli = 0;  // oriented paper
  int paper = 0, orientation = 0;
  int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  std::string font;
  double fontSize = 8;
  bool footerPages = true, footerAudit = true;
  std::string auditText;
  std::vector<Section> sections;

  int32_t printableWidth() const {
    return static_cast<int32_t>(pageWidthMilli / 1000) - marginLeft - marginRight;
  }
};

struct PrintContext {
  std::string user;
  std::string dateTime;  // "2025-12-31 23:59"
  std::string title;
  std::map<std::string, std::string> parameters;  // the report's parameters
  std::map<std::string, std::string> request;  // the run's stored request (host/runs.h), or empty
  std::function<bool(const std::string&)> fontInstalled;  // family -> installed
};

// Builds the document of a run printed through a layout, from the run's
// page header rows, totals and headings (`run`, which must outlive the
// builder) and its report lines as a LineSink takes them (readRunLines).
// Lines sharing a group-by value that has totals print once per section,
// as the group, where the group's first line stands; the text line of a
// row (a description or title, written once per company) prints once per
// section, where the row's first text line stands. The builder wants only
// those first lines, and no suppressed line, so a run of many grouped
// lines costs the memory of the lines it prints; a line it does not want
// passes the page break and page number it asks for after it (NEWPGAFTER,
// RESETPGNO) to the line printed last before it in its section. The chart of a graph
// layout plots the columns the layout names (chart.columns), else the
// printed columns that are not among run.calculationColumns.
class DocumentBuilder : public LineSink {
 public:
  DocumentBuilder(const RunData& run, const Layout& layout, const PrintContext& ctx);
  ~DocumentBuilder() override;
  DocumentBuilder(const DocumentBuilder&) = delete;
  DocumentBuilder& operator=(const DocumentBuilder&) = delete;

  bool wants(const LineRow& line) override;
  void take(const LineRow& line) override;

  // The document, once every line has been taken. 0; HOST_BAD_ARGUMENT when
  // the run cannot be printed on the layout's page (a line of a section
  // without its page header, a negative position or width, columns wider
  // than the printable width), with *why naming the run, the section and
  // the layout; HOST_INVALID_NUMBER for an amount that is no number. When
  // several sections fail, the first section's failure counts; a line
  // without its page header counts before all. Whether each page has room
  // for its header and one line is the pagination's to say
  // (checkPageRoom, pages.h), before any format is written.
  Status finish(Document* out, std::string* why);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The document of run `seqno` printed through `layout`, read through the
// session's company link: the run's head (readRunHead), for a chart that
// plots the columns the layout does not name the calculation columns of
// the report specification named by the parameter STATEMENT
// (readCalculationColumns; none without it), and its lines (readRunLines)
// into a DocumentBuilder. 0 and *out set; the readers' and the builder's
// statuses with *why.
Status buildRunDocument(HostSession& session, const std::string& seqno, const Layout& layout,
                        const PrintContext& ctx, Document* out, std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_DOCUMENT_H
