/*
 * Checks how `$` variables expand in report header text and in column headings, and how dates are
 * formatted for a locale. The helpers build fiscal calendars: twelve monthly periods for 2023 and
 * 2024, and thirteen four-week periods for 2024. They also build a header context with fixed
 * company, date, segment and rate values, and each expected string is derived from those values.
 * For headings, `columnPosition` first turns a column period spec, the calendar shape and the
 * report's year and period into a position, which `expandColumnHeading` then reads. Expansion
 * output may grow past any field width, and `fitField` is tested separately as the step that pads
 * or cuts.
 */
#include "headers/text_vars.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "host/date.h"
#include "host/decimal.h"

namespace {

using qxgen::ColumnPeriodSpec;
using qxgen::ColumnPosition;
using qxgen::FiscalCalendar;
using qxgen::FiscalYearDates;
using qxgen::TextLocale;

// Fiscal years equal to calendar years, twelve months.
FiscalYearDates monthsOf(int year) {
  // Each of the twelve periods runs from the 1st of its month to the last day `dateDaysInMonth`
  // gives for that month.
  FiscalYearDates y;
  y.year = year;
  for (int m = 1; m <= 12; ++m) {
    y.start[m - 1] = host::dateJoin(year, m, 1);
    y.end[m - 1] = host::dateJoin(year, m, host::dateDaysInMonth(year, m));
  }
  return y;
}

// Thirteen periods of four weeks from January 1st.
FiscalYearDates fourWeeksOf(int year) {
  FiscalYearDates y;
  y.year = year;
  // Period p covers days 28p to 28p+27 counted from January 1st, so 2024's period 11 runs from day
  // 280 (October 7th) to day 307 (November 3rd), and period 13 ends on day 363 (December 29th).
  const int32_t first = host::dateJoin(year, 1, 1);
  for (int p = 0; p < 13; ++p) {
    y.start[p] = host::dateAddDays(first, 28 * p);
    y.end[p] = host::dateAddDays(first, 28 * p + 27);
  }
  return y;
}

FiscalCalendar twelvePeriods() {
  FiscalCalendar c;
  c.shape = {12, 0};
  // Holding 2023 lets headings reach back across a year end, as in the twelve periods ending at
  // April 2024, while the absent 2025 drives the empty-date cases.
  c.years = {monthsOf(2023), monthsOf(2024)};  // 2025 is missing
  return c;
}

FiscalCalendar thirteenPeriods() {
  FiscalCalendar c;
  c.shape = {13, 4};
  c.years = {fourWeeksOf(2024)};
  return c;
}

// The context keeps a pointer to `loc`, so the locale must outlive the returned context. Several
// values carry trailing blanks (`segTo`, `curSegValue`, `reportCode`) so the tests can show which
// variables trim them and which pad to a width.
qxgen::HeaderContext headerContext(const TextLocale& loc) {
  qxgen::HeaderContext ctx;
  ctx.locale = &loc;
  ctx.company.orgId = "SAM";
  ctx.company.name = "Sample Inc.";
  ctx.company.address = {"1 Main Street", "", "", ""};
  ctx.company.city = "Springfield";
  ctx.company.funcCurrency = "CAD";
  ctx.company.coyGroupName = "Sample Inc.";
  ctx.company.reportCurrency = "USD";
  ctx.calendar = twelvePeriods();
  ctx.fiscalYear = 2024;
  // Period 3 of 2024 puts the report date at March 31st, and the quarter, half-year and year
  // starts all at January 1st.
  ctx.fiscalPeriod = 3;
  ctx.sessionDate = 20250115;
  ctx.systemDate = 20250116;
  // The expected `$SYSTIME` text `13:45:30` takes hours, minutes and seconds from the leading
  // digit pairs of this value.
  ctx.systemTime = 13453000;
  ctx.sortBy = 2;
  ctx.segDesc[0] = "Account";
  ctx.segFrom[1] = "10";
  ctx.segTo[1] = "20  ";
  ctx.curSegValue[0] = "East   ";
  ctx.reportCode = "BS      ";
  ctx.reportDesc = "Balance Sheet";
  ctx.rowSetId = "BSROWS";
  ctx.rounding = 2;
  ctx.rateType = "SP";
  // The expected `$RATEEXCH` text `1.2500000` shows seven decimal places.
  host::decFromText(ctx.rateExch.data(), 8, 7, "1.25");
  ctx.rateDate = 20240331;
  return ctx;
}

struct HeaderCase {
  const char* text;
  std::string expected;
};

// `SCOPED_TRACE` tags each failure with its input text, and `EXPECT_EQ` lets the remaining cases
// run after a mismatch.
void checkHeader(const qxgen::HeaderContext& ctx, const std::vector<HeaderCase>& cases) {
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qxgen::expandHeader(c.text, ctx), c.expected);
  }
}

// The expected strings pad with `fitField` itself, so these tests check where values land rather
// than how padding is done.
std::string pad(const std::string& s, size_t w) { return qxgen::fitField(s, w); }

TEST(HeaderVars, TwelvePeriodsAtPeriodThreeInTheCLocale) {
  TextLocale loc("C");
  // The "C" locale must always be found; the other locale tests skip when theirs is absent.
  ASSERT_TRUE(loc.found());
  const qxgen::HeaderContext ctx = headerContext(loc);
  // Later cases show the matching rules: `$ORGID` pads to 6 characters and `$ROWCODE` to 12.
  // `$ROUND` matches inside `$ROUNDING` and leaves `ING`. A doubled `$` keeps one literal `$`.
  // Lower-case names are left as they are.
  checkHeader(
      ctx, {
               {"$ORGID|", "SAM   |"},
               {"$CONAME - $LONGDATE", pad("Sample Inc.", 60) + " - March 31, 2024"},
               {"$ADDRESS1|$CITY|", pad("1 Main Street", 60) + "|" + pad("Springfield", 30) + "|"},
               {"$FUNCCURR/$REPORTCURR", "CAD/USD"},
               {"[$GROUPNAME]", "[]"},
               {"$REPORTDATE", "03/31/24"},
               {"$ORDDATE", "March 31st, 2024"},
               {"$REPORTDAY $ORDDAY $MONTHTXT $MONTHNO $YEAR2 $YEAR4", "31 31st March 3 24 2024"},
               {"$YEDATE $YELONGDATE", "12/31/24 December 31, 2024"},
               {"$YEORDDATE $YEREPORTDAY $YEORDDAY", "December 31st, 2024 31 31st"},
               {"$YEMONTHTXT $YEMONTHNO $YEYEAR2 $YEYEAR4", "December 12 24 2024"},
               {"$PERIOD", "3"},
               {"$PERSTART|$LONGPERSTART|$ORDPERSTART", "03/01/24|March 1, 2024|March 1st, 2024"},
               {"$QTRSTART $HALFYSTART $YEARSTART", "01/01/24 01/01/24 01/01/24"},
               {"$LONGYEARSTART|$ORDQTRSTART", "January 1, 2024|January 1st, 2024"},
               {"$SESSIONDATE $SYSDATE $SYSTIME", "01/15/25 01/16/25 13:45:30"},
               {"[$REPORTTYPE$REPORTAS]", "[]"},
               {"$SORTBY", "Account Group"},
               {"$ACSEGNAME01|$ACSEGREPORTAS03", "Account|Separate"},
               {"$FROMACSEG02-$TOACSEG02", "10-20"},
               {"$CURACSEGVAL01|$CURACSEGVAL02|$CURACSEGVAL07|", "East|||"},
               {"$REPORTCODE|", "BS|"},
               {"$ROWCODE|", "BSROWS      |"},
               {"$DATASET|$DATADESC|", std::string(12, ' ') + "|" + std::string(60, ' ') + "|"},
               {"$ROUND", "Thousands"},
               {"$ROUNDING", "ThousandsING"},
               {"$RATETYPE $RATEEXCH $RATEDATE", "SP 1.2500000 03/31/24"},
               {"$$ORGID", "$SAM   "},
               {"$orgid $Conane", "$orgid $Conane"},
               {"No variables at all", "No variables at all"},
           });
}

TEST(HeaderVars, ReportTypeConsolidationAndDescriptionWidth) {
  TextLocale loc("C");
  qxgen::HeaderContext ctx = headerContext(loc);
  // These switches fill `$REPORTTYPE` and `$REPORTAS`, which expand to empty in the base context.
  ctx.reportType = 1;
  ctx.swConsol = 1;
  checkHeader(ctx,
              {
                  {"$REPORTTYPE$REPORTAS Balance Sheet", "Provisional Consolidated  Balance Sheet"},
                  {"$ACSEGREPORTAS10", "Consolidated"},
              });
  // A text that begins with $REPORTDESC keeps five characters after it at
  // its field width.
  const std::string out = qxgen::fitField(qxgen::expandHeader("$REPORTDESC123456789", ctx), 255);
  EXPECT_EQ(out, pad("Balance Sheet", 250) + "12345");
}

// Periods 0 and 14 of a twelve-period year, and the quarter and half-year
// starts of a late period.
TEST(HeaderVars, OpeningAndAdjustmentPeriods) {
  TextLocale loc("C");
  qxgen::HeaderContext ctx = headerContext(loc);
  // Period 0 takes the year's opening date, January 1st, for the report date and for every start.
  ctx.fiscalPeriod = 0;
  checkHeader(ctx, {
                       {"$PERIOD $REPORTDATE $PERSTART $QTRSTART", "0 01/01/24 01/01/24 01/01/24"},
                   });
  // Period 14 ends at the year end and starts with period 12 (December 1st). Its quarter starts at
  // period 10 (October) and its half-year at period 7 (July).
  ctx.fiscalPeriod = 14;
  checkHeader(ctx, {
                       {"$PERIOD $REPORTDATE $YEDATE", "14 12/31/24 12/31/24"},
                       {"$PERSTART $QTRSTART $HALFYSTART", "12/01/24 10/01/24 07/01/24"},
                   });
  ctx.fiscalPeriod = 11;
  checkHeader(ctx, {{"$QTRSTART $HALFYSTART", "10/01/24 07/01/24"}});
  // Period 8 lies in the quarter of periods 7 to 9, so the quarter start and the half-year start
  // are both July 1st.
  ctx.fiscalPeriod = 8;
  checkHeader(ctx, {{"$QTRSTART $HALFYSTART", "07/01/24 07/01/24"}});
}

// Thirteen periods with Q4 set: the year end is period 13's, quarter and
// half-year starts fall back to period 1.
TEST(HeaderVars, ThirteenPeriods) {
  TextLocale loc("C");
  qxgen::HeaderContext ctx = headerContext(loc);
  ctx.calendar = thirteenPeriods();
  ctx.fiscalPeriod = 11;
  // Period 11 ends on day 307, November 3rd. Per the test's comment, its quarter and half-year
  // starts fall back to period 1.
  checkHeader(ctx, {
                       {"$REPORTDATE $YEDATE", "11/03/24 12/29/24"},
                       {"$PERSTART $QTRSTART $HALFYSTART $YEARSTART",
                        "10/07/24 01/01/24 01/01/24 01/01/24"},
                   });
  ctx.fiscalPeriod = 14;
  // Period 14 uses period 13's span, days 336 to 363: December 2nd to December 29th.
  checkHeader(ctx, {{"$REPORTDATE $PERSTART", "12/29/24 12/02/24"}});
}

TEST(HeaderVars, YearMissingFromTheCalendarEmptiesOnlyItsDates) {
  TextLocale loc("C");
  qxgen::HeaderContext ctx = headerContext(loc);
  // 2025 is absent from the calendar, so date-derived variables expand to empty while the others,
  // such as the padded `$ORGID`, keep their values.
  ctx.fiscalYear = 2025;
  checkHeader(ctx, {
                       {"[$REPORTDATE|$LONGDATE|$YEDATE|$PERSTART|$QTRSTART|$YEARSTART|$MONTHTXT]",
                        "[||||||]"},
                       {"$PERIOD $ORGID $SESSIONDATE $ROUND", "3 SAM    01/15/25 Thousands"},
                   });
}

// Values fill the growing text; the field is cut at write-back only.
TEST(HeaderVars, ExpansionPastAnyBufferIsCutAtWriteBack) {
  TextLocale loc("C");
  qxgen::HeaderContext ctx = headerContext(loc);
  // The description is 250 characters ending in `Z`, so five copies plus " END" make 1254
  // characters.
  ctx.reportDesc = std::string(249, 'd') + "Z";
  const std::string text = "$REPORTDESC$REPORTDESC$REPORTDESC$REPORTDESC$REPORTDESC END";
  const std::string out = qxgen::expandHeader(text, ctx);
  ASSERT_EQ(out.size(), 5 * 250 + 4u);
  EXPECT_GT(out.size(), 1024u);
  EXPECT_EQ(out.substr(out.size() - 4), " END");
  // The expected field is one whole copy plus five `d` characters of the next, which implies
  // `kHeaderTextWidth` is 255.
  const std::string field = qxgen::fitField(out, qxgen::kHeaderTextWidth);
  EXPECT_EQ(field, ctx.reportDesc + std::string(5, 'd'));
}

TEST(HeaderVars, VariableTable) {
  const std::vector<std::string> names = qxgen::headerVariableNames();
  // The checks pin the table's order at several indices, because expansion tries names in this
  // order.
  ASSERT_EQ(names.size(), 121u);
  EXPECT_EQ(names.front(), "$ORGID");
  EXPECT_EQ(names[17], "$REPORTDATE");
  EXPECT_EQ(names[59], "$ACSEGNAME01");
  EXPECT_EQ(names[108], "$CURACSEGVAL10");
  EXPECT_EQ(names.back(), "$RATEDATE");
  // A variable replaced earlier must never be the leading part of a later
  // one, or the later one could never be found.
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      // `rfind` with position 0 only looks for a match at the start, so this asserts that
      // `names[i]` is not a prefix of `names[j]`.
      EXPECT_NE(names[j].rfind(names[i], 0), 0u) << names[i] << " before " << names[j];
    }
  }
}

TEST(HeaderVars, CompanyBlockFollowsTheRequest) {
  qxgen::HeaderCompany reported, session;
  reported.name = "Reported Ltd";
  reported.funcCurrency = "GBP";
  session.name = "Session Inc";
  session.funcCurrency = "USD";
  struct Case {
    qxgen::HeaderChoice choice;
    const char* name;
    const char* group;
    const char* coyGroup;
    const char* currency;
  };
  // Reading the cases: with first member 3 and second 0, the reported company's name is used. Its
  // currency is kept unless the fourth member is 1, which switches to the choice's currency. A
  // second member of 1, or a first of 0, selects the session company with the choice's currency.
  // The third member adds the group name, which then also serves as `coyGroupName`.
  const Case cases[] = {
      {{3, 0, 0, 0, "EUR"}, "Reported Ltd", "", "Reported Ltd", "GBP"},
      {{3, 0, 0, 1, "EUR"}, "Reported Ltd", "", "Reported Ltd", "EUR"},
      {{3, 1, 1, 0, "EUR"}, "Session Inc", "Group A", "Group A", "EUR"},
      {{3, 1, 0, 0, "EUR"}, "Session Inc", "", "Session Inc", "EUR"},
      {{0, 0, 1, 0, "EUR"}, "Session Inc", "", "Session Inc", "EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qxgen::HeaderCompany h = qxgen::headerCompany(c.choice, reported, session, "Group A");
    EXPECT_EQ(h.name, c.name);
    EXPECT_EQ(h.groupName, c.group);
    EXPECT_EQ(h.coyGroupName, c.coyGroup);
    EXPECT_EQ(h.reportCurrency, c.currency);
  }
  // Trailing blanks are dropped from the chosen currency. A first member other than 3 takes the
  // choice's currency even when the fourth member is 0.
  EXPECT_EQ(qxgen::reportingCurrency({3, 0, 0, 0, "EUR "}, "GBP "), "GBP");
  EXPECT_EQ(qxgen::reportingCurrency({3, 0, 0, 1, "EUR "}, "GBP "), "EUR");
  EXPECT_EQ(qxgen::reportingCurrency({1, 0, 0, 0, "EUR "}, "GBP "), "EUR");
}

// --- column headings -----------------------------------------------------------

struct HeadingCase {
  const char* what;
  ColumnPeriodSpec spec;
  int year, period;  // the report's
  const char* text;
  std::string expected;
};

// `ctx.calendar` must be set before this runs, because its shape is read for every case.
void checkHeadings(const qxgen::HeadingContext& ctx, const std::vector<HeadingCase>& cases) {
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.text);
    const ColumnPosition col = qxgen::columnPosition(c.spec, ctx.calendar->shape, c.year, c.period);
    EXPECT_EQ(qxgen::expandColumnHeading(c.text, col, ctx), c.expected);
  }
}

TEST(HeadingVars, TwelvePeriodsInTheCLocale) {
  TextLocale loc("C");
  const FiscalCalendar cal = twelvePeriods();
  qxgen::HeadingContext ctx;
  ctx.locale = &loc;
  ctx.calendar = &cal;
  ctx.currency = "USD";
  ctx.symbol = "$";
  // Rounding 5 makes `$ROUNDING` read `000,000's`, and rounding 1 at the end of this test makes it
  // empty.
  ctx.rounding = 5;
  const ColumnPeriodSpec current{1, 18, 0, "", 0};
  checkHeadings(
      ctx,
      {
          {"current period", current, 2024, 3, "$YR $HALFYR $QTR $PER $ZPER $STARTPER",
           "2024 1 1 3 03 3"},
          {"current period", current, 2024, 3, "$SDATE-$EDATE", "03/01/24-03/31/24"},
          {"current period", current, 2024, 3, "$Month $MONTH $Mon $MON", "March MARCH Mar MAR"},
          {"longer names", current, 2024, 3, "$MONTHLY $PERIOD", "MARCHLY 3IOD"},
          {"currency", current, 2024, 3, "$CURID $SYMBOL $ROUNDING", "USD $ 000,000's"},
          {"year to date", {1, 1, 0, "", 0}, 2024, 5, "$STARTPER-$PER $SDATE", "1-5 01/01/24"},
          {"RPTYR and offset", {1, 18, 0, "2024", -1}, 2024, 3, "$YR $EDATE", "2023 03/31/23"},
          // The last twelve periods at period 4: May 2023 to April 2024.
          {"over a year end",
           {1, 38, 0, "", 0},
           2024,
           4,
           "$SDATE-$EDATE $Mon $YR",
           "05/01/23-04/30/24 Apr 2024"},
          {"over a year end",
           {1, 26, 0, "", 0},
           2024,
           1,
           "$STARTPER-$PER $SDATE $Month $YR",
           "11-1 11/01/23 January 2024"},
          {"previous period", {1, 19, 0, "", 0}, 2024, 1, "$PER $Month $YR", "12 December 2023"},
          {"opening", {1, 17, 0, "", 0}, 2024, 3, "$Month $PER", std::string(61, ' ')},
          {"opening",
           {1, 17, 0, "", 0},
           2024,
           3,
           "[$ZPER] $EDATE $SDATE $YR",
           "[  ] 01/01/24 01/01/24 2024"},
          {"adjustment",
           {1, 40, 0, "", 0},
           2024,
           3,
           "$PER $ZPER $QTR $HALFYR $EDATE $SDATE $Month",
           "14 14 4 2 12/31/24 12/01/24 December"},
          {"calculated",
           {9, 18, 0, "", 0},
           2024,
           3,
           "FY$YR $Month$CURID $SYMBOL $ROUNDING",
           "FY     USD $ 000,000's"},
          {"calculated",
           {9, 18, 0, "", 0},
           2024,
           3,
           "[$HALFYR$QTR$PER$ZPER$STARTPER$EDATE$SDATE$MON]",
           "[]"},
          {"year missing", current, 2025, 3, "$YR $PER $ZPER [$EDATE|$SDATE|$Month|$MON] $CURID",
           "2025 3 03 [|||] USD"},
          // Ends in the missing 2025, starts in 2024: the start date stays.
          {"year end, end year missing",
           {1, 26, 0, "", 0},
           2025,
           1,
           "$SDATE|$EDATE|$Month|$YR",
           "11/01/24|||2025"},
      });
  // Reusing the same context with rounding 1 shows that `$ROUNDING` then expands to nothing.
  ctx.rounding = 1;
  checkHeadings(ctx, {{"no rounding", current, 2024, 3, "[$ROUNDING]", "[]"}});
}

TEST(HeadingVars, ThirteenPeriodsWithQ4) {
  TextLocale loc("C");
  const FiscalCalendar cal = thirteenPeriods();
  qxgen::HeadingContext ctx;
  ctx.locale = &loc;
  ctx.calendar = &cal;
  ctx.currency = "EUR";
  checkHeadings(
      ctx,
      {
          {"quarter 4",
           {1, 24, 4, "", 0},
           2024,
           11,
           "$QTR $HALFYR $STARTPER-$PER $SDATE-$EDATE",
           "99 99 10-13 09/09/24-12/29/24"},
          {"half-year 2", {1, 31, 2, "", 0}, 2024, 11, "$STARTPER-$PER", "7-13"},
          {"current quarter: none", {1, 22, 0, "", 0}, 2024, 11, "[$YR|$PER|$EDATE]", "[    ||]"},
          {"adjustment", {1, 40, 0, "", 0}, 2024, 11, "$PER $EDATE $SDATE", "14 12/29/24 12/02/24"},
      });
}

TEST(HeadingVars, HeadingCutByCharactersAtWriteBack) {
  TextLocale loc("C");
  const FiscalCalendar cal = twelvePeriods();
  qxgen::HeadingContext ctx;
  ctx.locale = &loc;
  ctx.calendar = &cal;
  std::string text;
  // Each `$Month ` becomes "September " for period 9, so 80 copies give 800 characters. The
  // 120-character field keeps exactly twelve copies, the last starting at 110.
  for (int i = 0; i < 80; ++i) text += "$Month ";
  const ColumnPosition col = qxgen::columnPosition({1, 18, 0, "", 0}, cal.shape, 2024, 9);
  const std::string out = qxgen::expandColumnHeading(text, col, ctx);
  ASSERT_EQ(out.size(), 80 * 10u);  // "September "
  const std::string field = qxgen::fitField(out, qxgen::kHeadingTextWidth);
  ASSERT_EQ(field.size(), 120u);
  EXPECT_EQ(field.substr(110), "September ");
  // `fitField` pads a short value with blanks up to the width.
  EXPECT_EQ(qxgen::fitField("ab", 4), "ab  ");
}

// --- locales ---------------------------------------------------------------------

// A locale with Latin-1 month names and a decimal comma: dates follow it,
// stored as Latin-1, while the process locale stays "C".
TEST(TextLocale, GermanDatesAsLatin1WithoutTouchingTheProcess) {
  TextLocale loc("de_DE.UTF-8");
  // The test is skipped rather than failed when the system lacks this locale.
  if (!loc.found())
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
  // The process locale is captured here so it can be compared after formatting, showing that
  // `TextLocale` leaves it untouched.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  qxgen::HeaderContext ctx = headerContext(loc);
  // The rate is cleared before the new text value is written into the same eight bytes.
  ctx.rateExch = {};
  host::decFromText(ctx.rateExch.data(), 8, 7, "1234.5");
  // The short date follows the locale's day.month.year form. The long and ordinal forms keep the
  // month-day-year order with English suffixes, and the month names are compared as Latin-1 bytes.
  checkHeader(ctx, {
                       {"$REPORTDATE", "31.03.2024"},
                       {"$LONGDATE", "M\xe4rz 31, 2024"},
                       {"$ORDDATE", "M\xe4rz 31st, 2024"},
                       {"$RATEEXCH", "1234.5000000"},  // numbers never follow the locale
                   });
  const FiscalCalendar cal = twelvePeriods();
  qxgen::HeadingContext hctx;
  hctx.locale = &loc;
  hctx.calendar = &cal;
  const ColumnPosition col = qxgen::columnPosition({1, 18, 0, "", 0}, cal.shape, 2024, 3);
  EXPECT_EQ(qxgen::expandColumnHeading("$Month $MONTH $Mon $MON $EDATE", col, hctx),
            "M\xe4rz M\xc4RZ M\xe4r M\xc4R 31.03.2024");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

// Month names outside Latin-1 become one "?" per character.
TEST(TextLocale, CharactersOutsideLatin1BecomeQuestionMarks) {
  TextLocale loc("ru_RU.UTF-8");
  if (!loc.found())
    GTEST_SKIP() << "locale ru_RU.UTF-8 is not installed (scripts/setup.sh generates it)";
  const qxgen::DateForms f = qxgen::formatDate(20240315, loc);
  ASSERT_FALSE(f.month.empty());
  EXPECT_EQ(f.month.find_first_not_of('?'), std::string::npos) << f.month;
  // Each character outside Latin-1 becomes one byte, so the byte length equals the month name's
  // character count.
  EXPECT_GE(f.month.size(), 4u);  // "март" or "марта": one byte per character
  EXPECT_LE(f.month.size(), 5u);
  EXPECT_EQ(f.shortDate, "15.03.2024");
  // The long date keeps the month-day-year order even for this locale.
  EXPECT_EQ(f.longDate, f.month + " 15, 2024");
}

TEST(TextLocale, UnknownLocaleFallsBackToC) {
  TextLocale loc("xx_NOWHERE.UTF-8");
  // `found()` is false, yet formatting still works, using the C locale's English month names.
  EXPECT_FALSE(loc.found());
  EXPECT_EQ(qxgen::formatDate(20240301, loc).longDate, "March 1, 2024");
}

TEST(DateForms, SuffixesAndEmptyDates) {
  struct Case {
    int day;
    const char* suffix;
  };
  // 11, 12 and 13 take `th`, other days take the suffix of their last digit, and 0 and 32 lie
  // outside a month and get none.
  const Case cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"},
                        {12, "th"}, {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"},
                        {31, "st"}, {0, ""},    {32, ""}};
  for (const Case& c : cases) EXPECT_STREQ(qxgen::daySuffix(c.day), c.suffix) << c.day;
  TextLocale loc("C");
  // A date of 0 leaves every form empty.
  const qxgen::DateForms none = qxgen::formatDate(0, loc);
  EXPECT_EQ(none.shortDate + none.longDate + none.day + none.month + none.year4, "");
  const qxgen::DateForms march = qxgen::formatDate(20240301, loc);
  // The day and month number carry no leading zero, and `year2` keeps the last two digits.
  EXPECT_EQ(march.day + " " + march.ordDay + " " + march.monthNo + " " + march.year2, "1 1st 3 24");
}

}  // namespace
