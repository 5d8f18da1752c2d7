// Test support for the company group and data definition views through
// the runtime: one data directory with the sample installation, the host's
// views and QX0010, QX0011 and QX0130 registered, and their tables created
// in SAMINC (which writes the sample data definition CSG).
#ifndef QXDATA_COMPANY_DATA_TESTING_H
#define QXDATA_COMPANY_DATA_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "generator.h"
#include "host/date.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host_views.h"

namespace qxdata::testing {

namespace fs = std::filesystem;

inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class CompanyDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_qxdata_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    previousDir_ = new std::string(host::dbDirectory());
    status_ = host::dbCreateDirectory(dir_->string());
    session_ = host::sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = host::rvRegistryCreate(session_, dir_->string());
    if (status_ == 0) status_ = host::rvRegistryAttach(dir_->string());
    if (status_ == 0) status_ = host::samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = host::registerHostViews(session_, why_);
    const std::pair<const char*, const char*> views[] = {
        {"QX0010", "libqxcoyh.so"}, {"QX0011", "libqxcoyd.so"}, {"QX0130", "libqxdata.so"}};
    for (const auto& [id, module] : views) {
      if (status_ == 0) status_ = host::rvRegister(session_, host::viewIdFromText(id), module, 0);
      if (status_ != 0) *why_ = std::string("cannot register ") + id;
    }
    if (status_ == 0) status_ = host::lnkOpen(session_, "SAMINC", false, &link_);
    for (const auto& [id, module] : views) {
      host::RvHandle rvh = 0;
      if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText(id), &rvh);
      if (status_ == 0) status_ = host::viewCreate(rvh, session_, link_);
      if (rvh != 0) host::rvRelease(rvh);
      if (status_ != 0 && why_->empty()) *why_ = std::string("cannot create the tables of ") + id;
    }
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
  }
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) host::viewClose(it->rvh, it->view);
    open_.clear();
    host::msgClear(session_);
  }

  struct View {
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
  };
  View Open(const char* id) {
    View v;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link_, 0, nullptr, 0, &v.rvh,
                                 &v.view),
              0)
        << id;
    open_.push_back(v);
    return v;
  }
  // The header and its detail composed both ways, as a form does.
  std::pair<View, View> OpenGroupPair() {
    View h = Open("QX0010");
    View d = Open("QX0011");
    const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}};
    const host::CompositeHandle toHeader[1] = {{h.rvh, h.view}};
    EXPECT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
    EXPECT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
    EXPECT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
    EXPECT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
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
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const host::Message& m : host::msgAll(session_)) out.push_back(m.text);
    host::msgClear(session_);
    return out;
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId link_ = 0;
  std::vector<View> open_;
};

}  // namespace qxdata::testing

#endif  // QXDATA_COMPANY_DATA_TESTING_H
