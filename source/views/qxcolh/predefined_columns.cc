// The columns of the predefined column sets (predefined_columns.h).
//
// Map: the table of columns; the fields a column writes; the column as the
// commands see it.
#include "predefined_columns.h"

#include <string>

#include "design/column_codes.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnCode;
using qxdesign::kCodeWidth;

namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

// --- the table -------------------------------------------------------------------

// clang-format off
constexpr PredefinedColumn kColumns[] = {
    // --- CYPYV
    {.set = "CYPYV", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYPYV", .col = "B", .periodCode = kBalanceToDate, .yearOffset = -1,
     .heading1 = "Previous Year", .heading2 = "$Mon $YR"},
    {.set = "CYPYV", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYPYV", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYTDPYV
    {.set = "CYTDPYV", .col = "A", .periodCode = kNetToDate, .heading1 = "Current Year",
     .heading2 = "YTD $Mon $YR"},
    {.set = "CYTDPYV", .col = "B", .periodCode = kNetToDate, .yearOffset = -1,
     .heading1 = "Previous Year", .heading2 = "YTD $Mon $YR"},
    {.set = "CYTDPYV", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYTDPYV", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB1V
    {.set = "CYB1V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB1V", .col = "B", .periodCode = kBalanceToDate, .designator = "1",
     .heading1 = "Budget 1", .heading2 = "$Mon $YR"},
    {.set = "CYB1V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYB1V", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB2V
    {.set = "CYB2V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB2V", .col = "B", .periodCode = kBalanceToDate, .designator = "2",
     .heading1 = "Budget 2", .heading2 = "$Mon $YR"},
    {.set = "CYB2V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYB2V", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB3V
    {.set = "CYB3V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB3V", .col = "B", .periodCode = kBalanceToDate, .designator = "3",
     .heading1 = "Budget 3", .heading2 = "$Mon $YR"},
    {.set = "CYB3V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYB3V", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB4V
    {.set = "CYB4V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB4V", .col = "B", .periodCode = kBalanceToDate, .designator = "4",
     .heading1 = "Budget 4", .heading2 = "$Mon $YR"},
    {.set = "CYB4V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYB4V", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB5V
    {.set = "CYB5V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB5V", .col = "B", .periodCode = kBalanceToDate, .designator = "5",
     .heading1 = "Budget 5", .heading2 = "$Mon $YR"},
    {.set = "CYB5V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .spanTo1 = "D", .heading2 = "Amount"},
    {.set = "CYB5V", .col = "D", .function = kCalculation, .calcType = kCalcPercent2, .per1 = "C",
     .per2 = "B", .heading2 = "%"},
    // --- CYB1VB2V
    {.set = "CYB1VB2V", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Current Year",
     .heading2 = "$Mon $YR"},
    {.set = "CYB1VB2V", .col = "B", .periodCode = kBalanceToDate, .designator = "1",
     .heading1 = "Budget 1", .heading2 = "$Mon $YR"},
    {.set = "CYB1VB2V", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-B", .heading1 = "Variance", .heading2 = "Budget 1"},
    {.set = "CYB1VB2V", .col = "D", .periodCode = kBalanceToDate, .designator = "2",
     .heading1 = "Budget 2", .heading2 = "$Mon $YR"},
    {.set = "CYB1VB2V", .col = "E", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A-D", .heading1 = "Variance", .heading2 = "Budget 2"},
    // --- PQY
    {.set = "PQY", .col = "A", .periodCode = kNetPeriod, .heading1 = "Period",
     .heading2 = "$Mon $YR"},
    {.set = "PQY", .col = "B", .periodCode = kNetQuarterToDate, .heading1 = "Quarter To Date",
     .heading2 = "Q$QTR $YR"},
    {.set = "PQY", .col = "C", .periodCode = kNetToDate, .heading1 = "Year To Date",
     .heading2 = "$YR"},
    // --- P12
    {.set = "P12", .col = "A", .periodCode = kNetPeriodN, .periodNumber = 1,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "B", .periodCode = kNetPeriodN, .periodNumber = 2,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "C", .periodCode = kNetPeriodN, .periodNumber = 3,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "D", .periodCode = kNetPeriodN, .periodNumber = 4,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "E", .periodCode = kNetPeriodN, .periodNumber = 5,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "F", .periodCode = kNetPeriodN, .periodNumber = 6,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "G", .periodCode = kNetPeriodN, .periodNumber = 7,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "H", .periodCode = kNetPeriodN, .periodNumber = 8,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "I", .periodCode = kNetPeriodN, .periodNumber = 9,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "J", .periodCode = kNetPeriodN, .periodNumber = 10,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "K", .periodCode = kNetPeriodN, .periodNumber = 11,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "L", .periodCode = kNetPeriodN, .periodNumber = 12,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12", .col = "M", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "L", .heading1 = "Total", .heading2 = "Periods 1 - 12"},
    // --- P12G
    {.set = "P12G", .col = "A", .periodCode = kNetPeriodN, .periodNumber = 1,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "B", .periodCode = kNetPeriodN, .periodNumber = 2,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "C", .periodCode = kNetPeriodN, .periodNumber = 3,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "D", .periodCode = kNetPeriodN, .periodNumber = 4,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "E", .periodCode = kNetPeriodN, .periodNumber = 5,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "F", .periodCode = kNetPeriodN, .periodNumber = 6,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "G", .periodCode = kNetPeriodN, .periodNumber = 7,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "H", .periodCode = kNetPeriodN, .periodNumber = 8,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "I", .periodCode = kNetPeriodN, .periodNumber = 9,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "J", .periodCode = kNetPeriodN, .periodNumber = 10,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "K", .periodCode = kNetPeriodN, .periodNumber = 11,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "P12G", .col = "L", .periodCode = kNetPeriodN, .periodNumber = 12,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    // --- TTP
    {.set = "TTP", .col = "A", .periodCode = kNetPeriodsBack, .periodNumber = 11,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "B", .periodCode = kNetPeriodsBack, .periodNumber = 10,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "C", .periodCode = kNetPeriodsBack, .periodNumber = 9,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "D", .periodCode = kNetPeriodsBack, .periodNumber = 8,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "E", .periodCode = kNetPeriodsBack, .periodNumber = 7,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "F", .periodCode = kNetPeriodsBack, .periodNumber = 6,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "G", .periodCode = kNetPeriodsBack, .periodNumber = 5,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "H", .periodCode = kNetPeriodsBack, .periodNumber = 4,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "I", .periodCode = kNetPeriodsBack, .periodNumber = 3,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "J", .periodCode = kNetPeriodsBack, .periodNumber = 2,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "K", .periodCode = kNetPeriodsBack, .periodNumber = 1,
     .heading1 = "Period $PER", .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "L", .periodCode = kNetPeriodsBack, .heading1 = "Period $PER",
     .heading2 = "$Mon $YR"},
    {.set = "TTP", .col = "M", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "L", .heading1 = "Total", .heading2 = "Twelve Periods"},
    // --- Q4
    {.set = "Q4", .col = "A", .periodCode = kNetQuarterN, .periodNumber = 1,
     .heading1 = "Quarter $QTR", .heading2 = "$YR"},
    {.set = "Q4", .col = "B", .periodCode = kNetQuarterN, .periodNumber = 2,
     .heading1 = "Quarter $QTR", .heading2 = "$YR"},
    {.set = "Q4", .col = "C", .periodCode = kNetQuarterN, .periodNumber = 3,
     .heading1 = "Quarter $QTR", .heading2 = "$YR"},
    {.set = "Q4", .col = "D", .periodCode = kNetQuarterN, .periodNumber = 4,
     .heading1 = "Quarter $QTR", .heading2 = "$YR"},
    {.set = "Q4", .col = "E", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "D", .heading1 = "Total", .heading2 = "Quarters 1 - 4"},
    // --- RAF12
    {.set = "RAF12", .col = "A", .periodCode = kNetPeriodN, .periodNumber = 1,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "B", .periodCode = kNetPeriodN, .periodNumber = 1, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "C", .periodCode = kNetPeriodN, .periodNumber = 2,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "D", .periodCode = kNetPeriodN, .periodNumber = 2, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "E", .periodCode = kNetPeriodN, .periodNumber = 3,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "F", .periodCode = kNetPeriodN, .periodNumber = 3, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "G", .periodCode = kNetPeriodN, .periodNumber = 4,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "H", .periodCode = kNetPeriodN, .periodNumber = 4, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "I", .periodCode = kNetPeriodN, .periodNumber = 5,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "J", .periodCode = kNetPeriodN, .periodNumber = 5, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "K", .periodCode = kNetPeriodN, .periodNumber = 6,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "L", .periodCode = kNetPeriodN, .periodNumber = 6, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "M", .periodCode = kNetPeriodN, .periodNumber = 7,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "N", .periodCode = kNetPeriodN, .periodNumber = 7, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "O", .periodCode = kNetPeriodN, .periodNumber = 8,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "P", .periodCode = kNetPeriodN, .periodNumber = 8, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "Q", .periodCode = kNetPeriodN, .periodNumber = 9,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "R", .periodCode = kNetPeriodN, .periodNumber = 9, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "S", .periodCode = kNetPeriodN, .periodNumber = 10,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "T", .periodCode = kNetPeriodN, .periodNumber = 10, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "U", .periodCode = kNetPeriodN, .periodNumber = 11,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "V", .periodCode = kNetPeriodN, .periodNumber = 11, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "W", .periodCode = kNetPeriodN, .periodNumber = 12,
     .printCtrl = kPrintUpToReport, .heading1 = "Actual", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "X", .periodCode = kNetPeriodN, .periodNumber = 12, .designator = "1",
     .printCtrl = kPrintAfterReport, .heading1 = "Forecast", .heading2 = "$Mon $YR"},
    {.set = "RAF12", .col = "Y", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "X", .heading1 = "Total", .heading2 = "Actual + Forecast"},
    // --- SSS2
    {.set = "SSS2", .col = "A", .periodCode = kNetToDate, .segment = 2, .segmentValue = "100",
     .heading1 = "100 Administration", .heading2 = "YTD $Mon $YR"},
    {.set = "SSS2", .col = "B", .periodCode = kNetToDate, .segment = 2, .segmentValue = "200",
     .heading1 = "200 Sales", .heading2 = "YTD $Mon $YR"},
    {.set = "SSS2", .col = "C", .periodCode = kNetToDate, .segment = 2, .segmentValue = "300",
     .heading1 = "300 Production", .heading2 = "YTD $Mon $YR"},
    {.set = "SSS2", .col = "D", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "C", .heading1 = "Total", .heading2 = "Departments"},
    // --- SSS3
    {.set = "SSS3", .col = "A", .periodCode = kNetToDate, .segment = 3, .segmentValue = "01",
     .heading1 = "01 North", .heading2 = "YTD $Mon $YR"},
    {.set = "SSS3", .col = "B", .periodCode = kNetToDate, .segment = 3, .segmentValue = "02",
     .heading1 = "02 South", .heading2 = "YTD $Mon $YR"},
    {.set = "SSS3", .col = "C", .function = kCalculation, .calcType = kCalcRange, .colFrom = "A",
     .colTo = "B", .heading1 = "Total", .heading2 = "Regions"},
    // --- SSC
    {.set = "SSC", .col = "A", .periodCode = kNetToDate, .company = "SAMINC", .heading1 = "SAMINC",
     .heading2 = "YTD $Mon $YR"},
    {.set = "SSC", .col = "B", .periodCode = kNetToDate, .company = "SAMLTD", .heading1 = "SAMLTD",
     .heading2 = "YTD $Mon $YR"},
    {.set = "SSC", .col = "C", .function = kCalculation, .calcType = kCalcColumns,
     .operands = "A+B", .heading1 = "Total", .heading2 = "Companies"},
    // --- YTDPT
    {.set = "YTDPT", .col = "A", .periodCode = kBalanceToDate, .heading1 = "Year To Date",
     .heading2 = "$Mon $YR"},
    {.set = "YTDPT", .col = "B", .function = kCalculation, .calcType = kCalcPercent1, .per1 = "A",
     .heading1 = "% of Total", .heading2 = "%"},
    // --- NYTD
    {.set = "NYTD", .col = "A", .periodCode = kNetToDate, .heading1 = "This Year",
     .heading2 = "YTD $Mon $YR"},
    {.set = "NYTD", .col = "B", .periodCode = kNetToDate, .yearOffset = -1, .heading1 = "Last Year",
     .heading2 = "YTD $Mon $YR"},
};
// clang-format on

// --- the fields a column writes ----------------------------------------------------

constexpr int16_t kOneCompany = 1;        // COYREFTYPE: the company in ORGID
// Only columns that name a segment write this, as ACCTSEGREF, together with SEGNO from
// SegmentNumber and ACCTSEG; in the table these are the amount columns of SSS2 and SSS3.
constexpr int16_t kSegmentSelection = 1;  // ACCTSEGREF: accounts by one segment value
// Written as CURTYPE as the last field of every column, whether it reads amounts or calculates, so
// each predefined line is in the functional currency whatever its kind.
constexpr char kFunctionalCurrency[] = "F";

// The segment number as the account structure writes it: "000002".
std::string SegmentNumber(int segment) {
  // Starts from six zeros and overwrites only the last two positions, with the tens and units
  // digits. Segment 2 gives "000002" and segment 3 gives "000003", the two values the table uses.
  std::string s = "000000";
  s[4] = static_cast<char>('0' + segment / 10);
  s[5] = static_cast<char>('0' + segment % 10);
  return s;
}

// COL1.. and COL1OP.. from "A-B+C": each code added or, after "-",
// subtracted (operator 1).
void AddOperands(const std::string& operands, std::vector<FieldValue>* out) {
  // n counts the operands written so far, so the first code becomes COL1. subtract holds the sign
  // met before the code being gathered, and stays false for the first code unless the text starts
  // with "-".
  int n = 0;
  bool subtract = false;
  std::string code;
  // flush writes the gathered code, if any, as the next COLn. Only when that code was subtracted
  // does it also write the code's OP field with 1; an added operand writes no OP field. The empty
  // check means a leading sign, or two signs in a row, writes no empty operand.
  auto flush = [&] {
    if (code.empty()) return;
    ++n;
    out->push_back(qxdesign::TextN("COL", n, code));
    if (subtract) out->push_back(Num(qxdesign::Member("COL", n) + "OP", 1));
    code.clear();
  };
  // Every character that is not "+" or "-" joins the current code, so a code of several characters
  // stays whole. Trace of "A-B": "A" is gathered; "-" flushes COL1 "A" and sets subtract; "B" is
  // gathered; the final flush writes COL2 "B" and COL2OP 1.
  for (const char c : operands) {
    if (c == '+' || c == '-') {
      flush();
      // The sign is set after the flush, so it belongs to the code that follows it, not to the one
      // just written.
      subtract = c == '-';
    } else {
      code += c;
    }
  }
  // The last code has no sign after it to trigger a flush, so it is written here; for "A+B" this
  // writes COL2 "B" with no OP field.
  flush();
}

}  // namespace

// The span views the constexpr table of static storage, so it stays valid for the whole run and
// keeps the table's order: set by set, each set's columns from A on.
std::span<const PredefinedColumn> PredefinedColumns() { return kColumns; }

// The two key fields come first. Each later field is pushed only when the column needs it, so a
// value left out keeps QX0121's new-record default rather than being written blank.
std::vector<FieldValue> PredefinedColumnFields(const PredefinedColumn& c) {
  std::vector<FieldValue> out = {Text("COLSETID", c.set), Text("COLID", c.col)};
  // Headings and the span are tested by their first character, so the struct's empty defaults
  // write nothing. Only the C columns of CYPYV, CYTDPYV and CYB1V to CYB5V set spanTo1, each to
  // "D".
  if (*c.heading1 != '\0') out.push_back(Text("HEADER1", c.heading1));
  if (*c.heading2 != '\0') out.push_back(Text("HEADER2", c.heading2));
  if (*c.spanTo1 != '\0') out.push_back(Text("HDRTO1", c.spanTo1));
  // FUNCTION is written for every column and picks which branch below fills in the rest:
  // kCalculation for computed columns, or the kRawAmounts default for all others.
  out.push_back(Num("FUNCTION", c.function));
  if (c.function != kCalculation) {
    // FIELDNAME is written for every amount column. Each amount entry in the table names a period
    // code, so the member's default 0 is never written from the table.
    out.push_back(Num("FIELDNAME", c.periodCode));
    // FIELDHASH is left out when it is 0. TTP's column L names no number, so it writes none, while
    // the other columns of P12, P12G, TTP, Q4 and RAF12 each write their number.
    if (c.periodNumber != 0) out.push_back(Num("FIELDHASH", c.periodNumber));
    // DESIGNATOR is always written for amount columns: "0" from the default for actual columns,
    // and "1" to "5" for the budget columns and RAF12's forecast columns.
    out.push_back(Text("DESIGNATOR", c.designator));
    // Only the B columns of CYPYV, CYTDPYV and NYTD set an offset, each -1; only RAF12's columns
    // set PRINTCTRL, 3 on the actual columns and 5 on the forecast ones.
    if (c.yearOffset != 0) out.push_back(Num("RPTYROFF", c.yearOffset));
    if (c.printCtrl != 0) out.push_back(Num("PRINTCTRL", c.printCtrl));
    // A company writes two fields, COYREFTYPE kOneCompany and then ORGID. Only SSC's columns A and
    // B do so, and they write SAMINC and SAMLTD unchanged.
    if (*c.company != '\0') {
      out.push_back(Num("COYREFTYPE", kOneCompany));
      out.push_back(Text("ORGID", c.company));
    }
    // A segment writes three fields in this order. SSS2's column A gives ACCTSEGREF 1, SEGNO
    // "000002" and ACCTSEG "100".
    if (c.segment != 0) {
      out.push_back(Num("ACCTSEGREF", kSegmentSelection));
      out.push_back(Text("SEGNO", SegmentNumber(c.segment)));
      out.push_back(Text("ACCTSEG", c.segmentValue));
    }
  } else {
    // CALCTYPE is always written for calculation columns, followed by the operand fields of that
    // type. The struct's default is kCalcColumns, so an entry that names no type is taken as
    // column arithmetic and reads its operands string.
    out.push_back(Num("CALCTYPE", c.calcType));
    switch (c.calcType) {
      // CYPYV's column C, with operands "A-B", writes COL1 "A", COL2 "B" and COL2OP 1; SSC's
      // column C, "A+B", writes COL1 and COL2 only.
      case kCalcColumns: AddOperands(c.operands, &out); break;
      // Both ends of the range are written with no emptiness test. P12's column M writes COLFROM
      // "A" and COLTO "L", and Q4's column E writes "A" and "D".
      case kCalcRange:
        out.push_back(Text("COLFROM", c.colFrom));
        out.push_back(Text("COLTO", c.colTo));
        break;
      // Every other type takes the percentage fields. COLPER1 is always written and COLPER2 only
      // when set, so YTDPT's column B (kCalcPercent1, per1 "A") writes one field, while each
      // variance percentage (kCalcPercent2, "C" of "B") writes two.
      default:
        out.push_back(Text("COLPER1", c.per1));
        if (*c.per2 != '\0') out.push_back(Text("COLPER2", c.per2));
        break;
    }
  }
  // Pushed after either branch, so the vector keeps the promised order: keys, headings, the kind's
  // fields, then the currency.
  out.push_back(Text("CURTYPE", kFunctionalCurrency));
  return out;
}

// --- the column as the commands see it ----------------------------------------------

ColumnLine PredefinedColumnLine(const PredefinedColumn& column) {
  // The line is built by replaying PredefinedColumnFields rather than by reading the struct's
  // members, so it shows exactly the values the written line carries.
  ColumnLine line;
  // Every reference starts as ColumnCode(0), so a reference the column does not write holds that
  // code rather than an empty string.
  for (std::string& ref : line.refs) ref = ColumnCode(0);
  // The reference fields in the order of ColumnLine::refs.
  auto refIndex = [](const std::string& name) {
    for (int i = 0; i < kHeadingLines; ++i)
      if (name == qxdesign::Member("HDRTO", i + 1)) return kRefHdrTo1 + i;
    for (int i = 0; i < kOperandCount; ++i)
      if (name == qxdesign::Member("COL", i + 1)) return kRefCol1 + i;
    if (name == "COLFROM") return kRefColFrom;
    if (name == "COLTO") return kRefColTo;
    if (name == "COLPER1") return kRefColPer1;
    if (name == "COLPER2") return kRefColPer2;
    return -1;
  };
  // Brings each code to exactly kCodeWidth characters: a shorter code gets trailing blanks and a
  // longer one is cut. "A" becomes "A" followed by kCodeWidth minus one blanks.
  auto padded = [](std::string code) {
    code.resize(kCodeWidth, ' ');
    return code;
  };
  // The tests are independent ifs, not else-ifs. Each field name matches at most one of the member
  // tests, so each field sets at most one member, and the fields are seen in writing order.
  for (const FieldValue& f : PredefinedColumnFields(column)) {
    if (f.field == "COLID") line.colId = padded(f.text);
    // FUNCTION and CALCTYPE arrive as FieldValue numbers and are narrowed to int for the line.
    if (f.field == "FUNCTION") line.function = static_cast<int>(f.number);
    if (f.field == "CALCTYPE") line.calcType = static_cast<int>(f.number);
    if (f.field == "FORMULA") line.formula = f.text;
    // rfind at position 0 is a prefix test, so HEADER1 and HEADER2 count but HDRTO1 does not. A
    // heading with any non-blank character clears headingsBlank, and nothing in this loop sets it
    // back.
    if (f.field.rfind("HEADER", 0) == 0 && f.text.find_first_not_of(' ') != std::string::npos)
      line.headingsBlank = false;
    // For CYPYV's column C this fills the HDRTO1 slot with "D", COL1 with "A" and COL2 with "B",
    // each padded; every other slot keeps ColumnCode(0).
    const int i = refIndex(f.field);
    if (i >= 0) line.refs[i] = padded(f.text);
  }
  return line;
}

}  // namespace qxcolh
