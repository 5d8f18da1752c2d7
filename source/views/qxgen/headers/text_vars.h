// Text variables of page headers and column headings.
//
// A report's ten page-header texts and each column's five heading lines
// carry words beginning with "$" ($CONAME, $LONGDATE, $YR, $Month ...)
// that the generator replaces with the run's values. Everything here is a
// pure function of a context the generator fills in: no host calls, no
// database, no process-wide state. In particular the process locale is
// never touched: dates are formatted under a locale object (TextLocale),
// converted to Latin-1 (a character outside Latin-1 becomes "?"), and
// numbers are never formatted by a locale.
//
// Map: the locale; the fiscal calendar; a column's fiscal position; the
// header context and expansion; the heading context and expansion;
// write-back.
//
// Expansion rules shared by both kinds: the variables are replaced in a
// fixed order, one pass over the whole text per variable, exact and
// case-sensitive, left to right, the inserted value not scanned again by
// its own pass but by the later ones (so "$ROUNDING" in a page header is
// "$ROUND" followed by "ING", and "$MONTHLY" in a heading the upper-case
// month followed by "LY"). The text grows as it needs: nothing fails on
// its length. The caller cuts the result to its field with fitField.
#ifndef QXGEN_TEXT_VARS_H
#define QXGEN_TEXT_VARS_H

#include <locale.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/fiscal_periods.h"

namespace qxgen {

// --- the locale ------------------------------------------------------------

// The locale dates are formatted under (month names, the short date "%x",
// the time "%X", upper case of month names). Made once per run.
class TextLocale {
 public:
  // `name` as the C library names locales ("de_DE.UTF-8"); "" is the
  // user's default from the environment (LC_ALL, LC_TIME, LANG), as a
  // program that called setlocale(LC_ALL, "") would see it. A locale that
  // is not installed falls back to "C" and found() answers false (the
  // caller may warn).
  explicit TextLocale(const std::string& name);
  ~TextLocale();
  TextLocale(const TextLocale&) = delete;
  TextLocale& operator=(const TextLocale&) = delete;

  bool found() const { return found_; }
  locale_t handle() const { return loc_; }

 private:
  locale_t loc_ = nullptr;
  bool found_ = false;
};

// Forms of one date (yyyymmdd; 0 or an invalid date gives every form
// empty), each freed of leading and trailing blanks, in Latin-1.
struct DateForms {
  std::string shortDate;  // "%x"
  std::string longDate;   // "March 5, 2024"
  std::string ordDate;    // "March 5th, 2024"
  std::string day;        // "5"
  std::string ordDay;     // "5th" (English suffixes whatever the locale)
  std::string month;      // "%B"
  std::string monthAbbr;  // "%b"
  std::string monthNo;    // "3"
  std::string year2;      // "24"
  std::string year4;      // "2024"
};
DateForms formatDate(int32_t yyyymmdd, const TextLocale& locale);

// "st", "nd", "rd" or "th" for a day 1..31; "" otherwise.
const char* daySuffix(int day);

// --- the fiscal calendar ----------------------------------------------------

// One fiscal year of a company's calendar: first and last day of periods
// 1..13 (yyyymmdd; 0 where the year has no such period).
struct FiscalYearDates {
  int year = 0;
  std::array<int32_t, 13> start{};
  std::array<int32_t, 13> end{};
};

// The reported company's calendar: its shape (periods per year and Q4,
// from its profile) and the years the texts may name (the report year, the
// year before it and after it cover every period code).
struct FiscalCalendar {
  host::CalendarShape shape;
  std::vector<FiscalYearDates> years;
  const FiscalYearDates* find(int year) const;  // nullptr when missing
};

// The first day of period p of a year record: periods 2..13 their own;
// 14 and 15 the last regular period's (12 or 13 by the shape); any other
// value (0, 1, 99) period 1's. 0 for a missing record.
int32_t periodStartDate(const FiscalCalendar& cal, const FiscalYearDates* year, int p);
// The date a period "ends" for texts: periods 1..13 their last day; 14 and
// 15 the last regular period's; 0 the first day of period 1; above 15 no
// date (0). 0 for a missing record.
int32_t periodEndDate(const FiscalCalendar& cal, const FiscalYearDates* year, int p);

// --- a column's fiscal position ---------------------------------------------

// The period settings of one column (its QXCOLD row).
struct ColumnPeriodSpec {
  int function = 0;   // FUNCTION: 0 empty, 9 calculated, else amounts
  int fieldName = 0;  // FIELDNAME, the period code 1..60
  int fieldHash = 0;  // FIELDHASH, the code's number
  std::string rptYr;  // RPTYR, 4 characters, blank for the report's year
  int rptYrOff = 0;   // RPTYROFF
};

// Where a column lies in the calendar.
struct ColumnPosition {
  bool hasPeriod = false;        // false: an empty or calculated column, or no end period (99)
  int year = 0;                  // the year the range ends in ($YR)
  int startYear = 0;             // the year it starts in (earlier for a range over a year end)
  int half = 0;                  // half-year of the end period (99 when the year is not 12 periods)
  int quarter = 0;               // quarter of the end period (likewise)
  int period = host::kNoPeriod;  // end period 0..15
  int startPeriod = 0;           // first period 0..15
};

// The position of a column for report year `fiscalYear` and period
// `fiscalPeriod` (the reported company's own). The year is RPTYR when that
// is a number, else the report year, plus RPTYROFF; the range comes from
// host::periodCodeRange.
ColumnPosition columnPosition(const ColumnPeriodSpec& spec, const host::CalendarShape& shape,
                              int fiscalYear, int fiscalPeriod);

// --- page headers -----------------------------------------------------------

// The company the header's company variables describe, texts as stored
// (trailing blanks optional: they are padded to their widths here).
struct HeaderCompany {
  std::string orgId;                   // 6
  std::string name;                    // 60
  std::array<std::string, 4> address;  // 60 each
  std::string city, state;             // 30
  std::string zip;                     // 20
  std::string country, phone, fax;     // 30
  std::string contact;                 // 60
  std::string funcCurrency;            // 3
  std::string groupName;               // 60, or empty: then $GROUPNAME is empty
  std::string coyGroupName;            // 60
  std::string reportCurrency;          // 3
};

// What the request says about the company block and the currencies.
struct HeaderChoice {
  int sortBy = 0;        // SORTBY (3 = by company)
  int swConsol = 0;      // SWCONSOL
  int swCoyGrp = 0;      // SWCOYGRP
  int swTranslate = 0;   // SWTRNSLATE
  std::string curnCode;  // CURNCODE
};

// The company block: by company without consolidation the reported
// company (reporting currency CURNCODE when translating, else its home
// currency; $COYGROUPNAME its name; no group name); otherwise the session
// company with CURNCODE, and with a company group consolidated by company
// the group's description as $GROUPNAME and $COYGROUPNAME.
HeaderCompany headerCompany(const HeaderChoice& choice, const HeaderCompany& reported,
                            const HeaderCompany& session, const std::string& groupDesc);

// The reporting currency of headings: by company without consolidation or
// translation the company's home currency, else CURNCODE (trimmed).
std::string reportingCurrency(const HeaderChoice& choice, const std::string& homeCurrency);

struct HeaderContext {
  const TextLocale* locale = nullptr;  // required
  HeaderCompany company;
  FiscalCalendar calendar;  // the reported company's
  int fiscalYear = 0;       // the company's report year and period
  int fiscalPeriod = 0;     // 0..15
  int32_t sessionDate = 0;  // yyyymmdd
  int32_t systemDate = 0;   // yyyymmdd, the clock's (the caller reads it once)
  int32_t systemTime = 0;   // hhmmsscc
  int reportType = 0;       // RPTTYPE
  int swConsol = 0;         // SWCONSOL
  int sortBy = 0;           // SORTBY
  std::string sortBySeg, acctFrom, acctTo, groupFrom, groupTo;
  std::array<std::string, 10> segDesc, segFrom, segTo;
  std::array<std::string, 4> curSegValue;  // descriptions of the page's segment values
  std::string reportCode;                  // REPTDEFID
  std::string reportDesc;                  // 250
  std::string rowSetId, rowDesc;           // 12, 60
  std::string colSetId, colDesc;           // 12, 60
  std::string dataSetId, dataDesc;         // 12, 60 (empty without a data definition)
  int rounding = 0;                        // ROUNDING 0..7
  std::string rateType;
  std::array<unsigned char, 8> rateExch{};  // RATEEXCH, packed, 7 decimals (all zero = 0)
  int32_t rateDate = 0;
};

// `text` with its page-header variables expanded ($ORGID ... $RATEDATE).
// A year missing from the calendar empties the variables of calendar
// dates; everything else is expanded.
std::string expandHeader(const std::string& text, const HeaderContext& ctx);

// The header variables in replacement order (for tests and documentation).
std::vector<std::string> headerVariableNames();

// --- column headings ---------------------------------------------------------

struct HeadingContext {
  const TextLocale* locale = nullptr;        // required
  const FiscalCalendar* calendar = nullptr;  // required
  std::string currency;                      // reporting currency (reportingCurrency)
  std::string symbol;                        // its symbol, "" when the currency has no record
  int rounding = 0;                          // ROUNDING 0..7
};

// One heading line of the column at `col`, its 15 variables expanded
// ($YR $HALFYR $QTR $PER $ZPER $STARTPER $EDATE $SDATE $Month $MONTH $Mon
// $MON $CURID $SYMBOL $ROUNDING). The end date and month names come from
// the calendar of the year the range ends in, the start date from the
// year it starts in; a year missing from the calendar empties the
// variables that need its dates only.
std::string expandColumnHeading(const std::string& text, const ColumnPosition& col,
                                const HeadingContext& ctx);

// --- write-back ----------------------------------------------------------------

// `text` cut to `width` characters and blank-padded to it (texts here are
// single-byte Latin-1, so characters and bytes are the same).
std::string fitField(const std::string& text, size_t width);

// Field widths of the expanded texts.
inline constexpr size_t kHeaderTextWidth = 255;
inline constexpr size_t kHeadingTextWidth = 120;

}  // namespace qxgen

#endif  // QXGEN_TEXT_VARS_H
