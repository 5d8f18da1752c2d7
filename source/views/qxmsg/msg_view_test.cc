// The definition of QX0030 and its default message.
#include "msg_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "design/view_layout_testing.h"

namespace qxmsg {
namespace {

using host::kTypeInt16;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Each case gives a view field with its name, table (0 stored, 1 calculated), offset, type and
// size. Offsets 124, 374 and 2624 follow from SUBJECT and the 250-byte parts.
TEST(Qx0030Definition, TablesFieldsAndHooks) {
  EXPECT_STREQ(kView.viewId, "QX0030");
  EXPECT_EQ(std::string(kView.tables[0].spec->name, 8), "QXMSG   ");
  EXPECT_EQ(kView.tables[0].spec->recordLength, 2874);
  EXPECT_EQ(tmpl::CompositeCount(kView), 0);
  EXPECT_EQ(kView.fieldCount, 18);
  const FieldCase cases[] = {
      {1, "MSGID", 0, 0, kTypeText, 16, 0},    {2, "TEXTDESC", 0, 40, kTypeText, 60, 0},
      {3, "SWACTV", 0, 100, kTypeInt16, 2, 0}, {7, "SUBJECT", 0, 124, kTypeText, 250, 0},
      {8, "BODY1", 0, 374, kTypeText, 250, 0}, {17, "BODY10", 0, 2624, kTypeText, 250, 0},
      {18, "BODY", 1, 0, kTypeText, 2500, 0},
  };
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  // All ten part fields are checked, BODY1 (8) to BODY10 (17).
  for (int32_t n = kBody1; n <= kBody10; ++n)
    EXPECT_EQ(kView.attrs[n].initialFlags, tmpl::kAttrEnabled) << n;
  EXPECT_EQ(kView.hooks.beforeDelete, msgCheckDelete);
  qxdesign::testing::ExpectSoundDefinition(kView, kTextBase + 3);
}

TEST(Qx0030Definition, DefaultBodyFitsAndReadsAsParagraphs) {
  const std::string body = kDefaultBody;
  EXPECT_LE(body.size(), kBodySize);
  EXPECT_EQ(body.find('\0'), std::string::npos);
  // Five paragraphs, an empty line between them, no line end after the last.
  size_t paragraphs = 1;
  // Each find resumes 4 bytes past the last separator found. Four separators give five paragraphs.
  for (size_t at = body.find("\r\n\r\n"); at != std::string::npos;
       at = body.find("\r\n\r\n", at + 4))
    ++paragraphs;
  EXPECT_EQ(paragraphs, 5u);
  // The last ten characters must be the placeholder itself, so no line end can follow it.
  EXPECT_EQ(body.substr(body.size() - 10), "$USER_NAME");
}

}  // namespace
}  // namespace qxmsg
