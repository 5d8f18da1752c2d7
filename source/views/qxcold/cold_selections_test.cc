// QX0121 on the sample installation (companies SAMEUR, SAMINC, SAMLTD;
// company groups NORTH and, inactive, OLD): the companies and segment
// values a column selects. A column of one company names a company of the
// system, a column of a company group a group of QX0010; a range of
// companies or of segment values may leave either end open (blank) but
// may not run backwards. Each value is refused when it is put with checks, and a line
// whose fields were put without them is refused when it is stored, in the
// same words.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cold_sample_testing.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

class ColdSelectionsTest : public testing::ColdSampleTest {
 protected:
  // The company groups NORTH and OLD (inactive), made by the first test.
  void SetUp() override {
    ColdSampleTest::SetUp();
    const View groups = Open("QX0010");
    const auto put = [&](int32_t n, const std::string& text) {
      return host::viewPut(groups.rvh, groups.view, n, text.data(),
                           static_cast<int32_t>(text.size()), false);
    };
    for (const auto& [id, active] : {std::pair{"NORTH", 1}, std::pair{"OLD", 0}}) {
      ASSERT_EQ(host::viewInit(groups.rvh, groups.view), 0);
      ASSERT_EQ(put(kGroupKey, id), 0);
      int32_t exists = 0;
      ASSERT_EQ(host::viewExists(groups.rvh, groups.view, &exists), 0);
      if (exists != 0) continue;
      ASSERT_EQ(put(kGroupDesc, std::string("Group ") + id), 0);
      const int16_t swactv = static_cast<int16_t>(active);
      ASSERT_EQ(host::viewPut(groups.rvh, groups.view, kGroupActive, &swactv, 2, false), 0);
      ASSERT_EQ(host::viewInsert(groups.rvh, groups.view), 0)
          << ::testing::PrintToString(Messages().front().text);
    }
    Messages();
  }
  static constexpr int32_t kGroupKey = 1, kGroupDesc = 2, kGroupActive = 3;  // QX0010
};

struct Selection {
  std::vector<std::pair<int32_t, int16_t>> numbers;    // put first, unchecked
  std::vector<std::pair<int32_t, const char*>> texts;  // then these, unchecked
  int32_t field;                                       // the text field put last
  const char* value;
  const char* message;  // nullptr: accepted
};

constexpr const char* kNoCompany = "Invalid input. Company NOSUCH does not exist.";
constexpr const char* kBlankCompany =
    "Invalid input. Company cannot be blank in a column of one company (Company Reference Type "
    "1).";
constexpr const char* kCompaniesBackwards =
    "Invalid input. Company range from SAMLTD to SAMEUR (ORGID, ORGIDTO) selects nothing: its "
    "start comes after its end.";

const Selection kSelections[] = {
    // One company: blank refused, a company of the system taken.
    {{{kCoyRefType, 1}}, {}, kOrgId, "SAMLTD", nullptr},
    {{{kCoyRefType, 1}}, {}, kOrgId, "SAMEUR", nullptr},
    {{{kCoyRefType, 1}}, {}, kOrgId, "NOSUCH", kNoCompany},
    {{{kCoyRefType, 1}}, {}, kOrgId, "", kBlankCompany},
    // The system database's own organisation is no company.
    {{{kCoyRefType, 1}}, {}, kOrgId, "KLVSYS", "Invalid input. Company KLVSYS does not exist."},
    // ORGID is not read by every company or a company group.
    {{{kCoyRefType, 0}}, {}, kOrgId, "NOSUCH", nullptr},
    {{{kCoyRefType, 2}}, {{kGroupId, "NORTH"}}, kOrgId, "NOSUCH", nullptr},
    // A company group: a group of QX0010, in the group lookup's words; an
    // inactive group still selects its companies.
    {{{kCoyRefType, 2}}, {}, kGroupId, "NORTH", nullptr},
    {{{kCoyRefType, 2}}, {}, kGroupId, "OLD", nullptr},
    {{{kCoyRefType, 2}},
     {},
     kGroupId,
     "NOSUCH",
     "Invalid input. Company Group NOSUCH does not exist."},
    {{{kCoyRefType, 2}}, {}, kGroupId, "", "Invalid input. Company Group cannot be blank."},
    // GROUPID is read by a column of a company group only.
    {{{kCoyRefType, 1}}, {{kOrgId, "SAMINC"}}, kGroupId, "NOSUCH", nullptr},
    {{{kCoyRefType, 0}}, {}, kGroupId, "NOSUCH", nullptr},
    // A range: either end open, the ends need not be companies.
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {}, kOrgId, "", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {{kOrgIdTo, "SAMLTD"}}, kOrgId, "", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {{kOrgId, ""}}, kOrgIdTo, "SAMLTD", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {{kOrgId, "SAMINC"}}, kOrgIdTo, "", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {{kOrgId, "SAMA"}}, kOrgIdTo, "SAMZ", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}}, {{kOrgId, "SAMINC"}}, kOrgIdTo, "SAMINC", nullptr},
    {{{kCoyRefType, 1}, {kCoyRange, 1}},
     {{kOrgId, "SAMLTD"}},
     kOrgIdTo,
     "SAMEUR",
     kCompaniesBackwards},
    // ORGIDTO is read by a range of companies only.
    {{{kCoyRefType, 1}}, {{kOrgId, "SAMLTD"}}, kOrgIdTo, "SAMEUR", nullptr},
    {{{kCoyRefType, 0}, {kCoyRange, 1}}, {{kOrgId, "SAMLTD"}}, kOrgIdTo, "SAMEUR", nullptr},
    // A range of segment values.
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, "999"}},
     kAcctSegTo,
     "000",
     "Invalid input. Segment 2 range from 999 to 000 (ACCTSEG, ACCTSEGTO) selects nothing: its "
     "start comes after its end."},
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "000003"}, {kAcctSeg, "20"}},
     kAcctSegTo,
     "10",
     "Invalid input. Segment 3 range from 20 to 10 (ACCTSEG, ACCTSEGTO) selects nothing: its "
     "start comes after its end."},
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, "100"}},
     kAcctSegTo,
     "300",
     nullptr},
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, "200"}},
     kAcctSegTo,
     "200",
     nullptr},
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, "999"}},
     kAcctSegTo,
     "",
     nullptr},
    {{{kAcctSegRef, 1}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, ""}},
     kAcctSegTo,
     "000",
     nullptr},
    // One segment value, or no segment selection: ACCTSEGTO is not read.
    {{{kAcctSegRef, 1}, {kSwRange, 0}},
     {{kSegNo, "2"}, {kAcctSeg, "999"}},
     kAcctSegTo,
     "000",
     nullptr},
    {{{kAcctSegRef, 0}, {kSwRange, 1}},
     {{kSegNo, "2"}, {kAcctSeg, "999"}},
     kAcctSegTo,
     "000",
     nullptr},
};

TEST_F(ColdSelectionsTest, CompaniesAndSegmentValuesSelectSomething) {
  for (const Selection& c : kSelections) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " '" + c.value + "'");
    for (const bool store : {false, true}) {
      SCOPED_TRACE(store ? "stored" : "put");
      ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
      ASSERT_EQ(PutText(kColSetId, "PICK"), 0);
      ASSERT_EQ(PutText(kColId, "A"), 0);
      ASSERT_EQ(PutInt16(kFunction, 2), 0);
      for (const auto& [field, number] : c.numbers) ASSERT_EQ(PutInt16(field, number), 0);
      for (const auto& [field, text] : c.texts) ASSERT_EQ(PutText(field, text), 0);
      Messages();
      const std::string message = c.message ? c.message : "";
      ExpectTakenOrRefused(PutText(c.field, c.value, !store), store,
                           c.message ? &message : nullptr);
      if (c.message != nullptr && !store) {
        EXPECT_EQ(GetText(c.field, c.field == kAcctSegTo ? 45
                                   : c.field == kGroupId ? 12
                                                         : 6),
                  "")
            << "a refused value is not kept";
      }
    }
  }
}

}  // namespace
}  // namespace qxcold
