// QX0900 on the sample installation (request_testing.h): the request's
// defaults, field checks, put hooks and rates, and its record check, through
// the runtime as a client drives them; a session date no fiscal year holds
// and a company without a profile.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "design/field_value.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/currency.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "request/request.h"
#include "request/request_testing.h"
#include "samples/currencies.h"
#include "template/rate_type_check.h"
#include "template/request_checks.h"
#include "template/sample_install_testing.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::GenSampleTest;
using testing::kToday;

// --- defaults and the period list -------------------------------------------------------

TEST_F(GenSampleTest, DefaultsOfAFreshRequestInAUsdCompany) {
  const View v = Gen();
  ASSERT_NE(v.view, 0u);
  host::CompanyInfo company;
  ASSERT_EQ(host::companyInfoRead(link_, &company), 0);
  int32_t start = 0, end = 0;
  ASSERT_EQ(host::fiscalPeriodDates(link_, "2024", 3, &start, &end), 0);
  EXPECT_EQ(GetText(v, kFiscYr, 4), "2024");
  EXPECT_EQ(GetI16(v, kFiscPer), 3);
  EXPECT_EQ(GetText(v, kCurnCodeFc, 3), "USD");
  EXPECT_EQ(GetText(v, kCurnCode, 3), "USD");
  EXPECT_EQ(Trim(GetText(v, kRateType, 2)), company.rateType);
  EXPECT_EQ(GetNumber(v, kRateDate, 5), end);
  EXPECT_EQ(GetNumber(v, kRateExch, 8), host::kRateOne);
  EXPECT_EQ(GetI16(v, kRateOp), 1);
  EXPECT_EQ(GetI16(v, kCurnDec), 2);
  EXPECT_EQ(GetI16(v, kNoCopies), 1);
  EXPECT_EQ(GetI16(v, kSwConsol), 1);
  EXPECT_EQ(GetI16(v, kSortBy), 1);
  EXPECT_EQ(GetText(v, kSortBySeg, 6), "000001");
  EXPECT_EQ(GetText(v, kAcctTo, 45), std::string(45, 'Z'));
  EXPECT_EQ(GetText(v, kCoyTo, 6), std::string(6, 'Z'));
  // The active segments in their places, the upper bounds Z over their
  // lengths, every switch 1.
  const View g = Open("GL0022");
  ASSERT_EQ(host::viewBrowse(g.rvh, g.view, "STATUSACTV = 1", true), 0);
  int active = 0;
  while (host::viewFetch(g.rvh, g.view) == 0) {
    const std::string id = GetText(g, 1, 6);
    const int k = std::stoi(id);
    SCOPED_TRACE(id);
    ++active;
    EXPECT_EQ(GetText(v, SegId(k), 6), id);
    const int64_t len = GetNumber(g, 5, 4);
    EXPECT_EQ(GetI16(v, SegLen(k)), len);
    EXPECT_EQ(GetText(v, SegTo(k), 15), std::string(len, 'Z') + std::string(15 - len, ' '));
  }
  EXPECT_GE(active, 2);
  for (int n = 1; n <= kSegments; ++n) EXPECT_EQ(GetI16(v, SegSwCon(n)), 1) << n;
  EXPECT_EQ(GetText(v, SegTo(10), 15), std::string(15, 'Z'));
  // FISCPER offers 0 to 12, the adjustment period 14 and the closing
  // period 15; a refused value leaves the last one accepted.
  const std::pair<int16_t, host::Status> puts[] = {
      {12, 0}, {13, host::VIEW_CHECK_FAILED}, {14, 0},
      {15, 0}, {16, host::VIEW_CHECK_FAILED}, {-1, host::VIEW_CHECK_FAILED}};
  int16_t last = 0;
  for (const auto& [period, status] : puts) {
    SCOPED_TRACE(period);
    EXPECT_EQ(Put(v, Num("FISCPER", period)), status);
    if (status == 0) last = period;
    EXPECT_EQ(GetI16(v, kFiscPer), last);
  }
}

TEST_F(GenSampleTest, ThirteenPeriodsOfferPeriodThirteen) {
  const View v = Gen(links_[1]);
  ASSERT_NE(v.view, 0u);
  EXPECT_EQ(GetText(v, kCurnCode, 3), "EUR");
  std::string year;
  int16_t period = 0;
  ASSERT_EQ(host::fiscalPeriodOfDate(links_[1], kToday, &year, &period), 0);
  EXPECT_EQ(GetText(v, kFiscYr, 4), year);
  EXPECT_EQ(GetI16(v, kFiscPer), period);
  EXPECT_EQ(Put(v, Num("FISCPER", 13)), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(Put(v, Num("FISCPER", 16)), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(GetI16(v, kFiscPer), 13);
  // The adjustment and closing periods follow period 13.
  for (int16_t period : {14, 15}) {
    EXPECT_EQ(Put(v, Num("FISCPER", period)), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(GetI16(v, kFiscPer), period);
  }
}

// --- field checks ---------------------------------------------------------------------------

TEST_F(GenSampleTest, FieldChecksAnswerWithTheirMessages) {
  struct Case {
    std::vector<FieldValue> before;  // put without checks first
    FieldValue put;
    std::vector<std::string> messages;  // none: the put passes
  };
  const std::vector<Case> cases = {
      {{Num("TYPE", 0)}, Text("REPTDEFID", ""), {"Invalid input. Statement Code cannot be blank."}},
      {{Num("TYPE", 0)},
       Text("REPTDEFID", "NOSUCH"),
       {"Invalid input. Statement Code NOSUCH does not exist."}},
      {{Num("TYPE", 1)}, Text("REPTDEFID", ""), {}},
      {{Num("TYPE", 1)}, Text("GROUPID", ""), {"Invalid input. Report Group cannot be blank."}},
      {{Num("TYPE", 1)},
       Text("GROUPID", "OLDGRP"),
       {"Invalid input. Report Group OLDGRP is inactive."}},
      {{Num("TYPE", 0)}, Text("GROUPID", ""), {}},
      {{Num("SORTBY", 3), Num("SWCOYGRP", 1)},
       Text("COYGROUP", "NOSUCH"),
       {"Invalid input. Company Group NOSUCH does not exist."}},
      {{Num("SORTBY", 3), Num("SWCOYGRP", 1)},
       Text("COYGROUP", ""),
       {"Invalid input. Company Group cannot be blank."}},
      {{Num("SORTBY", 1), Num("SWCOYGRP", 1)}, Text("COYGROUP", "NOSUCH"), {}},
      {{}, Text("FISCYR", ""), {"Invalid input. Fiscal Year cannot be blank."}},
      {{}, Text("FISCYR", "1999"), {"Invalid input. Fiscal Year 1999 does not exist."}},
      {{}, Text("FISCYR", "2025"), {}},
      {{}, Text("CURNCODE", ""), {"Invalid input. Currency Code cannot be blank."}},
      {{}, Text("CURNCODE", "XYZ"), {"Invalid input. Currency Code XYZ does not exist."}},
      {{}, Text("RATETYPE", ""), {}},  // report currency = functional currency
      {{Text("CURNCODE", "CAD")}, Text("RATETYPE", ""), {tmpl::kMsgRateTypeBlank}},
      {{}, Num("RATEEXCH", 0), {kMsgRateNotPositive}},
      {{}, Num("RATEEXCH", -5), {kMsgRateNotPositive}},
      {{}, Text("EMAILMSGID", ""), {}},
      {{}, Text("EMAILMSGID", "NOSUCH"), {"Invalid input. Message ID NOSUCH does not exist."}},
      {{}, Text("RECIPIENT", "NOSUCH"), {"Invalid input. Recipient ID NOSUCH does not exist."}},
      {{},
       Text("RECGROUP", "NOSUCH"),
       {"Invalid input. Recipient Group ID NOSUCH does not exist."}},
      // Four segments printed separately are allowed, a fifth is not.
      {{Num("SEG1SWCON", 0), Num("SEG2SWCON", 0), Num("SEG3SWCON", 0)}, Num("SEG4SWCON", 0), {}},
      {{Num("SEG1SWCON", 0), Num("SEG2SWCON", 0), Num("SEG3SWCON", 0), Num("SEG4SWCON", 0)},
       Num("SEG5SWCON", 0),
       {tmpl::kMsgTooManySeparate}},
      {{Num("SEG1SWCON", 0), Num("SEG2SWCON", 0), Num("SEG3SWCON", 0), Num("SEG4SWCON", 0)},
       Num("SEG4SWCON", 0),
       {}},
      {{Num("SEG1SWCON", 0), Num("SEG2SWCON", 0), Num("SEG3SWCON", 0), Num("SEG4SWCON", 0)},
       Num("SEG9SWCON", 1),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put.field + "=" + (c.put.isText ? c.put.text : std::to_string(c.put.number)));
    const View v = Gen();
    for (const FieldValue& f : c.before) Put(v, f, false);
    TakeMessages();
    const host::Status s = Put(v, c.put);
    EXPECT_EQ(s, c.messages.empty() ? 0 : host::VIEW_CHECK_FAILED);
    EXPECT_EQ(TakeMessageTexts(), c.messages);
  }
}

TEST_F(GenSampleTest, ASegmentSwitchTakesOnlyZeroOrOne) {
  const View v = Gen();
  EXPECT_EQ(Put(v, Num("SEG2SWCON", 2)), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_EQ(GetI16(v, SegSwCon(2)), 1);
}

// The request's own from/to ranges: an end before its start selects
// nothing, a segment value longer than its segment selects the wrong
// values; each is refused in one line naming the fields and both values.
// SAMINC's segment 000003 is 2 characters long.
TEST_F(GenSampleTest, RequestRangesRunForwardsAndFitTheirSegments) {
  struct Case {
    std::vector<FieldValue> before;  // put without checks first
    FieldValue put;
    std::string message;  // "": the put passes
  };
  const std::vector<Case> cases = {
      {{Text("ACCTFROM", "5000")},
       Text("ACCTTO", "1000"),
       "Invalid input. Account range from 5000 to 1000 (ACCTFROM, ACCTTO) selects nothing: its "
       "start comes after its end."},
      {{Text("ACCTFROM", "1000")}, Text("ACCTTO", "5000"), ""},
      {{Text("ACCTFROM", "1000")}, Text("ACCTTO", "1000"), ""},
      {{Text("ACCTFROM", "5000")}, Text("ACCTTO", ""), ""},
      // A start is checked against its end when the record is verified,
      // so that the two ends can be put in either order.
      {{Text("ACCTTO", "1000")}, Text("ACCTFROM", "5000"), ""},
      {{Text("GROUPFROM", "OPEX")},
       Text("GROUPTO", "CASH"),
       "Invalid input. Account group range from OPEX to CASH (GROUPFROM, GROUPTO) selects "
       "nothing: its start comes after its end."},
      {{Text("GRPSORTFR", "20")},
       Text("GRPSORTTO", "10"),
       "Invalid input. Account group sort code range from 20 to 10 (GRPSORTFR, GRPSORTTO) "
       "selects nothing: its start comes after its end."},
      {{Text("COYFROM", "SAMLTD")},
       Text("COYTO", "SAMINC"),
       "Invalid input. Company range from SAMLTD to SAMINC (COYFROM, COYTO) selects nothing: its "
       "start comes after its end."},
      {{Text("SEG3FROM", "20")},
       Text("SEG3TO", "10"),
       "Invalid input. Segment 3 range from 20 to 10 (SEG3FROM, SEG3TO) selects nothing: its "
       "start comes after its end."},
      {{}, Text("SEG3FROM", "10"), ""},
      {{},
       Text("SEG3FROM", "100"),
       "Invalid input. SEG3FROM is \"100\"; a value of segment 000003 takes at most 2 "
       "characters."},
      {{},
       Text("SEG3TO", "995"),
       "Invalid input. SEG3TO is \"995\"; a value of segment 000003 takes at most 2 "
       "characters."},
      // An end of Z only is open, however long.
      {{}, Text("SEG3TO", "ZZZZZZZZZZZZZZZ"), ""},
      // A segment the company does not use has no length to hold to.
      {{}, Text("SEG9FROM", "ABCDEFGHIJKLMNO"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put.field + "=" + c.put.text);
    const View v = Gen();
    ASSERT_EQ(GetI16(v, SegLen(3)), 2);
    ASSERT_EQ(GetI16(v, SegLen(9)), 0);
    for (const FieldValue& f : c.before) Put(v, f, false);
    TakeMessages();
    const host::Status s = Put(v, c.put);
    EXPECT_EQ(s, c.message.empty() ? 0 : host::VIEW_CHECK_FAILED);
    EXPECT_EQ(TakeMessageTexts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

// Ends put without checks, in the order that passes each put, are met
// together by the request check a run begins with: one line, no run.
TEST_F(GenSampleTest, TheRequestCheckMeetsAReversedRange) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  ASSERT_EQ(Put(v, Text("SEG3TO", "10")), 0);
  ASSERT_EQ(Put(v, Text("SEG3FROM", "20")), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  TakeMessages();
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{
                "Invalid input. Segment 3 range from 20 to 10 (SEG3FROM, SEG3TO) selects nothing: "
                "its start comes after its end."});
}

TEST_F(GenSampleTest, FourSeparateSegmentsPassVerify) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  for (int n = 1; n <= 4; ++n) ASSERT_EQ(Put(v, Num("SEG" + std::to_string(n) + "SWCON", 0)), 0);
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
}

// --- put hooks ------------------------------------------------------------------------------

TEST_F(GenSampleTest, ASpecificationFillsTheRequest) {
  struct Case {
    int16_t type;
    int16_t delMethod;  // after GROUPID GENGRP, then REPTDEFID GENFILE
    const char* fileName;
  };
  for (const Case c : {Case{0, 3, "spec.pdf"}, Case{1, 1, "group.pdf"}}) {
    SCOPED_TRACE(c.type);
    const View v = Gen();
    ASSERT_EQ(Put(v, Num("TYPE", c.type)), 0);
    ASSERT_EQ(Put(v, Text("GROUPID", "GENGRP"), false), 0);
    EXPECT_EQ(Trim(GetText(v, kGroupIdD, 60)), "Month-end group");
    EXPECT_EQ(GetI16(v, kNoCopies), 3);
    EXPECT_EQ(GetI16(v, kCollate), 1);
    ASSERT_EQ(Put(v, Text("REPTDEFID", "GENFILE"), false), 0)
        << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(Trim(GetText(v, kReptDefIdD, 250)), "Spec GENFILE");
    EXPECT_EQ(GetI16(v, kRptType), 1);
    EXPECT_EQ(GetI16(v, kSwPageNos), 1);
    EXPECT_EQ(GetI16(v, kDelMethod), c.delMethod);
    EXPECT_EQ(Trim(GetText(v, kFileName, 120)), c.fileName);
    EXPECT_EQ(GetI16(v, kNoCopies), c.type == 0 ? 1 : 3);
  }
}

TEST_F(GenSampleTest, ADataDefinitionOrTheDataDefaults) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "GENCSG")), 0) << ::testing::PrintToString(TakeMessageTexts());
  // CSG: one report per company from SAMINC to SAMLTD.
  EXPECT_EQ(GetI16(v, kSortBy), tmpl::kSortByCompany);
  EXPECT_EQ(GetText(v, kCoyFrom, 6), "SAMINC");
  EXPECT_EQ(GetText(v, kCoyTo, 6), "SAMLTD");
  ASSERT_EQ(Put(v, Text("ACCTFROM", "1000")), 0);
  ASSERT_EQ(Put(v, Num("SEG2SWCON", 0)), 0);
  // Without a data definition: the defaults.
  ASSERT_EQ(Put(v, Text("REPTDEFID", "GENFILE")), 0);
  EXPECT_EQ(GetI16(v, kSortBy), 1);
  EXPECT_EQ(GetI16(v, kSwConsol), 1);
  EXPECT_EQ(GetText(v, kSortBySeg, 6), std::string(6, ' '));
  EXPECT_EQ(GetText(v, kAcctFrom, 45), std::string(45, ' '));
  EXPECT_EQ(GetText(v, kCoyFrom, 6), std::string(6, ' '));
  EXPECT_EQ(GetText(v, kCoyTo, 6), std::string(6, 'Z'));
  for (int n = 1; n <= kSegments; ++n) {
    EXPECT_EQ(GetI16(v, SegSwCon(n)), 1) << n;
    EXPECT_EQ(GetText(v, SegTo(n), 15), std::string(15, 'Z')) << n;
  }
}

TEST_F(GenSampleTest, ConsolidationSwitchesFollowSortBy) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Num("SWCONSOL", 0)), 0);
  ASSERT_EQ(Put(v, Num("SEG3SWCON", 0)), 0);
  EXPECT_EQ(GetI16(v, SegSwCon(3)), 0);  // SWCONSOL 0 leaves the switches
  ASSERT_EQ(Put(v, Num("SORTBY", 0)), 0);
  EXPECT_EQ(GetI16(v, kSwConsol), 1);
  EXPECT_EQ(GetI16(v, SegSwCon(3)), 1);
}

TEST_F(GenSampleTest, AHookThatFailsHalfWayLeavesTheRequestAsItWas) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "GENCSG")), 0);
  const std::string before = Image(v);
  // GENGONE's data definition was deleted: its fields are copied, then
  // the data definition cannot be read.
  host::traceCapture(32);
  EXPECT_TRUE(host::isError(Put(v, Text("REPTDEFID", "GENGONE"), false)));
  const std::vector<std::string> trace = host::traceCaptured();
  host::traceCapture(0);
  TakeMessages();
  EXPECT_EQ(Image(v), before);
  // The failing hook is traced with its call text.
  bool traced = false;
  for (const std::string& line : trace)
    traced =
        traced || (line.rfind("ERRNUM #", 0) == 0 && line.find("IN 'qxgen'") != std::string::npos &&
                   line.find("EXECUTING 'PutEtc_REPTDEFID (lpv)'") != std::string::npos);
  EXPECT_TRUE(traced) << ::testing::PrintToString(trace);
}

// A specification that exists but names a data definition that does not is
// refused as the stored record it is, in the words its own view gives
// that DATASETID when it is typed; not as a specification without a record.
TEST_F(GenSampleTest, ASpecificationWhoseDataDefinitionIsGoneIsNamed) {
  const View v = Gen();
  TakeMessages();
  EXPECT_EQ(Put(v, Text("REPTDEFID", "GENGONE"), false), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Company SAMINC, view QX0190, record GENGONE: DATASETID "
                                     "\"GONE\" is refused (Invalid input. Data Set Code GONE does "
                                     "not exist.)"});
  // The same value typed at the specification's view.
  const View spec = Open("QX0190");
  ASSERT_EQ(Put(spec, Text("REPTDEFID", "GENGONE")), 0);
  ASSERT_EQ(host::viewRead(spec.rvh, spec.view), 0);
  TakeMessages();
  EXPECT_EQ(Put(spec, Text("DATASETID", "GONE")), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Data Set Code GONE does not exist."});
}

// --- rates ------------------------------------------------------------------------------------

const host::samples::Rate* SampleRate(const char* home, const char* source, int32_t date) {
  static const std::vector<host::samples::Rate> all =
      host::samples::rates({"USD", "CAD", "EUR"}, 2023, 4);
  return host::samples::findRate(all, home, "SP", source, date);
}

TEST_F(GenSampleTest, AForeignCurrencySpecificationGetsItsRate) {
  const View v = Gen();
  const int64_t date = GetNumber(v, kRateDate, 5);
  ASSERT_EQ(Put(v, Text("REPTDEFID", "GENCAD")), 0) << ::testing::PrintToString(TakeMessageTexts());
  const host::samples::Rate* r = SampleRate("CAD", "USD", static_cast<int32_t>(date));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetText(v, kCurnCode, 3), "CAD");
  EXPECT_EQ(GetText(v, kRateType, 2), "SP");
  EXPECT_EQ(GetNumber(v, kRateExch, 8), r->rate);
  EXPECT_EQ(GetNumber(v, kRateDate, 5), r->date);
  EXPECT_EQ(GetI16(v, kRateOp), r->oper);
  EXPECT_EQ(GetI16(v, kCurnDec), 2);
  EXPECT_EQ(GetI16(v, kSwRate), 0);
  // The same rate put back lies inside its own spread: no warning (the
  // USD table's rate for CAD, the reverse pair, is far from it).
  const host::samples::Rate* reverse = SampleRate("USD", "CAD", static_cast<int32_t>(date));
  ASSERT_NE(reverse, nullptr);
  ASSERT_GT(std::abs(reverse->rate - r->rate), 500000);
  TakeMessages();
  EXPECT_EQ(Put(v, Num("RATEEXCH", r->rate)), 0);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(Put(v, Num("RATEEXCH", reverse->rate)), 0);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{kMsgRateOutsideSpread});
  EXPECT_EQ(GetI16(v, kSwRate), 1);
  // With 10 in pseudo-field 999999997 the spread is not asked.
  const int16_t quiet = 10;
  ASSERT_EQ(host::viewPut(v.rvh, v.view, 999999997, &quiet, sizeof quiet, false), 0);
  EXPECT_EQ(Put(v, Num("RATEEXCH", r->rate)), 0);
  EXPECT_EQ(Put(v, Num("RATEEXCH", reverse->rate)), 0);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});
}

TEST_F(GenSampleTest, AEuroCompanyReportingInCanadianDollarsDivides) {
  const View v = Gen(links_[1]);
  const int64_t date = GetNumber(v, kRateDate, 5);
  ASSERT_EQ(Put(v, Text("CURNCODE", "CAD")), 0) << ::testing::PrintToString(TakeMessageTexts());
  const host::samples::Rate* r = SampleRate("CAD", "EUR", static_cast<int32_t>(date));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->oper, 2);
  EXPECT_EQ(GetI16(v, kRateOp), 2);
  EXPECT_EQ(GetNumber(v, kRateExch, 8), r->rate);
}

// A report currency that does not exist (a specification stored behind
// its view's back) has no rate either: the request's check names the
// currency alone, not the rate that follows from it.
TEST_F(GenSampleTest, AnUnknownCurrencyIsNamedWithoutItsRate) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  Put(v, Text("CURNCODE", "ZZZ"), false);
  Put(v, Num("RATEEXCH", 0), false);
  TakeMessages();
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Currency Code ZZZ does not exist."});
}

TEST_F(GenSampleTest, AMissingRateIsNoRateUntilOneIsPut) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  EXPECT_EQ(Put(v, Text("CURNCODE", "GBP")), host::VIEW_WARNING);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{kMsgNoRate});
  EXPECT_EQ(GetNumber(v, kRateExch, 8), 0);
  EXPECT_EQ(GetI16(v, kSwRate), 0);
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{kMsgRateNotPositive});
  ASSERT_EQ(Put(v, Num("RATEEXCH", 12500000)), 0);
  EXPECT_EQ(GetI16(v, kSwRate), 1);
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  // Back in the functional currency: rate 1 again.
  ASSERT_EQ(Put(v, Text("CURNCODE", "USD")), 0);
  EXPECT_EQ(GetNumber(v, kRateExch, 8), host::kRateOne);
}

// --- the record check ---------------------------------------------------------------------------

TEST_F(GenSampleTest, DeliveryFieldsNeededByMethodAndType) {
  struct Case {
    std::vector<FieldValue> puts;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {{Num("TYPE", 0), Num("DELMETHOD", 1)}, {}},
      {{Num("TYPE", 0), Num("DELMETHOD", 3)}, {kMsgFileNameBlank, kMsgFolderBlank}},
      {{Num("TYPE", 0), Num("DELMETHOD", 4), Num("SWETYPE", 0)},
       {kMsgFileNameBlank, kMsgMessageBlank, kMsgRecipientBlank}},
      {{Num("TYPE", 0), Num("DELMETHOD", 4), Num("SWETYPE", 1)},
       {kMsgFileNameBlank, kMsgMessageBlank, kMsgRecGroupBlank}},
      {{Num("TYPE", 1), Text("GROUPID", "GENGRP"), Num("DELMETHOD", 3), Num("FORMAT", 1)},
       {kMsgFolderBlank}},
      {{Num("TYPE", 1), Text("GROUPID", "GENGRP"), Num("DELMETHOD", 3), Num("FORMAT", 0),
        Num("SWSINGLE", 1)},
       {kMsgFileNameBlank, kMsgFolderBlank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.messages));
    const View v = Gen();
    ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY"), false), 0);
    for (const FieldValue& f : c.puts) ASSERT_EQ(Put(v, f, false), 0) << f.field;
    for (const char* blank : {"FILENAME", "PRINTDIR", "EMAILMSGID", "RECIPIENT", "RECGROUP"})
      ASSERT_EQ(Put(v, Text(blank, ""), false), 0) << blank;
    TakeMessages();
    EXPECT_EQ(host::viewVerify(v.rvh, v.view), c.messages.empty() ? 0 : host::VIEW_VERIFY_FAILED);
    EXPECT_EQ(TakeMessageTexts(), c.messages);
  }
}

// A session date that no sound fiscal year holds leaves the request
// without a year, and its check says why: the year whose dates hold the
// day has no periods (named instead of "cannot be blank"), or no year has
// the day at all.
class GenNoYearTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxgen_noyear", {{"QX0900", "libqxgen.so"}}, {}, {"SAMLTD"});
  }
};

TEST_F(GenNoYearTest, ABlankYearSaysWhyTheSessionDateHasNone) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((*dir_ + "/SAMLTD.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE CSFSC SET PERIODS = 0 WHERE FSCYEAR = '2024'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string blank = "Invalid input. Fiscal Year cannot be blank.";
  const struct {
    int32_t date;
    std::string message;
  } cases[] = {
      // The broken year is named alone: nothing was typed blank.
      {20240315,
       "Invalid input. No fiscal year of company SAMLTD holds the session date "
       "2024-03-15: fiscal year 2024 has 0 periods; a fiscal year has 12 or 13."},
      // No year at all: said so, not blamed on a blank field.
      {20310101,
       "Invalid input. No fiscal year of company SAMLTD holds the session date 2031-01-01."},
      {20250315, blank},  // typed blank while a year holds the date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    host::sessionSetDate(session_, c.date);
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText(kViewId), link_, 0, nullptr, 0,
                                 &rvh, &view),
              0);
    ASSERT_EQ(host::viewInit(rvh, view), 0);
    TakeMessageTexts();
    EXPECT_TRUE(host::isError(host::viewPut(rvh, view, kFiscYr, "    ", 4, 1)));
    EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{c.message});
    host::viewClose(rvh, view);
  }
}

// A company whose profile is gone: QX0900 does not open there.
class GenNoProfileTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxgen_noprofile", {{"QX0900", "libqxgen.so"}}, {}, {"SAMLTD"});
  }
};

TEST_F(GenNoProfileTest, ACompanyWithoutAProfileFailsTheOpen) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((*dir_ + "/SAMLTD.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DELETE FROM CSCOM", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  const host::Status s = host::viewOpenById(session_, host::viewIdFromText(kViewId), link_, 0,
                                            nullptr, 0, &rvh, &view);
  EXPECT_TRUE(host::isError(s)) << s;
  EXPECT_EQ(view, 0u);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"The company profile of the session company cannot be read."});
}

}  // namespace
}  // namespace qxgen
