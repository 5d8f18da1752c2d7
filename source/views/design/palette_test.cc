// The palette both ways: every index 0..15 gives its colour, and the
// colour comes back as the same index except for the second white (15),
// which comes back as 14; colours outside the palette and indexes outside
// 0..15 have no counterpart.
#include "design/palette.h"

#include <gtest/gtest.h>

namespace qxdesign {
namespace {

TEST(Palette, IndexToColourAndBack) {
  const struct {
    int16_t index;
    Rgb colour;
    int16_t back;  // PaletteIndex of the colour
  } cases[] = {
      {0, {0, 0, 0}, 0},         {1, {128, 0, 0}, 1},       {6, {0, 128, 128}, 6},
      {7, {192, 192, 192}, 7},   {8, {255, 0, 0}, 8},       {13, {0, 255, 255}, 13},
      {14, {255, 255, 255}, 14}, {15, {255, 255, 255}, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Rgb got = {-1, -1, -1};
    ASSERT_TRUE(PaletteColour(c.index, &got));
    EXPECT_EQ(got, c.colour);
    EXPECT_EQ(PaletteIndex(got), c.back);
  }
  // The fifteen matchable colours are distinct, so each index comes back.
  for (int16_t i = 0; i < 15; ++i) {
    Rgb got;
    ASSERT_TRUE(PaletteColour(i, &got));
    EXPECT_EQ(PaletteIndex(got), i);
  }
}

TEST(Palette, NoCounterpartOutsideThePalette) {
  for (int16_t index : {int16_t{-1}, kCustomColour, int16_t{17}, int16_t{255}}) {
    Rgb untouched = {1, 2, 3};
    EXPECT_FALSE(PaletteColour(index, &untouched)) << index;
    EXPECT_EQ(untouched, (Rgb{1, 2, 3})) << index;
  }
  const Rgb others[] = {{1, 2, 3}, {192, 192, 191}, {255, 255, 254}, {128, 128, 129}, {-1, 0, 0}};
  for (const Rgb& c : others) EXPECT_EQ(PaletteIndex(c), kCustomColour) << c.red;
}

}  // namespace
}  // namespace qxdesign
