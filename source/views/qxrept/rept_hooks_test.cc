// QX0190 through the runtime on the sample companies: new-record defaults,
// the after-put rules, the record check of the delivery settings, and check
// mode.
#include "rept_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/date.h"
#include "host/text.h"
#include "rept_checks.h"
#include "rept_rules.h"
#include "rept_sample_testing.h"
#include "template/stamps.h"

namespace qxrept::testing {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

class ReptHooksTest : public ReptSampleTest {
 protected:
  void SetUp() override {
    ReptSampleTest::SetUp();
    v_ = Open("QX0190");
    ASSERT_EQ(host::viewInit(v_.rvh, v_.view), 0);
    Messages();
  }
  host::Status Put(const FieldValue& f) { return ReptSampleTest::Put(v_, f); }
  void Expect(const std::vector<FieldValue>& values) { ReptSampleTest::Expect(v_, values); }

  View v_;
};

TEST_F(ReptHooksTest, NewRecordDefaults) {
  Expect({Text("CURNCODE", "USD"),
          Text("RATETYPE", "SP"),
          Num("SWACTV", 1),
          Num("ROUNDING", 1),
          Num("NOCOPIES", 1),
          Text("EMAILMSGID", "DEFAULT"),
          Text("FILENAME", "$ORGID_$REPORT_$YEAR_$PERIOD"),
          Num("PAGESIZE", 0),
          Num("MGNLEFT", 750),
          Num("MGNRIGHT", 750),
          Num("MGNTOP", 1000),
          Num("MGNBOTTOM", 750),
          Num("UDHORIZ", 8500),
          Num("UDVERT", 11000),
          Num("SUPBLNK3", 0),
          Num("SUPBLNK4", 1),
          Num("SUPBLNK10", 1),
          Num("CANGROW1", 1),
          Num("FNTSIZE10", 8),
          Text("FNTNAME1", "<Default>"),
          Num("SECBGCOL1", 15),
          Num("SECBGBLU10", 255),
          Num("BDRBGCOL10", 15),
          Num("BDRBGRED1", 255),
          Num("BRDRCOL1", 0),
          Num("PRNTPGFR1", 1),
          Num("PRNTPGTO10", 9999),
          Num("PRNTCPFR5", 1),
          Num("PRNTCPTO5", 9999),
          Num("PRNTCPTO1", 9999)});
}

TEST_F(ReptHooksTest, AfterPutRules) {
  struct Step {
    FieldValue put;
    std::vector<FieldValue> after;
  };
  const Step steps[] = {
      // A user-defined paper size prints with the user's layout file, and
      // the switch stays when the size is set back.
      {Num("PAGESIZE", 5), {Num("SWRPTFILE", 1)}},
      {Num("PAGESIZE", 0), {Num("SWRPTFILE", 1)}},
      // Any change of the margin switch gives the narrow margins.
      {Num("SWMARGINS", 1),
       {Num("MGNLEFT", 350), Num("MGNRIGHT", 350), Num("MGNTOP", 750), Num("MGNBOTTOM", 500)}},
      // The palette rule of the page-header lines, both ways.
      {Num("FONTCOL3", 8), {Num("FONTRED3", 255), Num("FONTGRN3", 0), Num("FONTBLU3", 0)}},
      {Num("SECBGRED2", 192), {Num("SECBGCOL2", 16)}},
      {Num("SECBGGRN2", 192), {Num("SECBGCOL2", 16)}},
      {Num("SECBGBLU2", 192), {Num("SECBGCOL2", 7)}},
      // Index 16 on its own: the components become 0.
      {Num("BRDRCOL3", 5), {Num("BRDRRED3", 128), Num("BRDRGRN3", 0), Num("BRDRBLU3", 128)}},
      {Num("BRDRCOL3", 16), {Num("BRDRRED3", 0), Num("BRDRGRN3", 0), Num("BRDRBLU3", 0)}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.put.field + " = " + std::to_string(s.put.number));
    ASSERT_EQ(Put(s.put), 0) << ::testing::PrintToString(Messages());
    Expect(s.after);
  }
}

TEST_F(ReptHooksTest, DeliveryRecordCheck) {
  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::vector<int32_t> messages;  // empty: stored
  };
  const Case cases[] = {
      {"printer", {Num("DELMETHOD", 1)}, {}},
      {"file without name and folder",
       {Num("DELMETHOD", 3), Text("FILENAME", "")},
       {kMsgFileNameBlank, kMsgFolderBlank}},
      {"file", {Num("DELMETHOD", 3), Text("PRINTDIR", "/tmp/out")}, {}},
      {"e-mail without recipient", {Num("DELMETHOD", 4)}, {kMsgRecipientBlank}},
      {"e-mail without message or group",
       {Num("DELMETHOD", 4), Text("EMAILMSGID", ""), Num("SWETYPE", 1)},
       {kMsgEmailMessageBlank, kMsgRecipientGroupBlank}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewSpec(v_, "DLV" + std::to_string(++n));
    for (const FieldValue& f : c.puts) ASSERT_EQ(Put(f), 0) << f.field;
    const host::Status s = host::viewInsert(v_.rvh, v_.view);
    const std::vector<std::string> messages = Messages();
    if (c.messages.empty()) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(messages);
      continue;
    }
    EXPECT_TRUE(host::isError(s));
    std::vector<std::string> expected;
    for (int32_t m : c.messages) expected.push_back(host::textGet(host::kAppQX, m));
    ASSERT_GE(messages.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + expected.size()),
              expected);
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(v_.rvh, v_.view, &exists), 0);
    EXPECT_EQ(exists, 0);
  }
}

TEST_F(ReptHooksTest, DefaultsFollowTheCompany) {
  View ltd = Open("QX0190", links_[1]);
  ASSERT_EQ(host::viewInit(ltd.rvh, ltd.view), 0);
  ReptSampleTest::Expect(ltd, {Text("CURNCODE", "CAD"), Text("RATETYPE", "SP")});
}

// Check mode (pseudo-field 999999997 = 1): puts keep their values but have
// no side effects, the delivery check is skipped, the field checks still
// run (a user-defined paper needs its layout file whatever SWRPTFILE
// says); word 0 brings both back.
TEST_F(ReptHooksTest, CheckModeSkipsPutEffectsAndTheDeliveryCheck) {
  constexpr int32_t kCheckMode = 999999997;
  NewSpec(v_, "CHKMODE");
  const int16_t on = 1;
  ASSERT_EQ(host::viewPut(v_.rvh, v_.view, kCheckMode, &on, sizeof on, false), 0);
  for (const FieldValue& f :
       {Text("RPTFILE", "user.rpt"), Num("PAGESIZE", 5), Num("SWMARGINS", 1), Num("SWACTV", 0),
        Num("FONTCOL3", 8), Num("DELMETHOD", 3), Text("FILENAME", "")})
    ASSERT_EQ(Put(f), 0) << f.field;
  Expect({Num("PAGESIZE", 5), Num("SWRPTFILE", 0), Num("MGNLEFT", 750), Num("MGNTOP", 1000),
          Num("SWACTV", 0), Num("FONTCOL3", 8), Num("FONTRED3", 0)});
  unsigned char packed[5] = {};
  ASSERT_EQ(host::viewGet(v_.rvh, v_.view, tmpl::kFieldDateInac, packed, sizeof packed), 0);
  int32_t inactive = -1;
  host::dateUnpack(packed, &inactive);
  EXPECT_EQ(inactive, 0);
  EXPECT_TRUE(host::isError(Put(Text("ROWSETID", "NOSUCH"))));
  Messages();
  EXPECT_EQ(host::viewInsert(v_.rvh, v_.view), 0) << ::testing::PrintToString(Messages());

  const int16_t off = 0;
  ASSERT_EQ(host::viewPut(v_.rvh, v_.view, kCheckMode, &off, sizeof off, false), 0);
  ASSERT_EQ(Put(Num("PAGESIZE", 0)), 0);
  ASSERT_EQ(Put(Num("PAGESIZE", 5)), 0);
  Expect({Num("SWRPTFILE", 1)});
  ASSERT_EQ(Put(Text("RPTFILE", "user.rpt")), 0);
  EXPECT_TRUE(host::isError(host::viewUpdate(v_.rvh, v_.view)));
  EXPECT_EQ(Messages(), (std::vector<std::string>{host::textGet(host::kAppQX, kMsgFileNameBlank),
                                                  host::textGet(host::kAppQX, kMsgFolderBlank)}));
}

// A layout file switched on by the paper size is checked at the update
// even though RPTFILE was not put, and the refusal says why the paper needs
// one; switching SWRPTFILE off again does not let a user-defined paper go
// without it (runklv would refuse it), in the same words.
TEST_F(ReptHooksTest, UserPaperSizeNeedsALayoutFile) {
  const std::vector<std::string> refused = {
      "Invalid Input. Report File Name cannot be blank: a specification on a user-defined paper "
      "(PAGESIZE 5) prints with the layout file it names."};
  NewSpec(v_, "PAPER");
  ASSERT_EQ(host::viewInsert(v_.rvh, v_.view), 0) << ::testing::PrintToString(Messages());
  ASSERT_EQ(Put(Num("PAGESIZE", 5)), 0);
  EXPECT_TRUE(host::isError(host::viewUpdate(v_.rvh, v_.view)));
  EXPECT_EQ(Messages(), refused);
  ASSERT_EQ(Put(Num("SWRPTFILE", 0)), 0);
  EXPECT_TRUE(host::isError(host::viewUpdate(v_.rvh, v_.view)));
  EXPECT_EQ(Messages(), refused);
  ASSERT_EQ(Put(Text("RPTFILE", "user.rpt")), 0);
  EXPECT_EQ(host::viewUpdate(v_.rvh, v_.view), 0) << ::testing::PrintToString(Messages());
  // A layout file of the user's on a standard paper says no more.
  ASSERT_EQ(Put(Num("PAGESIZE", 0)), 0);
  ASSERT_EQ(Put(Num("SWRPTFILE", 1)), 0);
  ASSERT_EQ(ReptSampleTest::Put(v_, Text("RPTFILE", ""), false), 0);
  EXPECT_TRUE(host::isError(host::viewUpdate(v_.rvh, v_.view)));
  EXPECT_EQ(Messages(), std::vector<std::string>{host::textGet(host::kAppQX, kMsgReportFileBlank)});
}

// A page without room is refused when it is typed, with one message naming
// the field (the company has no options: inches), where it printed the
// page header alone or descriptions without amounts; the record is not
// written.
TEST_F(ReptHooksTest, APageWithoutRoomIsRefused) {
  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::string message;  // "": stored
  };
  const std::vector<FieldValue> userPaper = {Num("PAGESIZE", 5), Text("RPTFILE", "user.rpt")};
  const auto with = [&](std::vector<FieldValue> more) {
    std::vector<FieldValue> all = userPaper;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"margins of 0", {Num("SWMARGINS", 1), Num("MGNLEFT", 0), Num("MGNTOP", 0)}, ""},
      {"a user paper of 4 by 3 inches", with({Num("UDHORIZ", 4000), Num("UDVERT", 3000)}), ""},
      {"a negative left margin",
       {Num("SWMARGINS", 1), Num("MGNLEFT", -5000)},
       "Invalid input. The left margin (MGNLEFT) is -5 inches: a margin cannot be below 0."},
      {"a negative bottom margin",
       {Num("SWMARGINS", 1), Num("MGNBOTTOM", -1)},
       "Invalid input. The bottom margin (MGNBOTTOM) is -0.001 inches: a margin cannot be below "
       "0."},
      {"margins wider than letter paper",
       {Num("SWMARGINS", 1), Num("MGNLEFT", 4000), Num("MGNRIGHT", 4000)},
       "Invalid input. The page is too narrow: the paper (letter, portrait) is 8.5 inches wide "
       "and the page prints 0.5 inches between its margins (MGNLEFT, MGNRIGHT), where it needs "
       "at least 1.291 inches (1860 twips)."},
      {"a user paper 0 wide", with({Num("UDHORIZ", 0)}),
       "Invalid input. The page is too narrow: the paper (UDHORIZ) is 0 inches wide and the page "
       "prints -1.5 inches between its margins (default), where it needs at least 1.291 inches "
       "(1860 twips)."},
      {"a user paper 1 inch high", with({Num("UDVERT", 1000)}),
       "Invalid input. The page is too short: the paper (UDVERT) is 1 inches high and the page "
       "prints -0.5 inches between its margins (default), where it needs at least 1 inches (1440 "
       "twips)."},
      {"a user paper of negative width", with({Num("UDHORIZ", -8500)}),
       "Invalid input. The page is too narrow: the paper (UDHORIZ) is -8.5 inches wide and the "
       "page prints -10 inches between its margins (default), where it needs at least 1.291 "
       "inches (1860 twips)."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewSpec(v_, "PAGE" + std::to_string(++n));
    for (const FieldValue& f : c.puts) ASSERT_EQ(Put(f), 0) << f.field;
    const host::Status s = host::viewInsert(v_.rvh, v_.view);
    const std::vector<std::string> messages = Messages();
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(v_.rvh, v_.view, &exists), 0);
    if (c.message.empty()) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(messages);
      EXPECT_EQ(exists, 1);
      continue;
    }
    EXPECT_EQ(s, host::VIEW_VERIFY_FAILED);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(exists, 0);
  }
}

}  // namespace
}  // namespace qxrept::testing
