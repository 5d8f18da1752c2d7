// The selection criteria check of QX0111: the host filter engine's
// messages turned into the view's own, first on the host's real message
// texts, then through the runtime on the account view GL0110.
#include "row_selcrit.h"

#include <gtest/gtest.h>

#include <string>

#include "host/filter.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/status.h"
#include "row_checks.h"
#include "rowd_runtime_testing.h"
#include "rowd_view.h"

namespace qxrowd {
namespace {

const struct {
  host::Status status;  // what the host filter engine answers
  const char* text;     // a selection criteria text the engine refuses so
  const char* message;  // the view's message
} kRefusals[] = {
    {host::FILTER_BAD_CONSTANT, "ACCTID = \"1000",
     "Invalid Input. Selection criteria contains an invalid constant.\n"
     "Check that any string constants are correctly enclosed in double quotes."},
    {host::FILTER_BAD_PARENTHESES, "ACCTID = \"1\" AND ()",
     "Invalid Input. Selection criteria contains invalid parentheses."},
    {host::FILTER_BAD_OPERATOR, "ACCTID ~ \"1000\"",
     "Invalid Input. Selection criteria contains invalid operator."},
    {host::FILTER_UNBALANCED, "(ACCTID = \"1000\" OR ACCTID = \"2000\"",
     "Invalid Input. Selection criteria contains unbalanced parenthesis."},
    {host::FILTER_NO_FIELD, "NOSUCHFIELD = \"1000\"",
     "Invalid Input. Selection criteria field not found."},
    {host::FILTER_BAD_BOOLEAN, "ACCTID = \"1000\" AND",
     "Invalid Input. Selection criteria contains invalid boolean."},
};

// The host's own filter report for every refusal maps to the view's
// message; other reports and texts too short to hold a phrase map to none.
TEST(RowSelCrit, HostFilterReportsMapToTheViewsMessages) {
  const host::SessionId s = host::sessionOpen("TESTER", "SAMLTD");
  ASSERT_NE(s, 0u);
  for (const auto& r : kRefusals) {
    SCOPED_TRACE(r.text);
    host::msgClear(s);
    ASSERT_EQ(host::filterReportError(s, "GL", "Accounts", 0, r.status), r.status);
    ASSERT_EQ(host::msgCount(s), 1);
    host::Message m;
    ASSERT_TRUE(host::msgRead(s, 0, &m));
    const char* own = rowdSelCritMessage(m.text);
    ASSERT_NE(own, nullptr) << m.text;
    EXPECT_STREQ(own, r.message);
  }
  host::msgClear(s);
  host::msgPostDbError(s, "GL", "Accounts", host::kDbErrorKindFilter, 0, host::FILTER_NO_MATCH,
                       nullptr);
  host::msgPostDbError(s, "GL", "Accounts", host::kDbErrorKindDatabase, 0, host::DB_LOCKED,
                       nullptr);
  for (const host::Message& m : host::msgAll(s)) EXPECT_EQ(rowdSelCritMessage(m.text), nullptr);
  EXPECT_EQ(rowdSelCritMessage(""), nullptr);
  EXPECT_EQ(rowdSelCritMessage(std::string(40, ' ') + "Field"), nullptr);
  host::msgClear(s);
  host::sessionClose(s);
}

using SelCrit = testing::RowSetPair;

// Each refused text through the runtime: one message in the view's words,
// the put fails and the stored pieces keep what they had.
TEST_F(SelCrit, RefusedTextsPostTheViewsMessageAndChangeNothing) {
  NewSet("T");
  StartLine(1000, "100", kTypeFiscalRow);
  const std::string good = "ACCTID >= \"1000\" AND (ACCTID <= \"1999\" OR ACCTID LIKE \"4%\")";
  ASSERT_EQ(PutText(kSelCrit, good, true), 0) << Messages();
  EXPECT_EQ(GetText(SelCritPiece(1)).substr(0, good.size()), good);
  for (const auto& r : kRefusals) {
    SCOPED_TRACE(r.text);
    Messages();
    EXPECT_EQ(PutText(kSelCrit, r.text, true), host::VIEW_CHECK_FAILED);
    EXPECT_EQ(Messages(), r.message);
    EXPECT_EQ(GetText(SelCritPiece(1)).substr(0, good.size() + 1), good + " ");
  }
}

// A constant that does not fit its account field is refused in the view's
// words for an invalid constant, followed by the field and what it takes;
// the stored pieces keep what they had.
TEST_F(SelCrit, AConstantThatDoesNotFitItsFieldIsNamed) {
  const std::string invalid =
      "Invalid Input. Selection criteria contains an invalid constant.\n"
      "Check that any string constants are correctly enclosed in double quotes.\n";
  const std::string longId(46, '9');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"ACCTID = \"" + longId + "\"",
       invalid + "The constant \"" + longId.substr(0, 40) +
           "...\" does not fit field ACCTID, which takes at most 45 characters."},
      {"ACCTID >= \"1000\" AND ACCTGRPCOD <= \"ABCDEFGHIJKLM\"",
       invalid +
           "The constant \"ABCDEFGHIJKLM\" does not fit field ACCTGRPCOD, which takes at most 12"
           " characters."},
      {"ROLLUPSW = 40000",
       invalid + "The constant 40000 does not fit field ROLLUPSW, which takes a whole number from"
                 " -32768 to 32767."},
      {"CREATEDATE >= 20250230",
       invalid +
           "The constant 20250230 does not fit field CREATEDATE, which takes a date as YYYYMMDD"
           " (0 for none)."},
  };
  NewSet("T");
  StartLine(1000, "100", kTypeFiscalRow);
  const std::string good = "ACCTID = \"" + std::string(45, '9') + "    \"";
  ASSERT_EQ(PutText(kSelCrit, good, true), 0) << Messages();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Messages();
    EXPECT_EQ(PutText(kSelCrit, c.text, true), host::VIEW_CHECK_FAILED);
    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(GetText(SelCritPiece(1)).substr(0, good.size()), good);
  }
}

// The account filter built from the selections is checked with the row:
// a row that selects accounts by number is saved; messages posted before
// a refusal stay on the stack, in front of the view's message.
TEST_F(SelCrit, VerificationChecksTheBuiltFilterAndKeepsEarlierMessages) {
  NewSet("T");
  StartLine(1000, "100", kTypeFiscalRow);
  ASSERT_EQ(PutI16(SelectBy(1), 1), 0);
  ASSERT_EQ(PutText(SelectFr(1), "1000", false), 0);
  ASSERT_EQ(PutText(SelectTo(1), "1999", false), 0);
  std::string filter = GetText(kFilter);
  EXPECT_NE(filter.find("ACCTID"), std::string::npos) << filter;
  EXPECT_EQ(host::viewVerify(dRvh_, d_), 0) << Messages();
  ASSERT_EQ(host::viewInsert(dRvh_, d_), 0) << Messages();

  StartLine(2000, "110", kTypeFiscalRow);
  host::msgPostText(session_, 2, "an earlier warning");
  EXPECT_EQ(PutText(kSelCrit, "ACCTID = \"1\" AND", true), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Messages(),
            "an earlier warning|Invalid Input. Selection criteria contains invalid boolean.");
}

// An installation without the account view has nothing to check the
// text against: the row is kept, nothing is posted.
class SelCritWithoutAccounts : public testing::RowSetPair {
 protected:
  SelCritWithoutAccounts() { withHostViews_ = false; }
};

TEST_F(SelCritWithoutAccounts, TextsAreNotCheckedWhereNoAccountViewIsInstalled) {
  NewSet("T");
  StartLine(1000, "100", kTypeFiscalRow);
  Messages();
  EXPECT_EQ(PutText(kSelCrit, "ACCTID = \"1\" AND", true), 0);
  EXPECT_EQ(Messages(), "");
}

}  // namespace
}  // namespace qxrowd
