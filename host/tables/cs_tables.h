// Stored tables of the host's common services.
//
// Company database:
//   CSCOM   company profile, one record     (view CS0001)
//   CSFSC   fiscal calendar, one per year   (CS0002)
//   CSSEQ   sequence numbers                (CS0020)
// System database:
//   CSCCD   currencies                      (decimals, symbol)
//   CSRTT   rate types                      (CS0004)
//   CSCRH   currency tables: home currency and rate type (CS0005)
//   CSCRR   exchange rates by home, rate type, source currency and date
#ifndef HOST_TABLES_CS_TABLES_H
#define HOST_TABLES_CS_TABLES_H

#include "layout_def.h"

namespace host::tables {

const TableLayout& csCompany();
const TableLayout& csFiscalCalendar();
const TableLayout& csSequence();
const TableLayout& csCurrencies();
const TableLayout& csRateTypes();
const TableLayout& csCurrencyTables();
const TableLayout& csRates();

// Regular periods a fiscal year may have.
inline constexpr int kMaxFiscalPeriods = 13;

// Rate operators: home amount = source amount times or divided by the rate.
inline constexpr int16_t kRateMultiply = 1;
inline constexpr int16_t kRateDivide = 2;

}  // namespace host::tables

#endif  // HOST_TABLES_CS_TABLES_H
