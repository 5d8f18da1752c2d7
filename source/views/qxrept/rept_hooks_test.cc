// QX0190 through the runtime: new-record defaults, the after-put rules and
// the record check of the delivery settings.
#include "rept_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxcolh/design_runtime_testing.h"
#include "qxrept_view.h"
#include "host/text.h"
#include "rept_rules.h"

namespace qxrept {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using qxdesign::testing::DesignRuntimeTest;
using qxdesign::testing::ExpectStored;

class ReptHooksTest : public DesignRuntimeTest {
 protected:
  void SetUp() override {
    DesignRuntimeTest::SetUp();
    ASSERT_EQ(Create("QX0190"), 0);
    Open("QX0190", &rvh_, &view_);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    Messages();
  }

  host::Status Put(const FieldValue& f) {
    const int32_t n = qxdesign::FieldByName(kView, f.field);
    EXPECT_NE(n, 0) << f.field;
    if (f.isText)
      return host::viewPut(rvh_, view_, n, f.text.data(), static_cast<int32_t>(f.text.size()),
                           true);
    if (tmpl::FieldDef(kView, n).type == host::kTypeDecimal) {
      unsigned char packed[10] = {};
      host::decFromScaled(packed, 10, f.number);
      return host::viewPut(rvh_, view_, n, packed, 10, true);
    }
    const auto x = static_cast<int16_t>(f.number);
    return host::viewPut(rvh_, view_, n, &x, sizeof x, true);
  }
  void Expect(const std::vector<FieldValue>& values) {
    for (const FieldValue& f : values) ExpectStored(kView, rvh_, view_, f);
  }

  host::RvHandle rvh_ = 0;
  host::ViewHandle view_ = 0;
};

TEST_F(ReptHooksTest, NewRecordDefaults) {
  Expect({Num("SWACTV", 1), Num("ROUNDING", 1), Num("NOCOPIES", 1), Text("EMAILMSGID", "DEFAULT"),
          Text("FILENAME", "$ORGID_$REPORT_$YEAR_$PERIOD"), Num("PAGESIZE", 0),
          Num("MGNLEFT", 750), Num("MGNRIGHT", 750), Num("MGNTOP", 1000), Num("MGNBOTTOM", 750),
          Num("UDHORIZ", 8500), Num("UDVERT", 11000), Num("SUPBLNK3", 0), Num("SUPBLNK4", 1),
          Num("SUPBLNK10", 1), Num("CANGROW1", 1), Num("FNTSIZE10", 8),
          Text("FNTNAME1", "<Default>"), Num("SECBGCOL1", 15), Num("SECBGBLU10", 255),
          Num("BDRBGCOL10", 15), Num("BDRBGRED1", 255), Num("BRDRCOL1", 0), Num("PRNTPGFR1", 1),
          Num("PRNTPGTO10", 9999), Num("PRNTCPFR5", 1), Num("PRNTCPTO5", 9999),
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
      {"file without name and folder", {Num("DELMETHOD", 3), Text("FILENAME", "")},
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
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    ASSERT_EQ(Put(Text("REPTDEFID", "DLV" + std::to_string(++n))), 0);
    for (const FieldValue& f : c.puts) ASSERT_EQ(Put(f), 0) << f.field;
    const host::Status s = host::viewInsert(rvh_, view_);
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
    ASSERT_EQ(host::viewExists(rvh_, view_, &exists), 0);
    EXPECT_EQ(exists, 0);
  }
}

}  // namespace
}  // namespace qxrept
