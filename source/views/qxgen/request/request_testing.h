// Test support for QX0900's request on the sample installation (included by
// *_test.cc only): SAMINC in USD with 12 periods, SAMEUR in EUR with 13,
// rate types SP and AV, the session date fixed at 2024-03-15, and the report
// specifications, groups and data definitions the tests ask for, made once
// per suite.
#ifndef QXGEN_REQUEST_REQUEST_TESTING_H
#define QXGEN_REQUEST_REQUEST_TESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/runtime.h"

namespace qxgen::testing {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;

inline constexpr int32_t kToday = 20240315;

class GenSampleTest : public GenFieldsTest {
 protected:
  static void SetUpTestSuite() {
    // The companies a run reports on are activated; the session's user
    // may use them.
    SetUpGenInstallation("qxgen", {"SAMINC", "SAMEUR"}, {"SAMINC", "SAMEUR"}, kToday);
  }

  static std::string GetText(const View& v, int32_t n, int32_t width) {
    std::string s(static_cast<size_t>(width), '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, s.data(), width), 0);
    return s;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static int16_t GetI16(const View& v, int32_t n) {
    int16_t x = 0;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, &x, sizeof x), 0);
    return x;
  }
  // A decimal or date field as its unscaled number.
  static int64_t GetNumber(const View& v, int32_t n, int32_t size) {
    unsigned char packed[10] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, packed, size), 0);
    int64_t x = 0;
    EXPECT_EQ(host::decToScaled64(packed, size, &x), 0);
    return x;
  }
  // The whole request, field by field.
  static std::string Image(const View& v) {
    std::string out;
    for (int32_t n = 1; n <= kFieldCount; ++n) {
      uint16_t t[4] = {};
      EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
      out += GetText(v, n, t[1]);
    }
    return out;
  }

  // A new record of QX0190 or QX0020 (verified puts), inserted.
  void Insert(const char* viewId, const std::vector<FieldValue>& values) {
    const View v = Open(viewId);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    PutAll(v, values);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0)
        << viewId << ::testing::PrintToString(TakeMessageTexts());
  }
  // A report specification of the predefined balance sheet rows and
  // columns with `extra` values.
  void NewSpec(const std::string& id, const std::vector<FieldValue>& extra) {
    std::vector<FieldValue> all = {Text("REPTDEFID", id), Text("DESC", "Spec " + id),
                                   Text("ROWSETID", "BS"), Text("COLSETID", "CYPYV"),
                                   Num("DELMETHOD", 1)};
    all.insert(all.end(), extra.begin(), extra.end());
    Insert("QX0190", all);
  }

  // Records are made once per suite.
  void SetUp() override {
    SampleInstallTest::SetUp();
    if (made_) return;
    made_ = true;
    NewSpec("GENFILE", {Num("DELMETHOD", 3), Text("FILENAME", "spec.pdf"),
                        Text("PRINTDIR", "/srv/spec"), Num("RPTTYPE", 1), Num("SWPAGENOS", 1)});
    NewSpec("GENCSG", {Text("DATASETID", "CSG")});
    NewSpec("GENCAD", {Text("CURNCODE", "CAD"), Text("RATETYPE", "SP")});
    Insert("QX0020",
           {Text("GROUPID", "GENGRP"), Text("DESC", "Month-end group"), Num("DELMETHOD", 1),
            Num("NOCOPIES", 3), Num("COLLATE", 1), Text("FILENAME", "group.pdf")});
    Insert("QX0020", {Text("GROUPID", "OLDGRP"), Text("DESC", "Retired group"), Num("DELMETHOD", 1),
                      Num("SWACTV", 0)});
    // A specification whose data definition is gone.
    Insert("QX0130", {Text("DATASETID", "GONE"), Text("DESC", "Removed later")});
    NewSpec("GENGONE", {Text("DATASETID", "GONE"), Num("DELMETHOD", 2)});
    const View d = Open("QX0130");
    ASSERT_EQ(Put(d, Text("DATASETID", "GONE")), 0);
    ASSERT_EQ(host::viewRead(d.rvh, d.view), 0);
    ASSERT_EQ(host::viewDelete(d.rvh, d.view), 0);
    TakeMessages();
  }

  View Gen(host::LinkId link = 0) { return Open(kViewId, link); }

 public:
  static const std::string* Dir() { return dir_; }

 protected:
  static inline bool made_ = false;
};

}  // namespace qxgen::testing

#endif  // QXGEN_REQUEST_REQUEST_TESTING_H
