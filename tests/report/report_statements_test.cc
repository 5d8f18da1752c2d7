// The report engine over statements the generator made on the sample
// installation (statements_fixture.h: written, activated and generated with
// klvadmin, as a user does): a balance sheet consolidated over the sample
// companies printed to PDF and read back with pdftotext against the lines
// stored in the company's database, and a run without report lines told
// apart from a run that does not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "statements_fixture.h"
#include "tests/support/compact_sql.h"

namespace {

using klvtest::RunProgram;
using namespace klvtest::statements;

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

}  // namespace
