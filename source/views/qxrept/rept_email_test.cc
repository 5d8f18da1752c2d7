// QX0190's e-mail lookups (message, recipient, recipient group) and the
// page defaults that follow the machine's country and the options'
// measuring unit, through the runtime on the sample companies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "predefined_specs.h"
#include "rept_hooks.h"
#include "rept_sample_testing.h"

namespace qxrept::testing {
namespace {

using qxdesign::Num;
using qxdesign::Text;

class ReptEmailTest : public ReptSampleTest {
 protected:
  // A record of the keyed view `id`: field 1 the code, 2 the description,
  // 3 the active switch.
  void InsertCode(const char* id, const std::string& code, int16_t active) {
    View v = Open(id);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    for (int32_t n : {1, 2}) {
      uint16_t type[4] = {};
      ASSERT_EQ(host::viewType(v.rvh, v.view, n, type), 0);
      std::string text = code;
      text.resize(type[1], ' ');
      ASSERT_EQ(host::viewPut(v.rvh, v.view, n, text.data(), type[1], true), 0) << id;
    }
    ASSERT_EQ(host::viewPut(v.rvh, v.view, 3, &active, sizeof active, true), 0) << id;
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << id << ::testing::PrintToString(Messages());
  }

  static void SetTerritory(const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
    if (lang != nullptr) setenv("LANG", lang, 1);
    else unsetenv("LANG");
  }
};

TEST_F(ReptEmailTest, LookupsOfMessageRecipientAndGroup) {
  InsertCode("QX0030", "GOODMSG", 1);
  InsertCode("QX0030", "OLDMSG", 0);
  InsertCode("QX0035", "GOODRECP", 1);
  InsertCode("QX0035", "OLDRECP", 0);
  InsertCode("QX0040", "GOODGRP", 1);
  InsertCode("QX0040", "OLDGRP", 0);
  struct Case {
    const char* field;
    const char* value;
    std::vector<std::string> messages;  // empty: accepted
  };
  const Case cases[] = {
      {"EMAILMSGID", "", {}},
      {"EMAILMSGID", "GOODMSG", {}},
      {"EMAILMSGID", "NOSUCH", {"Invalid input. E-mail Message ID NOSUCH does not exist."}},
      {"EMAILMSGID", "OLDMSG", {"Invalid input. E-mail Message ID OLDMSG is inactive."}},
      {"RECIPIENT", "", {}},
      {"RECIPIENT", "GOODRECP", {}},
      {"RECIPIENT", "NOSUCH", {"Invalid input. Recipient ID NOSUCH does not exist."}},
      {"RECIPIENT", "OLDRECP", {"Invalid input. Recipient ID OLDRECP is inactive."}},
      {"RECGROUP", "", {}},
      {"RECGROUP", "GOODGRP", {}},
      {"RECGROUP", "NOSUCH", {"Invalid input. Recipient Group ID NOSUCH does not exist."}},
      {"RECGROUP", "OLDGRP", {"Invalid input. Recipient Group ID OLDGRP is inactive."}},
  };
  const View v = Open("QX0190");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  Messages();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    // Both recipient kinds: the checks look whatever SWETYPE says.
    for (int16_t kind : {0, 1}) {
      ASSERT_EQ(Put(v, Num("SWETYPE", kind)), 0);
      const host::Status s = Put(v, Text(c.field, c.value));
      EXPECT_EQ(s, c.messages.empty() ? host::VIEW_OK : host::VIEW_CHECK_FAILED);
      EXPECT_EQ(Messages(), c.messages);
    }
  }
}

TEST_F(ReptEmailTest, PageDefaultsFollowCountryAndUnit) {
  const std::vector<qxdesign::FieldValue> inches = {Num("MGNLEFT", 750),  Num("MGNRIGHT", 750),
                                                    Num("MGNTOP", 1000),  Num("MGNBOTTOM", 750),
                                                    Num("UDHORIZ", 8500), Num("UDVERT", 11000)};
  const std::vector<qxdesign::FieldValue> cm = {Num("MGNLEFT", 2000),  Num("MGNRIGHT", 2000),
                                                Num("MGNTOP", 2550),   Num("MGNBOTTOM", 2000),
                                                Num("UDHORIZ", 21000), Num("UDVERT", 29700)};
  // No territory, no options table: letter, inches, no error.
  SetTerritory(nullptr);
  {
    const View v = Open("QX0190");
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    Expect(v, {Num("PAGESIZE", 0)});
    Expect(v, inches);
  }
  // Options in centimetres on a German machine: A4 and centimetres, and
  // the narrow margins in centimetres.
  {
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText("QX0001"), &rvh), 0);
    ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0);
    host::rvRelease(rvh);
    View create = Open("QX0001");
    ASSERT_EQ(host::viewInit(create.rvh, create.view), 0);
    const int16_t units = kUnitCentimetres;
    ASSERT_EQ(host::viewPut(create.rvh, create.view, 10, &units, sizeof units, true), 0);
    ASSERT_EQ(host::viewInsert(create.rvh, create.view), 0);
  }
  SetTerritory("de_DE.UTF-8");
  {
    const View v = Open("QX0190");
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    Expect(v, {Num("PAGESIZE", 2)});
    Expect(v, cm);
    ASSERT_EQ(Put(v, Num("SWMARGINS", 1)), 0);
    Expect(v, {Num("MGNLEFT", 1000), Num("MGNRIGHT", 1000), Num("MGNTOP", 2000),
               Num("MGNBOTTOM", 1250)});
  }
  // A US machine: letter, still in the options' centimetres.
  SetTerritory("en_US.UTF-8");
  {
    const View v = Open("QX0190");
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    Expect(v, {Num("PAGESIZE", 0)});
    Expect(v, cm);
  }
  // The predefined specifications of a centimetre company: written again
  // into a new table, they carry centimetre margins.
  {
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText("QX0190"), &rvh), 0);
    ASSERT_EQ(host::viewDrop(rvh, session_, link_), 0);
    ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0);
    host::rvRelease(rvh);
    const View v = Open("QX0190");
    for (const PredefinedSpec& spec : PredefinedSpecs()) {
      SCOPED_TRACE(spec.id);
      ASSERT_EQ(Put(v, Text("REPTDEFID", spec.id)), 0);
      ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
      for (const qxdesign::FieldValue& f : PredefinedSpecFields(spec, 0, false))
        if (f.field.rfind("MGN", 0) == 0) Expect(v, {f});
    }
    // The two units give different margins, so the test tells them apart.
    auto margins = [](bool inInches) {
      std::string out;
      for (const qxdesign::FieldValue& f : PredefinedSpecFields(PredefinedSpecs()[0], 0, inInches))
        if (f.field.rfind("MGN", 0) == 0) out += f.field + "=" + std::to_string(f.number) + " ";
      return out;
    };
    EXPECT_FALSE(margins(false).empty());
    EXPECT_NE(margins(false), margins(true));
  }
  SetTerritory(nullptr);
}

}  // namespace
}  // namespace qxrept::testing
