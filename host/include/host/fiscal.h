// Company information and the fiscal calendar of a company database.
//
// Each call reads the company's own tables on `link` (a company link,
// host/link.h): the company profile (one record, keyed by the company's
// ORGID) and the fiscal calendar (one record per fiscal year). Nothing is
// cached: a change to the profile or the calendar shows on the next call.
// Dates are yyyymmdd integers (0 = no date).
#ifndef HOST_FISCAL_H
#define HOST_FISCAL_H

#include <cstdint>
#include <string>

#include "host/link.h"
#include "host/status.h"

namespace host {

// What a view or the runner learns about the company when it opens.
struct CompanyInfo {
  std::string orgId;       // ORGID, 6
  std::string name;        // CONAME
  std::string address[4];  // ADDR01..ADDR04
  std::string city, state, postal, country, phone, fax, contact;
  std::string homeCurrency;  // functional currency, 3
  std::string rateType;      // default rate type, 2
  int16_t periods = 12;      // fiscal periods per year, 12 or 13
  int16_t q4 = 0;            // quarter with four periods (13-period years), else 0
  bool multicurrency = false;
};

// Fills *out from the profile of the company behind `link` (texts
// right-trimmed). 0; DB_NOT_FOUND when the company has no profile (*out
// is left as it was); HOST_BAD_ARGUMENT for a null out; the status of a
// failing table call (DB_TABLE_MISSING, DB_ERROR, DB_LOCKED,
// HOST_BAD_HANDLE).
Status companyInfoRead(LinkId link, CompanyInfo* out);

// The line naming the company profile on `link` when companyInfoRead
// answered `st` because a stored value of the profile does not fit its
// field, as its view names it when it reads it (host/link.h
// storedValueFaultLine): "Company SAMINC, view CS0001, record SAMINC:
// PERDFSC 99999999999 is refused (the value does not fit its field in
// table CSCOM)". "" when `st` is 0 or another failure. A view whose check
// reads the profile posts it, so that whoever verifies that view's record
// names the profile, not the record, as what cannot be read.
std::string companyProfileFaultLine(LinkId link, Status st);

// The number of fiscal periods a year of the company behind `link` has by
// its profile (PERDFSC): 12 or 13, or 0 when there is no profile, it
// cannot be read or it holds another number (the profile's own rule names
// that, and no year is held to it).
int companyFiscalPeriods(LinkId link);

// *exists = whether the calendar has fiscal year `year` (4 characters).
// 0 (whether or not the year exists); HOST_BAD_ARGUMENT for a null
// argument; table statuses as above.
Status fiscalYearExists(LinkId link, const std::string& year, bool* exists);

// The fiscal year (4 characters) and regular period (1..13) whose dates
// hold `date`. A year whose PERIODS is not the profile's number
// (companyFiscalPeriods, when it is 12 or 13) holds no date: its periods
// are not the ones a statement counts (host/fiscal_check.h names it). 0;
// DB_NOT_FOUND when no year of the calendar holds it (the outputs are
// unchanged); HOST_BAD_ARGUMENT for a null output; table statuses as
// above.
Status fiscalPeriodOfDate(LinkId link, int32_t date, std::string* year, int16_t* period);

// The first and last day of `period` of fiscal year `year`: periods 1 to
// the year's number of periods; 14 (adjustment) and 15 (closing) answer
// the last day of the year for both. 0; DB_NOT_FOUND for a year the
// calendar does not have; HOST_BAD_ARGUMENT for a period out of range or a
// null output; DB_BAD_RECORD for a year whose number of periods is not
// 1..13 (outputs unchanged on failure); table statuses as above.
Status fiscalPeriodDates(LinkId link, const std::string& year, int period, int32_t* start,
                         int32_t* end);

}  // namespace host

#endif  // HOST_FISCAL_H
