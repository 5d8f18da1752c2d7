// Company information, fiscal calendar, currency and money-changer
// services on the sample installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/currency.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/session.h"
#include "samples/currencies.h"
#include "samples/generator.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// One sample installation is built per suite, in a temp directory named by process id, and shared
// by every test through static members.
class ServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_services_" + std::to_string(getpid())));
    // Clears whatever an earlier run with the same process id left behind.
    fs::remove_all(*dir_);
    why_ = new std::string;
    status_ = dbCreateDirectory(dir_->string(), why_);
    session_ = sessionOpen("ADMIN", "SAMINC");
    // Each setup step runs only while status_ is still 0. So status_ keeps the first failure and
    // why_ its reason, which SetUp then reports for every test.
    if (status_ == 0) status_ = samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = lnkSystem(session_, &system_);
    // Opens both sample companies. The link id goes to inc_ or eur_ by name, and it stays 0 if the
    // open is skipped.
    for (const char* org : {"SAMINC", "SAMEUR"}) {
      LinkId l = 0;
      if (status_ == 0) status_ = lnkOpen(session_, org, false, &l);
      (std::string(org) == "SAMINC" ? inc_ : eur_) = l;
    }
  }
  static void TearDownTestSuite() {
    // Links are closed before the session that owns them.
    lnkCloseSession(session_);
    sessionClose(session_);
    fs::remove_all(*dir_);
    delete dir_;
    delete why_;
  }
  // A failed suite setup stops each test here, before its body runs.
  void SetUp() override { ASSERT_EQ(status_, 0) << *why_; }

  static fs::path* dir_;
  static std::string* why_;
  static Status status_;
  static SessionId session_;
  static LinkId system_, inc_, eur_;
};

fs::path* ServicesTest::dir_ = nullptr;
std::string* ServicesTest::why_ = nullptr;
Status ServicesTest::status_ = 0;
SessionId ServicesTest::session_ = 0;
LinkId ServicesTest::system_ = 0;
LinkId ServicesTest::inc_ = 0;
LinkId ServicesTest::eur_ = 0;

TEST_F(ServicesTest, CompanyInformation) {
  CompanyInfo inc;
  ASSERT_EQ(companyInfoRead(inc_, &inc), 0);
  EXPECT_EQ(inc.orgId, "SAMINC");
  EXPECT_EQ(inc.name, "Sample Industries Inc.");
  EXPECT_EQ(inc.address[1], "Suite 400");
  EXPECT_EQ(inc.homeCurrency, "USD");
  EXPECT_EQ(inc.rateType, "SP");
  EXPECT_EQ(inc.periods, 12);
  EXPECT_EQ(inc.q4, 0);
  EXPECT_TRUE(inc.multicurrency);
  CompanyInfo eur;
  ASSERT_EQ(companyInfoRead(eur_, &eur), 0);
  EXPECT_EQ(eur.homeCurrency, "EUR");
  EXPECT_EQ(eur.periods, 13);
  EXPECT_EQ(eur.q4, 4);
  // A null output is refused with HOST_BAD_ARGUMENT.
  EXPECT_EQ(companyInfoRead(inc_, nullptr), HOST_BAD_ARGUMENT);
}

TEST_F(ServicesTest, FiscalYears) {
  bool exists = false;
  ASSERT_EQ(fiscalYearExists(inc_, "2024", &exists), 0);
  EXPECT_TRUE(exists);
  ASSERT_EQ(fiscalYearExists(inc_, "2022", &exists), 0);
  EXPECT_FALSE(exists);
}

TEST_F(ServicesTest, PeriodOfADate) {
  struct Case {
    LinkId* link;
    int32_t date;
    Status status;
    const char* year;
    int period;
  };
  // SAMINC has calendar-month periods with years from 2023 to 2026. Dates outside those years give
  // DB_NOT_FOUND with an empty year and period 0. SAMEUR's period 1 ends on 2024-01-28 and period
  // 2 starts the next day.
  const Case cases[] = {
      {&inc_, 20240215, 0, "2024", 2},        {&inc_, 20240229, 0, "2024", 2},
      {&inc_, 20230101, 0, "2023", 1},        {&inc_, 20261231, 0, "2026", 12},
      {&inc_, 20221231, DB_NOT_FOUND, "", 0}, {&inc_, 20270101, DB_NOT_FOUND, "", 0},
      {&eur_, 20240128, 0, "2024", 1},        {&eur_, 20240129, 0, "2024", 2},
      {&eur_, 20241215, 0, "2024", 13},
  };
  for (const Case& c : cases) {
    std::string year;
    int16_t period = 0;
    // year and period are checked on failure too. The expected "" and 0 require the call to write
    // nothing else into them.
    EXPECT_EQ(fiscalPeriodOfDate(*c.link, c.date, &year, &period), c.status) << c.date;
    EXPECT_EQ(year, c.year) << c.date;
    EXPECT_EQ(period, c.period) << c.date;
  }
}

TEST_F(ServicesTest, PeriodDates) {
  struct Case {
    LinkId* link;
    const char* year;
    int period;
    Status status;
    int32_t start, end;
  };
  // For SAMINC, periods 14 and 15 both map to 2024-12-31 as start and end, while 0, 13 and 16 are
  // bad arguments. Failures must leave start and end at -1. SAMEUR's period 13 runs from
  // 2024-12-02 to 2024-12-31.
  const Case cases[] = {
      {&inc_, "2024", 2, 0, 20240201, 20240229},      {&inc_, "2024", 12, 0, 20241201, 20241231},
      {&inc_, "2024", 14, 0, 20241231, 20241231},     {&inc_, "2024", 15, 0, 20241231, 20241231},
      {&inc_, "2024", 13, HOST_BAD_ARGUMENT, -1, -1}, {&inc_, "2024", 0, HOST_BAD_ARGUMENT, -1, -1},
      {&inc_, "2024", 16, HOST_BAD_ARGUMENT, -1, -1}, {&inc_, "2030", 1, DB_NOT_FOUND, -1, -1},
      {&eur_, "2024", 13, 0, 20241202, 20241231},
  };
  for (const Case& c : cases) {
    int32_t start = -1, end = -1;
    EXPECT_EQ(fiscalPeriodDates(*c.link, c.year, c.period, &start, &end), c.status)
        << c.year << "/" << c.period;
    EXPECT_EQ(start, c.start) << c.year << "/" << c.period;
    EXPECT_EQ(end, c.end) << c.year << "/" << c.period;
  }
}

TEST_F(ServicesTest, Currencies) {
  CurrencyRecord jpy;
  ASSERT_EQ(currencyRead(system_, "JPY", &jpy), 0);
  EXPECT_EQ(jpy.decimals, 0);
  EXPECT_EQ(jpy.name, "Japanese Yen");
  CurrencyRecord none;
  EXPECT_EQ(currencyRead(system_, "XXX", &none), DB_NOT_FOUND);
}

// The stored rate in effect: the latest effective date on or before the
// date asked; a currency to itself is rate 1; a missing pair is no rate.
TEST_F(ServicesTest, RateLookup) {
  // The sample rate list is regenerated with the same arguments as EverySampleRateKeepsTheRules,
  // so the lookups are compared against what was written.
  const auto all = samples::rates({"USD", "CAD", "EUR"}, 2023, 4);
  // Returns the rate stored for an exact home, type, source and date. When there is none it
  // records a test failure and returns 0.
  auto stored = [&](const char* home, const char* type, const char* source, int32_t date) {
    for (const samples::Rate& r : all)
      if (r.home == home && r.type == type && r.source == source && r.date == date) return r.rate;
    ADD_FAILURE() << "no sample rate " << home << type << source << date;
    return int64_t{0};
  };
  RateRecord r;
  int result = -1;
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20240131, &r, &result), 0);
  ASSERT_EQ(result, kRateFound);
  EXPECT_EQ(r.date, 20240131);
  EXPECT_EQ(r.rate, stored("CAD", "SP", "USD", 20240131));
  // Asking for 2024-01-30 falls back to the 2023-12-31 record, the latest one on or before that
  // date.
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20240130, &r, &result), 0);
  ASSERT_EQ(result, kRateFound);
  EXPECT_EQ(r.date, 20231231);
  EXPECT_EQ(r.rate, stored("CAD", "SP", "USD", 20231231));

  // A currency to itself needs no stored record: the result is rate kRateOne with operator 1.
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "CAD", 20240130, &r, &result), 0);
  EXPECT_EQ(result, kRateFound);
  EXPECT_EQ(r.rate, kRateOne);
  EXPECT_EQ(r.oper, 1);

  // On kRateNone the record is left as it was, which the preset 42 detects.
  RateRecord untouched;
  untouched.rate = 42;
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "JPY", 20240130, &untouched, &result), 0);
  EXPECT_EQ(result, kRateNone);
  EXPECT_EQ(untouched.rate, 42);
  // Before the pair's first rate: no rate in effect, and the earliest named.
  int32_t earliest = 99991231;
  for (const samples::Rate& s : all)
    if (s.home == "CAD" && s.type == "SP" && s.source == "USD" && s.date < earliest)
      earliest = s.date;
  // Unlike kRateNone, kRateLater fills the record with the earliest one, so untouched.date
  // changes.
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20220101, &untouched, &result), 0);
  EXPECT_EQ(result, kRateLater);
  EXPECT_EQ(untouched.date, earliest);
  // Formats earliest the same way rateLookupFault shows dates.
  char shown[16];
  std::snprintf(shown, sizeof shown, "%04d-%02d-%02d", earliest / 10000, earliest / 100 % 100,
                earliest % 100);
  // The message names source before home: the lookup asked for home CAD and source USD, and it
  // reads "USD to CAD".
  EXPECT_EQ(rateLookupFault(untouched, result, 20220101),
            std::string("no exchange rate USD to CAD of rate type SP is in effect on 2022-01-01 "
                        "(table CSCRR): the earliest is dated ") +
                shown);

  // With 7 decimals, rate 15000000 is 1.5 and spread 500000 is 0.05. The accepted band is 14500000
  // to 15500000 inclusive, and one unit past either end is outside.
  RateRecord spread;
  spread.rate = 15000000;
  spread.spread = 500000;
  EXPECT_FALSE(rateOutsideSpread(15500000, spread));
  EXPECT_TRUE(rateOutsideSpread(15500001, spread));
  EXPECT_TRUE(rateOutsideSpread(14499999, spread));
}

// A stored rate too large for 8 bytes with 7 decimals is reported as an
// overflow, not as a wrong rate.
TEST_F(ServicesTest, RateOverflow) {
  // Stores a 17-digit RATE directly through SQL, bypassing any rule check on insert.
  ASSERT_EQ(sqlExecute(system_,
                       "INSERT INTO CSCRR (HOMECUR, RATETYPE, SOURCECUR, RATEDATE, AUDTDATE, "
                       "AUDTTIME, AUDTUSER, AUDTORG, RATE, RATEOPER, SPREAD) VALUES ('GBP', 'SP', "
                       "'EUR', 20240101, 20240101, 0, 'ADMIN', 'KLVSYS', 90000000000000000, 1, 0)"),
            0);
  RateRecord r;
  r.rate = 42;
  int result = -1;
  ASSERT_EQ(rateLookup(system_, "GBP", "SP", "EUR", 20240315, &r, &result), 0);
  EXPECT_EQ(result, kRateOverflow);
  // An overflowing record is not copied out, so r.rate stays 42.
  EXPECT_EQ(r.rate, 42);
}

// The rate rules in words: each names the field and the value it refuses.
TEST(RateRulesTest, EachRuleNamesTheFieldAndTheValue) {
  struct Case {
    RateField field;
    int64_t value;
    const char* fault;  // "" where the value keeps the rule
  };
  // The cases cover the rule edges: rate 1 passes and 0 fails; operators 1 and 2 pass, neighbours
  // fail; spread 0 passes; negatives print with their sign.
  const Case cases[] = {
      {RateField::kRate, 1, ""},
      {RateField::kRate, kRateOne, ""},
      {RateField::kRate, 0, "RATE is 0.0000000; an exchange rate must be above 0"},
      {RateField::kRate, -15000000, "RATE is -1.5000000; an exchange rate must be above 0"},
      {RateField::kRate, -1, "RATE is -0.0000001; an exchange rate must be above 0"},
      {RateField::kOper, 1, ""},
      {RateField::kOper, 2, ""},
      {RateField::kOper, 0, "RATEOPER is 0; the rate operator must be 1 (multiply) or 2 (divide)"},
      {RateField::kOper, 3, "RATEOPER is 3; the rate operator must be 1 (multiply) or 2 (divide)"},
      {RateField::kOper, -1,
       "RATEOPER is -1; the rate operator must be 1 (multiply) or 2 (divide)"},
      {RateField::kSpread, 0, ""},
      {RateField::kSpread, 500000, ""},
      {RateField::kSpread, -100000, "SPREAD is -0.0100000; a spread must be 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(rateFieldFault(c.field, c.value), c.fault);
  }
  // A record answers its first broken rule with its key and table.
  RateRecord r{"USD", "SP", "CAD", 20251231, 0, 3, -1};
  EXPECT_EQ(rateRecordFault(r),
            "the exchange rate CAD to USD, rate type SP, dated 2025-12-31 (table CSCRR) has RATE "
            "0.0000000; an exchange rate must be above 0");
  // Mending each field in turn exposes the next rule in table order.
  r.rate = kRateOne;
  EXPECT_EQ(rateRecordFault(r),
            "the exchange rate CAD to USD, rate type SP, dated 2025-12-31 (table CSCRR) has "
            "RATEOPER 3; the rate operator must be 1 (multiply) or 2 (divide)");
  r.oper = 2;
  EXPECT_EQ(rateRecordFault(r),
            "the exchange rate CAD to USD, rate type SP, dated 2025-12-31 (table CSCRR) has "
            "SPREAD -0.0000001; a spread must be 0 or more");
  r.spread = 0;
  EXPECT_EQ(rateRecordFault(r), "");
}

// Every rate the samples store keeps the rate rules: each is found on its
// own date as it was written.
TEST_F(ServicesTest, EverySampleRateKeepsTheRules) {
  const auto all = samples::rates({"USD", "CAD", "EUR"}, 2023, 4);
  ASSERT_FALSE(all.empty());
  for (const samples::Rate& s : all) {
    RateRecord r;
    int result = -1;
    ASSERT_EQ(rateLookup(system_, s.home, s.type, s.source, s.date, &r, &result), 0);
    // On failure the message also shows the fault text, so a broken sample rate names its rule.
    ASSERT_EQ(result, kRateFound) << s.home << s.type << s.source << s.date << " "
                                  << rateLookupFault(r, result, s.date);
    EXPECT_EQ(r.date, s.date);
    EXPECT_EQ(r.rate, s.rate);
    EXPECT_EQ(r.oper, s.oper);
  }
}

// A stored rate that breaks a rule, or whose value is no number, is no
// rate: the lookup says so, the changer takes no rate and converts
// nothing (a rate of 0 that divides stopped the process before).
TEST_F(ServicesTest, StoredRatesThatBreakARuleAreNoRate) {
  struct Case {
    const char* rate;  // SQL values as stored
    const char* oper;
    const char* spread;
    int result;
    const char* fault;  // rateLookupFault on 2024-03-15
  };
  const char* key = "the exchange rate JPY to GBP, rate type SP, ";
  // Each case stores one GBP/JPY record dated 2024-01-01 and looks it up on 2024-03-15. Rule
  // breaks give kRateBroken with the record's date. Text values, and operator 70000, give
  // kRateOverflow with the asked date.
  const Case cases[] = {
      {"0", "2", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATE 0.0000000; "},
      {"0", "1", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATE 0.0000000; "},
      {"-15000000", "1", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATE -1.5000000; "},
      {"15000000", "3", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATEOPER 3; "},
      {"15000000", "0", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATEOPER 0; "},
      {"15000000", "-1", "0", kRateBroken, "dated 2024-01-01 (table CSCRR) has RATEOPER -1; "},
      {"15000000", "1", "-5", kRateBroken,
       "dated 2024-01-01 (table CSCRR) has SPREAD -0.0000005; "},
      {"'abc'", "1", "0", kRateOverflow, "in effect on 2024-03-15 (table CSCRR) holds a RATE, "},
      {"15000000", "'x'", "0", kRateOverflow,
       "in effect on 2024-03-15 (table CSCRR) holds a RATE, "},
      {"15000000", "70000", "0", kRateOverflow,
       "in effect on 2024-03-15 (table CSCRR) holds a RATE, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + c.oper + " " + c.spread);
    // Deleting before each insert leaves exactly one GBP/JPY record per case.
    ASSERT_EQ(sqlExecute(system_, "DELETE FROM CSCRR WHERE HOMECUR = 'GBP' AND SOURCECUR = 'JPY'"),
              0);
    const std::string insert =
        std::string(
            "INSERT INTO CSCRR (HOMECUR, RATETYPE, SOURCECUR, RATEDATE, AUDTDATE, "
            "AUDTTIME, AUDTUSER, AUDTORG, RATE, RATEOPER, SPREAD) VALUES ('GBP', 'SP', "
            "'JPY', 20240101, 20240101, 0, 'ADMIN', 'KLVSYS', ") +
        c.rate + ", " + c.oper + ", " + c.spread + ")";
    ASSERT_EQ(sqlExecute(system_, insert.c_str()), 0);
    RateRecord r;
    int result = -1;
    // The call itself succeeds; the bad record shows only in result.
    ASSERT_EQ(rateLookup(system_, "GBP", "SP", "JPY", 20240315, &r, &result), 0);
    EXPECT_EQ(result, c.result);

    MoneyChanger* mc = nullptr;
    // Creating the changer succeeds even when its rate is bad; the failure surfaces at lookup.
    ASSERT_EQ(curMoneychangeCreate(system_, "JPY", "GBP", 20240315, &mc), 0);
    RateRecord found;
    ASSERT_EQ(curMoneychangeLookupRate(mc, "SP", &found, &result), 0);
    EXPECT_EQ(result, c.result);
    // rfind(prefix, 0) == 0 checks only the start of the message, so the rule text after the
    // fragment is not compared.
    EXPECT_EQ(rateLookupFault(found, result, 20240315).rfind(std::string(key) + c.fault, 0), 0u)
        << rateLookupFault(found, result, 20240315);
    // The two-argument form answers a broken or unreadable rate with DB_NOT_FOUND, as if no rate
    // were stored.
    EXPECT_EQ(curMoneychangeLookupRate(mc, "SP"), DB_NOT_FOUND);
    unsigned char in[10], out[10];
    ASSERT_EQ(decFromText(in, 10, 3, "1000"), 0);
    // With no usable rate, conversion fails rather than using a zero rate.
    EXPECT_EQ(curMoneychangeComputeHome(mc, in, out), DB_NOT_FOUND);
    curMoneychangeFree(mc);
  }
  // Leaves no GBP/JPY record for later tests.
  ASSERT_EQ(sqlExecute(system_, "DELETE FROM CSCRR WHERE HOMECUR = 'GBP' AND SOURCECUR = 'JPY'"),
            0);
}

// Conversions at a composite rate, rounded half away from zero to the
// target's decimals.
TEST_F(ServicesTest, MoneyChanger) {
  struct Case {
    const char* source;
    const char* target;
    const char* rate;
    int16_t oper;
    const char* in;
    const char* out;
  };
  // Worked: 150 x 0.6667 = 100.005, which rounds half away from zero to 100.01, and -150 gives
  // -100.01. 100 / 1.5 = 66.666... becomes 66.67. For JPY (0 decimals), 10.333 x 1.5 = 15.4995
  // becomes 15 and 10.334 x 1.5 = 15.501 becomes 16. USD to USD: 12.345 becomes 12.35.
  const Case cases[] = {
      {"CAD", "EUR", "0.6667", 1, "150.000", "100.010"},
      {"CAD", "EUR", "0.6667", 1, "-150.000", "-100.010"},
      {"USD", "CAD", "1.5", 2, "100.000", "66.670"},
      {"USD", "JPY", "1.5", 1, "10.333", "15.000"},
      {"USD", "JPY", "1.5", 1, "10.334", "16.000"},
      {"USD", "USD", "1", 1, "12.345", "12.350"},
  };
  for (const Case& c : cases) {
    MoneyChanger* mc = nullptr;
    ASSERT_EQ(curMoneychangeCreate(system_, c.source, c.target, 20240131, &mc), 0);
    unsigned char rate[8];
    ASSERT_EQ(decFromText(rate, 8, 7, c.rate), 0);
    // The composite rate is set by hand, so no stored rate is consulted.
    ASSERT_EQ(curMoneychangeSetCompositeRate(mc, rate, c.oper), 0);
    unsigned char in[10], out[10];
    ASSERT_EQ(decFromText(in, 10, 3, c.in), 0);
    ASSERT_EQ(curMoneychangeComputeHome(mc, in, out), 0);
    EXPECT_EQ(decToText(out, 10, 3), c.out) << c.in << " " << c.source << "->" << c.target;
    curMoneychangeFree(mc);
  }
}

TEST_F(ServicesTest, MoneyChangerRates) {
  MoneyChanger* mc = nullptr;
  ASSERT_EQ(curMoneychangeCreate(system_, "USD", "USD", 20240131, &mc), 0);
  unsigned char in[10], out[10];
  ASSERT_EQ(decFromText(in, 10, 3, "7.125"), 0);
  // A same-currency changer converts with no lookup: 7.125 rounds to 7.13.
  ASSERT_EQ(curMoneychangeComputeHome(mc, in, out), 0);  // rate 1 from the start
  EXPECT_EQ(decToText(out, 10, 3), "7.130");
  curMoneychangeFree(mc);

  ASSERT_EQ(curMoneychangeCreate(system_, "JPY", "CAD", 20240131, &mc), 0);
  // With no rate found or set, the conversion fails.
  EXPECT_EQ(curMoneychangeComputeHome(mc, in, out), DB_NOT_FOUND);
  EXPECT_EQ(curMoneychangeLookupRate(mc, "SP"), DB_NOT_FOUND);  // CAD has no JPY rate
  unsigned char zero[8] = {0, 0, 0, 0, 0, 0, 0, 0x0C};
  // A zero composite rate is refused.
  EXPECT_EQ(curMoneychangeSetCompositeRate(mc, zero, 1), HOST_BAD_ARGUMENT);
  curMoneychangeFree(mc);

  ASSERT_EQ(curMoneychangeCreate(system_, "USD", "CAD", 20240131, &mc), 0);
  // A successful lookup sets the changer's rate. The same rate is then read separately through
  // rateLookup to derive the expected amount.
  ASSERT_EQ(curMoneychangeLookupRate(mc, "SP"), 0);
  RateRecord r;
  int result = -1;
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20240131, &r, &result), 0);
  ASSERT_EQ(decFromText(in, 10, 3, "1000"), 0);
  ASSERT_EQ(curMoneychangeComputeHome(mc, in, out), 0);
  int64_t home = 0;
  ASSERT_EQ(decToScaled64(out, 10, &home), 0);
  // 1000 at the looked-up rate, to cents.
  const int64_t expected = r.oper == 1 ? (1000LL * r.rate + 50000) / 100000 * 10
                                       : (1000LL * 1000000000LL * 2 / r.rate + 1) / 2 * 10;
  EXPECT_EQ(home, expected);
  curMoneychangeFree(mc);

  MoneyChanger* none = nullptr;
  // An unknown target currency fails creation and leaves the pointer null.
  EXPECT_EQ(curMoneychangeCreate(system_, "USD", "XXX", 20240131, &none), DB_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace host
