// QX0120 through the runtime: new-record defaults, the palette rule both
// ways and the colour component check, on a column set header instance in
// a company of a temporary data directory.
#include "colh_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "palette.h"
#include "qxcolh_view.h"
#include "snapshot_testing.h"

namespace qxcolh {
namespace {

using host::RvHandle;
using host::ViewHandle;

class ColhHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    char pattern[] = "/tmp/klv-colh-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previousDir_ = host::dbDirectory();
    session_ = host::sessionOpen("TESTER", "SAMINC");
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(host::dbCreateDirectory(dir_ + "/data"), 0);
    ASSERT_EQ(host::lnkOpen(session_, "SAMINC", true, &link_), 0);
    ASSERT_EQ(host::rvRegistryCreate(session_, dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegistryAttach(dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("QX0120"), "libqxcolh.so", 0), 0);
    ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("QX0121"), "libqxcold.so", 0), 0);
    for (const char* id : {"QX0121", "QX0120"}) {
      RvHandle rvh = 0;
      ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText(id), &rvh), 0);
      ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0) << id;
      host::rvRelease(rvh);
    }
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("QX0120"), link_, 0, nullptr, 0,
                                 &rvh_, &view_),
              0);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
    host::msgClear(session_);
  }

  void TearDown() override {
    EXPECT_EQ(host::viewClose(rvh_, view_), 0);
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    host::rvRegistryDetach();
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  int32_t Field(const std::string& name) {
    const int32_t n = qxdesign::testing::FieldNamed(kView, name);
    EXPECT_NE(n, 0) << name;
    return n;
  }
  int16_t Get(const std::string& name) {
    int16_t value = -999;
    EXPECT_EQ(host::viewGet(rvh_, view_, Field(name), &value, sizeof value), 0) << name;
    return value;
  }
  host::Status Put(const std::string& name, int16_t value) {
    return host::viewPut(rvh_, view_, Field(name), &value, sizeof value, false);
  }
  std::string GetText(const std::string& name, size_t size) {
    std::string value(size, '?');
    EXPECT_EQ(host::viewGet(rvh_, view_, Field(name), value.data(), static_cast<int32_t>(size)), 0);
    return value;
  }
  qxdesign::Rgb Colour(const std::string& family, int line) {
    const std::string n = std::to_string(line);
    return {Get(family + "RED" + n), Get(family + "GRN" + n), Get(family + "BLU" + n)};
  }

  std::string dir_, previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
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
    EXPECT_EQ(GetText("FNTNAME" + n, 60), "<Default>" + std::string(51, ' '));
    EXPECT_EQ(Get("SECBGCOL" + n), 15);
    EXPECT_EQ(Colour("SECBG", line), white);
    EXPECT_EQ(Get("BDRBGCOL" + n), 15);
    EXPECT_EQ(Colour("BDRBG", line), white);
    EXPECT_EQ(Get("BRDRCOL" + n), 0);
    EXPECT_EQ(Colour("BRDR", line), black);
    EXPECT_EQ(Get("FONTCOL" + n), 0);
    EXPECT_EQ(Get("SUPRESS" + n), 0);
  }
}

TEST_F(ColhHooksTest, PaletteRuleBothWays) {
  struct Step {
    const char* field;
    int16_t value;
    const char* indexField;
    int16_t index;          // the index afterwards
    qxdesign::Rgb colour;   // the components afterwards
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
      // Custom colour keeps the components it is given.
      {"BRDRRED3", 10, "BRDRCOL3", 16, {10, 0, 0}},
      {"BRDRCOL3", 8, "BRDRCOL3", 8, {255, 0, 0}},
      {"BRDRCOL3", 16, "BRDRCOL3", 16, {255, 0, 0}},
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
    host::msgClear(session_);
    EXPECT_NE(Put("FONTRED1", bad), 0);
    EXPECT_EQ(Get("FONTRED1"), 0);
    EXPECT_EQ(Get("FONTCOL1"), 0);
    const auto messages = host::msgAll(session_);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, "Invalid Input. A colour component must be from 0 to 255.");
  }
  EXPECT_EQ(Put("FONTRED1", 255), 0);
  EXPECT_EQ(Get("FONTCOL1"), 8);
}

}  // namespace
}  // namespace qxcolh
