// The paper table: the widths the generator lays columns out in, each
// paper in both orientations, and the codes that have no size.
#include "host/paper.h"

#include <gtest/gtest.h>

namespace {

// Checks every table paper in both orientations, then the width left for columns on letter paper.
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
    // Filled with -1 so that a field paperSize failed to write cannot match.
    host::PaperSize p{-1, -1};
    ASSERT_TRUE(host::paperSize(c.code, c.orientation, &p));
    EXPECT_EQ(p.widthMilli, c.width);
    EXPECT_EQ(p.heightMilli, c.height);
  }
  // Letter portrait without margins of its own leaves the width the
  // generator positions columns in: 12240 - 2160 - 345 - 75 = 9660.
  host::PaperSize letter{};
  ASSERT_TRUE(host::paperSize(host::kPaperLetter, host::kPortrait, &letter));
  // The size is in thousandths of a twip, so it is divided by 1000 before the default side margins
  // (2160 twips in all) are subtracted.
  EXPECT_EQ(letter.widthMilli / 1000 - host::kDefaultSideMarginsTwips - 345 - 75, 9660);
}

// paperSize refuses unknown codes, the user paper code 5, and orientations other than 0 and 1
// alike.
TEST(PaperTest, CodesWithoutASizeAreRefused) {
  // Set to 7 to show that a refused call leaves out as it was.
  host::PaperSize p{7, 7};
  for (int code : {-1, 5, 6}) EXPECT_FALSE(host::paperSize(code, 0, &p)) << code;
  EXPECT_FALSE(host::paperSize(0, 2, &p));
  EXPECT_FALSE(host::paperSize(0, -1, &p));
  EXPECT_EQ(p.widthMilli, 7);
  EXPECT_STREQ(host::paperName(2), "A4");
  // paperName knows the user paper, though paperSize gives it no size.
  EXPECT_STREQ(host::paperName(5), "user");
  EXPECT_STREQ(host::paperName(9), "");
}

// The page a specification asks for, in inches unless a case says
// otherwise, and the one sentence expected ("" for a page with room).
TEST(PaperTest, APageWithoutRoomIsNamedWithItsFields) {
  // Lengths are thousandths of the unit, so 8500 and 11000 make an 8.5 by 11 inch user paper; they
  // are read only when paper is 5.
  const auto inches = [](int paper, int orientation, bool own, int64_t l, int64_t r, int64_t t,
                         int64_t b, int64_t w = 8500, int64_t h = 11000) {
    host::PageSetup p;
    p.paper = paper, p.orientation = orientation, p.ownMargins = own;
    p.left = l, p.right = r, p.top = t, p.bottom = b, p.userWidth = w, p.userHeight = h;
    return p;
  };
  // A user A4 page of 21 by 29.7 cm with margins of 2, 2, 2.55 and 2 cm; unitTwipsMilli gives
  // thousandths of a twip per centimetre.
  host::PageSetup cm = inches(5, 0, true, 2000, 2000, 2550, 2000, 21000, 29700);
  cm.unitTwipsMilli = 566929, cm.unitName = "centimetres";
  host::PageSetup cmNarrow = cm;
  cmNarrow.userWidth = 7000;  // 3968.503 twips, 2 x 1133.858 of margins
  // With unitTwipsMilli of 1000 one unit is one twip, so 1080000 is a 1080-twip margin and the top
  // margin of -10000 prints as "-10 twips".
  host::PageSetup twips = inches(0, 1, true, 1080000, 1080000, -10000, 1080000);
  twips.unitTwipsMilli = 1000, twips.unitName = "twips";
  struct Case {
    const char* what;
    host::PageSetup page;
    const char* fault;
  };
  // Worked case: legal landscape is 14 inches wide, and a left margin of 1000000000000 thousandths
  // leaves 14000 - 1000000000000 thousandths of an inch, printed "-999999986". Multiplying by 1000
  // in InUnit goes past int64_t, which the 128-bit lengths absorb. Largest paper: 2147483647 twips
  // is 2147483647000 * 1000 / 1440000 = 1491308088 thousandths of an inch, so 1491308089 is one
  // over.
  const Case cases[] = {
      {"letter, the defaults", inches(0, 0, true, 750, 750, 1000, 750), ""},
      {"margins of 0", inches(2, 1, true, 0, 0, 0, 0), ""},
      {"A4 in centimetres, user paper", cm, ""},
      {"no margins of its own: theirs are not read", inches(0, 0, false, -5000, 0, 0, 0), ""},
      {"a negative left margin", inches(0, 0, true, -5000, 750, 1000, 750),
       "The left margin (MGNLEFT) is -5 inches: a margin cannot be below 0."},
      {"a negative bottom margin in twips", twips,
       "The top margin (MGNTOP) is -10 twips: a margin cannot be below 0."},
      {"margins wider than the paper", inches(0, 0, true, 5000, 3000, 1000, 750),
       "The page is too narrow: the paper (letter, portrait) is 8.5 inches wide and the page "
       "prints 0.5 inches between its margins (MGNLEFT, MGNRIGHT), where it needs at least 1.291 "
       "inches (1860 twips)."},
      {"margins of a billion inches", inches(1, 1, true, 1000000000000, 0, 0, 0),
       "The page is too narrow: the paper (legal, landscape) is 14 inches wide and the page "
       "prints -999999986 inches between its margins (MGNLEFT, MGNRIGHT), where it needs at "
       "least 1.291 inches (1860 twips)."},
      {"a user paper 0 wide", inches(5, 0, true, 750, 750, 1000, 750, 0, 11000),
       "The page is too narrow: the paper (UDHORIZ) is 0 inches wide and the page prints -1.5 "
       "inches between its margins (MGNLEFT, MGNRIGHT), where it needs at least 1.291 inches "
       "(1860 twips)."},
      {"a user paper an inch high", inches(5, 0, true, 750, 750, 1000, 750, 8500, 1000),
       "The page is too short: the paper (UDVERT) is 1 inches high and the page prints -0.75 "
       "inches between its margins (MGNTOP, MGNBOTTOM), where it needs at least 1 inches (1440 "
       "twips)."},
      {"a user paper of negative height, default margins",
       inches(5, 0, false, 0, 0, 0, 0, 8500, -1000),
       "The page is too short: the paper (UDVERT) is -1 inches high and the page prints -2.5 "
       "inches between its margins (default), where it needs at least 1 inches (1440 twips)."},
      {"a user paper 7 cm wide", cmNarrow,
       "The page is too narrow: the paper (UDHORIZ) is 7 centimetres wide and the page prints 3 "
       "centimetres between its margins (MGNLEFT, MGNRIGHT), where it needs at least 3.28 "
       "centimetres (1860 twips)."},
      {"a paper code without a size is the list's to refuse", inches(7, 0, true, 0, 0, 0, 0), ""},
      // Past 32-bit twips a page cannot be laid out: the largest paper
      // passes, a thousandth of an inch more does not, across or down.
      {"the largest user paper", inches(5, 0, true, 750, 750, 1000, 750, 1491308088, 1491308088),
       ""},
      {"a user paper past 32-bit twips across",
       inches(5, 0, true, 750, 750, 1000, 750, 2147483647, 2147483647),
       "The page is too large to lay out: the paper (UDHORIZ) is 2147483.647 inches wide, where "
       "it can be at most 1491308.088 inches (2147483647 twips)."},
      {"a user paper past 32-bit twips down", inches(5, 1, false, 0, 0, 0, 0, 8500, 1491308089),
       "The page is too large to lay out: the paper (UDVERT) is 1491308.089 inches high, where "
       "it can be at most 1491308.088 inches (2147483647 twips)."},
  };
  // Each case reports its name on failure, and every case runs even after one fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host::pageSetupFault(c.page), c.fault);
  }
}

}  // namespace
