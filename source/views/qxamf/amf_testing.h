// Test support for QX0310 through the runtime: one data directory with the
// sample installation and the host's views, the account view GL0110 served
// by the extension over GL0001 (as an installation registers it), and the
// extension's table created in SAMINC. SQL reads of the company database
// give the expected answers.
#ifndef QXAMF_AMF_TESTING_H
#define QXAMF_AMF_TESTING_H

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "amf_view.h"
#include "generator.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host_views.h"

namespace qxamf::testing {

namespace fs = std::filesystem;

// GL0001 field numbers the tests use.
inline constexpr int32_t kAcctIdField = 1;
inline constexpr int32_t kAcctDescField = 3;
inline constexpr int32_t kActiveSwField = 6;
inline constexpr int32_t kAcctGrpCodField = 16;
inline constexpr int32_t kBaseFieldCount = 34;
inline constexpr int32_t kAcctIdSize = 45;

inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

class AmfTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("klv_qxamf_" + suite + "_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    previousDir_ = new std::string(host::dbDirectory());
    status_ = host::dbCreateDirectory(dir_->string());
    session_ = host::sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = host::rvRegistryCreate(session_, dir_->string());
    if (status_ == 0) status_ = host::rvRegistryAttach(dir_->string());
    if (status_ == 0) status_ = host::samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = host::registerHostViews(session_, why_);
    if (status_ == 0) {
      status_ = host::rvRegister(session_, host::viewIdFromText("GL0110"), "libqxamf.so",
                                 host::viewIdFromText("GL0001"));
      if (status_ != 0) *why_ = "cannot register GL0110";
    }
    if (status_ == 0) status_ = host::lnkOpen(session_, "SAMINC", false, &link_);
    host::RvHandle rvh = 0;
    if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText("GL0110"), &rvh);
    if (status_ == 0) status_ = host::viewCreate(rvh, session_, link_);
    if (rvh != 0) host::rvRelease(rvh);
    if (status_ != 0 && why_->empty()) *why_ = "cannot create QXAMF";
    companyDb_ = new std::string((fs::path(host::dbDirectory()) / "SAMINC.db").string());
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
    delete companyDb_;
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
  View Open(const char* id = "GL0110") {
    View v;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(id), link_, 0, nullptr, 0, &v.rvh,
                                 &v.view),
              0)
        << id;
    open_.push_back(v);
    return v;
  }

  static host::Status PutText(const View& v, int32_t n, const std::string& text, size_t width) {
    std::string padded = text;
    padded.resize(width, ' ');
    return host::viewPut(v.rvh, v.view, n, padded.data(), static_cast<int32_t>(width), false);
  }
  static host::Status PutGrpCat(const View& v, int16_t value) {
    return host::viewPut(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &value, sizeof value,
                         true);
  }
  static std::string GetText(const View& v, int32_t n, size_t width) {
    std::string s(width, ' ');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, n, s.data(), static_cast<int32_t>(width)), 0) << n;
    return Trim(s);
  }
  static int16_t GetGrpCat(const View& v) {
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &value, sizeof value),
              0);
    return value;
  }
  // Reads the account `acct` through the view.
  static host::Status ReadAccount(const View& v, const std::string& acct) {
    host::Status s = host::viewInit(v.rvh, v.view);
    if (s == 0) s = PutText(v, kAcctIdField, acct, kAcctIdSize);
    if (s == 0) s = host::viewRead(v.rvh, v.view);
    return s;
  }
  // The account numbers a browse under `filter` delivers, in order; the
  // last fetch's status in *end.
  static std::vector<std::string> Browse(const View& v, const std::string& filter,
                                         host::Status* end = nullptr) {
    std::vector<std::string> out;
    host::Status s = host::viewBrowse(v.rvh, v.view, filter.c_str(), true);
    EXPECT_EQ(s, 0) << filter;
    while ((s = host::viewFetch(v.rvh, v.view)) == 0) out.push_back(GetText(v, kAcctIdField, 45));
    if (end != nullptr) *end = s;
    return out;
  }

  // The first column of every row `sql` answers on the company database,
  // as text.
  static std::vector<std::string> Sql(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(companyDb_->c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << ": " << sql;
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out.push_back(t != nullptr ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // Runs `sql` on the company database outside the views.
  static void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(companyDb_->c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err != nullptr ? err : "") << ": " << sql;
    sqlite3_free(err);
    sqlite3_close(db);
  }
  static std::string SqlOne(const std::string& sql) {
    const std::vector<std::string> rows = Sql(sql);
    return rows.empty() ? std::string("(no row)") : rows.front();
  }

  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const host::Message& m : host::msgAll(session_)) out.push_back(m.text);
    host::msgClear(session_);
    return out;
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* why_ = nullptr;
  static inline std::string* previousDir_ = nullptr;
  static inline std::string* companyDb_ = nullptr;
  static inline host::Status status_ = 0;
  static inline host::SessionId session_ = 0;
  static inline host::LinkId link_ = 0;
  std::vector<View> open_;
};

}  // namespace qxamf::testing

#endif  // QXAMF_AMF_TESTING_H
