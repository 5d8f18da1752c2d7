// Company information, fiscal calendar, currency and money-changer
// services on the sample installation.
#include <gtest/gtest.h>
#include <unistd.h>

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

class ServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_services_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    status_ = dbCreateDirectory(dir_->string(), why_);
    session_ = sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = lnkSystem(session_, &system_);
    for (const char* org : {"SAMINC", "SAMEUR"}) {
      LinkId l = 0;
      if (status_ == 0) status_ = lnkOpen(session_, org, false, &l);
      (std::string(org) == "SAMINC" ? inc_ : eur_) = l;
    }
  }
  static void TearDownTestSuite() {
    lnkCloseSession(session_);
    sessionClose(session_);
    fs::remove_all(*dir_);
    delete dir_;
    delete why_;
  }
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
  const auto all = samples::rates({"USD", "CAD", "EUR"}, 2023, 4);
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
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20240130, &r, &result), 0);
  ASSERT_EQ(result, kRateFound);
  EXPECT_EQ(r.date, 20231231);
  EXPECT_EQ(r.rate, stored("CAD", "SP", "USD", 20231231));

  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "CAD", 20240130, &r, &result), 0);
  EXPECT_EQ(result, kRateFound);
  EXPECT_EQ(r.rate, kRateOne);
  EXPECT_EQ(r.oper, 1);

  RateRecord untouched;
  untouched.rate = 42;
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "JPY", 20240130, &untouched, &result), 0);
  EXPECT_EQ(result, kRateNone);
  EXPECT_EQ(untouched.rate, 42);
  ASSERT_EQ(rateLookup(system_, "CAD", "SP", "USD", 20220101, &untouched, &result), 0);
  EXPECT_EQ(result, kRateNone);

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
  EXPECT_EQ(r.rate, 42);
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
  ASSERT_EQ(curMoneychangeComputeHome(mc, in, out), 0);  // rate 1 from the start
  EXPECT_EQ(decToText(out, 10, 3), "7.130");
  curMoneychangeFree(mc);

  ASSERT_EQ(curMoneychangeCreate(system_, "JPY", "CAD", 20240131, &mc), 0);
  EXPECT_EQ(curMoneychangeComputeHome(mc, in, out), DB_NOT_FOUND);
  EXPECT_EQ(curMoneychangeLookupRate(mc, "SP"), DB_NOT_FOUND);  // CAD has no JPY rate
  unsigned char zero[8] = {0, 0, 0, 0, 0, 0, 0, 0x0C};
  EXPECT_EQ(curMoneychangeSetCompositeRate(mc, zero, 1), HOST_BAD_ARGUMENT);
  curMoneychangeFree(mc);

  ASSERT_EQ(curMoneychangeCreate(system_, "USD", "CAD", 20240131, &mc), 0);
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
  EXPECT_EQ(curMoneychangeCreate(system_, "USD", "XXX", 20240131, &none), DB_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace host
