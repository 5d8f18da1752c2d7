// QX0001: its definition, the new record, and the SMTP password as a
// secret: sealed at rest, answered in the clear only to a user who may
// update the options, and out of reach of every filter.
#include "opt_view.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "design/view_layout_testing.h"
#include "host/security.h"
#include "template/sample_install_testing.h"

namespace qxopt {
namespace {

using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::testing::FieldCase;

// Compares the compiled descriptor with the expected layout: one stored table of 270 bytes, one
// composite (CS0001) with the no-composites flag set, and a security list of exactly two entries.
TEST(Qx0001Definition, TableFieldsAndSecurity) {
  const tmpl::ViewDescriptor& d = kView;
  EXPECT_STREQ(d.viewId, "QX0001");
  EXPECT_EQ(d.layer, tmpl::LayerKind::kPlain);
  EXPECT_EQ(d.flags & tmpl::kViewNoComposites, tmpl::kViewNoComposites);
  ASSERT_EQ(d.tableCount, 1);
  // Exactly 8 bytes are read, so the table name must be padded with blanks to 8 characters and not
  // ended early by a NUL.
  EXPECT_EQ(std::string(d.tables[0].spec->name, 8), "QXOPT   ");
  EXPECT_EQ(d.tables[0].spec->recordLength, 270);
  ASSERT_EQ(tmpl::CompositeCount(d), 1);
  EXPECT_STREQ(d.composites[0].viewId, "CS0001");
  ASSERT_EQ(d.securityCount, 2);
  // Security resource names are compared as 10 characters padded with blanks, like the grant
  // "QXCOMMINQ " in OpenInquiry.
  EXPECT_EQ(std::string(d.security[0].resource), "QXSETUP   ");
  EXPECT_EQ(d.security[1].rights, 0x08u);
  // Each case gives view field number, name, table index, byte offset, host type, size and flags.
  // The offsets leave no gaps from 28 on: EMAILPSWD at 148 plus 50 puts EMAILPORT at 198, and
  // UNITS at 268 plus 2 ends at the record length of 270. Bytes 4 to 27 belong to no view field.
  const FieldCase cases[] = {
      {1, "OPTIONID", 0, 0, kTypeText, 4, 0},
      {2, "EMAILHOST", 0, 28, kTypeText, 60, 0},
      {3, "EMAILUSER", 0, 88, kTypeText, 60, 0},
      {4, "EMAILPSWD", 0, 148, kTypeText, 50, host::kFieldSecret},
      {5, "EMAILPORT", 0, 198, kTypeInt32, 4, 0},
      {6, "EMAILSSL", 0, 202, kTypeInt16, 2, 0},
      {7, "SWEMAIL", 0, 204, kTypeInt16, 2, 0},
      {8, "EMAILADDR", 0, 206, kTypeText, 60, 0},
      {9, "USESMTP", 0, 266, kTypeInt16, 2, 0},
      {10, "UNITS", 0, 268, kTypeInt16, 2, 0},
  };
  // ExpectField checks only the listed fields, so the count check that follows is what rules out
  // an extra eleventh field.
  for (const FieldCase& c : cases) qxdesign::testing::ExpectField(kView, c);
  EXPECT_EQ(kView.fieldCount, 10);
  // Only the password is a secret.
  for (int32_t n = 1; n <= kFieldCount; ++n)
    EXPECT_EQ(host::fieldIsSecret(tmpl::FieldDef(kView, n)), n == kEmailPswd) << n;
  // After the field, each list check takes a value, an entry count and the list's first text ID.
  // For UNITS the value is kUnitInches, which is also what a new record reads in
  // NewRecordIsQx01WithListDefaults.
  qxdesign::testing::ExpectList(kView, kEmailSsl, 0, 2, kTextNoYes);
  qxdesign::testing::ExpectList(kView, kSwEmail, 0, 3, kTextSender);
  qxdesign::testing::ExpectList(kView, kUnits, kUnitInches, 2, kTextUnits);
}

// StoreOptions writes this exact text, and the sealing test searches every installation file for
// these bytes.
constexpr char kPassword[] = "Pw-secret-4711";

// A fixture over a sample installation that has the QX0001 module. Besides the base session, it
// keeps one INQUIRY session that is opened on first use and shared by every test of the suite
// through the static members.
class OptionsTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    // The installation is built once for the suite, so a record stored by one test can still exist
    // in the next. StoreOptions therefore reads first and then either inserts or updates.
    SetUpInstallation("qxopt", {{"QX0001", "libqxopt.so"}}, {"QX0001"});
  }
  static void TearDownTestSuite() {
    // Closes the inquiry session only if some test opened it, closing the link before the session.
    // The ID is reset to 0 so a later suite opens a new session.
    if (inquiry_ != 0) {
      host::lnkCloseSession(inquiry_);
      host::sessionClose(inquiry_);
      inquiry_ = 0;
    }
    SampleInstallTest::TearDownTestSuite();
  }

  // An instance for the user INQUIRY, who holds only QXCOMMINQ in SAMINC.
  View OpenInquiry() {
    // The session is set up only once: a link to SAMINC, link security turned on, and the single
    // grant QXCOMMINQ. Later calls reuse the session and the link.
    if (inquiry_ == 0) {
      inquiry_ = host::sessionOpen("INQUIRY", "SAMINC");
      EXPECT_EQ(host::lnkOpen(inquiry_, "SAMINC", false, &inquiryLink_), 0);
      EXPECT_EQ(host::secSetLinkSecurity(inquiry_, inquiryLink_, true), 0);
      EXPECT_EQ(host::secGrant(inquiry_, inquiryLink_, "QXCOMMINQ "), 0);
    }
    // Each call opens a new QX0001 instance on the inquiry link. Only a successful open (nonzero
    // view) is added to open_, the base fixture's list of open views.
    View v;
    EXPECT_EQ(host::viewOpenById(inquiry_, host::viewIdFromText("QX0001"), inquiryLink_, 0, nullptr,
                                 0, &v.rvh, &v.view),
              0);
    if (v.view != 0) open_.push_back(v);
    return v;
  }

  // Pads the text with blanks to the field's full wLength, so a shorter value overwrites the whole
  // field and a longer one is cut to fit. For example, "smtp.example.com" (16 characters) is put
  // into EMAILHOST as 60 bytes.
  static host::Status PutText(const View& v, int32_t field, const std::string& text) {
    std::string value = text;
    value.resize(tmpl::FieldDef(kView, field).wLength, ' ');
    return host::viewPut(v.rvh, v.view, field, value.data(), static_cast<int32_t>(value.size()),
                         true);
  }
  // Reads the full field width into a zero-filled buffer, then strips trailing blanks and NULs. A
  // blank field therefore reads as "", and padded text compares equal to the plain string.
  static std::string GetText(const View& v, int32_t field) {
    std::string value(tmpl::FieldDef(kView, field).wLength, '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, value.data(), static_cast<int32_t>(value.size())),
              0);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    return value;
  }
  static int16_t GetI16(const View& v, int32_t field) {
    // Starts at -1 so that a get which writes nothing shows up as a wrong value instead of a
    // plausible 0.
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, &value, sizeof value), 0);
    return value;
  }

  // Stores the options with the password, as the setup user.
  void StoreOptions() {
    // Runs as the setup user. A read right after init decides between insert and update. msgClear
    // drops whatever message the read left, so later message checks start empty.
    const View v = Open("QX0001");
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    const bool found = host::viewRead(v.rvh, v.view) == 0;
    host::msgClear(session_);
    if (!found) {
      // After a failed read, a second init gives the insert a fresh new record with its defaults,
      // not whatever the read left in the instance.
      ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    }
    ASSERT_EQ(PutText(v, kEmailHost, "smtp.example.com"), 0);
    ASSERT_EQ(PutText(v, kEmailPswd, kPassword), 0);
    ASSERT_EQ(found ? host::viewUpdate(v.rvh, v.view) : host::viewInsert(v.rvh, v.view), 0);
  }

  // Every byte of every file of the installation.
  static std::string AllFiles() {
    std::string all;
    // Appends the raw bytes of every regular file under the installation directory, the database
    // included. A plain-text search over the result therefore covers the sealed column too.
    for (const auto& e : std::filesystem::recursive_directory_iterator(*dir_)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }

  // The stored column of the options record, read past the host.
  static std::string StoredPassword(bool* found) {
    *found = false;
    sqlite3* db = nullptr;
    std::string out;
    // Opens the SQLite file read-only, going around the host, so the test sees the column as
    // stored and not as the view answers it. found stays false if the open, the prepare or the
    // step fails, or if the table has no row. Only the first row is read.
    if (sqlite3_open_v2((*dir_ + "/SAMINC.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT EMAILPSWD FROM QXOPT", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW) {
        *found = true;
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    // sqlite3_open_v2 normally returns a handle even when it fails, so the handle is closed on
    // every path.
    sqlite3_close(db);
    return out;
  }

  // inline static members need no definition outside the class; 0 means no inquiry session is open
  // yet.
  static inline host::SessionId inquiry_ = 0;
  static inline host::LinkId inquiryLink_ = 0;
};

// Right after init, a new record carries the fixed option ID QX01 and the list defaults, and its
// password is blank.
TEST_F(OptionsTest, NewRecordIsQx01WithListDefaults) {
  const View v = Open("QX0001");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kOptionIdField), "QX01");
  EXPECT_EQ(GetI16(v, kUnits), kUnitInches);
  EXPECT_EQ(GetI16(v, kSwEmail), 0);
  EXPECT_EQ(GetText(v, kEmailPswd), "");
}

TEST_F(OptionsTest, PasswordIsSealedAtRestAndPlainToTheSetupUser) {
  StoreOptions();
  bool found = false;
  const std::string stored = StoredPassword(&found);
  ASSERT_TRUE(found);
  // rfind starting at position 0 can match only at the start, so this tests the prefix of the
  // stored text.
  EXPECT_EQ(stored.rfind("S1:", 0), 0u) << "the column holds the sealed text";
  // The stored text is longer than the 50-byte field, which shows the column is kept whole and not
  // cut to the field width.
  EXPECT_GT(stored.size(), 50u) << "longer than the field, stored whole";
  EXPECT_EQ(AllFiles().find(kPassword), std::string::npos) << "plain text in the installation";

  const View v = Open("QX0001");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kEmailPswd), kPassword);
  EXPECT_EQ(GetText(v, kEmailHost), "smtp.example.com");

  // A change of another field keeps the password, sealed anew.
  ASSERT_EQ(PutText(v, kEmailHost, "mail.example.com"), 0);
  ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  const std::string resealed = StoredPassword(&found);
  // The stored text after the update differs from the one before, while the read below still gives
  // the same password. So saving the record seals the unchanged password again.
  EXPECT_NE(resealed, stored);
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kEmailPswd), kPassword);
}

// INQUIRY reads the record and the host name, but gets a blank password. Its update is refused
// with VIEW_NO_RIGHTS. The refusal's message sits on the inquiry session, so that session is the
// one cleared.
TEST_F(OptionsTest, InquiryUserReadsBlanksAndCannotWrite) {
  StoreOptions();
  const View v = OpenInquiry();
  ASSERT_NE(v.view, 0u);
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kEmailHost), "smtp.example.com");
  EXPECT_EQ(GetText(v, kEmailPswd), "");
  EXPECT_EQ(host::viewUpdate(v.rvh, v.view), host::VIEW_NO_RIGHTS);
  host::msgClear(inquiry_);
}

// No filter names the password: the true and the false guess are refused
// alike, by the browse and by the count, for the setup user too.
TEST_F(OptionsTest, NoFilterTellsAnythingAboutThePassword) {
  // Filters on the password fail for browse and count alike. Equal statuses and counts for the
  // right and the wrong guess show that neither call reveals which guess is true. The >= filter
  // covers comparisons other than equality.
  StoreOptions();
  const View v = Open("QX0001");
  const std::string right = std::string("EMAILPSWD = \"") + kPassword + "\"";
  const std::string wrong = "EMAILPSWD = \"guess\"";
  const std::string prefix = "EMAILPSWD >= \"P\"";
  host::Status browseStatus[3], countStatus[3];
  // Starts at -1 so a count the host never writes can still be compared between the two guesses.
  int32_t counts[3] = {-1, -1, -1};
  const std::string* filters[3] = {&right, &wrong, &prefix};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(*filters[i]);
    browseStatus[i] = host::viewBrowse(v.rvh, v.view, filters[i]->c_str(), 1);
    EXPECT_TRUE(host::isError(browseStatus[i]));
    countStatus[i] = host::viewFilterCount(v.rvh, v.view, filters[i]->c_str(), 0, &counts[i]);
    EXPECT_TRUE(host::isError(countStatus[i]));
    // Each refused filter leaves messages on the session; clearing them every round keeps them
    // from building up across rounds.
    host::msgClear(session_);
  }
  EXPECT_EQ(browseStatus[0], browseStatus[1]);
  EXPECT_EQ(countStatus[0], countStatus[1]);
  EXPECT_EQ(counts[0], counts[1]);
  // Other fields filter as ever.
  int32_t count = -1;
  // A filter on a plain field still works, so the refusals above come from the password field and
  // not from filtering as a whole.
  EXPECT_EQ(host::viewFilterCount(v.rvh, v.view, "EMAILHOST = \"smtp.example.com\"", 0, &count), 0);
  EXPECT_EQ(count, 1);
}

// After the delete no row is left in QXOPT. found starts true, so only a real miss turns it false.
TEST_F(OptionsTest, DeletingTheOptionsRemovesTheSecret) {
  StoreOptions();
  const View v = Open("QX0001");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  ASSERT_EQ(host::viewDelete(v.rvh, v.view), 0);
  bool found = true;
  StoredPassword(&found);
  EXPECT_FALSE(found);
}

// A user name without TLS is refused when the record is saved, whichever
// of the two fields was put first, and nothing is written; with TLS, or
// without a user name, the record is taken.
TEST_F(OptionsTest, AUserNameNeedsTls) {
  const std::string refused =
      "Invalid input. The SMTP user name \"reports\" needs TLS (EMAILSSL 1): a user name and "
      "password are sent only over TLS.";
  struct Case {
    const char* user;
    int16_t ssl;
    bool taken;
  } const cases[] = {{"reports", 0, false}, {"reports", 1, true}, {"", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.ssl));
    StoreOptions();
    const View v = Open("QX0001");
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
    // Both puts must succeed, so the refusal is checked when the record is saved by the update,
    // not when the fields are put.
    ASSERT_EQ(host::viewPut(v.rvh, v.view, kEmailSsl, &c.ssl, sizeof c.ssl, true), 0);
    ASSERT_EQ(PutText(v, kEmailUser, c.user), 0);
    // Drains earlier messages so that only the messages from this update are compared.
    TakeMessages();
    const host::Status s = host::viewUpdate(v.rvh, v.view);
    EXPECT_EQ(TakeMessageTexts(),
              c.taken ? std::vector<std::string>{} : std::vector<std::string>{refused});
    EXPECT_EQ(host::isError(s), !c.taken) << s;
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
    // StoreOptions never sets a user name, so after a refused update the reread shows a blank
    // name, which proves nothing was written.
    EXPECT_EQ(GetText(v, kEmailUser), c.taken ? c.user : "");
  }
}

}  // namespace
}  // namespace qxopt
