// report_floor: the yardstick of report_bench. The figures of the two
// measured statements straight from the ledger's SQLite files, with one
// prepared statement per company database stepped once:
//
//   report_floor --data DIR --report bs|is --companies N --year Y --period P
//                [--store compact|work]
//
//   bs  the consolidated balance sheet of companies LG0001..N in the first
//       company's functional currency: per account the balance at the end
//       of period P of year Y and of year Y - 1, each amount of a company
//       in another currency converted at the rate of the first company's
//       default rate type on the last day of period P and rounded to the
//       target currency's decimals, half away from zero, as the host's
//       money changer rounds; section 1.
//   is  the income statement of each company in its own currency: per
//       account the net change of periods 1 to 12 of year Y; section k for
//       the k-th company.
//
// Every account line is printed, then the subtotals of each account group
// within its row, the sums of the account rows, and the calculated rows of
// the statement as "total SECTION ROW COLUMN AMOUNT" lines (statements.h),
// which report_bench compares with the product's.
//
// With --store the report's lines (one per account line, one per row and
// total) are then written as a run's output and removed again, with raw
// SQLite (output_store.h): "compact" into a compact table of the first
// company's file, "work" through the generator's work table QXLINE first;
// the last line printed is then "stored N output rows".
#include <sqlite3.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "output_store.h"
#include "statements.h"

namespace {

using bench::Figures;
using bench::Key;
using bench::Statement;

struct Args {
  std::string dir, report;
  int companies = 1, year = 0, period = 12;
  bench::StoreKind store = bench::StoreKind::kNone;
};

[[noreturn]] void die(const std::string& what, sqlite3* db = nullptr) {
  std::fprintf(stderr, "report_floor: %s%s%s\n", what.c_str(), db ? ": " : "",
               db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

sqlite3* openDb(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    die("cannot open " + file, db);
  return db;
}

// The single text or integer answer of `sql` with its one text parameter.
std::string oneText(sqlite3* db, const char* sql, const std::string& p1 = "") {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) die(sql, db);
  if (!p1.empty()) sqlite3_bind_text(st, 1, p1.c_str(), -1, SQLITE_TRANSIENT);
  std::string out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  return out;
}

// Rounds a / b half away from zero (b > 0).
__int128 roundedDiv(__int128 a, __int128 b) {
  const __int128 q = ((a < 0 ? -a : a) + b / 2) / b;
  return a < 0 ? -q : q;
}

__int128 pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A rate into the report currency: 7 decimals, operator 1 multiply or 2
// divide; the target's decimals.
struct Conversion {
  bool needed = false;
  int64_t rate = 0;
  int oper = 1;
  int decimals = 2;
  int64_t apply(int64_t amount) const {
    if (!needed) return amount;
    const int d = decimals;
    const __int128 r = oper == 1 ? roundedDiv(static_cast<__int128>(amount) * rate, pow10(10 - d))
                                 : roundedDiv(static_cast<__int128>(amount) * pow10(4 + d), rate);
    return static_cast<int64_t>(r * pow10(3 - d));
  }
};

void printAmount(int64_t a) {
  const uint64_t u = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  std::printf(" %s%" PRIu64 ".%03" PRIu64, a < 0 ? "-" : "", u / 1000, u % 1000);
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (v == nullptr) die("missing value of " + k);
    ++i;
    if (k == "--data") a.dir = v;
    else if (k == "--report") a.report = v;
    else if (k == "--companies") a.companies = std::atoi(v);
    else if (k == "--year") a.year = std::atoi(v);
    else if (k == "--period") a.period = std::atoi(v);
    else if (k == "--store" && std::strcmp(v, "compact") == 0) a.store = bench::StoreKind::kCompact;
    else if (k == "--store" && std::strcmp(v, "work") == 0) a.store = bench::StoreKind::kWork;
    else die("unknown argument " + k);
  }
  const bool bs = a.report == "bs";
  if (a.dir.empty() || (!bs && a.report != "is") || a.year == 0 || a.period < 1 || a.period > 12)
    die("usage: report_floor --data DIR --report bs|is --companies N --year Y --period P "
        "[--store compact|work]");
  static char outBuf[1 << 16];
  std::setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);
  const Statement& statement = bs ? bench::balanceSheet() : bench::incomeStatement();

  // The companies and their currencies; the first one's rate type, rate
  // date and currency decimals.
  std::vector<std::string> orgs;
  for (int k = 1; k <= a.companies; ++k) {
    char org[16];
    std::snprintf(org, sizeof org, "LG%04d", k);
    orgs.push_back(org);
  }
  sqlite3* system = openDb(a.dir + "/system.db");
  std::vector<std::string> homes;
  for (const std::string& org : orgs) {
    const std::string h = oneText(system, "SELECT HOMECUR FROM ASORGS WHERE ORGID = ?", org);
    if (h.empty()) die("no company " + org);
    homes.push_back(h);
  }
  const std::string target = homes.front();
  std::string rateType;
  int32_t rateDate = 0;
  int decimals = 2;
  if (bs) {
    sqlite3* first = openDb(a.dir + "/" + orgs.front() + ".db");
    rateType = oneText(first, "SELECT DFLRATETYP FROM GLOPT");
    const std::string sql =
        "SELECT ENDDATE" + std::to_string(a.period) + " FROM CSFSC WHERE FSCYEAR = ?";
    rateDate = std::atoi(oneText(first, sql.c_str(), std::to_string(a.year)).c_str());
    sqlite3_close(first);
    decimals =
        std::atoi(oneText(system, "SELECT DECIMALS FROM CSCCD WHERE CURID = ?", target).c_str());
  }

  Figures figures;  // account rows and totals
  std::map<std::tuple<int, std::string, std::string, std::string>, int64_t> groups;
  const int columns = bs ? 2 : 12;
  // The lines written as output with --store.
  const bool storing = a.store != bench::StoreKind::kNone;
  std::vector<bench::OutputLine> lines;
  const char* const kLetters = "ABCDEFGHIJKL";
  // One statement per company: its functional fiscal sets of the actuals
  // with their accounts and groups.
  std::string sql =
      "SELECT a.ACCTID, a.ACCTDESC, a.ACCTTYPE, a.ACCTGRPCOD, "
      "CASE WHEN a.ACTIVESW = 1 THEN COALESCE(g.GRPCOD, 0) ELSE 0 END, f.FSCSYR, f.OPENBAL";
  for (int p = 1; p <= 12; ++p) sql += ", f.NETPERD" + std::to_string(p);
  sql +=
      " FROM GLAFS f JOIN GLAMF a ON a.ACCTID = f.ACCTID"
      " LEFT JOIN GLACGRP g ON g.ACCTGRPCOD = a.ACCTGRPCOD"
      " WHERE f.FSCSDSG = 'A' AND f.FSCSCURTYP = 'F' AND f.FSCSCURN = ?1"
      " AND f.FSCSYR IN (?2, ?3) ORDER BY f.ACCTID, f.FSCSYR";
  for (size_t c = 0; c < orgs.size(); ++c) {
    const int section = bs ? 1 : static_cast<int>(c) + 1;
    Conversion conv;
    if (bs && homes[c] != target) {
      conv.needed = true;
      conv.decimals = decimals;
      sqlite3_stmt* st = nullptr;
      const char* rq =
          "SELECT RATE, RATEOPER FROM CSCRR WHERE HOMECUR = ? AND RATETYPE = ? AND SOURCECUR = ? "
          "AND RATEDATE <= ? ORDER BY RATEDATE DESC LIMIT 1";
      if (sqlite3_prepare_v2(system, rq, -1, &st, nullptr) != SQLITE_OK) die(rq, system);
      sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, rateType.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, homes[c].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 4, rateDate);
      if (sqlite3_step(st) != SQLITE_ROW)
        die("no rate " + rateType + " for " + homes[c] + " into " + target);
      conv.rate = sqlite3_column_int64(st, 0);
      conv.oper = sqlite3_column_int(st, 1);
      sqlite3_finalize(st);
    }
    sqlite3* db = openDb(a.dir + "/" + orgs[c] + ".db");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) die(sql, db);
    sqlite3_bind_text(st, 1, homes[c].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, std::to_string(a.year).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, std::to_string(bs ? a.year - 1 : a.year).c_str(), -1,
                      SQLITE_TRANSIENT);
    // The rows of one account (in year order) make its line.
    std::string account;
    int64_t amounts[12] = {};
    std::string desc, group, acctType;
    const bench::AccountRow* row = nullptr;
    auto flush = [&] {
      if (account.empty() || row == nullptr) return;
      std::printf("%s %-45s %-30.30s %-12s %s", orgs[c].c_str(), account.c_str(), desc.c_str(),
                  group.c_str(), row->id);
      for (int k = 0; k < columns; ++k) {
        printAmount(amounts[k]);
        const std::string col(1, kLetters[k]);
        figures[Key{section, row->id, col}] += amounts[k];
        groups[{section, row->id, group, col}] += amounts[k];
      }
      std::printf("\n");
      if (storing) {
        bench::OutputLine l;
        l.section = section;
        l.rowSeq = std::atoi(row->id);
        l.orgId = orgs[c];
        l.acctId = account;
        l.rowId = row->id;
        l.acctDesc = desc;
        l.acctType = acctType;
        l.acctGrpCod = group;
        l.amounts.assign(amounts, amounts + columns);
        // The calculated column: the variance, or the year's total.
        int64_t calc = bs ? amounts[0] - amounts[1] : 0;
        if (!bs)
          for (int k = 0; k < columns; ++k) calc += amounts[k];
        l.amounts.push_back(calc);
        lines.push_back(std::move(l));
      }
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const char* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (account != id) {
        flush();
        account = id;
        std::memset(amounts, 0, sizeof amounts);
        desc = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        group = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        acctType = type ? type : "";
        row = bench::rowOf(statement, sqlite3_column_int(st, 4), type && *type ? type[0] : ' ');
      }
      const int year = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
      if (bs) {
        int64_t balance = sqlite3_column_int64(st, 6);
        for (int p = 1; p <= a.period; ++p) balance += sqlite3_column_int64(st, 6 + p);
        amounts[year == a.year ? 0 : 1] = conv.apply(balance);
      } else {
        for (int p = 1; p <= 12; ++p) amounts[p - 1] = sqlite3_column_int64(st, 6 + p);
      }
    }
    if (rc != SQLITE_DONE) die("reading " + orgs[c], db);
    flush();
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  sqlite3_close(system);

  // Subtotals of each account group within its row, the rows, the totals.
  for (const auto& [k, v] : groups) {
    std::printf("group %d %s %s %s", std::get<0>(k), std::get<1>(k).c_str(), std::get<2>(k).c_str(),
                std::get<3>(k).c_str());
    printAmount(v);
    std::printf("\n");
  }
  bench::addTotals(statement, &figures);
  bench::addCalculatedColumns(statement, &figures);
  for (const auto& [k, v] : figures) {
    bool total = false;
    for (const bench::TotalRow& t : statement.totals) total = total || k.row == t.id;
    if (total) {
      std::printf("%s\n", bench::totalLine(k, v).c_str());
    } else {
      std::printf("row %d %s %s", k.section, k.row.c_str(), k.column.c_str());
      printAmount(v);
      std::printf("\n");
    }
  }
  if (std::fflush(stdout) != 0) return 1;
  if (storing) {
    // One calculated line per row and total of each section.
    const std::vector<std::string>& compared = bench::comparedColumns(statement);
    std::map<std::pair<int, std::string>, std::vector<int64_t>> rows;
    for (const auto& [k, v] : figures) {
      std::vector<int64_t>& amounts = rows[{k.section, k.row}];
      amounts.resize(compared.size());
      for (size_t i = 0; i < compared.size(); ++i)
        if (compared[i] == k.column) amounts[i] = v;
    }
    for (auto& [k, amounts] : rows) {
      bench::OutputLine l;
      l.section = k.first;
      l.rowSeq = std::atoi(k.second.c_str());
      l.recType = 1;
      l.rowId = k.second;
      l.amounts = std::move(amounts);
      lines.push_back(std::move(l));
    }
    size_t written = 0;
    std::string why;
    if (!bench::storeOutput(a.store, a.dir + "/" + orgs.front() + ".db", lines, &written, &why))
      die("output store: " + why);
    if (written != lines.size()) die("output store: not every line was written");
    std::printf("stored %zu output rows\n", written);
    if (std::fflush(stdout) != 0) return 1;
  }
  return 0;
}
