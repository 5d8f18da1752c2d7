// The predefined row sets BS, IS and SCF (predefined.h): the headers, the
// rows as a table, and the expansion of a row into field values.
#include "predefined.h"

#include <algorithm>
#include <cstring>

#include "design/rowd_fields.h"

namespace qxrowh {
namespace {

using namespace qxdesign::rowd;  // the fields of QX0111 (design library)

// Holds the three predefined row set headers and their 60 lines as constant tables, and turns a
// line into field values of QX0111. PredefinedHeaders and PredefinedRows hand out the static
// arrays with their counts. PredefinedRowFields expands one PredefinedRow into an ordered list of
// (field, value) pairs, and WritePredefinedRow stores that list into a record image the caller has
// already filled with the line defaults. Because WritePredefinedRow writes the list front to back,
// a later entry for the same field overwrites an earlier one. Nothing here keeps state beyond the
// constexpr tables, so the functions can be called in any order.
constexpr int32_t TXTFNTSTYL = SectionField(kTxt, qxdesign::rowd::kFntStyl);
constexpr int32_t TXTFNTUNDR = SectionField(kTxt, qxdesign::rowd::kFntUndr);
constexpr int32_t CURFNTSTYL = SectionField(kCur, qxdesign::rowd::kFntStyl);
constexpr int32_t PERFNTSTYL = SectionField(kPer, qxdesign::rowd::kFntStyl);
constexpr int32_t CURLINETOP = SectionField(kCur, qxdesign::rowd::kLineTop);
constexpr int32_t CURLINEBOT = SectionField(kCur, qxdesign::rowd::kLineBot);
constexpr int32_t PERLINETOP = SectionField(kPer, qxdesign::rowd::kLineTop);
constexpr int32_t PERLINEBOT = SectionField(kPer, qxdesign::rowd::kLineBot);
// The plain (non-section) fields get short aliases in the same style as the section ones, so
// extras lists and kSubtotalFields read alike.
constexpr int32_t BLNKLINAFT = qxdesign::rowd::kBlnkLinAft;
constexpr int32_t INDENTCHRS = qxdesign::rowd::kIndentChrs;
constexpr int32_t SUPRAUDT = qxdesign::rowd::kSupraudt;

// Insertion order is BS, IS, SCF; each header's rowSetId is the ROWSETID its lines in kRows carry.
constexpr PredefinedHeader kHeaders[] = {
    {"BS", "Balance Sheet"},
    {"IS", "Income Statement"},
    {"SCF", "Statement of Cash Flows"},
};

// These are the SELTYPE1 codes for catSelType. The struct default of -1 means the row selects on
// no category at all.
constexpr int16_t kRange = 0, kEqual = 1;
// Short aliases for the style bits, so the row entries stay on one line where they can.
constexpr uint8_t kSub = kStyleSubtotal, kHigh = kStyleHighlight;

// The selection criteria that split the accounts without a group category
// (GRPCAT 0) by account type: income statement accounts go to the net
// income, every other account to the balance sheet.
constexpr char kNotIncomeStatement[] = "ACCTTYPE != \"I\"";
// Used with an equal selection on GRPCAT 0 joined by kAnd (IS 220), so the row takes GRPCAT 0
// accounts of type "I".
constexpr char kIncomeStatement[] = "ACCTTYPE = \"I\"";
// Carries its own GRPCAT 0 test because it is joined by kOr to the 140..210 range (BS 330, SCF
// 100). The row then takes accounts in that range, or accounts with GRPCAT 0 and type "I". The
// plain kIncomeStatement would pull in categorised "I" accounts outside the range.
constexpr char kUnclassifiedIncome[] = "GRPCAT = 0 AND ACCTTYPE = \"I\"";
// The SELCRITOP codes that join the selection criteria to the category selection, stored in
// PredefinedRow::selCritOp.
constexpr int16_t kAnd = 0, kOr = 1;

// The rows. Account rows select on the group category with SELECTBY1 4.
constexpr PredefinedRow kRows[] = {
    // --- BS, the balance sheet -----------------------------------------------------
    {.rowSetId = "BS",
     .seqNo = 1000,
     .rowId = "100",
     .type = 3,
     .desc = "Current Assets",
     .extras = {{TXTFNTSTYL, 1}}},
    {.rowSetId = "BS", .seqNo = 2000, .rowId = "110", .type = 6, .desc = nullptr, .baseRow = "220"},
    {.rowSetId = "BS",
     .seqNo = 3000,
     .rowId = "120",
     .type = 0,
     .desc = "Current Asset Rows",
     .catSelType = kRange,
     .catFrom = 10,
     .catTo = 40,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "BS",
     .seqNo = 4000,
     .rowId = "130",
     .type = 1,
     .desc = "Total Current Assets",
     .list = {"120"},
     .styles = kSub},
    {.rowSetId = "BS",
     .seqNo = 5000,
     .rowId = "140",
     .type = 3,
     .desc = "Non-Current Assets",
     .extras = {{TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 6000,
     .rowId = "150",
     .type = 0,
     .desc = "Non-Current Asset Rows",
     .catSelType = kEqual,
     .catFrom = 50,
     .catTo = 50,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "BS",
     .seqNo = 7000,
     .rowId = "160",
     .type = 0,
     .desc = "Less Accum. Depreciation",
     .catSelType = kEqual,
     .catFrom = 60,
     .catTo = 60,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "BS",
     .seqNo = 8000,
     .rowId = "170",
     .type = 1,
     .desc = "Total Non-Current Assets",
     .list = {"150", "160"},
     .styles = kSub},
    {.rowSetId = "BS",
     .seqNo = 9000,
     .rowId = "180",
     .type = 3,
     .desc = "Other Assets",
     .extras = {{TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 10000,
     .rowId = "190",
     .type = 0,
     .desc = "Other Asset Rows",
     .catSelType = kEqual,
     .catFrom = 70,
     .catTo = 70,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "BS",
     .seqNo = 11000,
     .rowId = "200",
     .type = 1,
     .desc = "Total Other Assets",
     .list = {"190"},
     .styles = kSub},
    // Added: balance-sheet accounts without a group category.
    {.rowSetId = "BS",
     .seqNo = 12000,
     .rowId = "210",
     .type = 0,
     .desc = "Unclassified accounts",
     .catSelType = kEqual,
     .catFrom = 0,
     .catTo = 0,
     .selCrit = kNotIncomeStatement,
     .selCritOp = kAnd,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "BS",
     .seqNo = 13000,
     .rowId = "220",
     .type = 1,
     .desc = "Total Assets",
     .list = {"130", "170", "200", "210"},
     .styles = kHigh,
     .extras = {{BLNKLINAFT, 2},
                {CURFNTSTYL, 1},
                {CURLINEBOT, 2},
                {PERFNTSTYL, 1},
                {PERLINEBOT, 2},
                {TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 14000,
     .rowId = "230",
     .type = 3,
     .desc = "Current Liabilities",
     .extras = {{TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 15000,
     .rowId = "240",
     .type = 6,
     .desc = nullptr,
     .baseRow = "350"},
    {.rowSetId = "BS",
     .seqNo = 16000,
     .rowId = "250",
     .type = 0,
     .desc = "Current Liability Rows",
     .catSelType = kRange,
     .catFrom = 80,
     .catTo = 90,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "BS",
     .seqNo = 17000,
     .rowId = "260",
     .type = 1,
     .desc = "Total Current Liabilities",
     .list = {"250"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "BS",
     .seqNo = 18000,
     .rowId = "270",
     .type = 3,
     .desc = "Non-Current Liabilities",
     .extras = {{TXTFNTSTYL, 1}}},
    // Mended: categories 100 to 110 (110, other liabilities, is a
    // balance-sheet category that no other row selects).
    {.rowSetId = "BS",
     .seqNo = 19000,
     .rowId = "280",
     .type = 0,
     .desc = "Non-Current Liability Rows",
     .catSelType = kRange,
     .catFrom = 100,
     .catTo = 110,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "BS",
     .seqNo = 20000,
     .rowId = "290",
     .type = 1,
     .desc = "Total Non-Current Liabilities",
     .list = {"280"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "BS",
     .seqNo = 21000,
     .rowId = "300",
     .type = 1,
     .desc = "Total Liabilities",
     .list = {"260", "290"},
     .curRevSign = 1,
     .extras =
         {{BLNKLINAFT, 2}, {CURLINEBOT, 2}, {PERFNTSTYL, 1}, {PERLINEBOT, 2}, {TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 22000,
     .rowId = "310",
     .type = 3,
     .desc = "Shareholders Equity",
     .extras = {{TXTFNTSTYL, 1}}},
    {.rowSetId = "BS",
     .seqNo = 23000,
     .rowId = "320",
     .type = 0,
     .desc = "Shareholders Equity Rows",
     .catSelType = kRange,
     .catFrom = 120,
     .catTo = 130,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    // Mended: also the income statement accounts without a group category,
    // so that the line stays the income statement's net income.
    {.rowSetId = "BS",
     .seqNo = 24000,
     .rowId = "330",
     .type = 0,
     .desc = "Profit / Loss",
     .catSelType = kRange,
     .catFrom = 140,
     .catTo = 210,
     .selCrit = kUnclassifiedIncome,
     .selCritOp = kOr,
     .consolBy = 5,
     .noZero = 1,
     .curRevSign = 1,
     .extras = {{SUPRAUDT, 1}}},
    {.rowSetId = "BS",
     .seqNo = 25000,
     .rowId = "340",
     .type = 1,
     .desc = "Total Shareholders Equity",
     .list = {"320", "330"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "BS",
     .seqNo = 26000,
     .rowId = "350",
     .type = 1,
     .desc = "Total Liabilities and Equity",
     .list = {"300", "340"},
     .curRevSign = 1,
     .styles = kHigh,
     .extras =
         {{CURFNTSTYL, 1}, {CURLINEBOT, 2}, {PERFNTSTYL, 1}, {PERLINEBOT, 2}, {TXTFNTSTYL, 1}}},

    // --- IS, the income statement ----------------------------------------------------
    {.rowSetId = "IS", .seqNo = 1000, .rowId = "100", .type = 6, .desc = nullptr, .baseRow = "110"},
    {.rowSetId = "IS",
     .seqNo = 2000,
     .rowId = "110",
     .type = 0,
     .desc = "Revenue",
     .catSelType = kEqual,
     .catFrom = 140,
     .catTo = 140,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "IS",
     .seqNo = 3000,
     .rowId = "120",
     .type = 0,
     .desc = "Cost of Sales",
     .catSelType = kEqual,
     .catFrom = 150,
     .catTo = 150,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "IS",
     .seqNo = 4000,
     .rowId = "130",
     .type = 1,
     .desc = "Gross Profit",
     .list = {"110", "120"},
     .curRevSign = 1,
     .styles = kHigh,
     .extras = {{CURLINETOP, 1}, {INDENTCHRS, 2}, {PERLINETOP, 1}}},
    {.rowSetId = "IS",
     .seqNo = 5000,
     .rowId = "140",
     .type = 0,
     .desc = "Other Revenue",
     .catSelType = kEqual,
     .catFrom = 160,
     .catTo = 160,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "IS",
     .seqNo = 6000,
     .rowId = "150",
     .type = 0,
     .desc = "Other Expenses",
     .catSelType = kEqual,
     .catFrom = 170,
     .catTo = 170,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "IS",
     .seqNo = 7000,
     .rowId = "160",
     .type = 0,
     .desc = "Fixed Charges",
     .catSelType = kEqual,
     .catFrom = 180,
     .catTo = 180,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "IS",
     .seqNo = 8000,
     .rowId = "170",
     .type = 0,
     .desc = "Other",
     .catSelType = kEqual,
     .catFrom = 190,
     .catTo = 190,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "IS",
     .seqNo = 9000,
     .rowId = "180",
     .type = 1,
     .desc = "Earning (Loss) From Operations",
     .rangeFrom = "130",
     .rangeTo = "170",
     .curRevSign = 1,
     .styles = kHigh,
     .extras = {{CURLINETOP, 1}, {INDENTCHRS, 2}, {PERLINETOP, 1}}},
    {.rowSetId = "IS",
     .seqNo = 10000,
     .rowId = "190",
     .type = 0,
     .desc = "Interest Expense",
     .catSelType = kEqual,
     .catFrom = 200,
     .catTo = 200,
     .consolBy = 3,
     .noZero = 1},
    {.rowSetId = "IS",
     .seqNo = 11000,
     .rowId = "200",
     .type = 1,
     .desc = "Earnings (Loss) Before Tax",
     .list = {"180", "190"},
     .curRevSign = 1,
     .styles = kHigh,
     .extras = {{CURLINETOP, 1}, {INDENTCHRS, 2}, {PERLINETOP, 1}}},
    {.rowSetId = "IS",
     .seqNo = 12000,
     .rowId = "210",
     .type = 0,
     .desc = "Income Tax",
     .catSelType = kEqual,
     .catFrom = 210,
     .catTo = 210,
     .consolBy = 3,
     .noZero = 1},
    // Added: income statement accounts without a group category, shown as
    // what they add to the net income.
    {.rowSetId = "IS",
     .seqNo = 13000,
     .rowId = "220",
     .type = 0,
     .desc = "Unclassified income and expenses",
     .catSelType = kEqual,
     .catFrom = 0,
     .catTo = 0,
     .selCrit = kIncomeStatement,
     .selCritOp = kAnd,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "IS",
     .seqNo = 14000,
     .rowId = "230",
     .type = 1,
     .desc = "Net Income (Loss)",
     .list = {"200", "210", "220"},
     .curRevSign = 1,
     .styles = kHigh,
     .extras = {{CURLINEBOT, 2},
                {CURLINETOP, 1},
                {INDENTCHRS, 2},
                {PERLINEBOT, 2},
                {PERLINETOP, 1},
                {TXTFNTSTYL, 3}}},

    // --- SCF, the statement of cash flows --------------------------------------------
    // Mended: also the income statement accounts without a group category.
    {.rowSetId = "SCF",
     .seqNo = 1000,
     .rowId = "100",
     .type = 0,
     .desc = "Net Income (Loss)",
     .catSelType = kRange,
     .catFrom = 140,
     .catTo = 210,
     .selCrit = kUnclassifiedIncome,
     .selCritOp = kOr,
     .consolBy = 5,
     .noZero = 1,
     .curRevSign = 1,
     .extras = {{BLNKLINAFT, 1}, {CURFNTSTYL, 1}, {PERFNTSTYL, 1}, {SUPRAUDT, 1}, {TXTFNTSTYL, 1}}},
    {.rowSetId = "SCF",
     .seqNo = 2000,
     .rowId = "110",
     .type = 3,
     .desc = "Operating Activities",
     .extras = {{TXTFNTSTYL, 1}, {TXTFNTUNDR, 1}}},
    {.rowSetId = "SCF",
     .seqNo = 3000,
     .rowId = "120",
     .type = 0,
     .desc = "Add: Depreciation Expense",
     .catSelType = kEqual,
     .catFrom = 60,
     .catTo = 60,
     .consolBy = 5,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 4000,
     .rowId = "130",
     .type = 3,
     .desc = "(Increase) Decrease in Current Assets:"},
    {.rowSetId = "SCF",
     .seqNo = 5000,
     .rowId = "140",
     .type = 0,
     .desc = "Current Asset Rows",
     .catSelType = kRange,
     .catFrom = 20,
     .catTo = 40,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1,
     .extras = {{INDENTCHRS, 2}}},
    {.rowSetId = "SCF",
     .seqNo = 6000,
     .rowId = "150",
     .type = 0,
     .desc = "Other Asset Rows",
     .catSelType = kEqual,
     .catFrom = 70,
     .catTo = 70,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 7000,
     .rowId = "160",
     .type = 3,
     .desc = "Increase (Decrease) in Current Liabilities:"},
    {.rowSetId = "SCF",
     .seqNo = 8000,
     .rowId = "170",
     .type = 0,
     .desc = "Current Liability Rows",
     .catSelType = kRange,
     .catFrom = 80,
     .catTo = 90,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1,
     .extras = {{INDENTCHRS, 2}}},
    {.rowSetId = "SCF",
     .seqNo = 9000,
     .rowId = "180",
     .type = 0,
     .desc = "Other Liability Rows",
     .catSelType = kEqual,
     .catFrom = 110,
     .catTo = 110,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    // Added: the movement of the balance-sheet accounts without a group
    // category (BS 210).
    {.rowSetId = "SCF",
     .seqNo = 10000,
     .rowId = "190",
     .type = 0,
     .desc = "Unclassified accounts",
     .catSelType = kEqual,
     .catFrom = 0,
     .catTo = 0,
     .selCrit = kNotIncomeStatement,
     .selCritOp = kAnd,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    // Mended: the net income (row 100) is part of the operating cash flow.
    {.rowSetId = "SCF",
     .seqNo = 11000,
     .rowId = "200",
     .type = 1,
     .desc = "Net Cash Flow from Operating Activities",
     .list = {"100", "120", "140", "150", "170", "180", "190"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "SCF",
     .seqNo = 12000,
     .rowId = "210",
     .type = 3,
     .desc = "Investing Activities",
     .extras = {{TXTFNTSTYL, 1}, {TXTFNTUNDR, 1}}},
    {.rowSetId = "SCF",
     .seqNo = 13000,
     .rowId = "220",
     .type = 0,
     .desc = "Fixed Asset Rows",
     .catSelType = kEqual,
     .catFrom = 50,
     .catTo = 50,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 14000,
     .rowId = "230",
     .type = 0,
     .desc = "Long Term Liability Rows",
     .catSelType = kEqual,
     .catFrom = 100,
     .catTo = 100,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 15000,
     .rowId = "240",
     .type = 1,
     .desc = "Net Cash Flow from Investing Activities",
     .list = {"220", "230"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "SCF",
     .seqNo = 16000,
     .rowId = "250",
     .type = 3,
     .desc = "Financing Activities",
     .extras = {{TXTFNTSTYL, 1}, {TXTFNTUNDR, 1}}},
    {.rowSetId = "SCF",
     .seqNo = 17000,
     .rowId = "260",
     .type = 0,
     .desc = "Share Capital Rows",
     .catSelType = kEqual,
     .catFrom = 120,
     .catTo = 120,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 18000,
     .rowId = "270",
     .type = 0,
     .desc = "Shareholders Equity Rows",
     .catSelType = kEqual,
     .catFrom = 130,
     .catTo = 130,
     .consolBy = 3,
     .noZero = 1,
     .curRevSign = 1},
    {.rowSetId = "SCF",
     .seqNo = 19000,
     .rowId = "280",
     .type = 1,
     .desc = "Net Cash Flow from Financing Activities",
     .list = {"260", "270"},
     .curRevSign = 1,
     .styles = kSub},
    {.rowSetId = "SCF",
     .seqNo = 20000,
     .rowId = "290",
     .type = 0,
     .desc = "Net Increase (Decrease) in Cash and Cash Equivalents",
     .catSelType = kEqual,
     .catFrom = 10,
     .catTo = 10,
     .consolBy = 5,
     .noZero = 1,
     .extras = {{BLNKLINAFT, 1},
                {CURFNTSTYL, 1},
                {CURLINEBOT, 2},
                {PERFNTSTYL, 1},
                {PERLINEBOT, 2},
                {TXTFNTSTYL, 1}}},
};
// Keeps the table at the 60 lines that the header's documentation and the creation test count,
// split per set as 26, 14 and 20.
static_assert(sizeof kRows / sizeof kRows[0] == 60, "26 + 14 + 20 rows");

}  // namespace

// Writes the element count through `count` without a null check, so callers must pass a valid
// pointer. The returned array is static and lives for the whole program.
const PredefinedHeader* PredefinedHeaders(size_t* count) {
  *count = sizeof kHeaders / sizeof kHeaders[0];
  return kHeaders;
}

// Same contract as PredefinedHeaders: `count` must be valid, and the result points into the static
// table in BS, IS, SCF order.
const PredefinedRow* PredefinedRows(size_t* count) {
  *count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

// Builds the list in the order documented in the header, by appending only what the row actually
// sets. Duplicates are not filtered; WritePredefinedRow resolves them by writing in order. For
// example, an extra {INDENTCHRS, 4} on a kSub row would beat the macro's INDENTCHRS 2.
std::vector<FieldValue> PredefinedRowFields(const PredefinedRow& row) {
  std::vector<FieldValue> out;
  // The two helpers append to `out` by reference. A number entry has a null text and a text entry
  // has number 0. WritePredefinedRow tells them apart only by whether text is null.
  auto number = [&](int32_t field, int16_t value) { out.push_back({field, value, nullptr}); };
  auto text = [&](int32_t field, const char* value) { out.push_back({field, 0, value}); };
  // Every row names its set and its ID, so these two are written unconditionally.
  text(qxdesign::rowd::kRowSetId, row.rowSetId);
  text(qxdesign::rowd::kRowId, row.rowId);
  // Rows without a description (the type 6 rows such as BS 110) leave DESC as the image's default
  // holds it.
  if (row.desc != nullptr) text(qxdesign::rowd::kDesc, row.desc);
  number(qxdesign::rowd::kType, row.type);
  // Tests for >= 0 rather than != 0 because kRange is 0. BS 120 (kRange, 10..40) yields SELECTBY1
  // 4, SELTYPE1 0, GRPCATFR1 10, GRPCATTO1 40, while a heading row (type 3) with the default -1
  // yields none of them.
  if (row.catSelType >= 0) {
    // The row table comment ties SELECTBY1 4 to selection by group category; every row with a
    // category selection gets it.
    number(qxdesign::rowd::SelectBy(1), 4);
    number(qxdesign::rowd::SelType(1), row.catSelType);
    number(qxdesign::rowd::GrpCatFr(1), row.catFrom);
    number(qxdesign::rowd::GrpCatTo(1), row.catTo);
  }
  // SELCRITOP is written together with the text even when it is kAnd (0), so a row with criteria
  // always states its operator explicitly.
  if (row.selCrit != nullptr) {
    number(qxdesign::rowd::kSelCritOp, row.selCritOp);
    text(qxdesign::rowd::SelCritPiece(1), row.selCrit);
  }
  // Only calculation rows (type 1) get CALCTYPE: 1 when a range is given, otherwise 0 with a list.
  // IS 180 gives CALCTYPE 1, ROWFROM "130", ROWTO "170", and no ROWn because its list is empty.
  if (row.type == 1) {
    // rangeTo is taken together with rangeFrom, so a range row must set both.
    const bool range = row.rangeFrom != nullptr;
    number(qxdesign::rowd::kCalcType, range ? 1 : 0);
    if (range) {
      text(qxdesign::rowd::kRowFrom, row.rangeFrom);
      text(qxdesign::rowd::kRowTo, row.rangeTo);
    }
    // Stops at the first null entry or after kMaxListRows. BS 220 writes ROW1..ROW4 ("130", "170",
    // "200", "210"). SCF 200 fills all seven slots, so the bound is what ends its loop. ROW
    // numbering is 1-based.
    for (int n = 0; n < kMaxListRows && row.list[n] != nullptr; ++n)
      text(qxdesign::rowd::Row(n + 1), row.list[n]);
  }
  // Only the type 6 rows name a base row; for example, BS 110 points at "220".
  if (row.baseRow != nullptr) text(qxdesign::rowd::kBaseRow, row.baseRow);
  // Zero values are skipped, so these fields keep the image's default rather than being set to 0
  // by the table.
  if (row.consolBy != 0) number(qxdesign::rowd::kConsolBy, row.consolBy);
  if (row.noZero != 0) number(qxdesign::rowd::kNoZero, row.noZero);
  // The reversed sign is set only in the current-period section (kCur); the other sections keep
  // their defaults.
  if (row.curRevSign != 0) number(SectionField(kCur, qxdesign::rowd::kRevSign), row.curRevSign);
  // The subtotal macro appends its seven fixed values as whole FieldValue copies (text null, so
  // they are written as numbers) before the row's extras. This lets an extra override them.
  if (row.styles & kStyleSubtotal) {
    constexpr FieldValue kSubtotalFields[] = {{INDENTCHRS, 2}, {BLNKLINAFT, 1}, {TXTFNTSTYL, 1},
                                              {CURLINETOP, 1}, {CURLINEBOT, 1}, {PERLINETOP, 1},
                                              {PERLINEBOT, 1}};
    for (const FieldValue& f : kSubtotalFields) out.push_back(f);
  }
  // The highlight macro sets the same background, colour 16 with red 236, green 236 and blue 255,
  // on the row and on each of the four sections.
  if (row.styles & kStyleHighlight) {
    number(qxdesign::rowd::kBackgColor, 16);
    number(qxdesign::rowd::kBgcRed, 236);
    number(qxdesign::rowd::kBgcGreen, 236);
    number(qxdesign::rowd::kBgcBlue, 255);
    for (qxdesign::rowd::Section s : {kTxt, kCur, kPer, kNum}) {
      number(SectionField(s, qxdesign::rowd::kBckgCol), 16);
      number(SectionField(s, qxdesign::rowd::kBckgRed), 236);
      number(SectionField(s, qxdesign::rowd::kBckgGrn), 236);
      number(SectionField(s, qxdesign::rowd::kBckgBlu), 255);
    }
  }
  // extras is a fixed array of kMaxExtras zero-initialised entries. The first entry with field 0
  // ends the list; a row that filled all eight would end at the array bound instead.
  for (const FieldValue& e : row.extras) {
    if (e.field == 0) break;
    out.push_back(e);
  }
  return out;
}

// The image must be a full QXROWD record that already holds the new-record defaults; only the
// named fields are touched. The test builds such an image with blank-filled texts plus
// ApplyRowDefaults, writes a row and compares it with the stored record.
void WritePredefinedRow(const PredefinedRow& row, unsigned char* image) {
  // SEQNO is written on its own because it is 32 bits wide, and FieldValue can only carry a 16-bit
  // number.
  const host::FieldEntry& seq = qxdesign::rowd::Entry(qxdesign::rowd::kSeqNo);
  // Copies the int32 in host byte order into the field's offset.
  std::memcpy(image + seq.offset, &row.seqNo, sizeof row.seqNo);
  // Entries are written in list order, so for a field that appears twice, the last value wins.
  for (const FieldValue& f : PredefinedRowFields(row)) {
    const host::FieldEntry& e = qxdesign::rowd::Entry(f.field);
    unsigned char* at = image + e.offset;
    // A text is blank-padded to the field's full width, with no terminator. Text longer than
    // wLength is cut to wLength bytes. For example, "100" in a 6-byte field is stored as "100"
    // followed by three blanks.
    if (f.text != nullptr) {
      const size_t n = std::min<size_t>(std::strlen(f.text), e.wLength);
      std::memset(at, ' ', e.wLength);
      std::memcpy(at, f.text, n);
    } else {
      // Numbers are copied as the two bytes of the int16 in host byte order. Any further bytes of
      // a wider field keep what the image held.
      std::memcpy(at, &f.number, sizeof f.number);
    }
  }
}

}  // namespace qxrowh
