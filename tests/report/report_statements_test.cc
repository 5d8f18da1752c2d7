// The report engine over statements the generator made on the sample
// installation (written, activated and generated with klvadmin, as a user
// does): a balance sheet consolidated over the sample companies printed to
// PDF and read back with pdftotext against the lines stored in the
// company's database, the chart of the trailing-twelve-periods income
// statement in the document the writers print, and the chart of the
// twelve-period income statement with its graph in the XLSX (a chart of
// the workbook, read with openpyxl) and the RTF (a PNG picture, decoded).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/report/chart.h"
#include "host/report/document.h"
#include "host/runs.h"
#include "report_fixture.h"
#include "tests/support/compact_sql.h"
#include "xls_records.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using host::report::Document;
using klvtest::RunProgram;

constexpr char kPassword[] = "statements-adm1n";

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The tab-separated rows of an SQL query on database file `db`.
std::vector<std::vector<std::string>> Query(const std::string& db, const std::string& sql) {
  std::string out;
  EXPECT_EQ(RunProgram({"sqlite3", "-readonly", "-separator", "\t", db, sql}, &out), 0) << sql;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// A printed amount as a number: "-1,234" -> -1234, "(3)" -> -3, "12-" ->
// -12, "24%" -> 24. False for a word that is no amount.
bool ParseAmount(std::string t, double* v) {
  bool negative = false;
  if (t.size() > 2 && t.front() == '(' && t.back() == ')') {
    negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && t.back() == '%') t.pop_back();
  if (t.size() > 1 && t.back() == '-') {
    negative = true;
    t.pop_back();
  }
  if (t.size() > 1 && t.front() == '-') {
    negative = !negative;
    t = t.substr(1);
  }
  std::string digits;
  for (char c : t) {
    if (c == ',') continue;
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    digits += c;
  }
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) return false;
  *v = std::strtod(digits.c_str(), nullptr) * (negative ? -1 : 1);
  return true;
}

// A stored amount (thousandths) as printed: reversed when asked, divided
// by 10^scale and rounded half away from zero to `decimals`.
double Printed(long long thousandths, bool reverse, int scale, int decimals) {
  if (reverse) thousandths = -thousandths;
  long long divisor = 1;
  for (int i = 0; i < 3 + scale - decimals; ++i) divisor *= 10;
  long long q = thousandths / divisor;
  const long long r = thousandths % divisor;
  if (2 * std::llabs(r) >= divisor) q += thousandths < 0 ? -1 : 1;
  return static_cast<double>(q) / std::pow(10.0, decimals);
}

// One printed line of pdftotext -layout: its words before the amounts, and
// the amounts.
struct PrintedLine {
  std::string text;
  std::vector<double> amounts;
};

std::vector<PrintedLine> PrintedLines(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(RunProgram({"pdftotext", "-layout", pdf, "-"}, &out), 0);
  std::vector<PrintedLine> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> words;
    std::istringstream w(line);
    std::string word;
    while (w >> word) words.push_back(word);
    PrintedLine p;
    size_t text = words.size();
    while (text > 0) {
      double v = 0;
      if (!ParseAmount(words[text - 1], &v)) break;
      p.amounts.insert(p.amounts.begin(), v);
      --text;
    }
    for (size_t i = 0; i < text; ++i) p.text += (i ? " " : "") + words[i];
    if (!p.text.empty() || !p.amounts.empty()) lines.push_back(p);
  }
  return lines;
}

// An installation with the sample companies, each activated, and the
// company group SAMGRP of the three in SAMINC; klvadmin runs against it.
// It is written once per suite (a scratch installation: its password
// hashes at the lowest cost) and each test works on a copy of its own.
class SampleStatements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "klv-statements-base-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : "";
    baseSaid_ = "no folder for the installation";
    if (base_.empty()) return;
    ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
    ::setenv("KLV_TEST_INSTALLATION", "1", 1);
    const std::string data = base_ + "/data";
    auto admin = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {Klvadmin(), "--data", data});
      return RunProgram(args, &baseSaid_) == 0;
    };
    std::vector<std::string> group = {"view", "SAMINC",         "QX0010",           "init",
                                      "put",  "GROUPID=SAMGRP", "DESC=Sample group"};
    for (const char* org : {"SAMINC", "SAMLTD", "SAMEUR"}) {
      for (const std::string& w :
           {std::string("detail"), std::string("new"), std::string("detail"), std::string("put"),
            std::string("ORGID=") + org, std::string("RATETYPE=SP"), std::string("detail"),
            std::string("insert")})
        group.push_back(w);
    }
    group.push_back("insert");
    baseReady_ = admin({"init"}) && admin({"sample"}) && admin({"activate", "SAMINC"}) &&
                 admin({"activate", "SAMLTD"}) && admin({"activate", "SAMEUR"}) && admin(group);
    ::unsetenv("KLV_ADMIN_PASSWORD");
    ::unsetenv("KLV_TEST_INSTALLATION");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  static std::string Klvadmin() { return std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin"; }

  void SetUp() override {
    ASSERT_TRUE(baseReady_) << baseSaid_;
    std::string tmpl = (fs::temp_directory_path() / "klv-statements-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    data_ = dir_ + "/data";
    klvadmin_ = Klvadmin();
    fs::copy(base_ + "/data", data_, fs::copy_options::recursive);
    ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
  }
  void TearDown() override {
    ::unsetenv("KLV_ADMIN_PASSWORD");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {klvadmin_, "--data", data_});
    return RunProgram(args, &said_);
  }

  // Generates through QX0900 in SAMINC for period 12 of 2025 with `puts`
  // after the report specification; answers the run number.
  std::string Generate(const std::string& spec, const std::vector<std::string>& puts) {
    // A closed year of the samples, whatever the day the test runs.
    std::vector<std::string> args = {"view", "SAMINC",      "QX0900",    "put", "REPTDEFID=" + spec,
                                     "put",  "FISCYR=2025", "FISCPER=12"};
    for (const std::string& p : puts) args.push_back(p);
    for (const char* w : {"process", "get", "SEQNO"}) args.push_back(w);
    EXPECT_EQ(Admin(args), 0) << said_;
    const size_t at = said_.find("SEQNO=");
    if (at == std::string::npos) return "";
    return Trim(said_.substr(at + 6, said_.find('\n', at) - at - 6));
  }

  std::string dir_, data_, klvadmin_, said_;
  static inline std::string base_, baseSaid_;
  static inline bool baseReady_ = false;
};

// A balance sheet consolidated over SAMINC, SAMLTD and SAMEUR: each company
// writes every heading of the row set, and the printed statement shows
// each once per section, in its row's place; every amount line shows the
// stored amounts of its line, or its group's totals when the lines of its
// group (each company's) print as one.
TEST_F(SampleStatements, ConsolidatedBalanceSheetPrintsEachHeadingOnceWithTheStoredAmounts) {
  const std::string run = Generate("BSCYPY", {"SORTBY=3", "SWCOYGRP=1", "COYGROUP=SAMGRP"});
  ASSERT_FALSE(run.empty()) << said_;
  const std::string pdf = dir_ + "/bs.pdf";
  ASSERT_EQ(Admin({"print", "SAMINC", run, "--out", pdf}), 0) << said_;

  const std::string db = data_ + "/SAMINC.db";
  const std::string where = " WHERE SEQNO = " + run;
  const auto head = Query(
      db, "SELECT " + klvtest::CompactField("ROUNDING", "0") + " FROM klv_compact_QXHEAD" + where);
  ASSERT_EQ(head.size(), 1u) << "one section";
  const int rounding = std::atoi(head[0][0].c_str());
  std::vector<std::string> letters;
  std::string widths;
  for (char l = 'A'; l <= 'E'; ++l)
    widths +=
        std::string(l == 'A' ? "" : ", ") + klvtest::CompactField(std::string("WDTH") + l, "0");
  for (const auto& r : Query(db, "SELECT " + widths + " FROM klv_compact_QXHEAD" + where))
    for (size_t i = 0; i < r.size(); ++i)
      if (std::atoi(r[i].c_str()) > 0)
        letters.push_back(std::string(1, static_cast<char>('A' + i)));
  ASSERT_EQ(letters.size(), 4u);
  std::string groupTotals = "GROUPBY";
  for (char l = 'A'; l <= 'D'; ++l)
    groupTotals += ", " + klvtest::CompactField(std::string("GRPTTL") + l, "0");
  std::map<std::string, std::vector<long long>> totals;
  for (const auto& r : Query(db, "SELECT " + groupTotals + " FROM klv_compact_QXTTLS" + where))
    for (size_t i = 1; i < r.size(); ++i) totals[r[0]].push_back(std::atoll(r[i].c_str()));

  // What the statement shows, line by line, from the stored lines in key
  // order: a row's text once, a group once with its totals.
  std::string columns = "SECTNO, ROWSEQ, ORGID, " + klvtest::CompactField("RECTYPE", "0");
  for (const char* text : {"GROUPBY", "TITLELFT", "TITLECEN", "TITLERGT", "GROUPDESC", "ACCTDESC"})
    columns += ", " + klvtest::CompactField(text, "''");
  for (const char* number : {"CURREVSIGN", "PERREVSIGN", "PERDECIMAL"})
    columns += ", " + klvtest::CompactField(number, "0");
  for (const std::string& l : letters)
    columns += ", " + klvtest::CompactField("COL" + l, "0") + ", " +
               klvtest::CompactField("COLTYPE" + l, "0") + ", " +
               klvtest::CompactField("COLDEC" + l, "0");
  const auto stored = Query(db, "SELECT " + columns + " FROM klv_compact_QXLINE" + where + " AND " +
                                    klvtest::CompactField("SUPRESS", "0") +
                                    " = 0 ORDER BY SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID");
  std::vector<PrintedLine> expected;
  std::map<std::string, int> headings;  // text -> times written
  std::set<std::string> rowsSeen, groupsSeen, companies;
  for (const auto& r : stored) {
    companies.insert(r[2]);
    if (r[3] == "2") {
      std::string text;
      for (int i = 5; i <= 8; ++i)
        if (!Trim(r[static_cast<size_t>(i)]).empty()) text = Trim(r[static_cast<size_t>(i)]);
      ++headings[text];
      if (rowsSeen.insert(r[0] + "/" + r[1]).second) expected.push_back({text, {}});
      continue;
    }
    const auto total = totals.find(r[4]);
    if (total != totals.end() && !groupsSeen.insert(r[4]).second) continue;
    PrintedLine p;
    p.text = Trim(r[8]).empty() ? Trim(r[9]) : Trim(r[8]);
    for (size_t i = 0; i < letters.size(); ++i) {
      const size_t at = 13 + 3 * i;
      const long long amount = total != totals.end() ? total->second[i] : std::atoll(r[at].c_str());
      if (r[at + 1] == "1")  // a percentage: its own decimals, never scaled
        p.amounts.push_back(Printed(amount, r[11] == "1", 0, std::atoi(r[12].c_str())));
      else
        p.amounts.push_back(Printed(amount, r[10] == "1", rounding / 2 * 3,
                                    rounding % 2 == 1 ? 0 : std::atoi(r[at + 2].c_str())));
    }
    expected.push_back(p);
  }
  EXPECT_EQ(companies, (std::set<std::string>{"SAMEUR", "SAMINC", "SAMLTD"}));
  // Every heading was written once per company.
  for (const char* h : {"Current Assets", "Non-Current Assets", "Current Liabilities"})
    EXPECT_EQ(headings[h], 3) << h;

  const std::vector<PrintedLine> printed = PrintedLines(pdf);
  // Each heading prints once.
  for (const auto& [text, written] : headings) {
    int times = 0;
    for (const PrintedLine& p : printed) times += p.text == text && p.amounts.empty();
    EXPECT_EQ(times, 1) << text;
  }
  // The expected lines print in their order, each with its amounts.
  size_t at = 0;
  for (const PrintedLine& e : expected) {
    SCOPED_TRACE(e.text);
    while (at < printed.size() && printed[at].text != e.text) ++at;
    ASSERT_LT(at, printed.size()) << "not printed, or out of order";
    ASSERT_EQ(printed[at].amounts.size(), e.amounts.size());
    for (size_t i = 0; i < e.amounts.size(); ++i)
      EXPECT_NEAR(printed[at].amounts[i], e.amounts[i], 1e-9) << "column " << letters[i];
    ++at;
  }
}

// A run the generator made without a report line (a consolidation over a
// company group without members) is refused as a run without report
// lines, not as a run that does not exist; a run number no run has is.
TEST_F(SampleStatements, ARunWithoutReportLinesIsNoMissingRun) {
  ASSERT_EQ(Admin({"view", "SAMINC", "QX0010", "init", "put", "GROUPID=NOBODY", "DESC=No members",
                   "insert"}),
            0)
      << said_;
  const std::string run = Generate("BSCYPY", {"SORTBY=3", "SWCOYGRP=1", "COYGROUP=NOBODY"});
  ASSERT_FALSE(run.empty()) << said_;
  const struct {
    std::string run, line;
  } cases[] = {
      {run, "klvadmin: print: run " + run +
                " of company SAMINC has no report lines: there is nothing to print\n"},
      {"99999", "klvadmin: print: run 99999 does not exist in company SAMINC\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    const std::string pdf = dir_ + "/empty.pdf";
    std::string said;
    EXPECT_EQ(RunProgram({"sh", "-c", "\"$0\" --data \"$1\" print SAMINC \"$2\" --out \"$3\" 2>&1",
                          klvadmin_, data_, c.run, pdf},
                         &said),
              1);
    EXPECT_EQ(said, c.line);
    EXPECT_FALSE(fs::exists(pdf));
  }
}

// The trailing-twelve-periods income statement with its graph: the chart
// plots twelve points a line, the periods, and not their total, which
// prints beside them on the statement.
TEST_F(SampleStatements, TrailingTwelvePeriodsChartPlotsThePeriodsWithoutTheirTotal) {
  const std::string run = Generate("ISTTPG", {});
  ASSERT_FALSE(run.empty()) << said_;
  const auto spec =
      Query(data_ + "/SAMINC.db",
            "SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = 'ISTTPG' AND SWRPTFILE = 1");
  ASSERT_EQ(spec.size(), 1u);

  host::HostSession session;
  ASSERT_EQ(session.initialise(data_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(session.signOn("ADMIN", kPassword, "SAMINC"), 0);
  host::report::Layout layout;
  std::string why;
  ASSERT_EQ(host::report::loadLayout("QXLTRL01[" + Trim(spec[0][0]) + "]", data_, &layout, &why), 0)
      << why;
  ASSERT_EQ(layout.chart, host::report::ChartKind::kLines);
  // The specification comes from the STATEMENT parameter (as runklv passes
  // it) or from the request kept with the run (klvadmin print passes only
  // the run number).
  host::RunRecord record;
  ASSERT_EQ(host::runRecordRead(session.companyLink(), std::stoll(run), &record), 0);
  ASSERT_EQ(record.value("REPTDEFID"), "ISTTPG");
  const struct {
    const char* what;
    std::map<std::string, std::string> parameters;
    std::map<std::string, std::string> request;
  } cases[] = {{"the STATEMENT parameter", {{"SEQNO", run}, {"STATEMENT", "ISTTPG"}}, {}},
               {"the run's stored request",
                {{"SEQNO", run}},
                {record.request.begin(), record.request.end()}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host::report::PrintContext ctx;
    ctx.user = "ADMIN";
    ctx.parameters = c.parameters;
    ctx.request = c.request;
    Document doc;
    ASSERT_EQ(host::report::buildRunDocument(session, run, layout, ctx, &doc, &why), 0) << why;
    ASSERT_EQ(doc.sections.size(), 1u);
    const host::report::Section& s = doc.sections[0];
    ASSERT_EQ(s.columns.size(), 13u) << "twelve periods and their total print";
    const host::report::Chart& chart = s.chart;
    const std::vector<int> periods = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(chart.columns, periods);
    EXPECT_EQ(chart.categories.size(), 12u);
    ASSERT_FALSE(chart.series.empty());
    for (const host::report::ChartSeries& series : chart.series) {
      SCOPED_TRACE(series.label);
      ASSERT_EQ(series.values.size(), 12u);
      // The points are the line's printed period amounts; its total prints
      // in column M and is no point.
      const host::report::Line* line = nullptr;
      for (const host::report::Line& l : s.body)
        if (l.charted && !l.cells.empty() && l.cells[0].text == series.label) line = &l;
      ASSERT_NE(line, nullptr);
      std::map<int, double> cells;
      for (const host::report::Cell& c : line->cells)
        if (c.numeric) cells[c.column] = std::strtod(c.value.c_str(), nullptr);
      ASSERT_EQ(cells.size(), 13u);
      for (int c = 1; c <= 12; ++c) EXPECT_EQ(series.values[static_cast<size_t>(c - 1)], cells[c]);
      double sum = 0;
      for (double v : series.values) sum += v;
      if (sum != 0) {
        EXPECT_NEAR(cells[13], sum, 12.0) << "column M is the periods' total";
      }
    }
  }
}

}  // namespace

// --- the chart in every format -------------------------------------------------------

// The chart of ISP12G's XLSX as openpyxl reads it: one line per chart
// ("chart KIND"), its value axis ("axis MIN MAX STEP"), and per series the
// text of the cell naming it and the values of the cells it plots
// ("series NAME|V1|V2..."), with its categories' cell texts ("categories
// T1|T2...").
constexpr char kXlsxChart[] = R"(
import re, sys, openpyxl
from openpyxl.utils.cell import range_boundaries
wb = openpyxl.load_workbook(sys.argv[1])
def cells(formula):
    out = []
    for part in formula.strip('()').split(','):
        m = re.match(r"^'?(.*?)'?!(.*)$", part)
        ws = wb[m.group(1).replace("''", "'")]
        c0, r0, c1, r1 = range_boundaries(m.group(2).replace('$', ''))
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                out.append(ws.cell(row=r, column=c).value)
    return out
def text(v):
    return '' if v is None else str(v).strip()
for ws in wb.worksheets:
    for ch in ws._charts:
        print('chart', ch.tagname)
        y = ch.y_axis
        print('axis', y.scaling.min, y.scaling.max, y.majorUnit)
        for s in ch.series:
            if s.cat is not None:
                ref = s.cat.strRef or s.cat.numRef
                print('categories ' + '|'.join(text(v) for v in cells(ref.f)))
            name = text(cells(s.tx.strRef.f)[0]) if s.tx is not None and s.tx.strRef is not None else ''
            print('series ' + '|'.join([name] + [repr(v) for v in cells(s.val.numRef.f)]))
)";

// The pictures of an RTF: per \pict group its \picw, \pich, \picwgoal and
// \pichgoal, then the PNG its hex holds, decoded (each chunk's CRC, IHDR
// first, IEND last, the pixels inflated and unfiltered): "picture KIND
// PICW PICH WGOAL HGOAL PNGW PNGH ROWS BARS" with ROWS the share of pixel
// rows that are not all white and BARS the pixels of the first series'
// blue; "bad WHY" for a picture that is no sound PNG.
constexpr char kRtfPictures[] = R"(
import re, struct, sys, zlib
rtf = open(sys.argv[1], encoding='latin-1').read()
def decode(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return 'signature'
    at, chunks = 8, []
    while at < len(data):
        n, = struct.unpack('>I', data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if zlib.crc32(tag + body) != struct.unpack('>I', data[at + 8 + n:at + 12 + n])[0]:
            return 'crc'
        chunks.append((tag, body))
        at += 12 + n
    if chunks[0][0] != b'IHDR' or chunks[-1][0] != b'IEND':
        return 'chunks'
    w, h, depth, colour = struct.unpack('>IIBB', chunks[0][1][:10])
    if depth != 8 or colour not in (2, 6):
        return 'colour type %d/%d' % (depth, colour)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b''.join(b for t, b in chunks if t == b'IDAT'))
    stride = w * bpp
    if len(raw) != h * (stride + 1):
        return 'size'
    prev, rows, bars = bytearray(stride), 0, 0
    for r in range(h):
        f = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            return 'filter'
        rgb = bytes(line[i + k] for i in range(0, stride, bpp) for k in range(3))
        rows += rgb.count(255) != len(rgb)
        bars += sum(1 for i in range(0, len(rgb), 3) if rgb[i + 2] - rgb[i] > 80 and rgb[i + 2] - rgb[i + 1] > 40)
        prev = line
    return (w, h, rows / h, bars)
for m in re.finditer(r'\{\\pict((?:\\[a-z]+-?\d*)+)\s*([0-9a-fA-F\s]*)\}', rtf):
    words = dict((w.group(1), w.group(2)) for w in re.finditer(r'\\([a-z]+)(-?\d*)', m.group(1)))
    got = decode(bytes.fromhex(re.sub(r'\s', '', m.group(2))))
    if isinstance(got, str):
        print('bad', got)
        continue
    print('picture', 'png' if 'pngblip' in words else 'other', words.get('picw'),
          words.get('pich'), words.get('picwgoal'), words.get('pichgoal'), got[0], got[1],
          '%.3f' % got[2], got[3])
)";

// Both graph specifications exported as XLS, laid out and data only, hold
// their chart as a picture: one PNG in the workbook's drawing group, the
// very PNG their RTF prints, and one picture shape on the sheet.
TEST_F(SampleStatements, XlsOfTheGraphSpecificationsHoldsTheRtfsChartPicture) {
  for (const char* id : {"ISP12G", "ISTTPG"}) {
    SCOPED_TRACE(id);
    const std::string run = Generate(id, {});
    ASSERT_FALSE(run.empty()) << said_;
    const auto spec =
        Query(data_ + "/SAMINC.db", std::string("SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = '") +
                                        id + "' AND SWRPTFILE = 1");
    ASSERT_EQ(spec.size(), 1u);
    const std::string layout = "QXLTRL01[" + Trim(spec[0][0]) + "]";
    const auto print = [&](const std::string& format, const std::string& file) {
      return Admin({"print", "SAMINC", run, "--layout", layout, "--format", format, "--out", file});
    };
    const std::string rtf = dir_ + "/graph.rtf";
    ASSERT_EQ(print("rtf", rtf), 0) << said_;
    std::ostringstream text;
    text << std::ifstream(rtf, std::ios::binary).rdbuf();
    const std::string picture = klvtest::RtfPicturePng(text.str());
    ASSERT_FALSE(picture.empty()) << "the RTF's picture";
    for (const char* format : {"xls", "xls-data"}) {
      SCOPED_TRACE(format);
      const std::string xls = dir_ + "/graph.xls";
      ASSERT_EQ(print(format, xls), 0) << said_;
      const klvtest::XlsFacts f = klvtest::ReadXlsRecords(xls);
      ASSERT_TRUE(f.Of("bad").empty()) << f.Of("bad")[0];
      EXPECT_EQ(f.Of("group"), std::vector<std::string>{"1 2 1"});
      ASSERT_EQ(f.Of("picture").size(), 1u);
      EXPECT_EQ(f.Of("picture")[0].substr(0, 4), "0 1 ") << "sheet 0 shows picture 1";
      EXPECT_TRUE(f.png == picture) << "the XLS's PNG is the RTF's";
    }
  }
}

// The income statement of twelve periods with its graph, generated, and
// the chart its document plots (through the layout the specification names).
class GraphStatement : public SampleStatements {
 protected:
  void SetUp() override {
    SampleStatements::SetUp();
    if (HasFatalFailure()) return;
    run_ = Generate("ISP12G", {});
    ASSERT_FALSE(run_.empty()) << said_;
    const auto spec =
        Query(data_ + "/SAMINC.db",
              "SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = 'ISP12G' AND SWRPTFILE = 1");
    ASSERT_EQ(spec.size(), 1u);
    layoutName_ = "QXLTRL01[" + Trim(spec[0][0]) + "]";
    host::HostSession session;
    ASSERT_EQ(session.initialise(data_, "QX", "QX9999", "67A"), 0);
    ASSERT_EQ(session.signOn("ADMIN", kPassword, "SAMINC"), 0);
    host::report::Layout layout;
    std::string why;
    ASSERT_EQ(host::report::loadLayout(layoutName_, data_, &layout, &why), 0) << why;
    ASSERT_EQ(layout.chart, host::report::ChartKind::kBars);
    host::report::PrintContext ctx;
    ctx.user = "ADMIN";
    ctx.parameters = {{"SEQNO", run_}, {"STATEMENT", "ISP12G"}};
    ASSERT_EQ(host::report::buildRunDocument(session, run_, layout, ctx, &doc_, &why), 0) << why;
    ASSERT_EQ(doc_.sections.size(), 1u);
    ASSERT_EQ(doc_.sections[0].chart.columns.size(), 12u);
    ASSERT_GE(doc_.sections[0].chart.series.size(), 2u);
  }

  // Prints the run in `format` into *file.
  void Print(const std::string& format, std::string* file) {
    *file = dir_ + "/isp12g." + format;
    ASSERT_EQ(Admin({"print", "SAMINC", run_, "--layout", layoutName_, "--format", format, "--out",
                     *file}),
              0)
        << said_;
  }

  std::string run_, layoutName_;
  Document doc_;
};

// In the XLSX the chart is a chart of the workbook: one column chart, a
// series per charted line over the cells that hold its plotted amounts,
// named by its description cell, on the chart's round value axis.
TEST_F(GraphStatement, XlsxHoldsANativeChartOverTheSheetsCells) {
  const host::report::Chart& chart = doc_.sections[0].chart;
  std::string xlsx;
  ASSERT_NO_FATAL_FAILURE(Print("xlsx", &xlsx));
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kXlsxChart, xlsx}, &said), 0) << said;
  std::vector<std::string> series, categories;
  std::string kind, axis;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("chart ", 0) == 0) {
      EXPECT_TRUE(kind.empty()) << "one chart";
      kind = line.substr(6);
    }
    if (line.rfind("axis ", 0) == 0) axis = line.substr(5);
    if (line.rfind("series ", 0) == 0) series.push_back(line.substr(7));
    if (line.rfind("categories ", 0) == 0) categories.push_back(line.substr(11));
  }
  EXPECT_EQ(kind, "barChart") << said;
  ASSERT_EQ(series.size(), chart.series.size()) << said;
  for (size_t i = 0; i < series.size(); ++i) {
    std::vector<std::string> parts;
    std::istringstream p(series[i]);
    for (std::string part; std::getline(p, part, '|');) parts.push_back(part);
    SCOPED_TRACE(series[i]);
    ASSERT_EQ(parts.size(), 13u) << "the name and twelve amounts";
    EXPECT_EQ(parts[0], chart.series[i].label);
    for (size_t k = 0; k < 12; ++k)
      EXPECT_EQ(std::strtod(parts[k + 1].c_str(), nullptr), chart.series[i].values[k])
          << "period " << k + 1;
  }
  // The categories are the cells of a heading row over the plotted
  // columns: each the first heading line of its column's heading words.
  ASSERT_EQ(categories.size(), series.size());
  for (const std::string& line : categories) {
    std::vector<std::string> cells;
    std::istringstream p(line);
    for (std::string cell; std::getline(p, cell, '|');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), chart.categories.size()) << line;
    for (size_t k = 0; k < cells.size(); ++k) {
      EXPECT_FALSE(cells[k].empty()) << line;
      EXPECT_EQ(chart.categories[k].rfind(cells[k], 0), 0u) << cells[k] << " of " << line;
    }
  }
  // The value axis takes the chart's round steps.
  const host::report::AxisScale scale = host::report::chartAxis(chart);
  std::istringstream a(axis);
  double lo = 0, hi = 0, step = 0;
  ASSERT_TRUE(a >> lo >> hi >> step) << axis;
  EXPECT_DOUBLE_EQ(lo, scale.lo);
  EXPECT_DOUBLE_EQ(hi, scale.hi);
  EXPECT_DOUBLE_EQ(step, scale.step);
}

// In the RTF the chart page prints the chart as a PNG picture as wide as
// the printable page, of the size it says, with the chart drawn on it.
TEST_F(GraphStatement, RtfPrintsThePictureOfTheChart) {
  std::string rtf, said;
  ASSERT_NO_FATAL_FAILURE(Print("rtf", &rtf));
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kRtfPictures, rtf}, &said), 0) << said;
  std::istringstream pictures(said);
  std::string word, pictureKind;
  int picw = 0, pich = 0, wgoal = 0, hgoal = 0, pngw = 0, pngh = 0, bars = 0;
  double coloured = 0;
  ASSERT_TRUE(pictures >> word >> pictureKind >> picw >> pich >> wgoal >> hgoal >> pngw >> pngh >>
              coloured >> bars)
      << said;
  EXPECT_EQ(word, "picture");
  EXPECT_EQ(pictureKind, "png");
  EXPECT_FALSE(pictures >> word) << "one picture: " << said;
  EXPECT_EQ(picw, pngw);
  EXPECT_EQ(pich, pngh);
  EXPECT_NEAR(wgoal, doc_.printableWidth(), 20);
  EXPECT_GT(hgoal, 20 * 200) << "most of a landscape page";
  EXPECT_GE(pngw, wgoal / 20) << "at least a pixel a point";
  EXPECT_GT(coloured, 0.3) << "the bars, the grid and the texts cross most rows";
  EXPECT_GT(bars, 1000) << "the first series' bars";
}
