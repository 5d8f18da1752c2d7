// The setup views through the runtime on the sample installation: the
// maintenance stamps, the report group's checks, lines whose record is
// gone, the e-mail message's delete paths and body, and the rights of
// directly opened detail views.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/date.h"
#include "host/security.h"
#include "rpgh_view.h"
#include "template/descriptor.h"
#include "template/sample_install_testing.h"

namespace qxrpgh {
namespace {

using View = tmpl::testing::SampleInstallTest::View;

// The installation is set up once for the whole suite, so each test uses record ids of its own
// (STAMPRPT, MAILIT, LINES, SPECS, RIGHTS). Open works in the administrator's session_, and
// OpenInquiry works in a second session kept for the suite.
class SetupViewsTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    // The first list pairs each view id with its library; QX0020 and QX0021 are the views this
    // directory defines.
    SetUpInstallation("setupviews",
                      {{"QX0001", "libqxopt.so"},
                       {"QX0010", "libqxcoyh.so"},
                       {"QX0011", "libqxcoyd.so"},
                       {"QX0020", "libqxrpgh.so"},
                       {"QX0021", "libqxrpgd.so"},
                       {"QX0030", "libqxmsg.so"},
                       {"QX0035", "libqxrecp.so"},
                       {"QX0040", "libqxrech.so"},
                       {"QX0041", "libqxrecd.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0121", "libqxcold.so"},
                       {"QX0190", "libqxrept.so"}},
                      {"QX0010", "QX0011", "QX0020", "QX0021", "QX0030", "QX0035", "QX0040",
                       "QX0041", "QX0121", "QX0120", "QX0190"});
  }
  static void TearDownTestSuite() {
    // The inquiry session exists only if some test opened it, so it is closed here, link first,
    // before the base class tears down the installation. It is reset to 0 afterwards.
    if (inquiry_ != 0) {
      host::lnkCloseSession(inquiry_);
      host::sessionClose(inquiry_);
      inquiry_ = 0;
    }
    SampleInstallTest::TearDownTestSuite();
  }

  // An instance of `id` for the user INQUIRY, who holds only QXCOMMINQ.
  View OpenInquiry(const char* id) {
    // Only the first call opens the INQUIRY session, turns on link security and grants the single
    // right; later calls reuse that link.
    if (inquiry_ == 0) {
      inquiry_ = host::sessionOpen("INQUIRY", "SAMINC");
      EXPECT_EQ(host::lnkOpen(inquiry_, "SAMINC", false, &inquiryLink_), 0);
      EXPECT_EQ(host::secSetLinkSecurity(inquiry_, inquiryLink_, true), 0);
      EXPECT_EQ(host::secGrant(inquiry_, inquiryLink_, "QXCOMMINQ "), 0);
    }
    View v;
    EXPECT_EQ(host::viewOpenById(inquiry_, host::viewIdFromText(id), inquiryLink_, 0, nullptr, 0,
                                 &v.rvh, &v.view),
              0)
        << id;
    // Only a view that actually opened goes into open_. A failed open leaves v.view at 0, which
    // callers such as the rights test assert against.
    if (v.view != 0) open_.push_back(v);
    return v;
  }

  // The second word that viewType returns is the field's size, which Put pads to and Text reads.
  static uint16_t Size(const View& v, int32_t field) {
    uint16_t type[4] = {};
    EXPECT_EQ(host::viewType(v.rvh, v.view, field, type), 0) << field;
    return type[1];
  }
  static host::Status Put(const View& v, int32_t field, const std::string& text,
                          bool verify = true) {
    // Text is padded with spaces to the field's full size, as a form sends it. For example,
    // "MAILIT" becomes twelve bytes for GROUPID, and "" becomes all spaces, the blank that the
    // checks look for.
    std::string value = text;
    value.resize(Size(v, field), ' ');
    return host::viewPut(v.rvh, v.view, field, value.data(), static_cast<int32_t>(value.size()),
                         verify);
  }
  static host::Status PutI16(const View& v, int32_t field, int16_t value, bool verify = true) {
    return host::viewPut(v.rvh, v.view, field, &value, sizeof value, verify);
  }
  static host::Status PutI32(const View& v, int32_t field, int32_t value) {
    return host::viewPut(v.rvh, v.view, field, &value, sizeof value, true);
  }
  static std::string Text(const View& v, int32_t field) {
    std::string value(Size(v, field), '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, value.data(), static_cast<int32_t>(value.size())),
              0)
        << field;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    return value;
  }
  static int16_t I16(const View& v, int32_t field) {
    // The value starts at -1, so a failed get cannot pass for the 0 or 1 that the tests expect.
    int16_t value = -1;
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, &value, sizeof value), 0) << field;
    return value;
  }
  static int32_t Date(const View& v, int32_t field) {
    // Dates come back as five packed bytes. dateUnpack turns them into the number compared with
    // sessionDate; a new record's DATEINAC unpacks to 0.
    unsigned char packed[5] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, field, packed, sizeof packed), 0) << field;
    int32_t date = -1;
    EXPECT_EQ(host::dateUnpack(packed, &date), 0);
    return date;
  }
  static int32_t Count(const View& v, const char* filter) {
    int32_t n = -1;
    EXPECT_EQ(host::viewFilterCount(v.rvh, v.view, filter, 0, &n), 0) << filter;
    return n;
  }

  // A record of a keyed view: key field 1 = `id`, field 2 = `text`.
  void Insert(const char* view, const std::string& id, const std::string& text,
              int16_t active = 1) {
    // Fields 1, 2 and 3 are taken as key, text and active switch. Pass 0 as the last argument to
    // store an inactive record such as OLDRECP or CY.
    const View v = Open(view);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    ASSERT_EQ(Put(v, 1, id), 0);
    ASSERT_EQ(Put(v, 2, text), 0);
    ASSERT_EQ(PutI16(v, 3, active), 0);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << view << " " << id;
  }
  // A group of header `header` with one line per code (field 3 of the
  // detail `detail`), written as a form does: the two composed both ways,
  // the lines pending until the header is inserted.
  void InsertGroup(const char* header, const char* detail, const std::string& group,
                   const std::vector<std::string>& codes) {
    const View h = Open(header), d = Open(detail);
    // The views are composed both ways before anything is written. Lines are numbered 1, 2, … in
    // field 2 and inserted before the header, whose insert comes last.
    Compose(h, d);
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    ASSERT_EQ(Put(h, 1, group), 0);
    ASSERT_EQ(Put(h, 2, "Group " + group), 0);
    int32_t seq = 0;
    for (const std::string& code : codes) {
      ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
      ASSERT_EQ(PutI32(d, 2, ++seq), 0);
      ASSERT_EQ(Put(d, 3, code), 0) << code;
      ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0) << code;
    }
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0) << header << " " << group;
  }
  void Remove(const char* view, const std::string& id) {
    const View v = Open(view);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    ASSERT_EQ(Put(v, 1, id), 0);
    // The record is read by its key before the delete; tests use this to remove a record that
    // lines still name.
    ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
    ASSERT_EQ(host::viewDelete(v.rvh, v.view), 0);
  }

  static inline host::SessionId inquiry_ = 0;
  static inline host::LinkId inquiryLink_ = 0;
};

// --- stamps -------------------------------------------------------------------------

TEST_F(SetupViewsTest, StampsOfTheSetupViews) {
  const int32_t today = host::sessionDate(session_);
  struct StampCase {
    const char* view;
    const char* id;
    int32_t descField;
  };
  // Every one of these views is expected to have the stamp fields at 3 to 6: SWACTV, DATEINAC,
  // DATELASTMN and LASTMNBY.
  const StampCase cases[] = {{"QX0035", "STAMPRECP", 2},
                             {"QX0040", "STAMPGRP", 2},
                             {"QX0020", "STAMPRPT", 2},
                             {"QX0030", "STAMPMSG", 2}};
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.view);
    const View v = Open(c.view);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    // A new record starts active, with no inactive date, maintained today by ADMIN, the user of
    // session_.
    EXPECT_EQ(I16(v, 3), 1);
    EXPECT_EQ(Date(v, 4), 0);
    EXPECT_EQ(Date(v, 5), today);
    EXPECT_EQ(Text(v, 6), "ADMIN");
    ASSERT_EQ(Put(v, 1, c.id), 0);
    ASSERT_EQ(Put(v, c.descField, "first"), 0);
    ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0) << TakeMessageTexts().size();
    // Inactive: DATEINAC stamped; active again keeps it.
    ASSERT_EQ(PutI16(v, 3, 0), 0);
    EXPECT_EQ(Date(v, 4), today);
    ASSERT_EQ(PutI16(v, 3, 1), 0);
    EXPECT_EQ(Date(v, 4), today);
    // The update stores the record with the inactive date it kept after being made active again.
    ASSERT_EQ(host::viewUpdate(v.rvh, v.view), 0);
  }
}

// A put into an e-mail message by another user stamps the dates but keeps
// "last maintained by"; a recipient (the common stamps) takes the user.
TEST_F(SetupViewsTest, MessageKeepsItsLastMaintainedBy) {
  const int32_t today = host::sessionDate(session_);
  Insert("QX0030", "KEEPBY", "Made by the administrator");
  Insert("QX0035", "TAKEBY", "Made by the administrator");
  struct Case {
    const char* view;
    const char* id;
    const char* lastBy;
  };
  const Case cases[] = {{"QX0030", "KEEPBY", "ADMIN"}, {"QX0035", "TAKEBY", "INQUIRY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    // The inquiry user only reads and puts here; nothing is updated, so the checks are about the
    // stamps on the open record.
    const View v = OpenInquiry(c.view);
    ASSERT_EQ(Put(v, 1, c.id), 0);
    ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
    EXPECT_EQ(Text(v, 6), "ADMIN");
    ASSERT_EQ(Put(v, 2, "Changed"), 0);
    EXPECT_EQ(Text(v, 6), c.lastBy);
    EXPECT_EQ(Date(v, 5), today);
    ASSERT_EQ(PutI16(v, 3, 0), 0);
    EXPECT_EQ(Date(v, 4), today);
    EXPECT_EQ(Text(v, 6), c.lastBy);
  }
  TakeMessageTexts();
}

// --- report groups ------------------------------------------------------------------

TEST_F(SetupViewsTest, ReportGroupLooksUpItsCodesByTheRecipientKind) {
  Insert("QX0035", "OLDRECP", "Former recipient", 0);
  Insert("QX0040", "ACTGRP", "Active group");
  const View v = Open("QX0020");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(Put(v, kGroupId, "LOOKUPS"), 0);
  // One recipient: the inactive recipient is refused.
  ASSERT_EQ(PutI16(v, kSwEType, 0), 0);
  EXPECT_EQ(Put(v, kRecipient, "OLDRECP"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Recipient ID OLDRECP is inactive."});
  // A recipient group: the recipient is not looked up.
  ASSERT_EQ(PutI16(v, kSwEType, 1), 0);
  // With SWETYPE 1, the recipient check returns at once, so the inactive OLDRECP is accepted.
  EXPECT_EQ(Put(v, kRecipient, "OLDRECP"), 0);
  EXPECT_EQ(Put(v, kRecGroup, "NOSUCH"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Recipient Group ID NOSUCH does not exist."});
  EXPECT_EQ(Put(v, kRecGroup, "ACTGRP"), 0);
  // The put ran rpghAfterPut, so RECGRPDESC is filled straight away, without a read.
  EXPECT_EQ(Text(v, kRecGrpDesc), "Active group");
  EXPECT_EQ(Put(v, kEmailMsgId, "NOSUCH"), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. E-mail Message ID NOSUCH does not exist."});
  EXPECT_EQ(Put(v, kEmailMsgId, "DEFAULT"), 0);
  EXPECT_EQ(Text(v, kMsgDesc), "Default E-mail");
  // Blank codes are valid; their descriptions are blank.
  EXPECT_EQ(Put(v, kEmailMsgId, ""), 0);
  EXPECT_EQ(Text(v, kMsgDesc), "");
}

TEST_F(SetupViewsTest, ReportGroupRecordCheckPostsEveryFault) {
  const View v = Open("QX0020");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  // rpghInitRecord's defaults can be seen right after viewInit.
  EXPECT_EQ(Text(v, kFileName), kDefaultFileName);
  EXPECT_EQ(I16(v, kNoCopies), 1);
  ASSERT_EQ(Put(v, kGroupId, "MAILIT"), 0);
  // Method 4 with SWSINGLE 1 and a blank FILENAME, while SWETYPE is 0 and RECIPIENT and EMAILMSGID
  // stay blank, fails three checks. Their messages come in CheckGroupDelivery's order: file name,
  // e-mail message, recipient.
  ASSERT_EQ(PutI16(v, kDelMethod, 4), 0);
  ASSERT_EQ(PutI16(v, kSwSingle, 1), 0);
  ASSERT_EQ(Put(v, kFileName, ""), 0);
  TakeMessageTexts();
  EXPECT_EQ(host::viewInsert(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            (std::vector<std::string>{"Invalid input. File Name cannot be blank.",
                                      "Invalid input. E-mail Message ID cannot be blank.",
                                      "Invalid input. E-mail Recipient ID cannot be blank."}));
  // Verified, each fault marks the field it is about, and those only, until
  // the next verification (which clears what it no longer refuses).
  auto refused = [&]() {
    std::vector<int32_t> marked;
    for (int32_t n = 1; n <= kFieldCount; ++n) {
      uint32_t word = 0;
      EXPECT_EQ(host::viewAttribs(v.rvh, v.view, n, &word), 0);
      if (word & tmpl::kAttrRefused) marked.push_back(n);
    }
    return marked;
  };
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  TakeMessageTexts();
  // The marks come out in field-number order (10, 13, 15) because refused() scans fields 1 to 22
  // in turn; this is not the order of the messages.
  EXPECT_EQ(refused(), (std::vector<int32_t>{kFileName, kRecipient, kEmailMsgId}));
  ASSERT_EQ(Put(v, kFileName, "SETS"), 0);
  ASSERT_EQ(Put(v, kEmailMsgId, "DEFAULT"), 0);
  // With FILENAME and EMAILMSGID filled in, only the recipient is still refused, and its mark
  // alone remains.
  EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  TakeMessageTexts();
  EXPECT_EQ(refused(), std::vector<int32_t>{kRecipient});
  const View check = Open("QX0020");
  // A second instance counts nothing under MAILIT, so the refused insert stored no record.
  EXPECT_EQ(Count(check, "GROUPID = \"MAILIT\""), 0);
}

// A record that its view's record check refuses answers VIEW_VERIFY_FAILED
// (1024), a value that a field check refuses VIEW_CHECK_FAILED (1140): the
// client tells the two apart by the status.
TEST_F(SetupViewsTest, ARefusedRecordAnswersOtherwiseThanARefusedValue) {
  // The field of view `v` named `name`.
  auto field = [](const View& v, const char* name) {
    // A field is found by its ten-character name, trimmed of trailing spaces. An unknown name adds
    // a test failure and answers 0.
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
    for (int32_t n = 1; n <= count; ++n) {
      char text[16] = {};
      char description[64] = {};
      EXPECT_EQ(host::viewName(v.rvh, v.view, n, text, description), 0);
      std::string s(text, 10);
      if (s.substr(0, s.find_last_not_of(' ') + 1) == name) return n;
    }
    ADD_FAILURE() << name;
    return int32_t{0};
  };
  struct Case {
    const char* view;
    // Fills a new record that the record check refuses.
    std::function<void(const View&)> refusedRecord;
    // A put that the field's own check refuses.
    std::function<host::Status(const View&)> refusedValue;
  };
  // For each view, one function fills a record that only the record check refuses, and the other
  // puts a value that a field check refuses. For QX0020, the record refusal comes from
  // CheckGroupDelivery under method 3, and the value refusal comes from RpghCheckMessage, which
  // always looks up EMAILMSGID.
  const Case cases[] = {
      {"QX0020",
       [&](const View& v) {
         ASSERT_EQ(Put(v, kGroupId, "REFUSED"), 0);
         ASSERT_EQ(PutI16(v, kDelMethod, 3), 0);
         ASSERT_EQ(Put(v, kFileName, ""), 0);
       },
       [&](const View& v) { return Put(v, kEmailMsgId, "NOSUCH"); }},
      {"QX0190",
       [&](const View& v) {
         ASSERT_EQ(Put(v, 1, "REFUSED"), 0);
         ASSERT_EQ(PutI16(v, field(v, "DELMETHOD"), 3), 0);
         ASSERT_EQ(Put(v, field(v, "FILENAME"), ""), 0);
       },
       [&](const View& v) { return Put(v, field(v, "EMAILMSGID"), "NOSUCH"); }},
      {"QX0120",
       [&](const View& v) {
         // A calculation column without its operands, among the set's
         // pending lines.
         const View d = Open("QX0121");
         const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}};
         const host::CompositeHandle toHeader[1] = {{v.rvh, v.view}};
         // Header and line are composed both ways, as InsertGroup does, so the inserted line waits
         // under the header that the record check then examines.
         ASSERT_EQ(host::viewCompCnt(v.rvh, v.view, 1), 0);
         ASSERT_EQ(host::viewCompose(v.rvh, v.view, toDetail), 0);
         ASSERT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
         ASSERT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
         ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
         ASSERT_EQ(Put(v, 1, "REFUSED"), 0);
         ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
         ASSERT_EQ(Put(d, field(d, "COLID"), "A"), 0);
         ASSERT_EQ(PutI16(d, field(d, "FUNCTION"), 9), 0);
         ASSERT_EQ(PutI16(d, field(d, "CALCTYPE"), 0), 0);
         ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0);
       },
       [&](const View& v) { return PutI16(v, field(v, "NOHEADERS"), 11); }},
  };
  // Verify and insert must both answer VIEW_VERIFY_FAILED, and then a field check on the same
  // instance must answer VIEW_CHECK_FAILED. Messages are taken between the steps so that each step
  // is judged by its own messages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const View v = Open(c.view);
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    c.refusedRecord(v);
    TakeMessageTexts();
    EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
    EXPECT_FALSE(TakeMessageTexts().empty());
    EXPECT_EQ(host::viewInsert(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
    TakeMessageTexts();
    EXPECT_EQ(c.refusedValue(v), host::VIEW_CHECK_FAILED);
    EXPECT_FALSE(TakeMessageTexts().empty());
  }
}

// --- lines whose record is gone -------------------------------------------------------

TEST_F(SetupViewsTest, RecipientLinesOfAMissingRecipientReadActiveAndBlank) {
  Insert("QX0035", "ANN", "Ann Example");
  Insert("QX0035", "BOB", "Bob Example");
  Insert("QX0035", "CY", "Cy Example", 0);
  InsertGroup("QX0040", "QX0041", "LINES", {"ANN", "BOB", "CY"});
  // BOB is removed only after a line names him, which leaves a line without its recipient.
  Remove("QX0035", "BOB");
  // A detail opened alone browses the lines of the group its key names.
  const View v = Open("QX0041");
  ASSERT_EQ(Put(v, 1, "LINES"), 0);
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(Text(v, 4), "Ann Example");
  // Field 6 is the line's active switch, calculated from the recipient it names.
  EXPECT_EQ(I16(v, 6), 1);
  // The next line's recipient is gone: nothing of Ann's stays, and the
  // line reads active, so that a run mailing to the group meets it.
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(Text(v, 3), "BOB");
  // After ANN's line, the gone recipient's fields are blank rather than left over from ANN, and
  // the line reads active.
  EXPECT_EQ(Text(v, 4), "");
  EXPECT_EQ(Text(v, 5), "");
  EXPECT_EQ(I16(v, 6), 1);
  // An inactive recipient's line is inactive.
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(Text(v, 3), "CY");
  EXPECT_EQ(Text(v, 4), "Cy Example");
  EXPECT_EQ(I16(v, 6), 0);
  // The runner's filter takes the gone recipient's line, not the inactive one.
  const View active = Open("QX0041");
  ASSERT_EQ(Put(active, 1, "LINES"), 0);
  // The filter a runner uses, SWACTV = 1, takes ANN and BOB but not the inactive CY. The third
  // fetch answers non-zero because no line is left.
  ASSERT_EQ(host::viewBrowse(active.rvh, active.view, "SWACTV = 1", true), 0);
  ASSERT_EQ(host::viewFetch(active.rvh, active.view), 0);
  EXPECT_EQ(Text(active, 3), "ANN");
  ASSERT_EQ(host::viewFetch(active.rvh, active.view), 0);
  EXPECT_EQ(Text(active, 3), "BOB");
  EXPECT_NE(host::viewFetch(active.rvh, active.view), 0);
  // A new line starts active, before it names anyone.
  const View fresh = Open("QX0041");
  ASSERT_EQ(host::viewInit(fresh.rvh, fresh.view), 0);
  // A new line reads active even before it names anyone.
  EXPECT_EQ(I16(fresh, 6), 1);
  TakeMessages();
}

TEST_F(SetupViewsTest, ReportLinesOfAMissingSpecificationReadActiveAndBlank) {
  // ISP12G is deleted once the line names it.
  InsertGroup("QX0020", "QX0021", "SPECS", {"BSCYPY", "ISP12G"});
  // The specification is removed after the line names it, so the line's calculated fields have
  // nothing to read.
  Remove("QX0190", "ISP12G");
  const View v = Open("QX0021");
  ASSERT_EQ(Put(v, 1, "SPECS"), 0);
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_NE(Text(v, 5), "");
  EXPECT_EQ(I16(v, 6), 1);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(Text(v, 3), "ISP12G");
  // As rpgdCalcReportFields does for a missing specification, DESC and RFILENAME are blank and
  // SWACTV is 1.
  EXPECT_EQ(Text(v, 5), "");
  EXPECT_EQ(Text(v, 7), "");
  EXPECT_EQ(I16(v, 6), 1);
  // The runner's filter takes both lines: the gone one stops the run.
  const View active = Open("QX0021");
  ASSERT_EQ(Put(active, 1, "SPECS"), 0);
  // Both lines pass the active filter, so a run meets the gone specification rather than skipping
  // it unseen.
  ASSERT_EQ(host::viewBrowse(active.rvh, active.view, "SWACTV = 1", true), 0);
  ASSERT_EQ(host::viewFetch(active.rvh, active.view), 0);
  EXPECT_EQ(Text(active, 3), "BSCYPY");
  ASSERT_EQ(host::viewFetch(active.rvh, active.view), 0);
  EXPECT_EQ(Text(active, 3), "ISP12G");
  EXPECT_NE(host::viewFetch(active.rvh, active.view), 0);
  TakeMessages();
}

TEST_F(SetupViewsTest, ReportLinesNameASpecificationThatExists) {
  const View v = Open("QX0021");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  // A new line reads active before REPTDEFID is filled in.
  EXPECT_EQ(I16(v, 6), 1);
  TakeMessageTexts();
  // (what, code, refusal; none when accepted)
  struct CodeCase {
    const char* what;
    const char* code;
    const char* refusal;
  };
  // The cases run in order on one instance. Unlike QX0020's codes, a blank REPTDEFID is refused,
  // and an accepted code posts no message at all.
  const CodeCase cases[] = {
      {"no such specification", "NOSUCH", "Invalid input. Statement Code NOSUCH does not exist."},
      {"blank", "", "Invalid input. Statement Code cannot be blank."},
      {"an active one", "BSCYPY", nullptr},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const host::Status st = Put(v, 3, c.code);
    if (c.refusal == nullptr) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(st, host::VIEW_CHECK_FAILED);
      EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{c.refusal});
    }
  }
}

// --- e-mail messages ---------------------------------------------------------------

TEST_F(SetupViewsTest, DefaultMessageSurvivesEveryDeletePath) {
  Insert("QX0030", "OTHER", "Another message");
  const View v = Open("QX0030");
  const std::string keep = "Incorrect Procedure. You cannot delete the 'Default' message.";
  // The single delete.
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(Put(v, 1, "DEFAULT"), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  // The single delete is refused with the one message, and DEFAULT stays.
  EXPECT_EQ(host::viewDelete(v.rvh, v.view), 2);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{keep});
  // Filter delete and delete-all: the veto refuses the whole delete.
  struct Path {
    const char* what;
    host::Status (*run)(const View&);
  };
  const Path paths[] = {
      {"filter delete of DEFAULT",
       [](const View& w) {
         return host::viewFilterDelete(w.rvh, w.view, "MSGID = \"DEFAULT\"", 0);
       }},
      {"filter delete of all",
       [](const View& w) { return host::viewFilterDelete(w.rvh, w.view, "", 0); }},
      {"delete all", [](const View& w) { return host::viewDeleteAll(w.rvh, w.view); }},
  };
  // Each path must be refused as a whole: after every attempt, both DEFAULT and OTHER are still
  // counted, so even deleting everything leaves OTHER in place.
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    // isError is used because the paths may answer different error statuses.
    EXPECT_TRUE(host::isError(p.run(v)));
    EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{keep});
    EXPECT_EQ(Count(v, "MSGID = \"DEFAULT\""), 1);
    EXPECT_EQ(Count(v, "MSGID = \"OTHER\""), 1);
  }
  Remove("QX0030", "OTHER");
}

TEST_F(SetupViewsTest, MessageBodySplitsIntoPartsAndJoinsBack) {
  const View v = Open("QX0030");
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(Put(v, 1, "DEFAULT"), 0);
  ASSERT_EQ(host::viewRead(v.rvh, v.view), 0);
  EXPECT_EQ(Text(v, 7), "$COMPANY_CONAME $DESC - Period $PERIOD, $YEAR");
  const std::string body = Text(v, 18);
  EXPECT_EQ(body.rfind("To view and print", 0), 0u);
  EXPECT_EQ(body.substr(body.size() - 10), "$USER_NAME");

  std::string text;
  // The 300 letters cycle a to z (300 = 11 × 26 + 14, ending at 'n'), so any misplaced or dropped
  // part changes the text.
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  ASSERT_EQ(Put(v, 1, "SPLIT"), 0);
  ASSERT_EQ(Put(v, 18, text), 0);
  ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0);
  // A second instance reads the record back, so the joined body comes from the stored parts and
  // not from the buffer of the instance that put it.
  const View r = Open("QX0030");
  ASSERT_EQ(host::viewInit(r.rvh, r.view), 0);
  ASSERT_EQ(Put(r, 1, "SPLIT"), 0);
  ASSERT_EQ(host::viewRead(r.rvh, r.view), 0);
  EXPECT_EQ(Text(r, 18), text);
  // The parts are not enabled for clients; the stored table holds them.
  int32_t n = -1;
  // The first 250 characters must be in BODY1, the last 50 in BODY2, and BODY3 must be empty,
  // which shows how 300 characters split across the parts.
  ASSERT_EQ(host::viewFilterCount(r.rvh, r.view,
                                  ("MSGID = \"SPLIT\" AND BODY1 = \"" + text.substr(0, 250) +
                                   "\" AND BODY2 = \"" + text.substr(250) + "\" AND BODY3 = \"\"")
                                      .c_str(),
                                  0, &n),
            0);
  EXPECT_EQ(n, 1);
}

// --- rights of directly opened detail views ---------------------------------------------

TEST_F(SetupViewsTest, InquiryUserCannotEmptyDetailViews) {
  // Each header gets one group, RIGHTS, with a single line, so the administrator counts exactly 1
  // before the attempts.
  InsertGroup("QX0040", "QX0041", "RIGHTS", {"ANYONE"});
  InsertGroup("QX0020", "QX0021", "RIGHTS", {"BSCYPY"});
  InsertGroup("QX0010", "QX0011", "RIGHTS", {"SAMINC"});
  struct DetailCase {
    const char* view;
    const char* filter;
  };
  const DetailCase cases[] = {{"QX0041", "GROUPID = \"RIGHTS\""},
                              {"QX0021", "GROUPID = \"RIGHTS\""},
                              {"QX0011", "GROUPID = \"RIGHTS\""}};
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(c.view);
    const View admin = Open(c.view);
    int32_t before = -1;
    ASSERT_EQ(host::viewFilterCount(admin.rvh, admin.view, c.filter, 0, &before), 0);
    ASSERT_EQ(before, 1);
    const View v = OpenInquiry(c.view);
    ASSERT_NE(v.view, 0u);
    // Opened directly, each detail view refuses both delete-all and filter delete to a user who
    // holds only QXCOMMINQ. The administrator's count afterwards proves nothing was removed.
    EXPECT_EQ(host::viewDeleteAll(v.rvh, v.view), host::VIEW_NO_RIGHTS);
    EXPECT_EQ(host::viewFilterDelete(v.rvh, v.view, c.filter, 0), host::VIEW_NO_RIGHTS);
    // The refusals' messages were posted in the inquiry session, so they are cleared there.
    host::msgClear(inquiry_);
    int32_t after = -1;
    ASSERT_EQ(host::viewFilterCount(admin.rvh, admin.view, c.filter, 0, &after), 0);
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace qxrpgh
