// report_bench: the product's two measured statements on the large ledger
// against the floor program, each as its own process.
//
//   report_bench --size S|M|L [--rounds N] [--dir PATH]
//
// Sizes (two fiscal years, 2023 and 2024; the reports are of period 12 of
// 2024):
//   S  1 company  x  2,000 accounts
//   M  1 company  x 20,000 accounts
//   L 10 companies x 20,000 accounts
//
// The ledger of a size is written once into PATH/<size> (default: the
// system's temporary folder, klv_report_bench/<size>) and reused while its
// marker file says the set-up finished. The set-up is a user's, through
// klvadmin: init, sample --companies --accounts --years, activate every
// company, then in LG0001 two data definitions and two report
// specifications through the view console:
//   BENCHBS  row set BS over column set CYPYV, data definition BENCHCON: by
//            company (SORTBY 3), consolidated (SWCONSOL 1), all companies;
//            LG0001's functional currency, its default rate type;
//   BENCHIS  row set IS over column set P12, data definition BENCHSEC: by
//            company, not consolidated: one section per company.
//
// Each statement then runs three floors and the product in turn (F F2 F3
// P F F2 F3 P ...), after one warm-up round whose outputs are kept: the
// product's calculated lines (its type totals and grand totals) are
// compared with each floor's to the cent. The floors:
//   floor   report_floor: the figures straight from the ledger;
//   F2      the floor plus a compact output store: the same report's lines
//           inserted into the company file as key columns and one blob of
//           the non-default fields, committed, then deleted (report_floor
//           --store compact);
//   F3      F2 with the generator's work table in front: each line
//           inserted into the in-memory 490-column table QXLINE and read
//           back once (report_floor --store work).
// Wall time is taken around each process, peak memory is the child's
// maximum resident size from wait4; ratios are product / floor, round by
// round, and their median is printed, the raw floor's on its "ratio" line
// and each other floor's on a line of its own. Exit 1 when a process fails
// or the totals differ, 2 on wrong usage.
//
// Then each statement once more through the report-set runner runklv, as
// a scheduler starts it: signed on as the administrator, the report
// generated, exported to PDF (one report set) and to XLSX (another) and
// delivered into PATH/<size>-runner-out; each export is its own process,
// paired with a floor run (floor, PDF, XLSX per round), and its median
// wall time, peak memory and ratio are printed on lines of their own:
// they include the sign-on's password hash (64 MiB by design) and the
// export. The report sets (BENCHBSPDF, BENCHBSXLSX, BENCHISPDF,
// BENCHISXLSX) are made once with the set-up, or added to a folder set up
// before they existed.
//
// Programs are started with an argument vector (no command interpreter)
// from the folder of this program: klvadmin, report_floor, report_product,
// runklv.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "statements.h"

namespace fs = std::filesystem;
using bench::Keep;
using bench::Run;
using bench::runProcess;

namespace {

struct Size {
  const char* name;
  int companies, accounts;
};
constexpr Size kSizes[] = {{"S", 1, 2000}, {"M", 1, 20000}, {"L", 10, 20000}};
constexpr int kYears = 2;
constexpr int kFirstYear = 2023;  // the ledger generator's first year
constexpr int kYear = kFirstYear + kYears - 1;
constexpr int kPeriod = 12;
constexpr char kAdminPassword[] = "bench-admin";
// A ledger made when its sets delivered into the data folder (which runklv
// refuses) has the older marker and is made anew.
constexpr char kReady[] = "report_bench.ready-2";
// The marker of the runner's report sets, made after the ledger's set-up
// (a folder prepared before the sets existed gets them once).
constexpr char kSetsReady[] = "report_bench.sets";

// Where the runner delivers the reports: beside the ledger's folder, since
// runklv delivers nothing into a data folder.
fs::path runnerOut(const fs::path& data) {
  return data.parent_path() / (data.filename().string() + "-runner-out");
}

// The runner's report sets: one report each, exported to PDF (FORMAT 0)
// or XLSX (FORMAT 4), one file per report, delivered into a folder.
struct RunnerSet {
  const char* id;      // GROUPID
  const char* spec;    // its one report specification
  const char* format;  // what report_bench prints
  int formatCode;      // FORMAT
};
constexpr RunnerSet kRunnerSets[] = {
    {"BENCHBSPDF", "BENCHBS", "PDF", 0},
    {"BENCHBSXLSX", "BENCHBS", "XLSX", 4},
    {"BENCHISPDF", "BENCHIS", "PDF", 0},
    {"BENCHISXLSX", "BENCHIS", "XLSX", 4},
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string orgOf(int k) {
  char org[16];
  std::snprintf(org, sizeof org, "LG%04d", k);
  return org;
}

// Runs one set-up step through klvadmin; false (with its output) on failure.
bool klvadmin(const fs::path& bin, const fs::path& data, std::vector<std::string> args) {
  std::vector<std::string> argv = {(bin / "klvadmin").string(), "--data", data.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const Run r = runProcess(argv, {std::string("KLV_ADMIN_PASSWORD=") + kAdminPassword}, Keep::kAll);
  if (r.status == 0) return true;
  std::string line;
  for (const std::string& a : args) line += " " + a;
  std::fprintf(stderr, "report_bench: klvadmin%s failed (exit %d)\n%s", line.c_str(), r.status,
               r.output.c_str());
  return false;
}

// The runner's report sets of the benchmark in LG0001 (kRunnerSets), made
// unless their marker says they are there.
bool prepareSets(const fs::path& bin, const fs::path& data) {
  if (fs::exists(data / kSetsReady)) return true;
  std::error_code ec;
  fs::create_directories(runnerOut(data), ec);
  if (ec) {
    std::fprintf(stderr, "report_bench: cannot make %s: %s\n", runnerOut(data).c_str(),
                 ec.message().c_str());
    return false;
  }
  const fs::path script = data / "report_bench_sets.klv";
  {
    std::ofstream out(script);
    out << "# The runner's report sets of the benchmark: one report each, one file per\n"
        << "# report, delivered into a folder.\n";
    for (const RunnerSet& set : kRunnerSets)
      out << "init\nput GROUPID=" << set.id << " \"DESC=" << set.spec << " as " << set.format
          << "\" DELMETHOD=3 FORMAT=" << set.formatCode << " SWSINGLE=0\n"
          << "put \"PRINTDIR=" << runnerOut(data).string() << "\"\n"
          << "detail new\ndetail put REPTDEFID=" << set.spec << "\ndetail insert\ninsert\n";
  }
  if (!klvadmin(bin, data, {"view", "LG0001", "QX0020", "--script", script.string()})) return false;
  std::ofstream(data / kSetsReady) << "sets\n";
  return true;
}

// Activates again each company of a ledger kept from an earlier build whose
// tables are of an earlier data level, which upgrades them; a company at
// the build's own level is left alone.
bool bringUpToDate(const fs::path& bin, const fs::path& data, const Size& size) {
  for (int k = 1; k <= size.companies; ++k) {
    const Run check = runProcess(
        {(bin / "klvadmin").string(), "--data", data.string(), "activate", "--check", orgOf(k)},
        {std::string("KLV_ADMIN_PASSWORD=") + kAdminPassword}, Keep::kAll);
    if (check.status != 0 && !klvadmin(bin, data, {"activate", orgOf(k)})) return false;
  }
  return true;
}

// The ledger and the product's set-up of `size` in `data`, made unless its
// marker says it is there.
bool prepare(const fs::path& bin, const fs::path& data, const Size& size) {
  if (fs::exists(data / kReady)) {
    std::printf("ledger %s: reusing %s\n", size.name, data.string().c_str());
    return bringUpToDate(bin, data, size) && prepareSets(bin, data);
  }
  std::printf("ledger %s: writing %s\n", size.name, data.string().c_str());
  std::fflush(stdout);
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data.parent_path(), ec);
  const auto t0 = std::chrono::steady_clock::now();
  if (!klvadmin(bin, data, {"init"})) return false;
  if (!klvadmin(bin, data,
                {"sample", "--companies", std::to_string(size.companies), "--accounts",
                 std::to_string(size.accounts), "--years", std::to_string(kYears)}))
    return false;
  for (int k = 1; k <= size.companies; ++k)
    if (!klvadmin(bin, data, {"activate", orgOf(k)})) return false;
  const std::string last = orgOf(size.companies);
  const fs::path script = data / "report_bench.klv";
  {
    std::ofstream out(script);
    out << "# The data definitions of the benchmark's reports.\n"
        << "init put DATASETID=BENCHCON \"DESC=All companies, consolidated\" SORTBY=3 "
           "SWCONSOL=1 COYFROM=LG0001 COYTO="
        << last << " insert\n"
        << "init put DATASETID=BENCHSEC \"DESC=All companies, one section each\" SORTBY=3 "
           "SWCONSOL=0 COYFROM=LG0001 COYTO="
        << last << " insert\n";
  }
  if (!klvadmin(bin, data, {"view", "LG0001", "QX0130", "--script", script.string()})) return false;
  {
    std::ofstream out(script);
    out << "# The report specifications of the benchmark.\n"
        << "init put REPTDEFID=BENCHBS \"DESC=Consolidated balance sheet\" ROWSETID=BS "
           "COLSETID=CYPYV DATASETID=BENCHCON DELMETHOD=1 insert\n"
        << "init put REPTDEFID=BENCHIS \"DESC=Monthly income statement by company\" "
           "ROWSETID=IS COLSETID=P12 DATASETID=BENCHSEC DELMETHOD=1 insert\n";
  }
  if (!klvadmin(bin, data, {"view", "LG0001", "QX0190", "--script", script.string()})) return false;
  if (!prepareSets(bin, data)) return false;
  std::ofstream(data / kReady) << size.name << "\n";
  std::printf("ledger %s: set up in %.1f s\n", size.name,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  return true;
}

// The "total ..." lines of an output.
bench::Figures totalsOf(const std::string& output) {
  bench::Figures f;
  std::istringstream in(output);
  std::string line;
  bench::Key k;
  int64_t v = 0;
  while (std::getline(in, line))
    if (bench::parseTotalLine(line, &k, &v)) f[k] = v;
  return f;
}

// Compares the product's totals with the floor's to the cent: every line
// of either must be in the other with the same amount, except that a line
// of zero may be missing (a report may leave out a line of zeros). Prints
// the outcome and up to ten differences.
bool sameTotals(const char* report, const bench::Figures& floor, const bench::Figures& product) {
  if (floor.empty()) {
    std::printf("%s totals: the floor printed none\n", report);
    return false;
  }
  int differ = 0;
  auto check = [&](const bench::Figures& a, const bench::Figures& b, bool floorFirst) {
    for (const auto& [k, v] : a) {
      auto it = b.find(k);
      const int64_t other = it == b.end() ? 0 : it->second;
      if (bench::cents(other) == bench::cents(v)) continue;
      if (!floorFirst && it != b.end()) continue;  // counted in the first pass
      if (++differ > 10) continue;
      const std::string line = bench::totalLine(k, v);
      const std::string missing = it == b.end() ? "has no such line" : bench::totalLine(k, other);
      if (floorFirst)
        std::printf("  %s differs: floor %s, product %s\n", report, line.c_str(), missing.c_str());
      else
        std::printf("  %s differs: the floor has no line for product %s\n", report, line.c_str());
    }
  };
  check(floor, product, true);
  check(product, floor, false);
  if (differ == 0) {
    std::printf("%s totals: %zu equal to the cent\n", report, floor.size());
    return true;
  }
  std::printf("%s totals: %d differ from the floor's %zu\n", report, differ, floor.size());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizeName = "S";
  int rounds = 0;
  fs::path dir = fs::temp_directory_path() / "klv_report_bench";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--size" && v) sizeName = v, ++i;
    else if (a == "--rounds" && v) rounds = std::atoi(v), ++i;
    else if (a == "--dir" && v) dir = v, ++i;
    else {
      std::fprintf(stderr, "usage: report_bench --size S|M|L [--rounds N] [--dir PATH]\n");
      return 2;
    }
  }
  const Size* size = nullptr;
  for (const Size& s : kSizes)
    if (sizeName == s.name) size = &s;
  if (size == nullptr || rounds < 0) {
    std::fprintf(stderr, "report_bench: --size is S, M or L; --rounds a positive number\n");
    return 2;
  }
  if (rounds == 0) rounds = sizeName == "S" ? 7 : sizeName == "M" ? 5 : 3;
  std::error_code ec;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const fs::path data = fs::absolute(dir) / size->name;
  if (!prepare(bin, data, *size)) return 1;

  std::printf("size %s: %d x %d accounts, fiscal years %d-%d, period %d of %d; %d rounds\n",
              size->name, size->companies, size->accounts, kFirstYear, kYear, kPeriod, kYear,
              rounds);
  bool ok = true;
  struct Report {
    const char* name;   // bs, is
    const char* title;  // what it prints
    const char* spec;   // the report specification
    const char* rowSet;
  };
  const Report reports[] = {
      {"bs", "consolidated balance sheet (BS, CYPYV)", "BENCHBS", "BS"},
      {"is", "monthly income statement (IS, P12)", "BENCHIS", "IS"},
  };
  auto floorArgsOf = [&](const char* report) {
    return std::vector<std::string>{(bin / "report_floor").string(),
                                    "--data",
                                    data.string(),
                                    "--report",
                                    report,
                                    "--companies",
                                    std::to_string(size->companies),
                                    "--year",
                                    std::to_string(kYear),
                                    "--period",
                                    std::to_string(kPeriod)};
  };
  for (const Report& rep : reports) {
    const std::vector<std::string> floorArgs = floorArgsOf(rep.name);
    std::vector<std::string> productArgs = {(bin / "report_product").string(),
                                            "--data",
                                            data.string(),
                                            "--org",
                                            "LG0001",
                                            "--spec",
                                            rep.spec,
                                            "--year",
                                            std::to_string(kYear),
                                            "--period",
                                            std::to_string(kPeriod)};
    std::printf("%s %s\n", rep.name, rep.title);
    // The warm-up pair, whose totals are compared.
    const Run floorWarm = runProcess(floorArgs, {}, Keep::kTotals);
    std::vector<std::string> checked = productArgs;
    checked.insert(checked.end(), {"--totals", rep.rowSet});
    const Run productWarm = runProcess(checked, {}, Keep::kTotals);
    if (floorWarm.status != 0 || productWarm.status != 0) {
      std::printf("%s: %s failed (exit %d)\n", rep.name,
                  floorWarm.status != 0 ? "the floor" : "the product",
                  floorWarm.status != 0 ? floorWarm.status : productWarm.status);
      ok = false;
      continue;
    }
    std::printf("  floor output: %zu bytes\n", floorWarm.outputBytes);
    if (!sameTotals(rep.name, totalsOf(floorWarm.output), totalsOf(productWarm.output))) ok = false;
    // The floors with an output store, each checked once against the raw
    // floor's totals (they print the same figures, then store the lines).
    struct StoreFloor {
      const char* kind;   // report_floor --store KIND
      const char* title;  // what report_bench prints
      std::vector<std::string> args;
      std::vector<double> wall, peak, ratio;
    };
    StoreFloor stores[] = {{"compact", "floor+store", {}, {}, {}, {}},
                           {"work", "floor+store+work", {}, {}, {}, {}}};
    bool storesRan = true;
    for (StoreFloor& x : stores) {
      x.args = floorArgs;
      x.args.insert(x.args.end(), {"--store", x.kind});
      const Run warm = runProcess(x.args, {}, Keep::kTotals);
      if (warm.status != 0) {
        std::printf("%s: the %s floor failed (exit %d)\n", rep.name, x.title, warm.status);
        storesRan = false;
        continue;
      }
      const std::string what = std::string(rep.name) + " " + x.title;
      if (!sameTotals(what.c_str(), totalsOf(floorWarm.output), totalsOf(warm.output))) ok = false;
    }
    if (!storesRan) {
      ok = false;
      continue;
    }
    std::vector<double> fw, fm, pw, pm, ratio;
    for (int r = 1; r <= rounds; ++r) {
      const Run f = runProcess(floorArgs, {}, Keep::kNothing);
      Run withStore[2];
      for (int k = 0; k < 2; ++k) withStore[k] = runProcess(stores[k].args, {}, Keep::kNothing);
      const Run p = runProcess(productArgs, {}, Keep::kNothing);
      const char* failed = f.status != 0              ? "floor"
                           : withStore[0].status != 0 ? stores[0].title
                           : withStore[1].status != 0 ? stores[1].title
                           : p.status != 0            ? "product"
                                                      : nullptr;
      if (failed != nullptr) {
        std::printf("  round %d: %s failed\n", r, failed);
        ok = false;
        break;
      }
      fw.push_back(f.seconds);
      fm.push_back(f.peakMiB);
      pw.push_back(p.seconds);
      pm.push_back(p.peakMiB);
      ratio.push_back(p.seconds / f.seconds);
      std::printf("  round %d: floor %.3f s %.1f MiB  product %.3f s %.1f MiB  ratio %.2f", r,
                  f.seconds, f.peakMiB, p.seconds, p.peakMiB, ratio.back());
      for (int k = 0; k < 2; ++k) {
        StoreFloor& x = stores[k];
        x.wall.push_back(withStore[k].seconds);
        x.peak.push_back(withStore[k].peakMiB);
        x.ratio.push_back(p.seconds / withStore[k].seconds);
        std::printf("  %s %.3f s ratio %.2f", x.title, withStore[k].seconds, x.ratio.back());
      }
      std::printf("\n");
    }
    if (!ratio.empty()) {
      std::printf(
          "%s %s median: floor %.3f s / %.1f MiB, generation %.3f s / %.1f MiB, ratio %.2f "
          "(paired, %zu rounds)\n",
          size->name, rep.name, median(fw), median(fm), median(pw), median(pm), median(ratio),
          ratio.size());
      for (const StoreFloor& x : stores)
        std::printf(
            "%s %s %s median: %.3f s / %.1f MiB, generation %.3f s, ratio %.2f (paired, %zu "
            "rounds)\n",
            size->name, rep.name, x.title, median(x.wall), median(x.peak), median(pw),
            median(x.ratio), x.ratio.size());
    }
    std::fflush(stdout);
  }
  // The runner end to end: each report once more through runklv, signed on
  // as the administrator (the password on standard input), generated,
  // exported to PDF and to XLSX and delivered beside the ledger's folder,
  // each export its own process paired with a floor run of the same
  // report. Sign-on (its password hash) and export are included: these
  // figures are the runner's, printed on their own lines.
  const fs::path outDir = runnerOut(data);
  for (const Report& rep : reports) {
    std::printf("%s runner end-to-end (runklv: sign-on, generation, export, delivery)\n", rep.name);
    struct Series {
      const RunnerSet* set;
      std::vector<double> wall, peak, ratio;
    };
    std::vector<Series> series;
    for (const RunnerSet& set : kRunnerSets)
      if (std::strcmp(set.spec, rep.spec) == 0) series.push_back({&set, {}, {}, {}});
    bool failedHere = false;
    for (int r = 1; r <= rounds && !failedHere; ++r) {
      const Run f = runProcess(floorArgsOf(rep.name), {}, Keep::kNothing);
      if (f.status != 0) {
        std::printf("  runner round %d: the floor failed (exit %d)\n", r, f.status);
        failedHere = true;
        break;
      }
      std::string line;
      char buf[256];
      std::snprintf(buf, sizeof buf, "  runner round %d: floor %.3f s %.1f MiB", r, f.seconds,
                    f.peakMiB);
      line = buf;
      for (Series& x : series) {
        std::error_code ec;
        fs::remove_all(outDir, ec);
        fs::create_directories(outDir, ec);
        const Run p = runProcess({(bin / "runklv").string(), "ADMIN", "-", "LG0001", x.set->id},
                                 {"KLV_DATA=" + data.string(),
                                  "KLV_SESSION_DATE=" + std::to_string(kYear * 10000 + 1231)},
                                 Keep::kAll, std::string(kAdminPassword) + "\n");
        // What it delivered: the files of the folder (a delivery in
        // progress is a hidden temporary file).
        size_t files = 0;
        uintmax_t bytes = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(outDir, ec))
          if (e.is_regular_file() && e.path().filename().string().rfind('.', 0) != 0)
            ++files, bytes += e.file_size();
        if (p.status != 0 || files == 0) {
          std::printf("%s\n  runner %s %s: %s\n%s", line.c_str(), x.set->id, x.set->format,
                      p.status != 0
                          ? ("runklv failed (exit " + std::to_string(p.status) + ")").c_str()
                          : "runklv delivered no file",
                      p.output.c_str());
          failedHere = true;
          break;
        }
        x.wall.push_back(p.seconds);
        x.peak.push_back(p.peakMiB);
        x.ratio.push_back(p.seconds / f.seconds);
        std::snprintf(buf, sizeof buf, "  %s %.3f s %.1f MiB ratio %.2f (%zu file, %ju bytes)",
                      x.set->format, p.seconds, p.peakMiB, x.ratio.back(), files, bytes);
        line += buf;
      }
      if (!failedHere) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    if (failedHere) ok = false;
    for (const Series& x : series)
      if (!x.wall.empty())
        std::printf(
            "%s %s runner %s median: %.3f s / %.1f MiB, ratio %.2f (paired with the floor, %zu "
            "rounds; sign-on and export included)\n",
            size->name, rep.name, x.set->format, median(x.wall), median(x.peak), median(x.ratio),
            x.wall.size());
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::remove_all(outDir, ignored);
  fs::create_directories(outDir, ignored);
  std::printf("report_bench: %s\n", ok ? "done" : "FAILED");
  return ok ? 0 : 1;
}
