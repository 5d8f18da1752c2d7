// The paper table: the widths the generator lays columns out in, each
// paper in both orientations, and the codes that have no size.
#include "host/paper.h"

#include <gtest/gtest.h>

namespace {

TEST(PaperTest, WidthsInTwipsAsTheColumnsAreLaidOut) {
  struct Case {
    int code, orientation;
    int64_t width, height;
  } const cases[] = {
      {0, 0, 12240000, 15840000}, {0, 1, 15840000, 12240000}, {1, 0, 12240000, 20160000},
      {1, 1, 20160000, 12240000}, {2, 0, 11907360, 16839360}, {2, 1, 16839360, 11907360},
      {3, 0, 16839360, 23814720}, {3, 1, 23814720, 16839360}, {4, 0, 23814720, 33678720},
      {4, 1, 33678720, 23814720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.code << " orientation " << c.orientation);
    host::PaperSize p{-1, -1};
    ASSERT_TRUE(host::paperSize(c.code, c.orientation, &p));
    EXPECT_EQ(p.widthMilli, c.width);
    EXPECT_EQ(p.heightMilli, c.height);
  }
  // Letter portrait without margins of its own leaves the width the
  // generator positions columns in: 12240 - 2160 - 345 - 75 = 9660.
  host::PaperSize letter{};
  ASSERT_TRUE(host::paperSize(host::kPaperLetter, host::kPortrait, &letter));
  EXPECT_EQ(letter.widthMilli / 1000 - host::kDefaultSideMarginsTwips - 345 - 75, 9660);
}

TEST(PaperTest, CodesWithoutASizeAreRefused) {
  host::PaperSize p{7, 7};
  for (int code : {-1, 5, 6}) EXPECT_FALSE(host::paperSize(code, 0, &p)) << code;
  EXPECT_FALSE(host::paperSize(0, 2, &p));
  EXPECT_FALSE(host::paperSize(0, -1, &p));
  EXPECT_EQ(p.widthMilli, 7);
  EXPECT_STREQ(host::paperName(2), "A4");
  EXPECT_STREQ(host::paperName(5), "user");
  EXPECT_STREQ(host::paperName(9), "");
}

}  // namespace
