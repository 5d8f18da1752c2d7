// The sample chart of accounts as data, and the charts built from it.
#include "chart.h"

#include <cstdio>

#include "host/account_groups.h"

namespace host::samples {

namespace {

// The fourth field is shared by some groups (TAXPAY with ACCRUED, SERVICE with SALES, OPEX with
// PAYROLL), so it does not single out one group; the account bases refer to groups by the first
// field.
const std::vector<AccountGroup> kGroups = {
    {"CASH", "Cash and bank", "010", 10},
    {"AR", "Trade receivables", "020", 20},
    {"INV", "Inventories", "030", 30},
    {"PREPAID", "Prepaid expenses", "040", 40},
    {"FIXED", "Property and equipment", "050", 50},
    {"ACCDEP", "Accumulated depreciation", "060", 60},
    {"OTHASSET", "Deposits and intangibles", "070", 70},
    {"AP", "Trade payables", "080", 80},
    {"ACCRUED", "Accrued liabilities", "090", 90},
    {"TAXPAY", "Taxes payable", "095", 90},
    {"LTDEBT", "Long-term debt", "100", 100},
    {"OTHLIAB", "Deferred revenue", "110", 110},
    {"CAPITAL", "Share capital", "120", 120},
    {"RETAINED", "Retained earnings", "130", 130},
    {"SALES", "Product sales", "140", 140},
    {"SERVICE", "Service revenue", "145", 140},
    {"COGS", "Cost of goods sold", "150", 150},
    {"OTHREV", "Other income", "160", 160},
    {"PAYROLL", "Payroll", "170", 170},
    {"OPEX", "Operating expenses", "175", 170},
    {"DEPEXP", "Depreciation", "180", 180},
    {"GAINLOSS", "Gains and losses", "190", 190},
    {"INTEXP", "Interest", "200", 200},
    {"INCTAX", "Income taxes", "210", 210},
};

// Short alias so that the many ordinary rows of kBases stay on one line each.
constexpr Role N = Role::Normal;

// acct, desc, group, type, normal, split, scale, role, first, last, qty
const std::vector<AccountBase> kBases = {
    {"1000", "Cash - operating", "CASH", 'B', '1', 'A', 0, Role::Plug, 0, 0, false},
    {"1010", "Cash - payroll", "CASH", 'B', '1', 'A', 1500, N, 0, 0, false},
    {"1020", "Cash - foreign currency", "CASH", 'B', '1', 'A', 2500, N, 0, 0, false},
    {"1050", "Petty cash", "CASH", 'B', '1', 'A', 50, N, 0, 0, false},
    {"1090", "Total cash (rollup)", "CASH", 'B', '1', 'A', 0, Role::Rollup, 0, 0, false},
    {"1100", "Accounts receivable", "AR", 'B', '1', 'R', 6000, N, 0, 0, false},
    {"1150", "Allowance for doubtful accounts", "AR", 'B', '2', 'A', -300, N, 0, 0, false},
    {"1200", "Inventory - raw materials", "INV", 'B', '1', 'A', 3000, N, 0, 0, true},
    {"1210", "Inventory - finished goods", "INV", 'B', '1', 'A', 2500, N, 0, 0, true},
    {"1300", "Prepaid insurance", "PREPAID", 'B', '1', 'A', 400, N, 0, 0, false},
    {"1310", "Prepaid rent", "PREPAID", 'B', '1', 'A', 600, N, 0, 0, false},
    {"1500", "Land", "FIXED", 'B', '1', 'A', 0, N, 0, 0, false},
    {"1510", "Buildings", "FIXED", 'B', '1', 'A', 1000, N, 0, 0, false},
    {"1520", "Equipment", "FIXED", 'B', '1', 'D', 1200, N, 0, 0, false},
    {"1530", "Vehicles", "FIXED", 'B', '1', 'A', 800, N, 0, 0, false},
    {"1600", "Accum. depreciation - buildings", "ACCDEP", 'B', '2', 'A', -900, N, 0, 0, false},
    {"1620", "Accum. depreciation - equipment", "ACCDEP", 'B', '2', 'D', -700, N, 0, 0, false},
    {"1630", "Accum. depreciation - vehicles", "ACCDEP", 'B', '2', 'A', -500, N, 0, 0, false},
    {"1700", "Deposits", "OTHASSET", 'B', '1', 'A', 100, N, 0, 0, false},
    {"1750", "Intangible assets", "OTHASSET", 'B', '1', 'A', 300, N, 0, 0, false},
    // Two accounts without a group category, kept so that the statements'
    // rows for unclassified accounts and the warnings about them always
    // have balances to show: one without a group, one in a group that does
    // not exist.
    {"1800", "Suspense", "", 'B', '1', 'A', 200, N, 0, 0, false},
    {"1850", "Clearing", "CLEARING", 'B', '1', 'A', 150, N, 0, 0, false},
    {"1900", "Old bank account (closed)", "CASH", 'B', '1', 'A', 0, Role::Dormant, 0, 0, false},
    {"2000", "Accounts payable - trade", "AP", 'B', '2', 'A', -4000, N, 0, 0, false},
    {"2050", "Accounts payable - other", "AP", 'B', '2', 'A', -800, N, 0, 0, false},
    {"2100", "Accrued liabilities", "ACCRUED", 'B', '2', 'A', -1200, N, 0, 0, false},
    {"2110", "Accrued payroll", "ACCRUED", 'B', '2', 'A', -2000, N, 0, 0, false},
    {"2200", "Sales tax payable", "TAXPAY", 'B', '2', 'A', -900, N, 0, 0, false},
    {"2210", "Income tax payable", "TAXPAY", 'B', '2', 'A', -1500, N, 0, 0, false},
    {"2500", "Bank loan", "LTDEBT", 'B', '2', 'A', 1000, N, 0, 0, false},
    {"2510", "Mortgage payable", "LTDEBT", 'B', '2', 'A', 700, N, 0, 0, false},
    {"2700", "Deferred revenue", "OTHLIAB", 'B', '2', 'A', -600, N, 0, 0, false},
    {"3000", "Common shares", "CAPITAL", 'B', '2', 'A', 0, N, 0, 0, false},
    {"3100", "Contributed surplus", "CAPITAL", 'B', '2', 'A', 0, N, 0, 0, false},
    {"3900", "Retained earnings", "RETAINED", 'R', '2', 'A', 0, Role::Retained, 0, 0, false},
    {"4000", "Product sales", "SALES", 'I', '2', 'F', -25000, N, 0, 0, true},
    {"4100", "Service revenue", "SERVICE", 'I', '2', 'F', -8000, N, 0, 0, false},
    {"4200", "Sales returns", "SALES", 'I', '1', 'R', 1000, N, 0, 0, false},
    {"4300", "Sales discounts", "SALES", 'I', '1', 'A', 500, N, 0, 0, false},
    {"4400", "Freight revenue", "SALES", 'I', '2', 'R', -2000, N, 0, 0, false},
    {"4800", "Interest income", "OTHREV", 'I', '2', 'A', -300, N, 0, 0, false},
    {"4850", "Foreign exchange gain", "OTHREV", 'I', '2', 'A', -400, N, 0, 0, false},
    {"4900", "Miscellaneous income", "OTHREV", 'I', '2', 'A', -250, N, 0, 0, false},
    {"5000", "Cost of sales - materials", "COGS", 'I', '1', 'F', 12000, N, 0, 0, true},
    {"5100", "Cost of sales - labour", "COGS", 'I', '1', 'F', 3000, N, 0, 0, false},
    {"5200", "Freight in", "COGS", 'I', '1', 'A', 2000, N, 0, 0, false},
    {"5300", "Purchase discounts", "COGS", 'I', '2', 'A', -500, N, 0, 0, false},
    {"6000", "Salaries and wages", "PAYROLL", 'I', '1', 'F', 6000, N, 0, 0, false},
    {"6010", "Payroll taxes", "PAYROLL", 'I', '1', 'F', 600, N, 0, 0, false},
    {"6020", "Employee benefits", "PAYROLL", 'I', '1', 'F', 800, N, 0, 0, false},
    {"6099", "Occupancy costs (rollup)", "OPEX", 'I', '1', 'A', 0, Role::Rollup, 0, 0, false},
    {"6100", "Rent", "OPEX", 'I', '1', 'D', 3000, N, 0, 0, false},
    {"6110", "Utilities", "OPEX", 'I', '1', 'D', 800, N, 0, 0, false},
    {"6120", "Telephone and internet", "OPEX", 'I', '1', 'D', 400, N, 0, 0, false},
    {"6130", "Office supplies", "OPEX", 'I', '1', 'D', 300, N, 0, 0, false},
    {"6140", "Travel", "OPEX", 'I', '1', 'F', 500, N, 0, 0, false},
    {"6150", "Advertising", "OPEX", 'I', '1', 'F', 700, N, 0, 0, false},
    {"6160", "Insurance", "OPEX", 'I', '1', 'A', 1500, N, 0, 0, false},
    {"6170", "Professional fees", "OPEX", 'I', '1', 'A', 2500, N, 0, 0, false},
    {"6180", "Repairs and maintenance", "OPEX", 'I', '1', 'F', 300, N, 0, 0, false},
    {"6190", "Bad debts", "OPEX", 'I', '1', 'A', 400, N, 0, 0, false},
    {"6200", "Bank charges", "OPEX", 'I', '1', 'A', 150, N, 0, 0, false},
    {"6210", "Training", "OPEX", 'I', '1', 'D', 500, N, 2024, 0, false},
    {"6220", "Software subscriptions", "OPEX", 'I', '1', 'F', 250, N, 0, 0, false},
    {"6230", "Dues and memberships", "OPEX", 'I', '1', 'A', 100, N, 0, 0, false},
    {"6240", "Postage and courier", "OPEX", 'I', '1', 'D', 150, N, 0, 0, false},
    {"6290", "Trade show program (ended)", "OPEX", 'I', '1', 'A', 900, N, 0, 2023, false},
    {"7000", "Depreciation - buildings", "DEPEXP", 'I', '1', 'A', 900, N, 0, 0, false},
    {"7010", "Depreciation - equipment", "DEPEXP", 'I', '1', 'D', 700, N, 0, 0, false},
    {"7020", "Depreciation - vehicles", "DEPEXP", 'I', '1', 'A', 500, N, 0, 0, false},
    {"7500", "Gain or loss on disposals", "GAINLOSS", 'I', '1', 'A', 200, N, 0, 0, false},
    {"7510", "Foreign exchange loss", "GAINLOSS", 'I', '1', 'A', 300, N, 0, 0, false},
    {"8000", "Interest on bank loan", "INTEXP", 'I', '1', 'A', 900, N, 0, 0, false},
    {"8010", "Interest on mortgage", "INTEXP", 'I', '1', 'A', 1200, N, 0, 0, false},
    {"9000", "Income tax - current", "INCTAX", 'I', '1', 'A', 6000, N, 0, 0, false},
    {"9010", "Income tax - deferred", "INCTAX", 'I', '1', 'A', 500, N, 0, 0, false},
};

// Rollup accounts and the bases whose accounts they roll up.
struct RollupDef {
  const char* parent;
  // Read up to the first nullptr or the fifth entry; entries left out of an initialiser are null.
  const char* members[5];
};
// Members name account numbers, which is seg[0], so a member split across departments contributes
// every one of its accounts; 6100 and 6110 are split 'D', so each 6099 account gets six member
// indices.
const RollupDef kRollups[] = {
    {"1090", {"1000", "1010", "1020", "1050", nullptr}},
    {"6099", {"6100", "6110", nullptr}},
};

// sampleChart uses only the first three departments; the fourth, with its empty description, is
// never reached by it.
const std::vector<SegmentValue> kDepartments = {
    {"100", "Administration"},
    {"200", "Sales"},
    {"300", "Production"},
    {"400", ""},
};
// sampleChart uses only regions 01 and 02.
const std::vector<SegmentValue> kRegions = {
    {"01", "North"},
    {"02", "South"},
    {"03", "West"},
};

// Builds one chart account from a base and optional department and region. For base 6100 with
// department 200 (Sales) and no region it gives id "6100200", formatted "6100-200", desc "Rent -
// Sales" and structure "AD". The base pointer refers to an element of the static kBases, so it
// stays valid for the whole run.
Account makeAccount(const AccountBase& b, const std::string& dept, const std::string& region,
                    const std::string& deptDesc, const std::string& regionDesc) {
  Account a;
  a.base = &b;
  a.seg[0] = b.acct;
  a.seg[1] = dept;
  a.seg[2] = region;
  // The id joins the segments without separators, while formatted uses dashes.
  a.id = a.seg[0] + dept + region;
  a.formatted = a.seg[0];
  a.desc = b.desc;
  // Structure records how far the segments are filled: A, then AD with a department, then ADR with
  // a region.
  a.structure = "A";
  if (!dept.empty()) {
    a.formatted += "-" + dept;
    a.desc += " - " + deptDesc;
    a.structure = "AD";
  }
  if (!region.empty()) {
    a.formatted += "-" + region;
    a.desc += " - " + regionDesc;
    a.structure = "ADR";
  }
  return a;
}

// Fills each rollup parent's member list with indices into chart, matching on the account number
// alone. The indices hold only while chart is not reordered or shrunk afterwards. Every account
// carrying a parent number gets its own copy of the list, and members appear in chart order.
void linkRollups(std::vector<Account>& chart) {
  for (const RollupDef& r : kRollups) {
    for (Account& parent : chart) {
      if (parent.seg[0] != r.parent) continue;
      for (const char* m : r.members) {
        if (m == nullptr) break;
        for (size_t i = 0; i < chart.size(); ++i) {
          // An index rather than a pointer, so the link survives the vector being copied or moved.
          if (chart[i].seg[0] == m) parent.members.push_back(static_cast<int>(i));
        }
      }
    }
  }
}

}  // namespace

// The accessors return references to the static tables, which live for the whole program.
const std::vector<AccountGroup>& accountGroups() { return kGroups; }
const std::vector<AccountBase>& accountBases() { return kBases; }
const std::vector<SegmentValue>& departments() { return kDepartments; }
const std::vector<SegmentValue>& regions() { return kRegions; }

// Forwards to the host's group category names, so the text matches the host's own statements.
const char* categoryText(int category) { return host::groupCategoryName(category); }

// Expands every base into chart accounts according to its split letter, then links the rollups.
// Dormant and year-limited bases are included like any other.
std::vector<Account> sampleChart() {
  std::vector<Account> chart;
  for (const AccountBase& b : kBases) {
    switch (b.split) {
      // Split 'D' gives one account per department 100, 200 and 300, with no region.
      case 'D':
        for (int d = 0; d < 3; ++d) {
          chart.push_back(makeAccount(b, kDepartments[d].value, "", kDepartments[d].desc, ""));
        }
        break;
      // Only department 200 is used, crossed with regions 01 and 02, giving two accounts.
      case 'R':  // the sales department by region
        for (int r = 0; r < 2; ++r) {
          chart.push_back(makeAccount(b, kDepartments[1].value, kRegions[r].value,
                                      kDepartments[1].desc, kRegions[r].desc));
        }
        break;
      // Split 'F' crosses three departments with two regions; base 4000 becomes six accounts,
      // 4000-100-01 through 4000-300-02.
      case 'F':
        for (int d = 0; d < 3; ++d) {
          for (int r = 0; r < 2; ++r) {
            chart.push_back(makeAccount(b, kDepartments[d].value, kRegions[r].value,
                                        kDepartments[d].desc, kRegions[r].desc));
          }
        }
        break;
      // Any other split letter, 'A' included, gives a single account with no department or region.
      default: chart.push_back(makeAccount(b, "", "", "", ""));
    }
  }
  // Must run after every account is pushed, because the member indices point into the finished
  // vector.
  linkRollups(chart);
  return chart;
}

// Builds a chart of exactly count accounts (at least 8) for volume use. The Plug and Retained
// bases (1000 and 3900) appear once, unsplit; the rest of the chart cycles through the Normal
// bases that have no first or last year, so Rollup, Dormant and year-limited bases are left out
// and no rollups are linked.
std::vector<Account> largeChart(int count) {
  std::vector<const AccountBase*> fixed, repeated;
  for (const AccountBase& b : kBases) {
    if (b.role == Role::Plug || b.role == Role::Retained) {
      fixed.push_back(&b);
    } else if (b.role == Role::Normal && b.firstYear == 0 && b.lastYear == 0) {
      repeated.push_back(&b);
    }
  }
  std::vector<Account> chart;
  // Counts below 8, including zero or negative ones, are raised to 8, so after the two fixed
  // accounts at least six repeated accounts follow.
  if (count < 8) count = 8;
  chart.reserve(static_cast<size_t>(count));
  for (const AccountBase* b : fixed) chart.push_back(makeAccount(*b, "", "", "", ""));
  const int nb = static_cast<int>(repeated.size());
  // The loop ends once the chart reaches count; nb is nonzero because kBases holds many undated
  // Normal bases, so the modulo below is defined.
  for (int i = 0; static_cast<int>(chart.size()) < count; ++i) {
    const AccountBase& b = *repeated[static_cast<size_t>(i % nb)];
    // Each full pass over the repeated bases moves to the next department. For example, i = 3*nb +
    // 2 gives k = 3, so department "103" and region "01". At k = 900 the department wraps back to
    // "100" with region "02", and department and region pairs begin again after 900*99 passes.
    int k = i / nb;  // departments 100..999, then the next region
    char dept[8], region[8], ddesc[24], rdesc[24];
    // The buffers fit the widest values, "999" and "99" plus their prefixes, so snprintf does not
    // truncate.
    std::snprintf(dept, sizeof dept, "%03d", 100 + k % 900);
    std::snprintf(region, sizeof region, "%02d", 1 + (k / 900) % 99);
    std::snprintf(ddesc, sizeof ddesc, "Department %s", dept);
    std::snprintf(rdesc, sizeof rdesc, "Region %s", region);
    // Every repeated account gets both a department and a region, whatever its split letter, so
    // its structure is always "ADR".
    chart.push_back(makeAccount(b, dept, region, ddesc, rdesc));
  }
  return chart;
}

}  // namespace host::samples
