// A scratch installation for the session tests: the administrator, two
// companies, an inquiry-only user, a user without grants, and the browse
// test view QX9974 registered. Its password hashes are at the lowest cost
// (PasswordCost::kLowest), as a test's scratch installation takes them.
#ifndef HOST_SESSION_SESSION_TESTING_H
#define HOST_SESSION_SESSION_TESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/users.h"

namespace host::testing {

inline constexpr char kAdminPassword[] = "admin-pw-4711";
inline constexpr char kInquiryPassword[] = "inq-pw-0815";

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() /
            ("klv-session-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    setup_ = sessionOpen("SETUP", "");
    ASSERT_EQ(installCreate(setup_, dir_, kAdminPassword, PasswordCost::kLowest), 0) << Messages();
    ASSERT_EQ(companyCreate(setup_, "SAMLTD", "Sample Ltd.", "CAD"), 0) << Messages();
    ASSERT_EQ(companyCreate(setup_, "SAMINC", "Sample Inc.", "USD"), 0) << Messages();
    LinkId system = 0;
    ASSERT_EQ(lnkSystem(setup_, &system), 0);
    ASSERT_EQ(userAdd(system, "INQ", "Inquiry", kInquiryPassword, false), 0) << Messages();
    ASSERT_EQ(grantResource(system, "SAMLTD", "INQ", "QXCOMMINQ"), 0) << Messages();
    ASSERT_EQ(userAdd(system, "NOBODY", "No grants", "nobody-pw", false), 0) << Messages();
    ASSERT_EQ(rvRegister(setup_, viewIdFromText("QX9974"), "libqxtbrw.so", 0), 0) << Messages();
    // The view's table in SAMLTD.
    LinkId company = 0;
    ASSERT_EQ(lnkOpen(setup_, "SAMLTD", false, &company), 0);
    RvHandle rvh = 0;
    ASSERT_EQ(rvLoad(setup_, viewIdFromText("QX9974"), &rvh), 0) << Messages();
    ASSERT_EQ(viewCreate(rvh, setup_, company), 0) << Messages();
    rvRelease(rvh);
    lnkCloseSession(setup_);
  }
  void TearDown() override {
    sessionClose(setup_);
    rvRegistryDetach();
    std::filesystem::remove_all(dir_);
  }
  std::string Messages() {
    std::string out;
    for (const Message& m : msgAll(setup_)) out += m.text + "\n";
    return out;
  }
  std::string dir_;
  SessionId setup_ = 0;
};

}  // namespace host::testing

#endif  // HOST_SESSION_SESSION_TESTING_H
