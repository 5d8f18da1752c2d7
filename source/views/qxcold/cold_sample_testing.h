// Test support for QX0121 on the sample installation: one data directory
// per test suite with the sample companies, the host's views and the
// column set views registered, and the column set tables created in SAMINC
// (USD, 12 periods, active segments 1 to 3). Each test opens its own line
// instance (closed by TearDown).
#ifndef QXCOLD_COLD_SAMPLE_TESTING_H
#define QXCOLD_COLD_SAMPLE_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generator.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host_views.h"

namespace qxcold::testing {

class ColdSampleTest : public ::testing::Test {
 public:
  struct View {
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
  };

 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new std::string((fs::temp_directory_path() / ("klv_qxcold_" + std::to_string(getpid())))
                               .string());
    fs::remove_all(*dir_);
    why_ = new std::string;
    previousDir_ = new std::string(host::dbDirectory());
    status_ = host::dbCreateDirectory(*dir_);
    session_ = host::sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = host::rvRegistryCreate(session_, *dir_);
    if (status_ == 0) status_ = host::rvRegistryAttach(*dir_);
    if (status_ == 0) status_ = host::samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = host::registerHostViews(session_, why_);
    const char* views[][2] = {{"QX0121", "libqxcold.so"}, {"QX0120", "libqxcolh.so"}};
    for (const auto& v : views)
      if (status_ == 0) status_ = host::rvRegister(session_, host::viewIdFromText(v[0]), v[1], 0);
    if (status_ == 0) status_ = host::lnkOpen(session_, "SAMINC", false, &link_);
    // The lines' table first: the header's creation writes lines into it.
    for (const auto& v : views) {
      host::RvHandle rvh = 0;
      if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText(v[0]), &rvh);
      if (status_ == 0) status_ = host::viewCreate(rvh, session_, link_);
      if (rvh != 0) host::rvRelease(rvh);
      if (status_ != 0 && why_->empty()) *why_ = std::string("cannot create the tables of ") + v[0];
    }
  }
  static void TearDownTestSuite() {
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    host::rvRegistryDetach();
    if (!previousDir_->empty()) host::dbSetDirectory(*previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(*dir_, ec);
    delete dir_;
    delete why_;
    delete previousDir_;
  }
  void SetUp() override {
    ASSERT_EQ(status_, 0) << *why_;
    line_ = Open("QX0121");
    host::msgClear(session_);
  }
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      EXPECT_EQ(host::viewClose(it->rvh, it->view), 0);
    open_.clear();
    host::msgClear(session_);
  }

  View Open(const char* id) {
    View v;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link_, 0, nullptr, 0, &v.rvh,
                                 &v.view),
              0)
        << id;
    open_.push_back(v);
    return v;
  }

  host::Status PutText(int32_t n, const std::string& text, bool verify = false) {
    return host::viewPut(line_.rvh, line_.view, n, text.data(),
                         static_cast<int32_t>(text.size()), verify);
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
  // The messages posted since the last call, then cleared.
  static std::vector<host::Message> Messages() {
    std::vector<host::Message> out = host::msgAll(session_);
    host::msgClear(session_);
    return out;
  }

  static inline std::string* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId link_ = 0;
  View line_;
  std::vector<View> open_;
};

}  // namespace qxcold::testing

#endif  // QXCOLD_COLD_SAMPLE_TESTING_H
