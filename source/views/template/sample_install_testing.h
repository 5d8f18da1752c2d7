// Test support for tests of views on the sample installation (included by
// *_test.cc and test fixtures of targets that link the sample generator and
// the host's views).
//
// SampleInstallTest writes one installation per test suite in a temporary
// data directory: the sample companies (SAMINC USD, SAMLTD CAD, SAMEUR
// EUR), the host's views, the views a suite names registered with their
// modules, and the tables of the views it names created in each company it
// names, in the order given (a view's after-create writes included). A
// suite calls SetUpInstallation() from its own SetUpTestSuite(); every test
// then opens its own instances, which are closed after it. The data
// directory in use before the suite is restored after it.
#ifndef TEMPLATE_SAMPLE_INSTALL_TESTING_H
#define TEMPLATE_SAMPLE_INSTALL_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/view_list.h"
#include "host/views/register/host_views.h"
#include "runtime_db_testing.h"
#include "samples/generator.h"

namespace tmpl::testing {

class SampleInstallTest : public ::testing::Test {
 public:
  struct View {
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
  };
  static constexpr int kMaxCompanies = 3;

 protected:
  // Writes the installation: `tag` names the temporary folder, `views` are
  // registered, and the tables of `tables` are created in each of
  // `companies` (the first company is the session's and link_'s).
  static void SetUpInstallation(const char* tag, const std::vector<ViewModuleName>& views,
                                const std::vector<const char*>& tables,
                                const std::vector<const char*>& companies = {"SAMINC"}) {
    namespace fs = std::filesystem;
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new std::string(
        (fs::temp_directory_path() / (std::string("klv_") + tag + "_" + std::to_string(getpid())))
            .string());
    fs::remove_all(*dir_);
    why_ = new std::string;
    previousDir_ = new std::string(host::dbDirectory());
    companies_ = companies;
    // A lock another connection holds is waited for two seconds, not the
    // minutes of the default: tests that hold one past the bound end soon.
    host::dbSetBusyTimeout(2000);
    status_ = host::dbCreateDirectory(*dir_);
    session_ = host::sessionOpen("ADMIN", companies.front());
    if (status_ == 0) status_ = host::rvRegistryCreate(session_, *dir_);
    if (status_ == 0) status_ = host::rvRegistryAttach(*dir_);
    if (status_ == 0) status_ = host::samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = host::registerHostViews(session_, why_);
    for (const ViewModuleName& v : views) {
      if (status_ == 0)
        status_ = host::rvRegister(session_, host::viewIdFromText(v.id), v.module, BaseViewId(v));
      if (status_ != 0 && why_->empty()) *why_ = std::string("cannot register ") + v.id;
    }
    for (size_t c = 0; c < companies.size() && c < kMaxCompanies; ++c) {
      if (status_ == 0) status_ = host::lnkOpen(session_, companies[c], false, &links_[c]);
      for (const char* id : tables) {
        host::RvHandle rvh = 0;
        if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText(id), &rvh);
        if (status_ == 0) status_ = host::viewCreate(rvh, session_, links_[c]);
        if (rvh != 0) host::rvRelease(rvh);
        if (status_ != 0 && why_->empty())
          *why_ = std::string("cannot create the tables of ") + id + " in " + companies[c];
      }
    }
    link_ = links_[0];
    if (status_ != 0 && why_->empty()) *why_ = "cannot set up the sample installation";
  }

  // Every view of the installed product list (qx.views in the plug-in
  // folder) with its module and base, but the activation view QX0100 and
  // the check view QX0999, which tests serve in process or add themselves.
  static std::vector<ViewModuleName> ProductViews() {
    static std::vector<host::ViewListEntry>* entries = [] {
      auto* out = new std::vector<host::ViewListEntry>;
      host::ViewList list;
      std::string why;
      if (host::viewListRead(std::string(KLV_PLUGIN_DIR) + "/qx.views", &list, &why) == 0)
        *out = list.entries;
      return out;
    }();
    std::vector<ViewModuleName> views;
    for (const host::ViewListEntry& e : *entries)
      if (e.viewId != "QX0100" && e.viewId != "QX0999")
        views.push_back({e.viewId.c_str(), e.module.c_str(),
                         e.baseViewId.empty() ? nullptr : e.baseViewId.c_str()});
    return views;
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
    for (host::LinkId& l : links_) l = 0;
    link_ = 0;
    session_ = 0;
  }

  void SetUp() override {
    ASSERT_EQ(status_, 0) << *why_;
    host::msgClear(session_);
  }
  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      EXPECT_EQ(host::viewClose(it->rvh, it->view), 0);
    open_.clear();
    host::msgClear(session_);
  }

  // An instance of view `id` on `link` (default: the first company's),
  // closed after the test.
  View Open(const char* id, host::LinkId link = 0) {
    View v;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link != 0 ? link : link_, 0,
                                 nullptr, 0, &v.rvh, &v.view),
              0)
        << id;
    if (v.view != 0) open_.push_back(v);
    return v;
  }

  // Composes instances of a header view and its detail view both ways, as
  // a form composes them.
  static void Compose(const View& h, const View& d) {
    const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}}, toHeader[1] = {{h.rvh, h.view}};
    EXPECT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
    EXPECT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
    EXPECT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
    EXPECT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
  }

  // The messages posted since the last call, then cleared.
  static std::vector<host::Message> TakeMessages() {
    std::vector<host::Message> out = host::msgAll(session_);
    host::msgClear(session_);
    return out;
  }
  // Their texts.
  static std::vector<std::string> TakeMessageTexts() {
    std::vector<std::string> out;
    for (const host::Message& m : TakeMessages()) out.push_back(m.text);
    return out;
  }

  // One SQL statement on company `org`'s file, outside the views: the
  // first column of its first row ("" for none or NULL). A statement that
  // does not prepare or step to its end fails the test.
  static std::string SqlValue(const std::string& sql, const std::string& org = "SAMINC") {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((*dir_ + "/" + org + ".db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    std::string out;
    int rc = st != nullptr ? sqlite3_step(st) : SQLITE_ERROR;
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    EXPECT_EQ(rc, SQLITE_DONE) << sql;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  static inline std::string* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId link_ = 0;
  static inline host::LinkId links_[kMaxCompanies] = {};
  static inline std::vector<const char*> companies_;
  std::vector<View> open_;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_SAMPLE_INSTALL_TESTING_H
