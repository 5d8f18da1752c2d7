// QX0100 as a client drives it: open, put OPERATION, Process, read back
// ACTIVE, VERSION and LEVEL; who may run it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/apprec.h"
#include "host/runtime.h"
#include "host/security.h"
#include "init_testing.h"
#include "init_view.h"
#include "template/messages.h"

namespace qxinit::testing {
namespace {

// The view served in process from the code under test.
int16_t Identify(host::RotoRequest* r, int32_t size) {
  return tmpl::templateIdentify(kView, r, size);
}
int16_t Roto(host::RotoRequest* r, int32_t size) { return tmpl::templateRoto(kView, r, size); }

class InitProcessTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxinit_proc", ProductViews(), {}, {"SAMINC", "SAMLTD"});
    if (status_ == 0)
      status_ = host::registerStaticView(host::viewIdFromText(kViewId), Identify, Roto);
  }
  static void TearDownTestSuite() {
    host::unregisterStaticView(host::viewIdFromText(kViewId));
    if (inquiry_ != 0) {
      host::lnkCloseSession(inquiry_);
      host::sessionClose(inquiry_);
      inquiry_ = 0;
    }
    SampleInstallTest::TearDownTestSuite();
  }

  struct Record {
    int16_t active = -1;
    std::string version;
    int16_t level = -1;
  };
  static Record Read(const View& v) {
    Record r;
    char version[3] = {'?', '?', '?'};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, kActive, &r.active, sizeof r.active), 0);
    EXPECT_EQ(host::viewGet(v.rvh, v.view, kVersion, version, sizeof version), 0);
    EXPECT_EQ(host::viewGet(v.rvh, v.view, kLevel, &r.level, sizeof r.level), 0);
    r.version.assign(version, 3);
    return r;
  }
  static host::Status Run(const View& v, int16_t operation) {
    const host::Status s =
        host::viewPut(v.rvh, v.view, kOperation, &operation, sizeof operation, true);
    if (s != 0) return s;
    return host::viewProcess(v.rvh, v.view);
  }

  static inline host::SessionId inquiry_ = 0;
  static inline host::LinkId inquiryLink_ = 0;
};

// A fresh company: Process activates it without a single error message and
// the record reads the current version; again: nothing posted at all.
TEST_F(InitProcessTest, ProcessActivatesAndRunningItAgainPostsNothing) {
  View v = Open("QX0100", links_[0]);
  ASSERT_NE(v.view, 0u);
  Record r = Read(v);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(r.version, "   ");
  EXPECT_EQ(r.level, 0);

  ASSERT_EQ(Run(v, kOpActivate), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  r = Read(v);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.version, "69A");
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(RowCount(links_[0], "QXAMF"), RowCount(links_[0], "GLAMF"));
  EXPECT_EQ(RowCount(links_[0], "QXOPT"), 1);

  ASSERT_EQ(Run(v, kOpActivate), 0);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Read(v).version, "69A");
}

// Deactivate then activate in the same instance: the record tells the
// truth after the deactivation, and the activation makes the tables again
// rather than upgrading a company that has none.
TEST_F(InitProcessTest, DeactivateThenActivateInTheSameInstance) {
  View v = Open("QX0100", links_[1]);
  ASSERT_EQ(Run(v, kOpActivate), 0);
  ASSERT_EQ(Run(v, kOpDeactivate), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  Record r = Read(v);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(r.version, "   ");
  EXPECT_EQ(r.level, 0);
  EXPECT_FALSE(TableExists(links_[1], "QXROWH"));
  EXPECT_TRUE(TableExists(links_[1], "QXAMF"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMLTD"), "");
  EXPECT_EQ(AppRecordText(session_, "GL", "SAMLTD"), "69A/4");

  ASSERT_EQ(Run(v, kOpActivate), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(TableExists(links_[1], "QXROWH"));
  EXPECT_GE(RowCount(links_[1], "QXROWH"), 3);
  r = Read(v);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.version, "69A");
}

// A company whose record names a version this release does not know is
// refused: the record and what the view shows stay as they were.
TEST_F(InitProcessTest, UnknownStoredVersionIsRefusedThroughProcess) {
  View v = Open("QX0100", links_[0]);
  ASSERT_EQ(Run(v, kOpActivate), 0);
  host::AppRecHandle h = 0;
  ASSERT_EQ(host::apprOpen(session_, "SAMINC", &h), 0);
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  ASSERT_EQ(host::apprRead(h, &rec), 0);
  std::memcpy(rec.version, "70A", 3);
  rec.level = 0;
  ASSERT_EQ(host::apprUpdate(h, &rec), 0);
  TakeMessages();
  EXPECT_EQ(Run(v, kOpActivate), host::VIEW_REFUSED);
  EXPECT_EQ(Errors(TakeMessages()).size(), 1u);
  const Record r = Read(v);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.version, "70A");
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMINC"), "70A/0");
  EXPECT_EQ(AppRecordText(session_, "GL", "SAMINC"), "69A/4");
  std::memcpy(rec.version, "69A", 3);
  rec.level = 4;
  ASSERT_EQ(host::apprUpdate(h, &rec), 0);
  host::apprClose(h);
}

// ACTIVE, VERSION and LEVEL cannot be put: a client cannot steer Process.
TEST_F(InitProcessTest, RecordFieldsAreReadOnly) {
  View v = Open("QX0100", links_[0]);
  const int16_t one = 1;
  EXPECT_EQ(host::viewPut(v.rvh, v.view, kActive, &one, sizeof one, true), host::VIEW_NOT_EDITABLE);
  EXPECT_EQ(host::viewPut(v.rvh, v.view, kVersion, "64A", 3, true), host::VIEW_NOT_EDITABLE);
  EXPECT_EQ(host::viewPut(v.rvh, v.view, kLevel, &one, sizeof one, true), host::VIEW_NOT_EDITABLE);
  const int16_t three = 3;
  EXPECT_NE(host::viewPut(v.rvh, v.view, kOperation, &three, sizeof three, true), 0);
  TakeMessages();
}

// A user who may only inquire cannot run Process: 1060 with the rights
// message, and nothing is dropped.
TEST_F(InitProcessTest, InquiryUserIsRefusedAndNothingIsDropped) {
  View admin = Open("QX0100", links_[0]);
  ASSERT_EQ(Run(admin, kOpActivate), 0);
  TakeMessages();
  inquiry_ = host::sessionOpen("INQUIRY", "SAMINC");
  ASSERT_EQ(host::lnkOpen(inquiry_, "SAMINC", false, &inquiryLink_), 0);
  ASSERT_EQ(host::secSetLinkSecurity(inquiry_, inquiryLink_, true), 0);
  ASSERT_EQ(host::secGrant(inquiry_, inquiryLink_, "QXCOMMINQ "), 0);
  View v;
  ASSERT_EQ(host::viewOpenById(inquiry_, host::viewIdFromText("QX0100"), inquiryLink_, 0, nullptr,
                               0, &v.rvh, &v.view),
            0);
  open_.push_back(v);
  const int16_t deactivate = kOpDeactivate;
  ASSERT_EQ(host::viewPut(v.rvh, v.view, kOperation, &deactivate, sizeof deactivate, true), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_NO_RIGHTS);
  const std::vector<host::Message> posted = host::msgAll(inquiry_);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().number, 32708);
  host::msgClear(inquiry_);
  EXPECT_TRUE(TableExists(links_[0], "QXROWH"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMINC"), "69A/4");
}

}  // namespace
}  // namespace qxinit::testing
