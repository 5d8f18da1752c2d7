// The report engine over statements the generator made on the sample
// installation (written, activated and generated with klvadmin, as a user
// does): a balance sheet consolidated over the sample companies printed to
// PDF and read back with pdftotext against the lines stored in the
// company's database, and the chart of the trailing-twelve-periods income
// statement in the document the writers print.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/report/document.h"
#include "host/runs.h"
#include "report_fixture.h"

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
class SampleStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "klv-statements-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    data_ = dir_ + "/data";
    klvadmin_ = std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin";
    ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
    ASSERT_EQ(Admin({"init"}), 0);
    ASSERT_EQ(Admin({"sample"}), 0);
    for (const char* org : {"SAMINC", "SAMLTD", "SAMEUR"}) ASSERT_EQ(Admin({"activate", org}), 0);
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
    ASSERT_EQ(Admin(group), 0) << said_;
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
  const auto head = Query(db, "SELECT ROUNDING FROM QXHEAD" + where);
  ASSERT_EQ(head.size(), 1u) << "one section";
  const int rounding = std::atoi(head[0][0].c_str());
  std::vector<std::string> letters;
  for (const auto& r : Query(db, "SELECT WDTHA, WDTHB, WDTHC, WDTHD, WDTHE FROM QXHEAD" + where))
    for (size_t i = 0; i < r.size(); ++i)
      if (std::atoi(r[i].c_str()) > 0)
        letters.push_back(std::string(1, static_cast<char>('A' + i)));
  ASSERT_EQ(letters.size(), 4u);
  std::map<std::string, std::vector<long long>> totals;
  for (const auto& r :
       Query(db, "SELECT GROUPBY, GRPTTLA, GRPTTLB, GRPTTLC, GRPTTLD FROM QXTTLS" + where))
    for (size_t i = 1; i < r.size(); ++i) totals[r[0]].push_back(std::atoll(r[i].c_str()));

  // What the statement shows, line by line, from the stored lines in key
  // order: a row's text once, a group once with its totals.
  std::string columns =
      "SECTNO, ROWSEQ, ORGID, RECTYPE, GROUPBY, TITLELFT, TITLECEN, TITLERGT, "
      "GROUPDESC, ACCTDESC, CURREVSIGN, PERREVSIGN, PERDECIMAL";
  for (const std::string& l : letters) columns += ", COL" + l + ", COLTYPE" + l + ", COLDEC" + l;
  const auto stored =
      Query(db, "SELECT " + columns + " FROM QXLINE" + where +
                    " AND SUPRESS = 0 ORDER BY SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID");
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
