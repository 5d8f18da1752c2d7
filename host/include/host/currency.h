// Currencies, exchange rates and the money changer, from the system
// database (host/link.h lnkSystem): currencies (CSCCD), rate types,
// currency tables and rates by home currency, rate type, source currency
// and effective date (CSCRR).
//
// Rates carry 7 decimals, amounts 3: both travel here as unscaled integers
// (1.5 is 15000000 as a rate) or as packed decimals (10 bytes for amounts,
// 8 for rates) where the caller holds packed values. The rate operator
// says how a source amount becomes a home amount: 1 multiply by the rate,
// 2 divide by it.
#ifndef HOST_CURRENCY_H
#define HOST_CURRENCY_H

#include <cstdint>
#include <string>

#include "host/link.h"
#include "host/status.h"

namespace host {

struct CurrencyRecord {
  std::string code;  // CURID, 3
  std::string name;
  std::string symbol;  // up to 4 characters
  int16_t decimals = 2;
};

// Reads currency `code` from the system database on `system`. 0;
// DB_NOT_FOUND (out unchanged); HOST_BAD_ARGUMENT for a null out; the
// status of a failing table call (DB_TABLE_MISSING, DB_ERROR, DB_LOCKED,
// HOST_BAD_HANDLE).
Status currencyRead(LinkId system, const std::string& code, CurrencyRecord* out);

// Whether the system database's currency table holds any currency: 0 with
// *out set (false also when the table does not exist yet); HOST_BAD_ARGUMENT
// for a null out; the status of a failing table call.
Status currencyAny(LinkId system, bool* out);

inline constexpr int64_t kRateOne = 10000000;  // 1.0000000

struct RateRecord {
  std::string home, rateType, source;
  int32_t date = 0;    // effective from (yyyymmdd)
  int64_t rate = 0;    // 7 decimals
  int16_t oper = 1;    // 1 multiply, 2 divide
  int64_t spread = 0;  // allowed deviation of an entered rate, 7 decimals
};

// --- the rules of a rate record ------------------------------------------
// Whoever wrote it, a rate record (table CSCRR, view CS0006) keeps three
// field rules: RATE above 0, RATEOPER 1 (multiply) or 2 (divide), SPREAD 0
// or more. They live here once: CS0006 refuses a typed record that breaks
// one, and a rate lookup answers kRateBroken for a stored one, so that no
// conversion multiplies or divides by a value nobody checked.

enum class RateField { kRate, kOper, kSpread };

// What is wrong with `value` in field `f` (RATE and SPREAD unscaled with 7
// decimals, RATEOPER the operator), in words that name the field and the
// value: "RATE is 0.0000000; an exchange rate must be above 0". "" when the
// value keeps the rule.
std::string rateFieldFault(RateField f, int64_t value);

// The record key in words: "CAD to USD, rate type SP, dated 2025-12-31"
// (source to home currency).
std::string rateRecordKey(const RateRecord& r);

// The first rule `r` breaks, naming the table, the record key, the field
// and its value: "the exchange rate CAD to USD, rate type SP, dated
// 2025-12-31 (table CSCRR) has RATE 0.0000000; an exchange rate must be
// above 0". "" when `r` keeps every rule.
std::string rateRecordFault(const RateRecord& r);

// The words of the rate record whose key `r` holds (home, rate type,
// source and date) when the record cannot be read: "the exchange rate CAD
// to USD, rate type SP, dated 2025-12-31 (table CSCRR) holds a RATE,
// RATEOPER or SPREAD that does not fit its field (too large, or no
// number)", as a lookup that met it says (rateLookupFault, kRateOverflow).
std::string rateUnreadableFault(const RateRecord& r);

// --- the rate lookup ---------------------------------------------------------

// Results of a rate lookup.
inline constexpr int kRateFound = 0;
inline constexpr int kRateNone = 1;
inline constexpr int kRateOverflow = 2;
inline constexpr int kRateBroken = 3;
inline constexpr int kRateLater = 4;

// The rate that turns `source` amounts into `home` amounts under rate type
// `rateType` on `date`: the rate of the home currency's table with the
// latest effective date on or before `date`. *result:
//   kRateFound     *out filled;
//   kRateNone      the pair has no rate of the type at all (out unchanged);
//   kRateLater     the pair's rates of the type are all dated after `date`:
//                  *out is the earliest of them;
//   kRateBroken    the rate in effect breaks a rule (rateRecordFault says
//                  which): *out is that record, never to be used as a rate;
//   kRateOverflow  a stored value of the record in effect does not fit its
//                  field (a RATE or SPREAD beyond 8 bytes with 7 decimals,
//                  a text where a number belongs; out unchanged).
// A currency to itself is found with rate 1, operator 1, spread 0 and the
// date asked for, without reading. Status: 0 whenever *result is set;
// HOST_BAD_ARGUMENT for a null argument; table statuses as currencyRead.
Status rateLookup(LinkId system, const std::string& home, const std::string& rateType,
                  const std::string& source, int32_t date, RateRecord* out, int* result);

// True when an entered rate `rate` (7 decimals) lies further from the
// record's rate than its spread.
bool rateOutsideSpread(int64_t rate, const RateRecord& r);

// Why a rate lookup on `date` that answered `result` gives no rate to use,
// naming the table, the record key and, for a broken record, the field
// and its value: rateRecordFault for kRateBroken; for kRateLater "no
// exchange rate CAD to USD of rate type SP is in effect on 2025-12-31
// (table CSCRR): the earliest is dated 2026-01-31"; for kRateOverflow the
// rate in effect holding a value that does not fit its field. "" for
// kRateFound and kRateNone (the caller names the missing rate).
std::string rateLookupFault(const RateRecord& found, int result, int32_t date);

// --- the money changer ---------------------------------------------------
// Converts amounts of a source currency into a target currency at a rate
// looked up by rate type on the rate date, or set by the caller (a
// composite rate). Results are rounded half away from zero to the target
// currency's decimals and carried with 3 decimals. A changer from a
// currency to itself starts with rate 1, operator 1.
struct MoneyChanger;

// Creates a changer; *out owns it until curMoneychangeFree. 0;
// DB_NOT_FOUND when the target currency does not exist (*out null);
// VIEW_NO_MEMORY; HOST_BAD_ARGUMENT for a null out; table statuses.
Status curMoneychangeCreate(LinkId system, const std::string& source, const std::string& target,
                            int32_t rateDate, MoneyChanger** out);

// Looks up the rate of `rateType` (the target's rate table) and makes it
// the changer's rate. 0; DB_NOT_FOUND when rateLookup finds no rate to use
// (any result but kRateFound; the changer's rate is unchanged);
// HOST_BAD_ARGUMENT for a null changer; table statuses.
Status curMoneychangeLookupRate(MoneyChanger* mc, const std::string& rateType);

// The same, saying what the lookup found: 0 with *result and *found as
// rateLookup sets them (for kRateOverflow *found is the key asked for,
// dated the changer's rate date, rate 0); the changer's rate is set only
// for kRateFound.
// HOST_BAD_ARGUMENT for a null argument; table statuses.
Status curMoneychangeLookupRate(MoneyChanger* mc, const std::string& rateType, RateRecord* found,
                                int* result);

// Sets the changer's rate: `rate` is an 8-byte packed decimal with 7
// decimals, `oper` 1 multiply or 2 divide. 0; HOST_BAD_ARGUMENT for a null
// changer or rate, another operator, or a rate that is not positive;
// HOST_INVALID_NUMBER for bytes that are no packed decimal (nothing set).
Status curMoneychangeSetCompositeRate(MoneyChanger* mc, const unsigned char rate[8], int16_t oper);

// Converts `in` (10-byte packed, 3 decimals) into `out` (the same form).
// 0; DB_NOT_FOUND when the changer has no rate yet; HOST_BAD_ARGUMENT for
// a rate that breaks the rules above (never met through the calls above,
// checked all the same before any division); HOST_OVERFLOW when
// the result does not fit; HOST_INVALID_NUMBER for a bad input;
// HOST_BAD_ARGUMENT for a null argument. out is unchanged on failure.
Status curMoneychangeComputeHome(const MoneyChanger* mc, const unsigned char in[10],
                                 unsigned char out[10]);

// Releases a changer (null is ignored).
void curMoneychangeFree(MoneyChanger* mc);

}  // namespace host

#endif  // HOST_CURRENCY_H
