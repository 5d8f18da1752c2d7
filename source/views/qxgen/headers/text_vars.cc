// Text variables of page headers and column headings. See headers/text_vars.h.
//
// Map: text helpers (padding, replacement, Latin-1); the locale and date
// forms; the calendar; the column position; header values and expansion;
// heading values and expansion.
#include "headers/text_vars.h"

#include <wchar.h>
#include <wctype.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

#include "host/date.h"
#include "host/decimal.h"

#if !defined(__STDC_ISO_10646__)
#error "wide characters must be ISO 10646 code points for the Latin-1 conversion"
#endif

namespace qxgen {

namespace {

// A text that keeps growing through values that name later variables is
// kept to this many characters: far beyond any field, it bounds the work
// of a hostile value without touching any real text.
constexpr size_t kGrowthCap = 65536;

// Blanks only are stripped, not tabs; an all-blank or empty text has no first non-blank and comes
// back empty.
std::string trimmed(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Only trailing blanks go, so leading alignment survives: "  AB  " becomes "  AB".
std::string rtrimmed(const std::string& s) {
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// Every occurrence of `name` in *text replaced by `value`, left to right;
// the inserted value is not scanned again by this pass.
void replaceAll(std::string* text, const std::string& name, const std::string& value) {
  size_t pos = text->find(name);
  if (pos == std::string::npos) return;
  std::string out;
  size_t from = 0;
  while (pos != std::string::npos) {
    // Copies the stretch between the previous match and this one. For example, "$YR-$YR" with
    // "$YR" as "2024" builds "2024-2024", each search resuming after the matched name.
    out.append(*text, from, pos - from);
    out += value;
    from = pos + name.size();
    pos = text->find(name, from);
  }
  out.append(*text, from, std::string::npos);
  // The cap applies after each variable's pass, so a text that keeps growing across the later
  // passes is cut again at every step.
  if (out.size() > kGrowthCap) out.resize(kGrowthCap);
  *text = std::move(out);
}

using Vars = std::vector<std::pair<std::string, std::string>>;

// Variables are applied in the order of `vars`, each over the whole text, so a later variable also
// sees what the earlier ones inserted. Where one name begins another ("$Month" and "$Mon"), the
// longer one must come first.
std::string expand(const std::string& text, const Vars& vars) {
  std::string out = text;
  for (const auto& [name, value] : vars) replaceAll(&out, name, value);
  return out;
}

std::string latin1(const std::wstring& w) {
  std::string out;
  out.reserve(w.size());
  for (wchar_t c : w) {
    // Under ISO 10646 a code point below 256 is exactly the Latin-1 byte. Anything above 255, such
    // as a Cyrillic month letter, becomes "?".
    out += static_cast<unsigned long>(c) < 256 ? static_cast<char>(static_cast<unsigned char>(c))
                                               : '?';
  }
  return out;
}

// strftime under `loc` into Latin-1, trimmed.
std::string formatTm(const wchar_t* format, const std::tm& tm, locale_t loc, bool upper = false) {
  wchar_t buf[256];
  // wcsftime_l returns 0 when the result does not fit the 256 wide characters, so an overlong form
  // comes out empty rather than truncated.
  const size_t n = wcsftime_l(buf, sizeof buf / sizeof buf[0], format, &tm, loc);
  std::wstring w(buf, n);
  if (upper) {
    // Upper-casing uses the same locale object, so month names follow that locale's case rules
    // rather than the process locale.
    for (wchar_t& c : w) c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), loc));
  }
  return trimmed(latin1(w));
}

// Only year, month and day are set; the time fields stay zero and tm_isdst -1 leaves daylight
// saving undetermined. Callers that need a time set the hour, minute and second afterwards.
std::tm tmOfDate(int32_t yyyymmdd) {
  const host::DateParts d = host::dateSplit(yyyymmdd);
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_isdst = -1;
  return tm;
}

// 0 is rejected before host::dateValid, since 0 is the "no date" value throughout the calendar
// records.
bool realDate(int32_t yyyymmdd) { return yyyymmdd != 0 && host::dateValid(yyyymmdd); }

std::string upperOfMonth(int32_t date, const wchar_t* format, const TextLocale& locale) {
  if (!realDate(date)) return "";
  return formatTm(format, tmOfDate(date), locale.handle(), true);
}

std::string text4(int year) {
  char buf[16];
  // The year is zero-padded to four digits: 987 gives "0987".
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

}  // namespace

std::string fitField(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// --- the locale and date forms ---------------------------------------------

TextLocale::TextLocale(const std::string& name) {
  // Only time and character-class categories are loaded, which is all that wcsftime_l and
  // towupper_l read.
  loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  found_ = loc_ != static_cast<locale_t>(0);
  // The fallback to "C" keeps handle() usable when the named locale is missing, and found()
  // records the miss for the caller.
  if (!found_) loc_ = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
}

TextLocale::~TextLocale() {
  // Guards the case where even the "C" fallback could not be created.
  if (loc_) freelocale(loc_);
}

const char* daySuffix(int day) {
  if (day < 1 || day > 31) return "";
  // Checked before the last digit so that 11, 12 and 13 get "th", while 21, 22, 23 and 31 get
  // "st", "nd", "rd" and "st".
  if (day >= 11 && day <= 13) return "th";
  switch (day % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

DateForms formatDate(int32_t yyyymmdd, const TextLocale& locale) {
  DateForms f;
  // An invalid date returns the default DateForms, whose strings are all empty.
  if (!realDate(yyyymmdd)) return f;
  const host::DateParts d = host::dateSplit(yyyymmdd);
  const std::tm tm = tmOfDate(yyyymmdd);
  const locale_t loc = locale.handle();
  f.shortDate = formatTm(L"%x", tm, loc);
  f.month = formatTm(L"%B", tm, loc);
  f.monthAbbr = formatTm(L"%b", tm, loc);
  f.year2 = formatTm(L"%y", tm, loc);
  f.year4 = formatTm(L"%Y", tm, loc);
  f.day = std::to_string(d.day);
  f.ordDay = f.day + daySuffix(d.day);
  f.monthNo = std::to_string(d.month);
  // The long and ordinal forms are assembled in English order from the locale's month name.
  // 20240305 under an English locale gives "March 5, 2024" and "March 5th, 2024".
  f.longDate = f.month + " " + f.day + ", " + f.year4;
  f.ordDate = f.month + " " + f.ordDay + ", " + f.year4;
  return f;
}

// --- the calendar -------------------------------------------------------------

const FiscalYearDates* FiscalCalendar::find(int year) const {
  for (const FiscalYearDates& y : years) {
    if (y.year == year) return &y;
  }
  return nullptr;
}

namespace {
// Any shape other than 12 periods counts as 13 regular periods. So period 14 of a 13-period year
// reads index 12, and of a 12-period year index 11.
int lastRegular(const FiscalCalendar& cal) { return cal.shape.periods == 12 ? 12 : 13; }
}  // namespace

int32_t periodStartDate(const FiscalCalendar& cal, const FiscalYearDates* year, int p) {
  if (!year) return 0;
  // Period 1 falls through to start[0] along with 0 and every out-of-range value such as 99.
  if (p >= 2 && p <= 13) return year->start[p - 1];
  if (p == 14 || p == 15) return year->start[lastRegular(cal) - 1];
  return year->start[0];
}

int32_t periodEndDate(const FiscalCalendar& cal, const FiscalYearDates* year, int p) {
  if (!year) return 0;
  if (p == 0) return year->start[0];
  // In a 12-period year, period 13 reads end[12], which the year record leaves 0, so it yields no
  // date.
  if (p >= 1 && p <= 13) return year->end[p - 1];
  if (p == 14 || p == 15) return year->end[lastRegular(cal) - 1];
  return 0;
}

// --- the column position ------------------------------------------------------

ColumnPosition columnPosition(const ColumnPeriodSpec& spec, const host::CalendarShape& shape,
                              int fiscalYear, int fiscalPeriod) {
  ColumnPosition pos;
  // Empty and calculated columns return the default position, whose hasPeriod is false.
  if (spec.function == 0 || spec.function == 9) return pos;
  int year = fiscalYear;
  const std::string y = trimmed(spec.rptYr);
  int given = 0;
  if (!y.empty()) {
    const auto r = std::from_chars(y.data(), y.data() + y.size(), given);
    // RPTYR counts only when it parses completely as a number. "2023" gives 2023, while "20x3"
    // falls back to the report year.
    if (r.ec == std::errc() && r.ptr == y.data() + y.size()) year = given;
  }
  // The offset applies after the choice. With RPTYR blank, report year 2024 and RPTYROFF -1, the
  // year is 2023.
  year += spec.rptYrOff;
  const host::PeriodRange r =
      host::periodCodeRange(shape, spec.fieldName, spec.fieldHash, fiscalPeriod, year);
  pos.period = r.end;
  pos.startPeriod = r.start;
  pos.year = r.endYear;
  pos.startYear = r.startYear;
  pos.quarter = r.quarter;
  pos.half = r.half;
  // A range without an end period yields hasPeriod false, and expandColumnHeading then leaves
  // every period variable at its default.
  pos.hasPeriod = r.end != host::kNoPeriod;
  return pos;
}

// --- page headers -------------------------------------------------------------

HeaderCompany headerCompany(const HeaderChoice& choice, const HeaderCompany& reported,
                            const HeaderCompany& session, const std::string& groupDesc) {
  HeaderCompany c;
  // By company without consolidation, the reported company fills the block, and its own name
  // stands in for the company-group name.
  if (choice.sortBy == 3 && choice.swConsol == 0) {
    c = reported;
    c.coyGroupName = reported.name;
    c.groupName.clear();
    c.reportCurrency = choice.swTranslate != 0 ? choice.curnCode : reported.funcCurrency;
    return c;
  }
  // In every other case the session company's profile is used, and the reporting currency is
  // always CURNCODE.
  c = session;
  c.reportCurrency = choice.curnCode;
  if (choice.sortBy == 3 && choice.swConsol == 1 && choice.swCoyGrp == 1) {
    c.groupName = groupDesc;
    c.coyGroupName = groupDesc;
  } else {
    c.groupName.clear();
    c.coyGroupName = session.name;
  }
  return c;
}

std::string reportingCurrency(const HeaderChoice& choice, const std::string& homeCurrency) {
  // This mirrors the currency rule in headerCompany. Only an unconsolidated, untranslated
  // by-company report uses the home currency.
  if (choice.sortBy == 3 && choice.swConsol == 0 && choice.swTranslate == 0) {
    return rtrimmed(homeCurrency);
  }
  return rtrimmed(choice.curnCode);
}

namespace {

const char* kRoundWords[] = {"",         "",         "Thousands", "Thousands",
                             "Millions", "Millions", "Billions",  "Billions"};
const char* kRoundingWords[] = {"",          "",          "000's",         "000's",
                                "000,000's", "000,000's", "000,000,000's", "000,000,000's"};

const char* roundWord(const char* const* words, int rounding) {
  // A rounding outside 0..7 maps to an empty word instead of indexing past the table. Values 0 and
  // 1 are empty as well.
  return rounding >= 0 && rounding <= 7 ? words[rounding] : "";
}

std::string two(int i) {
  char buf[8];
  // Pads to two digits: 7 gives "07" and 12 gives "12".
  std::snprintf(buf, sizeof buf, "%02d", i);
  return buf;
}

// The ten members of a family: "$ACSEGNAME01" .. "$ACSEGNAME10".
void addFamily(Vars* v, const char* prefix, const std::array<std::string, 10>& values, bool trim) {
  for (int i = 0; i < 10; ++i) {
    // Names are the prefix plus 01..10, and the two digits keep "$ACSEGNAME1" from matching inside
    // "$ACSEGNAME10".
    v->emplace_back(std::string(prefix) + two(i + 1), trim ? rtrimmed(values[i]) : values[i]);
  }
}

void addDateForms(Vars* v, const char* shortName, const char* longName, const char* ordName,
                  const DateForms& f) {
  v->emplace_back(shortName, f.shortDate);
  v->emplace_back(longName, f.longDate);
  v->emplace_back(ordName, f.ordDate);
}

Vars headerVars(const HeaderContext& ctx) {
  const TextLocale& loc = *ctx.locale;
  const HeaderCompany& co = ctx.company;
  const FiscalCalendar& cal = ctx.calendar;
  // A year missing from the calendar leaves `year` null. The period date helpers then return 0 and
  // formatDate yields empty forms, so only the calendar variables go blank.
  const FiscalYearDates* year = cal.find(ctx.fiscalYear);
  const int p = ctx.fiscalPeriod;

  const DateForms report = formatDate(periodEndDate(cal, year, p), loc);
  const DateForms yearEnd = formatDate(year ? year->end[lastRegular(cal) - 1] : 0, loc);
  // Starts at host::kNoPeriod. periodStartDate treats any value outside 2..15 as period 1, so the
  // quarter and half-year starts fall back to the year's start.
  int qFirst = host::kNoPeriod;
  host::quarterFirst(cal.shape, host::quarterOfPeriod(cal.shape, p), &qFirst);
  int hFirst = host::kNoPeriod;
  host::halfFirst(cal.shape, host::halfOfPeriod(cal.shape, p), &hFirst);

  Vars v;
  v.reserve(121);
  v.emplace_back("$ORGID", fitField(co.orgId, 6));
  v.emplace_back("$CONAME", fitField(co.name, 60));
  for (int i = 0; i < 4; ++i)
    v.emplace_back("$ADDRESS" + std::to_string(i + 1), fitField(co.address[i], 60));
  v.emplace_back("$CITY", fitField(co.city, 30));
  v.emplace_back("$STATE", fitField(co.state, 30));
  v.emplace_back("$ZIP", fitField(co.zip, 20));
  v.emplace_back("$COUNTRY", fitField(co.country, 30));
  v.emplace_back("$PHONE", fitField(co.phone, 30));
  v.emplace_back("$FAX", fitField(co.fax, 30));
  v.emplace_back("$CONTACT", fitField(co.contact, 60));
  v.emplace_back("$FUNCCURR", fitField(co.funcCurrency, 3));
  // An empty group name stays empty rather than becoming 60 blanks, so a header can omit it
  // cleanly.
  v.emplace_back("$GROUPNAME", co.groupName.empty() ? "" : fitField(co.groupName, 60));
  v.emplace_back("$COYGROUPNAME", fitField(co.coyGroupName, 60));
  v.emplace_back("$REPORTCURR", fitField(co.reportCurrency, 3));

  v.emplace_back("$REPORTDATE", report.shortDate);
  v.emplace_back("$LONGDATE", report.longDate);
  v.emplace_back("$ORDDATE", report.ordDate);
  v.emplace_back("$REPORTDAY", report.day);
  v.emplace_back("$ORDDAY", report.ordDay);
  v.emplace_back("$MONTHTXT", report.month);
  v.emplace_back("$MONTHNO", report.monthNo);
  v.emplace_back("$YEAR2", report.year2);
  v.emplace_back("$YEAR4", report.year4);

  v.emplace_back("$YEDATE", yearEnd.shortDate);
  v.emplace_back("$YELONGDATE", yearEnd.longDate);
  v.emplace_back("$YEORDDATE", yearEnd.ordDate);
  v.emplace_back("$YEREPORTDAY", yearEnd.day);
  v.emplace_back("$YEORDDAY", yearEnd.ordDay);
  v.emplace_back("$YEMONTHTXT", yearEnd.month);
  v.emplace_back("$YEMONTHNO", yearEnd.monthNo);
  v.emplace_back("$YEYEAR2", yearEnd.year2);
  v.emplace_back("$YEYEAR4", yearEnd.year4);

  v.emplace_back("$PERIOD", std::to_string(p));
  addDateForms(&v, "$PERSTART", "$LONGPERSTART", "$ORDPERSTART",
               formatDate(periodStartDate(cal, year, p), loc));
  addDateForms(&v, "$QTRSTART", "$LONGQTRSTART", "$ORDQTRSTART",
               formatDate(periodStartDate(cal, year, qFirst), loc));
  addDateForms(&v, "$HALFYSTART", "$LONGHALFYSTART", "$ORDHALFYSTART",
               formatDate(periodStartDate(cal, year, hFirst), loc));
  addDateForms(&v, "$YEARSTART", "$LONGYEARSTART", "$ORDYEARSTART",
               formatDate(periodStartDate(cal, year, 1), loc));
  v.emplace_back("$SESSIONDATE", formatDate(ctx.sessionDate, loc).shortDate);
  v.emplace_back("$SYSDATE", formatDate(ctx.systemDate, loc).shortDate);
  {
    const host::TimeParts t = host::timeSplit(ctx.systemTime);
    // Only the time matters for "%X". 20000101 just gives the tm a valid date when the system date
    // is not real.
    std::tm tm = tmOfDate(realDate(ctx.systemDate) ? ctx.systemDate : 20000101);
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    v.emplace_back("$SYSTIME", formatTm(L"%X", tm, loc.handle()));
  }
  // The trailing blank lets "$REPORTTYPE$REPORTAS" read "Provisional Consolidated " with no extra
  // spacing in the text.
  v.emplace_back("$REPORTTYPE", ctx.reportType != 0 ? "Provisional " : "");
  v.emplace_back("$REPORTAS", ctx.swConsol != 0 ? "Consolidated " : "");
  // Only sort codes 0, 1 and 2 have a word. By company (3) and any other code give "".
  v.emplace_back("$SORTBY", ctx.sortBy == 0   ? "Account No."
                            : ctx.sortBy == 1 ? "Segment"
                            : ctx.sortBy == 2 ? "Account Group"
                                              : "");
  v.emplace_back("$SORTACSEG", rtrimmed(ctx.sortBySeg));
  v.emplace_back("$FROMACCTID", rtrimmed(ctx.acctFrom));
  v.emplace_back("$TOACCTID", rtrimmed(ctx.acctTo));
  v.emplace_back("$FROMACCTGROUP", rtrimmed(ctx.groupFrom));
  v.emplace_back("$TOACCTGROUP", rtrimmed(ctx.groupTo));
  addFamily(&v, "$ACSEGNAME", ctx.segDesc, true);
  std::array<std::string, 10> reportAs;
  reportAs.fill(ctx.swConsol != 0 ? "Consolidated" : "Separate");
  addFamily(&v, "$ACSEGREPORTAS", reportAs, false);
  addFamily(&v, "$FROMACSEG", ctx.segFrom, true);
  addFamily(&v, "$TOACSEG", ctx.segTo, true);
  std::array<std::string, 10> segValues;
  // Only four segment values exist, so $CURACSEGVAL05..10 expand to empty texts.
  for (int i = 0; i < 4; ++i) segValues[i] = ctx.curSegValue[i];
  addFamily(&v, "$CURACSEGVAL", segValues, true);
  v.emplace_back("$REPORTCODE", rtrimmed(ctx.reportCode));
  v.emplace_back("$REPORTDESC", fitField(ctx.reportDesc, 250));
  v.emplace_back("$ROWCODE", fitField(ctx.rowSetId, 12));
  v.emplace_back("$ROWDESC", fitField(ctx.rowDesc, 60));
  v.emplace_back("$COLCODE", fitField(ctx.colSetId, 12));
  v.emplace_back("$COLDESC", fitField(ctx.colDesc, 60));
  v.emplace_back("$DATASET", fitField(ctx.dataSetId, 12));
  v.emplace_back("$DATADESC", fitField(ctx.dataDesc, 60));
  v.emplace_back("$ROUND", roundWord(kRoundWords, ctx.rounding));
  v.emplace_back("$RATETYPE", rtrimmed(ctx.rateType));
  // The packed rate is read as 8 bytes with 7 decimals and the text is cut to 30 characters.
  v.emplace_back("$RATEEXCH", host::decToText(ctx.rateExch.data(), 8, 7).substr(0, 30));
  v.emplace_back("$RATEDATE", formatDate(ctx.rateDate, loc).shortDate);
  return v;
}

}  // namespace

std::string expandHeader(const std::string& text, const HeaderContext& ctx) {
  return expand(text, headerVars(ctx));
}

std::vector<std::string> headerVariableNames() {
  // The static "C" locale and the default context exist only to build the list. Values are
  // discarded and only the names are kept, in replacement order.
  static const TextLocale c("C");
  HeaderContext ctx;
  ctx.locale = &c;
  std::vector<std::string> names;
  for (const auto& [name, value] : headerVars(ctx)) names.push_back(name);
  return names;
}

// --- column headings --------------------------------------------------------------

std::string expandColumnHeading(const std::string& text, const ColumnPosition& col,
                                const HeadingContext& ctx) {
  const TextLocale& loc = *ctx.locale;
  // A column without a period keeps $YR as four blanks and every other period or date variable
  // empty.
  std::string yr = "    ", half, qtr, per, zper, startPer, edate, sdate, month, monthUp, mon, monUp;
  if (col.hasPeriod) {
    const FiscalCalendar& cal = *ctx.calendar;
    // The end date comes from the end year's record and the start date from the start year's,
    // since a range may cross a year end.
    const int32_t end = periodEndDate(cal, cal.find(col.year), col.period);
    const int32_t start = periodStartDate(cal, cal.find(col.startYear), col.startPeriod);
    const DateForms e = formatDate(end, loc);
    yr = text4(col.year);
    half = std::to_string(col.half);
    qtr = std::to_string(col.quarter);
    per = std::to_string(col.period);
    zper = two(col.period);
    startPer = std::to_string(col.startPeriod);
    edate = e.shortDate;
    // A start period above 15 reads no date.
    sdate = col.startPeriod >= 0 && col.startPeriod <= 15 ? formatDate(start, loc).shortDate : "";
    month = e.month;
    mon = e.monthAbbr;
    monthUp = upperOfMonth(end, L"%B", loc);
    monUp = upperOfMonth(end, L"%b", loc);
    // Period 0 blanks the period, half, quarter and month variables with 30 blanks and $ZPER with
    // two, but keeps $YR and both dates.
    if (col.period == 0) {
      const std::string blanks(30, ' ');
      per = startPer = half = qtr = month = monthUp = mon = monUp = blanks;
      zper = "  ";
    }
  }
  // Order matters here: "$Month" precedes "$Mon" and "$MONTH" precedes "$MON", so the longer names
  // are replaced before the shorter ones could split them.
  const Vars v = {
      {"$YR", yr},
      {"$HALFYR", half},
      {"$QTR", qtr},
      {"$PER", per},
      {"$ZPER", zper},
      {"$STARTPER", startPer},
      {"$EDATE", edate},
      {"$SDATE", sdate},
      {"$Month", month},
      {"$MONTH", monthUp},
      {"$Mon", mon},
      {"$MON", monUp},
      {"$CURID", rtrimmed(ctx.currency)},
      {"$SYMBOL", rtrimmed(ctx.symbol)},
      {"$ROUNDING", roundWord(kRoundingWords, ctx.rounding)},
  };
  // The result is not cut. The caller fits it to kHeadingTextWidth.
  return expand(text, v);
}

}  // namespace qxgen
