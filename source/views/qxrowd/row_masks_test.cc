// The selection value masks and the selection reset of QX0111 through the
// runtime, on SAMINC (segments of length 4, 3 and 2; the fourth inactive):
// the mask a client is told, the mask a put and a verification apply, and
// what a change of SELECTBYn leaves in the selection.
#include "row_masks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/roto.h"
#include "host/runtime.h"
#include "host/text.h"
#include "rowd_sample_testing.h"
#include "rowd_view.h"

namespace qxrowd {
namespace {

class SelectionMasks : public testing::SampleRowTest {};

using testing::TrimRight;

TEST_F(SelectionMasks, MaskAndResetFollowTheKindOfSelection) {
  const struct {
    int16_t selectBy;
    const char* mask;  // of SELECTFRn and SELECTTOn
    size_t zs;         // "Z" characters SELECTTOn starts with
  } cases[] = {
      {1, "%-45X", 45},  {2, "%-12N", 12}, {3, "%-12N", 12}, {4, "%-45X", 45}, {5, "%-4N", 4},
      {6, "%-3N", 3},    {7, "%-2N", 2},   {8, "%-15N", 0},  // segment 4, inactive: no length
      {14, "%-15N", 0},                                      // segment 10, none
      {15, "%-45X", 45}, {0, "%-45X", 45},
  };
  for (int n : {1, 4}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("selection " + std::to_string(n) + " SELECTBY " + std::to_string(c.selectBy));
      // A selection of another kind with a value in every field.
      ASSERT_EQ(PutI16(SelectBy(n), c.selectBy == 1 ? 2 : 1), 0);
      ASSERT_EQ(PutI16(SelType(n), 2), 0);
      ASSERT_EQ(PutText(SelectFr(n), "A1", false), 0);
      ASSERT_EQ(PutText(SelectTo(n), "B2", false), 0);
      ASSERT_EQ(PutI16(GrpCatFr(n), 30), 0);
      ASSERT_EQ(PutI16(GrpCatTo(n), 40), 0);

      ASSERT_EQ(PutI16(SelectBy(n), c.selectBy), 0) << Messages();
      EXPECT_EQ(GetI16(SelType(n)), 0);
      EXPECT_EQ(GetText(SelectFr(n)), std::string(45, ' '));
      EXPECT_EQ(GetText(SelectTo(n)), std::string(c.zs, 'Z') + std::string(45 - c.zs, ' '));
      EXPECT_EQ(GetI16(GrpCatFr(n)), 0);
      EXPECT_EQ(GetI16(GrpCatTo(n)), 0);
      EXPECT_EQ(MaskOf(SelectFr(n)), c.mask);
      EXPECT_EQ(MaskOf(SelectTo(n)), c.mask);
    }
  }
  // The other selections keep what they had: blank values, their own masks.
  EXPECT_EQ(GetText(SelectTo(2)), std::string(45, ' '));
  EXPECT_EQ(MaskOf(SelectFr(3)), "%-45X");
  // Other fields keep their own presentation.
  EXPECT_EQ(MaskOf(kRowId), "%-12N");
  EXPECT_EQ(Messages(), "");
}

TEST_F(SelectionMasks, UnchangedSelectByKeepsTheSelection) {
  ASSERT_EQ(PutI16(SelectBy(2), 5), 0);
  ASSERT_EQ(PutI16(SelType(2), 1), 0);
  ASSERT_EQ(PutText(SelectFr(2), "1000", true), 0);
  ASSERT_EQ(PutI16(SelectBy(2), 5), 0);
  EXPECT_EQ(GetI16(SelType(2)), 1);
  EXPECT_EQ(TrimRight(GetText(SelectFr(2))), "1000");
  EXPECT_EQ(TrimRight(GetText(SelectTo(2))), "ZZZZ");
}

// A put takes the value in the mask's form or refuses it; a value stored
// without checks is refused by the verification through the same mask.
TEST_F(SelectionMasks, PutsAndVerificationApplyTheMask) {
  const struct {
    int16_t selectBy;
    const char* value;
    bool taken;
    const char* stored;  // when taken
  } cases[] = {
      {5, "1000", true, "1000"},         {5, "ab12", true, "AB12"},
      {5, "10000", false, nullptr},      {5, "10-0", false, nullptr},
      {6, "400", true, "400"},           {6, "4000", false, nullptr},
      {2, "ASSETS", true, "ASSETS"},     {2, "ASSETS-CURRENT", false, nullptr},
      {1, "1000-100", true, "1000-100"}, {1, "10000", true, "10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selectBy) + " " + c.value);
    ASSERT_EQ(PutI16(SelectBy(1), c.selectBy == 1 ? 2 : 1), 0);
    ASSERT_EQ(PutI16(SelectBy(1), c.selectBy), 0);
    const host::Status s = PutText(SelectFr(1), c.value, true);
    if (c.taken) {
      EXPECT_EQ(s, 0) << Messages();
      EXPECT_EQ(TrimRight(GetText(SelectFr(1))), c.stored);
    } else {
      EXPECT_NE(s, 0);
      EXPECT_NE(Messages(), "");
      EXPECT_EQ(TrimRight(GetText(SelectFr(1))), "");
    }
  }

  // A description row with a value the segment mask does not take.
  ASSERT_EQ(PutText(kRowId, "100", true), 0) << Messages();
  ASSERT_EQ(PutI16(kType, 2), 0);
  ASSERT_EQ(PutI16(SelectBy(1), 5), 0);
  ASSERT_EQ(PutText(SelectFr(1), "12345", false), 0);
  EXPECT_NE(host::viewVerify(rvh_, view_), 0);
  EXPECT_NE(Messages(), "");
  ASSERT_EQ(PutText(SelectFr(1), "1234", true), 0) << Messages();
  EXPECT_EQ(host::viewVerify(rvh_, view_), 0) << Messages();
}

// The mask texts the records name: one per width.
TEST(WidthMasks, TextOfEachWidth) {
  for (int w = 1; w <= kWidthMasks; ++w)
    EXPECT_EQ(host::textGet(host::kAppQX, kTextWidthMask1 + w - 1), "%-" + std::to_string(w) + "N");
}

// A client that listens to the instance is told that the selection's value
// fields changed their presentation.
TEST_F(SelectionMasks, SubscribersHearOfTheNewPresentation) {
  static std::vector<intptr_t> told;
  told.clear();
  auto listener = [](intptr_t, int32_t reason, uint32_t, intptr_t info, intptr_t, intptr_t,
                     intptr_t) -> int16_t {
    if (reason == host::FIELD_PRESENTATION) told.push_back(info);
    return 0;
  };
  ASSERT_EQ(host::viewInstanceNotify(rvh_, view_, listener, 0, 0), 0);
  ASSERT_EQ(PutI16(SelectBy(3), 6), 0);
  EXPECT_EQ(told, (std::vector<intptr_t>{SelectFr(3), SelectTo(3)}));
  told.clear();
  ASSERT_EQ(PutI16(SelectBy(3), 6), 0);  // unchanged
  ASSERT_EQ(PutI16(kType, 1), 0);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace qxrowd
