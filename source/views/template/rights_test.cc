// Rights on a view through the browse test view QX9974, whose list names
// QXSETUP (all rights) and QXCOMMINQ (read only), with the host's grant
// table set per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/security.h"
#include "host/text.h"
#include "messages.h"
#include "rights.h"
#include "tbrw_testing.h"

namespace tmpl::testing {
namespace {

using namespace tbrw;
using SecurityTest = TbrwTest;

// One row of the host's grant table: whether security is on for the link, the resources granted,
// whether the user holds all rights on the link, and the mask both security operations must
// answer.
struct User {
  const char* name;
  bool securityOn;
  std::vector<const char*> resources;
  bool allRights;
  uint32_t rights;
};

// Later tests pick rows by index (1 no resources, 2 inquiry only), so the order matters.
// QXDESIGNER is not on QX9974's list and so gives 0; setup with inquiry ORs 31 with 8 and gives
// 31.
const User kUsers[] = {
    {"security off", false, {}, false, 31},
    {"no resources", true, {}, false, 0},
    {"inquiry only", true, {"QXCOMMINQ"}, false, 8},
    {"setup", true, {"QXSETUP   "}, false, 31},
    {"setup and inquiry", true, {"QXCOMMINQ", "QXSETUP"}, false, 31},
    {"another view's resource", true, {"QXDESIGNER"}, false, 0},
    {"all rights on the link", true, {}, true, 31},
};

class RightsTest : public SecurityTest {
 protected:
  // Forgets the session's earlier grants first, so each row starts from none rather than adding to
  // the row before.
  void Become(const User& u) {
    host::secForgetSession(session_);
    ASSERT_EQ(host::secSetLinkSecurity(session_, link_, u.securityOn), 0);
    for (const char* r : u.resources) ASSERT_EQ(host::secGrant(session_, link_, r), 0);
    ASSERT_EQ(host::secSetAllRights(session_, link_, u.allRights), 0);
  }
  // Operation 20 takes the session in lParam and the link in wParam, so a session other than the
  // fixture's can be asked.
  int16_t Security(host::SessionId s, uint32_t* out) {
    host::RotoRequest r = Request(host::OP_SECURITY);
    r.lParam = s;
    r.wParam = link_;
    r.lpArg1 = out;
    return Roto(&r);
  }
  int16_t InstanceSecurity(ViewInstance* v, uint32_t* out) {
    host::RotoRequest r = Request(host::OP_INSTANCE_SECURITY, v);
    r.lpArg1 = out;
    return Roto(&r);
  }
  // The one message an operation refused for lack of rights posts.
  void ExpectRefused(int16_t status, int32_t opText) {
    EXPECT_EQ(status, host::VIEW_NO_RIGHTS);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, kMsgRights);
    EXPECT_EQ(messages[0].text,
              Formatted(kMsgRights, {"QX9974", host::textGet(host::kAppQX, opText)}));
    // Cleared so the next refusal's check sees only its own message.
    host::msgClear(session_);
  }
};

TEST_F(RightsTest, RightsAreTheMasksOfTheResourcesHeld) {
  ViewInstance* v = OpenView();
  for (const User& u : kUsers) {
    SCOPED_TRACE(u.name);
    Become(u);
    // The 99 sentinel makes a call that leaves the out value untouched fail the comparison.
    uint32_t rights = 99;
    EXPECT_EQ(Security(session_, &rights), 0);
    EXPECT_EQ(rights, u.rights);
    rights = 99;
    EXPECT_EQ(InstanceSecurity(v, &rights), 0);
    EXPECT_EQ(rights, u.rights);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RightsTest, InquiryUserReadsAndFetchesButCannotWrite) {
  // Read bit only (8): reads and fetches pass, writes are refused.
  Become(kUsers[2]);
  ViewInstance* v = OpenView();
  ASSERT_EQ(PutView(v, qxtbrw::kCode, "C03"), 0);
  EXPECT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), rows_[2].name);
  ASSERT_EQ(Browse(v, "QTY > 3", true), 0);
  EXPECT_EQ(FetchAll(v), Expected("QTY > 3", 0, true));
  EXPECT_EQ(FilterSelect(v, 0, nullptr, 1), 0);
  EXPECT_EQ(FilterFetch(v), 0);
  EXPECT_TRUE(Messages().empty());

  ASSERT_EQ(PutView(v, qxtbrw::kCode, "Z99"), 0);
  // 32735 is 32720 + 15, the text of the insert operation.
  ExpectRefused(Op(host::OP_INSERT, v), 32735);
  ExpectRefused(FilterDelete(v, "QTY > 3", 0), kTextDeleteAll);
  // Neither refused write changed the table.
  EXPECT_EQ(TableCount(), rows_.size());
}

TEST_F(RightsTest, UserWithoutResourcesCannotEvenRead) {
  Become(kUsers[1]);
  ViewInstance* v = OpenView();
  ASSERT_EQ(PutView(v, qxtbrw::kCode, "C03"), 0);
  // Texts are 32720 + op: read 14 gives 32734, fetch 19 gives 32739, fetch-lock 33 gives 32753.
  ExpectRefused(Op(host::OP_READ, v), 32734);
  ExpectRefused(Op(host::OP_FETCH, v), 32739);
  ExpectRefused(Op(host::OP_FETCH_LOCK, v), 32753);
  ExpectRefused(FilterFetch(v), kTextFilterFetch);
  // The record image was not touched by the refused reads.
  EXPECT_EQ(GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize), "C03");
  EXPECT_EQ(GetText(v, qxtbrw::kName, qxtbrw::kNameSize), "");
}

TEST_F(RightsTest, SecurityWithoutUsableOutOrSession) {
  EXPECT_EQ(Security(session_, nullptr), host::VIEW_BAD_SIZE);
  ViewInstance* v = OpenView();
  EXPECT_EQ(InstanceSecurity(v, nullptr), host::VIEW_BAD_SIZE);
  // A session the host does not know: the failing host call is answered,
  // and no rights are given.
  uint32_t rights = 99;
  // Session 0 is unknown to the host, so the link's security state cannot be read and the rights
  // stay 0.
  EXPECT_EQ(Security(0, &rights), host::HOST_BAD_HANDLE);
  EXPECT_EQ(rights, 0u);

  // An instance whose session has ended holds no rights.
  const host::SessionId gone = host::sessionOpen("LEAVER", "SAMLTD");
  host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
  r.lParam = gone;
  r.wParam = link_;
  ASSERT_EQ(Roto(&r), 0);
  auto* w = static_cast<ViewInstance*>(r.lpv);
  open_.push_back(w);
  rights = 99;
  EXPECT_EQ(InstanceSecurity(w, &rights), 0);
  EXPECT_EQ(rights, 31u);  // security is off for it
  // Once the session is closed, the instance's security query fails with the host's status and
  // gives rights 0.
  host::sessionClose(gone);
  rights = 99;
  EXPECT_EQ(InstanceSecurity(w, &rights), host::HOST_BAD_HANDLE);
  EXPECT_EQ(rights, 0u);
  // Fetch is refused because GetRights answers 0 when the security query failed.
  EXPECT_EQ(Op(host::OP_FETCH, w), host::VIEW_NO_RIGHTS);
}

}  // namespace
}  // namespace tmpl::testing
