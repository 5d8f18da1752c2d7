// QX0900 on the sample installation (SAMINC in USD with 12 periods, SAMEUR
// in EUR with 13; rate types SP and AV): the request's defaults, field
// checks, put hooks, rates and process commands, through the runtime as a
// client drives them. The session date is fixed at 2024-03-15.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "design/field_value.h"
#include "design/predefined_insert.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/alloc.h"
#include "host/currency.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/longop.h"
#include "host/meter.h"
#include "host/runs.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "request/request.h"
#include "run/run.h"
#include "samples/currencies.h"
#include "template/rate_type_check.h"
#include "template/request_checks.h"
#include "template/sample_install_testing.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

constexpr int32_t kToday = 20240315;

class GenSampleTest : public testing::GenFieldsTest {
 protected:
  static void SetUpTestSuite() {
    // The companies a run reports on are activated; the session's user
    // may use them.
    SetUpGenInstallation("qxgen", {"SAMINC", "SAMEUR"}, {"SAMINC", "SAMEUR"}, kToday);
  }

  static std::string GetText(const View& v, int32_t n, int32_t width) {
    std::string s(static_cast<size_t>(width), '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, s.data(), width), 0);
    return s;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static int16_t GetI16(const View& v, int32_t n) {
    int16_t x = 0;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, &x, sizeof x), 0);
    return x;
  }
  // A decimal or date field as its unscaled number.
  static int64_t GetNumber(const View& v, int32_t n, int32_t size) {
    unsigned char packed[10] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, packed, size), 0);
    int64_t x = 0;
    EXPECT_EQ(host::decToScaled64(packed, size, &x), 0);
    return x;
  }
  // The whole request, field by field.
  static std::string Image(const View& v) {
    std::string out;
    for (int32_t n = 1; n <= kFieldCount; ++n) {
      uint16_t t[4] = {};
      EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
      out += GetText(v, n, t[1]);
    }
    return out;
  }

  // A new record of QX0190 or QX0020 (verified puts), inserted.
  void Insert(const char* viewId, const std::vector<FieldValue>& values) {
    const View v = Open(viewId);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    PutAll(v, values);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0)
        << viewId << ::testing::PrintToString(TakeMessageTexts());
  }
  // A report specification of the predefined balance sheet rows and
  // columns with `extra` values.
  void NewSpec(const std::string& id, const std::vector<FieldValue>& extra) {
    std::vector<FieldValue> all = {Text("REPTDEFID", id), Text("DESC", "Spec " + id),
                                   Text("ROWSETID", "BS"), Text("COLSETID", "CYPYV"),
                                   Num("DELMETHOD", 1)};
    all.insert(all.end(), extra.begin(), extra.end());
    Insert("QX0190", all);
  }

  // Records are made once per suite.
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (made_) return;
    made_ = true;
    NewSpec("GENFILE", {Num("DELMETHOD", 3), Text("FILENAME", "spec.pdf"),
                        Text("PRINTDIR", "/srv/spec"), Num("RPTTYPE", 1), Num("SWPAGENOS", 1)});
    NewSpec("GENCSG", {Text("DATASETID", "CSG")});
    NewSpec("GENCAD", {Text("CURNCODE", "CAD"), Text("RATETYPE", "SP")});
    Insert("QX0020",
           {Text("GROUPID", "GENGRP"), Text("DESC", "Month-end group"), Num("DELMETHOD", 1),
            Num("NOCOPIES", 3), Num("COLLATE", 1), Text("FILENAME", "group.pdf")});
    Insert("QX0020", {Text("GROUPID", "OLDGRP"), Text("DESC", "Retired group"), Num("DELMETHOD", 1),
                      Num("SWACTV", 0)});
    // A specification whose data definition is gone.
    Insert("QX0130", {Text("DATASETID", "GONE"), Text("DESC", "Removed later")});
    NewSpec("GENGONE", {Text("DATASETID", "GONE"), Num("DELMETHOD", 2)});
    const View d = Open("QX0130");
    ASSERT_EQ(Put(d, Text("DATASETID", "GONE")), 0);
    ASSERT_EQ(host::viewRead(d.rvh, d.view), 0);
    ASSERT_EQ(host::viewDelete(d.rvh, d.view), 0);
    TakeMessages();
  }

  View Gen(host::LinkId link = 0) { return Open(kViewId, link); }

 public:
  static const std::string* Dir() { return dir_; }

 protected:
  static inline bool made_ = false;
};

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

// --- process commands
// -----------------------------------------------------------------------------

TEST_F(GenSampleTest, ProcessAnswersOnlyItsCommands) {
  const View v = Gen();
  for (int16_t cmd : {5, 6}) {
    ASSERT_EQ(Put(v, Num("PROCESSCMD", cmd)), 0);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << cmd;
  }
  EXPECT_EQ(Put(v, Num("PROCESSCMD", 3)), host::VIEW_CHECK_FAILED);
  TakeMessages();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 3), false), 0);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Process command 3 is not one of 0 "
                                     "(generate), 1 (delete a run), 5 or 6."});
}

// The rows of row set `id` that make text or calculated-row lines (TYPE 1
// to 5), read by SQL from the session company's database.
int32_t TextRows(const std::string& id) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((*GenSampleTest::Dir() + "/SAMINC.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM QXROWD WHERE trim(ROWSETID) = ? AND TYPE "
                               "BETWEEN 1 AND 5",
                               -1, &st, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  int32_t n = -1;
  if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// The next run number CS0020 holds.
int64_t NextRunNumber(const GenSampleTest::View& cs) {
  EXPECT_EQ(host::viewInit(cs.rvh, cs.view), 0);
  EXPECT_EQ(host::viewRead(cs.rvh, cs.view), 0);
  unsigned char packed[10] = {};
  EXPECT_EQ(host::viewGet(cs.rvh, cs.view, 2, packed, 10), 0);
  int64_t x = 0;
  EXPECT_EQ(host::decToScaled64(packed, 10, &x), 0);
  return x;
}

TEST_F(GenSampleTest, GenerateVerifiesThenRunsUnderANewRunNumber) {
  const View cs = Open("CS0020");
  const int64_t first = NextRunNumber(cs);
  ASSERT_GT(first, 0);
  const View v = Gen();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  // An invalid request fails its check and takes no run number.
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Statement Code cannot be blank."});
  EXPECT_EQ(NextRunNumber(cs), first);
  // A valid one runs under the number CS0020 held; two runs in a row take
  // consecutive numbers.
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  for (int64_t run : {first, first + 1}) {
    SCOPED_TRACE(run);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(GetNumber(v, kSeqNo, 10), run);
    EXPECT_EQ(NextRunNumber(cs), run + 1);
    // The run's text and calculated-row lines are in QX0400 under its
    // number: one per row of those types of the specification's row set.
    const View lines = Open("QX0400");
    int32_t textLines = -1;
    EXPECT_EQ(host::viewFilterCount(
                  lines.rvh, lines.view,
                  ("SEQNO = " + std::to_string(run) + " AND RECTYPE != 0").c_str(), 0, &textLines),
              0);
    EXPECT_EQ(textLines, TextRows("BS"));
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
}

TEST_F(GenSampleTest, ACancelOrAFailureAnywhereLeavesNoOutput) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  const View info = Open("QX0420");
  auto plantCube = [&] {
    ASSERT_EQ(host::viewInit(info.rvh, info.view), 0);
    ASSERT_EQ(Put(info, Text("REPORTID", "BSCYPY"), false), 0);
    const host::Status s = host::viewInsert(info.rvh, info.view);
    ASSERT_TRUE(s == 0 || s == host::DB_KEY_EXISTS) << s;
  };
  auto cubeKept = [&] {
    int32_t n = -1;
    EXPECT_EQ(host::viewFilterCount(info.rvh, info.view, "REPORTID = \"BSCYPY\"", 0, &n), 0);
    return n == 1;
  };
  // A cancel at each of the run's first polls in turn, then at polls ever
  // further apart, until the run ends first: every cancel answers 1234
  // and keeps the report's previous cube.
  bool finished = false;
  for (int64_t k = 1; k <= 100000 && !finished; k += 1 + k / 8) {
    SCOPED_TRACE(k);
    plantCube();
    TakeMessages();
    host::meterScriptCancel(k);
    const host::Status s = host::viewProcess(v.rvh, v.view);
    host::meterScriptCancel(0);
    const std::vector<std::string> m = TakeMessageTexts();
    if (s == 0) {
      finished = true;
      // The run replaced the report's cube by its own, which is empty.
      EXPECT_FALSE(cubeKept());
      break;
    }
    ASSERT_EQ(s, host::VIEW_CANCELLED) << ::testing::PrintToString(m);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), kMsgCancelled);
    EXPECT_TRUE(cubeKept()) << ::testing::PrintToString(m);
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
  EXPECT_TRUE(finished);
  // A failure at each of the run's first allocations in turn, then at
  // allocations ever further apart, until the run ends first: an error,
  // nothing of the run.
  finished = false;
  for (int64_t n = 1; n <= 100000000 && !finished; n += 1 + n / 8) {
    SCOPED_TRACE(n);
    plantCube();
    TakeMessages();
    host::memFailAt(n);
    const host::Status s = host::viewProcess(v.rvh, v.view);
    host::memFailAt(0);
    TakeMessages();
    if (s == 0) {
      finished = true;
      break;
    }
    EXPECT_TRUE(host::isError(s)) << s;
    EXPECT_TRUE(cubeKept());
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
  EXPECT_TRUE(finished);
}

TEST_F(GenSampleTest, TheCompanyLoopVisitsTheRunsCompanies) {
  // Two company groups: one of two members, one without members.
  const View h = Open("QX0010"), d = Open("QX0011");
  const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}}, toHeader[1] = {{h.rvh, h.view}};
  ASSERT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
  ASSERT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
  ASSERT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
  ASSERT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>>
      groups = {{"GENCOY", {{"SAMINC", "SP"}, {"SAMEUR", "AV"}}}, {"GENNONE", {}}};
  for (const auto& [id, members] : groups) {
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    ASSERT_EQ(Put(h, Text("GROUPID", id)), 0);
    int32_t seq = 0;
    for (const auto& [org, rate] : members) {
      ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
      seq += 1000;
      ASSERT_EQ(host::viewPut(d.rvh, d.view, 2, &seq, sizeof seq, false), 0);
      ASSERT_EQ(Put(d, Text("ORGID", org)), 0) << ::testing::PrintToString(TakeMessageTexts());
      ASSERT_EQ(Put(d, Text("RATETYPE", rate)), 0) << ::testing::PrintToString(TakeMessageTexts());
      ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    }
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  }
  // The default rate type of SAMINC's G/L options.
  const View opt = Open("GL0005");
  ASSERT_EQ(host::viewInit(opt.rvh, opt.view), 0);
  ASSERT_EQ(host::viewRead(opt.rvh, opt.view), 0);
  const std::string dflRate = Trim(GetText(opt, 35, 2));

  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::vector<std::string> companies;  // ORGID and rate type, as traced
  };
  const Case cases[] = {
      {"the session company", {Num("SORTBY", 0)}, {"SAMINC SP"}},
      {"a group with members",
       {Num("SORTBY", 3), Num("SWCOYGRP", 1), Text("COYGROUP", "GENCOY")},
       {"SAMINC SP", "SAMEUR AV"}},
      {"a group without members",
       {Num("SORTBY", 3), Num("SWCOYGRP", 1), Text("COYGROUP", "GENNONE")},
       {}},
      {"a company range",
       {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"), Text("COYTO", "SAMINC")},
       {"SAMEUR " + dflRate, "SAMINC " + dflRate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const View v = Gen();
    ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
    PutAll(v, c.puts);
    ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
    TakeMessages();
    host::traceCapture(256);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    std::vector<std::string> got;
    const std::string prefix = "QX0900 run company ";
    for (const std::string& line : host::traceCaptured()) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string rest = line.substr(prefix.size());
      const size_t at = rest.find(" rate type ");
      ASSERT_NE(at, std::string::npos) << line;
      got.push_back(rest.substr(0, at) + " " + rest.substr(at + 11));
    }
    host::traceCapture(0);
    EXPECT_EQ(got, c.companies);
  }
}

TEST_F(GenSampleTest, ACancelAtOnceClosesTheMeter) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  host::meterScriptCancel(1);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_CANCELLED);
  host::meterScriptCancel(0);
  EXPECT_EQ(host::longOpDepth(session_), 0);
  const std::vector<host::Message> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, kMsgCancelled);
  EXPECT_EQ(m[0].severity, 1);
  // No meter was left open: all sixteen can be opened.
  std::vector<host::MeterId> meters;
  for (int i = 0; i < 16; ++i) meters.push_back(host::meterOpen(session_, "probe"));
  for (host::MeterId id : meters) {
    EXPECT_NE(id, 0u);
    host::meterClose(id);
  }
}

TEST_F(GenSampleTest, DeleteRunRemovesOnlyItsRun) {
  const char* outputs[] = {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0415", "QX0420"};
  for (const char* id : outputs) {
    const View o = Open(id);
    for (int64_t seq : {7, 8}) {
      ASSERT_EQ(host::viewInit(o.rvh, o.view), 0);
      // QX0420 keeps one row per report, without a run number.
      if (std::string(id) == "QX0420")
        ASSERT_EQ(Put(o, Text("REPORTID", "R" + std::to_string(seq)), false), 0);
      else ASSERT_EQ(Put(o, Num("SEQNO", seq), false), 0) << id;
      ASSERT_EQ(host::viewInsert(o.rvh, o.view), 0)
          << id << ::testing::PrintToString(TakeMessageTexts());
    }
  }
  const View v = Gen();  // a fresh instance: no generation opened its slots
  ASSERT_EQ(Put(v, Num("SEQNO", 7)), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  for (const char* id : outputs) {
    SCOPED_TRACE(id);
    const View o = Open(id);
    if (std::string(id) == "QX0420") {
      int32_t all = -1;
      ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "", 0, &all), 0);
      EXPECT_EQ(all, 2);
      continue;
    }
    int32_t run7 = -1, run8 = -1;
    ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "SEQNO = 7", 0, &run7), 0);
    ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "SEQNO = 8", 0, &run8), 0);
    EXPECT_EQ(run7, 0);
    EXPECT_EQ(run8, 1);
  }
}

// A run keeps the request it was made from in its record (host/runs.h),
// with this process as its maker only when the session asks for that; the
// delete of a run takes its output and its record in one transaction,
// which waits for another connection's write lock within the busy timeout
// and, past it, fails with the run left whole.
TEST_F(GenSampleTest, ARunKeepsItsRequestAndGoesWhole) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  ASSERT_EQ(Put(v, Text("ACCTFROM", "1000")), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  ASSERT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  const int64_t kept = GetNumber(v, kSeqNo, 10);
  host::RunRecord r;
  ASSERT_EQ(host::runRecordRead(link_, kept, &r), 0);
  EXPECT_EQ(r.reportId, "BSCYPY");
  EXPECT_EQ(r.value("REPTDEFID"), "BSCYPY");
  EXPECT_EQ(r.value("ACCTFROM"), "1000");
  EXPECT_EQ(r.value("ACCTTO"), std::string(45, 'Z'));
  EXPECT_EQ(r.value("SEQNO"), std::to_string(kept));
  EXPECT_EQ(r.request.size(), static_cast<size_t>(kFieldCount));
  EXPECT_TRUE(r.maker.none());

  host::runSetTemporary(session_, true);
  const host::Status made = host::viewProcess(v.rvh, v.view);
  host::runSetTemporary(session_, false);
  ASSERT_EQ(made, 0) << ::testing::PrintToString(TakeMessageTexts());
  const int64_t run = GetNumber(v, kSeqNo, 10);
  ASSERT_EQ(host::runRecordRead(link_, run, &r), 0);
  EXPECT_EQ(r.maker.pid, getpid());
  EXPECT_EQ(host::runMakerState(r.maker), host::MakerState::kRunning);

  auto rows = [&](int64_t seqno) {
    int32_t total = 0;
    for (const char* id : {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411"}) {
      const View o = Open(id);
      int32_t n = -1;
      EXPECT_EQ(
          host::viewFilterCount(o.rvh, o.view, ("SEQNO = " + std::to_string(seqno)).c_str(), 0, &n),
          0);
      total += n;
    }
    return total;
  };
  ASSERT_GT(rows(run), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((*dir_ + "/SAMINC.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  // Held past the busy timeout: nothing of the run goes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  TakeMessages();
  EXPECT_TRUE(
      std::regex_match(host::lnkWriteProblem(link_),
                       std::regex("company SAMINC is busy: another program is writing to it; "
                                  "waited [0-9]+\\.[0-9] seconds \\(KLV_BUSY_TIMEOUT\\)")))
      << host::lnkWriteProblem(link_);
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  const int32_t whole = rows(run);
  EXPECT_GT(whole, 0);
  EXPECT_EQ(host::runRecordRead(link_, run, &r), 0);
  // Released within the timeout: the delete waits and takes it all.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  const host::Status deleted = host::viewProcess(v.rvh, v.view);
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(deleted, 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(rows(run), 0);
  EXPECT_EQ(host::runRecordRead(link_, run, &r), host::DB_NOT_FOUND);
  // The other run is untouched until it is deleted in turn.
  EXPECT_GT(rows(kept), 0);
  ASSERT_EQ(Put(v, Num("SEQNO", kept)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0);
  EXPECT_EQ(rows(kept), 0);
  EXPECT_EQ(host::runRecordRead(link_, kept, &r), host::DB_NOT_FOUND);
}

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

// A session date that no sound fiscal year holds leaves the request
// without a year, and its check says why instead of "cannot be blank"
// alone: the year whose dates hold the day has no periods, or no year has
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
      {20240315, blank + " No fiscal year of company SAMLTD holds the session date 2024-03-15: "
                         "fiscal year 2024 has 0 periods; a fiscal year has 12 or 13."},
      {20310101, blank + " No fiscal year of company SAMLTD holds the session date 2031-01-01."},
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

namespace qxgen {
namespace {

// Commands 0 and 1 open the host's bracket: with every bracket of the
// session taken they cannot start, and each closes its own when it ends.
TEST_F(GenSampleTest, CommandsRunInsideTheLongOperationBracket) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(host::longOpDepth(session_), 0);
  const uint32_t other = host::viewIdFromText("QX0999");
  for (int i = 0; i < host::kLongOpMaxDepth; ++i)
    ASSERT_EQ(host::longOpBegin(session_, link_, other), 0);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  EXPECT_EQ(host::longOpDepth(session_), host::kLongOpMaxDepth);
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpEnd(session_, link_), 0);
  // 5 and 6 need no bracket.
  for (int i = 0; i < host::kLongOpMaxDepth; ++i)
    ASSERT_EQ(host::longOpBegin(session_, link_, other), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 5)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0);
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpEnd(session_, link_), 0);
  TakeMessages();
}

}  // namespace
}  // namespace qxgen
