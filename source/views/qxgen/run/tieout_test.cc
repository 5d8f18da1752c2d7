// The statements tie out: every predefined report specification generated
// by QX0900 (process command 0) on the sample installation (SAMINC in USD
// with 12 periods, SAMLTD in CAD, SAMEUR in EUR with 13 periods and a
// four-period fourth quarter) for a regular period and for period 14, its
// lines (QX0400) and group totals (QX0405) read back through the output
// views and checked against figures this test works out itself:
//
// - the accounts of each row from the row definitions stored in QXROWD
//   (group category ranges and the few selection criteria the predefined
//   rows use) over GLAMF and GLACGRP read by SQL;
// - every ledger column's amount from the GLAFS rows read by SQL, over the
//   periods of the column's period code (the shared period arithmetic);
// - the calculation columns, calculated rows, percentages of two columns
//   and of the base row, and group totals by the test's own arithmetic;
// - a consolidation's SAMLTD amounts translated at the samples' SP rate,
//   rounded half away from zero to cents.
//
// Never from what the generator wrote. On top, the statements' own
// identities: total assets against total liabilities and equity, the
// balance sheet's profit against the income statement's net income, and
// the cash flow's three activities against the change in cash.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gen_state.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/fiscal_periods.h"
#include "host/runtime.h"
#include "host/session.h"
#include "run/run_steps.h"
#include "samples/currencies.h"
#include "template/field_access.h"
#include "template/instance.h"
#include "template/open.h"
#include "template/sample_install_testing.h"

namespace qxgen {
namespace {

constexpr int32_t kToday = 20240315;
constexpr const char* kYear = "2024";
constexpr int16_t kRegularPeriod = 3;
constexpr int16_t kAdjustmentPeriod = 14;

using Rows = std::vector<std::vector<std::string>>;
using Amounts = std::map<int, __int128>;  // column number -> thousandths

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Column code of column number n (A = 1 ... Z = 26, AA = 27 ...).
std::string Code(int n) {
  std::string s;
  while (n > 0) {
    const int r = (n - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + r));
    n = (n - 1) / 26;
  }
  return s;
}
int Number(const std::string& code) {
  int n = 0;
  for (char ch : code) n = n * 26 + (ch - 'A' + 1);
  return code.empty() ? 0 : n;
}

// a × 100 / b in thousandths rounded half away from zero; 0 when b is 0.
__int128 Percent(__int128 a, __int128 b) {
  if (b == 0) return 0;
  const __int128 num = a * 100000;
  const __int128 an = num < 0 ? -num : num, bn = b < 0 ? -b : b;
  const __int128 q = (2 * an + bn) / (2 * bn);
  return (num < 0) != (b < 0) ? -q : q;
}

std::string Text128(__int128 x) {
  const bool neg = x < 0;
  unsigned __int128 u =
      neg ? static_cast<unsigned __int128>(-x) : static_cast<unsigned __int128>(x);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  return neg ? "-" + s : s;
}

// --- the definitions as stored -------------------------------------------------------

struct RowDef {
  int32_t seq = 0;
  std::string id;
  int type = 0;
  int selType = 0, catFrom = 0, catTo = 0, selectBy = 0;
  std::string selCrit;
  int selCritOp = 0;
  int calcType = 0;
  std::string rowFrom, rowTo, baseRow;
  std::vector<std::pair<std::string, bool>> list;  // row, subtracted
  int consolBy = 0, noZero = 0, curRevSign = 0;
};

struct ColDef {
  int number = 0;
  int function = 0, code = 0, hash = 0, offset = 0, printCtrl = 0, refType = 0, segRef = 0;
  std::string designator, rptYr, orgId, segNo, segValue;
  int calcType = 0, swIncNonP = 0;
  std::vector<std::pair<int, bool>> ops;  // column, subtracted
  int from = 0, to = 0, per1 = 0, per2 = 0;
};

struct Account {
  std::string id, type, grpCod, grpScd;
  int active = 1;
  int grpCat = 0;
  std::string seg[3];
};

struct FiscalSet {
  __int128 open = 0;
  __int128 net[16] = {};
};

// One run's output as read from the views.
struct Line {
  int32_t rowSeq = 0;
  std::string rowId, orgId, acctId, groupBy;
  int recType = 0, curRevSign = 0;
  Amounts cols;
};
struct Output {
  std::vector<Line> lines;
  std::map<std::string, Amounts> totals;  // GROUPBY (trimmed) -> GRPTTLx
  std::map<std::string, int32_t> totalRow;
};

class TieoutTest : public testing::GenInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpGenInstallation("qxtieout", {"SAMINC", "SAMLTD", "SAMEUR"}, {"SAMINC", "SAMLTD", "SAMEUR"},
                         kToday);
  }

 public:
  static Rows Sql(const std::string& db, const std::string& sql) {
    Rows out;
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open((*dir_ + "/" + db + ".db").c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(h);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      out.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        out.back().push_back(t ? TrimRight(reinterpret_cast<const char*>(t)) : "");
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
  }
  static int Int(const std::string& s) { return s.empty() ? 0 : std::stoi(s); }

  // --- definitions --------------------------------------------------------------------

  static std::vector<RowDef> RowSet(const std::string& org, const std::string& id) {
    std::string sql =
        "SELECT SEQNO, ROWID, TYPE, SELECTBY1, SELTYPE1, GRPCATFR1, GRPCATTO1, SELCRITOP, "
        "SELCRIT1 || SELCRIT2 || SELCRIT3 || SELCRIT4 || SELCRIT5, CALCTYPE, ROWFROM, ROWTO, "
        "BASEROW, CONSOLBY, NOZERO, CURREVSIGN";
    for (int n = 1; n <= 10; ++n)
      sql += ", ROW" + std::to_string(n) + ", ROW" + std::to_string(n) + "OP";
    sql += " FROM QXROWD WHERE ROWSETID = '" + id + "' ORDER BY SEQNO";
    std::vector<RowDef> out;
    for (const auto& r : Sql(org, sql)) {
      RowDef d;
      d.seq = Int(r[0]);
      d.id = r[1];
      d.type = Int(r[2]);
      d.selectBy = Int(r[3]);
      d.selType = Int(r[4]);
      d.catFrom = Int(r[5]);
      d.catTo = Int(r[6]);
      d.selCritOp = Int(r[7]);
      d.selCrit = TrimRight(r[8]);
      d.calcType = Int(r[9]);
      d.rowFrom = r[10];
      d.rowTo = r[11];
      d.baseRow = r[12];
      d.consolBy = Int(r[13]);
      d.noZero = Int(r[14]);
      d.curRevSign = Int(r[15]);
      for (int n = 0; n < 10; ++n)
        if (!r[static_cast<size_t>(16 + 2 * n)].empty())
          d.list.emplace_back(r[static_cast<size_t>(16 + 2 * n)],
                              Int(r[static_cast<size_t>(17 + 2 * n)]) == 1);
      out.push_back(d);
    }
    return out;
  }

  static std::vector<ColDef> ColumnSet(const std::string& org, const std::string& id) {
    std::string sql =
        "SELECT COLID, FUNCTION, FIELDNAME, FIELDHASH, RPTYROFF, PRINTCTRL, COYREFTYPE, "
        "ACCTSEGREF, DESIGNATOR, RPTYR, ORGID, SEGNO, ACCTSEG, CALCTYPE, SWINCNONP, COLFROM, "
        "COLTO, COLPER1, COLPER2";
    for (int n = 1; n <= 14; ++n)
      sql += ", COL" + std::to_string(n) + ", COL" + std::to_string(n) + "OP";
    sql += " FROM QXCOLD WHERE COLSETID = '" + id + "'";
    std::vector<ColDef> out;
    for (const auto& r : Sql(org, sql)) {
      ColDef c;
      c.number = Number(r[0]);
      c.function = Int(r[1]);
      c.code = Int(r[2]);
      c.hash = Int(r[3]);
      c.offset = Int(r[4]);
      c.printCtrl = Int(r[5]);
      c.refType = Int(r[6]);
      c.segRef = Int(r[7]);
      c.designator = r[8];
      c.rptYr = r[9];
      c.orgId = r[10];
      c.segNo = r[11];
      c.segValue = r[12];
      c.calcType = Int(r[13]);
      c.swIncNonP = Int(r[14]);
      c.from = Number(r[15]);
      c.to = Number(r[16]);
      c.per1 = Number(r[17]);
      c.per2 = Number(r[18]);
      for (int n = 0; n < 14; ++n)
        if (!r[static_cast<size_t>(19 + 2 * n)].empty())
          c.ops.emplace_back(Number(r[static_cast<size_t>(19 + 2 * n)]),
                             Int(r[static_cast<size_t>(20 + 2 * n)]) == 1);
      out.push_back(c);
    }
    std::sort(out.begin(), out.end(),
              [](const ColDef& a, const ColDef& b) { return a.number < b.number; });
    return out;
  }

  // Whether a column prints for report period `period`: a ledger column of
  // period n (codes 3 and 20) by its PRINTCTRL, any other unless PRINTCTRL
  // is 1.
  static bool Prints(const ColDef& c, int period) {
    if (c.function == 0) return false;
    if (c.function != 9 && (c.code == 3 || c.code == 20)) {
      switch (c.printCtrl) {
        case 1: return false;
        case 2: return c.hash >= period;
        case 3: return c.hash <= period;
        case 4: return c.hash != period;
        case 5: return c.hash > period;
        case 6: return c.hash < period;
        default: return true;
      }
    }
    return c.printCtrl != 1;
  }

  // --- the ledger ------------------------------------------------------------------------

  struct Ledger {
    std::map<std::string, Account> accounts;
    std::map<std::string, FiscalSet> sets;  // acct|year|dsg|cur|type
    host::CalendarShape shape{12, 0};
    std::string currency;
  };
  static const Ledger& LedgerOf(const std::string& org) {
    static std::map<std::string, Ledger>* all = new std::map<std::string, Ledger>;
    auto it = all->find(org);
    if (it != all->end()) return it->second;
    Ledger& l = (*all)[org];
    std::map<std::string, int> groups;
    for (const auto& r : Sql(org, "SELECT ACCTGRPCOD, GRPCOD FROM GLACGRP"))
      groups[r[0]] = Int(r[1]);
    std::map<std::string, int> stored;
    for (const auto& r : Sql(org, "SELECT ACCTID, GRPCAT FROM QXAMF")) stored[r[0]] = Int(r[1]);
    for (const auto& r :
         Sql(org,
             "SELECT ACCTID, ACCTTYPE, ACCTGRPCOD, ACCTGRPSCD, ACTIVESW, ACSEGVAL01, ACSEGVAL02, "
             "ACSEGVAL03 FROM GLAMF")) {
      Account a;
      a.id = r[0];
      a.type = r[1];
      a.grpCod = r[2];
      a.grpScd = r[3];
      a.active = Int(r[4]);
      a.seg[0] = r[5];
      a.seg[1] = r[6];
      a.seg[2] = r[7];
      // An active account's category is its group's; an inactive one keeps
      // what the account extension holds.
      if (a.active == 1) {
        const auto g = groups.find(a.grpCod);
        a.grpCat = g == groups.end() ? 0 : g->second;
      } else {
        a.grpCat = stored.count(a.id) ? stored[a.id] : 0;
      }
      l.accounts[a.id] = a;
    }
    std::string nets;
    for (int i = 1; i <= 15; ++i) nets += ", NETPERD" + std::to_string(i);
    for (const auto& r : Sql(org, "SELECT ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP, OPENBAL" +
                                      nets + " FROM GLAFS")) {
      FiscalSet s;
      s.open = std::stoll(r[5]);
      for (int i = 1; i <= 15; ++i) s.net[i] = std::stoll(r[static_cast<size_t>(5 + i)]);
      l.sets[r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4]] = s;
    }
    const auto p = Sql(org, "SELECT PERDFSC, QTR4PERD, HOMECUR FROM CSCOM");
    if (!p.empty()) {
      l.shape.periods = Int(p[0][0]);
      l.shape.q4 = Int(p[0][1]);
      l.currency = p[0][2];
    }
    return l;
  }

  // Whether `a` is one of the accounts of account row `r`.
  static bool Selects(const RowDef& r, const Account& a) {
    bool byCat = true;
    if (r.selectBy == 4)
      byCat = r.selType == 1 ? a.grpCat == r.catFrom : a.grpCat >= r.catFrom && a.grpCat <= r.catTo;
    if (r.selCrit.empty()) return byCat;
    bool crit = false;
    if (r.selCrit == "ACCTTYPE != \"I\"") crit = a.type != "I";
    else if (r.selCrit == "ACCTTYPE = \"I\"") crit = a.type == "I";
    else if (r.selCrit == "GRPCAT = 0 AND ACCTTYPE = \"I\"") crit = a.grpCat == 0 && a.type == "I";
    else ADD_FAILURE() << "selection criteria the test does not read: " << r.selCrit;
    return r.selCritOp == 1 ? byCat || crit : byCat && crit;
  }

  // The raw signed amount of ledger column `c` for account `a` of company
  // `org` at report period `period` of kYear; nullopt without a fiscal set.
  static std::optional<__int128> Amount(const std::string& org, const ColDef& c, const Account& a,
                                        int period) {
    const Ledger& l = LedgerOf(org);
    if (c.refType == 1 && !c.orgId.empty() && c.orgId != org) return std::nullopt;
    if (c.segRef == 1 && !c.segNo.empty()) {
      const int seg = std::stoi(c.segNo);
      if (seg < 1 || seg > 3 || a.seg[seg - 1] != c.segValue) return std::nullopt;
    }
    const int year = (c.rptYr.empty() ? std::stoi(kYear) : std::stoi(c.rptYr)) + c.offset;
    const std::string dsg = c.designator == "0" || c.designator.empty() ? "A" : c.designator;
    auto set = [&](int y) -> const FiscalSet* {
      const auto it =
          l.sets.find(a.id + "|" + std::to_string(y) + "|" + dsg + "|" + l.currency + "|F");
      return it == l.sets.end() ? nullptr : &it->second;
    };
    if (set(year) == nullptr) return std::nullopt;
    const host::PeriodRange r = host::periodCodeRange(l.shape, c.code, c.hash, period, year);
    if (r.start == host::kNoPeriod || r.end == host::kNoPeriod) return 0;
    const FiscalSet none;
    const FiscalSet& ys = set(r.startYear) ? *set(r.startYear) : none;
    const FiscalSet& ye = set(r.endYear) ? *set(r.endYear) : none;
    switch (host::periodCodeKind(c.code)) {
      case host::AmountKind::kBalance: {
        __int128 b = ye.open;
        for (int i = 1; i <= r.end; ++i) b += ye.net[i];
        return b;
      }
      case host::AmountKind::kNetChange: {
        __int128 x = 0;
        if (r.startYear == r.endYear) {
          for (int i = r.start; i <= r.end; ++i) x += ye.net[i];
        } else {
          for (int i = r.start; i <= l.shape.periods; ++i) x += ys.net[i];
          for (int i = 1; i <= r.end; ++i) x += ye.net[i];
        }
        return x;
      }
      default: ADD_FAILURE() << "period code the predefined columns do not use: " << c.code;
    }
    return std::nullopt;
  }

  // --- a run ---------------------------------------------------------------------------

 protected:
  // Field numbers of a view by name.
  static std::map<std::string, int32_t> Fields(const View& v) {
    std::map<std::string, int32_t> out;
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
    for (int32_t i = 1; i <= count; ++i) {
      char name[10];
      int32_t n = 0;
      if (host::viewField(v.rvh, v.view, i, name, &n) != 0) continue;
      out[TrimRight(std::string(name, sizeof name))] = n;
    }
    return out;
  }
  static std::string GetText(const View& v, int32_t n) {
    uint16_t t[4] = {};
    EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
    std::string s(t[1], ' ');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, s.data(), t[1]), 0);
    return TrimRight(s);
  }
  static int64_t GetNumber(const View& v, int32_t n) {
    uint16_t t[4] = {};
    EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
    if (t[0] == host::kTypeDecimal) {
      unsigned char packed[10] = {};
      EXPECT_EQ(host::viewGet(v.rvh, v.view, n, packed, t[1]), 0);
      int64_t x = 0;
      EXPECT_EQ(host::decToScaled64(packed, t[1], &x), 0);
      return x;
    }
    if (t[1] == 4) {
      int32_t x = 0;
      EXPECT_EQ(host::viewGet(v.rvh, v.view, n, &x, 4), 0);
      return x;
    }
    int16_t x = 0;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, &x, 2), 0);
    return x;
  }
  static host::Status PutText(const View& v, int32_t n, const std::string& text) {
    uint16_t t[4] = {};
    EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
    std::string s = text;
    s.resize(t[1], ' ');
    return host::viewPut(v.rvh, v.view, n, s.data(), t[1], true);
  }
  static host::Status PutInt(const View& v, int32_t n, int16_t x, bool verify = true) {
    return host::viewPut(v.rvh, v.view, n, &x, sizeof x, verify);
  }

  // Generates `spec` for `period` of kYear on company `company`'s link
  // through the view as a client puts it and Process command 0; answers
  // the run number (0 when the run failed).
  int64_t Generate(int company, const std::string& spec, int16_t period) {
    auto fail = [&](host::Status s) {
      for (const host::Message& x : TakeMessages())
        EXPECT_LT(x.severity, 3) << spec << " " << x.text;
      EXPECT_FALSE(host::isError(s)) << spec << " status " << s;
      return host::isError(s);
    };
    // Through the view, as a user asks for it: periods 14 and 15 are on
    // FISCPER's list like the others.
    const View v = Open("QX0900", links_[company]);
    EXPECT_EQ(PutText(v, kReptDefId, spec), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(PutText(v, kFiscYr, kYear), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(PutInt(v, kFiscPer, period), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(GetNumber(v, kFiscPer), period);
    EXPECT_EQ(PutInt(v, kProcessCmd, 0), 0);
    TakeMessages();
    if (fail(host::viewProcess(v.rvh, v.view))) return 0;
    return GetNumber(v, kSeqNo);
  }

  void TieOutCompany(int company);

  // The run's lines and group totals through QX0400 and QX0405.
  Output Read(int company, int64_t run, int columns) {
    Output out;
    const std::string filter = "SEQNO = " + std::to_string(run);
    {
      const View v = Open("QX0400", links_[company]);
      const auto f = Fields(v);
      EXPECT_EQ(host::viewBrowse(v.rvh, v.view, filter.c_str(), true), 0);
      while (host::viewFetch(v.rvh, v.view) == 0) {
        Line l;
        l.rowSeq = static_cast<int32_t>(GetNumber(v, f.at("ROWSEQ")));
        l.rowId = GetText(v, f.at("ROWID"));
        l.orgId = GetText(v, f.at("ORGID"));
        l.acctId = GetText(v, f.at("ACCTID"));
        l.groupBy = GetText(v, f.at("GROUPBY"));
        l.recType = static_cast<int>(GetNumber(v, f.at("RECTYPE")));
        l.curRevSign = static_cast<int>(GetNumber(v, f.at("CURREVSIGN")));
        for (int x = 1; x <= columns; ++x) l.cols[x] = GetNumber(v, f.at("COL" + Code(x)));
        out.lines.push_back(l);
      }
    }
    {
      const View v = Open("QX0405", links_[company]);
      const auto f = Fields(v);
      EXPECT_EQ(host::viewBrowse(v.rvh, v.view, filter.c_str(), true), 0);
      while (host::viewFetch(v.rvh, v.view) == 0) {
        const std::string g = GetText(v, f.at("GROUPBY"));
        out.totalRow[g] = static_cast<int32_t>(GetNumber(v, f.at("ROWSEQ")));
        for (int x = 1; x <= columns; ++x)
          out.totals[g][x] = GetNumber(v, f.at("GRPTTL" + Code(x)));
      }
    }
    return out;
  }
};

// --- the expected report ---------------------------------------------------------------

// What a run must hold, worked out from the definitions and the ledger.
struct Expected {
  // Account lines by (company, row, account): every column.
  std::map<std::tuple<std::string, int32_t, std::string>, Amounts> accountLines;
  // Calculated rows by row: every column.
  std::map<int32_t, Amounts> calcRows;
  // Group totals by GROUPBY (trimmed).
  std::map<std::string, Amounts> totals;
};

std::string Digits10(int32_t x) {
  char b[16];
  std::snprintf(b, sizeof b, "%010d", static_cast<int>(x));
  return b;
}
std::string PadTo(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// The translation of a SAMLTD amount (CAD thousandths) into USD at the SP
// rate in effect at `date`, rounded half away from zero to cents.
__int128 ToUsd(__int128 cad, int32_t date) {
  static const std::vector<host::samples::Rate>* rates =
      new std::vector<host::samples::Rate>(host::samples::rates({"USD", "CAD", "EUR"}, 2023, 4));
  const host::samples::Rate* r = host::samples::findRate(*rates, "USD", "SP", "CAD", date);
  EXPECT_NE(r, nullptr);
  if (r == nullptr) return 0;
  __int128 num = r->oper == 1 ? cad * r->rate : cad * 10000000;
  __int128 den = r->oper == 1 ? __int128{10000000} : __int128{r->rate};
  den *= 10;  // thousandths to cents
  const __int128 a = num < 0 ? -num : num;
  const __int128 q = (2 * a + den) / (2 * den);
  return (num < 0 ? -q : q) * 10;
}

// Works out every calculation column of `cells` in dependency order (the
// columns use only columns left of them in the predefined sets, and a
// second pass settles any that do not); `base` the base row's sums.
void Calculate(const std::vector<ColDef>& cols, int period, Amounts* cells, const Amounts* base) {
  for (int pass = 0; pass < 2; ++pass)
    for (const ColDef& c : cols) {
      if (c.function != 9) continue;
      __int128 x = 0;
      auto operand = [&](int k) {
        const ColDef* od = nullptr;
        for (const ColDef& o : cols)
          if (o.number == k) od = &o;
        if (c.swIncNonP == 0 && od != nullptr && !TieoutTest::Prints(*od, period))
          return __int128{0};
        return (*cells)[k];
      };
      switch (c.calcType) {
        case 0:
          for (auto [k, minus] : c.ops) x += minus ? -operand(k) : operand(k);
          break;
        case 1:
          for (int k = c.from; k >= 1 && k <= c.to; ++k) x += operand(k);
          break;
        case 2: x = Percent((*cells)[c.per1], (*cells)[c.per2]); break;
        case 3:
          x = base == nullptr || !base->count(c.per1) ? 0
                                                      : Percent((*cells)[c.per1], base->at(c.per1));
          break;
        default: ADD_FAILURE() << "calculation type the predefined columns do not use";
      }
      (*cells)[c.number] = x;
    }
}

// The expected report of `rows` with `cols` for the companies `orgs` (a
// consolidation when more than one, SAMLTD translated into USD at
// `rateDate`) at `period`; calculated rows go to the last company.
Expected Expect(const std::vector<RowDef>& rows, const std::vector<ColDef>& cols,
                const std::vector<std::string>& orgs, int period, int32_t rateDate) {
  Expected e;
  const bool consolidated = orgs.size() > 1;
  std::map<int32_t, Amounts> rowSums;                        // every row's sum of each column
  std::map<int32_t, std::map<std::string, Amounts>> groups;  // row -> group rest -> sums
  std::map<std::string, int32_t> seqOf;
  for (const RowDef& r : rows) seqOf[r.id] = r.seq;
  for (const RowDef& r : rows) {
    if (r.type == 0) {
      for (const std::string& org : orgs) {
        const auto& ledger = TieoutTest::LedgerOf(org);
        for (const auto& [id, a] : ledger.accounts) {
          if (!TieoutTest::Selects(r, a)) continue;
          Amounts cells;
          bool any = false;
          for (const ColDef& c : cols) {
            if (c.function < 1 || c.function > 8) continue;
            std::optional<__int128> x = TieoutTest::Amount(org, c, a, period);
            if (!x) continue;
            any = true;
            cells[c.number] = consolidated && org == "SAMLTD" ? ToUsd(*x, rateDate) : *x;
          }
          if (!any) continue;                            // no fiscal set: no line
          for (const ColDef& c : cols) cells[c.number];  // every column present
          e.accountLines[{org, r.seq, id}] = cells;
          std::string rest;
          if (r.consolBy == 3) rest = PadTo(a.grpScd, 12) + PadTo(a.grpCod, 12);
          Amounts& g = groups[r.seq][rest];
          for (const ColDef& c : cols) g[c.number] += cells[c.number];
        }
      }
      Amounts& s = rowSums[r.seq];
      for (const auto& [rest, g] : groups[r.seq])
        for (const auto& [k, x] : g) s[k] += x;
      for (const ColDef& c : cols) s[c.number];
    } else if (r.type == 1) {
      Amounts s;
      for (const ColDef& c : cols) s[c.number] = 0;
      auto add = [&](int32_t seq, bool minus) {
        for (const auto& [k, x] : rowSums[seq]) s[k] += minus ? -x : x;
      };
      if (r.calcType == 1) {
        const int32_t from = seqOf.count(r.rowFrom) ? seqOf[r.rowFrom] : 0;
        const int32_t to = seqOf.count(r.rowTo) ? seqOf[r.rowTo] : 0;
        for (const RowDef& o : rows)
          if ((o.type == 0 || o.type == 1) && o.seq >= from && o.seq <= to) add(o.seq, false);
      } else {
        for (const auto& [id, minus] : r.list) add(seqOf.count(id) ? seqOf[id] : 0, minus);
      }
      // Ledger columns are the sums; calculation columns from the row's own
      // cells.
      rowSums[r.seq] = s;
      groups[r.seq][""] = s;
    }
  }
  // Calculation columns: lines, calculated rows and group totals, with
  // the base row of the last base-row line before each row.
  int32_t base = 0;
  for (const RowDef& r : rows) {
    if (r.type == 6) {
      base = seqOf.count(r.baseRow) ? seqOf[r.baseRow] : 0;
      continue;
    }
    if (r.type != 0 && r.type != 1) continue;
    const Amounts* b = base > 0 ? &rowSums[base] : nullptr;
    if (r.type == 1) {
      Amounts cells = rowSums[r.seq];
      Calculate(cols, period, &cells, b);
      e.calcRows[r.seq] = cells;
    } else {
      for (auto& [key, cells] : e.accountLines)
        if (std::get<1>(key) == r.seq) Calculate(cols, period, &cells, b);
    }
    for (auto& [rest, g] : groups[r.seq]) {
      Amounts t = g;
      Calculate(cols, period, &t, b);
      e.totals[TrimRight(Digits10(1) + Digits10(r.seq) + rest)] = t;
    }
  }
  return e;
}

// Checks one run's output against what the test worked out: every account
// line, calculated row and group total, and nothing besides.
void CheckRun(const std::string& what, const std::vector<RowDef>& rows,
              const std::vector<ColDef>& cols, const Expected& e, const Output& out,
              const std::string& calcOrg) {
  SCOPED_TRACE(what);
  std::map<int32_t, const RowDef*> rowOf;
  for (const RowDef& r : rows) rowOf[r.seq] = &r;
  auto same = [&](const Amounts& got, const Amounts& want, const std::string& where) {
    for (const ColDef& c : cols) {
      const __int128 g = got.count(c.number) ? got.at(c.number) : 0;
      const __int128 w = want.count(c.number) ? want.at(c.number) : 0;
      EXPECT_EQ(Text128(g), Text128(w)) << where << " column " << Code(c.number);
    }
  };
  std::set<std::tuple<std::string, int32_t, std::string>> seen;
  std::set<int32_t> calcSeen;
  for (const Line& l : out.lines) {
    const auto r = rowOf.find(l.rowSeq);
    ASSERT_NE(r, rowOf.end()) << "a line of no row: " << l.rowSeq;
    // The line carries its row's sign switch: what prints is the raw amount
    // turned by it.
    EXPECT_EQ(l.curRevSign, r->second->curRevSign) << "row " << l.rowId;
    if (l.recType == 0) {
      const auto key = std::make_tuple(l.orgId, l.rowSeq, l.acctId);
      const auto it = e.accountLines.find(key);
      if (it == e.accountLines.end()) {
        ADD_FAILURE() << "row " << l.rowId << " has a line of account " << l.orgId << " "
                      << l.acctId << " that it does not select";
        continue;
      }
      seen.insert(key);
      same(l.cols, it->second, "row " + l.rowId + " account " + l.orgId + " " + l.acctId);
    } else if (l.recType == 1) {
      if (l.orgId != calcOrg) {
        // Only the last company's line carries a consolidation's sums.
        for (const auto& [k, x] : l.cols) EXPECT_EQ(x, 0) << "row " << l.rowId << " of " << l.orgId;
        continue;
      }
      calcSeen.insert(l.rowSeq);
      const auto it = e.calcRows.find(l.rowSeq);
      ASSERT_NE(it, e.calcRows.end()) << "row " << l.rowId;
      same(l.cols, it->second, "calculated row " + l.rowId);
    }
  }
  for (const auto& [key, cells] : e.accountLines) {
    if (seen.count(key)) continue;
    bool zero = true;
    for (const auto& [k, x] : cells) zero = zero && x == 0;
    const RowDef* r = rowOf[std::get<1>(key)];
    EXPECT_TRUE(zero && r->noZero == 1) << "row " << r->id << " has no line of account "
                                        << std::get<0>(key) << " " << std::get<2>(key);
  }
  for (const auto& [seq, cells] : e.calcRows)
    EXPECT_TRUE(calcSeen.count(seq)) << "no line of calculated row " << rowOf[seq]->id;
  for (const auto& [groupBy, cells] : e.totals) {
    const auto it = out.totals.find(groupBy);
    if (it == out.totals.end()) {
      ADD_FAILURE() << "no group total " << groupBy;
      continue;
    }
    same(it->second, cells, "group total " + groupBy);
  }
  for (const auto& [groupBy, cells] : out.totals)
    EXPECT_TRUE(e.totals.count(groupBy)) << "a group total of no group: " << groupBy;
}

// The figures the statements' identities compare, per company and period.
struct Figures {
  std::map<std::string, __int128> x;  // "BSCYPY 220 A" ...
};

// Generates every predefined specification of company `company` for the
// regular period and period 14 and ties each out; then checks the
// statements' identities on the figures tied out.
void TieoutTest::TieOutCompany(int company) {
  const std::string org = companies_[static_cast<size_t>(company)];
  const Rows specs =
      Sql(org, "SELECT REPTDEFID, ROWSETID, COLSETID, DATASETID FROM QXREPT ORDER BY REPTDEFID");
  ASSERT_GE(specs.size(), 15u) << org;
  std::map<int, Figures> figures;
  size_t runs = 0, accountLines = 0;
  for (int16_t period : {kRegularPeriod, kAdjustmentPeriod}) {
    int32_t start = 0, end = 0;
    ASSERT_EQ(host::fiscalPeriodDates(links_[company], kYear, period, &start, &end), 0);
    for (const auto& spec : specs) {
      const std::string& id = spec[0];
      const bool consolidated = !spec[3].empty();
      // The company consolidation names SAMINC and SAMLTD in USD: it is
      // run from SAMINC.
      if (consolidated && org != "SAMINC") continue;
      const std::string what = org + " " + id + " period " + std::to_string(period);
      SCOPED_TRACE(what);
      const std::vector<RowDef> rows = RowSet(org, spec[1]);
      const std::vector<ColDef> cols = ColumnSet(org, spec[2]);
      ASSERT_FALSE(rows.empty());
      ASSERT_FALSE(cols.empty());
      int columns = 0;
      for (const ColDef& c : cols) columns = std::max(columns, c.number);
      const int64_t run = Generate(company, id, period);
      ASSERT_GT(run, 0) << what;
      ++runs;
      const Output out = Read(company, run, columns);
      const std::vector<std::string> orgs = consolidated
                                                ? std::vector<std::string>{"SAMINC", "SAMLTD"}
                                                : std::vector<std::string>{org};
      const Expected e = Expect(rows, cols, orgs, period, end);
      accountLines += e.accountLines.size();
      EXPECT_FALSE(e.accountLines.empty());
      EXPECT_FALSE(out.totals.empty());
      CheckRun(what, rows, cols, e, out, orgs.back());
      if (consolidated) {
        // C = A + B on every line and group total, and both companies
        // have lines.
        std::set<std::string> from;
        for (const Line& l : out.lines) {
          if (l.recType == 0) from.insert(l.orgId);
          EXPECT_EQ(l.cols.at(3), l.cols.at(1) + l.cols.at(2))
              << "row " << l.rowId << " " << l.acctId;
        }
        EXPECT_EQ(from, (std::set<std::string>{"SAMINC", "SAMLTD"}));
        for (const auto& [g, t] : out.totals) EXPECT_EQ(t.at(3), t.at(1) + t.at(2)) << g;
      }
      Figures& f = figures[period];
      for (const auto& [seq, cells] : e.calcRows)
        for (const auto& [k, x] : cells)
          for (const RowDef& r : rows)
            if (r.seq == seq) f.x[id + " " + r.id + " " + Code(k)] = x;
      for (const RowDef& r : rows)
        if (r.type == 0 && r.consolBy == 5) {
          const auto t = e.totals.find(TrimRight(Digits10(1) + Digits10(r.seq)));
          if (t != e.totals.end())
            for (const auto& [k, x] : t->second) f.x[id + " " + r.id + " " + Code(k)] = x;
        }
    }
  }
  EXPECT_GE(runs, 2u * 14);
  EXPECT_GT(accountLines, 500u);

  // The statements' identities, on the figures checked above.
  for (const auto& [period, f] : figures) {
    SCOPED_TRACE(org + " period " + std::to_string(period));
    const Figures& periodFigures = f;  // clang 14 cannot capture a structured binding
    auto at = [&](const std::string& k) {
      const auto it = periodFigures.x.find(k);
      EXPECT_NE(it, periodFigures.x.end()) << k;
      return it == periodFigures.x.end() ? __int128{0} : it->second;
    };
    for (const char* bs : {"BSCYPY", "BSYTDPT"}) {
      // Total assets against total liabilities and equity (raw signs; as
      // printed, the second reversed, they are equal).
      const __int128 assets = at(std::string(bs) + " 220 A");
      EXPECT_NE(assets, 0);
      EXPECT_EQ(Text128(assets), Text128(-at(std::string(bs) + " 350 A")));
      // The balance sheet's profit is the income statement's net income.
      EXPECT_EQ(Text128(at(std::string(bs) + " 330 A")), Text128(at("ISCYPY 230 A")));
    }
    EXPECT_EQ(Text128(at("BSCYPY 350 B")), Text128(-at("BSCYPY 220 B")));
    EXPECT_EQ(Text128(at("BSCYPY 330 B")), Text128(at("ISCYPY 230 B")));
    EXPECT_EQ(Text128(at("ISPQY 230 C")), Text128(at("ISCYPY 230 A")));
    // Operating, investing and financing against the change in cash: as
    // printed (the three totals reversed, the cash row not) equal, so in
    // raw signs opposite.
    for (const char* c : {"A", "B"}) {
      const std::string col = std::string(" ") + c;
      const __int128 flows = at("SCF 200" + col) + at("SCF 240" + col) + at("SCF 280" + col);
      EXPECT_NE(flows, 0);
      EXPECT_EQ(Text128(flows), Text128(-at("SCF 290" + col)));
      EXPECT_EQ(Text128(at("SCF 100" + col)), Text128(at("ISCYPY 230" + col)));
    }
  }
}

// SAMINC (USD, 12 periods), with the consolidation ISSSC of SAMINC and
// SAMLTD.
TEST_F(TieoutTest, SamincStatementsTieOut) { TieOutCompany(0); }
// SAMLTD (CAD, 12 periods).
TEST_F(TieoutTest, SamltdStatementsTieOut) { TieOutCompany(1); }
// SAMEUR (EUR, 13 periods, a fourth quarter of four).
TEST_F(TieoutTest, SameurStatementsTieOut) { TieOutCompany(2); }

}  // namespace
}  // namespace qxgen
