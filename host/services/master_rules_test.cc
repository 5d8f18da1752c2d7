// The master rules: each fault in words, and the filters that narrow the
// walks of accounts and fiscal sets selecting exactly what the rules can
// refuse, on the sample installation.
#include "host/master_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/session.h"
#include "host/table.h"
#include "host/tables/gl_tables.h"
#include "samples/generator.h"
#include "table_reader.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(MasterRules, EachRuleNamesTheFieldAndTheValue) {
  struct Case {
    std::string fault, expected;  // expected "" where the value keeps the rule
  };
  const Case cases[] = {
      {segmentLengthFault(0), "SEGLENGTH is 0; a segment takes 1 to 15 characters"},
      {segmentLengthFault(-1), "SEGLENGTH is -1; a segment takes 1 to 15 characters"},
      {segmentLengthFault(16), "SEGLENGTH is 16; a segment takes 1 to 15 characters"},
      {segmentLengthFault(1), ""},
      {segmentLengthFault(15), ""},
      {companyPeriodsFault(0), "PERDFSC is 0; a company has 12 or 13 fiscal periods a year"},
      {companyPeriodsFault(11), "PERDFSC is 11; a company has 12 or 13 fiscal periods a year"},
      {companyPeriodsFault(14), "PERDFSC is 14; a company has 12 or 13 fiscal periods a year"},
      {companyPeriodsFault(12), ""},
      {companyPeriodsFault(13), ""},
      {currencyRecordFault("CAD", 4),
       "Table CSCCD, record CAD: DECIMALS is 4; a currency has 0 to 3 decimals"},
      {currencyRecordFault("USD ", -1),
       "Table CSCCD, record USD: DECIMALS is -1; a currency has 0 to 3 decimals"},
      {currencyRecordFault("CAD", 3), ""},
      {segmentValueFault("000001", "12345", 4, "ACSEGVAL01"),
       "ACSEGVAL01 is \"12345\"; a value of segment 000001 takes at most 4 characters"},
      {segmentValueFault("000001", "1234   ", 4, "ACSEGVAL01"), ""},
      {companyLineFault("CONAME", "Sample Inc."), ""},
      {companyLineFault("CONAME", "Sample\nInc.   "),
       "CONAME \"Sample\\x0AInc.\" holds a line break; each text of the company profile is one "
       "line"},
      {companyLineFault("ADDR01", "1 Main St.\r"),
       "ADDR01 \"1 Main St.\\x0D\" holds a line break; each text of the company profile is one "
       "line"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fault, c.expected);
  // The profile's texts of one line: its name and address, not its codes.
  const std::vector<std::string>& lines = companyLineFields();
  for (const char* field : {"CONAME", "ADDR01", "ADDR04", "CITY", "LEGALNAME", "EMAILADDR"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), field), lines.end()) << field;
  for (const char* field : {"ORGID", "HOMECUR", "RATETYPE", "PERDFSC", "AUDTUSER"})
    EXPECT_EQ(std::find(lines.begin(), lines.end(), field), lines.end()) << field;
}

class MasterRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_masters_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    status_ = dbCreateDirectory(dir_->string(), why_);
    session_ = sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = lnkSystem(session_, &system_);
    if (status_ == 0) status_ = lnkOpen(session_, "SAMINC", false, &inc_);
  }
  static void TearDownTestSuite() {
    lnkCloseSession(session_);
    sessionClose(session_);
    fs::remove_all(*dir_);
    delete dir_;
    delete why_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << *why_; }

  void Sql(const std::string& sql) { ASSERT_EQ(sqlExecute(inc_, sql.c_str()), 0) << sql; }

  // How many records of `t` on SAMINC `filter` and `more` select together.
  uint32_t Count(const tables::TableLayout& t, const std::string& filter, const std::string& more) {
    TableHandle h = 0;
    EXPECT_EQ(tblOpen(inc_, &t.spec(), 0, &h), 0);
    uint32_t n = 0;
    const std::string both = "(" + filter + ") AND " + more;
    EXPECT_EQ(tblFilterCount(inc_, h, both.c_str(), &n), 0) << both;
    tblClose(inc_, h);
    return n;
  }

  static fs::path* dir_;
  static std::string* why_;
  static Status status_;
  static SessionId session_;
  static LinkId system_, inc_;
};

fs::path* MasterRulesTest::dir_ = nullptr;
std::string* MasterRulesTest::why_ = nullptr;
Status MasterRulesTest::status_ = 0;
SessionId MasterRulesTest::session_ = 0;
LinkId MasterRulesTest::system_ = 0;
LinkId MasterRulesTest::inc_ = 0;

// For each value stored as an account's value of segment 2, the account
// filter selects the account exactly when the rule refuses the value as
// the account view holds it (the field's 15 characters).
TEST_F(MasterRulesTest, TheAccountFilterSelectsWhatTheRuleRefuses) {
  int length = 0;
  ASSERT_EQ(segmentLength(inc_, "000002", &length), 0);
  ASSERT_LT(length, kMaxSegmentLength);
  const std::string fit(static_cast<size_t>(length), '7');
  const std::string values[] = {
      "",
      fit.substr(1),
      fit,
      fit + "7",
      fit + "   ",
      " " + fit,
      fit.substr(1) + " 7",
      "7 7 7 7",
      fit + std::string(80, '0'),
  };
  std::string filter;
  bool walk = false;
  ASSERT_EQ(accountSegmentFilter(inc_, &filter, &walk), 0);
  ASSERT_TRUE(walk);
  for (const std::string& value : values) {
    SCOPED_TRACE("\"" + value + "\"");
    Sql("UPDATE GLAMF SET ACSEGVAL02 = '" + value + "' WHERE ACCTID = '1000'");
    const std::string held = value.substr(0, tables::kSegmentValueSize);
    std::string fault;
    ASSERT_EQ(segmentValueCheck(inc_, "000002", held, "ACSEGVAL02", &fault), 0);
    EXPECT_EQ(Count(tables::glAccounts(), filter, "ACCTID = \"1000\""), fault.empty() ? 0u : 1u)
        << fault;
  }
  Sql("UPDATE GLAMF SET ACSEGVAL02 = '' WHERE ACCTID = '1000'");
  EXPECT_EQ(Count(tables::glAccounts(), filter, "ACCTID <> \"\""), 0u);

  // A segment whose length breaks its own rule holds no value to it: it
  // gives no condition, and the rule finds nothing either.
  Sql("UPDATE GLSEG SET SEGLENGTH = 0 WHERE IDSEG = '000002'");
  ASSERT_EQ(accountSegmentFilter(inc_, &filter, &walk), 0);
  EXPECT_EQ(filter.find("ACSEGVAL02"), std::string::npos) << filter;
  std::string fault;
  ASSERT_EQ(segmentValueCheck(inc_, "000002", "12345", "ACSEGVAL02", &fault), 0);
  EXPECT_EQ(fault, "");
  Sql("UPDATE GLSEG SET SEGLENGTH = " + std::to_string(length) + " WHERE IDSEG = '000002'");
}

// The fiscal-set filter selects one set of each currency the sets are kept
// in, the first in key order, however many sets hold it.
TEST_F(MasterRulesTest, TheFiscalSetFilterSelectsTheFirstSetOfEachCurrency) {
  std::string filter;
  bool walk = false;
  ASSERT_EQ(fiscalSetCurrencyFilter(inc_, &filter, &walk), 0);
  ASSERT_TRUE(walk);
  EXPECT_EQ(Count(tables::glFiscalSets(), filter, "FSCSCURN <> \"\""), 1u) << filter;

  Sql("UPDATE GLAFS SET FSCSCURN = 'ZZZ' WHERE FSCSYR = '2024'");
  Sql("UPDATE GLAFS SET FSCSCURN = 'YYY' WHERE FSCSYR = '2025' AND FSCSDSG = 'A'");
  ASSERT_EQ(fiscalSetCurrencyFilter(inc_, &filter, &walk), 0);
  for (const char* cur : {"USD", "YYY", "ZZZ"}) {
    SCOPED_TRACE(cur);
    EXPECT_EQ(Count(tables::glFiscalSets(), filter, std::string("FSCSCURN = \"") + cur + "\""), 1u);
  }
  EXPECT_EQ(Count(tables::glFiscalSets(), filter, "FSCSCURN <> \"\""), 3u);
  // Each is the first of its currency in key order.
  for (const char* cur : {"USD", "YYY", "ZZZ"}) {
    SCOPED_TRACE(cur);
    services::TableReader r(inc_, tables::glFiscalSets());
    const std::string only = std::string("FSCSCURN = \"") + cur + "\"";
    ASSERT_EQ(tblBrowse(inc_, r.handle(), 0, r.rec(), r.size(), 0, 0, only.c_str()), 0);
    std::string first = only;
    for (const char* f : {"ACCTID", "FSCSYR", "FSCSDSG", "FSCSCURTYP"})
      first += std::string(" AND ") + f + " = \"" + r.text(f) + "\"";
    EXPECT_EQ(Count(tables::glFiscalSets(), filter, first), 1u) << first;
  }
  Sql("UPDATE GLAFS SET FSCSCURN = 'USD'");

  Sql("CREATE TABLE KEEP AS SELECT * FROM GLAFS");
  Sql("DELETE FROM GLAFS");
  ASSERT_EQ(fiscalSetCurrencyFilter(inc_, &filter, &walk), 0);
  EXPECT_FALSE(walk);
  Sql("INSERT INTO GLAFS SELECT * FROM KEEP");
  Sql("DROP TABLE KEEP");
}

}  // namespace
}  // namespace host
