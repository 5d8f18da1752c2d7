// db_bench: the host table layer against raw SQLite prepared statements.
//
// Four workloads on one table of ledger-like rows, each run through the
// host calls and through hand-written prepared statements on an identical
// table in the same data directory, in the same run:
//   key read        random reads by key 0
//   insert          inserts inside one transaction
//   filtered browse a key-order walk under "TYPE = 3 AND AMOUNT > 0"
//   view browse     short browses as a view starts them: a filter text on
//                   the view's fields compiled by the view, handed to the
//                   table, walked (a few records of one account), then
//                   counted by the same filter; handed over once as text
//                   (rendered with the table's names, compiled again by
//                   each call) and once as the compiled tree (bound to the
//                   table's fields once, used by both calls)
// Each side runs several rounds; the best round counts. The ratio printed
// is raw time / host time (1.0 = as fast as raw SQLite; the goal is at
// least 0.5 for key reads and browses).
//
// Usage: db_bench [rows] [reads]   (defaults 20000 and 100000)
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/filter.h"
#include "host/link.h"
#include "host/record.h"
#include "host/session.h"
#include "host/table.h"

using namespace host;

namespace {

FieldEntry field(const char* name, uint16_t offset, uint16_t size, uint16_t type,
                 uint16_t dec = 0) {
  FieldEntry f;
  memset(f.name, ' ', sizeof f.name);
  memcpy(f.name, name, strlen(name));
  f.offset = offset;
  f.wLength = size;
  f.type = type;
  f.decimals = dec;
  return f;
}

// ACCTID t45, SEQ i32 (key 0), audit stamp, DESCR t60, AMOUNT d10.2, TYPE i16.
const std::vector<FieldEntry> kFields = {
    field("ACCTID", 0, 45, kTypeText),   field("SEQ", 45, 4, kTypeInt32),
    field("AUDTDATE", 49, 5, kTypeDate), field("AUDTTIME", 54, 5, kTypeTime),
    field("AUDTUSER", 59, 8, kTypeText), field("AUDTORG", 67, 6, kTypeText),
    field("DESCR", 73, 60, kTypeText),   field("AMOUNT", 133, 10, kTypeDecimal, 2),
    field("TYPE", 143, 2, kTypeInt16)};
constexpr uint16_t kRecLen = 145;
const uint16_t kKeys[] = {0, 2, 0, 1};

TableSpec spec(const char* name) {
  TableSpec s;
  memset(s.name, ' ', sizeof s.name);
  memcpy(s.name, name, strlen(name));
  s.recordLength = kRecLen;
  s.fieldCount = static_cast<uint16_t>(kFields.size());
  s.keyCount = 1;
  s.kind = kTableStored;
  s.key0Segments = 2;
  s.reserved = 0;
  return s;
}

struct Row {
  std::string acct;
  int32_t seq;
  std::string descr;
  int64_t amount;  // cents
  int16_t type;
};

std::vector<Row> makeRows(int n) {
  std::mt19937 rng(7);
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    char acct[32];
    snprintf(acct, sizeof acct, "%04d-%03d-%02d", i / 50, i % 50, i % 7);
    rows.push_back(Row{acct, i % 3, "Account description " + std::to_string(i),
                       static_cast<int64_t>(rng() % 2000000) - 1000000,
                       static_cast<int16_t>(rng() % 5)});
  }
  return rows;
}

void toImage(const Row& r, uint8_t* img) {
  memset(img, ' ', kRecLen);
  memcpy(img, r.acct.data(), r.acct.size());
  memcpy(img + 45, &r.seq, 4);
  decClear(img + 49, 5);
  decClear(img + 54, 5);
  memcpy(img + 73, r.descr.data(), r.descr.size());
  decFromInt64(img + 133, 10, 0, r.amount);  // the unscaled cents
  memcpy(img + 143, &r.type, 2);
}

double best(int rounds, const std::function<void()>& setup, const std::function<void()>& body) {
  double b = 1e99;
  for (int i = 0; i < rounds; ++i) {
    if (setup) setup();
    auto t0 = std::chrono::steady_clock::now();
    body();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < b) b = s;
  }
  return b;
}

void check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "db_bench: %s failed\n", what);
    exit(1);
  }
}

// Reads every column of the current row the way a caller would.
int64_t consume(sqlite3_stmt* st) {
  int64_t sum = 0;
  char buf[64];
  for (int c = 0; c < sqlite3_column_count(st); ++c) {
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
      case SQLITE_TEXT: {
        int n = sqlite3_column_bytes(st, c);
        memcpy(buf, sqlite3_column_text(st, c), n < 64 ? n : 64);
        sum += n + buf[0];
        break;
      }
      default: break;
    }
  }
  return sum;
}

// The view's side of a view browse: its own field list (exact-case names,
// its own field numbers), as a view's filter callbacks give it.
bool viewLookup(void*, const char* name, size_t len, FilterField* out) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    const FieldEntry& f = kFields[i];
    size_t n = 0;
    while (n < sizeof f.name && f.name[n] != ' ') ++n;
    if (n != len || memcmp(f.name, name, len) != 0) continue;
    *out = FilterField{static_cast<int32_t>(i + 1), f.type, f.wLength, f.decimals, true};
    return true;
  }
  return false;
}

bool viewName(void*, int32_t id, std::string* out) {
  if (id < 1 || static_cast<size_t>(id) > kFields.size()) return false;
  const FieldEntry& f = kFields[id - 1];
  size_t n = 0;
  while (n < sizeof f.name && f.name[n] != ' ') ++n;
  out->assign(f.name, n);
  return true;
}

// The filter of view browse `i`: one account's records of two types or
// with a large amount.
std::string viewFilter(int i, int accounts) {
  char acct[16];
  snprintf(acct, sizeof acct, "%04d", i % accounts);
  return std::string("ACCTID >= \"") + acct + "\" AND ACCTID < \"" + acct +
         "~\" AND (TYPE = 3 OR TYPE = 1 OR AMOUNT > 5000.50)";
}

void report(const char* name, int ops, double host, double raw) {
  printf("%-17s %9d ops  host %8.0f ops/s  raw %8.0f ops/s  ratio %.2f\n", name, ops, ops / host,
         ops / raw, raw / host);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? atoi(argv[1]) : 20000;
  int reads = argc > 2 ? atoi(argv[2]) : 100000;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("klv_bench_" + std::to_string(getpid()));
  std::string err;
  check(dbCreateDirectory(dir.string(), &err) == 0, "data directory");
  SessionId s = sessionOpen("BENCH", "BENCH");
  LinkId link = 0;
  check(lnkOpen(s, "BENCH", true, &link) == 0, "link");
  TableSpec hostSpec = spec("HOSTT"), rawSpec = spec("RAWT");
  check(tblCreate(link, &hostSpec, kFields.data(), kKeys) == 0, "create");
  check(tblCreate(link, &rawSpec, kFields.data(), kKeys) == 0, "create");
  TableHandle h = 0;
  check(tblOpen(link, &hostSpec, 0, &h) == 0, "open");
  sqlite3* raw = nullptr;
  check(sqlite3_open((dir / "BENCH.db").c_str(), &raw) == SQLITE_OK, "raw open");
  sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);

  std::vector<Row> data = makeRows(rows);
  std::vector<uint8_t> img(kRecLen);
  const int rounds = 3;

  // ---- inserts in one transaction ----
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(
      raw,
      "INSERT INTO RAWT (ACCTID, SEQ, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, DESCR, AMOUNT, TYPE) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      -1, &ins, nullptr);
  double hostIns = best(
      rounds, [&] { sqlExecute(link, "DELETE FROM HOSTT"); },
      [&] {
        int16_t lv;
        uint32_t id;
        check(lnkBeginTrans(link, &lv, &id) == 0, "begin");
        for (const Row& r : data) {
          toImage(r, img.data());
          check(tblInsert(link, h, img.data(), kRecLen) == 0, "insert");
        }
        check(lnkCommitTrans(link, &lv, id) == 0, "commit");
      });
  double rawIns = best(
      rounds, [&] { sqlite3_exec(raw, "DELETE FROM RAWT", nullptr, nullptr, nullptr); },
      [&] {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Row& r : data) {
          sqlite3_bind_text(ins, 1, r.acct.data(), static_cast<int>(r.acct.size()), SQLITE_STATIC);
          sqlite3_bind_int(ins, 2, r.seq);
          sqlite3_bind_int(ins, 3, 20240315);
          sqlite3_bind_int(ins, 4, 12000000);
          sqlite3_bind_text(ins, 5, "BENCH", 5, SQLITE_STATIC);
          sqlite3_bind_text(ins, 6, "BENCH", 5, SQLITE_STATIC);
          sqlite3_bind_text(ins, 7, r.descr.data(), static_cast<int>(r.descr.size()),
                            SQLITE_STATIC);
          sqlite3_bind_int64(ins, 8, r.amount);
          sqlite3_bind_int(ins, 9, r.type);
          check(sqlite3_step(ins) == SQLITE_DONE, "raw insert");
          sqlite3_reset(ins);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
      });

  // ---- key reads ----
  std::mt19937 rng(11);
  std::vector<int> order(reads);
  for (int& i : order) i = static_cast<int>(rng() % data.size());
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(raw, "SELECT * FROM RAWT WHERE ACCTID = ?1 AND SEQ = ?2", -1, &sel, nullptr);
  int64_t sink = 0;
  double hostRead = best(rounds, nullptr, [&] {
    for (int i : order) {
      toImage(data[i], img.data());
      check(tblRead(link, h, 0, img.data(), kRecLen) == 0, "read");
      sink += img[143];
    }
  });
  double rawRead = best(rounds, nullptr, [&] {
    for (int i : order) {
      const Row& r = data[i];
      sqlite3_bind_text(sel, 1, r.acct.data(), static_cast<int>(r.acct.size()), SQLITE_STATIC);
      sqlite3_bind_int(sel, 2, r.seq);
      check(sqlite3_step(sel) == SQLITE_ROW, "raw read");
      sink += consume(sel);
      sqlite3_reset(sel);
    }
  });

  // ---- filtered browse ----
  int hostHits = 0, rawHits = 0;
  double hostBrowse = best(rounds, nullptr, [&] {
    hostHits = 0;
    Status st = tblBrowse(link, h, 0, img.data(), kRecLen, 0, 0, "TYPE = 3 AND AMOUNT > 0");
    while (st == 0) {
      ++hostHits;
      st = tblFetch(link, h, img.data(), kRecLen);
    }
    check(st == DB_END_OF_TABLE, "browse");
  });
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(raw, "SELECT * FROM RAWT WHERE TYPE = ?1 AND AMOUNT > ?2 ORDER BY ACCTID, SEQ",
                     -1, &scan, nullptr);
  double rawBrowse = best(rounds, nullptr, [&] {
    rawHits = 0;
    sqlite3_bind_int(scan, 1, 3);
    sqlite3_bind_int(scan, 2, 0);
    while (sqlite3_step(scan) == SQLITE_ROW) {
      ++rawHits;
      sink += consume(scan);
    }
    sqlite3_reset(scan);
  });
  check(hostHits == rawHits, "same browse result");

  // ---- view browses: the filter handed to the table as rendered text ----
  const int accounts = (rows + 49) / 50;
  const int viewBrowses = 4000;
  int64_t hostViewHits = 0, rawViewHits = 0;
  std::vector<std::string> viewFilters;
  for (int i = 0; i < viewBrowses; ++i) viewFilters.push_back(viewFilter(i * 7, accounts));
  double hostView = best(rounds, nullptr, [&] {
    hostViewHits = 0;
    for (const std::string& text : viewFilters) {
      Filter* f = nullptr;
      check(filterCompile(text.c_str(), viewLookup, nullptr, &f, nullptr) == 0, "view compile");
      std::string tableText;
      check(filterRender(f, viewName, nullptr, &tableText) == 0, "render");
      Status st = tblBrowse(link, h, 0, img.data(), kRecLen, 0, 0, tableText.c_str());
      while (st == 0) {
        ++hostViewHits;
        st = tblFetch(link, h, img.data(), kRecLen);
      }
      check(st == DB_END_OF_TABLE, "view browse");
      check(filterRender(f, viewName, nullptr, &tableText) == 0, "render");
      uint32_t n = 0;
      check(tblFilterCount(link, h, tableText.c_str(), &n) == 0, "view count");
      hostViewHits += n;
      filterFree(f);
    }
  });
  // ---- view browses: the filter compiled once and handed over as such ----
  int64_t hostBoundHits = 0;
  double hostBound = best(rounds, nullptr, [&] {
    hostBoundHits = 0;
    for (const std::string& text : viewFilters) {
      Filter* f = nullptr;
      check(filterCompile(text.c_str(), viewLookup, nullptr, &f, nullptr) == 0, "view compile");
      Filter* bound = nullptr;
      check(tblBindFilter(link, h, f, viewName, nullptr, &bound, nullptr) == 0, "bind");
      Status st = tblBrowseCompiled(link, h, 0, img.data(), kRecLen, 0, 0, bound);
      while (st == 0) {
        ++hostBoundHits;
        st = tblFetch(link, h, img.data(), kRecLen);
      }
      check(st == DB_END_OF_TABLE, "view browse");
      uint32_t n = 0;
      check(tblFilterCountCompiled(link, h, bound, &n) == 0, "view count");
      hostBoundHits += n;
      filterFree(bound);
      filterFree(f);
    }
  });
  check(hostBoundHits == hostViewHits, "same view browse result, compiled");
  sqlite3_stmt* vscan = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT * FROM RAWT WHERE ACCTID >= ?1 AND ACCTID < ?2 AND (TYPE = ?3 OR "
                     "TYPE = ?4 OR AMOUNT > ?5) ORDER BY ACCTID, SEQ",
                     -1, &vscan, nullptr);
  sqlite3_stmt* vcount = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT count(*) FROM RAWT WHERE ACCTID >= ?1 AND ACCTID < ?2 AND (TYPE = ?3 "
                     "OR TYPE = ?4 OR AMOUNT > ?5)",
                     -1, &vcount, nullptr);
  double rawView = best(rounds, nullptr, [&] {
    rawViewHits = 0;
    for (int i = 0; i < viewBrowses; ++i) {
      char lo[16], hi[16];
      snprintf(lo, sizeof lo, "%04d", i * 7 % accounts);
      snprintf(hi, sizeof hi, "%04d~", i * 7 % accounts);
      for (sqlite3_stmt* q : {vscan, vcount}) {
        sqlite3_bind_text(q, 1, lo, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, hi, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(q, 3, 3);
        sqlite3_bind_int(q, 4, 1);
        sqlite3_bind_int64(q, 5, 500050);
      }
      while (sqlite3_step(vscan) == SQLITE_ROW) {
        ++rawViewHits;
        sink += consume(vscan);
      }
      sqlite3_reset(vscan);
      check(sqlite3_step(vcount) == SQLITE_ROW, "raw count");
      rawViewHits += sqlite3_column_int64(vcount, 0);
      sqlite3_reset(vcount);
    }
  });
  check(hostViewHits == rawViewHits, "same view browse result");

  printf("db_bench: %d rows, %d key reads, %d browse hits (best of %d rounds)\n", rows, reads,
         hostHits, rounds);
  report("key read", reads, hostRead, rawRead);
  report("insert (1 txn)", rows, hostIns, rawIns);
  report("filtered browse", rows, hostBrowse, rawBrowse);
  report("view browse text", viewBrowses, hostView, rawView);
  report("view browse tree", viewBrowses, hostBound, rawView);
  printf("view browse: the compiled hand-over takes %.2f of the text hand-over's time\n",
         hostBound / hostView);
  if (sink == 42) printf(" ");

  sqlite3_finalize(ins);
  sqlite3_finalize(sel);
  sqlite3_finalize(scan);
  sqlite3_finalize(vscan);
  sqlite3_finalize(vcount);
  sqlite3_close(raw);
  lnkCloseSession(s);
  sessionClose(s);
  std::filesystem::remove_all(dir);
  return 0;
}
