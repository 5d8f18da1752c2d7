// Test support for tests that drive views through the runtime on a real
// database (included by *_test.cc and test fixtures only).
//
// RuntimeDbTest gives each test a temporary folder holding a data directory
// (data/) and a view registry (registry/), a session for one user in one
// company, and a link to that company's database, created on first use.
// Register() names the view modules the test loads, CreateTables() creates
// a view's tables in the company. Everything is closed and removed after
// the test, and the data directory in use before it is restored.
#ifndef TEMPLATE_RUNTIME_DB_TESTING_H
#define TEMPLATE_RUNTIME_DB_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"

namespace tmpl::testing {

// A view ID, the module that serves it and, for an extension, the view it
// extends.
struct ViewModuleName {
  const char* id;
  const char* module;
  const char* base = nullptr;
};

inline uint32_t BaseViewId(const ViewModuleName& v) {
  return v.base != nullptr ? host::viewIdFromText(v.base) : 0;
}

class RuntimeDbTest : public ::testing::Test {
 protected:
  explicit RuntimeDbTest(const char* company = "SAMINC", const char* user = "TESTER")
      : company_(company), user_(user) {}

  void SetUp() override {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "klv-views-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previousDir_ = host::dbDirectory();
    session_ = host::sessionOpen(user_, company_);
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(host::dbCreateDirectory(dir_ + "/data"), 0);
    ASSERT_EQ(host::lnkOpen(session_, company_, true, &link_), 0);
    ASSERT_EQ(host::rvRegistryCreate(session_, dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegistryAttach(dir_ + "/registry"), 0);
  }

  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) host::viewClose(it->first, it->second);
    open_.clear();
    host::rvRegistryDetach();
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Register(std::initializer_list<ViewModuleName> views) {
    for (const ViewModuleName& v : views)
      ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText(v.id), v.module, BaseViewId(v)), 0)
          << v.id;
  }

  // Creates the tables of view `id` in the company (its after-create
  // writes included): the status of the load or the creation.
  host::Status Create(const char* id) {
    host::RvHandle rvh = 0;
    host::Status s = host::rvLoad(session_, host::viewIdFromText(id), &rvh);
    if (s != 0) return s;
    s = host::viewCreate(rvh, session_, link_);
    host::rvRelease(rvh);
    return s;
  }
  // The same, expected to succeed.
  void CreateTables(uint32_t id) {
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, id, &rvh), 0) << id;
    EXPECT_EQ(host::viewCreate(rvh, session_, link_), 0) << id;
    host::rvRelease(rvh);
  }
  void CreateTables(const char* id) { CreateTables(host::viewIdFromText(id)); }

  // Opens an instance of view `id` on the company link; closed after the
  // test (in reverse order of opening).
  host::ViewHandle Open(uint32_t id, host::RvHandle* rvh) {
    host::ViewHandle view = 0;
    EXPECT_EQ(host::viewOpenById(session_, id, link_, 0, nullptr, 0, rvh, &view), 0) << id;
    if (view != 0) open_.push_back({*rvh, view});
    return view;
  }
  host::ViewHandle Open(const char* id, host::RvHandle* rvh) {
    return Open(host::viewIdFromText(id), rvh);
  }
  void Open(const char* id, host::RvHandle* rvh, host::ViewHandle* view) {
    *view = Open(host::viewIdFromText(id), rvh);
    ASSERT_NE(*view, 0u) << id;
  }

  // The messages posted to the session so far, one text per line.
  std::string MessageTexts() {
    std::string all;
    for (const host::Message& m : host::msgAll(session_)) all += m.text + "\n";
    return all;
  }

  const char* company_;
  const char* user_;
  std::string dir_, previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  std::vector<std::pair<host::RvHandle, host::ViewHandle>> open_;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_RUNTIME_DB_TESTING_H
