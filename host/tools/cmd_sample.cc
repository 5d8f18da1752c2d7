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
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/users.h"
#include "samples/generator.h"
#include "unclassified.h"

namespace klvadmin {
namespace {

constexpr const char* kSampleCompanies[] = {"SAMINC", "SAMLTD", "SAMEUR"};

// How many of the sample companies have their row, and whether all of
// them are prepared.
struct SampleState {
  int rows = 0;
  bool prepared = true;
};

bool ReadState(Context& ctx, const std::vector<host::ViewList>& lists, SampleState* out) {
  host::LinkId system = 0;
  if (host::lnkSystem(ctx.session, &system) != 0) {
    fail(ctx, "sample", "cannot open the system database of " + ctx.dataDir);
    return false;
  }
  for (const char* org : kSampleCompanies) {
    host::Organisation o;
    if (host::orgFind(system, org, &o) != 0) continue;
    ++out->rows;
    host::LinkId link = 0;
    if (host::lnkOpen(ctx.session, org, false, &link) != 0) {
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
void RemoveLeftover(const Context& ctx, const char* org) {
  std::error_code ec;
  for (const char* suffix : {".db", ".db-wal", ".db-shm", ".db-journal"}) {
    const std::filesystem::path f =
        std::filesystem::path(ctx.dataDir) / (std::string(org) + suffix);
    if (std::filesystem::remove(f, ec))
      std::printf("removed %s, left by an interrupted run\n", f.string().c_str());
  }
}

}  // namespace

int cmdSample(Context& ctx, const Args& args) {
  const bool check = args.size() == 1 && args[0] == "--check";
  if (!args.empty() && !check) return usageError("sample", "no arguments expected but --check");
  if (!useInstallation(ctx, "sample")) return 1;
  if (host::rvRegistryAttach(ctx.dataDir) != 0) {
    return fail(ctx, "sample", ctx.dataDir + " has no view registry; run init");
  }
  std::vector<host::ViewList> lists;
  if (!installedLists(ctx, "sample", &lists)) return 1;
  SampleState state;
  if (!ReadState(ctx, lists, &state)) return 1;
  const int all = static_cast<int>(std::size(kSampleCompanies));
  if (check) {
    if (state.rows == all && state.prepared) {
      std::printf("the sample companies in %s are complete\n", ctx.dataDir.c_str());
      return 0;
    }
    std::printf("the sample companies in %s are not complete; run sample\n", ctx.dataDir.c_str());
    return 1;
  }
  if (state.rows == all && state.prepared) {
    std::printf("the sample companies SAMINC, SAMLTD and SAMEUR exist in %s already\n",
                ctx.dataDir.c_str());
    return 0;
  }
  std::string why;
  if (state.rows == 0) {
    for (const char* org : kSampleCompanies) RemoveLeftover(ctx, org);
    if (host::samples::generateSamples(ctx.session, &why) != 0) {
      return fail(ctx, "sample", "cannot write the sample data: " + why);
    }
    std::printf("wrote the sample companies SAMINC, SAMLTD and SAMEUR into %s\n",
                ctx.dataDir.c_str());
  } else if (state.rows != all) {
    return fail(ctx, "sample",
                "some of the companies SAMINC, SAMLTD and SAMEUR exist already but not as "
                "samples; the samples need an installation without them");
  }
  for (const char* org : kSampleCompanies) {
    host::LinkId link = 0;
    if (host::lnkOpen(ctx.session, org, false, &link) != 0) {
      return fail(ctx, "sample", std::string("cannot open company ") + org);
    }
    const host::Status st = prepareCompany(ctx, lists, link, &why);
    host::lnkClose(link);
    if (st != 0) return fail(ctx, "sample", std::string(org) + ": " + why);
  }
  std::printf("prepared the sample companies for the product's views\n");
  // The accounts without a group category, once the companies' views are
  // prepared (the account extension's table holds the categories).
  if (warnUnclassifiedAccounts(ctx.session, {"SAMINC", "SAMLTD", "SAMEUR"}, &why) != 0)
    return fail(ctx, "sample", why);
  return 0;
}

}  // namespace klvadmin
