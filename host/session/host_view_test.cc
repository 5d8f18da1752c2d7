// HostView through a HostSession on the browse test view QX9974: the
// rights of the inquiry user and the administrator, fields by name and
// number and the values they refuse, and text stored as typed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "host_session_testing.h"

namespace host::testing {
namespace {

// The administrator writes row A1 inside an inner scope, so that session and its view are
// destroyed before the inquiry user signs on. The inquiry user can read the row but is refused an
// insert. A user whose only grant has nothing to do with the view is refused even a read.
TEST_F(SessionTest, TheInquiryUserReadsButCannotWriteTheAdministratorWrites) {
  {
    HostSession admin;
    ASSERT_EQ(admin.initialise(dir_, "QX", "QX9999", "67A"), 0);
    ASSERT_EQ(admin.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
    std::unique_ptr<HostView> v = OpenBrowseView(admin);
    ASSERT_TRUE(v);
    // The view's table already exists in the company, so createTables answers DB_TABLE_EXISTS.
    // clearErrors drops what that call posted, so the insert's error printout shows only its own
    // messages.
    EXPECT_EQ(admin.createTables("QX9974", admin.companyLink()), DB_TABLE_EXISTS);
    admin.clearErrors();
    // Fields are numbered from 1 in the order CODE, NAME, GRP, AMOUNT, QTY, CALCQTY, so number 4
    // below is AMOUNT.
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
  // read finds the row by the key put into CODE; every other field is then filled from the stored
  // row.
  ASSERT_EQ(v->read(), 0) << ::testing::PrintToString(inq.errors());
  std::string value;
  ASSERT_EQ(v->get("NAME", &value), 0);
  EXPECT_EQ(value, "First");
  ASSERT_EQ(v->get("AMOUNT", &value), 0);
  // AMOUNT comes back with two decimals: "12.5" is put and "12.50" is read.
  EXPECT_EQ(value, "12.50");
  ASSERT_EQ(v->get("CALCQTY", &value), 0);
  // CALCQTY is never put; with QTY stored as 7, the view answers 14.
  EXPECT_EQ(value, "14");

  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "B2"), 0);
  // The refusal posts exactly one message, naming the view and the operation.
  EXPECT_EQ(v->insert(), VIEW_NO_RIGHTS);
  ASSERT_EQ(inq.errors(), std::vector<std::string>{
                              "QX9974: you are not authorized for this operation (Insert)."});
  inq.clearErrors();

  // A user holding none of the view's resources cannot even read (it may
  // use the company through a grant for something else).
  v.reset();
  inq.signOff();
  {
    // The grant goes through the system link of a separate SETUP session. Its links and the
    // session itself are closed before inq signs on again as NOBODY.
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
  // Opening the view and putting a key both succeed; only the read is refused.
  EXPECT_EQ(v->read(), VIEW_NO_RIGHTS);
}

// Names are matched in any case, and a string of digits is taken as a field number. Each refused
// put answers its own status and posts exactly one message.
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
  // The view has six fields, so 99 fails just like an unknown name.
  EXPECT_EQ(v->fieldNumber("99"), HostView::kNoField);
  EXPECT_TRUE(hs.errors().empty()) << "asking for a field posts nothing";

  struct Case {
    const char* field;
    const char* value;
    Status status;
    const char* message;
  };
  // CODE takes at most 6 characters, so the 7-letter TOOLONG overflows. QTY and AMOUNT refuse text
  // that is not a number, and QTY refuses 11 digits as too large.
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
    // Clearing after each case keeps each expected list to that case's single message.
    hs.clearErrors();
  }
  // A get on an unknown field empties the output string rather than leaving its old contents.
  std::string value = "kept?";
  EXPECT_EQ(v->get("NOSUCH", &value), VIEW_BAD_FIELD);
  EXPECT_TRUE(value.empty());
  std::unique_ptr<HostView> none;
  // An unknown view ID is refused as HOST_BAD_ARGUMENT and link 999 as HOST_BAD_HANDLE. In neither
  // case is a view handed out.
  EXPECT_EQ(hs.openView("QX12", hs.companyLink(), &none), HOST_BAD_ARGUMENT);
  EXPECT_EQ(hs.openView("QX9974", 999, &none), HOST_BAD_HANDLE);
  EXPECT_FALSE(none);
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
  // Twenty two-byte sequences make 40 bytes but only 20 characters, exactly NAME's size.
  for (int i = 0; i < 20; ++i) twenty += "\xC3\xA9";
  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "U1"), 0);
  ASSERT_EQ(v->put("NAME", name), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->insert(), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->init(), 0);
  ASSERT_EQ(v->put("CODE", "U2"), 0);
  ASSERT_EQ(v->put("NAME", twenty), 0) << "20 characters fit a 20-character field";
  ASSERT_EQ(v->insert(), 0);
  // One more character makes 21, which is over the field's size.
  EXPECT_EQ(v->put("NAME", twenty + "x"), HOST_OVERFLOW);
  hs.clearErrors();
  // Even a short text is refused with HOST_BAD_ARGUMENT, not HOST_OVERFLOW, when a character lies
  // outside Latin-1.
  EXPECT_EQ(v->put("NAME", "a \xE2\x82\xAC"), HOST_BAD_ARGUMENT);
  EXPECT_EQ(hs.errors(), std::vector<std::string>{
                             "'a \xE2\x82\xAC' cannot be stored in field NAME of view QX9974: "
                             "'\xE2\x82\xAC' (U+20AC) is outside Latin-1."});
  hs.clearErrors();

  sqlite3* db = nullptr;
  // The company database is opened read-only with SQLite directly, not through HostView, to see
  // the bytes that QXTBRW's NAME column actually holds.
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
  // Comparing the whole map checks both rows at once, each with its exact text.
  EXPECT_EQ(column, (std::map<std::string, std::string>{{"U1", name}, {"U2", twenty}}));

  // Read back by key and found by a filter on the text.
  std::string got;
  ASSERT_EQ(v->put("CODE", "U1"), 0);
  ASSERT_EQ(v->read(), 0);
  ASSERT_EQ(v->get("NAME", &got), 0);
  EXPECT_EQ(got, name);
  // The filter quotes the text in double quotes. Exactly one row matches: the first fetch gives U1
  // and the second answers an error status.
  ASSERT_EQ(v->browse("NAME = \"" + name + "\""), 0) << ::testing::PrintToString(hs.errors());
  ASSERT_EQ(v->fetch(), 0);
  ASSERT_EQ(v->get("CODE", &got), 0);
  EXPECT_EQ(got, "U1");
  EXPECT_TRUE(isError(v->fetch()));
}

}  // namespace
}  // namespace host::testing
