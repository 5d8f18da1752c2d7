// The field rules of the master records a report run reads: account
// groups (table GLACGRP, view GL0055), segment values (GLASV, GL0021), the
// company profile (CSCOM, CS0001) and currencies (CSCCD, CS0003).
//
// They live here once. The host views refuse a typed value that breaks
// one (each rule is the field check of its view); the report generator
// and the integrity check let the view verify a stored record, so that a
// value written behind the view's back is named by the same words before
// any amount depends on it.
//
// Each fault names the field and its value and says the rule:
//   GRPCOD is -1; an account group's category must be one of 10, 20 ... 210
#ifndef HOST_MASTER_RULES_H
#define HOST_MASTER_RULES_H

#include <cstdint>
#include <string>

#include "host/link.h"
#include "host/status.h"

namespace host {

// Amounts carry 3 decimals: a currency shows 0 to 3 of them.
inline constexpr int kMinCurrencyDecimals = 0;
inline constexpr int kMaxCurrencyDecimals = 3;

// What is wrong with GRPCOD `code` of an account group ("" when it is one
// of the categories of host/account_groups.h).
std::string groupCategoryFault(int64_t code);

// What is wrong with DECIMALS `decimals` of a currency ("" for 0 to 3).
std::string currencyDecimalsFault(int64_t decimals);

// What is wrong with SEGVAL `value` (trailing blanks do not count) of
// segment `segment` ("000001".."000010") whose SEGLENGTH is `length`:
// 'SEGVAL is "12345"; a value of segment 000001 takes at most 4
// characters'. "" when it fits. `field` names the field that holds the
// value where another record holds a segment's value (a range's end).
std::string segmentValueFault(const std::string& segment, const std::string& value, int length,
                              const std::string& field = "SEGVAL");

// The SEGLENGTH of segment `segment` (table GLSEG on the company link
// `company`) into *out. 0; DB_NOT_FOUND when there is no such segment;
// HOST_BAD_ARGUMENT for a null out; the status of a failing table call.
Status segmentLength(LinkId company, const std::string& segment, int* out);

// What is wrong with HOMECUR `code` of a company profile: *out names a
// currency the system database (`system`) does not hold ('HOMECUR is
// "ZZZ"; the currency ZZZ does not exist (table CSCCD)'), or "" when it
// exists. 0 whenever *out is set; HOST_BAD_ARGUMENT for a null out; the
// status of a failing table call (*out empty).
Status homeCurrencyFault(LinkId system, const std::string& code, std::string* out);

}  // namespace host

#endif  // HOST_MASTER_RULES_H
