// The layout choice, the report parameters and the plan of a set's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "layout_params.h"
#include "report_set.h"

namespace runner {
namespace {

// Each row gives the four LayoutFields in declaration order (RPTFILE, SWRPTFILE, ORIENTATN,
// PAGESIZE). A name not ending in ".rpt" in any case gets ".rpt", even when empty
// ("QXLTRP01[.rpt]") or shorter than the extension ("ab" to "ab.rpt"). A user layout sits behind
// the letter layout of its orientation whatever PAGESIZE says. PAGESIZE 4, -1 or orientation 2
// give "".
TEST(ReportLayoutName, Cases) {
  struct Case {
    LayoutFields f;
    const char* want;
  } const kCases[] = {
      {{"Balance", 1, 0, 0}, "QXLTRP01[Balance.rpt]"},
      {{"balance.Rpt", 1, 0, 0}, "QXLTRP01[balance.Rpt]"},
      {{"", 1, 0, 0}, "QXLTRP01[.rpt]"},
      {{"ab", 1, 0, 0}, "QXLTRP01[ab.rpt]"},  // shorter than the extension
      {{"x.RPT", 1, 0, 3}, "QXLTRP01[x.RPT]"},
      // A user layout goes behind the letter layout of its own orientation,
      // by SWRPTFILE as by PAGESIZE 5: the landscape graph specifications.
      {{"QXLTRL02.rpt", 1, 1, 0}, "QXLTRL01[QXLTRL02.rpt]"},
      {{"QXA4L03.rpt", 1, 1, 2}, "QXLTRL01[QXA4L03.rpt]"},
      {{"Mine", 0, 1, 5}, "QXLTRL01[Mine.rpt]"},
      {{"Mine", 0, 0, 5}, "QXLTRP01[Mine.rpt]"},
      {{"", 0, 0, 0}, "QXLTRP01"},
      {{"", 0, 0, 1}, "QXLGLP01"},
      {{"", 0, 0, 2}, "QXA4P01"},
      {{"", 0, 0, 3}, "QXA3P01"},
      {{"", 0, 1, 0}, "QXLTRL01"},
      {{"", 0, 1, 1}, "QXLGLL01"},
      {{"", 0, 1, 2}, "QXA4L01"},
      {{"", 0, 1, 3}, "QXA3L01"},
      {{"Mine", 0, 1, 2}, "QXA4L01"},  // RPTFILE without SWRPTFILE: unused
      {{"", 0, 0, 4}, ""},             // no page size 4
      {{"", 0, 0, -1}, ""},
      {{"", 0, 2, 0}, ""},  // no such orientation
      {{"Mine", 1, 2, 0}, ""},
  };
  for (const Case& c : kCases) {
    // The rows have no names, so the trace spells out the fields, e.g. "Balance sw1 o0 p0", to
    // show which row failed.
    SCOPED_TRACE(c.f.rptFile + " sw" + std::to_string(c.f.swRptFile) + " o" +
                 std::to_string(c.f.orientation) + " p" + std::to_string(c.f.pageSize));
    EXPECT_EQ(reportLayoutName(c.f), c.want);
  }
}

// The names chosen for the predefined specifications, and user layouts
// that are missing or would leave the layout folders, through the report
// engine's own lookup (the layouts folder of the source tree): what the
// runner checks for every report before the first one is generated.
TEST(CheckLayout, ThroughTheEnginesLookup) {
  // `usable` is checkLayout's expected answer and `says` a fragment its refusal must hold; ""
  // matches any refusal, because find("") returns 0.
  struct Case {
    LayoutFields f;
    bool usable;
    const char* says;  // part of the refusal
  } const kCases[] = {
      {{"", 0, 0, 0}, true, ""},
      {{"", 0, 1, 3}, true, ""},
      {{"QXLTRL02.rpt", 1, 1, 0}, true, ""},  // ISP12G on letter paper
      {{"QXA4L03.rpt", 1, 1, 2}, true, ""},   // ISTTPG on A4
      {{"NoSuchLayout", 1, 0, 0}, false, "not found"},
      {{"../QXLTRP01", 1, 0, 0}, false, ""},
      {{"", 0, 0, 4}, false, ""},  // no layout name at all
  };
  ::setenv("KLV_LAYOUTS", KLV_SOURCE_DIR "/layouts", 1);
  // A row with PAGESIZE 4 passes the empty name from reportLayoutName to checkLayout, which must
  // refuse it with a reason rather than accept a blank layout.
  for (const Case& c : kCases) {
    const std::string name = reportLayoutName(c.f);
    SCOPED_TRACE(name);
    std::string why;
    // The refusal text is streamed so that an unexpected answer shows the reason checkLayout gave.
    EXPECT_EQ(checkLayout(name, "/nonexistent-data", c.f.pageSize, &why), c.usable) << why;
    if (!c.usable) {
      EXPECT_FALSE(why.empty());
      // Together with the emptiness check above, a row whose `says` is "" only requires that some
      // reason was given.
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
  }
  ::unsetenv("KLV_LAYOUTS");
}

// A report without margins of its own (SWMARGINS 0) has its columns laid
// out for the standard side margins: a layout whose margins leave less
// room stops it before the first report, in a line saying what to change;
// with margins of its own the layout's are not used.
TEST(CheckLayout, SideMarginsOfAReportWithoutItsOwn) {
  namespace fs = std::filesystem;
  // TMPDIR is honoured when set, else /tmp; the process id in the folder name keeps concurrent
  // runs from writing each other's layout files.
  const char* tmp = std::getenv("TMPDIR");
  const fs::path data =
      fs::path(tmp != nullptr ? tmp : "/tmp") / ("klv-margins-" + std::to_string(::getpid()));
  // create_directories also makes `data` itself, and does not fail if the folders already exist
  // from an earlier row.
  fs::create_directories(data / "layouts");
  // The limit is the standard 2160 twips, and it applies to the sum of the two sides: WIDE
  // 1440+1440 = 2880 is refused unless the report has its own margins; EDGE 1000+1160 = 2160
  // exactly passes; LEFT 2161+0 = 2161 is refused, though its right margin is 0.
  struct Case {
    const char* file;
    int left, right;
    bool ownMargins, usable;
  } const kCases[] = {
      {"WIDE", 1440, 1440, false, false},
      {"WIDE", 1440, 1440, true, true},
      {"EDGE", 1000, 1160, false, true},
      {"LEFT", 2161, 0, false, false},
  };
  ::setenv("KLV_LAYOUTS", KLV_SOURCE_DIR "/layouts", 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + (c.ownMargins ? ", own margins" : ""));
    {
      // The inner block closes the stream, so the file is flushed before checkLayout reads it.
      std::ofstream out(data / "layouts" / (std::string(c.file) + ".rpt"));
      // Writes the layout in "key = value" lines, one per margin, the same keys sideMarginsFault
      // names (margin.left, margin.right).
      out << "margin.left = " << c.left << "\nmargin.right = " << c.right << "\n";
    }
    // SWRPTFILE 1, portrait, letter: the name is the letter portrait layout with the user file in
    // brackets, e.g. "QXLTRP01[WIDE.rpt]".
    const std::string name = reportLayoutName({c.file, 1, 0, 0});
    std::string why;
    // The last argument stands for SWMARGINS; with own margins the layout's margins are not
    // weighed at all, so WIDE passes.
    EXPECT_EQ(checkLayout(name, data.string(), 0, &why, c.ownMargins), c.usable) << why;
    // A refusal must be word for word the line sideMarginsFault builds for the same name and
    // margins, which keeps checkLayout and that function in step; an accepted layout leaves `why`
    // empty.
    EXPECT_EQ(why, c.usable ? "" : sideMarginsFault(name, c.left, c.right));
  }
  // The standard layouts leave the columns their room.
  std::string why;
  // Landscape A4 without a user file: a standard layout with SWMARGINS 0 must pass, so no standard
  // layout trips the side margin rule.
  EXPECT_TRUE(checkLayout(reportLayoutName({"", 0, 1, 2}), data.string(), 2, &why, false)) << why;
  ::unsetenv("KLV_LAYOUTS");
  fs::remove_all(data);
  // Pins the full wording; the 2880 is 1440+1440, set against the 2160 twips allowed.
  EXPECT_EQ(sideMarginsFault("QXLTRP01[WIDE.rpt]", 1440, 1440),
            "layout QXLTRP01[WIDE.rpt] sets side margins of 1440 and 1440 twips (margin.left, "
            "margin.right; 2880 together), but the specification has no margins of its own "
            "(SWMARGINS 0), so its columns are laid out for the standard 2160 twips of side "
            "margins and would not fit the page: give the layout's margin.left and margin.right "
            "at most 2160 twips together, or give the specification margins of its own "
            "(SWMARGINS 1, MGNLEFT and MGNRIGHT)");
}

// What stops a report before the first one in its specification's own
// fields: the page check of the report specification view, in its words,
// and a user layout without its file; the line names the company, view
// and record as the generator and the integrity check do.
TEST(ReportSpecFault, ThePageAndAUserLayoutWithoutItsFile) {
  // Every expected fault follows this prefix, which names company, view and record as the
  // generator does.
  const std::string where = "Company SAMINC, view QX0190, record MYSPEC: ";
  // The shared opening of the too-narrow refusal; the rest of each such row depends on the unit
  // and on whether the margins are the specification's own.
  const std::string narrow =
      "the record is refused (Invalid input. The page is too narrow: the paper (UDHORIZ) is 0 ";
  // Lengths are thousandths of the unit. Worked: a paper 0 wide with 750 on each side in inches
  // prints 0 - 0.75 - 0.75 = -1.5 inches; with 2000 on each side in centimetres it prints 0 - 2 -
  // 2 = -4 centimetres, as the expected texts say.
  struct Case {
    const char* what;
    LayoutFields layout;
    int swMargins;
    int64_t width, height, left;  // thousandths of the unit
    int units;                    // 1 inches, 2 centimetres
    std::string fault;            // after `where`; "" for none
  } const kCases[] = {
      {"letter, default margins", {"", 0, 0, 0}, 0, 0, 0, 750, 1, ""},
      {"a user paper 0 wide, inches",
       {"Mine", 1, 0, 5},
       0,
       0,
       11000,
       750,
       1,
       narrow + "inches wide and the page prints -1.5 inches between its margins (default), "
                "where it needs at least 1.291 inches (1860 twips).)"},
      {"a user paper 0 wide, centimetres",
       {"Mine", 0, 0, 5},
       1,
       0,
       28000,
       2000,
       2,
       narrow + "centimetres wide and the page prints -4 centimetres between its margins "
                "(MGNLEFT, MGNRIGHT), where it needs at least 3.28 centimetres (1860 twips).)"},
      // Both faults, as the view verifies them: the field first, named.
      {"a user paper 0 wide without its file",
       {"", 0, 0, 5},
       1,
       0,
       28000,
       2000,
       2,
       "RPTFILE \"\" is refused (Invalid Input. Report File Name cannot be blank: a "
       "specification on a user-defined paper (PAGESIZE 5) prints with the layout file it "
       "names. Invalid input. The page is too narrow: the paper (UDHORIZ) is 0 centimetres "
       "wide and the page prints -4 centimetres between its margins (MGNLEFT, MGNRIGHT), where "
       "it needs at least 3.28 centimetres (1860 twips).)"},
      {"a left margin below 0",
       {"", 0, 0, 2},
       1,
       0,
       0,
       -1000,
       1,
       "the record is refused (Invalid input. The left margin (MGNLEFT) is -1 inches: a margin "
       "cannot be below 0.)"},
      {"a user paper without its file",
       {" ", 0, 1, 5},
       0,
       8500,
       11000,
       750,
       1,
       "RPTFILE \"\" is refused (Invalid Input. Report File Name cannot be blank: a "
       "specification on a user-defined paper (PAGESIZE 5) prints with the layout file it "
       "names.)"},
      {"a user layout without its file",
       {"", 1, 0, 0},
       0,
       0,
       0,
       750,
       1,
       "RPTFILE \"\" is refused (Invalid Input. Report File Name cannot be blank.)"},
      {"a file without the switch", {"", 0, 0, 2}, 0, 0, 0, 750, 1, ""},
  };
  // A file name pattern that is no plain file name, the page sound.
  {
    // Only FILENAME is at fault here (a '/' inside it); the page keeps its defaults with the unit
    // set, and the line names the field instead of "the record".
    SetReport r;
    r.reportId = "MYSPEC";
    r.fileName = "$ORGID/../x";
    setPageUnit(1, &r.page);
    EXPECT_EQ(reportSpecFault("SAMINC", r),
              where +
                  "FILENAME \"$ORGID/../x\" is refused (Invalid input. File name "
                  "\"$ORGID/../x\" is no plain file name: it holds a path separator.)");
  }
  // Two rows show the blank rule: RPTFILE " " is refused and shown as "", and a blank RPTFILE
  // without SWRPTFILE 1 or PAGESIZE 5 is no fault.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SetReport r;
    r.reportId = "MYSPEC";
    r.layout = c.layout;
    // The page takes its paper and orientation from the layout fields, so PAGESIZE 5 makes the
    // page user-defined and the UDHORIZ width applies.
    r.page.paper = c.layout.pageSize;
    r.page.orientation = c.layout.orientation;
    // SWMARGINS picks the words of the fault: "(MGNLEFT, MGNRIGHT)" for own margins, "(default)"
    // otherwise.
    r.page.ownMargins = c.swMargins != 0;
    r.page.userWidth = c.width;
    r.page.userHeight = c.height;
    // Left and right are set equal, and top and bottom are fixed at 750, so only the width and
    // side margins decide the page.
    r.page.left = r.page.right = c.left;
    r.page.top = r.page.bottom = 750;
    // Unit 1 is inches; any other value, here 2, is centimetres, the unit in which the fault
    // quotes its lengths.
    setPageUnit(c.units, &r.page);
    // A row without a fault expects "", never the bare prefix.
    EXPECT_EQ(reportSpecFault("SAMINC", r), c.fault.empty() ? "" : where + c.fault);
  }
}

// A request with every field the parameters read, each holding its own
// name in lower case (numbers where the parameters test them).
std::map<std::string, std::string> Request(const std::string& sortBy) {
  // Each field holds its own name in lower case, so a parameter's value shows which request field
  // it came from, e.g. STATEMENT from "reptdefid".
  std::map<std::string, std::string> r;
  for (const std::string& f : reportParameterFields()) {
    std::string v = f;
    // The cast to unsigned char keeps tolower defined for characters above 127.
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r[f] = v;
  }
  // The switches and SORTBYSEG are set to numbers afterwards because the parameters test them as
  // numbers, not as text.
  r["SORTBY"] = sortBy;
  r["SWSORTCODE"] = "0";
  r["SWCONSOL"] = "0";
  r["SWCOYGRP"] = "0";
  r["SORTBYSEG"] = "000001";
  return r;
}

// Lets rows look parameters up by name; should a name repeat, the later value wins.
std::map<std::string, std::string> AsMap(const VariableRules& p) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : p) m[k] = v;
  return m;
}

TEST(ReportParameters, OrderAndCount) {
  VariableRules p;
  std::string why;
  ASSERT_TRUE(reportParameters(Request("0"), true, &p, &why)) << why;
  // 19 leading names, SEG1DESC and SEG2DESC among them, then ten per block of DESC, FROM, TO and
  // SWCON: 17 + 4 × 10 = 57.
  ASSERT_EQ(p.size(), 57u);
  const char* const kHead[] = {"SEQNO",     "STATEMENT", "FISCYR",   "FISCPER",    "PRESCURR",
                               "RPTTYPE",   "SWCONSOL",  "SORTBY",   "ACCTFROM",   "ACCTTO",
                               "COYGROUP",  "COYFROM",   "COYTO",    "SWTRNSLATE", "SWSORTCODE",
                               "GROUPFROM", "GROUPTO",   "SEG1DESC", "SEG2DESC"};
  for (size_t i = 0; i < std::size(kHead); ++i) EXPECT_EQ(p[i].first, kHead[i]) << i;
  EXPECT_EQ(p[26].first, "SEG10DESC");
  EXPECT_EQ(p[27].first, "SEG1FROM");
  EXPECT_EQ(p[37].first, "SEG1TO");
  EXPECT_EQ(p[47].first, "SEG1SWCON");
  EXPECT_EQ(p[56].first, "SEG10SWCON");
  // STATEMENT comes from REPTDEFID and PRESCURR from CURNCODE, not from fields of the same names.
  EXPECT_EQ(p[1].second, "reptdefid");
  EXPECT_EQ(p[4].second, "curncode");
  // SORTBY outside 0 to 3: no SORTBY at all, 56 calls.
  ASSERT_TRUE(reportParameters(Request("5"), true, &p, &why));
  // With SORTBY 5 that pair is left out, so each later parameter moves up one: ACCTFROM is at 7
  // instead of 8.
  EXPECT_EQ(p.size(), 56u);
  EXPECT_EQ(AsMap(p).count("SORTBY"), 0u);
  EXPECT_EQ(p[7].first, "ACCTFROM");
}

// Each row names only the parameters it checks. A six-digit SORTBYSEG picks its segment ("000010"
// to seg10desc); "4" falls back to segment 1. A single currency company gets an empty PRESCURR.
// SWTRNSLATE is "-1" unless companies are sorted without consolidation.
TEST(ReportParameters, Cases) {
  struct Case {
    const char* name;
    const char* sortBy;
    std::map<std::string, std::string> set;  // request fields changed
    bool multicurrency;
    std::map<std::string, std::string> want;  // parameters expected
  } const kCases[] = {
      {"account range",
       "0",
       {},
       true,
       {{"SORTBY", "Account No."},
        {"ACCTFROM", "acctfrom"},
        {"ACCTTO", "acctto"},
        {"PRESCURR", "curncode"},
        {"SWTRNSLATE", "-1"},
        {"COYGROUP", ""}}},
      {"single currency", "0", {}, false, {{"PRESCURR", ""}}},
      {"segment 4",
       "1",
       {{"SORTBYSEG", "000004"}},
       true,
       {{"SORTBY", "seg4desc"}, {"ACCTFROM", ""}, {"ACCTTO", ""}}},
      {"segment 10", "1", {{"SORTBYSEG", "000010"}}, true, {{"SORTBY", "seg10desc"}}},
      {"junk segment", "1", {{"SORTBYSEG", "4"}}, true, {{"SORTBY", "seg1desc"}}},
      {"account group", "2", {}, true, {{"SORTBY", "Account Group"}, {"GROUPFROM", "groupfrom"}}},
      {"sorted group",
       "2",
       {{"SWSORTCODE", "1"}},
       true,
       {{"SORTBY", "Account Sorted Group"}, {"GROUPFROM", "grpsortfr"}, {"GROUPTO", "grpsortto"}}},
      {"company range",
       "3",
       {},
       true,
       {{"SORTBY", "Company"},
        {"COYGROUP", ""},
        {"COYFROM", "coyfrom"},
        {"COYTO", "coyto"},
        {"SWTRNSLATE", "swtrnslate"}}},
      {"company group",
       "3",
       {{"SWCOYGRP", "1"}},
       true,
       {{"COYGROUP", "coygroup"}, {"COYFROM", ""}, {"COYTO", ""}}},
      {"consolidated", "3", {{"SWCONSOL", "1"}}, true, {{"SWTRNSLATE", "-1"}}},
      {"no sort", "5", {}, true, {{"ACCTFROM", ""}, {"COYFROM", ""}, {"SWTRNSLATE", "-1"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> r = Request(c.sortBy);
    // The row's changes are applied after Request, so they replace its defaults, e.g. SWSORTCODE
    // "1".
    for (const auto& [k, v] : c.set) r[k] = v;
    VariableRules p;
    std::string why;
    ASSERT_TRUE(reportParameters(r, c.multicurrency, &p, &why)) << why;
    const auto got = AsMap(p);
    for (const auto& [k, v] : c.want) {
      // ASSERT stops the row before at() would throw on a missing name.
      ASSERT_TRUE(got.count(k)) << k;
      EXPECT_EQ(got.at(k), v) << k;
    }
  }
}

TEST(ReportParameters, AMissingFieldIsNamed) {
  auto r = Request("0");
  // Any field of reportParameterFields would do; the refusal must name the one removed.
  r.erase("SEG7TO");
  VariableRules p;
  std::string why;
  EXPECT_FALSE(reportParameters(r, true, &p, &why));
  EXPECT_NE(why.find("SEG7TO"), std::string::npos);
}

// FORMAT n gives report number n + 1; FORMAT 2 and 3 share ".XLS".
TEST(ReportFormat, Table) {
  struct Case {
    int format;
    int number;
    const char* ext;
  } const kCases[] = {
      {0, 1, ".PDF"}, {1, 2, ".RTF"}, {2, 3, ".XLS"}, {3, 4, ".XLS"}, {4, 5, ".XLSX"}};
  for (const Case& c : kCases) {
    int n = 0;
    std::string e;
    ASSERT_TRUE(reportFormat(c.format, &n, &e));
    EXPECT_EQ(n, c.number);
    EXPECT_EQ(e, c.ext);
  }
  int n = 0;
  std::string e;
  // The range is 0 to 4, so one past each end is refused.
  EXPECT_FALSE(reportFormat(5, &n, &e));
  EXPECT_FALSE(reportFormat(-1, &n, &e));
}

// The layout and page stay at their defaults; planSetFiles reads only the id and the file name
// pattern.
SetReport Report(const char* id, const char* fileName) {
  SetReport r;
  r.reportId = id;
  r.fileName = fileName;
  return r;
}

TEST(PlanSetFiles, Cases) {
  SetSettings folderPdf;
  folderPdf.groupId = "MONTHEND";
  folderPdf.delMethod = 3;
  folderPdf.format = 0;
  folderPdf.single = 1;
  folderPdf.fileName = kDefaultFileName;
  folderPdf.printDir = "/srv/out/$ORGID";
  SetSettings mailXlsx = folderPdf;
  mailXlsx.delMethod = 4;
  mailXlsx.format = 4;
  mailXlsx.single = 0;
  mailXlsx.printDir = "";
  SetSettings mailRtfSingle = mailXlsx;  // SWSINGLE 1 but no PDF: one file each
  mailRtfSingle.format = 1;
  mailRtfSingle.single = 1;
  SetSettings escape = folderPdf;
  escape.fileName = "../escape";
  SetSettings relative = folderPdf;
  relative.printDir = "reports";
  SetSettings blankDir = folderPdf;
  blankDir.printDir = " ";
  SetSettings printer = folderPdf;
  printer.delMethod = 1;
  printer.printDir = "relative is no matter";

  // An empty pattern takes the set's kDefaultFileName, giving "SAMINC_BSCYPY_2025_12";
  // "$REPORT_$PERIOD" gives "ISCYPY_12".
  const std::vector<SetReport> two = {Report("BSCYPY", ""), Report("ISCYPY", "$REPORT_$PERIOD")};
  const std::vector<SetReport> same = {Report("BSCYPY", "Month $YEAR"),
                                       Report("ISCYPY", "Month $YEAR")};
  // The ';' is kept as an ordinary character; the pattern is refused for what it holds, like any
  // other name in this table.
  const std::vector<SetReport> sneaky = {Report("BSCYPY", "x;touch T/pwned")};
  struct Case {
    const char* name;
    const SetSettings* set;
    const std::vector<SetReport>* reports;
    const char* folder;  // nullptr: refused
    const char* setFile;
    std::vector<std::string> files;
  } const kCases[] = {
      {"merged into a folder",
       &folderPdf,
       &two,
       "/srv/out/SAMINC",
       "SAMINC_MONTHEND_2025_12.pdf",
       {"00000001.PDF", "00000002.PDF"}},
      {"mailed one file each",
       &mailXlsx,
       &two,
       "",
       "",
       {"SAMINC_BSCYPY_2025_12.XLSX", "ISCYPY_12.XLSX"}},
      {"single without PDF",
       &mailRtfSingle,
       &two,
       "",
       "",
       {"SAMINC_BSCYPY_2025_12.RTF", "ISCYPY_12.RTF"}},
      {"equal names", &mailXlsx, &same, nullptr, "", {}},
      {"escape", &escape, &two, nullptr, "", {}},
      {"relative folder", &relative, &two, nullptr, "", {}},
      {"blank folder", &blankDir, &two, nullptr, "", {}},
      {"printer", &printer, &two, "", "", {}},
      {"a semicolon is only a character", &mailXlsx, &sneaky, nullptr, "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FilePlan plan;
    std::string why;
    // Company, fiscal year and period fill $ORGID, $YEAR and $PERIOD, so "/srv/out/$ORGID" becomes
    // "/srv/out/SAMINC".
    const bool ok = planSetFiles(*c.set, *c.reports, "SAMINC", "2025", "12", &plan, &why);
    ASSERT_EQ(ok, c.folder != nullptr) << why;
    // A refused plan is checked only for the refusal; its contents are not read.
    if (!ok) continue;
    EXPECT_EQ(plan.folder.string(), c.folder);
    EXPECT_EQ(plan.setFile, c.setFile);
    EXPECT_EQ(plan.reportFiles, c.files);
  }
  // The refusal of equal names names both reports.
  FilePlan plan;
  std::string why;
  // Both patterns give "Month 2025.XLSX", and the refusal names both reports and that name.
  ASSERT_FALSE(planSetFiles(mailXlsx, same, "SAMINC", "2025", "12", &plan, &why));
  EXPECT_NE(why.find("BSCYPY and ISCYPY"), std::string::npos) << why;
  EXPECT_NE(why.find("Month 2025.XLSX"), std::string::npos) << why;
  // A blank folder is no folder (the set view names it first, in a run).
  ASSERT_FALSE(planSetFiles(blankDir, two, "SAMINC", "2025", "12", &plan, &why));
  EXPECT_EQ(why,
            "Report set MONTHEND: destination folder \" \" is not absolute (it must start with "
            "'/')");
}

// SWSENDER 0 takes the first address, 1 the second, each falling back to the company's when blank;
// 2 always takes the company's; 3 is refused.
TEST(ChooseSender, Cases) {
  struct Case {
    int sw;
    const char* e1;
    const char* e2;
    bool ok;
    const char* want;
  } const kCases[] = {
      {0, "ann@x.com", "ann2@x.com", true, "ann@x.com"},  {0, "", "ann2@x.com", true, "co@x.com"},
      {1, "ann@x.com", "ann2@x.com", true, "ann2@x.com"}, {1, "ann@x.com", "", true, "co@x.com"},
      {2, "ann@x.com", "ann2@x.com", true, "co@x.com"},   {3, "ann@x.com", "ann2@x.com", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sw);
    // Starting from "stale" shows `from` is overwritten on every path, a refusal leaving it empty.
    std::string from = "stale";
    EXPECT_EQ(chooseSender(c.sw, c.e1, c.e2, "co@x.com", &from), c.ok);
    EXPECT_EQ(from, c.want);
  }
}

}  // namespace
}  // namespace runner
