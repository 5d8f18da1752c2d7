// The field rules of the master records a report run reads: the company
// profile (CSCOM, CS0001), account segments (GLSEG, GL0022), segment
// values (GLASV, GL0021), accounts (GLAMF, GL0110 over GL0001), account
// groups (GLACGRP, GL0055), fiscal sets (GLAFS, GL0031) and currencies
// (CSCCD, CS0003).
//
// They live here once. The host views refuse a typed value that breaks
// one (each rule is the field check of its view); the report generator
// and the integrity check let the view verify a stored record, so that a
// value written behind the view's back is named by the same words before
// any amount depends on it. Both walk the same list of views
// (masterRecordViews), each narrowed where a ledger is large to the
// records its rule can refuse.
//
// Each fault names the field and its value and says the rule:
//   GRPCOD is -1; an account group's category must be one of 10, 20 ... 210
#ifndef HOST_MASTER_RULES_H
#define HOST_MASTER_RULES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/link.h"
#include "host/status.h"

namespace host {

// Amounts carry 3 decimals: a currency shows 0 to 3 of them.
inline constexpr int kMinCurrencyDecimals = 0;
inline constexpr int kMaxCurrencyDecimals = 3;

// A segment value is a text of 15 characters: a segment takes 1 to 15.
inline constexpr int kMinSegmentLength = 1;
inline constexpr int kMaxSegmentLength = 15;

// What is wrong with GRPCOD `code` of an account group ("" when it is one
// of the categories of host/account_groups.h).
std::string groupCategoryFault(int64_t code);

// What is wrong with DECIMALS `decimals` of a currency ("" for 0 to 3).
std::string currencyDecimalsFault(int64_t decimals);

// The line naming currency `code` of the system whose DECIMALS breaks its
// rule, as a run and the integrity check print it (a currency belongs to
// the system, not to a company): "Table CSCCD, record CAD: DECIMALS is 4;
// a currency has 0 to 3 decimals". "" when `decimals` keeps the rule.
std::string currencyRecordFault(const std::string& code, int64_t decimals);

// What is wrong with SEGLENGTH `length` of an account segment: 'SEGLENGTH
// is 0; a segment takes 1 to 15 characters'. "" for 1 to 15.
std::string segmentLengthFault(int64_t length);

// What is wrong with PERDFSC `periods` of a company profile: 'PERDFSC is
// 0; a company has 12 or 13 fiscal periods a year'. "" for 12 and 13.
std::string companyPeriodsFault(int64_t periods);

// The text fields of a company profile that print, and that an e-mail's
// subject may take, as one line each: its name, address, numbers and
// contact (CONAME, ADDR01..04, CITY ... EMAILADDR; not ORGID, RATETYPE
// and HOMECUR, codes with rules of their own).
const std::vector<std::string>& companyLineFields();

// What is wrong with `value` (UTF-8) of text field `field` of a company
// profile: 'CONAME "Sample\x0AInc." holds a line break; each text of the
// company profile is one line'. "" when it holds no CR or LF.
std::string companyLineFault(const std::string& field, const std::string& value);

// What is wrong with SEGVAL `value` (trailing blanks do not count) of
// segment `segment` ("000001".."000010") whose SEGLENGTH is `length`:
// 'SEGVAL is "12345"; a value of segment 000001 takes at most 4
// characters'. "" when it fits. `field` names the field that holds the
// value where another record holds a segment's value (an account's
// ACSEGVAL01, a range's end).
std::string segmentValueFault(const std::string& segment, const std::string& value, int length,
                              const std::string& field = "SEGVAL");

// The SEGLENGTH of segment `segment` (table GLSEG on the company link
// `company`) into *out. 0; DB_NOT_FOUND when there is no such segment;
// HOST_BAD_ARGUMENT for a null out; the status of a failing table call.
Status segmentLength(LinkId company, const std::string& segment, int* out);

// segmentValueFault of `value` in `field` against the SEGLENGTH stored for
// `segment` on `company`, into *out ("" when it fits). A segment the
// company does not hold, whose SEGLENGTH breaks its own rule or whose
// record cannot be read (the segment's view names both) holds no value to
// a length: *out is "". 0 whenever *out is
// set; HOST_BAD_ARGUMENT for a null out; the status of a failing table
// call (*out empty).
Status segmentValueCheck(LinkId company, const std::string& segment, const std::string& value,
                         const std::string& field, std::string* out);

// What is wrong with `field` holding currency code `code`: *out names a
// currency the system database (`system`) does not hold ('HOMECUR is
// "ZZZ"; the currency ZZZ does not exist (table CSCCD)'), or "" when it
// exists. 0 whenever *out is set; HOST_BAD_ARGUMENT for a null out; the
// status of a failing table call (*out empty).
Status currencyCodeFault(LinkId system, const std::string& field, const std::string& code,
                         std::string* out);

// --- the master views a run reads ----------------------------------------------------

// Narrows the walk of a master view on company link `company` to the
// records its rules can refuse: *filter a filter in the host filter
// language over the view's fields, *walk false when no record can break
// them (nothing to walk). 0; HOST_BAD_ARGUMENT for a null out; the status
// of a failing table call.
using MasterNarrowing = Status (*)(LinkId company, std::string* filter, bool* walk);

// One master view of a company: its ID, its key fields (the record as a
// line names it), the fields its rules check (in the order a refusal is
// searched for them; a text value is shown quoted) and its narrowing
// (nullptr: every record is walked).
struct MasterRecordView {
  const char* viewId;
  std::vector<std::string> key;
  std::vector<std::pair<std::string, bool>> checked;
  MasterNarrowing narrowing;
};

// The master views of a company whose records a run uses (the company
// profile's checked fields: HOMECUR, PERDFSC and companyLineFields), in
// the order a run verifies them (a rule that reads another record comes after that
// record's own view: segment values and accounts after the segments):
// CS0001, GL0055, GL0022, GL0021, GL0110 narrowed by accountSegmentFilter,
// GL0031 narrowed by fiscalSetCurrencyFilter.
const std::vector<MasterRecordView>& masterRecordViews();

// The accounts (table GLAMF, view GL0110) that may hold a segment value
// longer than its segment: a filter naming, for each segment of the
// company whose SEGLENGTH keeps its rule and is below 15, its ACSEGVALnn
// longer than that ('ACSEGVAL01 LIKE "_____%" OR ...'). *walk false when
// no segment gives a condition. A segment whose record cannot be read
// gives none (the walk of GL0022 names that record).
Status accountSegmentFilter(LinkId company, std::string* filter, bool* walk);

// The fiscal sets (table GLAFS, view GL0031) whose currency is to be
// checked: the first set, in key order, of each currency the company's
// sets are kept in, so that each distinct currency is checked once
// however many sets hold it. One browse of the table per currency, the
// last finding none. *walk false when the company has no sets.
Status fiscalSetCurrencyFilter(LinkId company, std::string* filter, bool* walk);

}  // namespace host

#endif  // HOST_MASTER_RULES_H
