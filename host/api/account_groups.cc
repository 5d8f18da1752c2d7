// The names of the account group categories (host/account_groups.h).
#include "host/account_groups.h"

#include <iterator>

namespace host {
namespace {

// By code: entry i is category 10 * (i + 1).
constexpr const char* kCategoryNames[] = {
    "Cash and Cash Equivalents",
    "Accounts Receivable",
    "Inventory",
    "Other Current Assets",
    "Fixed Assets",
    "Accumulated Depreciation",
    "Other Assets",
    "Accounts Payable",
    "Other Current Liabilities",
    "Long Term Liabilities",
    "Other Liabilities",
    "Share Capital",
    "Shareholders' Equity",
    "Revenue",
    "Cost of Sales",
    "Other Revenue",
    "Other Expenses",
    "Depreciation Expense",
    "Gains/Losses",
    "Interest Expense",
    "Income Taxes",
};
// Entry i holds category 10 * (i + 1), so 21 names span codes 10 to 210. A category added to the
// range without a name, or a name without a code, stops the build here instead of misindexing at
// run time.
static_assert(std::size(kCategoryNames) ==
              (kLastGroupCategory - kFirstGroupCategory) / kGroupCategoryStep + 1);

}  // namespace

const char* groupCategoryName(int code) {
  // Zero, negatives, codes past the end and codes between steps such as 15 or 205 all answer "",
  // never null.
  if (code < kFirstGroupCategory || code > kLastGroupCategory || code % kGroupCategoryStep != 0)
    return "";
  // Counts steps from the first code: 130 gives (130 - 10) / 10 = 12, "Shareholders' Equity".
  return kCategoryNames[(code - kFirstGroupCategory) / kGroupCategoryStep];
}

}  // namespace host
