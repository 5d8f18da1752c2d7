// Dates and times in the host's packed form.
//
// A date is a 5-byte packed decimal with 0 decimals holding yyyymmdd; 0 is
// "no date". A time is a 5-byte packed decimal holding hhmmsscc (hundredths).
#ifndef HOST_DATE_H
#define HOST_DATE_H

#include <cstdint>

#include "host/status.h"

namespace host {

inline constexpr int kDateSize = 5;
inline constexpr int kTimeSize = 5;

struct DateParts {
  int year, month, day;
};
struct TimeParts {
  int hour, minute, second, hundredth;
};

// True for 0 (no date) or a real calendar day in years 1..9999.
bool dateValid(int32_t yyyymmdd);
bool timeValid(int32_t hhmmsscc);

DateParts dateSplit(int32_t yyyymmdd);
int32_t dateJoin(int year, int month, int day);
TimeParts timeSplit(int32_t hhmmsscc);

// Packs yyyymmdd / hhmmsscc into 5 bytes; HOST_INVALID_DATE when not valid
// (the target is left unchanged).
Status datePack(void* out, int32_t yyyymmdd);
Status timePack(void* out, int32_t hhmmsscc);

// Unpacks; HOST_INVALID_DATE for bytes that are not a valid packed date or
// time (out set to 0).
Status dateUnpack(const void* in, int32_t* yyyymmdd);
Status timeUnpack(const void* in, int32_t* hhmmsscc);

// Compares two packed dates: <0, 0, >0.
int dateCompare(const void* a, const void* b);

// Day arithmetic on yyyymmdd values; days between two valid dates.
int32_t dateAddDays(int32_t yyyymmdd, int32_t days);
int32_t dateDiffDays(int32_t from, int32_t to);
int dateDaysInMonth(int year, int month);

// The local date and time now.
int32_t dateToday();
int32_t timeNow();

}  // namespace host

#endif  // HOST_DATE_H
