// The company database the template's tests open QX9990 on.
//
// An instance opens its view's stored tables at open, so every test that
// opens the test view QX9990 needs a link on which its table QXTEST exists.
// TemplateTest opens its instances on link 1: this environment makes link
// 1 a company link in a temporary data directory with QXTEST created,
// before the first test runs, and removes it after the last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/session.h"
#include "host/table.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

class SharedLinkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("klv_template_" + std::to_string(::getpid()));
    std::string error;
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = host::sessionOpen("TESTER", "SAMLTD");
    ASSERT_NE(session_, 0u);
    host::LinkId link = 0;
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link), 0);
    ASSERT_EQ(link, 1) << "the template tests open QX9990 on link 1";
    const TableDef& t = qxtest::kView.tables[0];
    ASSERT_EQ(host::tblCreate(link, t.spec, t.fields, t.keySpec), 0);
  }
  void TearDown() override {
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
  host::SessionId session_ = 0;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SharedLinkEnvironment);

}  // namespace
}  // namespace tmpl::testing
