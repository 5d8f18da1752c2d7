// The installation's password cost: a real installation hashes every
// password at the interactive cost and refuses at sign-on a hash made below
// it; a test's scratch installation hashes at the lowest cost; neither cost
// changes once the installation has users.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "host/host_session.h"
#include "session_testing.h"

namespace host::testing {
namespace {

// The text form's cost part at each level (libsodium: the interactive
// level is 2 passes over 64 MiB, the lowest 1 pass over 8 KiB).
constexpr char kInteractivePrefix[] = "$argon2id$v=19$m=65536,t=2,p=1$";
constexpr char kLowestPrefix[] = "$argon2id$v=19$m=8,t=1,p=1$";
constexpr char kRealPassword[] = "real-admin-pw";

// Runs `sql` on the system database of `dir` with `user` bound to ?1 (and
// `hash` to ?2 when given): the first column of the first row, or "".
std::string OnStore(const std::string& dir, const char* sql, const std::string& user,
                    const std::string* hash = nullptr) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open((dir + "/system.db").c_str(), &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
      if (hash != nullptr) sqlite3_bind_text(st, 2, hash->c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

std::string StoredHash(const std::string& dir, const std::string& user) {
  return OnStore(dir, "SELECT PWHASH FROM ASAUTH WHERE USERID = ?1", user);
}

// The fixture's installation is a scratch one (session_testing.h); each
// test may make a real one beside it, in real_.
class PasswordCostTest : public InstallationTest {
 protected:
  void MakeReal() {
    real_ = dir_ + "/real";
    ASSERT_EQ(installCreate(setup_, real_, kRealPassword), 0) << Messages();
    ASSERT_EQ(companyCreate(setup_, "SAMLTD", "Real Ltd.", "CAD"), 0) << Messages();
  }
  LinkId RealStore() {
    LinkId system = 0;
    EXPECT_EQ(lnkOpen(setup_, nullptr, false, &system), 0) << Messages();
    return system;
  }
  // Signs on to `dir` as `user`: the status, and the errors it left.
  Status SignOn(const std::string& dir, const char* user, const char* password,
                std::vector<std::string>* errors) {
    HostSession hs;
    EXPECT_EQ(hs.initialise(dir, "QX", "QX9999", "67A"), 0);
    const Status st = hs.signOn(user, password, "SAMLTD");
    *errors = hs.errors();
    return st;
  }
  std::string real_;
};

TEST_F(PasswordCostTest, ARealInstallationHashesEveryPasswordAtTheInteractiveCost) {
  MakeReal();
  LinkId system = RealStore();
  PasswordCost cost = PasswordCost::kLowest;
  ASSERT_EQ(passwordCostOf(system, &cost), 0);
  EXPECT_EQ(cost, PasswordCost::kInteractive);
  ASSERT_EQ(userAdd(system, "CLERK", "Clerk", "clerk-pw", false), 0) << Messages();
  const std::string before = StoredHash(real_, "ADMIN");
  ASSERT_EQ(userSetPassword(system, "ADMIN", "new-admin-pw"), 0) << Messages();
  lnkClose(system);
  for (const std::string& hash : {before, StoredHash(real_, "ADMIN"), StoredHash(real_, "CLERK")}) {
    EXPECT_EQ(hash.rfind(kInteractivePrefix, 0), 0u) << hash;
    EXPECT_FALSE(pwBelowCost(hash, PasswordCost::kInteractive)) << hash;
  }
}

TEST_F(PasswordCostTest, AScratchInstallationHashesAtTheLowestCostAndSignsOn) {
  for (const char* user : {"ADMIN", "INQ", "NOBODY"})
    EXPECT_EQ(StoredHash(dir_, user).rfind(kLowestPrefix, 0), 0u) << StoredHash(dir_, user);
  std::vector<std::string> errors;
  EXPECT_EQ(SignOn(dir_, "ADMIN", kAdminPassword, &errors), 0);
  EXPECT_EQ(SignOn(dir_, "ADMIN", "wrong", &errors), HOST_SIGNON_REFUSED);
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid user ID or password."});
  EXPECT_EQ(SignOn(dir_, "NOSUCH", kAdminPassword, &errors), HOST_SIGNON_REFUSED);
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid user ID or password."});
}

// Once an installation has users, neither a second installCreate nor a
// direct call changes its cost, either way.
TEST_F(PasswordCostTest, TheCostIsKeptOnceTheInstallationHasUsers) {
  const std::string scratchHash = StoredHash(dir_, "ADMIN");
  ASSERT_EQ(installCreate(setup_, dir_, kAdminPassword, PasswordCost::kInteractive), 0);
  EXPECT_EQ(StoredHash(dir_, "ADMIN"), scratchHash);
  MakeReal();
  ASSERT_EQ(installCreate(setup_, real_, kRealPassword, PasswordCost::kLowest), 0) << Messages();
  LinkId system = RealStore();
  EXPECT_EQ(passwordCostSet(system, PasswordCost::kLowest), HOST_BAD_ARGUMENT);
  EXPECT_EQ(Messages(),
            "the password cost of an installation is set when it is made, before its first "
            "user; this one has users\n");
  msgClear(setup_);
  EXPECT_EQ(passwordCostSet(system, PasswordCost::kInteractive), 0) << "the cost it has";
  ASSERT_EQ(userAdd(system, "CLERK", "Clerk", "clerk-pw", false), 0) << Messages();
  lnkClose(system);
  EXPECT_EQ(StoredHash(real_, "CLERK").rfind(kInteractivePrefix, 0), 0u);
  EXPECT_EQ(StoredHash(real_, "ADMIN").rfind(kInteractivePrefix, 0), 0u);
}

// A hash of the lowest cost put into a real installation (copied from a
// scratch one) signs on nobody: the one who knows the password is told to
// set it again; a wrong password hears what it always hears.
TEST_F(PasswordCostTest, AHashBelowARealInstallationsCostIsRefusedAtSignOn) {
  MakeReal();
  std::string weak;
  ASSERT_EQ(pwHash(kRealPassword, &weak, PasswordCost::kLowest), 0);
  OnStore(real_, "UPDATE ASAUTH SET PWHASH = ?2 WHERE USERID = ?1", "ADMIN", &weak);
  ASSERT_EQ(StoredHash(real_, "ADMIN"), weak);
  std::vector<std::string> errors;
  EXPECT_EQ(SignOn(real_, "ADMIN", kRealPassword, &errors), HOST_SIGNON_REFUSED);
  EXPECT_EQ(errors, std::vector<std::string>{
                        "The password of user ADMIN is stored at a lower cost than this "
                        "installation takes; set it again (klvadmin user password ADMIN)"});
  EXPECT_EQ(SignOn(real_, "ADMIN", "wrong", &errors), HOST_SIGNON_REFUSED);
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid user ID or password."});
  // Set again, it is at the installation's cost and signs on.
  LinkId system = RealStore();
  ASSERT_EQ(userSetPassword(system, "ADMIN", kRealPassword), 0) << Messages();
  lnkClose(system);
  EXPECT_EQ(StoredHash(real_, "ADMIN").rfind(kInteractivePrefix, 0), 0u);
  EXPECT_EQ(SignOn(real_, "ADMIN", kRealPassword, &errors), 0) << errors.size();
}

}  // namespace
}  // namespace host::testing
