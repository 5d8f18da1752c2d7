// Test support: QX0111 through the runtime in the sample company SAMINC
// (three active account segments: 1 account, length 4; 2 department, 3;
// 3 region, 2; and an inactive fourth), with the host's views registered
// and the row set details table created. The installation is written once
// per test suite; each test opens its own instance, closed after it.
// Included by *_test.cc only.
#ifndef QXROWD_ROWD_SAMPLE_TESTING_H
#define QXROWD_ROWD_SAMPLE_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "generator.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host_views.h"
#include "rowd_view.h"

namespace qxrowd::testing {

namespace fs = std::filesystem;

inline std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class SampleRowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_qxrowd_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    previousDir_ = new std::string(host::dbDirectory());
    status_ = host::dbCreateDirectory(dir_->string());
    session_ = host::sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = host::rvRegistryCreate(session_, dir_->string());
    if (status_ == 0) status_ = host::rvRegistryAttach(dir_->string());
    if (status_ == 0) status_ = host::samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = host::registerHostViews(session_, why_);
    if (status_ == 0)
      status_ = host::rvRegister(session_, host::viewIdFromText("QX0111"), "libqxrowd.so", 0);
    if (status_ == 0) status_ = host::lnkOpen(session_, "SAMINC", false, &link_);
    host::RvHandle rvh = 0;
    if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText("QX0111"), &rvh);
    if (status_ == 0) status_ = host::viewCreate(rvh, session_, link_);
    if (rvh != 0) host::rvRelease(rvh);
    if (status_ != 0 && why_->empty()) *why_ = "cannot set up the sample installation";
  }
  static void TearDownTestSuite() {
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    host::rvRegistryDetach();
    if (!previousDir_->empty()) host::dbSetDirectory(*previousDir_);
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
    delete why_;
    delete previousDir_;
  }
  void SetUp() override {
    ASSERT_EQ(status_, 0) << *why_;
    host::msgClear(session_);
    Open("QX0111", &rvh_, &view_);
  }
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) host::viewClose(it->first, it->second);
    open_.clear();
    host::msgClear(session_);
  }

  // Opens an instance of view `id` on SAMINC; closed by TearDown.
  void Open(const char* id, host::RvHandle* rvh, host::ViewHandle* view) {
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link_, 0, nullptr, 0, rvh,
                                 view),
              0)
        << id << " " << Messages();
    open_.emplace_back(*rvh, *view);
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
    for (const host::Message& m : host::msgAll(session_)) out += (out.empty() ? "" : "|") + m.text;
    host::msgClear(session_);
    return out;
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId link_ = 0;
  host::RvHandle rvh_ = 0;
  host::ViewHandle view_ = 0;
  std::vector<std::pair<host::RvHandle, host::ViewHandle>> open_;
};

}  // namespace qxrowd::testing

#endif  // QXROWD_ROWD_SAMPLE_TESTING_H
