// The columns of the predefined column sets.
//
// Every predefined set (predefined_sets.h) ships with its column lines
// (QX0121), written in the same step as the headers. The design rules the
// lines follow:
//
// - Amount columns read raw signed amounts (FUNCTION 2: debits positive,
//   credits negative). The predefined row sets add those amounts in their
//   totals (gross profit = revenue + cost of sales) and turn the printed
//   sign of credit rows with their own switch, so a column that turned the
//   sign by the account's normal balance would break every total.
// - The amount a column reads is its period code (FIELDNAME) with its
//   number (FIELDHASH). The sets that name no net change ("Current Year",
//   budgets, "Year To Date" of YTDPT) read the balance at the end of the
//   report period (code 1): right for balance-sheet rows, and for income
//   statement rows too, which open every year at zero. The sets named
//   "Net" or "To Date" read net changes: year to date (16), the report
//   period (18), quarter to date (49), period n (20), n periods back (21),
//   quarter n (24).
// - Actual columns take DESIGNATOR "0" (actual, with provisional postings
//   in a provisional report), budget columns "1" to "5"; every column is in
//   the company's functional currency (CURTYPE "F", CURID blank).
// - Variance columns subtract (COLnOP 1) the second amount from the first;
//   variance percentages are the variance as a percentage of the column it
//   was measured against; YTDPT's percentage is of the row set's base row.
// - RAF12 holds an actual and a forecast (budget 1) column for each
//   period: the actual prints for periods up to the report period
//   (PRINTCTRL 3), the forecast for the periods after it (PRINTCTRL 5), and
//   the total adds the printing columns only (SWINCNONP 0).
// - SSC reports SAMINC and SAMLTD side by side (COYREFTYPE 1, one company
//   each); SSS2 and SSS3 one column per value of account segment 2
//   (department) or 3 (region) that the sample chart's accounts carry
//   (ACCTSEGREF 1: the column selects the accounts whose segment SEGNO has
//   the value ACCTSEG). Each ends with a total.
// - Headings: line 1 names the column, line 2 its period with the text
//   variables the generator fills in ($Mon, $YR, $PER, $QTR); a variance
//   heading spans its percentage column.
#ifndef QXCOLH_PREDEFINED_COLUMNS_H
#define QXCOLH_PREDEFINED_COLUMNS_H

#include <cstdint>
#include <span>
#include <vector>

#include "design/column_line.h"
#include "design/field_value.h"

namespace qxcolh {

using qxdesign::cold::ColumnLine;
using qxdesign::cold::kCalcColumns;
using qxdesign::cold::kFunctionCalc;

// FUNCTION of the predefined amount columns: raw signed amounts.
inline constexpr int16_t kRawAmounts = 2;
inline constexpr int16_t kCalculation = kFunctionCalc;

// The period codes the predefined columns use.
inline constexpr int16_t kBalanceToDate = 1;      // balance at the end of the report period
inline constexpr int16_t kNetToDate = 16;         // net change, periods 1 to the report period
inline constexpr int16_t kNetPeriod = 18;         // net change of the report period
inline constexpr int16_t kNetPeriodN = 20;        // net change of period n
inline constexpr int16_t kNetPeriodsBack = 21;    // net change of the period n periods back
inline constexpr int16_t kNetQuarterN = 24;       // net change of quarter n
inline constexpr int16_t kNetQuarterToDate = 49;  // net change, quarter start to the report period

// PRINTCTRL of the rolling actual / forecast columns.
inline constexpr int16_t kPrintUpToReport = 3;   // period n up to the report period
inline constexpr int16_t kPrintAfterReport = 5;  // period n after the report period

// One column: every member not named keeps its default here; what a line
// writes over QX0121's new-record defaults is PredefinedColumnFields.
struct PredefinedColumn {
  const char* set;                  // COLSETID
  const char* col;                  // COLID
  int16_t function = kRawAmounts;   // FUNCTION
  int16_t periodCode = 0;           // FIELDNAME (amount columns)
  int16_t periodNumber = 0;         // FIELDHASH
  const char* designator = "0";     // DESIGNATOR (amount columns)
  int16_t yearOffset = 0;           // RPTYROFF
  int16_t printCtrl = 0;            // PRINTCTRL
  const char* company = "";         // ORGID: this company only (COYREFTYPE 1)
  int16_t segment = 0;              // SEGNO: accounts whose segment `segment` ...
  const char* segmentValue = "";    // ... has this value (ACCTSEG)
  int16_t calcType = kCalcColumns;  // CALCTYPE (calculation columns)
  const char* operands = "";        // CALCTYPE 0: codes joined by "+" or "-", as "A-B"
  const char* colFrom = "";         // CALCTYPE 1: COLFROM, COLTO
  const char* colTo = "";
  const char* per1 = "";  // CALCTYPE 2, 3: COLPER1, COLPER2
  const char* per2 = "";
  const char* heading1 = "";  // HEADER1
  const char* spanTo1 = "";   // HDRTO1
  const char* heading2 = "";  // HEADER2
};

// Every predefined column, set by set in the order of the sets, each set's
// columns from A on.
std::span<const PredefinedColumn> PredefinedColumns();

// The fields a column's line writes, by QX0121 field name, in writing
// order: COLSETID, COLID, the headings, then what the column's kind needs.
// Every value passes QX0121's field checks; the sample companies and
// segment values SSC, SSS2 and SSS3 name are written as they are, whether
// or not the company whose tables are being created has them (the columns
// then report nothing).
std::vector<qxdesign::FieldValue> PredefinedColumnFields(const PredefinedColumn& column);

// The column as the calculation order and the column commands see it.
ColumnLine PredefinedColumnLine(const PredefinedColumn& column);

}  // namespace qxcolh

#endif  // QXCOLH_PREDEFINED_COLUMNS_H
