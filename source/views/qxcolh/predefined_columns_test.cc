// The columns of the predefined column sets: a snapshot of every field
// their lines write, and the checks that each set's columns are what its
// description promises and can be calculated.
#include "predefined_columns.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "calc_line_check.h"
#include "design/column_calc_order.h"
#include "design/column_codes.h"
#include "design/predefined_sets.h"
#include "design/snapshot_testing.h"
#include "host/fiscal_periods.h"
#include "samples/chart.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnName;
using qxdesign::ColumnNumber;
using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;

namespace {

using qxdesign::FieldValue;

std::string Rendered() {
  std::string out;
  for (const PredefinedColumn& c : PredefinedColumns()) {
    out += "[" + std::string(c.set) + " " + c.col + "]\n";
    for (const FieldValue& v : PredefinedColumnFields(c)) {
      out += v.field + " = ";
      out += v.isText ? "\"" + v.text + "\"" : std::to_string(v.number);
      out += "\n";
    }
  }
  return out;
}

TEST(PredefinedColumns, MatchTheirSnapshot) {
  qxdesign::testing::ExpectSnapshot(KLV_SOURCE_DIR "/source/views/qxcolh/testdata",
                                    "predefined_column_lines.txt", Rendered());
}

// The columns of set `id`, in table order.
std::vector<PredefinedColumn> ColumnsOf(const std::string& id) {
  std::vector<PredefinedColumn> out;
  for (const PredefinedColumn& c : PredefinedColumns())
    if (id == c.set) out.push_back(c);
  return out;
}

std::vector<ColumnLine> LinesOf(const std::string& id) {
  std::vector<ColumnLine> out;
  for (const PredefinedColumn& c : ColumnsOf(id)) out.push_back(PredefinedColumnLine(c));
  return out;
}

bool IsAmount(const PredefinedColumn& c) { return c.function != kCalculation; }

TEST(PredefinedColumns, EverySetHasItsColumnsFromAOnWithValidReferences) {
  std::set<std::string> sets;
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) sets.insert(set.id);
  for (const PredefinedColumn& c : PredefinedColumns())
    EXPECT_EQ(sets.count(c.set), 1u) << c.set << " is no predefined set";

  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    const std::vector<ColumnLine> lines = LinesOf(set.id);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
      const ColumnLine& l = lines[i];
      EXPECT_EQ(ColumnNumber(l.colId), static_cast<int>(i) + 1) << l.colId;
      EXPECT_TRUE(l.function == kRawAmounts || l.function == kCalculation) << l.colId;
      EXPECT_FALSE(l.headingsBlank) << l.colId;
      // Every reference names a column of the set.
      for (const std::string& ref : l.refs) {
        const int k = ColumnNumber(ref);
        EXPECT_TRUE(k >= 0 && k <= static_cast<int>(lines.size())) << l.colId << " " << ref;
      }
    }
    // The header's record check passes, and the calculation order holds
    // every column.
    EXPECT_TRUE(CheckCalcLines(lines).empty());
    bool calculations = false;
    for (const ColumnLine& l : lines) calculations |= l.function == kCalculation;
    const CalcOrderResult order = CalcOrder(lines);
    if (!calculations) {
      EXPECT_EQ(order.kind, CalcOrderResult::kNoCalculations);
      continue;
    }
    ASSERT_EQ(order.kind, CalcOrderResult::kOrdered) << order.message;
    std::set<std::string> ordered;
    std::string rest = order.order + ",";
    for (size_t p; (p = rest.find(',')) != std::string::npos; rest.erase(0, p + 1))
      ordered.insert(rest.substr(0, p));
    EXPECT_EQ(ordered.size(), lines.size()) << order.order;
    // A calculation comes after every column it uses.
    for (const ColumnLine& l : lines) {
      if (l.function != kCalculation) continue;
      const size_t self = order.order.find(ColumnName(ColumnNumber(l.colId)));
      for (int i = kRefCol1; i < kRefCount; ++i) {
        const int k = ColumnNumber(l.refs[i]);
        if (k == 0 || i == kRefColFrom || i == kRefColTo) continue;
        EXPECT_LT(order.order.find(ColumnName(k)), self) << order.order;
      }
    }
  }
}

// A column's meaning in short: "CY" actual this year, "PY" actual last
// year, "B1".."B5" budget, "A-B" / "A+B" sums, "C%B" a percentage of a
// column, "%A" of the base row, "A..L" a range.
std::string Meaning(const PredefinedColumn& c) {
  if (IsAmount(c)) {
    if (std::string(c.designator) != "0") return std::string("B") + c.designator;
    return c.yearOffset == 0 ? "CY" : c.yearOffset == -1 ? "PY" : "?";
  }
  switch (c.calcType) {
    case kCalcColumns: return c.operands;
    case kCalcRange: return std::string(c.colFrom) + ".." + c.colTo;
    case kCalcPercent2: return std::string(c.per1) + "%" + c.per2;
    case kCalcPercent1: return std::string("%") + c.per1;
    default: return "?";
  }
}

TEST(PredefinedColumns, VarianceSetsMatchTheirDescriptions) {
  struct Case {
    const char* set;
    std::vector<std::string> meaning;
  };
  const Case cases[] = {
      {"CYPYV", {"CY", "PY", "A-B", "C%B"}},
      {"CYTDPYV", {"CY", "PY", "A-B", "C%B"}},
      {"CYB1V", {"CY", "B1", "A-B", "C%B"}},
      {"CYB2V", {"CY", "B2", "A-B", "C%B"}},
      {"CYB3V", {"CY", "B3", "A-B", "C%B"}},
      {"CYB4V", {"CY", "B4", "A-B", "C%B"}},
      {"CYB5V", {"CY", "B5", "A-B", "C%B"}},
      {"CYB1VB2V", {"CY", "B1", "A-B", "B2", "A-D"}},
      {"YTDPT", {"CY", "%A"}},
      {"NYTD", {"CY", "PY"}},
      {"PQY", {"CY", "CY", "CY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    std::vector<std::string> got;
    for (const PredefinedColumn& col : ColumnsOf(c.set)) got.push_back(Meaning(col));
    EXPECT_EQ(got, c.meaning);
  }
}

// The sets that read net changes say so ("Net", "To Date" of one column
// each); the others read the balance at the end of the report period,
// which a balance sheet needs.
TEST(PredefinedColumns, AmountKindsFollowTheDescriptions) {
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    SCOPED_TRACE(set.id);
    const std::string desc = set.desc;
    const std::string id = set.id;
    const bool net = desc.find("Net") != std::string::npos || id == "CYTDPYV" || id == "TTP" ||
                     id == "RAF12" || id.rfind("SS", 0) == 0;
    for (const PredefinedColumn& c : ColumnsOf(set.id)) {
      if (!IsAmount(c)) continue;
      EXPECT_EQ(c.function, kRawAmounts) << c.col;
      EXPECT_EQ(host::periodCodeKind(c.periodCode),
                net ? host::AmountKind::kNetChange : host::AmountKind::kBalance)
          << c.col;
    }
  }
  // Period, quarter to date and year to date, in that order.
  std::vector<int> pqy;
  for (const PredefinedColumn& c : ColumnsOf("PQY")) pqy.push_back(c.periodCode);
  EXPECT_EQ(pqy, (std::vector<int>{kNetPeriod, kNetQuarterToDate, kNetToDate}));
}

// The amount columns of a set as (period code, number) pairs, and whether
// the set ends with a total over all of them.
struct Periods {
  std::vector<std::pair<int, int>> codes;
  bool total = false;
};
Periods PeriodsOf(const std::string& id) {
  Periods p;
  const std::vector<PredefinedColumn> cols = ColumnsOf(id);
  for (const PredefinedColumn& c : cols)
    if (IsAmount(c)) p.codes.emplace_back(c.periodCode, c.periodNumber);
  const PredefinedColumn& last = cols.back();
  p.total = last.calcType == kCalcRange && std::string(last.colFrom) == "A" &&
            ColumnNumber(last.colTo) == static_cast<int>(cols.size()) - 1;
  return p;
}

TEST(PredefinedColumns, PeriodSetsShowTheirPeriods) {
  std::vector<std::pair<int, int>> periods, trailing, quarters;
  for (int n = 1; n <= 12; ++n) periods.emplace_back(kNetPeriodN, n);
  for (int back = 11; back >= 0; --back) trailing.emplace_back(kNetPeriodsBack, back);
  for (int q = 1; q <= 4; ++q) quarters.emplace_back(kNetQuarterN, q);
  EXPECT_EQ(PeriodsOf("P12").codes, periods);
  EXPECT_TRUE(PeriodsOf("P12").total);
  EXPECT_EQ(PeriodsOf("P12G").codes, periods);
  EXPECT_FALSE(PeriodsOf("P12G").total);  // graph data: the twelve periods alone
  EXPECT_EQ(PeriodsOf("TTP").codes, trailing);
  EXPECT_TRUE(PeriodsOf("TTP").total);
  EXPECT_EQ(PeriodsOf("Q4").codes, quarters);
  EXPECT_TRUE(PeriodsOf("Q4").total);
  // Every column of these sets reads actuals of the report's year.
  for (const char* id : {"P12", "P12G", "TTP", "Q4"})
    for (const PredefinedColumn& c : ColumnsOf(id)) {
      if (!IsAmount(c)) continue;
      EXPECT_EQ(std::string(c.designator), "0") << id << " " << c.col;
      EXPECT_EQ(c.yearOffset, 0) << id << " " << c.col;
      EXPECT_EQ(c.printCtrl, 0) << id << " " << c.col;
    }
}

TEST(PredefinedColumns, RollingActualForecastSplitsAtTheReportPeriod) {
  // For every period one actual column that prints up to the report
  // period and one budget column that prints after it, so that exactly one
  // of the two prints for any report period.
  const std::vector<PredefinedColumn> cols = ColumnsOf("RAF12");
  std::map<int, std::vector<const PredefinedColumn*>> byPeriod;
  for (const PredefinedColumn& c : cols) {
    if (!IsAmount(c)) continue;
    EXPECT_EQ(c.periodCode, kNetPeriodN) << c.col;
    byPeriod[c.periodNumber].push_back(&c);
  }
  ASSERT_EQ(byPeriod.size(), 12u);
  EXPECT_EQ(byPeriod.begin()->first, 1);
  EXPECT_EQ(byPeriod.rbegin()->first, 12);
  for (const auto& [n, pair] : byPeriod) {
    SCOPED_TRACE(n);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(std::string(pair[0]->designator), "0");
    EXPECT_EQ(pair[0]->printCtrl, kPrintUpToReport);
    EXPECT_EQ(std::string(pair[1]->designator), "1");
    EXPECT_EQ(pair[1]->printCtrl, kPrintAfterReport);
    // Adjacent, so that the headings of one period stand together.
    EXPECT_EQ(ColumnNumber(pair[1]->col), ColumnNumber(pair[0]->col) + 1);
  }
  // The total adds every period column, of which only the printing ones
  // count (SWINCNONP stays 0).
  EXPECT_TRUE(PeriodsOf("RAF12").total);
  for (const FieldValue& f : PredefinedColumnFields(cols.back())) EXPECT_NE(f.field, "SWINCNONP");
}

// The value of field `name` a column writes, "" when it writes none.
std::string Written(const PredefinedColumn& c, const std::string& name) {
  for (const FieldValue& f : PredefinedColumnFields(c))
    if (f.field == name) return f.isText ? f.text : std::to_string(f.number);
  return "";
}

TEST(PredefinedColumns, SideBySideCompaniesAndSegments) {
  // SSC: SAMINC and SAMLTD, one company each, and their sum.
  const std::vector<PredefinedColumn> ssc = ColumnsOf("SSC");
  ASSERT_EQ(ssc.size(), 3u);
  EXPECT_EQ(Written(ssc[0], "ORGID"), "SAMINC");
  EXPECT_EQ(Written(ssc[1], "ORGID"), "SAMLTD");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Written(ssc[i], "COYREFTYPE"), "1");
  EXPECT_EQ(Meaning(ssc[2]), "A+B");

  // SSS2 and SSS3: one column per value of the segment that the sample
  // chart's accounts carry, headed by the value and its description, then the
  // total of those columns.
  struct Case {
    const char* set;
    int segment;
    const std::vector<host::samples::SegmentValue>& values;
  };
  const Case cases[] = {{"SSS2", 2, host::samples::departments()},
                        {"SSS3", 3, host::samples::regions()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    std::set<std::string> used;
    for (const host::samples::Account& a : host::samples::sampleChart())
      if (!a.seg[c.segment - 1].empty()) used.insert(a.seg[c.segment - 1]);
    ASSERT_FALSE(used.empty());
    const std::vector<PredefinedColumn> cols = ColumnsOf(c.set);
    std::set<std::string> columns;
    for (size_t i = 0; i + 1 < cols.size(); ++i) {
      const PredefinedColumn& col = cols[i];
      EXPECT_EQ(Written(col, "ACCTSEGREF"), "1") << col.col;
      EXPECT_EQ(Written(col, "SEGNO"), "00000" + std::to_string(c.segment)) << col.col;
      EXPECT_EQ(Written(col, "SWRANGE"), "") << col.col;  // one value
      const std::string value = Written(col, "ACCTSEG");
      EXPECT_TRUE(columns.insert(value).second) << value;
      for (const host::samples::SegmentValue& v : c.values)
        if (value == v.value) {
          EXPECT_EQ(col.heading1, value + " " + v.desc);
        }
    }
    EXPECT_EQ(columns, used);
    EXPECT_TRUE(PeriodsOf(c.set).total);
  }
}

TEST(PredefinedColumns, HeadingsNameTheirPeriodsThroughTextVariables) {
  // A column reading one period, quarter or year to date shows which in its
  // headings; a calculation (which has no period) uses no period variable.
  for (const PredefinedColumn& c : PredefinedColumns()) {
    SCOPED_TRACE(std::string(c.set) + " " + c.col);
    const std::string headings = std::string(c.heading1) + " " + c.heading2;
    if (IsAmount(c)) {
      EXPECT_NE(headings.find("$YR"), std::string::npos);
      if (c.periodCode == kNetPeriodN || c.periodCode == kNetPeriodsBack) {
        EXPECT_TRUE(headings.find("$PER") != std::string::npos ||
                    headings.find("$Mon") != std::string::npos);
      }
      if (c.periodCode == kNetQuarterN) {
        EXPECT_NE(headings.find("$QTR"), std::string::npos);
      }
    } else {
      EXPECT_EQ(headings.find('$'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qxcolh
