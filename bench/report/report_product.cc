// report_product: the product's side of report_bench. Generates one report
// specification through the generator QX0900 as the runner drives it, on a
// host session opened without password verification (as the tests do):
//
//   report_product --data DIR --org ORGID --spec REPTDEFID --year Y --period P
//                  [--totals ROWSET]
//
// Process command 0 (generate) on a request of the specification for
// fiscal year Y and period P, then command 1 (delete the run). With
// --totals, between the two, the calculated lines of the run's report
// lines (QXLINE, record type 1) whose row is a total of row set ROWSET
// (statements.h) are printed as "total SECTION ROW COLUMN AMOUNT" lines
// (the amount columns and the variance C of CYPYV or the total M of P12)
// for the benchmark to compare with the floor's; without it nothing is
// read back. Exit 0 when both commands succeed; the host's messages go to
// stderr.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "statements.h"

namespace {

struct Request {
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
};

int failed(host::SessionId s, const std::string& what, host::Status st) {
  for (const host::Message& m : host::msgAll(s))
    std::fprintf(stderr, "report_product: %s\n", m.text.c_str());
  std::fprintf(stderr, "report_product: %s (status %d)\n", what.c_str(), st);
  return 1;
}

// The view field number of `name`, 0 when the view has none.
int32_t fieldNumber(const Request& r, const std::string& name) {
  uint16_t count = 0;
  if (host::viewFieldCount(r.rvh, r.view, &count) != 0) return 0;
  for (int32_t i = 1; i <= count; ++i) {
    char got[10];
    int32_t n = 0;
    if (host::viewField(r.rvh, r.view, i, got, &n) != 0) continue;
    std::string s(got, sizeof got);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    if (s == name) return n;
  }
  return 0;
}

// Puts a text (blank-padded) or a number (16-bit) by field name, verified.
host::Status put(const Request& r, const std::string& name, const std::string* text, int number) {
  const int32_t n = fieldNumber(r, name);
  uint16_t t[4] = {};
  host::Status st = n == 0 ? host::HOST_BAD_ARGUMENT : host::viewType(r.rvh, r.view, n, t);
  if (st != 0) return st;
  if (text != nullptr) {
    std::string padded = *text;
    padded.resize(t[1], ' ');
    return host::viewPut(r.rvh, r.view, n, padded.data(), t[1], true);
  }
  const auto x = static_cast<int16_t>(number);
  return host::viewPut(r.rvh, r.view, n, &x, sizeof x, true);
}

// The calculated lines of run `seqno` (statements.h), read from the
// company's database.
int printTotals(const std::string& file, int64_t seqno, const bench::Statement& statement) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "report_product: cannot open %s\n", file.c_str());
    sqlite3_close(db);
    return 1;
  }
  const std::vector<std::string>& columns = bench::comparedColumns(statement);
  // QXLINE is stored compactly: its rows lie in klv_compact_QXLINE, the
  // fields outside the key in the JSON column klv_rest, without the ones
  // that are empty (blank, zero). A ledger set up before the output tables
  // were stored compactly keeps the plain table QXLINE, one column a field.
  sqlite3_stmt* probe = nullptr;
  bool compact = false;
  if (sqlite3_prepare_v2(db,
                         "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                         "name = 'klv_compact_QXLINE'",
                         -1, &probe, nullptr) == SQLITE_OK)
    compact = sqlite3_step(probe) == SQLITE_ROW;
  sqlite3_finalize(probe);
  auto rest = [compact](const std::string& field, const char* empty) {
    return compact ? "ifnull(json_extract(klv_rest, '$." + field + "'), " + empty + ")" : field;
  };
  std::string sql = "SELECT SECTNO, " + rest("ROWID", "''");
  for (const std::string& c : columns) sql += ", " + rest("COL" + c, "0");
  sql += std::string(" FROM ") + (compact ? "klv_compact_QXLINE" : "QXLINE") +
         " WHERE SEQNO = ? AND " + rest("RECTYPE", "0") + " = 1 ORDER BY SECTNO, ROWSEQ";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "report_product: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  sqlite3_bind_int64(st, 1, seqno);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* rowText = sqlite3_column_text(st, 1);
    std::string row = rowText ? reinterpret_cast<const char*>(rowText) : "";
    while (!row.empty() && row.back() == ' ') row.pop_back();
    bool total = false;
    for (const bench::TotalRow& t : statement.totals) total = total || row == t.id;
    if (!total) continue;
    for (size_t k = 0; k < columns.size(); ++k) {
      const bench::Key key{sqlite3_column_int(st, 0), row, columns[k]};
      std::printf("%s\n",
                  bench::totalLine(key, sqlite3_column_int64(st, 2 + static_cast<int>(k))).c_str());
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, org, spec, totals;
  int year = 0, period = 12;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const char* v = argv[i + 1];
    if (k == "--data") dir = v;
    else if (k == "--org") org = v;
    else if (k == "--spec") spec = v;
    else if (k == "--year") year = std::atoi(v);
    else if (k == "--period") period = std::atoi(v);
    else if (k == "--totals") totals = v;
  }
  if (dir.empty() || org.empty() || spec.empty() || year == 0 || argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: report_product --data DIR --org ORGID --spec REPTDEFID --year Y "
                 "--period P [--totals BS|IS]\n");
    return 2;
  }
  if (host::dbSetDirectory(dir) != 0 || host::rvRegistryAttach(dir) != 0) {
    std::fprintf(stderr, "report_product: %s is no installation\n", dir.c_str());
    return 1;
  }
  const host::SessionId s = host::sessionOpen("ADMIN", org);
  host::sessionSetDate(s, year * 10000 + 1231);
  host::LinkId link = 0;
  host::Status st = host::lnkOpen(s, org.c_str(), false, &link);
  if (st != 0) return failed(s, "cannot open company " + org, st);
  Request r;
  st = host::viewOpenById(s, host::viewIdFromText("QX0900"), link, 0, nullptr, 0, &r.rvh, &r.view);
  if (st != 0) return failed(s, "cannot open QX0900", st);
  const std::string yearText = std::to_string(year);
  if ((st = put(r, "REPTDEFID", &spec, 0)) != 0) return failed(s, "REPTDEFID " + spec, st);
  if ((st = put(r, "FISCYR", &yearText, 0)) != 0) return failed(s, "FISCYR", st);
  if ((st = put(r, "FISCPER", nullptr, period)) != 0) return failed(s, "FISCPER", st);
  if ((st = put(r, "PROCESSCMD", nullptr, 0)) != 0) return failed(s, "PROCESSCMD 0", st);
  st = host::viewProcess(r.rvh, r.view);
  if (host::isError(st)) return failed(s, "generating " + spec, st);
  unsigned char packed[10] = {};
  int64_t seqno = 0;
  const int32_t seqField = fieldNumber(r, "SEQNO");
  if (seqField == 0 || host::viewGet(r.rvh, r.view, seqField, packed, 10) != 0 ||
      host::decToScaled64(packed, 10, &seqno) != 0)
    return failed(s, "no run number", 0);
  int rc = 0;
  if (!totals.empty()) {
    const bench::Statement& statement =
        totals == "BS" ? bench::balanceSheet() : bench::incomeStatement();
    rc = printTotals(dir + "/" + org + ".db", seqno, statement);
  }
  if ((st = put(r, "PROCESSCMD", nullptr, 1)) != 0) return failed(s, "PROCESSCMD 1", st);
  st = host::viewProcess(r.rvh, r.view);
  if (host::isError(st)) return failed(s, "deleting run " + std::to_string(seqno), st);
  host::viewClose(r.rvh, r.view);
  host::lnkCloseSession(s);
  host::sessionClose(s);
  std::fflush(stdout);
  return rc;
}
