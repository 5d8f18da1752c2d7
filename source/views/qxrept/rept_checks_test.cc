// The field checks of QX0190 through the runtime on the sample companies:
// the rate type rule over company, report currency and rate type; the
// lookups of row sets, column sets and data definitions; the currency; the
// report layout file; and the predefined specifications passing them all.
#include "rept_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "predefined_specs.h"
#include "rept_sample_testing.h"

namespace qxrept::testing {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

// The rate type check's texts, compared word for word with what a put posts.
constexpr char kRateTypeBlank[] = "Invalid input. Rate Type cannot be blank.";
// Text for a rate type that is missing from CS0004; for example, "Q" yields "Invalid input. Rate
// type Q is not defined in Common Services...".
std::string RateTypeUndefined(const std::string& type) {
  return "Invalid input. Rate type " + type +
         " is not defined in Common Services. Select a different rate type or add the one you "
         "want to use in the Common Services Currency Rate Types Window.";
}
// Text for a rate type that exists but has no currency table for the company's home currency; for
// example, SAMINC with NT yields "Currency USD and Rate Type NT".
std::string NoCurrencyTable(const std::string& home, const std::string& type) {
  return "Invalid input. No currency table exists in Common Services for Currency " + home +
         " and Rate Type " + type + ".";
}

// Adds helpers that write the records QX0190's checks read: the system rate types, the company
// profile's multicurrency switch, and inactive lookup records.
class ReptChecksTest : public ReptSampleTest {
 protected:
  // Opens a host view on the system database.
  View OpenSystem(const char* id) {
    host::LinkId system = 0;
    EXPECT_EQ(host::lnkSystem(session_, &system), 0);
    return Open(id, system);
  }

  // Sets the multicurrency switch of company c's profile (CS0001).
  void SetMulticurrency(int c, bool on) {
    // The profile is keyed by the company ID in field 1 (6 characters), so it is read before field
    // 17 is changed; viewUpdate stores the switch, and the rate type check then sees it.
    View profile = Open("CS0001", links_[c]);
    ASSERT_EQ(host::viewPut(profile.rvh, profile.view, 1, kCompanies[c], 6, false), 0);
    ASSERT_EQ(host::viewRead(profile.rvh, profile.view), 0);
    const int16_t value = on ? 1 : 0;
    ASSERT_EQ(host::viewPut(profile.rvh, profile.view, 17, &value, sizeof value, false), 0);
    ASSERT_EQ(host::viewUpdate(profile.rvh, profile.view), 0);
  }

  // Inserts an inactive record `code` into the header view `id` (field 1
  // the code, 2 the description, 3 the active switch).
  void InsertInactive(const char* id, const std::string& code) {
    View v = Open(id);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    // Fields 1 and 2 both take the code, padded with spaces to the width viewType reports in
    // type[1].
    for (int32_t n : {1, 2}) {
      uint16_t type[4] = {};
      ASSERT_EQ(host::viewType(v.rvh, v.view, n, type), 0);
      std::string text = code;
      text.resize(type[1], ' ');
      ASSERT_EQ(host::viewPut(v.rvh, v.view, n, text.data(), type[1], true), 0) << id;
    }
    // An active switch of 0 makes the record exist but inactive, so a lookup of it gets "is
    // inactive", not "does not exist".
    const int16_t inactive = 0;
    ASSERT_EQ(host::viewPut(v.rvh, v.view, 3, &inactive, sizeof inactive, true), 0) << id;
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << id << ::testing::PrintToString(Messages());
  }
};

TEST_F(ReptChecksTest, RateTypeMatrix) {
  // A rate type of Common Services without any currency table.
  View types = OpenSystem("CS0004");
  // Only field 1 is put, and no currency table is added for NT; it therefore passes the "not
  // defined" test and fails on the missing table.
  ASSERT_EQ(host::viewInit(types.rvh, types.view), 0);
  ASSERT_EQ(host::viewPut(types.rvh, types.view, 1, "NT", 2, false), 0);
  ASSERT_EQ(host::viewInsert(types.rvh, types.view), 0);

  struct Case {
    int company;  // 0 SAMINC (USD), 1 SAMLTD (CAD)
    bool multicurrency;
    const char* currency;
    const char* rateType;
    // An empty message means the value must be accepted.
    std::string message;  // empty: valid
  };
  const Case cases[] = {
      // A company that keeps one currency translates nothing.
      {0, false, "USD", "", ""},
      {0, false, "CAD", "", ""},
      {0, false, "CAD", "XX", ""},
      {1, false, "USD", "NT", ""},
      // Reports in the home currency need no rate type.
      {0, true, "USD", "", ""},
      {0, true, "USD", "XX", ""},
      {1, true, "CAD", "", ""},
      // Reports in another currency need a usable one.
      {0, true, "CAD", "", kRateTypeBlank},
      {0, true, "CAD", "XX", RateTypeUndefined("XX")},
      {0, true, "CAD", "NT", NoCurrencyTable("USD", "NT")},
      {0, true, "CAD", "SP", ""},
      {0, true, "EUR", "AV", ""},
      {1, true, "USD", "", kRateTypeBlank},
      {1, true, "USD", "Q", RateTypeUndefined("Q")},
      {1, true, "USD", "NT", NoCurrencyTable("CAD", "NT")},
      {1, true, "USD", "AV", ""},
  };
  // There is one QX0190 instance per company, so each case puts through that company's link.
  View specs[2] = {Open("QX0190", links_[0]), Open("QX0190", links_[1])};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kCompanies[c.company]) + (c.multicurrency ? " multi " : " single ") +
                 c.currency + " '" + c.rateType + "'");
    // The switch is stored before the instance is initialised, so the check sees the case's
    // setting. For example, {0, true, "CAD", "NT"}: SAMINC is multicurrency, CAD differs from its
    // home currency USD, and NT has no table, so NoCurrencyTable("USD", "NT") is expected.
    SetMulticurrency(c.company, c.multicurrency);
    const View& v = specs[c.company];
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    // CURNCODE goes in first because the rate type check reads it; the Messages() call that
    // follows drains whatever this put posted, so only the rate type's messages are compared.
    ASSERT_EQ(Put(v, Text("CURNCODE", c.currency)), 0) << ::testing::PrintToString(Messages());
    Messages();
    const host::Status s = Put(v, Text("RATETYPE", c.rateType));
    const std::vector<std::string> posted = Messages();
    // A valid case needs status 0, nothing posted, and the value kept; a refused one needs an
    // error status and exactly the one expected message.
    if (c.message.empty()) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(posted);
      EXPECT_TRUE(posted.empty()) << ::testing::PrintToString(posted);
      Expect(v, {Text("RATETYPE", c.rateType)});
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      EXPECT_EQ(posted, std::vector<std::string>{c.message});
    }
  }
  // The cases leave the switches in mixed states; both companies are set back to multicurrency for
  // the tests that follow.
  SetMulticurrency(0, true);
  SetMulticurrency(1, true);
}

TEST_F(ReptChecksTest, ChangingTheCurrencyChecksTheRateTypeAgain) {
  View v = Open("QX0190");
  NewSpec(v, "CURCHG");
  // A blank rate type is accepted while the report is in the home currency.
  ASSERT_EQ(Put(v, Text("RATETYPE", "")), 0);
  ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());

  // A foreign currency with the blank rate type kept is refused at update.
  ASSERT_EQ(Put(v, Text("CURNCODE", "CAD")), 0);
  // The CAD put itself succeeds. The put hook marks RATETYPE changed, so the update checks it
  // again against the new currency and refuses the blank.
  EXPECT_TRUE(host::isError(host::viewUpdate(v.rvh, v.view)));
  EXPECT_EQ(Messages(), std::vector<std::string>{kRateTypeBlank});
  ASSERT_EQ(Put(v, Text("RATETYPE", "SP")), 0);
  EXPECT_EQ(host::viewUpdate(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());

  // A fresh instance reads the stored record, showing that the update wrote both fields.
  View again = Open("QX0190");
  ASSERT_EQ(Put(again, Text("REPTDEFID", "CURCHG"), false), 0);
  ASSERT_EQ(host::viewRead(again.rvh, again.view), 0);
  Expect(again, {Text("CURNCODE", "CAD"), Text("RATETYPE", "SP")});
}

TEST_F(ReptChecksTest, LookupCurrencyAndLayoutFileChecks) {
  // Inactive records for the three lookup views give the "is inactive" cases.
  InsertInactive("QX0110", "OLDROWS");
  InsertInactive("QX0120", "OLDCOLS");
  InsertInactive("QX0130", "OLDDATA");
  struct Case {
    // These fields are put without verification first, so RPTFILE's check can see SWRPTFILE.
    std::vector<FieldValue> before;  // put first, unverified
    FieldValue put;
    std::string message;  // empty: valid
  };
  const Case cases[] = {
      {{}, Text("ROWSETID", "IS"), ""},
      {{}, Text("ROWSETID", ""), "Invalid input. Row Set Code cannot be blank."},
      {{}, Text("ROWSETID", "NOSUCH"), "Invalid input. Row Set Code NOSUCH does not exist."},
      {{}, Text("ROWSETID", "OLDROWS"), "Invalid input. Row Set Code OLDROWS is inactive."},
      {{}, Text("COLSETID", "Q4"), ""},
      {{}, Text("COLSETID", ""), "Invalid input. Column Set Code cannot be blank."},
      {{}, Text("COLSETID", "NOSUCH"), "Invalid input. Column Set Code NOSUCH does not exist."},
      {{}, Text("COLSETID", "OLDCOLS"), "Invalid input. Column Set Code OLDCOLS is inactive."},
      {{}, Text("DATASETID", ""), ""},
      {{}, Text("DATASETID", "CSG"), ""},
      {{}, Text("DATASETID", "NOSUCH"), "Invalid input. Data Set Code NOSUCH does not exist."},
      {{}, Text("DATASETID", "OLDDATA"), "Invalid input. Data Set Code OLDDATA is inactive."},
      {{}, Text("CURNCODE", "EUR"), ""},
      {{}, Text("CURNCODE", ""), "Invalid input. Currency Code cannot be blank."},
      {{}, Text("CURNCODE", "XYZ"), "Invalid input. Currency Code XYZ does not exist."},
      {{Num("SWRPTFILE", 0)}, Text("RPTFILE", ""), ""},
      {{Num("SWRPTFILE", 1)}, Text("RPTFILE", "layout.rpt"), ""},
      {{Num("SWRPTFILE", 1)},
       Text("RPTFILE", ""),
       "Invalid Input. Report File Name cannot be blank."},
  };
  View v = Open("QX0190");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put.field + " '" + c.put.text + "'");
    // NewSpec starts each case over, so no earlier case's values affect the check.
    NewSpec(v, "LOOKUP");
    for (const FieldValue& f : c.before) ASSERT_EQ(Put(v, f, false), 0);
    // Drains anything the setup puts posted.
    Messages();
    const host::Status s = Put(v, c.put);
    const std::vector<std::string> posted = Messages();
    if (c.message.empty()) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(posted);
      Expect(v, {c.put});
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      EXPECT_EQ(posted, std::vector<std::string>{c.message});
    }
  }
}

TEST_F(ReptChecksTest, ARefusedValueFailsTheInsert) {
  View v = Open("QX0190");
  NewSpec(v, "REFUSED");
  // A put without verification stores NOSUCH unchecked; the insert runs the check instead.
  ASSERT_EQ(Put(v, Text("COLSETID", "NOSUCH"), false), 0);
  EXPECT_TRUE(host::isError(host::viewInsert(v.rvh, v.view)));
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Invalid input. Column Set Code NOSUCH does not exist."});
  // Starting at -1 shows whether viewExists wrote a value; 0 means the refused insert left no
  // record.
  int32_t exists = -1;
  ASSERT_EQ(host::viewExists(v.rvh, v.view, &exists), 0);
  EXPECT_EQ(exists, 0);
}

// The predefined specifications name sets the other views created, in
// each sample company, and pass every check of the view.
TEST_F(ReptChecksTest, PredefinedSpecificationsPassTheChecks) {
  // Each predefined specification is read by its ID in each sample company, and viewVerify runs
  // every check of the view on it.
  for (int c = 0; c < 2; ++c) {
    View v = Open("QX0190", links_[c]);
    for (const PredefinedSpec& spec : PredefinedSpecs()) {
      SCOPED_TRACE(std::string(kCompanies[c]) + " " + spec.id);
      ASSERT_EQ(Put(v, Text("REPTDEFID", spec.id), false), 0);
      ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
      EXPECT_EQ(host::viewVerify(v.rvh, v.view), 0) << ::testing::PrintToString(Messages());
    }
  }
}

}  // namespace
}  // namespace qxrept::testing
