// The user store in system.db: passwords and secrets only as hash and
// ciphertext, the first administrator kept, the refusals of grants,
// companies and users, and the last administrator's rights kept.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/crypto.h"
#include "host/record.h"
#include "host/tables/as_tables.h"
#include "host/users.h"
#include "host_session_testing.h"

namespace host::testing {
namespace {

// The bytes of system.db and its write-ahead log.
std::string StoreBytes(const std::string& dir) {
  std::string all;
  for (const char* name : {"/system.db", "/system.db-wal"}) {
    std::ifstream in(dir + name, std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

TEST_F(SessionTest, PasswordsAndSecretsReachTheFileOnlyAsHashAndCiphertext) {
  SecretKey key;
  std::string error;
  ASSERT_EQ(secretKeyLoad(dir_, &key, &error), 0) << error;
  LinkId system = 0;
  ASSERT_EQ(lnkSystem(setup_, &system), 0);
  const std::string secret = "smtp-Secret-value-9";
  ASSERT_EQ(secretStore(system, key, "SMTPPASSWORD", secret), 0) << Messages();
  std::string back;
  ASSERT_EQ(secretFetch(system, key, "SMTPPASSWORD", &back), 0);
  EXPECT_EQ(back, secret);
  lnkCloseSession(setup_);

  const std::string bytes = StoreBytes(dir_);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(kAdminPassword), std::string::npos);
  EXPECT_EQ(bytes.find(kInquiryPassword), std::string::npos);
  EXPECT_EQ(bytes.find(secret), std::string::npos);
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos) << "the hashes are there";
  EXPECT_NE(bytes.find("S1:"), std::string::npos) << "and the sealed secret";

  // Another key cannot open it; the message names the secret, not its value.
  SecretKey other;
  ASSERT_EQ(secretKeyFromHex(std::string(64, 'a'), &other), 0);
  ASSERT_EQ(lnkSystem(setup_, &system), 0);
  EXPECT_EQ(secretFetch(system, other, "SMTPPASSWORD", &back), HOST_SECRET_REFUSED);
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(Messages(), "secret SMTPPASSWORD cannot be opened with this installation's key\n");
  EXPECT_EQ(secretFetch(system, key, "NOSUCH", &back), DB_NOT_FOUND);
}

TEST_F(SessionTest, InstallCreateKeepsTheFirstAdministrator) {
  // A second init with another password changes nothing.
  ASSERT_EQ(installCreate(setup_, dir_, "another"), 0) << Messages();
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  EXPECT_EQ(hs.signOn("ADMIN", "another", "SAMLTD"), HOST_SIGNON_REFUSED);
  EXPECT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  // A new installation without a password is refused with the setting named.
  const std::string fresh = dir_ + "/fresh";
  EXPECT_EQ(installCreate(setup_, fresh, ""), HOST_BAD_ARGUMENT);
  EXPECT_NE(Messages().find("KLV_ADMIN_PASSWORD"), std::string::npos) << Messages();
}

TEST_F(SessionTest, GrantAndCompanyRefusals) {
  LinkId system = 0;
  ASSERT_EQ(lnkSystem(setup_, &system), 0);
  struct Case {
    const char* org;
    const char* user;
    const char* resource;
    Status status;
    const char* message;
  };
  const Case cases[] = {
      {"SAMLTD", "NOSUCH", "QXSETUP", DB_NOT_FOUND, "user NOSUCH does not exist\n"},
      {"NOSUCH", "INQ", "QXSETUP", DB_NOT_FOUND, "company NOSUCH does not exist\n"},
      {"SAMLTD", "INQ", "qxsetup", HOST_BAD_ARGUMENT,
       "'qxsetup' is no resource name (1 to 10 of A-Z, 0-9, _)\n"},
      {"SAMLTD", "INQ", "QXCOMMINQ", 0, ""},  // again: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    EXPECT_EQ(grantResource(system, c.org, c.user, c.resource), c.status);
    EXPECT_EQ(Messages(), c.message);
    msgClear(setup_);
  }
  std::vector<std::string> held;
  ASSERT_EQ(grantsOf(system, "SAMLTD", "INQ", &held), 0);
  EXPECT_EQ(held, std::vector<std::string>{"QXCOMMINQ"});

  EXPECT_EQ(companyCreate(setup_, "SAMLTD", "Again", "CAD"), DB_KEY_EXISTS);
  EXPECT_EQ(Messages(), "company SAMLTD exists already\n");
  msgClear(setup_);
  EXPECT_EQ(companyCreate(setup_, "BAD-ID", "x", "CAD"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(companyCreate(setup_, "NEWCO", "x", "cad"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(Messages(),
            "'BAD-ID' is no company ID (1 to 6 of A-Z, 0-9, _)\n"
            "'cad' is no currency code (3 letters A-Z)\n");
  msgClear(setup_);
  LinkId sys2 = 0;
  ASSERT_EQ(lnkSystem(setup_, &sys2), 0);
  EXPECT_EQ(userAdd(sys2, "INQ", "", "pw", false), DB_KEY_EXISTS);
  EXPECT_EQ(Messages(), "user INQ exists already\n");
}

// The administrator's rights: the last user who holds them keeps them, one
// who is not the last may lose them, and a row a deleted user left behind
// holds none.
TEST_F(SessionTest, TheLastAdministratorKeepsTheRights) {
  LinkId system = 0;
  ASSERT_EQ(lnkSystem(setup_, &system), 0);
  auto last = [&](const char* user) {
    bool is = false;
    EXPECT_EQ(userIsLastAdmin(system, user, &is), 0) << user;
    return is;
  };
  auto admin = [&](const char* user, const char* password) {
    bool holds = false;
    EXPECT_EQ(userCheck(system, user, password, &holds), 0) << user;
    return holds;
  };
  const std::string keep =
      lastAdminRefusal("the administrator's rights cannot be taken from ADMIN", "ADMIN") + "\n";
  struct Case {
    const char* user;
    bool admin;
    Status status;
    std::string message;
    bool adminLast, inqLast;  // afterwards
  };
  const Case cases[] = {
      {"ADMIN", false, VIEW_REFUSED, keep, true, false},
      {"NOSUCH", true, DB_NOT_FOUND, "user NOSUCH does not exist\n", true, false},
      {"ADMIN", true, 0, "", true, false},  // held already: nothing changes
      {"INQ", true, 0, "", false, false},
      {"ADMIN", false, 0, "", false, true},
      {"INQ", false, VIEW_REFUSED,
       lastAdminRefusal("the administrator's rights cannot be taken from INQ", "INQ") + "\n", false,
       true},
      {"ADMIN", true, 0, "", false, false},
      {"INQ", false, 0, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.admin ? " given" : " taken"));
    EXPECT_EQ(userSetAdmin(system, c.user, c.admin), c.status);
    EXPECT_EQ(Messages(), c.message);
    msgClear(setup_);
    EXPECT_EQ(last("ADMIN"), c.adminLast);
    EXPECT_EQ(last("INQ"), c.inqLast);
  }
  EXPECT_TRUE(admin("ADMIN", kAdminPassword));
  EXPECT_FALSE(admin("INQ", kInquiryPassword));
  EXPECT_FALSE(last("NOBODY"));
  EXPECT_FALSE(last("NOSUCH"));

  // GONE, an administrator whose user record was deleted (as the user view
  // deletes it): ADMIN is the last again.
  ASSERT_EQ(userAdd(system, "GONE", "Gone", "gone-pw-1", true), 0) << Messages();
  EXPECT_FALSE(last("ADMIN"));
  TableHandle h = 0;
  ASSERT_EQ(tblOpen(system, &tables::asUsers().spec(), 0, &h), 0);
  std::vector<char> record(tables::asUsers().recordLength(), ' ');
  std::memcpy(record.data(), "GONE    ", 8);
  ASSERT_EQ(tblRead(system, h, 0, record.data(), record.size()), 0);
  ASSERT_EQ(tblDelete(system, h), 0);
  tblClose(system, h);
  EXPECT_TRUE(last("ADMIN"));
  EXPECT_FALSE(last("GONE"));
  EXPECT_EQ(userSetAdmin(system, "ADMIN", false), VIEW_REFUSED);
  msgClear(setup_);
}

}  // namespace
}  // namespace host::testing
