// klvadmin sample: writes the sample installation (companies SAMINC,
// SAMLTD and SAMEUR with their ledgers, currencies, rate types and rates)
// into an installation made by init, and prepares each sample company by
// the installed view lists.
//
// Resumable: the companies' data are written before their rows in ASORGS,
// so a company without its row is a leftover of an interrupted run; its
// file is removed and the samples written again. With the rows there, only
// the preparation that is missing is done. On an installation that has the
// samples it says so and changes nothing. `sample --check` says whether
// the samples are complete.
//
// `sample --companies N --accounts N --years N` writes the large ledger of
// the benchmarks instead (companies LG0001 onward, functional currencies
// USD, CAD and EUR in turn, charts of exactly N accounts, actuals and
// budget 1 from 2023 on), with the same resumption and preparation. The
// currencies, rate types and rates are written with it unless the
// installation has currencies already (the samples' are the same).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands.h"
#include "host/currency.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/users.h"
#include "samples/generator.h"
#include "samples/table_sink.h"
#include "unclassified.h"

namespace klvadmin {
namespace {

constexpr const char* kSampleCompanies[] = {"SAMINC", "SAMLTD", "SAMEUR"};

// What the command is asked to write.
struct Request {
  bool check = false;
  bool large = false;  // the large ledger of `size` instead of the samples
  host::samples::LedgerSize size;
  std::vector<std::string> companies;  // the companies it writes
  std::string names;                   // their names for the messages
};

// Parses a whole number of `min`..`max`; false when it is none.
bool ParseCount(const std::string& text, int min, int max, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int n = std::atoi(text.c_str());
  if (n < min || n > max) return false;
  *out = n;
  return true;
}

// Parses `args` into `r`; 0, or the exit status of a usage error.
int ParseRequest(const Args& args, Request* r) {
  r->size.companies = 1;
  r->size.accounts = 2000;
  r->size.years = 2;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--check") {
      r->check = true;
      continue;
    }
    struct Option {
      const char* name;
      int min, max;
      int* into;
    };
    const Option options[] = {{"--companies", 1, 9999, &r->size.companies},
                              {"--accounts", 8, 10000000, &r->size.accounts},
                              {"--years", 1, 50, &r->size.years}};
    const Option* o = nullptr;
    for (const Option& x : options)
      if (a == x.name) o = &x;
    if (o == nullptr)
      return usageError("sample", "unknown argument " + a +
                                      "; expected --check, --companies N, --accounts N, --years N");
    if (i + 1 >= args.size() || !ParseCount(args[i + 1], o->min, o->max, o->into))
      return usageError("sample", std::string(o->name) + " expects a number from " +
                                      std::to_string(o->min) + " to " + std::to_string(o->max));
    ++i;
    r->large = true;
  }
  if (!r->large) {
    for (const char* org : kSampleCompanies) r->companies.push_back(org);
    r->names = "SAMINC, SAMLTD and SAMEUR";
    return 0;
  }
  for (int k = 1; k <= r->size.companies; ++k) {
    char org[16];
    std::snprintf(org, sizeof org, "LG%04d", k);
    r->companies.push_back(org);
  }
  r->names = r->companies.front();
  if (r->size.companies > 1) r->names += " to " + r->companies.back();
  return 0;
}

// How many of the sample companies have their row, and whether all of
// them are prepared.
struct SampleState {
  int rows = 0;
  bool prepared = true;
};

bool ReadState(Context& ctx, const std::vector<host::ViewList>& lists,
               const std::vector<std::string>& companies, SampleState* out) {
  host::LinkId system = 0;
  if (host::lnkSystem(ctx.session, &system) != 0) {
    fail(ctx, "sample", "cannot open the system database of " + ctx.dataDir);
    return false;
  }
  for (const std::string& org : companies) {
    host::Organisation o;
    if (host::orgFind(system, org, &o) != 0) continue;
    ++out->rows;
    host::LinkId link = 0;
    if (host::lnkOpen(ctx.session, org.c_str(), false, &link) != 0) {
      host::msgClear(ctx.session);
      out->prepared = false;
      continue;
    }
    if (!companyPrepared(ctx, lists, link)) out->prepared = false;
    host::lnkClose(link);
  }
  host::msgClear(ctx.session);
  return true;
}

// Removes the company file of `org` (and its journal files) left by an
// interrupted run: its row was never written.
void RemoveLeftover(const Context& ctx, const std::string& org) {
  std::error_code ec;
  for (const char* suffix : {".db", ".db-wal", ".db-shm", ".db-journal"}) {
    const std::filesystem::path f = std::filesystem::path(ctx.dataDir) / (org + suffix);
    if (std::filesystem::remove(f, ec))
      std::printf("removed %s, left by an interrupted run\n", f.string().c_str());
  }
}

}  // namespace

int cmdSample(Context& ctx, const Args& args) {
  Request req;
  if (const int usage = ParseRequest(args, &req); usage != 0) return usage;
  if (!useInstallation(ctx, "sample")) return 1;
  if (host::rvRegistryAttach(ctx.dataDir) != 0) {
    return fail(ctx, "sample", ctx.dataDir + " has no view registry; run init");
  }
  std::vector<host::ViewList> lists;
  if (!installedLists(ctx, "sample", &lists)) return 1;
  SampleState state;
  if (!ReadState(ctx, lists, req.companies, &state)) return 1;
  const int all = static_cast<int>(req.companies.size());
  const char* what = req.large ? "the ledger companies" : "the sample companies";
  if (req.check) {
    if (state.rows == all && state.prepared) {
      std::printf("%s in %s are complete\n", what, ctx.dataDir.c_str());
      return 0;
    }
    std::printf("%s in %s are not complete; run sample\n", what, ctx.dataDir.c_str());
    return 1;
  }
  if (state.rows == all && state.prepared) {
    std::printf("%s %s exist in %s already\n", what, req.names.c_str(), ctx.dataDir.c_str());
    return 0;
  }
  std::string why;
  if (state.rows == 0) {
    for (const std::string& org : req.companies) RemoveLeftover(ctx, org);
    host::Status st = 0;
    if (req.large) {
      // The system data go with the ledger unless the installation has
      // currencies already.
      host::LinkId system = 0;
      bool currencies = false;
      st = host::lnkSystem(ctx.session, &system);
      if (st == 0) st = host::currencyAny(system, &currencies);
      req.size.systemData = !currencies;
      host::samples::TableSink sink(ctx.session);
      if (st == 0) st = host::samples::writeLargeLedger(sink, req.size, {}, &why);
    } else {
      st = host::samples::generateSamples(ctx.session, &why);
    }
    if (st != 0) return fail(ctx, "sample", "cannot write the sample data: " + why);
    if (req.large) {
      std::printf("wrote the ledger companies %s (%d accounts, %d years from %d) into %s\n",
                  req.names.c_str(), req.size.accounts, req.size.years, req.size.firstYear,
                  ctx.dataDir.c_str());
    } else {
      std::printf("wrote the sample companies SAMINC, SAMLTD and SAMEUR into %s\n",
                  ctx.dataDir.c_str());
    }
  } else if (state.rows != all) {
    return fail(ctx, "sample",
                "some of the companies " + req.names + " exist already but not as " +
                    (req.large ? "this ledger" : "samples") +
                    "; they need an installation without them");
  }
  for (const std::string& org : req.companies) {
    host::LinkId link = 0;
    if (host::lnkOpen(ctx.session, org.c_str(), false, &link) != 0) {
      return fail(ctx, "sample", "cannot open company " + org);
    }
    const host::Status st = prepareCompany(ctx, lists, link, &why);
    host::lnkClose(link);
    if (st != 0) return fail(ctx, "sample", org + ": " + why);
  }
  std::printf("prepared %s for the product's views\n", what);
  // The accounts without a group category, once the companies' views are
  // prepared (the account extension's table holds the categories). A large
  // ledger repeats them in every department: they are not listed.
  if (!req.large &&
      warnUnclassifiedAccounts(ctx.session, {"SAMINC", "SAMLTD", "SAMEUR"}, &why) != 0)
    return fail(ctx, "sample", why);
  return 0;
}

}  // namespace klvadmin
