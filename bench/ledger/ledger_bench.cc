// ledger_bench: how fast the large-ledger generator writes an installation
// through the host links, beside a raw SQLite insert of the same rows.
//
//   ledger_bench [--companies N] [--accounts N] [--years N] [--dir PATH]
//                [--no-sql-text]
//
// Four runs of the same generator, each into a fresh directory:
//   generate      rows only counted (the generator's own cost)
//   table layer   the generator's path: record images through tblInsert
//   SQL text      multi-row INSERT texts through sqlExecute (skipped with
//                 --no-sql-text)
//   raw SQLite    prepared INSERT per row, one transaction per database
// Every run includes the generation; the last line also gives the ratio
// with the generation time taken out.
// The default size (3 x 5,000 x 4) runs in seconds; the size is
// --companies 10 --accounts 20000 --years 4.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/session.h"
#include "raw_sink.h"
#include "samples/generator.h"
#include "samples/link_sink.h"
#include "samples/table_sink.h"

using namespace host;
using namespace host::samples;
namespace fs = std::filesystem;

namespace {

struct Result {
  double seconds = 0;
  int64_t rows = 0;
  bool ok = false;
};

template <typename Make>
Result timed(const char* label, const fs::path& dir, const LedgerSize& size, Make make) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string err;
  if (dbCreateDirectory(dir.string(), &err) != 0) {
    std::fprintf(stderr, "%s: %s\n", label, err.c_str());
    return {};
  }
  SessionId s = sessionOpen("ADMIN", "LG0001");
  Result r;
  std::string why;
  auto t0 = std::chrono::steady_clock::now();
  Status st = make(s, dir, size, &why);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  lnkCloseSession(s);
  sessionClose(s);
  r.ok = st == 0;
  if (!r.ok) std::fprintf(stderr, "%s failed: status %d %s\n", label, st, why.c_str());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  LedgerSize size;
  size.companies = 3;
  size.accounts = 5000;
  size.years = 4;
  fs::path dir = fs::temp_directory_path() / "klv_ledger_bench";
  bool sqlText = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
    if (a == "--companies") size.companies = std::atoi(next());
    else if (a == "--accounts") size.accounts = std::atoi(next());
    else if (a == "--years") size.years = std::atoi(next());
    else if (a == "--dir") dir = next();
    else if (a == "--no-sql-text") sqlText = false;
    else {
      std::fprintf(
          stderr,
          "usage: %s [--companies N] [--accounts N] [--years N] [--dir PATH] [--no-sql-text]\n",
          argv[0]);
      return 2;
    }
  }
  StampOptions stamp;

  int64_t rows = 0;
  Result gen = timed("generate", dir / "count", size,
                     [&](SessionId, const fs::path&, const LedgerSize& z, std::string* why) {
                       CountingSink sink;
                       Status st = writeLargeLedger(sink, z, stamp, why);
                       rows = sink.rows();
                       return st;
                     });
  Result layer = timed("table layer", dir / "layer", size,
                       [&](SessionId s, const fs::path&, const LedgerSize& z, std::string* why) {
                         TableSink sink(s);
                         return writeLargeLedger(sink, z, stamp, why);
                       });
  Result text;
  if (sqlText) {
    text = timed("SQL text", dir / "text", size,
                 [&](SessionId s, const fs::path&, const LedgerSize& z, std::string* why) {
                   LinkSink sink(s);
                   return writeLargeLedger(sink, z, stamp, why);
                 });
  }
  Result raw = timed("raw SQLite", dir / "raw", size,
                     [&](SessionId, const fs::path& d, const LedgerSize& z, std::string* why) {
                       RawSink sink(d.string());
                       Status st = writeLargeLedger(sink, z, stamp, why);
                       if (st != 0 && why) *why += " " + sink.error();
                       return st;
                     });
  if (!gen.ok || !layer.ok || !raw.ok || (sqlText && !text.ok)) return 1;

  std::printf("ledger: %d companies x %d accounts x %d years = %lld rows\n", size.companies,
              size.accounts, size.years, static_cast<long long>(rows));
  auto line = [&](const char* label, const Result& r) {
    std::printf("  %-13s %8.3f s  %10.0f rows/s  %5.2f x raw\n", label, r.seconds, rows / r.seconds,
                r.seconds / raw.seconds);
  };
  line("generate", gen);
  line("table layer", layer);
  if (sqlText) line("SQL text", text);
  line("raw SQLite", raw);
  std::printf("table layer / raw SQLite time ratio: %.2f (without generation: %.2f)\n",
              layer.seconds / raw.seconds,
              (layer.seconds - gen.seconds) / (raw.seconds - gen.seconds));
  fs::remove_all(dir);
  return 0;
}
