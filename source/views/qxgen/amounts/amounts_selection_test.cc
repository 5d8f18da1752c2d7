// Which accounts and fiscal sets an account row of QX0900 reads, and how
// its lines are keyed (amounts_testing.h): keys and descriptions by
// CONSOLBY and SORTORD, the parts of the account filter, column IDs checked
// before they name cells, selection criteria on the fiscal sets, and
// columns of different filters.
#include <gtest/gtest.h>

#include "amounts/amounts_testing.h"

namespace qxgen {
namespace {

using namespace amounts_testing;

// Sort keys, group-by keys and group descriptions by CONSOLBY and SORTORD,
// with the account's group and segment descriptions, in section 3.
TEST_F(AmountsTest, KeysAndDescriptionsFollowConsolByAndSortOrd) {
  const std::vector<std::string> accts = {"400010001", "400020001", "410010001", "1520100"};
  struct Acct {
    std::string desc, grp, grpScd, seg1, seg2, grpDesc, grpCat, seg2Desc;
  };
  std::map<std::string, Acct> info;
  for (const std::string& id : accts) {
    const Rows r = Sql("SAMINC",
                       "SELECT ACCTDESC, ACCTGRPCOD, ACCTGRPSCD, ACSEGVAL01, ACSEGVAL02 FROM GLAMF "
                       "WHERE ACCTID = '" +
                           id + "'");
    ASSERT_EQ(r.size(), 1u) << id;
    Acct x{r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], "", "", ""};
    const Rows g =
        Sql("SAMINC", "SELECT ACCTGRPDES, GRPCOD FROM GLACGRP WHERE ACCTGRPCOD = '" + x.grp + "'");
    ASSERT_EQ(g.size(), 1u);
    x.grpDesc = g[0][0];
    x.grpCat = g[0][1];
    if (!x.seg2.empty())
      x.seg2Desc =
          One("SAMINC",
              "SELECT SEGVALDESC FROM GLASV WHERE IDSEG = '000002' AND SEGVAL = '" + x.seg2 + "'");
    info[id] = x;
  }
  const std::string coyDesc = One("system", "SELECT ORGDESC FROM ASORGS WHERE ORGID = 'SAMINC'");
  ASSERT_FALSE(coyDesc.empty());
  // The longest common prefix of the account descriptions of segment 4000.
  std::string prefix = info["400010001"].desc;
  const std::string& other = info["400020001"].desc;
  size_t n = 0;
  while (n < prefix.size() && n < other.size() && prefix[n] == other[n]) ++n;
  prefix.resize(n);
  ASSERT_FALSE(prefix.empty());

  const std::string head =
      "0000000003"
      "0000000010";
  const struct {
    int16_t consolBy, sortOrd;
  } kCases[] = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}, {0, 14},
                {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {16, 0}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::to_string(k.consolBy) + "/" + std::to_string(k.sortOrd));
    Row row;
    row.consolBy = k.consolBy;
    row.sortOrd = k.sortOrd;
    row.filter = AccountFilter(accts);
    row.desc = "Revenue and equipment";
    Load(row, {Column{}});
    CompanyRun& c = Company(0, "2024", 3);
    c.sectNo = 3;
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    const auto sortBy = Texts("SORTBY"), groupBy = Texts("GROUPBY"), groupDesc = Texts("GROUPDESC");
    ASSERT_EQ(sortBy.size(), accts.size());
    for (const std::string& id : accts) {
      SCOPED_TRACE(id);
      const Acct& x = info[id];
      std::string sort;
      if (k.consolBy <= 1) {
        switch (k.sortOrd) {
          case 0: sort = Pad(id, 45); break;
          case 1: sort = x.desc; break;
          case 2: sort = x.grp; break;
          case 3: sort = x.grpScd; break;
          case 4: sort = x.seg1; break;
          case 5: sort = x.seg2; break;
          default: break;
        }
      }
      std::string key, desc;
      switch (k.consolBy) {
        case 0:
        case 1:
          key = Pad(sort, 60) + Pad(id, 45);
          desc = x.desc;
          break;
        case 2:
          key = x.grp;
          desc = x.grpDesc;
          break;
        case 3:
          key = Pad(x.grpScd, 12) + x.grp;
          desc = x.grpDesc;
          break;
        case 4:
          key = "SAMINC";
          desc = coyDesc;
          break;
        case 5: desc = row.desc; break;
        case 6:  // the account segment: the common part of the group's descriptions
          key = x.seg1;
          desc = x.seg1 == "4000" ? prefix : x.desc;
          break;
        case 7:
          key = x.seg2;
          desc = x.seg2Desc;
          break;
        default: break;
      }
      EXPECT_EQ(sortBy.at(id), Pad(sort, 60));
      EXPECT_EQ(groupBy.at(id), Pad(head + key, 125));
      EXPECT_EQ(groupDesc.at(id), Pad(desc, 255));
    }
  }
  // The account's own descriptions: group, category and segment values
  // (none for the account segment).
  const auto grpDes = Texts("ACCTGRPDES"), catName = Texts("ACCGRPCATD"), seg1 = Texts("SEGVALD01"),
             seg2 = Texts("SEGVALD02"), cat = Texts("ACCTGRPCAT");
  for (const std::string& id : accts) {
    SCOPED_TRACE(id);
    EXPECT_EQ(grpDes.at(id), Pad(info[id].grpDesc, 60));
    EXPECT_EQ(cat.at(id), info[id].grpCat);
    EXPECT_EQ(catName.at(id), Pad(host::samples::categoryText(std::stoi(info[id].grpCat)), 60));
    EXPECT_EQ(seg1.at(id), std::string(60, ' '));
    EXPECT_EQ(seg2.at(id), Pad(info[id].seg2Desc, 60));
  }
}

// The account filter: the page's, the row's and the column's filters each
// kept whole (an OR inside one does not leak into the others), the rollup
// clause only for FUNCTION 1 to 4 of a row with CONSOLBY 1 or a column with
// ROLLUPSW, and values holding a quote, a percent sign or a blank
// selecting exactly the account they name.
TEST_F(AmountsTest, FilterPartsStayWholeAndAwkwardValuesSelectExactly) {
  // The rollup account gets a set (the samples give it none), and four
  // accounts with awkward numbers get the operating cash account's.
  const std::string copy =
      "INSERT INTO GLAFS (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
      NetList("") + ") SELECT '%s', FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, SCURNDEC, OPENBAL" +
      NetList("") + " FROM GLAFS WHERE ACCTID = '1000' AND FSCSYR = '2024'";
  const std::vector<std::string> awkward = {"9\"9", "9%9", "9 9", "99"};
  static bool written = false;
  if (!written) {
    written = true;
    for (const std::string& id : std::vector<std::string>{"1090", "9\"9", "9%9", "9 9", "99"}) {
      std::string sql = copy;
      sql.replace(sql.find("%s"), 2, id);
      if (id != "1090")
        Exec("SAMINC",
             "INSERT INTO GLAMF (ACCTID, ACCTDESC, ACCTTYPE, ACCTBAL, ACTIVESW, "
             "ACCTFMTTD, ACSEGVAL01, ACCTSEGVAL) VALUES ('" +
                 id + "', 'Awkward " + id + "', 'B', '1', 1, '" + id + "', '" + id + "', '" + id +
                 "')");
      Exec("SAMINC", sql);
    }
  }
  auto accounts = [&](const std::string& page, const std::string& rowFilter, int16_t consolBy,
                      const Column& col) {
    Row row;
    row.filter = rowFilter;
    row.consolBy = consolBy;
    Load(row, {col});
    CompanyRun& c = Company(0, "2024", 3);
    c.pageFilter = page;
    EXPECT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    std::vector<std::string> out;
    for (const auto& [id, cell] : Cells()) out.push_back(id);
    return out;
  };
  using V = std::vector<std::string>;
  Column plain;
  Column pick;
  pick.filter = "ACCTID = \"1010\" OR ACCTID = \"1050\"";
  EXPECT_EQ(accounts("", "ACCTID = \"1000\" OR ACCTID = \"1010\"", 0, pick), V{"1010"});
  EXPECT_EQ(accounts("ACCTID >= \"1010\"", "ACCTID = \"1000\" OR ACCTID = \"1050\"", 0, plain),
            V{"1050"});
  // A part that opens and closes with a parenthesis is not one condition.
  Column only1010;
  only1010.filter = "ACCTID = \"1010\"";
  EXPECT_EQ(accounts("", "(ACCTID = \"1000\") OR (ACCTID = \"1010\")", 0, only1010), V{"1010"});
  const std::string cash = "ACCTID >= \"1000\" AND ACCTID <= \"1090\"";
  EXPECT_EQ(accounts("", cash, 0, plain), (V{"1000", "1010", "1020", "1050", "1090"}));
  EXPECT_EQ(accounts("", cash, 1, plain), (V{"1000", "1010", "1020", "1050"}));
  Column rollup;
  rollup.rollup = 1;
  EXPECT_EQ(accounts("", cash, 0, rollup), (V{"1000", "1010", "1020", "1050"}));
  for (int16_t function : {int16_t{5}, int16_t{6}}) {
    Column detail;
    detail.function = function;
    detail.rollup = 1;
    EXPECT_EQ(accounts("", cash, 1, detail), (V{"1000", "1010", "1020", "1050", "1090"}));
  }
  for (const std::string& id : awkward) {
    SCOPED_TRACE(id);
    const std::string q = tmpl::FilterQuote(id);
    EXPECT_EQ(accounts("ACCTID >= " + q + " AND ACCTID <= " + q, "", 0, plain), V{id});
    EXPECT_EQ(accounts("", "ACCTID = " + q, 0, plain), V{id});
    Column byColumn;
    const std::string segFilter = "ACSEGVAL01 = " + tmpl::FilterQuote(id);
    byColumn.filter = segFilter.c_str();
    EXPECT_EQ(accounts("", "", 0, byColumn), V{id});
  }
}

// A column ID that is no column code stops the row before any amount is
// written, naming the column set and the column.
TEST_F(AmountsTest, ColumnIdsAreCheckedBeforeTheyNameCells) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  for (const char* bad : {"a", "A1", "CV", "ZZZ", "A A"}) {
    SCOPED_TRACE(bad);
    Row row;
    row.filter = AccountFilter({a.revenue});
    Column good;
    Column wrong;
    wrong.colId = bad;
    Load(row, {good, wrong});
    CompanyRun& c = Company(0, "2024", 3);
    TakeMessages();
    EXPECT_EQ(ProcessAccountRow(run_, c, 10), host::VIEW_CHECK_FAILED);
    EXPECT_EQ(TakeMessageTexts(),
              std::vector<std::string>{std::string("Incorrect procedure. Column ID \"") + bad +
                                       "\" of column set AMOUNTS is not a column from A to CU."});
    EXPECT_TRUE(Cells().empty());
  }
}

// Columns of FUNCTION 5 to 8 add up only the fiscal sets their selection
// criteria select: the provisional set of a second designator P, the
// earlier year of a range over a year end, the key's own set (no line).
// A column without criteria after one with them reads every set again; a
// criteria filter naming a field that is not a fiscal-set key field
// stops the row with one message.
TEST_F(AmountsTest, SelectionCriteriaNarrowTheFiscalSets) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  ASSERT_FALSE(a.revenue.empty() || a.provisional.empty());
  const auto actualsOnly = [](int, char d) { return d == 'A'; };
  const auto only2024 = [](int y, char) { return y == 2024; };
  struct Case {
    const char* what;
    int16_t function;
    const char* selCrit;
    int16_t rptType;  // 1: designator 0 reads A with P
    const char* year;
    int16_t period;
    int16_t code;
    std::function<bool(int, char)> keep;  // the sets the criteria select
  };
  const Case cases[] = {
      {"actuals without the provisional set", 6, "FSCSDSG = \"A\"", 1, "2026", 12, 1, actualsOnly},
      {"both designators named", 6, "FSCSDSG = \"A\" OR FSCSDSG = \"P\"", 1, "2026", 12, 1,
       nullptr},
      {"twelve periods over the year end, 2024 only", 5, "FSCSYR = \"2024\"", 0, "2024", 3, 38,
       only2024},
      {"the key's own set outside the criteria", 7, "FSCSYR >= \"2025\" AND FSCSCURN = \"USD\"", 0,
       "2024", 3, 1, [](int y, char) { return y >= 2025; }},
      {"the currency type of the column", 8, "FSCSCURTYP = \"F\" AND NOT FSCSDSG = \"Q\"", 1,
       "2026", 12, 18, nullptr},
  };
  bool narrowed = false;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Request(0, 0, 0, k.rptType, "USD");
    Row row;
    row.filter = AccountFilter({a.revenue, a.provisional});
    Column crit;
    crit.function = k.function;
    crit.designator = "0";
    crit.code = k.code;
    crit.selCrit = k.selCrit;
    Column plain = crit;  // the same amounts without criteria, after them
    plain.colId = "B";
    plain.selCrit = "";
    Load(row, {crit, plain});
    CompanyRun& c = Company(0, k.year, k.period);
    TakeMessages();
    ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_TRUE(TakeMessages().empty());
    const auto cellsA = Cells("A"), cellsB = Cells("B");
    std::vector<std::string> outside;  // accounts whose own set the criteria drop
    for (const std::string& acct : {a.revenue, a.provisional}) {
      SCOPED_TRACE(acct);
      const int y = std::stoi(k.year);
      const std::optional<int64_t> all =
          Expected("SAMINC", acct, y, 'A', k.rptType != 0, "USD", 'F', k.code, 0, k.period, k12);
      const std::optional<int64_t> selected = Expected(
          "SAMINC", acct, y, 'A', k.rptType != 0, "USD", 'F', k.code, 0, k.period, k12, k.keep);
      ASSERT_TRUE(all.has_value());
      // The sign rule of the column's function.
      const bool credit =
          One("SAMINC", "SELECT ACCTBAL FROM GLAMF WHERE ACCTID = '" + acct + "'") == "2";
      const auto shown = [&](int64_t x) {
        switch (k.function) {
          case 5: return credit ? -x : x;
          case 7: return x < 0 ? int64_t{0} : x;
          case 8: return x > 0 ? int64_t{0} : -x;
          default: return x;
        }
      };
      ASSERT_NE(cellsB.find(acct), cellsB.end());
      EXPECT_EQ(cellsB.at(acct).amount, shown(*all)) << "the column without criteria";
      const auto it = cellsA.find(acct);
      if (!selected) {
        // Column B's line, with no cell of A (the table's zero).
        ASSERT_NE(it, cellsA.end());
        EXPECT_EQ(it->second.amount, 0);
        outside.push_back(acct);
        continue;
      }
      ASSERT_NE(it, cellsA.end());
      EXPECT_EQ(it->second.amount, shown(*selected));
      if (*selected != *all) narrowed = true;
    }
    if (outside.empty()) continue;
    // Alone, the column writes no line for an account whose own set is
    // outside its criteria.
    Load(row, {crit});
    ASSERT_EQ(ProcessAccountRow(run_, Company(0, k.year, k.period), 10), 0);
    const auto alone = Cells("A");
    for (const std::string& acct : outside) EXPECT_EQ(alone.count(acct), 0u) << acct;
    narrowed = true;
  }
  EXPECT_TRUE(narrowed) << "no case where the criteria change an amount";

  // A criteria filter that names the account is refused.
  Row row;
  row.filter = AccountFilter({a.revenue});
  Column bad;
  bad.function = 6;
  bad.selCrit = "ACCTID = \"1000\"";
  Load(row, {bad});
  CompanyRun& c = Company(0, "2024", 3);
  TakeMessages();
  EXPECT_EQ(ProcessAccountRow(run_, c, 10), host::FILTER_NO_FIELD);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Selection criteria of fiscal sets may name only FSCSYR, "
                                     "FSCSDSG, FSCSCURN and FSCSCURTYP, not ACCTID."});
  EXPECT_TRUE(Cells().empty());
}

// Columns of one row with different account filters: each column reads
// the accounts of its own filter; an account met only in a later column
// still gets its line, and an account met in several columns one line.
TEST_F(AmountsTest, ColumnsOfDifferentFiltersEachReadTheirOwnAccounts) {
  const Accounts a = Pick([](const std::string& sql) { return One("SAMINC", sql); });
  Row row;
  row.filter = AccountFilter({a.revenue, a.asset});
  const std::string revenueFilter = "ACCTID = " + tmpl::FilterQuote(a.revenue);
  const std::string assetFilter = "ACCTID = " + tmpl::FilterQuote(a.asset);
  Column onlyRevenue;
  onlyRevenue.colId = "A";
  onlyRevenue.filter = revenueFilter.c_str();
  Column onlyAsset;
  onlyAsset.colId = "B";
  onlyAsset.code = 17;
  onlyAsset.filter = assetFilter.c_str();
  Column both;
  both.colId = "C";
  both.code = 18;
  Column revenueAgain = onlyRevenue;  // the same filter as A, another period code
  revenueAgain.colId = "D";
  revenueAgain.code = 38;
  Load(row, {onlyRevenue, onlyAsset, both, revenueAgain});
  CompanyRun& c = Company(0, "2024", 3);
  ASSERT_EQ(ProcessAccountRow(run_, c, 10), 0) << ::testing::PrintToString(TakeMessageTexts());
  const auto colA = Cells("A"), colB = Cells("B"), colC = Cells("C"), colD = Cells("D");
  ASSERT_EQ(colA.size(), 2u);
  auto expected = [&](const std::string& acct, int code) {
    return *Expected("SAMINC", acct, 2024, 'A', false, "USD", 'F', code, 0, 3, k12);
  };
  EXPECT_EQ(colA.at(a.revenue).amount, expected(a.revenue, 1));
  EXPECT_EQ(colA.at(a.revenue).decimals, 2);
  EXPECT_EQ(colA.at(a.asset).amount, 0);
  EXPECT_EQ(colA.at(a.asset).decimals, 0);  // never set
  EXPECT_EQ(colB.at(a.asset).amount, expected(a.asset, 17));
  EXPECT_EQ(colB.at(a.asset).decimals, 2);
  EXPECT_EQ(colB.at(a.revenue).decimals, 0);  // never set
  for (const std::string& acct : {a.revenue, a.asset})
    EXPECT_EQ(colC.at(acct).amount, expected(acct, 18)) << acct;
  EXPECT_EQ(colD.at(a.revenue).amount, expected(a.revenue, 38));
  EXPECT_EQ(colD.at(a.asset).decimals, 0);  // never set
  EXPECT_NE(expected(a.asset, 17), 0);
  // The line of the account met first in column B carries its texts.
  const auto desc = Texts("ACCTDESC");
  EXPECT_EQ(Trimmed(desc.at(a.asset).data(), desc.at(a.asset).size()),
            One("SAMINC", "SELECT ACCTDESC FROM GLAMF WHERE ACCTID = '" + a.asset + "'"));
}

}  // namespace
}  // namespace qxgen
