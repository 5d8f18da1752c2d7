// The document model over runs held in memory (no views): the lines a
// consolidated section prints once, the columns a chart plots, marked-up
// texts read into runs, lines printed at the foot and the colour of rules.
#include "document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document_testing.h"

namespace host::report {
namespace {

using document_testing::BuildDocument;
using document_testing::Fields;
using document_testing::MakeRows;

// The letters of amount column n (1..99).
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

// A page header row of section `sect` for the default letter layout
// (10080 twips printable): the description column, then `columns` amount
// columns of 600 twips each.
Fields Head(int sect, int columns) {
  Fields h = {{"SECTNO", std::to_string(sect)},
              {"PAGEWIDTH", "9600"},
              {"XPOSDESC", "0"},
              {"WDTHDESC", "1800"},
              {"TEXT1", "Sample Group"},
              {"ROUNDING", "1"}};
  for (int c = 1; c <= columns; ++c) {
    h["XPOS" + Letters(c)] = std::to_string(1800 + (c - 1) * 600);
    h["WDTH" + Letters(c)] = "600";
  }
  return h;
}

// The group key of row `rowseq` of section `sect`, as the generator makes
// it, followed by `value`.
std::string GroupBy(int sect, int rowseq, const std::string& value = "") {
  char key[32];
  std::snprintf(key, sizeof key, "%010d%010d", sect, rowseq);
  return key + value;
}

// Builds the document of `run` through `layout` from `lines`, printed by
// ADMIN.
Document Build(const RunData& run, const Layout& layout, const std::vector<Fields>& lines) {
  PrintContext ctx;
  ctx.user = "ADMIN";
  return BuildDocument(run, layout, ctx, lines);
}

// The texts of a section's body lines that are no blank lines, each line
// as its cells' texts joined by "|".
std::vector<std::string> BodyTexts(const Section& s) {
  std::vector<std::string> out;
  for (const Line& l : s.body) {
    if (l.kind == LineKind::kBlank || l.kind == LineKind::kOptions) continue;
    std::string t;
    for (const Cell& c : l.cells) t += (t.empty() ? "" : "|") + c.text;
    out.push_back(t);
  }
  return out;
}

// --- a consolidated section ---------------------------------------------------------

// A balance sheet consolidated over three companies, as the generator
// writes it: every row's text line once per company (in key order:
// section, row, sort value, company), account lines per company grouped by
// their group key with the group's totals, and the calculated rows'
// lines. Section 2 is a second statement of its own (one company).
TEST(DocumentConsolidation, ATextLineOfARowPrintsOncePerSectionWhereItsRowStands) {
  const char* const companies[] = {"SAMEUR", "SAMINC", "SAMLTD"};
  std::vector<Fields> lines;
  auto text = [&](int sect, int rowseq, const char* column, const std::string& words,
                  const char* org, Fields extra = {}) {
    Fields f = {{"SECTNO", std::to_string(sect)},
                {"ROWSEQ", std::to_string(rowseq)},
                {"ORGID", org},
                {"GROUPBY", GroupBy(sect, rowseq)},
                {"RECTYPE", "2"},
                {column, words}};
    for (const auto& [k, v] : extra) f[k] = v;
    lines.push_back(f);
  };
  auto account = [&](int sect, int rowseq, const char* org, const char* acct, const char* group,
                     const char* amount) {
    lines.push_back({{"SECTNO", std::to_string(sect)},
                     {"ROWSEQ", std::to_string(rowseq)},
                     {"SORTBY", acct},
                     {"ORGID", org},
                     {"ACCTID", acct},
                     {"GROUPBY", GroupBy(sect, rowseq, group)},
                     {"RECTYPE", "0"},
                     {"GROUPDESC", std::string(group) + " accounts"},
                     {"COLA", amount}});
  };
  // Section 1, consolidated: lines in key order.
  for (const char* org : companies) text(1, 10, "TITLECEN", "Balance Sheet", org);
  for (const char* org : companies)
    text(1, 20, "TITLELFT", "Current Assets", org, {{"BLNKLINBFR", "1"}});
  account(1, 30, "SAMEUR", "1000", "Cash", "10.000");
  account(1, 30, "SAMINC", "1000", "Cash", "20.000");
  account(1, 30, "SAMLTD", "1000", "Cash", "30.000");
  account(1, 30, "SAMINC", "1100", "Receivables", "5.000");
  for (const char* org : companies) text(1, 40, "GROUPDESC", "Non-Current Assets", org);
  account(1, 50, "SAMINC", "1500", "Equipment", "7.000");
  // The calculated row of the consolidation: its line carries the sums.
  lines.push_back({{"SECTNO", "1"},
                   {"ROWSEQ", "60"},
                   {"ORGID", "SAMLTD"},
                   {"GROUPBY", GroupBy(1, 60)},
                   {"RECTYPE", "1"},
                   {"GROUPDESC", "Total Assets"},
                   {"COLA", "72.000"}});
  // Section 2: one company's statement with the same rows.
  text(2, 20, "TITLELFT", "Current Assets", "SAMINC");
  account(2, 30, "SAMINC", "1000", "Cash", "20.000");
  text(2, 40, "GROUPDESC", "Non-Current Assets", "SAMINC");

  RunData run;
  run.seqno = "7";
  run.head = MakeRows<HeadView>({Head(1, 1), Head(2, 1)});
  run.totals =
      MakeRows<TotalView>({{{"GROUPBY", GroupBy(1, 30, "Cash")}, {"GRPTTLA", "60.000"}},
                           {{"GROUPBY", GroupBy(1, 30, "Receivables")}, {"GRPTTLA", "5.000"}},
                           {{"GROUPBY", GroupBy(1, 50, "Equipment")}, {"GRPTTLA", "7.000"}},
                           {{"GROUPBY", GroupBy(2, 30, "Cash")}, {"GRPTTLA", "20.000"}}});
  const Document doc = Build(run, Layout{}, lines);
  ASSERT_EQ(doc.sections.size(), 2u);
  EXPECT_EQ(BodyTexts(doc.sections[0]),
            (std::vector<std::string>{"Balance Sheet", "Current Assets", "Cash accounts|60",
                                      "Receivables accounts|5", "Non-Current Assets",
                                      "Equipment accounts|7", "Total Assets|72"}));
  EXPECT_EQ(BodyTexts(doc.sections[1]),
            (std::vector<std::string>{"Current Assets", "Cash accounts|20", "Non-Current Assets"}));
  // The row's blank line before it prints once, with the one line.
  const std::vector<Line>& body = doc.sections[0].body;
  size_t blanks = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i].kind != LineKind::kBlank) continue;
    ++blanks;
    ASSERT_LT(i + 1, body.size());
    ASSERT_FALSE(body[i + 1].cells.empty());
    EXPECT_EQ(body[i + 1].cells[0].text, "Current Assets");
  }
  EXPECT_EQ(blanks, 1u);
}

// --- the chart's columns ----------------------------------------------------------------

// A trailing-twelve-periods run: twelve period columns and their total in
// column M, a calculation column; an account line and two calculated
// lines, the periods' amounts 100 * line + period, the total their sum.
struct TwelvePeriods {
  RunData run;
  std::vector<Fields> lines;
  TwelvePeriods() {
    run.seqno = "8";
    run.head = MakeRows<HeadView>({Head(1, 13)});
    Fields heading = {{"SECTNO", "1"}};
    for (int c = 1; c <= 12; ++c) heading["COL" + Letters(c)] = "P" + std::to_string(c);
    heading["COLM"] = "Total";
    run.headings[0] = MakeRows<HeadingView>({heading});
    const char* const names[] = {"Sales", "Gross margin", "Net income"};
    for (int i = 0; i < 3; ++i) {
      Fields l = {{"SECTNO", "1"},
                  {"ROWSEQ", std::to_string(i + 1)},
                  {"ORGID", "SAMINC"},
                  {"GROUPBY", GroupBy(1, i + 1)},
                  {"RECTYPE", i == 0 ? "0" : "1"},
                  {"GROUPDESC", names[i]}};
      int total = 0;
      for (int c = 1; c <= 12; ++c) {
        const int v = 100 * (i + 1) + c;
        total += v;
        l["COL" + Letters(c)] = std::to_string(v) + ".000";
      }
      l["COLM"] = std::to_string(total) + ".000";
      lines.push_back(l);
    }
  }
};

Layout ChartLayout(const std::string& columns) {
  Layout layout;
  std::string why;
  const std::string text = "chart = lines\nchart.rows = calculated\n" +
                           (columns.empty() ? std::string() : "chart.columns = " + columns + "\n");
  EXPECT_EQ(parseLayout(text, "chart.rpt", true, &layout, &why), 0) << why;
  return layout;
}

// Without chart.columns the chart plots the printed columns but the
// calculation columns: twelve points a line, no total among them.
TEST(DocumentChart, PlotsThePrintedColumnsButTheCalculationColumns) {
  TwelvePeriods t;
  t.run.calculationColumns = {13};
  const Document doc = Build(t.run, ChartLayout(""), t.lines);
  ASSERT_EQ(doc.sections.size(), 1u);
  const Chart& chart = doc.sections[0].chart;
  std::vector<std::string> periods;
  for (int c = 1; c <= 12; ++c) periods.push_back("P" + std::to_string(c));
  EXPECT_EQ(chart.categories, periods);
  ASSERT_EQ(chart.series.size(), 2u) << "the calculated lines";
  for (size_t i = 0; i < 2; ++i) {
    const ChartSeries& s = chart.series[i];
    SCOPED_TRACE(s.label);
    std::vector<double> expected;
    for (int c = 1; c <= 12; ++c) expected.push_back(100.0 * static_cast<double>(i + 2) + c);
    EXPECT_EQ(s.values, expected);
  }
  EXPECT_EQ(chart.series[0].label, "Gross margin");
  // The total still prints on its lines.
  bool total = false;
  for (const Line& l : doc.sections[0].body)
    for (const Cell& c : l.cells) total = total || (c.column == 13 && c.text == "3678");
  EXPECT_TRUE(total) << "Net income's total of the twelve periods";
}

// A layout that names its columns plots those that print, in its order;
// a run without calculation columns known plots every printed column.
TEST(DocumentChart, ALayoutNamingItsColumnsPlotsThose) {
  struct Case {
    const char* columns;  // chart.columns ("" none)
    std::vector<int> calculation;
    std::vector<int> plotted;
  } const cases[] = {
      {"", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"", {12, 13}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"A-F", {13}, {1, 2, 3, 4, 5, 6}},
      {"m, a-c", {13}, {13, 1, 2, 3}},
      {"A, C, Z, CU", {}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    TwelvePeriods t;
    t.run.calculationColumns.insert(c.calculation.begin(), c.calculation.end());
    const Document doc = Build(t.run, ChartLayout(c.columns), t.lines);
    ASSERT_EQ(doc.sections.size(), 1u);
    const Chart& chart = doc.sections[0].chart;
    EXPECT_EQ(chart.columns, c.plotted);
    ASSERT_EQ(chart.series.size(), 2u);
    std::vector<double> net;
    for (int col : c.plotted) net.push_back(col == 13 ? 3678.0 : 300.0 + col);
    EXPECT_EQ(chart.series[1].values, net);
    EXPECT_EQ(chart.categories.size(), c.plotted.size());
  }
}

// chart.columns takes letters A to CU and ranges of them; anything else is
// refused with the line named.
TEST(DocumentChart, ChartColumnsKeyRefusesWhatNamesNoColumns) {
  for (const char* bad : {"", "A-", "-B", "M-A", "CV", "A,,B", "A,", "1-3", "AAA", "A B"}) {
    SCOPED_TRACE(bad);
    Layout layout;
    std::string why;
    EXPECT_EQ(
        parseLayout(std::string("chart.columns = ") + bad + "\n", "user.rpt", true, &layout, &why),
        HOST_INVALID_NUMBER);
    EXPECT_NE(why.find("user.rpt line 1"), std::string::npos) << why;
  }
  Layout layout;
  std::string why;
  ASSERT_EQ(parseLayout("chart.columns = Z-AB, CU, b\n", "user.rpt", true, &layout, &why), 0)
      << why;
  EXPECT_EQ(layout.chartColumns, (std::vector<int>{26, 27, 28, 99, 2}));
}

// --- marked-up texts -----------------------------------------------------------------

// The runs as "flags:text" joined by "|": b bold, i italic, u underline, s
// struck, #rrggbb a colour other than black.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& r : runs) {
    std::string flags = std::string(r.font.bold ? "b" : "") + (r.font.italic ? "i" : "") +
                        (r.font.underline ? "u" : "") + (r.font.strike ? "s" : "");
    if (!(r.font.color == Rgb{})) {
      char c[8];
      std::snprintf(c, sizeof c, "#%02x%02x%02x", r.font.color.r, r.font.color.g, r.font.color.b);
      flags += c;
    }
    out += (out.empty() ? "" : "|") + flags + ":" + r.text;
  }
  return out;
}

TEST(DocumentText, MarkupReadsIntoRunsAndAnythingElsePrintsAsItsText) {
  const struct {
    TextKind kind;
    const char* text;
    const char* runs;
  } cases[] = {
      {TextKind::kHtml, "Net <b>profit</b> for <i>2025</i>", ":Net |b:profit|: for |i:2025"},
      {TextKind::kHtml, "<B>Bold</B><br/>Next<BR>Last", "b:Bold|:\nNext\nLast"},
      {TextKind::kHtml, "<font color=\"#c00000\">Loss</font> &amp; <u>gain</u>",
       "#c00000:Loss|: & |u:gain"},
      {TextKind::kHtml, "<span style=\"color: red; font-weight: bold\">R</span><s>x</s>",
       "b#ff0000:R|s:x"},
      {TextKind::kHtml, "<b><i>both</i> bold</b> <em>it</em><strong>st</strong>",
       "bi:both|b: bold|: |i:it|b:st"},
      {TextKind::kHtml, "<script>x</script> <blink>y", ":<script>x</script> <blink>y"},
      {TextKind::kHtml, "a < b &unknown; &#65;&#x42; &lt;b&gt;", ":a < b &unknown; AB <b>"},
      {TextKind::kHtml, "<p>One</p><p>Two</p>", ":One\nTwo"},
      {TextKind::kHtml, "<b>unclosed", "b:unclosed"},
      {TextKind::kHtml, "</b>stray <b >x</b>   ", ":stray |b:x"},
      {TextKind::kHtml, "<font color=\"nocolour\">same</font>", ":same"},
      {TextKind::kRichText,
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green0\\blue0;}"
       "\\pard Net {\\b profit}\\par {\\cf1 Loss}\\par}",
       ":Net |b:profit|:\n|#c00000:Loss"},
      {TextKind::kRichText, "\\b Bold\\b0  plain \\i it\\i0", "b:Bold|: plain |i:it"},
      {TextKind::kRichText, "\\ul under\\ulnone , \\strike gone\\strike0", "u:under|:, |s:gone"},
      {TextKind::kRichText, "a\\line b\\'e9\\u8364? \\{x\\}", ":a\nb\xC3\xA9\xE2\x82\xAC {x}"},
      // The code page's euro sign and quotes; a character beyond U+FFFF
      // as its two surrogates (a surrogate alone is none).
      {TextKind::kRichText, "\\'80\\'93q\\'94 \\'8d",
       ":\xE2\x82\xAC\xE2\x80\x9Cq\xE2\x80\x9D \xC2\x8D"},
      {TextKind::kRichText, "x\\u-10179?\\u-8704?y \\u-10179?z", ":x\xF0\x9F\x98\x80y z"},
      {TextKind::kHtml, "&#128512;&#1;", ":\xF0\x9F\x98\x80\x01"},
      {TextKind::kRichText, "\\foo bar {\\*\\generator Me;}end", ":\\foo bar end"},
      {TextKind::kRichText, "x}{\\b bold", ":x}|b:bold"},
      {TextKind::kRichText, "\\cf1 red <b>", ":red <b>"},
      {TextKind::kPlain, "<b>x</b> \\b y", ":<b>x</b> \\b y"},
  };
  FontSpec base;
  base.family = "DejaVu Sans";
  for (const auto& c : cases)
    EXPECT_EQ(Describe(interpretText(c.text, c.kind, base)), c.runs) << c.text;
  // The markup changes what it names and keeps the rest of the cell's font.
  base.bold = true;
  base.size = 11;
  const std::vector<TextRun> runs =
      interpretText("<span style='font-weight: normal'>n</span>b", TextKind::kHtml, base);
  EXPECT_EQ(Describe(runs), ":n|b:b");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].font.size, 11);
  EXPECT_EQ(runs[0].font.family, "DejaVu Sans");
}

// The interpretation fields of a page header line (TXTINTRPn), a heading
// line (TXTINTRP) and a report line (TXTINTERPN) read their texts; a plain
// text keeps its markup as text. A report line asking for the foot of its
// page goes there with its blank lines, and the rules of its cells take
// their group's border colour.
TEST(DocumentText, InterpretationFootAndRuleColoursOfTheLines) {
  RunData run;
  run.seqno = "9";
  Fields head = Head(1, 1);
  head["TEXT1"] = "<i>Sample</i> Group";
  head["TXTINTRP1"] = "1";
  head["TEXT2"] = "<b>as it is</b>";
  head["BRDRRED2"] = "0";
  head["BRDRGRN2"] = "128";
  head["BRDRBLU2"] = "0";
  head["LINEBOT2"] = "1";
  run.head = MakeRows<HeadView>({head});
  run.headings[0] = MakeRows<HeadingView>(
      {{{"SECTNO", "1"}, {"COLA", "{\\b Net}"}, {"TXTINTRP", "2"}, {"WDTHA", "600"}}});
  const std::vector<Fields> lines = {{{"SECTNO", "1"},
                                      {"ROWSEQ", "1"},
                                      {"GROUPBY", GroupBy(1, 1)},
                                      {"RECTYPE", "0"},
                                      {"GROUPDESC", "Cash <u>at bank</u>"},
                                      {"TXTINTERPN", "1"},
                                      {"TXTLINEBOT", "1"},
                                      {"TXTBDRCRED", "200"},
                                      {"CURLINETOP", "2"},
                                      {"CURBDRCBLU", "255"},
                                      {"COLA", "1.000"}},
                                     {{"SECTNO", "1"},
                                      {"ROWSEQ", "2"},
                                      {"GROUPBY", GroupBy(1, 2)},
                                      {"RECTYPE", "2"},
                                      {"GROUPDESC", "Footnote"},
                                      {"PRNTBOTTOM", "1"},
                                      {"BLNKLINBFR", "1"}},
                                     {{"SECTNO", "1"},
                                      {"ROWSEQ", "3"},
                                      {"GROUPBY", GroupBy(1, 3)},
                                      {"RECTYPE", "0"},
                                      {"GROUPDESC", "Later"},
                                      {"COLA", "2.000"}}};
  const Document doc = Build(run, Layout{}, lines);
  ASSERT_EQ(doc.sections.size(), 1u);
  const Section& s = doc.sections[0];
  ASSERT_GE(s.header.size(), 2u);
  EXPECT_EQ(s.header[0].cells[0].text, "Sample Group");
  EXPECT_EQ(Describe(s.header[0].cells[0].runs), "i:Sample|: Group");
  EXPECT_EQ(s.header[1].cells[0].text, "<b>as it is</b>");
  EXPECT_TRUE(s.header[1].cells[0].runs.empty());
  EXPECT_EQ(s.header[1].border, (Rgb{0, 128, 0}));
  ASSERT_EQ(s.headings.size(), 1u);
  ASSERT_EQ(s.headings[0].cells.size(), 1u);
  EXPECT_EQ(Describe(s.headings[0].cells[0].runs), "b:Net");
  EXPECT_EQ(s.columnTitles.at(1), "Net");
  ASSERT_EQ(s.body.size(), 4u);
  const Line& cash = s.body[0];
  ASSERT_EQ(cash.cells.size(), 2u);
  EXPECT_EQ(cash.cells[0].text, "Cash at bank");
  EXPECT_EQ(Describe(cash.cells[0].runs), ":Cash |u:at bank");
  EXPECT_EQ(cash.cells[0].border, (Rgb{200, 0, 0}));
  EXPECT_EQ(cash.cells[1].border, (Rgb{0, 0, 255}));
  EXPECT_FALSE(cash.atBottom);
  EXPECT_TRUE(s.body[1].atBottom) << "the foot line's blank line before it";
  EXPECT_EQ(s.body[1].kind, LineKind::kBlank);
  EXPECT_TRUE(s.body[2].atBottom);
  EXPECT_EQ(s.body[2].cells[0].text, "Footnote");
  EXPECT_FALSE(s.body[3].atBottom);
}

}  // namespace
}  // namespace host::report
