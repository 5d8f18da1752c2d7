// The user store in system.db: passwords and secrets only as hash and
// ciphertext, the first administrator kept, and the refusals of grants,
// companies and users.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/crypto.h"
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

}  // namespace
}  // namespace host::testing
