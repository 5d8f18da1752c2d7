// QX0100's module as the host's data activation drives it: the six entry
// points in order, a deactivation through the view the module leaves in the
// block, and the user the view refuses.
#include <gtest/gtest.h>

#include "host/activate.h"
#include "host/activation.h"
#include "host/runtime.h"
#include "host/security.h"
#include "init_testing.h"
#include "init_view.h"

namespace qxinit::testing {
namespace {

class ActivationDriverTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    std::vector<tmpl::testing::ViewModuleName> views = ProductViews();
    views.push_back({"QX0100", "libqxinit.so"});
    SetUpInstallation("qxinit_drv", views, {}, {"SAMINC", "SAMLTD"});
  }
};

TEST_F(ActivationDriverTest, ActivateDeactivateAndActivateAgainThroughTheModule) {
  const uint32_t id = host::viewIdFromText(kViewId);
  ASSERT_EQ(host::activateProduct(session_, links_[1], id, host::ActivationKind::kActivate), 0)
      << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(TableExists(links_[1], "QXROWH"));
  EXPECT_EQ(RowCount(links_[1], "QXAMF"), RowCount(links_[1], "GLAMF"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMLTD"), "69A/4");
  EXPECT_EQ(AppRecordText(session_, "GL", "SAMLTD"), "69A/4");
  // Again: nothing posted.
  ASSERT_EQ(host::activateProduct(session_, links_[1], id, host::ActivationKind::kActivate), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());

  ASSERT_EQ(host::activateProduct(session_, links_[1], id, host::ActivationKind::kDeactivate), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_FALSE(TableExists(links_[1], "QXROWH"));
  EXPECT_TRUE(TableExists(links_[1], "QXAMF"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMLTD"), "");

  ASSERT_EQ(host::activateProduct(session_, links_[1], id, host::ActivationKind::kActivate), 0);
  EXPECT_TRUE(TableExists(links_[1], "QXROWH"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMLTD"), "69A/4");
  // Nothing stays open or loaded.
  EXPECT_EQ(host::viewOpenCount(), 0);
}

// A user who may only inquire is refused: the activation fails, nothing is
// made.
TEST_F(ActivationDriverTest, InquiryUserCannotActivate) {
  host::SessionId inquiry = host::sessionOpen("INQUIRY", "SAMINC");
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(inquiry, "SAMINC", false, &link), 0);
  ASSERT_EQ(host::secSetLinkSecurity(inquiry, link, true), 0);
  ASSERT_EQ(host::secGrant(inquiry, link, "QXCOMMINQ "), 0);
  EXPECT_EQ(host::activateProduct(inquiry, link, host::viewIdFromText(kViewId),
                                  host::ActivationKind::kActivate),
            host::HOST_ACTIVATION_FAILED);
  bool refused = false;
  for (const host::Message& m : host::msgAll(inquiry)) refused = refused || m.number == 32708;
  EXPECT_TRUE(refused);
  EXPECT_FALSE(TableExists(links_[0], "QXROWH"));
  EXPECT_EQ(AppRecordText(session_, "QX", "SAMINC"), "");
  host::lnkCloseSession(inquiry);
  host::sessionClose(inquiry);
}

}  // namespace
}  // namespace qxinit::testing
