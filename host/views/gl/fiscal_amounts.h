// The amount a report column reads from the fiscal sets: the period code
// (FIELDNAME) and its number (FIELDHASH) of the column, over the fiscal
// sets of one account, designator, currency and currency type.
//
// The rules of the amount are host::fiscalPeriodAmount's
// (host/fiscal_amounts.h); this reads the sets from the company's GLAFS
// and the calendar shape from its profile (CSCOM: PERDFSC, QTR4PERD).
#ifndef HOST_VIEWS_GL_FISCAL_AMOUNTS_H
#define HOST_VIEWS_GL_FISCAL_AMOUNTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/filter.h"
#include "host/fiscal_amounts.h"
#include "host/fiscal_periods.h"
#include "host/link.h"
#include "host/status.h"
#include "host/table.h"

namespace gl0031 {

// The key block a client puts before it asks for an amount.
struct FiscalSetKey {
  std::string account;  // ACCTID (blank-padded or trimmed)
  int year = 0;         // fiscal year, the year offset already added
  char designator = ' ';
  std::string currency;
  char currencyType = ' ';
  char designator2 = ' ';  // 'P' adds the provisional set
  int period = 0;          // the report period p
};

// The field number that asks for the amount of period code `code` (1..60)
// with number n (0..99), and the decoding of such a number.
inline constexpr int32_t kAmountFieldBase = 1000;
inline constexpr int32_t amountField(int code, int n) { return kAmountFieldBase + 100 * code + n; }
inline bool isAmountField(int32_t field) {
  return field >= amountField(1, 0) && field <= amountField(60, 99);
}

// Computes the amount of `code` / `n` for `key` on company link `link`
// into `out`, a 10-byte packed decimal with 3 decimals. Statuses: 0;
// HOST_OVERFLOW when the amount does not fit (out unchanged); DB_NOT_FOUND
// when the company has no profile (CSCOM) to take the calendar from; the
// status of a failing table call (DB_TABLE_MISSING, DB_ERROR, DB_LOCKED).
// A range the calendar cannot give (a quarter of a thirteen-period year
// without Q4 ...) reads as zero. Opens and closes its own table handles;
// a caller that asks for many amounts keeps an AmountReader instead.
host::Status fiscalAmount(host::LinkId link, const FiscalSetKey& key, int code, int n,
                          unsigned char out[10]);

// fiscalAmount with the table handles (CSCOM, GLAFS) and record buffers
// kept from one call to the next: one reader per view instance. Every
// call reads the company profile and the sets it needs afresh through the
// kept handles, so an amount always reflects the tables as they are at
// the call (a set or the profile written between two calls is seen).
// A handle that went away under the reader (its table dropped, here or
// by another connection) is opened again once; a table that is gone
// answers DB_TABLE_MISSING as fiscalAmount does. The handles are the reader's
// own, so the caller's current records and browse positions are never
// disturbed; the destructor closes them.
class AmountReader {
 public:
  explicit AmountReader(host::LinkId link) : link_(link) {}
  ~AmountReader();
  AmountReader(const AmountReader&) = delete;
  AmountReader& operator=(const AmountReader&) = delete;

  // As fiscalAmount on the reader's link; same statuses. With `criteria`
  // (a filter over the key fields, fiscal_criteria.h) a set that does not
  // meet them counts as missing.
  host::Status amount(const FiscalSetKey& key, int code, int n, unsigned char out[10],
                      const host::Filter* criteria = nullptr);

 private:
  struct Kept {
    host::TableHandle handle = 0;  // 0: not open
    std::vector<unsigned char> record;
  };
  host::Status calendarShape(host::CalendarShape* shape);
  host::Status addSet(const FiscalSetKey& k, int year, char designator,
                      const host::Filter* criteria, host::FiscalYearSet* into);
  // Reads the record of key 0 in kept->record through the kept handle of
  // table `spec`, opening it first when needed and once more when the
  // handle went away.
  host::Status read(Kept* kept, const host::TableSpec& spec);

  host::LinkId link_;
  std::string org_;  // the link's ORGID, taken when the profile handle opens
  Kept company_;     // CSCOM
  Kept sets_;        // GLAFS
};

}  // namespace gl0031

#endif  // HOST_VIEWS_GL_FISCAL_AMOUNTS_H
