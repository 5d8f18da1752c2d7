// Compact descriptions of the common-services tables. Comments give the
// view field numbers the product relies on.
#include "cs_tables.h"

namespace host::tables {

namespace {

constexpr FieldRun kCompany[] = {
    text("ORGID", 6),                //  1
    text("CONAME", 60),              //  2
    family(text("ADDR", 60), 4, 2),  //  3..6 ADDR01..ADDR04
    text("CITY", 30),                //  7
    text("STATE", 30),               //  8
    text("POSTAL", 20),              //  9
    text("COUNTRY", 30),             // 10
    text("TAXNBR", 20),              // 11
    text("BRN", 20),                 // 12 business registration number
    text("LEGALNAME", 60),           // 13
    text("PHONE", 30),               // 14
    text("FAX", 30),                 // 15
    text("CONTACT", 60),             // 16
    int16("MULTICURSW"),             // 17
    text("RATETYPE", 2),             // 18 default rate type
    int16("PERDFSC"),                // 19 fiscal periods per year, 12 or 13
    int16("QTR4PERD"),               // 20 quarter with four periods (13-period years)
    text("HOMECUR", 3),              // 21 functional currency
    text("LOCTYPE", 1),              // 22 location type
    text("LOCCODE", 6),              // 23
    text("CNTRYCODE", 3),            // 24
    text("BRANCH", 6),               // 25
    text("EMAILADDR", 60),           // 26
};

constexpr FieldRun kFiscalCalendar[] = {
    text("FSCYEAR", 4),                             //  1
    int16("PERIODS"),                               //  2 regular periods, 12 or 13
    int16("QTR4PERD"),                              //  3 quarter with four periods
    int16("ACTIVE"),                                //  4 1 the year takes postings
    family(date("BGNDATE"), kMaxFiscalPeriods, 0),  //  5..17 first day of periods 1..13
    family(date("ENDDATE"), kMaxFiscalPeriods, 0),  // 18..30 last day of periods 1..13
    int16("ADJSTATUS"),                             // 31 adjustment period open
    int16("CLSSTATUS"),                             // 32 1 the year is closed
};

constexpr FieldRun kSequence[] = {
    text("SEQID", 12),             // 1 blank for the one record
    decimal("NEXTSEQUEN", 10, 0),  // 2 next number handed out
};

constexpr FieldRun kCurrencies[] = {
    text("CURID", 3),     // 1
    text("CURNAME", 60),  // 2
    text("SYMBOL", 4),    // 3
    int16("DECIMALS"),    // 4
    int16("SYMBOLPOS"),   // 5 0 before the amount, 1 after
    text("THOUSSEP", 1),  // 6
    text("DECSEP", 1),    // 7
    int16("NEGDISP"),     // 8 0 leading minus, 1 trailing minus, 2 parentheses
};

constexpr FieldRun kRateTypes[] = {
    text("RATETYPE", 2),   // 1
    text("RATEDESC", 60),  // 2
};

constexpr FieldRun kCurrencyTables[] = {
    text("HOMECUR", 3),     // 1
    text("RATETYPE", 2),    // 2
    text("TABLEDESC", 60),  // 3
    int16("DATEMATCH"),     // 4 1 latest rate on or before the date
};

constexpr FieldRun kRates[] = {
    text("HOMECUR", 3),       // 1
    text("RATETYPE", 2),      // 2
    text("SOURCECUR", 3),     // 3
    date("RATEDATE"),         // 4 effective from
    decimal("RATE", 8, 7),    // 5
    int16("RATEOPER"),        // 6 kRateMultiply or kRateDivide
    decimal("SPREAD", 8, 7),  // 7 allowed deviation of an entered rate
};

}  // namespace

const TableLayout& csCompany() {
  static const TableLayout t({"CSCOM", 1, kCompany, {}});
  return t;
}
const TableLayout& csFiscalCalendar() {
  static const TableLayout t({"CSFSC", 1, kFiscalCalendar, {}});
  return t;
}
const TableLayout& csSequence() {
  static const TableLayout t({"CSSEQ", 1, kSequence, {}});
  return t;
}
const TableLayout& csCurrencies() {
  static const TableLayout t({"CSCCD", 1, kCurrencies, {}});
  return t;
}
const TableLayout& csRateTypes() {
  static const TableLayout t({"CSRTT", 1, kRateTypes, {}});
  return t;
}
const TableLayout& csCurrencyTables() {
  static const TableLayout t({"CSCRH", 2, kCurrencyTables, {}});
  return t;
}
const TableLayout& csRates() {
  static const TableLayout t({"CSCRR", 4, kRates, {}});
  return t;
}

}  // namespace host::tables
