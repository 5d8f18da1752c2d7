// QX0120 through the runtime: new-record defaults, the palette rule both
// ways and the colour component check, on a column set header instance in
// a company of a temporary data directory.
#include "colh_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "design/palette.h"
#include "design/snapshot_testing.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "qxcolh_view.h"
#include "template/runtime_db_testing.h"

namespace qxcolh {
namespace {

using host::RvHandle;
using host::ViewHandle;

// The fixture registers both view libraries, creates their tables and opens and initialises one
// QX0120 instance, so every test starts on a new record that already carries the defaults of
// ColhInitNonBlankFields.
class ColhHooksTest : public tmpl::testing::RuntimeDbTest {
 protected:
  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX0120", "libqxcolh.so"}, {"QX0121", "libqxcold.so"}});
    // The lines' table first: the header's creation writes lines into it.
    CreateTables("QX0121");
    CreateTables("QX0120");
    // The runtime hands back the handles in rvh_ and view_, which every helper and TearDown use.
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("QX0120"), link_, 0, nullptr, 0,
                                 &rvh_, &view_),
              0);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    // Messages posted while the tables were created are cleared, so a test sees only those its own
    // puts post.
    host::msgClear(session_);
  }

  void TearDown() override {
    // Closing the only instance must succeed and bring viewOpenCount and rvLoadedCount back to 0,
    // so a test that leaves a view open fails here.
    EXPECT_EQ(host::viewClose(rvh_, view_), 0);
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }

  int32_t Field(const std::string& name) {
    // A name missing from kView's field table gives 0; the expectation reports the name so a
    // misspelt field is easy to find.
    const int32_t n = qxdesign::testing::FieldNamed(kView, name);
    EXPECT_NE(n, 0) << name;
    return n;
  }
  int16_t Get(const std::string& name) {
    // The preset -999 is no value these fields hold, so a get that writes nothing shows up in the
    // comparison instead of passing as 0.
    int16_t value = -999;
    EXPECT_EQ(host::viewGet(rvh_, view_, Field(name), &value, sizeof value), 0) << name;
    return value;
  }
  host::Status Put(const std::string& name, int16_t value) {
    return host::viewPut(rvh_, view_, Field(name), &value, sizeof value, false);
  }
  std::string GetText(const std::string& name, size_t size) {
    // The '?' fill makes any byte the get leaves unwritten visible in the compared text.
    std::string value(size, '?');
    EXPECT_EQ(host::viewGet(rvh_, view_, Field(name), value.data(), static_cast<int32_t>(size)), 0);
    return value;
  }
  qxdesign::Rgb Colour(const std::string& family, int line) {
    // The family prefix and line number build the three component names, e.g. ("SECBG", 1) reads
    // SECBGRED1, SECBGGRN1 and SECBGBLU1.
    const std::string n = std::to_string(line);
    return {Get(family + "RED" + n), Get(family + "GRN" + n), Get(family + "BLU" + n)};
  }

  RvHandle rvh_ = 0;
  ViewHandle view_ = 0;
};

TEST_F(ColhHooksTest, NewRecordDefaults) {
  EXPECT_EQ(Get("SWACTV"), 1);
  EXPECT_EQ(Get("NOHEADERS"), 4);
  const qxdesign::Rgb white = {255, 255, 255}, black = {0, 0, 0};
  for (int line : {1, 10}) {
    SCOPED_TRACE(line);
    const std::string n = std::to_string(line);
    EXPECT_EQ(Get("HZALIGN" + n), 2);
    EXPECT_EQ(Get("SUPBLNK" + n), 1);
    EXPECT_EQ(Get("CANGROW" + n), 1);
    EXPECT_EQ(Get("FNTSIZE" + n), 8);
    // The hook copies the nine characters of "<Default>" without a terminator; the other 51 bytes
    // of the 60-wide field read back as spaces.
    EXPECT_EQ(GetText("FNTNAME" + n, 60), "<Default>" + std::string(51, ' '));
    EXPECT_EQ(Get("SECBGCOL" + n), 15);
    EXPECT_EQ(Colour("SECBG", line), white);
    EXPECT_EQ(Get("BDRBGCOL" + n), 15);
    EXPECT_EQ(Colour("BDRBG", line), white);
    // The border and font families are not set by the init hook, so they keep index 0 and black
    // components.
    EXPECT_EQ(Get("BRDRCOL" + n), 0);
    EXPECT_EQ(Colour("BRDR", line), black);
    EXPECT_EQ(Get("FONTCOL" + n), 0);
    EXPECT_EQ(Get("SUPRESS" + n), 0);
  }
}

// The steps run in order on one record, and each expectation depends on the state the previous
// steps left; e.g. on a white line, red 192 gives {192, 255, 255}, which is no palette colour, so
// the index becomes 16.
TEST_F(ColhHooksTest, PaletteRuleBothWays) {
  struct Step {
    const char* field;
    int16_t value;
    const char* indexField;
    int16_t index;         // the index afterwards
    qxdesign::Rgb colour;  // the components afterwards
  };
  const Step steps[] = {
      // Components to silver: custom until the third matches.
      {"SECBGRED1", 192, "SECBGCOL1", 16, {192, 255, 255}},
      {"SECBGGRN1", 192, "SECBGCOL1", 16, {192, 192, 255}},
      {"SECBGBLU1", 192, "SECBGCOL1", 7, {192, 192, 192}},
      // Index 15 gives white; white read back from components is 14.
      {"FONTCOL2", 15, "FONTCOL2", 15, {255, 255, 255}},
      {"FONTGRN2", 0, "FONTCOL2", 12, {255, 0, 255}},
      {"FONTGRN2", 255, "FONTCOL2", 14, {255, 255, 255}},
      // Components outside the palette make the colour custom.
      {"BRDRRED3", 10, "BRDRCOL3", 16, {10, 0, 0}},
      {"BRDRCOL3", 8, "BRDRCOL3", 8, {255, 0, 0}},
      // Index 16 put on its own sets the components to 0, whatever the
      // line held (here palette 5, purple).
      {"BRDRCOL3", 5, "BRDRCOL3", 5, {128, 0, 128}},
      {"BRDRCOL3", 16, "BRDRCOL3", 16, {0, 0, 0}},
      {"SECBGCOL4", 16, "SECBGCOL4", 16, {0, 0, 0}},
      {"BDRBGCOL10", 4, "BDRBGCOL10", 4, {0, 0, 128}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.field) + " = " + std::to_string(s.value));
    ASSERT_EQ(Put(s.field, s.value), 0);
    EXPECT_EQ(Get(s.indexField), s.index);
    const std::string index = s.indexField;
    const std::string family = index.substr(0, index.find("COL"));
    const int line = std::stoi(index.substr(index.find("COL") + 3));
    EXPECT_EQ(Colour(family, line), s.colour);
  }
}

TEST_F(ColhHooksTest, ComponentsOutsideTheRangeAreRefused) {
  for (int16_t bad : {-1, 256, 300}) {
    SCOPED_TRACE(bad);
    // Clearing before each put makes the front message the one this put posted.
    host::msgClear(session_);
    EXPECT_NE(Put("FONTRED1", bad), 0);
    // A refused component is not stored, and the index keeps the 0 it had.
    EXPECT_EQ(Get("FONTRED1"), 0);
    EXPECT_EQ(Get("FONTCOL1"), 0);
    const auto messages = host::msgAll(session_);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, "Invalid Input. A colour component must be from 0 to 255.");
  }
  EXPECT_EQ(Put("FONTRED1", 255), 0);
  // Red 255 on a black line gives {255, 0, 0}, which the palette rule maps to index 8.
  EXPECT_EQ(Get("FONTCOL1"), 8);
}

// The description column's fixed width and position hold to the column
// measures' rule (0 to 5000 in the options' unit), named with the set.
TEST_F(ColhHooksTest, DescriptionMeasuresLieWithinAnyPaper) {
  struct Measure {
    const char* field;
    const char* value;  // decimal text, 3 decimals
    const char* shown;  // the value as the message shows it; nullptr: accepted
  };
  const Measure measures[] = {
      {"COLWIDTH", "2", nullptr},
      {"COLWIDTH", "5000", nullptr},
      {"COLWIDTH", "5000.001", "5000.001"},
      {"COLWIDTH", "99999999", "99999999.000"},
      {"COLXPOS", "0", nullptr},
      {"COLXPOS", "-0.5", "-0.500"},
      {"COLXPOS", "1234567890", "1234567890.000"},
  };
  const std::string id = "WIDE";
  for (const Measure& m : measures) {
    SCOPED_TRACE(std::string(m.field) + " " + m.value);
    // Each measure starts on a new record, so a value accepted in an earlier round cannot change
    // what this round reads as before.
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    // Field 1 takes the set id that the refusal message names.
    ASSERT_EQ(host::viewPut(rvh_, view_, 1, id.data(), static_cast<int32_t>(id.size()), false), 0);
    unsigned char before[10] = {}, packed[10] = {}, after[10] = {};
    ASSERT_EQ(host::viewGet(rvh_, view_, Field(m.field), before, 10), 0);
    // The text is packed into the 10-byte decimal form with 3 decimals, the same width the gets
    // read.
    ASSERT_EQ(host::decFromText(packed, 10, 3, m.value), 0);
    host::msgClear(session_);
    const host::Status s = host::viewPut(rvh_, view_, Field(m.field), packed, 10, true);
    const auto messages = host::msgAll(session_);
    ASSERT_EQ(host::viewGet(rvh_, view_, Field(m.field), after, 10), 0);
    if (m.shown == nullptr) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty());
      // An accepted measure is stored byte for byte as packed.
      EXPECT_EQ(std::memcmp(after, packed, 10), 0);
      continue;
    }
    EXPECT_NE(s, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Invalid input. The description column of column set WIDE: " + std::string(m.field) +
                  " is " + m.shown +
                  "; a column's width, extra space and position lie between 0 and 5000 (in the "
                  "options' measuring unit, inches or centimetres).");
    EXPECT_EQ(std::memcmp(after, before, 10), 0) << "a refused value is not kept";
  }
}

}  // namespace
}  // namespace qxcolh
