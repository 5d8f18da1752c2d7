// HostSession: sign-on and its refusals, the company list, grants reaching
// the views' rights, sign-off, and the program folder.
#include "host/host_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/security.h"
#include "host_session_testing.h"

namespace host::testing {
namespace {

TEST_F(SessionTest, CompanyListHoldsTheCompaniesInOrder) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  std::vector<std::string> ids;
  ASSERT_EQ(hs.organisations(&ids), 0);
  EXPECT_EQ(ids, (std::vector<std::string>{"SAMINC", "SAMLTD"}));
}

TEST_F(SessionTest, InitialiseRefusesADirectoryThatIsNoInstallation) {
  HostSession hs;
  EXPECT_EQ(hs.initialise(dir_ + "/none", "QX", "QX9999", "67A"), HOST_IO_ERROR);
  ASSERT_EQ(hs.errorCount(), 1);
  EXPECT_NE(hs.errorText(0).find("is no installation"), std::string::npos) << hs.errorText(0);
  EXPECT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), HOST_BAD_HANDLE);
}

TEST_F(SessionTest, RefusedSignOnsOpenNothingAndSayWhy) {
  struct Case {
    const char* user;
    const char* password;
    const char* company;
    const char* message;
  };
  const Case cases[] = {
      {"NOSUCH", kAdminPassword, "SAMLTD", "Invalid user ID or password."},
      {"ADMIN", "wrong", "SAMLTD", "Invalid user ID or password."},
      {"ADMIN", "", "SAMLTD", "No password given."},
      {"admin", kAdminPassword, "SAMLTD", "Invalid user ID or password."},
      {"INQ", kAdminPassword, "SAMLTD", "Invalid user ID or password."},
      // The user and password come first: one who cannot sign on learns
      // nothing of the companies.
      {"ADMIN", "wrong", "NOSUCH", "Invalid user ID or password."},
      {"NOSUCH", "", "NOSUCH", "No password given."},
      // To one who can, a company that does not exist is named with the
      // companies the user may use, or with the one its letter case missed.
      {"ADMIN", kAdminPassword, "NOSUCH",
       "Company NOSUCH does not exist; user ADMIN may sign on to SAMINC and SAMLTD."},
      {"ADMIN", kAdminPassword, "samltd",
       "Company samltd does not exist; company IDs are exact, letter case included: did you mean "
       "SAMLTD?"},
      {"ADMIN", kAdminPassword, "",
       "Company  does not exist; user ADMIN may sign on to SAMINC and SAMLTD."},
      // INQ holds grants in SAMLTD alone: SAMINC is never named to it.
      {"INQ", kInquiryPassword, "NOSUCH",
       "Company NOSUCH does not exist; user INQ may sign on to SAMLTD."},
      {"INQ", kInquiryPassword, "saminc",
       "Company saminc does not exist; user INQ may sign on to SAMLTD."},
      {"NOBODY", "nobody-pw", "NOSUCH",
       "Company NOSUCH does not exist; user NOBODY may sign on to no company."},
  };
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  const int viewsBefore = viewOpenCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.company);
    EXPECT_EQ(hs.signOn(c.user, c.password, c.company), HOST_SIGNON_REFUSED);
    EXPECT_FALSE(hs.signedOn());
    EXPECT_EQ(hs.id(), 0u);
    EXPECT_EQ(hs.companyLink(), 0);
    EXPECT_EQ(hs.systemLink(), 0);
    EXPECT_EQ(viewOpenCount(), viewsBefore);
    ASSERT_EQ(hs.errors(), std::vector<std::string>{c.message});
    hs.clearErrors();
    EXPECT_EQ(hs.errorCount(), 0);
  }
  // The session is still initialised: the right sign-on goes through.
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD", 20250131), 0)
      << ::testing::PrintToString(hs.errors());
  EXPECT_TRUE(hs.signedOn());
  EXPECT_EQ(hs.userId(), "ADMIN");
  EXPECT_EQ(hs.companyId(), "SAMLTD");
  EXPECT_TRUE(hs.administrator());
  EXPECT_EQ(sessionDate(hs.id()), 20250131);
  EXPECT_EQ(sessionUser(hs.id()), "ADMIN");
  EXPECT_EQ(lnkOrg(hs.companyLink()), "SAMLTD");
  EXPECT_EQ(lnkOrg(hs.systemLink()), "");
  EXPECT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), HOST_BAD_HANDLE) << "already signed on";
  const SessionId id = hs.id();
  hs.signOff();
  EXPECT_FALSE(sessionValid(id));
  EXPECT_EQ(hs.companyLink(), 0);
}

// Sign-on lets a user into a company only when it may use it: the
// administrator everywhere, any other user where it holds a grant.
TEST_F(SessionTest, SignOnAdmitsOnlyToACompanyTheUserMayUse) {
  struct Case {
    const char* user;
    const char* password;
    const char* company;
    bool signedOn;
  };
  const Case cases[] = {
      {"ADMIN", kAdminPassword, "SAMLTD", true},
      {"ADMIN", kAdminPassword, "SAMINC", true},   // no grant needed
      {"INQ", kInquiryPassword, "SAMLTD", true},   // holds QXCOMMINQ there
      {"INQ", kInquiryPassword, "SAMINC", false},  // no grant there
      {"NOBODY", "nobody-pw", "SAMLTD", false},
      {"NOBODY", "nobody-pw", "SAMINC", false},
  };
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " in " + c.company);
    LinkId system = 0;
    ASSERT_EQ(lnkSystem(setup_, &system), 0);
    bool allowed = !c.signedOn;
    EXPECT_EQ(companyAccess(system, c.user, c.company, &allowed), 0);
    EXPECT_EQ(allowed, c.signedOn);
    if (c.signedOn) {
      EXPECT_EQ(hs.signOn(c.user, c.password, c.company), 0)
          << ::testing::PrintToString(hs.errors());
      EXPECT_TRUE(hs.signedOn());
      hs.signOff();
    } else {
      EXPECT_EQ(hs.signOn(c.user, c.password, c.company), HOST_SIGNON_REFUSED);
      EXPECT_FALSE(hs.signedOn());
      EXPECT_EQ(hs.errors(),
                std::vector<std::string>{std::string("User ") + c.user +
                                         " has no access to company " + c.company + "."});
    }
    hs.clearErrors();
  }
  // Unknown users and organisations have access to nothing.
  LinkId system = 0;
  ASSERT_EQ(lnkSystem(setup_, &system), 0);
  for (const auto& [user, company] : {std::pair<const char*, const char*>{"NOSUCH", "SAMLTD"},
                                      {"ADMIN", "NOSUCH"},
                                      {"ADMIN", ""},
                                      {"", "SAMLTD"}}) {
    bool allowed = true;
    EXPECT_EQ(companyAccess(system, user, company, &allowed), 0) << user << "/" << company;
    EXPECT_FALSE(allowed) << user << "/" << company;
  }
  lnkCloseSession(setup_);
}

TEST_F(SessionTest, GrantsOfTheCompanyReachTheHostsRightsTable) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("INQ", kInquiryPassword, "SAMLTD"), 0);
  bool on = false;
  ASSERT_EQ(secLinkState(hs.id(), hs.companyLink(), &on), 0);
  EXPECT_TRUE(on);
  EXPECT_TRUE(secHoldsResource(hs.id(), hs.companyLink(), "QXCOMMINQ"));
  EXPECT_FALSE(secHoldsResource(hs.id(), hs.companyLink(), "QXSETUP"));
  EXPECT_FALSE(secAllRights(hs.id(), hs.companyLink()));
  hs.signOff();

  // The grant is for SAMLTD only: INQ may not use SAMINC at all.
  EXPECT_EQ(hs.signOn("INQ", kInquiryPassword, "SAMINC"), HOST_SIGNON_REFUSED);
  EXPECT_FALSE(hs.signedOn());
  hs.clearErrors();

  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  EXPECT_TRUE(secAllRights(hs.id(), hs.companyLink()));
}

// A link to another company opens for a user who may use it, with that
// company's grants and views on it as on the company link; one the user
// may not use, or that does not exist, is refused with a message; signing
// off closes it.
TEST_F(SessionTest, AnotherCompanysLinkOpensForAUserWhoMayUseIt) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  LinkId other = 0;
  EXPECT_EQ(hs.openCompanyLink("SAMLTD", &other), HOST_BAD_HANDLE) << "not signed on";
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  ASSERT_EQ(hs.openCompanyLink("SAMLTD", &other), 0) << ::testing::PrintToString(hs.errors());
  EXPECT_EQ(lnkOrg(other), "SAMLTD");
  EXPECT_NE(other, hs.companyLink());
  // QX9974's table is SAMLTD's alone: the view opens on the new link.
  std::unique_ptr<HostView> v;
  ASSERT_EQ(hs.openView("QX9974", other, &v), 0) << ::testing::PrintToString(hs.errors());
  EXPECT_EQ(v->browse(""), 0);
  EXPECT_EQ(hs.openCompanyLink("NOSUCH", &other), HOST_SIGNON_REFUSED);
  EXPECT_EQ(hs.errors(), std::vector<std::string>{"User ADMIN has no access to company NOSUCH."});
  hs.clearErrors();
  hs.signOff();
  EXPECT_EQ(v->handle(), 0u);
  EXPECT_EQ(lnkSession(other), 0u) << "closed by the sign-off";

  ASSERT_EQ(hs.signOn("INQ", kInquiryPassword, "SAMLTD"), 0);
  EXPECT_EQ(hs.openCompanyLink("SAMINC", &other), HOST_SIGNON_REFUSED);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(hs.errors(), std::vector<std::string>{"User INQ has no access to company SAMINC."});
  // A link the session did not open takes no view.
  LinkId foreign = 0;
  ASSERT_EQ(lnkOpen(setup_, "SAMINC", false, &foreign), 0);
  EXPECT_EQ(hs.openView("QX9974", foreign, &v), HOST_BAD_HANDLE);
  lnkCloseSession(setup_);
}

TEST_F(SessionTest, SignOffClosesTheViewsStillOpen) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  const int before = viewOpenCount();
  std::unique_ptr<HostView> v = OpenBrowseView(hs);
  ASSERT_TRUE(v);
  EXPECT_EQ(viewOpenCount(), before + 1);
  hs.signOff();
  EXPECT_EQ(viewOpenCount(), before);
  EXPECT_EQ(v->handle(), 0u);
  std::string value;
  EXPECT_EQ(v->get("CODE", &value), HOST_BAD_HANDLE);
}

TEST_F(SessionTest, ProgramFolderComesFromTheSettingOrTheProgramsPlace) {
  ::setenv("KLV_HOME", "/opt/klv/", 1);
  EXPECT_EQ(HostSession::programFolder(), "/opt/klv");
  ::unsetenv("KLV_HOME");
  const std::string folder = HostSession::programFolder();
  EXPECT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "/bin/host_session_tests")) << folder;
}

}  // namespace
}  // namespace host::testing
