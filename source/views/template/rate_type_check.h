// The rate type rule of the views that name a currency to report or
// consolidate in: does an amount in `reportCurrency` need a rate type, and
// is the one given usable?
//
// A company that keeps one currency, or amounts already in the company's
// home currency, convert nothing: any rate type is accepted, blank
// included. Otherwise the rate type must be given, be one of the rate types
// of the installation (the rate types view, on the system database), and
// have a currency table for the company's home currency (the currency
// tables view), or the amounts cannot be translated. A home currency that
// is no currency of the system passes the rule: the company profile's
// HOMECUR rule names it (host/master_rules.h), once, where every record
// naming a rate type would otherwise be refused for it.
#ifndef TEMPLATE_RATE_TYPE_CHECK_H
#define TEMPLATE_RATE_TYPE_CHECK_H

#include <cstdint>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The three texts of the rule, posted with severity 3: the rate type (and
// the home currency) trimmed of trailing blanks.
inline constexpr char kMsgRateTypeBlank[] = "Invalid input. Rate Type cannot be blank.";
inline constexpr char kMsgRateTypeUndefined[] =
    "Invalid input. Rate type %s is not defined in Common Services. Select a different rate "
    "type or add the one you want to use in the Common Services Currency Rate Types Window.";
inline constexpr char kMsgNoCurrencyTable[] =
    "Invalid input. No currency table exists in Common Services for Currency %s and Rate Type "
    "%s.";

// Where the calling view keeps its lookups: composite indexes of the rate
// types view (field 1 the rate type, 2 characters) and of the currency
// tables view (field 1 the home currency, 3 characters; field 2 the rate
// type). Both are opened on demand.
struct RateTypeLookups {
  int32_t rateTypes;
  int32_t currencyTables;
};

// Checks `rateType` (2 characters, blank-padded or NUL-ended) for amounts
// in `reportCurrency` (3 characters, the same), with the currency facts of
// the company behind the instance's link read when called.
//   VIEW_OK            valid
//   VIEW_CHECK_FAILED  invalid, one of the texts above posted
//   an error status    the company profile could not be read, a lookup view
//                      could not be opened (its own message posted), or it
//                      refused the key put into it: invalid, no text of the
//                      rule posted
// Nothing of the instance's record changes; the lookup views keep the
// last key put into them.
host::Status CheckRateType(ViewInstance* v, const RateTypeLookups& lookups, const char* rateType,
                           const char* reportCurrency);

}  // namespace tmpl

#endif  // TEMPLATE_RATE_TYPE_CHECK_H
