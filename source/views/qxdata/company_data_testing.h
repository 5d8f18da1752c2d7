// Test support for the company group and data definition views through
// the runtime: one data directory with the sample installation, the host's
// views and QX0010, QX0011 and QX0130 registered, and their tables created
// in SAMINC (which writes the sample data definition CSG).
#ifndef QXDATA_COMPANY_DATA_TESTING_H
#define QXDATA_COMPANY_DATA_TESTING_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/date.h"
#include "host/message.h"
#include "host/runtime.h"
#include "template/sample_install_testing.h"

namespace qxdata::testing {

inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class CompanyDataTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation(
        "qxdata",
        {{"QX0010", "libqxcoyh.so"}, {"QX0011", "libqxcoyd.so"}, {"QX0130", "libqxdata.so"}},
        {"QX0010", "QX0011", "QX0130"});
  }

  // The header and its detail composed both ways, as a form does.
  std::pair<View, View> OpenGroupPair() {
    const View h = Open("QX0010"), d = Open("QX0011");
    Compose(h, d);
    return {h, d};
  }

  static host::Status PutText(const View& v, int32_t n, const std::string& text, bool verify,
                              size_t width) {
    std::string padded = text;
    padded.resize(width, ' ');
    return host::viewPut(v.rvh, v.view, n, padded.data(), static_cast<int32_t>(width), verify);
  }
  static host::Status PutInt16(const View& v, int32_t n, int16_t value, bool verify) {
    return host::viewPut(v.rvh, v.view, n, &value, sizeof value, verify);
  }
  static host::Status PutInt32(const View& v, int32_t n, int32_t value) {
    return host::viewPut(v.rvh, v.view, n, &value, sizeof value, false);
  }
  static std::string GetText(const View& v, int32_t n, size_t width) {
    std::string s(width, ' ');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, s.data(), static_cast<int32_t>(width)), 0) << n;
    return Trim(s);
  }
  static int16_t GetInt16(const View& v, int32_t n) {
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, &value, sizeof value), 0) << n;
    return value;
  }
  static int32_t GetDate(const View& v, int32_t n) {
    unsigned char packed[5] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, packed, sizeof packed), 0) << n;
    int32_t date = -1;
    host::dateUnpack(packed, &date);
    return date;
  }
  // The texts of the messages posted since the last clear, then cleared.
  static std::vector<std::string> Messages() { return TakeMessageTexts(); }
};

}  // namespace qxdata::testing

#endif  // QXDATA_COMPANY_DATA_TESTING_H
