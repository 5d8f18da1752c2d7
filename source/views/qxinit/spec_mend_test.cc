// Activating an active company again mends the predefined report
// specifications where they still hold what an earlier activation wrote:
// the margin reset's values in BSCYPY and BSYTDPT give way to the
// new-record left and right margins, and a blank currency and rate type
// (written before the company had a profile) to the profile's; the
// accounts' categories come in step with their groups. Everything else is
// left as it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/decimal.h"
#include "host/runtime.h"
#include "init_testing.h"
#include "init_view.h"

namespace qxinit::testing {
namespace {

int16_t MendIdentify(host::RotoRequest* r, int32_t size) {
  return tmpl::templateIdentify(kView, r, size);
}
int16_t MendRoto(host::RotoRequest* r, int32_t size) { return tmpl::templateRoto(kView, r, size); }

class SpecMendTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxinit_spec_mend", ProductViews(), {}, {"SAMINC"});
    if (status_ == 0)
      status_ = host::registerStaticView(host::viewIdFromText(kViewId), MendIdentify, MendRoto);
  }
  static void TearDownTestSuite() {
    host::unregisterStaticView(host::viewIdFromText(kViewId));
    SampleInstallTest::TearDownTestSuite();
  }

  host::Status Activate() {
    const View v = Open("QX0100", links_[0]);
    const int16_t operation = kOpActivate;
    const host::Status s =
        host::viewPut(v.rvh, v.view, kOperation, &operation, sizeof operation, true);
    return s != 0 ? s : host::viewProcess(v.rvh, v.view);
  }

  // The four margins and the switch of specification `id`, as stored.
  static std::string Margins(const std::string& id) {
    return SqlValue(
        "SELECT SWMARGINS || ' ' || MGNLEFT || ' ' || MGNRIGHT || ' ' || MGNTOP || ' ' || "
        "MGNBOTTOM FROM QXREPT WHERE REPTDEFID = '" +
        id + "'");
  }
  static void SetMargins(const std::string& id, const std::string& margins) {
    int sw = 0;
    long l = 0, r = 0, t = 0, b = 0;
    ASSERT_EQ(std::sscanf(margins.c_str(), "%d %ld %ld %ld %ld", &sw, &l, &r, &t, &b), 5);
    SqlValue("UPDATE QXREPT SET SWMARGINS = " + std::to_string(sw) +
             ", MGNLEFT = " + std::to_string(l) + ", MGNRIGHT = " + std::to_string(r) +
             ", MGNTOP = " + std::to_string(t) + ", MGNBOTTOM = " + std::to_string(b) +
             " WHERE REPTDEFID = '" + id + "'");
    ASSERT_EQ(Margins(id), margins);
  }

  // The left margin a new report specification starts with under the
  // options' unit `units` (1 inches, 2 centimetres), in thousandths.
  std::string NewRecordLeftMargin(int units) {
    SqlValue("UPDATE QXOPT SET UNITS = " + std::to_string(units));
    const View v = Open("QX0190", links_[0]);
    EXPECT_EQ(host::viewInit(v.rvh, v.view), 0);
    unsigned char packed[10] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, 20, packed, sizeof packed), 0);  // MGNLEFT
    int64_t left = 0;
    EXPECT_EQ(host::decToScaled64(packed, sizeof packed, &left), 0);
    SqlValue("UPDATE QXOPT SET UNITS = 1");
    return std::to_string(left);
  }
};

TEST_F(SpecMendTest, TheBalanceSheetsGetTheirSideMarginsBackWhereTheResetWroteThem) {
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  const std::string inches = NewRecordLeftMargin(1), cm = NewRecordLeftMargin(2);
  ASSERT_NE(inches, cm);
  struct Case {
    const char* what;
    const char* stored;  // SWMARGINS and the four margins before the upgrade
    std::string after;   // after it
  } const cases[] = {
      {"the reset in inches", "1 350 350 750 500", "1 " + inches + " " + inches + " 750 500"},
      {"the reset in centimetres", "1 1000 1000 2000 1250", "1 " + cm + " " + cm + " 2000 1250"},
      {"a bottom margin of the user's", "1 350 350 750 600", "1 350 350 750 600"},
      {"the switch off", "0 350 350 750 500", "0 350 350 750 500"},
      {"the mended margins", "1 750 750 750 500", "1 750 750 750 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* id : {"BSCYPY", "BSYTDPT", "ISCYPY"}) SetMargins(id, c.stored);
    ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_TRUE(Errors(TakeMessages()).empty());
    EXPECT_EQ(Margins("BSCYPY"), c.after);
    EXPECT_EQ(Margins("BSYTDPT"), c.after);
    // Only the two balance sheets are mended.
    EXPECT_EQ(Margins("ISCYPY"), c.stored);
  }
}

TEST_F(SpecMendTest, BlankCurrenciesAndRateTypesTakeTheProfilesOnes) {
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  const std::string home = SqlValue("SELECT HOMECUR FROM CSCOM");
  const std::string rateType = SqlValue("SELECT RATETYPE FROM CSCOM");
  ASSERT_FALSE(home.empty());
  ASSERT_FALSE(rateType.empty());
  const auto stored = [](const std::string& id) {
    return SqlValue("SELECT CURNCODE || '/' || RATETYPE FROM QXREPT WHERE REPTDEFID = '" + id +
                    "'");
  };
  const auto store = [&](const std::string& id, const std::string& currency,
                         const std::string& rate) {
    SqlValue("UPDATE QXREPT SET CURNCODE = '" + currency + "', RATETYPE = '" + rate +
             "' WHERE REPTDEFID = '" + id + "'");
    ASSERT_EQ(stored(id), currency + "/" + rate);
  };
  struct Case {
    const char* id;
    const char* currency;  // stored before the activation
    const char* rate;
    std::string after;
  } const cases[] = {
      {"BSCYPY", "", "", home + "/" + rateType},  // as written without a profile
      {"ISCYPY", "", "XX", home + "/XX"},         // a rate type of its own stays
      {"SCF", "CAD", "", "CAD/"},                 // a currency of its own: left alone
      {"ISP12G", "EUR", "YY", "EUR/YY"},
  };
  for (const Case& c : cases) store(c.id, c.currency, c.rate);
  // Without a profile there is nothing to take: every record stays.
  const std::string profile = SqlValue("SELECT ORGID FROM CSCOM");
  SqlValue("UPDATE CSCOM SET ORGID = 'NOSUCH'");
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  for (const Case& c : cases) EXPECT_EQ(stored(c.id), std::string(c.currency) + "/" + c.rate);
  SqlValue("UPDATE CSCOM SET ORGID = '" + profile + "'");
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(stored(c.id), c.after);
  }
}

TEST_F(SpecMendTest, TheAccountsCategoriesComeInStepWithTheirGroups) {
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  const std::string account = SqlValue(
      "SELECT A.ACCTID FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
      "WHERE A.ACTIVESW = 1 AND G.GRPCOD > 0 ORDER BY A.ACCTID LIMIT 1");
  ASSERT_FALSE(account.empty());
  const std::string category = SqlValue(
      "SELECT G.GRPCOD FROM GLAMF A JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD "
      "WHERE A.ACCTID = '" +
      account + "'");
  const auto stored = [&] {
    return SqlValue("SELECT GRPCAT FROM QXAMF WHERE ACCTID = '" + account + "'");
  };
  SqlValue("UPDATE QXAMF SET GRPCAT = 0 WHERE ACCTID = '" + account + "'");
  ASSERT_EQ(stored(), "0");
  ASSERT_EQ(Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(stored(), category);
}

}  // namespace
}  // namespace qxinit::testing
