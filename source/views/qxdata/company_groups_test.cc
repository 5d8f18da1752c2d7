// The company group views QX0010 and QX0011 through the runtime on the
// sample installation: a group of SAMINC and SAMLTD with its lines, the
// member facts read from each company's own database, the checks of the
// company ID and the rate type, and the delete of a group with its lines.
#include <gtest/gtest.h>

#include <string>

#include "company_data_testing.h"
#include "qxcoyd/coyd_view.h"
#include "qxcoyh/coyh_view.h"

namespace qxdata::testing {
namespace {

using qxcoyd::kBgnDate1;
using qxcoyd::kOrgId;
using qxcoyd::kRateType;
using qxcoyd::kSeqno;

class CompanyGroupsTest : public CompanyDataTest {
 protected:
  void SetUp() override {
    CompanyDataTest::SetUp();
    std::tie(h_, d_) = OpenGroupPair();
  }
  // A new group `id` with one pending line per company.
  void InsertGroup(const std::string& id, std::initializer_list<const char*> companies) {
    ASSERT_EQ(host::viewInit(h_.rvh, h_.view), 0);
    ASSERT_EQ(PutText(h_, qxcoyh::kGroupId, id, true, 12), 0);
    ASSERT_EQ(PutText(h_, qxcoyh::kDesc, "Group " + id, true, 60), 0);
    int32_t seq = 0;
    for (const char* org : companies) {
      ASSERT_EQ(host::viewInit(d_.rvh, d_.view), 0);
      ASSERT_EQ(PutInt32(d_, kSeqno, ++seq), 0);
      ASSERT_EQ(PutText(d_, kOrgId, org, true, 6), 0) << org;
      ASSERT_EQ(PutText(d_, kRateType, "SP", true, 2), 0) << org;
      ASSERT_EQ(host::viewInsert(d_.rvh, d_.view), 0) << org;
    }
    ASSERT_EQ(host::viewInsert(h_.rvh, h_.view), 0) << (Messages().empty() ? "" : "messages");
  }
  // The stored line `seq` of group `id`, read through a separate instance.
  bool LineExists(const std::string& id, int32_t seq) {
    View lines = Open("QX0011");
    EXPECT_EQ(PutText(lines, qxcoyd::kGroupId, id, false, 12), 0);
    EXPECT_EQ(PutInt32(lines, kSeqno, seq), 0);
    return host::viewRead(lines.rvh, lines.view) == 0;
  }

  View h_, d_;
};

TEST_F(CompanyGroupsTest, GroupOfTheSampleCompaniesIsStoredWithItsLines) {
  InsertGroup("SAMGRP", {"SAMINC", "SAMLTD"});
  EXPECT_TRUE(LineExists("SAMGRP", 1));
  EXPECT_TRUE(LineExists("SAMGRP", 2));
  EXPECT_FALSE(LineExists("SAMGRP", 3));

  // A fresh header instance reads the group back, active and stamped.
  View again = Open("QX0010");
  ASSERT_EQ(PutText(again, qxcoyh::kGroupId, "SAMGRP", false, 12), 0);
  ASSERT_EQ(host::viewRead(again.rvh, again.view), 0);
  EXPECT_EQ(GetText(again, qxcoyh::kDesc, 60), "Group SAMGRP");
  EXPECT_EQ(GetInt16(again, qxcoyh::kSwactv), 1);
  EXPECT_EQ(GetText(again, qxcoyh::kLastMnBy, 12), "ADMIN");
}

TEST_F(CompanyGroupsTest, LineShowsTheMemberCompanysFacts) {
  View lines = Open("QX0011");
  ASSERT_EQ(host::viewInit(lines.rvh, lines.view), 0);
  ASSERT_EQ(PutText(lines, kOrgId, "SAMLTD", true, 6), 0);
  EXPECT_EQ(GetText(lines, qxcoyd::kDesc, 60), "Sample Trading Ltd.");
  EXPECT_EQ(GetText(lines, qxcoyd::kHomeCur, 3), "CAD");
  EXPECT_EQ(GetInt16(lines, qxcoyd::kPerdFsc), 12);
  EXPECT_EQ(GetInt16(lines, qxcoyd::kQtr4Perd), 0);

  // The latest fiscal year of SAMLTD's calendar, as its own CS0002 has it.
  host::LinkId member = 0;
  ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", false, &member), 0);
  host::RvHandle rvh = 0;
  host::ViewHandle cal = 0;
  ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("CS0002"), member, 0, nullptr, 0,
                               &rvh, &cal),
            0);
  ASSERT_EQ(host::viewBrowse(rvh, cal, "", true), 0);
  unsigned char start[5] = {};
  int fetched = 0;
  while (host::viewFetch(rvh, cal) == 0) {
    ++fetched;
    ASSERT_EQ(host::viewGet(rvh, cal, 5, start, sizeof start), 0);
  }
  host::viewClose(rvh, cal);
  host::lnkClose(member);
  ASSERT_GT(fetched, 1);
  int32_t latest = 0;
  host::dateUnpack(start, &latest);
  EXPECT_EQ(GetDate(lines, kBgnDate1), latest);

  // Another member refreshes every fact; 13 periods with a long quarter.
  ASSERT_EQ(PutText(lines, kOrgId, "SAMEUR", true, 6), 0);
  EXPECT_EQ(GetText(lines, qxcoyd::kHomeCur, 3), "EUR");
  EXPECT_EQ(GetInt16(lines, qxcoyd::kPerdFsc), 13);
  EXPECT_EQ(GetInt16(lines, qxcoyd::kQtr4Perd), 4);
}

TEST_F(CompanyGroupsTest, CompanyIdCheck) {
  const struct {
    const char* org;
    bool valid;
    const char* message;
  } cases[] = {
      {"SAMLTD", true, nullptr},
      {"KLVSYS", false, "Invalid Input. Org ID must not be a system database."},
      {"", false, "Invalid input. Company ID cannot be blank."},
      {"NOSUCH", false, "Invalid input. Company ID NOSUCH does not exist."},
  };
  View lines = Open("QX0011");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.org);
    ASSERT_EQ(host::viewInit(lines.rvh, lines.view), 0);
    Messages();
    const host::Status s = PutText(lines, kOrgId, c.org, true, 6);
    const std::vector<std::string> posted = Messages();
    if (c.valid) {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(GetText(lines, kOrgId, 6), c.org);
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      ASSERT_FALSE(posted.empty());
      EXPECT_EQ(posted.front(), c.message);
      EXPECT_EQ(GetText(lines, kOrgId, 6), "");  // the refused value is not stored
    }
  }
}

TEST_F(CompanyGroupsTest, RateTypeCheck) {
  // SAMINC (the session company) keeps USD and is multicurrency.
  const struct {
    const char* org;
    const char* rateType;
    bool valid;
    const char* message;
  } cases[] = {
      {"SAMINC", "", true, nullptr},  // same currency: no translation
      {"SAMLTD", "SP", true, nullptr},
      {"SAMLTD", "AV", true, nullptr},
      {"SAMLTD", "", false, "Invalid input. Rate Type cannot be blank."},
      {"SAMLTD", "XX", false,
       "Invalid input. Rate type XX is not defined in Common Services. Select a different rate "
       "type or add the one you want to use in the Common Services Currency Rate Types Window."},
      {"SAMLTD", "NT", false,
       "Invalid input. No currency table exists in Common Services for Currency USD and Rate "
       "Type NT."},
  };
  // A rate type of Common Services without a currency table for USD.
  {
    host::LinkId system = 0;
    ASSERT_EQ(host::lnkSystem(session_, &system), 0);
    View types;
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("CS0004"), system, 0, nullptr, 0,
                                 &types.rvh, &types.view),
              0);
    open_.push_back(types);
    ASSERT_EQ(host::viewInit(types.rvh, types.view), 0);
    ASSERT_EQ(PutText(types, 1, "NT", false, 2), 0);
    ASSERT_EQ(host::viewInsert(types.rvh, types.view), 0);
  }
  View lines = Open("QX0011");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.org) + " " + c.rateType);
    ASSERT_EQ(host::viewInit(lines.rvh, lines.view), 0);
    ASSERT_EQ(PutText(lines, kOrgId, c.org, true, 6), 0);
    Messages();
    const host::Status s = PutText(lines, kRateType, c.rateType, true, 2);
    const std::vector<std::string> posted = Messages();
    if (c.valid) {
      EXPECT_EQ(s, 0);
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      ASSERT_FALSE(posted.empty());
      EXPECT_EQ(posted.front(), c.message);
    }
  }
}

TEST_F(CompanyGroupsTest, DeletingAGroupDeletesItsLines) {
  InsertGroup("GONE", {"SAMINC", "SAMLTD"});
  InsertGroup("KEPT", {"SAMLTD"});
  ASSERT_EQ(PutText(h_, qxcoyh::kGroupId, "GONE", false, 12), 0);
  ASSERT_EQ(host::viewRead(h_.rvh, h_.view), 0);
  ASSERT_EQ(host::viewDelete(h_.rvh, h_.view), 0);
  EXPECT_FALSE(LineExists("GONE", 1));
  EXPECT_FALSE(LineExists("GONE", 2));
  EXPECT_TRUE(LineExists("KEPT", 1));
}

}  // namespace
}  // namespace qxdata::testing
