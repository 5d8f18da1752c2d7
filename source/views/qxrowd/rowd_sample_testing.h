// Test support: QX0111 through the runtime in the sample company SAMINC
// (three active account segments: 1 account, length 4; 2 department, 3;
// 3 region, 2; and an inactive fourth), with the host's views registered
// and the row set details table created. The installation is written once
// per test suite; each test opens its own instance, closed after it.
// Included by *_test.cc only.
#ifndef QXROWD_ROWD_SAMPLE_TESTING_H
#define QXROWD_ROWD_SAMPLE_TESTING_H

#include <gtest/gtest.h>

#include <string>

#include "host/message.h"
#include "host/runtime.h"
#include "rowd_view.h"
#include "template/sample_install_testing.h"

namespace qxrowd::testing {

inline std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class SampleRowTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxrowd", {{"QX0111", "libqxrowd.so"}}, {"QX0111"});
  }
  void SetUp() override {
    SampleInstallTest::SetUp();
    Open("QX0111", &rvh_, &view_);
  }

  // Opens an instance of view `id` on SAMINC; closed by TearDown.
  void Open(const char* id, host::RvHandle* rvh, host::ViewHandle* view) {
    const View v = SampleInstallTest::Open(id);
    *rvh = v.rvh;
    *view = v.view;
    ASSERT_NE(v.view, 0u) << id << " " << Messages();
  }

  // The row's fields: texts blank-padded to the field, 16-bit numbers.
  host::Status PutText(int32_t field, const std::string& text, bool verify) {
    const size_t size = tmpl::FieldDef(kView, field).wLength;
    std::string value = text;
    value.resize(size, ' ');
    return host::viewPut(rvh_, view_, field, value.data(), static_cast<int32_t>(size), verify);
  }
  host::Status PutI16(int32_t field, int16_t value, bool verify = false) {
    return host::viewPut(rvh_, view_, field, &value, sizeof value, verify);
  }
  std::string GetText(int32_t field) {
    const size_t size = tmpl::FieldDef(kView, field).wLength;
    std::string value(size, '\0');
    EXPECT_EQ(host::viewGet(rvh_, view_, field, value.data(), static_cast<int32_t>(size)), 0)
        << field;
    return value;
  }
  int16_t GetI16(int32_t field) {
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(rvh_, view_, field, &value, sizeof value), 0) << field;
    return value;
  }
  // The edit mask the view answers for `field` ("" for none).
  std::string MaskOf(int32_t field) {
    char mask[64] = {};
    host::RotoRequest r{};
    r.op = host::OP_PRESENTATION;
    r.lField = field;
    r.lParam = sizeof mask;
    r.lpArg1 = mask;
    EXPECT_EQ(host::viewCall(rvh_, view_, &r, host::kRotoHeaderSize), 0) << field;
    return mask;
  }

  // The messages posted since the last call, joined by "|", then cleared.
  static std::string Messages() {
    std::string out;
    for (const std::string& m : TakeMessageTexts()) out += (out.empty() ? "" : "|") + m;
    return out;
  }

  host::RvHandle rvh_ = 0;
  host::ViewHandle view_ = 0;
};

}  // namespace qxrowd::testing

#endif  // QXROWD_ROWD_SAMPLE_TESTING_H
