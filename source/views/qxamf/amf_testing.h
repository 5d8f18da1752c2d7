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
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/views/register/host_views.h"
#include "samples/generator.h"
#include "template/sample_install_testing.h"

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

class AmfTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxamf", {{"GL0110", "libqxamf.so", "GL0001"}}, {"GL0110"});
    companyDb_ = new std::string((fs::path(host::dbDirectory()) / "SAMINC.db").string());
  }
  static void TearDownTestSuite() {
    SampleInstallTest::TearDownTestSuite();
    delete companyDb_;
  }

  View Open(const char* id = "GL0110") { return SampleInstallTest::Open(id); }

  static host::Status PutText(const View& v, int32_t n, const std::string& text, size_t width) {
    std::string padded = text;
    padded.resize(width, ' ');
    return host::viewPut(v.rvh, v.view, n, padded.data(), static_cast<int32_t>(width), false);
  }
  // ACTIVESW 0 into the record: an inactive account keeps the category it
  // is given, where an active one takes its group's.
  static host::Status PutInactive(const View& v) {
    const int16_t inactive = 0;
    return host::viewPut(v.rvh, v.view, kActiveSwField, &inactive, sizeof inactive, false);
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
  // Inserts account `acct`, an inactive copy of the first account, with
  // category `cat` through the view.
  static void InsertAccount(const View& v, const std::string& acct, int16_t cat) {
    ASSERT_EQ(ReadAccount(v, Sql("SELECT ACCTID FROM GLAMF ORDER BY ACCTID LIMIT 1")[0]), 0);
    ASSERT_EQ(PutText(v, kAcctIdField, acct, kAcctIdSize), 0);
    ASSERT_EQ(PutInactive(v), 0);
    ASSERT_EQ(host::viewPut(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &cat, sizeof cat, true),
              0);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << acct;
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

  static std::vector<std::string> Messages() { return TakeMessageTexts(); }

  static inline std::string* companyDb_ = nullptr;
};

}  // namespace qxamf::testing

#endif  // QXAMF_AMF_TESTING_H
