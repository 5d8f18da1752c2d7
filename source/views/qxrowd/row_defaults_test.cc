// The company-independent defaults of a new row, at their offsets in the
// record image.
#include "row_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rowd_view.h"

namespace qxrowd {
namespace {

TEST(RowDefaults, WrittenAtTheirOffsetsAndNothingElse) {
  std::vector<unsigned char> image(kStoredRecordLength, 0xEE);
  ApplyRowDefaults(image.data());
  auto i16 = [&](size_t at) { return static_cast<int>(image[at] | image[at + 1] << 8); };
  // Row background: code 15, white.
  EXPECT_EQ(i16(2236), 15);
  EXPECT_EQ(i16(2238), 255);
  EXPECT_EQ(i16(2242), 255);
  const size_t sections[] = {2244, 2478, 2716, 2956};
  size_t written = 8;  // the row background
  for (size_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const size_t b = sections[s];
    EXPECT_EQ(i16(b + 64), 1);     // CANGROW
    EXPECT_EQ(i16(b + 140), 0);    // BDRCOLR
    EXPECT_EQ(i16(b + 148), 15);   // BCKGCOL
    EXPECT_EQ(i16(b + 154), 255);  // BCKGBLU
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[b + 156]), 60),
              "<Default>" + std::string(51, ' '));
    EXPECT_EQ(i16(b + 218), 8);    // FNTSIZE
    EXPECT_EQ(i16(b + 220), 0);    // FNTCOLR
    if (s == 0) {
      EXPECT_EQ(image[b + 232], 0xEE) << "TXTINTERPN keeps its value";
    } else {
      EXPECT_EQ(i16(b + 234), 3);  // NEGATIV
    }
    written += 2 * 8 + 60 + (s == 0 ? 0 : 2);  // eight numbers, the font name, NEGATIV
  }
  size_t touched = 0;
  for (unsigned char c : image) touched += c != 0xEE;
  EXPECT_EQ(touched, written);
}

}  // namespace
}  // namespace qxrowd
