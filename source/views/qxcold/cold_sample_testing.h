// Test support for QX0121 on the sample installation: one data directory
// per test suite with the sample companies, the host's views, the column
// set views and the company group views registered, and their tables
// created in SAMINC (USD, 12 periods, active segments 1 to 3). Each test
// opens its own line instance (closed by TearDown).
#ifndef QXCOLD_COLD_SAMPLE_TESTING_H
#define QXCOLD_COLD_SAMPLE_TESTING_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/message.h"
#include "host/runtime.h"
#include "template/sample_install_testing.h"

namespace qxcold::testing {

class ColdSampleTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    // The lines' table first: the header's creation writes lines into it.
    SetUpInstallation("qxcold",
                      {{"QX0121", "libqxcold.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0010", "libqxcoyh.so"},
                       {"QX0011", "libqxcoyd.so"}},
                      {"QX0121", "QX0120", "QX0011", "QX0010"});
  }
  void SetUp() override {
    SampleInstallTest::SetUp();
    line_ = Open("QX0121");
    host::msgClear(session_);
  }

  host::Status PutText(int32_t n, const std::string& text, bool verify = false) {
    return host::viewPut(line_.rvh, line_.view, n, text.data(), static_cast<int32_t>(text.size()),
                         verify);
  }
  host::Status PutInt16(int32_t n, int16_t value, bool verify = false) {
    return host::viewPut(line_.rvh, line_.view, n, &value, sizeof value, verify);
  }
  std::string GetText(int32_t n, size_t width, const View* v = nullptr) {
    const View& at = v ? *v : line_;
    std::string s(width, '?');
    EXPECT_EQ(host::viewGet(at.rvh, at.view, n, s.data(), static_cast<int32_t>(width)), 0) << n;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
  }
  int16_t GetInt16(int32_t n) {
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(line_.rvh, line_.view, n, &value, sizeof value), 0) << n;
    return value;
  }
  static std::vector<host::Message> Messages() { return TakeMessages(); }

  // The outcome of a put made with checks (store false) or without them and
  // then inserted (store true; `put` is then the put's status). With no
  // `message` the value is taken: no message, and a stored line is deleted
  // again. Otherwise the put or insert fails with `message` as its first
  // error and no line is stored.
  void ExpectTakenOrRefused(host::Status put, bool store, const std::string* message) {
    host::Status s = put;
    if (store) {
      ASSERT_EQ(s, 0);
      s = host::viewInsert(line_.rvh, line_.view);
    }
    const auto messages = Messages();
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(line_.rvh, line_.view, &exists), 0);
    if (message == nullptr) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty()) << messages.front().text;
      if (store) {
        EXPECT_EQ(exists, 1);
        EXPECT_EQ(host::viewDelete(line_.rvh, line_.view), 0);
      }
      return;
    }
    EXPECT_TRUE(host::isError(s)) << s;
    EXPECT_EQ(exists, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, *message);
    EXPECT_EQ(messages.front().severity, 3);
  }

  View line_;
};

}  // namespace qxcold::testing

#endif  // QXCOLD_COLD_SAMPLE_TESTING_H
