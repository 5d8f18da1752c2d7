// Dates and times in the host's packed form. See host/date.h.
//
// Day arithmetic counts days on the proleptic Gregorian calendar (the
// civil-from-days method: 400-year eras of 146097 days), limited to years
// 1..9999. The calls that answer a plain number rather than a status follow
// one rule for input that is not a real date (or is 0, "no date"): they
// answer 0, which callers already treat as "no date".
#include "host/date.h"

#include <ctime>

#include "host/decimal.h"

namespace host {
namespace {

constexpr int32_t kMaxDate = 99991231;

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a valid calendar day.
int64_t daysFromCivil(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                             // 0..399
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0..365
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                     // 0..146096
  return era * 146097 + doe - 719468;
}

DateParts civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return DateParts{year, month, day};
}

// A real calendar day (not 0).
bool isRealDate(int32_t yyyymmdd) {
  if (yyyymmdd <= 0 || yyyymmdd > kMaxDate) return false;
  const DateParts d = dateSplit(yyyymmdd);
  return d.year >= 1 && d.day >= 1 && d.day <= dateDaysInMonth(d.year, d.month);
}

// Packs a 0..99999999 number into 5 bytes (9 digits: always fits).
Status packNumber(void* out, int32_t n) { return decFromInt64(out, kDateSize, 0, n); }

// Reads 5 packed bytes as a whole number; false when they are not valid
// packed bytes or hold a negative value.
bool unpackNumber(const void* in, int32_t* n) {
  int64_t v;
  if (decToInt64(in, kDateSize, 0, &v) != 0 || v < 0 || v > INT32_MAX) return false;
  *n = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int dateDaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool dateValid(int32_t yyyymmdd) { return yyyymmdd == 0 || isRealDate(yyyymmdd); }

bool timeValid(int32_t hhmmsscc) {
  if (hhmmsscc < 0) return false;
  const TimeParts t = timeSplit(hhmmsscc);
  return t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

// Splits by digit position only; the parts are not checked.
DateParts dateSplit(int32_t yyyymmdd) {
  return DateParts{yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100};
}

// Answers 0 (no date) when the parts are not a real day in years 1..9999,
// so that no out-of-range parts can produce a wrong or overflowing number.
int32_t dateJoin(int year, int month, int day) {
  if (year < 1 || year > 9999 || day < 1 || day > dateDaysInMonth(year, month)) return 0;
  return year * 10000 + month * 100 + day;
}

TimeParts timeSplit(int32_t hhmmsscc) {
  return TimeParts{hhmmsscc / 1000000, hhmmsscc / 10000 % 100, hhmmsscc / 100 % 100,
                   hhmmsscc % 100};
}

// `out` must hold 5 bytes; a null `out` answers HOST_BAD_ARGUMENT.
Status datePack(void* out, int32_t yyyymmdd) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  if (!dateValid(yyyymmdd)) return HOST_INVALID_DATE;
  return packNumber(out, yyyymmdd);
}

Status timePack(void* out, int32_t hhmmsscc) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  if (!timeValid(hhmmsscc)) return HOST_INVALID_DATE;
  return packNumber(out, hhmmsscc);
}

// Null pointers answer HOST_BAD_ARGUMENT (and *yyyymmdd, when given, is set
// to 0).
Status dateUnpack(const void* in, int32_t* yyyymmdd) {
  if (yyyymmdd == nullptr) return HOST_BAD_ARGUMENT;
  *yyyymmdd = 0;
  if (in == nullptr) return HOST_BAD_ARGUMENT;
  int32_t n;
  if (!unpackNumber(in, &n) || !dateValid(n)) return HOST_INVALID_DATE;
  *yyyymmdd = n;
  return 0;
}

Status timeUnpack(const void* in, int32_t* hhmmsscc) {
  if (hhmmsscc == nullptr) return HOST_BAD_ARGUMENT;
  *hhmmsscc = 0;
  if (in == nullptr) return HOST_BAD_ARGUMENT;
  int32_t n;
  if (!unpackNumber(in, &n) || !timeValid(n)) return HOST_INVALID_DATE;
  *hhmmsscc = n;
  return 0;
}

// Bytes that are not a valid packed date read as 0 (no date), which sorts
// before every real date.
int dateCompare(const void* a, const void* b) {
  int32_t x = 0, y = 0;
  if (a != nullptr) dateUnpack(a, &x);
  if (b != nullptr) dateUnpack(b, &y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// 0 when the date is not a real day or the result leaves years 1..9999.
int32_t dateAddDays(int32_t yyyymmdd, int32_t days) {
  if (!isRealDate(yyyymmdd)) return 0;
  const DateParts d = dateSplit(yyyymmdd);
  const DateParts r = civilFromDays(daysFromCivil(d.year, d.month, d.day) + days);
  return dateJoin(r.year, r.month, r.day);
}

// to - from in days; 0 when either is not a real day.
int32_t dateDiffDays(int32_t from, int32_t to) {
  if (!isRealDate(from) || !isRealDate(to)) return 0;
  const DateParts f = dateSplit(from), t = dateSplit(to);
  return static_cast<int32_t>(daysFromCivil(t.year, t.month, t.day) -
                              daysFromCivil(f.year, f.month, f.day));
}

int32_t dateToday() {
  const time_t now = time(nullptr);
  struct tm tm;
  if (localtime_r(&now, &tm) == nullptr) return 0;
  return dateJoin(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int32_t timeNow() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  if (localtime_r(&ts.tv_sec, &tm) == nullptr) return 0;
  // A leap second (tm_sec 60) is shown as 59.
  const int second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return tm.tm_hour * 1000000 + tm.tm_min * 10000 + second * 100 +
         static_cast<int32_t>(ts.tv_nsec / 10000000);
}

}  // namespace host
