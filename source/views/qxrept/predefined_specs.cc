// The predefined report specifications (predefined_specs.h).
#include "predefined_specs.h"

#include <string>

namespace qxrept {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::NumN;
using qxdesign::Text;

// The header texts most specifications share: the company or group name,
// and the current account segment values.
constexpr const char* kT1 = "$COYGROUPNAME";
// The fourth header line: the four current account segment value macros, separated by two spaces
// each. The side-by-side samples give an empty fourth line instead, and the test requires TEXT4 to
// be empty exactly for the column sets that start with "SS".
constexpr const char* kT4 = "$CURACSEGVAL01  $CURACSEGVAL02  $CURACSEGVAL03  $CURACSEGVAL04";
// kYearTo is the third header line of most income statements and of the cash flow statement; the
// twelve-period graph and non-graph statements use kTwelveEnded, while the trailing-twelve
// statements write their own "Ended $ORDDATE" text.
constexpr const char* kYearTo = "For the Year to $ORDDATE";
constexpr const char* kTwelveEnded = "For the 12 Periods Ended $YEORDDATE";

// The positional values follow the field order of PredefinedSpec: id, description, row set, column
// set, TEXT1 to TEXT4, orientation, rounding, margins, graph file, showBlankLine4, data set,
// comment. The order of entries is the insertion order, and the test reads entries 6 (ISP12G) and
// 8 (ISTTPG) by index, so inserting or moving entries means updating it. ISTTP and ISTTPG share
// the TTP column set and differ only in margins and graph file.
constexpr PredefinedSpec kSpecs[] = {
    {"BSCYPY",
     "Balance Sheet - Current Year / Previous / Variance",
     "BS",
     "CYPYV",
     {kT1, "$REPORTTYPEBalance Sheet", "As At $ORDDATE", kT4},
     0,
     1,
     Margins::kBalance,
     0,
     false,
     "",
     ""},
    {"BSYTDPT",
     "Balance Sheet - Year To Date / Percentage of Total",
     "BS",
     "YTDPT",
     {kT1, "Balance Sheet", "As At $ORDDATE", kT4},
     0,
     1,
     Margins::kBalance,
     0,
     false,
     "",
     ""},
    {"ISCYPY",
     "Income Statement - Current Year / Previous / Variance",
     "IS",
     "CYTDPYV",
     {kT1, "Income Statement", kYearTo, kT4},
     0,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISCYB1V",
     "Income Statement - Current Year / Budget 1 / Variance",
     "IS",
     "CYB1V",
     {kT1, "Income Statement", kYearTo, kT4},
     0,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISPQY",
     "Income Statement - Net Period To Date / Quarter To Date / Year To Date",
     "IS",
     "PQY",
     {kT1, "Income Statement", kYearTo, kT4},
     0,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISP12",
     "Income Statement - Net Periods 1 - 12",
     "IS",
     "P12",
     {kT1, "Income Statement", kTwelveEnded, kT4},
     1,
     3,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISP12G",
     "Income Statement - Net Periods 1 - 12 With Graph",
     "IS",
     "P12G",
     {kT1, "Income Statement", kTwelveEnded, kT4},
     1,
     3,
     Margins::kGraph,
     2,
     false,
     "",
     ""},
    {"ISTTP",
     "Income Statement - Trailing Twelve Periods",
     "IS",
     "TTP",
     {kT1, "Income Statement - Trailing Twelve Periods", "For the 12 Periods Ended $ORDDATE", kT4},
     1,
     3,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISTTPG",
     "Income Statement - Trailing Twelve Periods with Graph",
     "IS",
     "TTP",
     {kT1, "Income Statement - Trailing Twelve Periods", "For the 12 Periods Ended $ORDDATE", kT4},
     1,
     3,
     Margins::kGraph,
     3,
     false,
     "",
     ""},
    {"ISQ4",
     "Income Statement - Net Quarters 1 - 4",
     "IS",
     "Q4",
     {kT1, "Quarterly Income Statement", "For the 4 Quarters Ended $YEORDDATE", kT4},
     0,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
    {"ISRAF12",
     "Income Statement - Actual / Forecast 12 periods",
     "IS",
     "RAF12",
     {kT1, "Forecasted Income Statement", "For the 12 Periods Ended $YEORDDATE as at $ORDDATE",
      kT4},
     1,
     3,
     Margins::kDefault,
     0,
     true,
     "",
     ""},
    {"ISSSS2",
     "Income Statement - Sample side-by-side Segment 2 (For SAMINC or SAMLTD)",
     "IS",
     "SSS2",
     {kT1, "Income Statement by $ACSEGNAME02", kYearTo, ""},
     1,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     "Change the Segment No's in the Column Set and add more columns if required to use this "
     "report with your own data."},
    {"ISSSS3",
     "Income Statement - Sample side-by-side Segment 3 (For SAMINC or SAMLTD)",
     "IS",
     "SSS3",
     {kT1, "Income Statement by $ACSEGNAME03", kYearTo, ""},
     1,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     "Change the Segment No's in the Column Set and add or delete columns if required to use this "
     "report with your own data."},
    {"ISSSC",
     "Income Statement - Sample side-by-side Companies (For SAMINC and SAMLTD)",
     "IS",
     "SSC",
     {kT1, "Income Statement by Company", kYearTo, ""},
     0,
     1,
     Margins::kDefault,
     0,
     true,
     "CSG",
     "Change the Company ID's in the Column Set and add more columns if required to use this "
     "report with your own data."},
    {"SCF",
     "Statement of Cash Flows - Current Year / Previous Year",
     "SCF",
     "NYTD",
     {kT1, "Cash Flow Statement", kYearTo, kT4},
     0,
     1,
     Margins::kDefault,
     0,
     false,
     "",
     ""},
};

// The graph margins. The centimetre values are those the view's own
// margin reset uses for the same inch values (0.35 in -> 1 cm, 0.75 in ->
// 2 cm, 0.5 in -> 1.25 cm); 0.4 in has no counterpart there and becomes
// 1 cm.
constexpr MarginSet kGraphInches = {350, 350, 400, 0};
// Both graph sets have a bottom of 0, so a graph specification always writes MGNBOTTOM 0 rather
// than keeping the default bottom margin.
constexpr MarginSet kGraphCm = {1000, 1000, 1000, 0};
// A balance sheet sets only the top and bottom margins; left and right keep the new-record
// defaults. In thousandths, 750 is 0.75 in and 500 is 0.5 in.
constexpr int64_t kBalanceTopInches = 750, kBalanceBottomInches = 500;
// 2000 and 1250 are 2 cm and 1.25 cm, the centimetre counterparts of the inch values above.
constexpr int64_t kBalanceTopCm = 2000, kBalanceBottomCm = 1250;

// Written to every FONTCOL, SECBGCOL and BDRBGCOL field, beside the explicit red, green and blue
// components that AddColour writes.
constexpr int kPaletteCustom = 16;
// Colours go on five header lines, while fonts are set on four lines and SUPBLNK on three.
constexpr int kStyledLines = 5;

void AddColour(std::vector<FieldValue>* out, const std::string& family, int line, int red,
               int green, int blue) {
  out->push_back(NumN(family + "RED", line, red));
  out->push_back(NumN(family + "GRN", line, green));
  out->push_back(NumN(family + "BLU", line, blue));
}

}  // namespace

// The span covers the static constexpr array, so it stays valid for the whole program and needs no
// copy.
std::span<const PredefinedSpec> PredefinedSpecs() { return kSpecs; }

// The fields are appended in a fixed order: identity and sets, the four texts, comment, data set,
// orientation, rounding, margins, graph file, SUPBLNK4, then the header style. The snapshot test
// depends on this order, and the other test fails if any field appears twice.
std::vector<FieldValue> PredefinedSpecFields(const PredefinedSpec& spec, int16_t pageSize,
                                             bool inches) {
  std::vector<FieldValue> out = {Text("REPTDEFID", spec.id), Text("DESC", spec.desc),
                                 Text("ROWSETID", spec.rowSet), Text("COLSETID", spec.columnSet)};
  // All four texts are written, even empty ones, so a side-by-side sample explicitly writes an
  // empty TEXT4.
  for (int i = 0; i < 4; ++i) out.push_back(qxdesign::TextN("TEXT", i + 1, spec.text[i]));
  out.push_back(Text("COMMENT", spec.comment));
  out.push_back(Text("DATASETID", spec.dataSet));
  // Orientation and rounding are written for every specification, even when they are 0.
  out.push_back(Num("ORIENTATN", spec.orientation));
  out.push_back(Num("ROUNDING", spec.rounding));
  // Margins::kDefault writes no margin field at all, so SWMARGINS and all four margins keep the
  // new-record defaults.
  if (spec.margins == Margins::kGraph) {
    // Picks the set in the company's unit. For example, an inch company gets MGNLEFT 350 (0.35
    // in), and a centimetre company gets 1000 (1 cm).
    const MarginSet& m = inches ? kGraphInches : kGraphCm;
    out.push_back(Num("SWMARGINS", 1));
    out.push_back(Num("MGNLEFT", m.left));
    out.push_back(Num("MGNRIGHT", m.right));
    out.push_back(Num("MGNTOP", m.top));
    out.push_back(Num("MGNBOTTOM", m.bottom));
  } else if (spec.margins == Margins::kBalance) {
    out.push_back(Num("SWMARGINS", 1));
    out.push_back(Num("MGNTOP", inches ? kBalanceTopInches : kBalanceTopCm));
    out.push_back(Num("MGNBOTTOM", inches ? kBalanceBottomInches : kBalanceBottomCm));
  }
  // For example, ISP12G has graphFile 2, so Member gives "02". Page size 2 gives "QXA4L02.rpt" and
  // page size 0 gives "QXLTRL02.rpt". Any nonzero page size, not only A4, selects the QXA4L
  // layout.
  if (spec.graphFile != 0) {
    const std::string n = qxdesign::Member("0", spec.graphFile);
    // SWRPTFILE and SWCUBE are switched on only together with a graph layout file.
    out.push_back(Num("SWRPTFILE", 1));
    out.push_back(Text("RPTFILE", (pageSize != 0 ? "QXA4L" : "QXLTRL") + n + ".rpt"));
    out.push_back(Num("SWCUBE", 1));
  }
  if (spec.showBlankLine4) out.push_back(Num("SUPBLNK4", 0));

  // The standard page-header style.
  for (int line = 1; line <= 3; ++line) out.push_back(NumN("SUPBLNK", line, 0));
  const int sizes[4] = {21, 14, 10, 10};
  for (int line = 1; line <= 4; ++line) {
    out.push_back(qxdesign::TextN("FNTNAME", line, "Segoe UI"));
    out.push_back(NumN("FNTSTYL", line, line == 4 ? 1 : 0));
    out.push_back(NumN("FNTSIZE", line, sizes[line - 1]));
  }
  // Each of the five lines gets one font colour and the same background for both its section and
  // its border.
  for (int line = 1; line <= kStyledLines; ++line) {
    out.push_back(NumN("FONTCOL", line, kPaletteCustom));
    AddColour(&out, "FONT", line, 60, 66, 79);
    out.push_back(NumN("SECBGCOL", line, kPaletteCustom));
    AddColour(&out, "SECBG", line, 230, 232, 236);
    out.push_back(NumN("BDRBGCOL", line, kPaletteCustom));
    AddColour(&out, "BDRBG", line, 230, 232, 236);
  }
  // The vector only lists field values; the caller applies them on top of the new-record defaults.
  return out;
}

}  // namespace qxrept
