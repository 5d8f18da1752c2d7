// The fixture of the statement tests (report_statements_test.cc,
// report_charts_test.cc): a scratch installation of the sample companies,
// each activated, with the company group SAMGRP of the three in SAMINC,
// written once per suite and copied for each test; klvadmin generates and
// prints on the copy as a user does. With the SQL reader of a company's
// database the tests take their expected values from.
#ifndef TESTS_REPORT_STATEMENTS_FIXTURE_H
#define TESTS_REPORT_STATEMENTS_FIXTURE_H

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "report_fixture.h"

extern char** environ;

namespace klvtest::statements {

namespace fs = std::filesystem;

inline constexpr char kPassword[] = "statements-adm1n";

// `s` without its leading and trailing blanks.
inline std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The tab-separated rows of an SQL query on database file `db`.
inline std::vector<std::vector<std::string>> Query(const std::string& db, const std::string& sql) {
  std::string out;
  EXPECT_EQ(RunProgram({"sqlite3", "-readonly", "-separator", "\t", db, sql}, &out), 0) << sql;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// An installation with the sample companies, each activated, and the
// company group SAMGRP of the three in SAMINC; klvadmin runs against it.
// It is written once per suite (a scratch installation: its password
// hashes at the lowest cost) and each test works on a copy of its own.
class SampleStatements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "klv-statements-base-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : "";
    baseSaid_ = "no folder for the installation";
    if (base_.empty()) return;
    ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
    ::setenv("KLV_TEST_INSTALLATION", "1", 1);
    const std::string data = base_ + "/data";
    auto admin = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {Klvadmin(), "--data", data});
      return RunProgram(args, &baseSaid_) == 0;
    };
    std::vector<std::string> group = {"view", "SAMINC",         "QX0010",           "init",
                                      "put",  "GROUPID=SAMGRP", "DESC=Sample group"};
    for (const char* org : {"SAMINC", "SAMLTD", "SAMEUR"}) {
      for (const std::string& w :
           {std::string("detail"), std::string("new"), std::string("detail"), std::string("put"),
            std::string("ORGID=") + org, std::string("RATETYPE=SP"), std::string("detail"),
            std::string("insert")})
        group.push_back(w);
    }
    group.push_back("insert");
    baseReady_ = admin({"init"}) && admin({"sample"}) && admin({"activate", "SAMINC"}) &&
                 admin({"activate", "SAMLTD"}) && admin({"activate", "SAMEUR"}) && admin(group);
    ::unsetenv("KLV_ADMIN_PASSWORD");
    ::unsetenv("KLV_TEST_INSTALLATION");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  static std::string Klvadmin() { return std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin"; }

  void SetUp() override {
    ASSERT_TRUE(baseReady_) << baseSaid_;
    std::string tmpl = (fs::temp_directory_path() / "klv-statements-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    data_ = dir_ + "/data";
    klvadmin_ = Klvadmin();
    fs::copy(base_ + "/data", data_, fs::copy_options::recursive);
    ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
  }
  void TearDown() override {
    ::unsetenv("KLV_ADMIN_PASSWORD");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {klvadmin_, "--data", data_});
    return RunProgram(args, &said_);
  }

  // Generates through QX0900 in SAMINC for period 12 of 2025 with `puts`
  // after the report specification; answers the run number.
  std::string Generate(const std::string& spec, const std::vector<std::string>& puts) {
    // A closed year of the samples, whatever the day the test runs.
    std::vector<std::string> args = {"view", "SAMINC",      "QX0900",    "put", "REPTDEFID=" + spec,
                                     "put",  "FISCYR=2025", "FISCPER=12"};
    for (const std::string& p : puts) args.push_back(p);
    for (const char* w : {"process", "get", "SEQNO"}) args.push_back(w);
    EXPECT_EQ(Admin(args), 0) << said_;
    const size_t at = said_.find("SEQNO=");
    if (at == std::string::npos) return "";
    return Trim(said_.substr(at + 6, said_.find('\n', at) - at - 6));
  }

  std::string dir_, data_, klvadmin_, said_;
  static inline std::string base_, baseSaid_;
  static inline bool baseReady_ = false;
};

}  // namespace klvtest::statements

#endif  // TESTS_REPORT_STATEMENTS_FIXTURE_H
