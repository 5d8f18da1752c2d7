// HostSession: sign-on and its refusals, the company list, grants reaching
// the views' rights, and field access through the browse test view QX9974.
#include "host/host_session.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "host/record.h"
#include "host/security.h"
#include "host/tables/cs_tables.h"
#include "session_testing.h"

namespace host::testing {
namespace {

using SessionTest = InstallationTest;

// Signs `hs` on and opens QX9974 on the company link.
std::unique_ptr<HostView> OpenBrowseView(HostSession& hs) {
  std::unique_ptr<HostView> v;
  EXPECT_EQ(hs.openView("QX9974", hs.companyLink(), &v), 0)
      << ::testing::PrintToString(hs.errors());
  return v;
}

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
      {"ADMIN", "", "SAMLTD", "Invalid user ID or password."},
      {"admin", kAdminPassword, "SAMLTD", "Invalid user ID or password."},
      {"INQ", kAdminPassword, "SAMLTD", "Invalid user ID or password."},
      {"ADMIN", kAdminPassword, "NOSUCH", "Company NOSUCH does not exist."},
      {"ADMIN", kAdminPassword, "samltd", "Company samltd does not exist."},
      {"ADMIN", kAdminPassword, "", "Company  does not exist."},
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

TEST_F(SessionTest, TheInquiryUserReadsButCannotWriteTheAdministratorWrites) {
  {
    HostSession admin;
    ASSERT_EQ(admin.initialise(dir_, "QX", "QX9999", "67A"), 0);
    ASSERT_EQ(admin.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
    std::unique_ptr<HostView> v = OpenBrowseView(admin);
    ASSERT_TRUE(v);
    EXPECT_EQ(admin.createTables("QX9974", admin.companyLink()), DB_TABLE_EXISTS);
    admin.clearErrors();
    ASSERT_EQ(v->init(), 0);
    ASSERT_EQ(v->put("CODE", "A1"), 0);
    ASSERT_EQ(v->put("name", "First"), 0) << "names are found in any case";
    ASSERT_EQ(v->put(4, "12.5"), 0) << "and by number";
    ASSERT_EQ(v->put("QTY", "7"), 0);
    ASSERT_EQ(v->insert(), 0) << ::testing::PrintToString(admin.errors());
  }
  HostSession inq;
  ASSERT_EQ(inq.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(inq.signOn("INQ", kInquiryPassword, "SAMLTD"), 0);
  std::unique_ptr<HostView> v = OpenBrowseView(inq);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "A1"), 0);
  ASSERT_EQ(v->read(), 0) << ::testing::PrintToString(inq.errors());
  std::string value;
  ASSERT_EQ(v->get("NAME", &value), 0);
  EXPECT_EQ(value, "First");
  ASSERT_EQ(v->get("AMOUNT", &value), 0);
  EXPECT_EQ(value, "12.50");
  ASSERT_EQ(v->get("CALCQTY", &value), 0);
  EXPECT_EQ(value, "14");

  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "B2"), 0);
  EXPECT_EQ(v->insert(), VIEW_NO_RIGHTS);
  ASSERT_EQ(inq.errors(), std::vector<std::string>{
                              "QX9974: you are not authorized for this operation (Insert)."});
  inq.clearErrors();

  // A user holding none of the view's resources cannot even read (it may
  // use the company through a grant for something else).
  v.reset();
  inq.signOff();
  {
    const SessionId s = sessionOpen("SETUP", "");
    LinkId system = 0;
    ASSERT_EQ(lnkSystem(s, &system), 0);
    ASSERT_EQ(grantResource(system, "SAMLTD", "NOBODY", "UNRELATED"), 0);
    lnkCloseSession(s);
    sessionClose(s);
  }
  ASSERT_EQ(inq.signOn("NOBODY", "nobody-pw", "SAMLTD"), 0);
  v = OpenBrowseView(inq);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->put("CODE", "A1"), 0);
  EXPECT_EQ(v->read(), VIEW_NO_RIGHTS);
}

TEST_F(SessionTest, FieldAccessRefusesUnknownFieldsAndValuesThatDoNotFit) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  std::unique_ptr<HostView> v = OpenBrowseView(hs);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->fieldNames(),
            (std::vector<std::string>{"CODE", "NAME", "GRP", "AMOUNT", "QTY", "CALCQTY"}));
  EXPECT_EQ(v->fieldNumber("grp"), 3);
  EXPECT_EQ(v->fieldNumber("5"), 5);
  EXPECT_EQ(v->fieldNumber("NOSUCH"), HostView::kNoField);
  EXPECT_EQ(v->fieldNumber("99"), HostView::kNoField);
  EXPECT_TRUE(hs.errors().empty()) << "asking for a field posts nothing";

  struct Case {
    const char* field;
    const char* value;
    Status status;
    const char* message;
  };
  const Case cases[] = {
      {"NOSUCH", "x", VIEW_BAD_FIELD, "View QX9974 has no field NOSUCH."},
      {"CODE", "TOOLONG", HOST_OVERFLOW,
       "'TOOLONG' is too long for field CODE of view QX9974, which takes at most 6 characters."},
      {"QTY", "12x", HOST_INVALID_NUMBER, "'12x' is no valid value for field QTY of view QX9974."},
      {"QTY", "99999999999", HOST_OVERFLOW,
       "'99999999999' is too large for field QTY of view QX9974."},
      {"AMOUNT", "abc", HOST_INVALID_NUMBER,
       "'abc' is no valid value for field AMOUNT of view QX9974."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    EXPECT_EQ(v->put(c.field, c.value), c.status);
    EXPECT_EQ(hs.errors(), std::vector<std::string>{c.message});
    hs.clearErrors();
  }
  std::string value = "kept?";
  EXPECT_EQ(v->get("NOSUCH", &value), VIEW_BAD_FIELD);
  EXPECT_TRUE(value.empty());
  std::unique_ptr<HostView> none;
  EXPECT_EQ(hs.openView("QX12", hs.companyLink(), &none), HOST_BAD_ARGUMENT);
  EXPECT_EQ(hs.openView("QX9974", 999, &none), HOST_BAD_HANDLE);
  EXPECT_FALSE(none);
}

// The conversions between the records' Latin-1 and the programs' UTF-8.
TEST(TextEncoding, Latin1AndUtf8ConvertBothWaysAndRefuseTheRest) {
  struct Case {
    const char* utf8;
    const char* latin1;  // nullptr: refused
    const char* refused;
  };
  const Case cases[] = {
      {"plain", "plain", ""},
      {"Ünïcødé",
       "\xDC"
       "n"
       "\xEF"
       "c"
       "\xF8"
       "d"
       "\xE9",
       ""},
      {"\xC3\xBF\xC2\xA0", "\xFF\xA0", ""},                    // ÿ, no-break space
      {"a \xE2\x82\xAC", nullptr, "'\xE2\x82\xAC' (U+20AC)"},  // €
      {"\xF0\x9F\x98\x80", nullptr, "'\xF0\x9F\x98\x80' (U+1F600)"},
      {"\xDC", nullptr, "byte \\xDC (no UTF-8 text)"},          // Latin-1 passed as UTF-8
      {"\xC0\xAF", nullptr, "byte \\xC0 (no UTF-8 text)"},      // overlong '/'
      {"\xED\xA0\x80", nullptr, "byte \\xED (no UTF-8 text)"},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string latin1 = "kept", refused;
    const Status st = utf8ToLatin1(c.utf8, &latin1, &refused);
    if (c.latin1 == nullptr) {
      EXPECT_EQ(st, HOST_BAD_ARGUMENT);
      EXPECT_EQ(latin1, "kept");
      EXPECT_EQ(refused, c.refused);
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(latin1, c.latin1);
      EXPECT_EQ(latin1ToUtf8(latin1), c.utf8);
    }
  }
  EXPECT_EQ(shownValue(std::string(41, 'x')), std::string(40, 'x') + "...");
  EXPECT_EQ(shownValue(std::string(40, 'x')), std::string(40, 'x'));
  // Cut by characters, never inside one.
  std::string e;
  for (int i = 0; i < 41; ++i) e += "\xC3\xA9";
  EXPECT_EQ(shownValue(e), e.substr(0, 80) + "...");
}

// A long value is cut around what the message is about: its first control
// character or byte that is no UTF-8 (shownValue), or the byte a refusal
// names (shownAround); "..." marks each end that is cut, never a
// character cut in two.
TEST(ShownValue, ALongValueKeepsWhatTheMessageIsAbout) {
  const std::string x50(50, 'x'), y50(50, 'y');
  std::string e8;  // eight two-byte characters
  for (int i = 0; i < 8; ++i) e8 += "\xC3\xA9";
  struct Case {
    const char* what;
    std::string shown;
    std::string want;
  } const kCases[] = {
      {"a control at the end", shownValue(x50 + "\x1B"), "..." + std::string(39, 'x') + "\\x1B"},
      {"a C1 control in the middle", shownValue(x50 + "\xC2\x85" + y50, 10),
       "...xxxxx\\xC2\\x85yyyy..."},
      {"a byte that is no UTF-8", shownValue(x50 + "\xFF" + y50, 4), "...xx\\xFFy..."},
      {"a control within the first characters", shownValue("\t" + x50, 4), "\\x09xxx..."},
      {"only the first control counts", shownValue(x50 + "\n" + y50 + "\r", 6), "...xxx\\x0Ayy..."},
      {"no control: the start", shownValue(x50 + y50, 4), "xxxx..."},
      {"around a byte", shownAround(x50 + "/" + y50, 50, 6), "...xxx/yy..."},
      {"around the first byte", shownAround(x50, 0, 4), "xxxx..."},
      {"around the last byte", shownAround(x50 + "/", 50, 4), "...xxx/"},
      {"past the end: the end", shownAround(x50 + "z", 1000, 3), "...xxz"},
      {"short: whole", shownAround("a/b", 1, 40), "a/b"},
      {"by characters", shownAround(e8 + "/" + e8, 16, 3), "...\xC3\xA9/\xC3\xA9..."},
      {"a backslash doubled", shownAround(x50 + "\\" + y50, 50, 3), "...x\\\\y..."},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.shown, c.want) << c.what;
}

// A text put through HostView is the text the SQL column holds, and what
// get answers; the field's size counts characters.
TEST_F(SessionTest, TextIsStoredAsTyped) {
  HostSession hs;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  std::unique_ptr<HostView> v = OpenBrowseView(hs);
  ASSERT_TRUE(v);
  const std::string name = "Ünïcødé ÿ";
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "\xC3\xA9";
  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "U1"), 0);
  ASSERT_EQ(v->put("NAME", name), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->insert(), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "U2"), 0);
  ASSERT_EQ(v->put("NAME", twenty), 0) << "20 characters fit a 20-character field";
  ASSERT_EQ(v->insert(), 0);
  EXPECT_EQ(v->put("NAME", twenty + "x"), HOST_OVERFLOW);
  hs.clearErrors();
  EXPECT_EQ(v->put("NAME", "a \xE2\x82\xAC"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(hs.errors(), std::vector<std::string>{
                             "'a \xE2\x82\xAC' cannot be stored in field NAME of view QX9974: "
                             "'\xE2\x82\xAC' (U+20AC) is outside Latin-1."});
  hs.clearErrors();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ + "/SAMLTD.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  std::map<std::string, std::string> column;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT CODE, NAME FROM QXTBRW WHERE CODE IN ('U1', 'U2')", -1,
                               &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    column[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(column, (std::map<std::string, std::string>{{"U1", name}, {"U2", twenty}}));

  // Read back by key and found by a filter on the text.
  std::string got;
  ASSERT_EQ(v->put("CODE", "U1"), 0);
  ASSERT_EQ(v->read(), 0);
  ASSERT_EQ(v->get("NAME", &got), 0);
  EXPECT_EQ(got, name);
  ASSERT_EQ(v->browse("NAME = \"" + name + "\""), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->fetch(), 0);
  ASSERT_EQ(v->get("CODE", &got), 0);
  EXPECT_EQ(got, "U1");
  EXPECT_TRUE(isError(v->fetch()));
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

// Gives company `org` a profile (its CSCOM record) with `coname` and the
// multicurrency switch on, through session `setup` (its links closed after).
void PutProfile(SessionId setup, const char* org, const std::string& coname) {
  LinkId company = 0;
  ASSERT_EQ(lnkOpen(setup, org, false, &company), 0);
  const tables::TableLayout& t = tables::csCompany();
  TableHandle h = 0;
  ASSERT_EQ(tblOpen(company, &t.spec(), 0, &h), 0);
  std::vector<char> rec(t.recordLength(), '\0');
  for (const FieldEntry& f : t.fields())
    if (f.type == kTypeText) std::memset(rec.data() + f.offset, ' ', f.wLength);
  std::memcpy(rec.data() + t.field("ORGID").offset, org, std::strlen(org));
  std::memcpy(rec.data() + t.field("CONAME").offset, coname.data(), coname.size());
  const int16_t on = 1;
  std::memcpy(rec.data() + t.field("MULTICURSW").offset, &on, sizeof on);
  ASSERT_EQ(tblInsert(company, h, rec.data(), rec.size()), 0);
  lnkCloseSession(setup);
}

TEST_F(SessionTest, CompanyInformationIsTheProfilesMulticurrencySwitch) {
  // SAMLTD gets a profile with the switch on; SAMINC has none.
  PutProfile(setup_, "SAMLTD", "Sample Ltd.");

  HostSession hs;
  bool multi = true;
  EXPECT_EQ(hs.companyMulticurrency(&multi), HOST_BAD_HANDLE) << "not signed on";
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  multi = false;
  EXPECT_EQ(hs.companyMulticurrency(&multi), 0);
  EXPECT_TRUE(multi);
  hs.signOff();
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  multi = true;
  EXPECT_EQ(hs.companyMulticurrency(&multi), DB_NOT_FOUND);
  EXPECT_FALSE(multi);
  EXPECT_EQ(hs.errorCount(), 0);
}

// The company profile read through its view CS0001: the signed-on
// company's record, read by its own ID; a company without one gets the
// read's "not found" and no view; an installation where the view is not
// registered gets an error, its messages in the collection, and no view.
TEST_F(SessionTest, CompanyProfileIsReadThroughItsViewByTheCompanysId) {
  PutProfile(setup_, "SAMLTD", "Sample Ltd.");
  HostSession hs;
  std::unique_ptr<HostView> profile;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  EXPECT_TRUE(isError(hs.readCompanyProfile(&profile))) << "CS0001 is not registered yet";
  EXPECT_EQ(profile, nullptr);
  EXPECT_GT(hs.errorCount(), 0);
  hs.clearErrors();
  hs.signOff();

  ASSERT_EQ(rvRegister(setup_, viewIdFromText("CS0001"), "libcs0001.so", 0), 0) << Messages();
  lnkCloseSession(setup_);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  EXPECT_FALSE(isError(hs.readCompanyProfile(&profile))) << ::testing::PrintToString(hs.errors());
  ASSERT_NE(profile, nullptr);
  std::string value;
  EXPECT_FALSE(isError(profile->get("ORGID", &value)));
  EXPECT_EQ(value, "SAMLTD");
  EXPECT_FALSE(isError(profile->get("CONAME", &value)));
  EXPECT_EQ(value, "Sample Ltd.");
  EXPECT_EQ(hs.errorCount(), 0);
  profile.reset();
  hs.signOff();

  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  // What *out held goes: here the view opened by hand, its record unread.
  ASSERT_EQ(hs.openView("CS0001", hs.companyLink(), &profile), 0);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(hs.readCompanyProfile(&profile), DB_NOT_FOUND);
  EXPECT_EQ(profile, nullptr);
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
