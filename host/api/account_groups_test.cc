// The account group categories: every code 10 to 210 has its name, in
// order at both ends; every other code has none.
#include "host/account_groups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(AccountGroups, EachCategoryCodeHasItsNameAndNoOtherCodeHasOne) {
  struct Case {
    int code;
    const char* name;
  } const cases[] = {
      {10, "Cash and Cash Equivalents"},
      {20, "Accounts Receivable"},
      {60, "Accumulated Depreciation"},
      {130, "Shareholders' Equity"},
      {190, "Gains/Losses"},
      {200, "Interest Expense"},
      {210, "Income Taxes"},
      {0, ""},
      {5, ""},
      {-10, ""},
      {15, ""},
      {205, ""},
      {220, ""},
      {1000, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(host::groupCategoryName(c.code), c.name) << "code " << c.code;
  // The 21 categories, each with a name of its own.
  std::set<std::string> names;
  for (int code = host::kFirstGroupCategory; code <= host::kLastGroupCategory;
       code += host::kGroupCategoryStep) {
    const std::string name = host::groupCategoryName(code);
    EXPECT_FALSE(name.empty()) << "code " << code;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 21u);
}

}  // namespace
