// QX0121 through the runtime on the sample company SAMINC: the calculated
// fields IDXFRFISC, FILTER and SEG1.. as the host's account, segment and
// fiscal-set views understand them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cold_sample_testing.h"
#include "host/decimal.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdCalcFieldsTest = testing::ColdSampleTest;

TEST_F(ColdCalcFieldsTest, AmountFieldFollowsFunctionCodeAndNumber) {
  struct Step {
    int32_t field;
    int16_t value;
    int16_t idx;        // IDXFRFISC afterwards
    int16_t fieldHash;  // FIELDHASH afterwards
  };
  const Step steps[] = {
      {kFunction, 2, 1100, 0},  // a new column reads year-to-date amounts
      {kFieldName, 20, 0, 0},   // period 0 is no period: no amount yet
      {kFieldHash, 3, 3003, 3},  {kFunction, 6, 3003, 3}, {kFieldName, 24, 3403, 3},  // quarter 3
      {kFieldName, 18, 2800, 0},  // the current period takes no number
      {kFunction, 9, 0, 0},       // a calculation reads no amount
      {kFunction, 0, 0, 0},      {kFunction, 8, 2800, 0},
  };
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(GetInt16(kIdxFrFisc), 0) << "FUNCTION 0";
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.field) + " = " + std::to_string(s.value));
    ASSERT_EQ(PutInt16(s.field, s.value), 0);
    EXPECT_EQ(GetInt16(kIdxFrFisc), s.idx);
    EXPECT_EQ(GetInt16(kFieldHash), s.fieldHash);
  }
  // Stored and fetched again: the field is worked out from the record.
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(PutText(kColSetId, "AMOUNTS"), 0);
  ASSERT_EQ(PutText(kColId, "A"), 0);
  ASSERT_EQ(PutInt16(kFunction, 8), 0);
  ASSERT_EQ(PutInt16(kFieldName, 20), 0);
  ASSERT_EQ(PutInt16(kFieldHash, 12), 0);
  ASSERT_EQ(host::viewInsert(line_.rvh, line_.view), 0);
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(GetInt16(kIdxFrFisc), 0);
  ASSERT_EQ(host::viewBrowse(line_.rvh, line_.view, "COLSETID = \"AMOUNTS\"", true), 0);
  ASSERT_EQ(host::viewFetch(line_.rvh, line_.view), 0);
  EXPECT_EQ(GetInt16(kFunction), 8);
  EXPECT_EQ(GetInt16(kIdxFrFisc), 3012);
}

// The fiscal-set view answers the field a column names with the amount
// the column means: period 3's net change is the stored NETPERD3.
TEST_F(ColdCalcFieldsTest, TheFiscalSetViewAnswersTheAmountField) {
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(PutInt16(kFunction, 2), 0);
  ASSERT_EQ(PutInt16(kFieldName, 20), 0);
  ASSERT_EQ(PutInt16(kFieldHash, 3), 0);
  const int16_t field = GetInt16(kIdxFrFisc);
  ASSERT_NE(field, 0);

  constexpr int32_t kNetPeriod3 = 13;
  View sets = Open("GL0031");
  ASSERT_EQ(host::viewBrowse(sets.rvh, sets.view, "", true), 0);
  int compared = 0;
  for (int i = 0; i < 200 && compared < 5 && host::viewFetch(sets.rvh, sets.view) == 0; ++i) {
    unsigned char stored[10], answered[10];
    ASSERT_EQ(host::viewGet(sets.rvh, sets.view, kNetPeriod3, stored, 10), 0);
    ASSERT_EQ(host::viewGet(sets.rvh, sets.view, field, answered, 10), 0);
    int64_t a = 0, b = 0;
    ASSERT_EQ(host::decToScaled64(stored, 10, &a), 0);
    ASSERT_EQ(host::decToScaled64(answered, 10, &b), 0);
    if (a == 0) continue;
    EXPECT_EQ(b, a) << GetText(1, 45, &sets);
    ++compared;
  }
  EXPECT_EQ(compared, 5) << "fiscal sets with an amount in period 3";
}

// The accounts GL0110 selects with `filter`, by their segment 2 value.
std::map<std::string, int> SelectedDepartments(testing::ColdSampleTest::View accounts,
                                               const std::string& filter) {
  constexpr int32_t kSegment2 = 24;  // ACSEGVAL02
  std::map<std::string, int> out;
  EXPECT_EQ(host::viewBrowse(accounts.rvh, accounts.view, filter.c_str(), true), 0) << filter;
  while (host::viewFetch(accounts.rvh, accounts.view) == 0) {
    std::string value(15, ' ');
    EXPECT_EQ(host::viewGet(accounts.rvh, accounts.view, kSegment2, value.data(), 15), 0);
    value.erase(value.find_last_not_of(' ') + 1);
    ++out[value];
  }
  return out;
}

TEST_F(ColdCalcFieldsTest, FilterSelectsTheColumnsSegmentValues) {
  View accounts = Open("GL0110");
  const std::map<std::string, int> all = SelectedDepartments(accounts, "");
  ASSERT_GT(all.count("200"), 0u);
  ASSERT_GT(all.count("300"), 0u);

  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "");
  ASSERT_EQ(PutInt16(kAcctSegRef, 1), 0);
  ASSERT_EQ(PutText(kSegNo, "000002"), 0);
  ASSERT_EQ(PutText(kAcctSeg, "200"), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "(ACSEGVAL02 = \"200\")");
  EXPECT_EQ(SelectedDepartments(accounts, GetText(kFilter, 1024)),
            (std::map<std::string, int>{{"200", all.at("200")}}));

  ASSERT_EQ(PutInt16(kSwRange, 1), 0);
  ASSERT_EQ(PutText(kAcctSegTo, "300"), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "(ACSEGVAL02 >= \"200\" AND ACSEGVAL02 <= \"300\")");
  EXPECT_EQ(SelectedDepartments(accounts, GetText(kFilter, 1024)),
            (std::map<std::string, int>{{"200", all.at("200")}, {"300", all.at("300")}}));

  // A value that tries to widen the selection selects nothing; one longer
  // than the account's segment field is refused, never cut.
  ASSERT_EQ(PutInt16(kSwRange, 0), 0);
  ASSERT_EQ(PutText(kAcctSeg, "2\" OR A != \""), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "(ACSEGVAL02 = \"2\"\" OR A != \"\"\")");
  EXPECT_TRUE(SelectedDepartments(accounts, GetText(kFilter, 1024)).empty());
  ASSERT_EQ(PutText(kAcctSeg, "%"), 0);
  EXPECT_TRUE(SelectedDepartments(accounts, GetText(kFilter, 1024)).empty());
  EXPECT_EQ(PutText(kAcctSeg, "2\" OR ACSEGVAL02 != \"", true), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(GetText(kFilter, 1024), "(ACSEGVAL02 = \"%\")");

  // Stored and fetched again; no segment selection, no filter.
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(PutText(kColSetId, "SEGMENTS"), 0);
  ASSERT_EQ(PutText(kColId, "B"), 0);
  ASSERT_EQ(PutInt16(kAcctSegRef, 1), 0);
  ASSERT_EQ(PutText(kSegNo, "2"), 0);
  ASSERT_EQ(PutText(kAcctSeg, "300"), 0);
  ASSERT_EQ(host::viewInsert(line_.rvh, line_.view), 0);
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  ASSERT_EQ(GetText(kFilter, 1024), "");
  ASSERT_EQ(host::viewBrowse(line_.rvh, line_.view, "COLSETID = \"SEGMENTS\"", true), 0);
  ASSERT_EQ(host::viewFetch(line_.rvh, line_.view), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "(ACSEGVAL02 = \"300\")");
  ASSERT_EQ(PutInt16(kAcctSegRef, 0), 0);
  EXPECT_EQ(GetText(kFilter, 1024), "");
}

TEST_F(ColdCalcFieldsTest, SegmentFieldsHoldTheActiveSegments) {
  struct Segment {
    const char* id;
    int16_t type;
    const char* desc;
    int16_t length;
  };
  // SAMINC: segments 1 to 3 active, segment 4 inactive.
  const Segment want[] = {{"000001", 1, "Account", 4},
                          {"000002", 2, "Department", 3},
                          {"000003", 2, "Region", 2},
                          {"", 0, "", 0}};
  ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const int32_t id = kSeg1Id + 4 * (n - 1);
    EXPECT_EQ(GetText(id, 6), want[n - 1].id);
    EXPECT_EQ(GetInt16(id + 1), want[n - 1].type);
    EXPECT_EQ(GetText(id + 2, 60), want[n - 1].desc);
    EXPECT_EQ(GetInt16(id + 3), want[n - 1].length);
  }
  EXPECT_EQ(GetText(kSeg10Len - 3, 6), "");
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace qxcold
