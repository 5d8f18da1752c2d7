// The categories of the General Ledger's account groups.
//
// Every account group (table GLACGRP, view GL0055) belongs to one of 21
// categories, coded 10, 20 ... 210 in its field GRPCOD. One table serves
// every side that names them: the report generator writes a category's
// name beside an account's group on each account line, and the sample
// companies name their groups' categories by it.
//
//   code  name                       code  name
//   10    Cash and Cash Equivalents  120   Share Capital
//   20    Accounts Receivable        130   Shareholders' Equity
//   30    Inventory                  140   Revenue
//   40    Other Current Assets       150   Cost of Sales
//   50    Fixed Assets               160   Other Revenue
//   60    Accumulated Depreciation   170   Other Expenses
//   70    Other Assets               180   Depreciation Expense
//   80    Accounts Payable           190   Gains/Losses
//   90    Other Current Liabilities  200   Interest Expense
//   100   Long Term Liabilities      210   Income Taxes
//   110   Other Liabilities
#ifndef HOST_ACCOUNT_GROUPS_H
#define HOST_ACCOUNT_GROUPS_H

namespace host {

inline constexpr int kFirstGroupCategory = 10;
inline constexpr int kLastGroupCategory = 210;
inline constexpr int kGroupCategoryStep = 10;

// The name of account group category `code` (10, 20 ... 210), a static
// text; "" for any other code (0, a group without a category, among them).
const char* groupCategoryName(int code);

}  // namespace host

#endif  // HOST_ACCOUNT_GROUPS_H
