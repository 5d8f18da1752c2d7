// Test support: QX0190 through the runtime on the sample installation. One
// data directory per test suite holds the samples (SAMINC keeps USD,
// SAMLTD CAD; rate types SP and AV with currency tables for both), the
// host's views and the design views registered, and in SAMINC and SAMLTD
// the tables of the row sets, column sets, data definitions, company
// groups and report specifications created, with their predefined records
// (row sets BS, IS and SCF; the predefined column sets; data definition
// CSG; the predefined report specifications).
#ifndef QXREPT_REPT_SAMPLE_TESTING_H
#define QXREPT_REPT_SAMPLE_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "generator.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host_views.h"
#include "qxcolh/design_runtime_testing.h"
#include "qxcolh/field_value.h"
#include "qxcolh/predefined_insert.h"
#include "qxrept_view.h"

namespace qxrept::testing {

namespace fs = std::filesystem;

class ReptSampleTest : public ::testing::Test {
 protected:
  static constexpr const char* kCompanies[] = {"SAMINC", "SAMLTD"};

  static void SetUpTestSuite() {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_qxrept_" + std::to_string(getpid())));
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
        {"QX0110", "libqxrowh.so"}, {"QX0111", "libqxrowd.so"}, {"QX0120", "libqxcolh.so"},
        {"QX0121", "libqxcold.so"}, {"QX0010", "libqxcoyh.so"}, {"QX0011", "libqxcoyd.so"},
        {"QX0130", "libqxdata.so"}, {"QX0190", "libqxrept.so"}};
    for (const auto& [id, module] : views) {
      if (status_ == 0) status_ = host::rvRegister(session_, host::viewIdFromText(id), module, 0);
      if (status_ != 0 && why_->empty()) *why_ = std::string("cannot register ") + id;
    }
    const char* created[] = {"QX0110", "QX0120", "QX0010", "QX0130", "QX0190"};
    for (int c = 0; c < 2; ++c) {
      if (status_ == 0) status_ = host::lnkOpen(session_, kCompanies[c], false, &links_[c]);
      for (const char* id : created) {
        host::RvHandle rvh = 0;
        if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText(id), &rvh);
        if (status_ == 0) status_ = host::viewCreate(rvh, session_, links_[c]);
        if (rvh != 0) host::rvRelease(rvh);
        if (status_ != 0 && why_->empty())
          *why_ = std::string("cannot create the tables of ") + id + " in " + kCompanies[c];
      }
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
  // An instance of view `id` on `link` (default: SAMINC), closed by TearDown.
  View Open(const char* id, host::LinkId link = 0) {
    View v;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link ? link : links_[0], 0,
                                 nullptr, 0, &v.rvh, &v.view),
              0)
        << id;
    open_.push_back(v);
    return v;
  }

  // Puts one value by field name: text as given, decimals in units of their
  // last decimal place, integers in the field's width.
  static host::Status Put(const View& v, const qxdesign::FieldValue& f, bool verify = true) {
    const int32_t n = qxdesign::FieldByName(kView, f.field);
    EXPECT_NE(n, 0) << f.field;
    const host::FieldEntry& e = tmpl::FieldDef(kView, n);
    if (f.isText) {
      std::string padded = f.text;
      padded.resize(e.wLength, ' ');
      return host::viewPut(v.rvh, v.view, n, padded.data(), e.wLength, verify);
    }
    if (e.type == host::kTypeDecimal) {
      unsigned char packed[10] = {};
      host::decFromScaled(packed, e.wLength, f.number);
      return host::viewPut(v.rvh, v.view, n, packed, e.wLength, verify);
    }
    const auto x = static_cast<int16_t>(f.number);
    return host::viewPut(v.rvh, v.view, n, &x, sizeof x, verify);
  }
  static void Expect(const View& v, const std::vector<qxdesign::FieldValue>& values) {
    for (const qxdesign::FieldValue& f : values)
      qxdesign::testing::ExpectStored(kView, v.rvh, v.view, f);
  }

  // The texts of the messages posted since the last clear, then cleared.
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const host::Message& m : host::msgAll(session_)) out.push_back(m.text);
    host::msgClear(session_);
    return out;
  }

  // A new record `id` that passes every check: the predefined balance sheet
  // rows and current/prior year columns, printed.
  void NewSpec(const View& v, const std::string& id) {
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    for (const qxdesign::FieldValue& f :
         {qxdesign::Text("REPTDEFID", id), qxdesign::Text("DESC", "Spec " + id),
          qxdesign::Text("ROWSETID", "BS"), qxdesign::Text("COLSETID", "CYPYV"),
          qxdesign::Num("DELMETHOD", 1)})
      ASSERT_EQ(Put(v, f), 0) << f.field << ::testing::PrintToString(Messages());
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId links_[2] = {};
  std::vector<View> open_;
};

}  // namespace qxrept::testing

#endif  // QXREPT_REPT_SAMPLE_TESTING_H
