// The colours of a row kept in step through the runtime: a code put sets
// the components, a component put sets the code, each colour group on its
// own; unchanged puts do nothing; components outside 0..255 are refused.
#include "row_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "rowd_sample_testing.h"
#include "rowd_view.h"

namespace qxrowd {
namespace {

class RowPalette : public testing::SampleRowTest {
 protected:
  qxdesign::Rgb Colour(const qxdesign::ColourFamily& g) {
    return {GetI16(g.red), GetI16(g.green), GetI16(g.blue)};
  }
  // Every group but `except` holds its new-record colour.
  void ExpectOthersUntouched(int except) {
    for (int i = 0; i < kColourGroups; ++i) {
      if (i == except) continue;
      const qxdesign::ColourFamily& g = kRowColours.group[i];
      const bool white = g.index == kBackgColor || g.index == SectionField(kTxt, kBckgCol) ||
                         g.index == SectionField(kCur, kBckgCol) ||
                         g.index == SectionField(kPer, kBckgCol) ||
                         g.index == SectionField(kNum, kBckgCol);
      SCOPED_TRACE("group of field " + std::to_string(g.index));
      EXPECT_EQ(GetI16(g.index), white ? 15 : 0);
      EXPECT_EQ(Colour(g), white ? (qxdesign::Rgb{255, 255, 255}) : (qxdesign::Rgb{0, 0, 0}));
    }
  }
};

TEST(RowColourGroups, CodeThenItsThreeComponents) {
  // The row background and, per section, border, background and font.
  const int32_t codes[kColourGroups] = {79,  95,  99,  106, 125, 129, 136,
                                        157, 161, 168, 190, 194, 201};
  for (int i = 0; i < kColourGroups; ++i) {
    const qxdesign::ColourFamily& g = kRowColours.group[i];
    EXPECT_EQ(g.index, codes[i]);
    EXPECT_EQ(g.red, codes[i] + 1);
    EXPECT_EQ(g.blue, codes[i] + 3);
    EXPECT_TRUE(rowdIsColourComponent(g.green));
    EXPECT_FALSE(rowdIsColourComponent(g.index));
  }
  EXPECT_FALSE(rowdIsColourComponent(SectionField(kTxt, kFntSize)));
}

TEST_F(RowPalette, EachSideOfAColourFollowsTheOther) {
  struct Put {
    int member;  // 0 the code, 1..3 red, green, blue
    int16_t value;
  };
  const struct {
    const char* name;
    std::vector<Put> puts;
    int16_t code;
    qxdesign::Rgb colour;
  } cases[] = {
      {"code 7", {{0, 7}}, 7, {192, 192, 192}},
      {"code 0", {{0, 0}}, 0, {0, 0, 0}},
      {"code 14", {{0, 14}}, 14, {255, 255, 255}},
      {"code 15", {{0, 3}, {0, 15}}, 15, {255, 255, 255}},
      {"code 16 keeps the colour", {{1, 1}, {2, 2}, {3, 3}, {0, 4}, {0, 16}}, 16, {0, 0, 128}},
      {"components of a palette colour",
       {{0, 0}, {1, 192}, {2, 192}, {3, 192}},
       7,
       {192, 192, 192}},
      {"components of no palette colour", {{1, 1}, {2, 2}, {3, 3}}, 16, {1, 2, 3}},
      {"white components", {{0, 0}, {1, 255}, {2, 255}, {3, 255}}, 14, {255, 255, 255}},
      {"code outside the palette", {{0, 9}, {0, 40}}, 40, {0, 255, 0}},
  };
  for (int i = 0; i < kColourGroups; i += 4) {  // the row and one group of each section
    const qxdesign::ColourFamily& g = kRowColours.group[i];
    const int32_t fields[4] = {g.index, g.red, g.green, g.blue};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", group of field " + std::to_string(g.index));
      ASSERT_EQ(host::viewRecordClear(rvh_, view_), 0);
      for (const Put& p : c.puts) ASSERT_EQ(PutI16(fields[p.member], p.value), 0) << Messages();
      EXPECT_EQ(GetI16(g.index), c.code);
      EXPECT_EQ(Colour(g), c.colour);
      ExpectOthersUntouched(i);
    }
  }
}

// A put that leaves the value as it was changes nothing else: the new
// record's white is code 15, which its components alone would make 14.
TEST_F(RowPalette, UnchangedPutLeavesTheOtherSide) {
  ASSERT_EQ(PutI16(kBgcRed, 255), 0);
  EXPECT_EQ(GetI16(kBackgColor), 15);
  ASSERT_EQ(PutI16(kBgcRed, 254), 0);
  EXPECT_EQ(GetI16(kBackgColor), 16);
  ASSERT_EQ(PutI16(kBgcRed, 255), 0);
  EXPECT_EQ(GetI16(kBackgColor), 14);
}

TEST_F(RowPalette, ComponentsOutsideTheirRangeAreRefused) {
  const int32_t blue = SectionField(kPer, kFntCBlu);
  for (int16_t bad : {int16_t{256}, int16_t{300}, int16_t{-1}}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(PutI16(blue, bad, true), 0);
    EXPECT_EQ(Messages(), "Invalid Input. A colour component must be from 0 to 255.");
    EXPECT_EQ(GetI16(blue), 0);
    EXPECT_EQ(GetI16(SectionField(kPer, kFntColr)), 0);
  }
  // Stored without checks, the verification refuses it.
  ASSERT_EQ(PutText(kRowId, "100", true), 0);
  ASSERT_EQ(PutI16(kType, 2), 0);
  ASSERT_EQ(PutI16(blue, 256), 0);
  EXPECT_NE(host::viewVerify(rvh_, view_), 0);
  EXPECT_NE(Messages().find("A colour component must be from 0 to 255."), std::string::npos);
  ASSERT_EQ(PutI16(blue, 255, true), 0);
  EXPECT_EQ(host::viewVerify(rvh_, view_), 0) << Messages();
}

}  // namespace
}  // namespace qxrowd
