// The process layer through the runtime: the process test view QX9960
// (qxtprc_view.h) is loaded by view ID, with the template test view QX9990
// registered as its subview.
#include "process_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "field_info.h"
#include "host/alloc.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host/security.h"
#include "host/table.h"
#include "host/trace.h"
#include "messages.h"
#include "rights.h"
#include "runtime_db_testing.h"
#include "testing.h"
#include "tests/plugins/qxtprc/qxtprc_view.h"

namespace tmpl {
namespace {

using host::RvHandle;
using host::ViewHandle;

constexpr uint32_t kProcessId = host::viewIdFromText("QX9960");

// Fixture for these tests. Each instance opened through OpenProcess is recorded in open_, so
// TearDown can close any instance a failed assertion left open and then require that no view stays
// open.
class ProcessLayerTest : public testing::RuntimeDbTest {
 protected:
  ProcessLayerTest() : RuntimeDbTest("SAMLTD") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    // Register maps both view IDs to their plug-in libraries, so viewOpenById can load QX9960 and
    // its subview entries can load QX9990. Only QX9990 gets tables: the process view has none, but
    // its subview stores real records.
    Register({{"QX9960", "libqxtprc.so"}, {"QX9990", "libqxtest.so"}});
    CreateTables("QX9990");
    // Messages start empty, so later checks such as msgAll(session_).size() == 1 count only what
    // the test itself caused.
    host::msgClear(session_);
  }

  void TearDown() override {
    // Closes whatever a test left open. The count check after it also proves that subviews opened
    // on demand closed with their instance.
    for (auto& [rvh, view] : open_) host::viewClose(rvh, view);
    open_.clear();
    EXPECT_EQ(host::viewOpenCount(), 0);
    RuntimeDbTest::TearDown();
  }

  // Opens QX9960 with InstanceOpen and `data` as its open data; 0 after a
  // failed open (the status in *status).
  ViewHandle OpenProcess(const char* data = nullptr, host::Status* status = nullptr) {
    RvHandle rvh = 0;
    ViewHandle view = 0;
    const int32_t len = data != nullptr ? static_cast<int32_t>(std::strlen(data)) : 0;
    const host::Status s =
        host::viewOpenById(session_, kProcessId, link_, 0, data, len, &rvh, &view);
    if (status != nullptr) *status = s;
    else EXPECT_EQ(s, 0);
    // A failed open leaves view 0, which is not recorded. OpenProcess then returns 0, which the
    // failed-open cases in StateLivesFromOpenToCloseAndGoesWithAFailedOpen compare against.
    if (view != 0) open_.push_back({rvh, view});
    // rvh_ is overwritten by every open. The helpers below use the most recent handle even for an
    // instance opened earlier, as the test with instances a and b does.
    rvh_ = rvh;
    return view;
  }

  // Finds the instance by its view handle, closes it with the rvh it was opened with, and erases
  // it from open_ so TearDown does not close it twice. A handle that was never recorded is a test
  // failure.
  void CloseProcess(ViewHandle view) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->second != view) continue;
      EXPECT_EQ(host::viewClose(it->first, it->second), 0);
      open_.erase(it);
      return;
    }
    ADD_FAILURE() << "not open";
  }

  int32_t GetInt(ViewHandle view, int32_t field) {
    // The -99 sentinel makes a get that wrote nothing show up in the comparison instead of passing
    // as 0.
    int32_t value = -99;
    EXPECT_EQ(host::viewGet(rvh_, view, field, &value, sizeof value), 0);
    return value;
  }
  host::Status PutInt(ViewHandle view, int32_t field, int32_t value) {
    return host::viewPut(rvh_, view, field, &value, sizeof value, false);
  }
  host::Status PutOperation(ViewHandle view, int16_t value) {
    return host::viewPut(rvh_, view, qxtprc::kOperation, &value, sizeof value, false);
  }
  std::string GetCode(ViewHandle view) {
    // CODE is six characters wide. The whole buffer is returned, so callers compare against
    // blank-padded text such as "AB    ".
    char code[6] = {};
    EXPECT_EQ(host::viewGet(rvh_, view, qxtprc::kCode, code, sizeof code), 0);
    return std::string(code, sizeof code);
  }

  // Security on for the link with `resources` granted (or all rights).
  void SignOnWith(std::vector<const char*> resources, bool allRights = false) {
    // Security is turned on first, then each resource is granted, then the all-rights flag is set,
    // so the administrator case and the single-resource cases differ only in these grants.
    ASSERT_EQ(host::secSetLinkSecurity(session_, link_, true), 0);
    for (const char* r : resources) ASSERT_EQ(host::secGrant(session_, link_, r), 0);
    ASSERT_EQ(host::secSetAllRights(session_, link_, allRights), 0);
  }

  RvHandle rvh_ = 0;
};

// The notifications an instance fired, by reason.
struct Heard {
  std::vector<int32_t> reasons;
  // With the default -1, only a reason equal to -1 would be refused, so every notification is
  // accepted until a test sets refuse.
  int32_t refuse = -1;  // a reason answered with an error
};

// The notification callback receives the Heard pointer as its context. It records each reason in
// firing order and answers VIEW_CHECK_FAILED only for heard->refuse, which lets a test make one
// notification fail.
int16_t Listen(intptr_t context, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  auto* heard = reinterpret_cast<Heard*>(context);
  heard->reasons.push_back(reason);
  return reason == heard->refuse ? host::VIEW_CHECK_FAILED : host::VIEW_OK;
}

TEST_F(ProcessLayerTest, RequestRecordTakesPutsAndIsVerified) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  ASSERT_EQ(PutOperation(view, 2), 0);
  int16_t op = 0;
  ASSERT_EQ(host::viewGet(rvh_, view, qxtprc::kOperation, &op, sizeof op), 0);
  EXPECT_EQ(op, 2);
  // The put is unverified (last argument false), so it only stores the value; checks happen at
  // viewVerify.
  ASSERT_EQ(host::viewPut(rvh_, view, qxtprc::kCode, "AB", 2, false), 0);
  EXPECT_EQ(GetCode(view), "AB    ");
  EXPECT_EQ(host::viewVerify(rvh_, view), 0);

  // A value outside OPERATION's list fails the verification of the record.
  ASSERT_EQ(PutOperation(view, 7), 0);
  // The put of 7 succeeded because it was unverified; only verifying the whole record rejects a
  // value outside OPERATION's list.
  EXPECT_EQ(host::viewVerify(rvh_, view), host::VIEW_VERIFY_FAILED);
  // Init brings the list default back.
  ASSERT_EQ(host::viewInit(rvh_, view), 0);
  ASSERT_EQ(host::viewGet(rvh_, view, qxtprc::kOperation, &op, sizeof op), 0);
  EXPECT_EQ(op, 0);
}

TEST_F(ProcessLayerTest, WritesRunTheirFlowAndStoreNothing) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  Heard heard;
  // The listener gets &heard as its context. The matching call with 1 at the test's end is made
  // while heard is still alive.
  ASSERT_EQ(host::viewInstanceNotify(rvh_, view, Listen, reinterpret_cast<intptr_t>(&heard), 0), 0);
  ASSERT_EQ(host::viewPut(rvh_, view, qxtprc::kCode, "KEEP", 4, false), 0);
  EXPECT_EQ(host::viewInsert(rvh_, view), 0);
  EXPECT_EQ(host::viewUpdate(rvh_, view), 0);
  EXPECT_EQ(host::viewRead(rvh_, view), 0);
  EXPECT_EQ(host::viewDelete(rvh_, view), 0);
  // Insert and update each fire RECORD_WRITTEN, read fires RECORD_RETRIEVED, and delete fires
  // DELETING then DELETED. Other reasons the instance fires are filtered out below, so only the
  // order of the write flows is compared.
  const std::vector<int32_t> writes = {host::RECORD_WRITTEN, host::RECORD_WRITTEN,
                                       host::RECORD_RETRIEVED, host::RECORD_DELETING,
                                       host::RECORD_DELETED};
  std::vector<int32_t> recordReasons;
  for (int32_t r : heard.reasons)
    if (r == host::RECORD_WRITTEN || r == host::RECORD_RETRIEVED || r == host::RECORD_DELETING ||
        r == host::RECORD_DELETED)
      recordReasons.push_back(r);
  EXPECT_EQ(recordReasons, writes);
  // The read brought nothing from anywhere: the record is as it was put.
  EXPECT_EQ(GetCode(view), "KEEP  ");
  host::TableInfo info{};
  // DB_TABLE_MISSING for the record's spec shows that none of the writes stored anything.
  EXPECT_EQ(host::tblProbe(link_, &qxtprc::kRecordSpec, &info), host::DB_TABLE_MISSING);
  ASSERT_EQ(host::viewInstanceNotify(rvh_, view, Listen, reinterpret_cast<intptr_t>(&heard), 1), 0);
}

TEST_F(ProcessLayerTest, CreateAndDropMakeNoTable) {
  RvHandle rvh = 0;
  // Create and drop need only a loaded view, not an instance. Create answers 0, yet the probe
  // below still finds no table.
  ASSERT_EQ(host::rvLoad(session_, kProcessId, &rvh), 0);
  EXPECT_EQ(host::viewCreate(rvh, session_, link_), 0);
  host::TableInfo info{};
  EXPECT_EQ(host::tblProbe(link_, &qxtprc::kRecordSpec, &info), host::DB_TABLE_MISSING);
  EXPECT_EQ(host::viewDrop(rvh, session_, link_), 0);
  host::rvRelease(rvh);
}

TEST_F(ProcessLayerTest, ProcessRunsTheHookWithTheInstancesState) {
  const ViewHandle a = OpenProcess();
  const ViewHandle b = OpenProcess();
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // -1 names no entry of the subview table, so the hook runs without opening any subview.
  ASSERT_EQ(PutInt(a, qxtprc::kSubview, -1), 0);
  ASSERT_EQ(PutInt(b, qxtprc::kSubview, -1), 0);
  EXPECT_EQ(host::viewProcess(rvh_, a), 0);
  EXPECT_EQ(host::viewProcess(rvh_, a), 0);
  EXPECT_EQ(host::viewProcess(rvh_, b), 0);
  EXPECT_EQ(GetInt(a, qxtprc::kRuns), 2);
  // Three runs split as 2 and 1 prove the run counter lives in each instance's own state, not in
  // the loaded view.
  EXPECT_EQ(GetInt(b, qxtprc::kRuns), 1);  // each instance has a state of its own
}

TEST_F(ProcessLayerTest, SubviewsOpenOnDemandAndCloseWithTheInstance) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  // before already includes the process instance itself; the subview checks below are measured
  // from it.
  const int before = host::viewOpenCount();
  // Nothing is opened until Process asks for it.
  ASSERT_EQ(PutInt(view, qxtprc::kSubview, qxtprc::kTestView), 0);
  ASSERT_EQ(host::viewPut(rvh_, view, qxtprc::kCode, "ROUND", 5, false), 0);
  EXPECT_EQ(host::viewOpenCount(), before);
  ASSERT_EQ(host::viewProcess(rvh_, view), 0);
  EXPECT_EQ(GetInt(view, qxtprc::kOpened), 1);
  EXPECT_EQ(host::viewOpenCount(), before + 1);
  // CODE is written through the opened subview and read back, and keeps its blank padding.
  EXPECT_EQ(GetCode(view), "ROUND ");  // through the subview and back
  // A second run reuses the open subview; another entry opens its own.
  ASSERT_EQ(host::viewProcess(rvh_, view), 0);
  EXPECT_EQ(host::viewOpenCount(), before + 1);
  ASSERT_EQ(PutInt(view, qxtprc::kSubview, qxtprc::kSubscribed), 0);
  ASSERT_EQ(host::viewProcess(rvh_, view), 0);
  EXPECT_EQ(GetInt(view, qxtprc::kOpened), 2);
  EXPECT_EQ(host::viewOpenCount(), before + 2);

  CloseProcess(view);
  // Closing the instance closes it and both subviews: before + 2 open views minus 3 leaves before
  // - 1.
  EXPECT_EQ(host::viewOpenCount(), before - 1);
}

TEST_F(ProcessLayerTest, MissingSubviewAnswers100NamingIt) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  ASSERT_EQ(PutInt(view, qxtprc::kSubview, qxtprc::kUnloadable), 0);
  // Cleared right before Process, so MessageTexts holds only the load failure, which must name
  // QX9971.
  host::msgClear(session_);
  EXPECT_EQ(host::viewProcess(rvh_, view), host::VIEW_CANNOT_LOAD);
  EXPECT_NE(MessageTexts().find("QX9971"), std::string::npos) << MessageTexts();
  // A failed load leaves the opened counter at 0: nothing was counted as opened.
  EXPECT_EQ(GetInt(view, qxtprc::kOpened), 0);
}

// A process view's file transaction is a level of its link: what its
// subview writes on that link inside the level commits or rolls back with
// it, and a level opened by the link's owner around Process holds it too.
TEST_F(ProcessLayerTest, FileTransactionsRunOnTheLink) {
  struct Case {
    const char* code;
    int16_t operation;
    bool outerLevel;    // the test holds a level of the link around Process
    bool outerCommits;  // ... and commits it (else rolls it back)
    int32_t rowsAfter;  // records with this code in QX9990 afterwards
  };
  // TXR: the hook rolls back its own level, so 0 rows. TXOC: the hook commits, and the outer
  // commit keeps the row, so 1. TXOR: the hook commits, but the outer rollback removes the row, so
  // 0.
  const Case cases[] = {
      {"TXC", qxtprc::kInsertCommitted, false, false, 1},
      {"TXR", qxtprc::kInsertRolledBack, false, false, 0},
      {"TXOC", qxtprc::kInsertCommitted, true, true, 1},
      {"TXOR", qxtprc::kInsertCommitted, true, false, 0},
  };
  RvHandle testRvh = 0;
  // The test view is opened once, outside the loop, only to count rows by filter after each case.
  const ViewHandle test = Open("QX9990", &testRvh);
  ASSERT_NE(test, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ViewHandle view = OpenProcess();
    ASSERT_NE(view, 0u);
    ASSERT_EQ(PutInt(view, qxtprc::kSubview, qxtprc::kTestView), 0);
    ASSERT_EQ(PutOperation(view, c.operation), 0);
    ASSERT_EQ(host::viewPut(rvh_, view, qxtprc::kCode, c.code,
                            static_cast<int32_t>(std::strlen(c.code)), false),
              0);
    int16_t level = 0;
    uint32_t outer = 0;
    if (c.outerLevel) {
      // The outer level begins before `before` is read, so the comparison at 371 measures only the
      // level Process itself opens and ends.
      ASSERT_EQ(host::lnkBeginTrans(link_, &level, &outer), 0);
    }
    int16_t before = -1;
    ASSERT_EQ(host::lnkGetTransLevel(link_, &before), 0);
    EXPECT_EQ(host::viewProcess(rvh_, view), 0);
    int16_t after = -1;
    ASSERT_EQ(host::lnkGetTransLevel(link_, &after), 0);
    EXPECT_EQ(after, before);  // the level Process opened is ended
    if (c.outerLevel) {
      ASSERT_EQ(c.outerCommits ? host::lnkCommitTrans(link_, &level, outer)
                               : host::lnkRollbackTrans(link_, &level, outer),
                0);
    }
    // Builds, for example, CODE = "TXC"; the count is taken after the outer level has ended either
    // way.
    const std::string filter = std::string("CODE = \"") + c.code + "\"";
    int32_t count = -1;
    ASSERT_EQ(host::viewFilterCount(testRvh, test, filter.c_str(), 0, &count), 0);
    EXPECT_EQ(count, c.rowsAfter);
    CloseProcess(view);
  }
}

// A view that traces (QX9960 has kViewTrace) names each notification a
// subscribed subview sends it, and a subview slot outside its table as a
// failed check; an unsubscribed subview's notifications are not its own.
TEST_F(ProcessLayerTest, TracedViewNamesSubviewNotificationsAndBadSlots) {
  struct Case {
    int32_t subview;
    host::Status process;
    const char* expectedLine;  // a part of a line that must be traced; nullptr: none
    bool notified;             // "NOTIFIED QX9960: " lines expected
  };
  // The subscribed entry makes the traced view log each notification; the plain test-view entry
  // logs none. kSubviewCount is outside the table, so the slot check fails and Process answers
  // HOST_BAD_ARGUMENT.
  const Case cases[] = {
      {qxtprc::kSubscribed, 0, "reason=FIELD_VALUE:0, info=1, ", true},
      {qxtprc::kTestView, 0, nullptr, false},
      {qxtprc::kSubviewCount, host::HOST_BAD_ARGUMENT, "Assertion false: c<CMP_COUNT+MAN_CMP_COUNT",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subview);
    const ViewHandle view = OpenProcess();
    ASSERT_NE(view, 0u);
    ASSERT_EQ(PutInt(view, qxtprc::kSubview, c.subview), 0);
    ASSERT_EQ(host::viewPut(rvh_, view, qxtprc::kCode, "TRC", 3, false), 0);
    // Capture starts just before Process and is switched off with 0 right after reading, so no
    // lines carry over into the next case.
    host::traceCapture(64);
    EXPECT_EQ(host::viewProcess(rvh_, view), c.process);
    const std::vector<std::string> lines = host::traceCaptured();
    host::traceCapture(0);
    bool found = c.expectedLine == nullptr;
    bool notified = false;
    for (const std::string& l : lines) {
      if (c.expectedLine != nullptr && l.find(c.expectedLine) != std::string::npos) found = true;
      // rfind with position 0 tests only whether the line starts with the NOTIFIED prefix.
      if (l.rfind("NOTIFIED QX9960: view=0x", 0) == 0) notified = true;
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(lines);
    EXPECT_EQ(notified, c.notified) << ::testing::PrintToString(lines);
    CloseProcess(view);
  }
}

// The inner dirty test of a view that traces: asked by operation -10103 at
// a level, or by getting pseudo-field 999999996 (level 1), it answers 0
// between "RevisionInnerDirty LEVEL=" and "RevisionInnerDirty RESULT=0",
// with a level other than 1 traced as a failed check between the two.
TEST_F(ProcessLayerTest, TracedViewTracesTheInnerDirtyTest) {
  struct Case {
    int32_t level;      // -1: the pseudo-field
    const char* check;  // the failed check traced; nullptr: none
  };
  // Levels 1 and the pseudo-field pass the check; 0 and 2 fail it, yet each still answers 0 with
  // the failed check traced in between.
  const Case cases[] = {
      {1, nullptr},
      {-1, nullptr},
      {0, "Assertion false: level>=1"},
      {2, "Assertion false: level<=1+HDR_HAS_REVISIONS"},
  };
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    host::traceCapture(16);
    if (c.level < 0) {
      // Starts at 7, so reading back 0 proves the get wrote the answer.
      uint16_t unposted = 7;
      ASSERT_EQ(host::viewGet(rvh_, view, kPseudoUnposted, &unposted, sizeof unposted), 0);
      EXPECT_EQ(unposted, 0);
    } else {
      // The request is built by hand: operation -10103 in op, the level in lParam and the count's
      // address in lpArg1, sent with only the header size.
      host::RotoRequest r{};
      r.op = host::OP_REVISION_UNPOSTED;
      r.lParam = c.level;
      int32_t count = 7;
      r.lpArg1 = &count;
      ASSERT_EQ(host::viewCall(rvh_, view, &r, host::kRotoHeaderSize), 0);
      EXPECT_EQ(count, 0);
    }
    std::vector<std::string> lines;
    // Keeps only the dirty-test and assertion lines, since other trace lines can be interleaved
    // with them.
    for (const std::string& l : host::traceCaptured())
      if (l.find("RevisionInnerDirty") != std::string::npos ||
          l.find("Assertion false") != std::string::npos)
        lines.push_back(l);
    host::traceCapture(0);
    const std::string level =
        "RevisionInnerDirty LEVEL=" + std::to_string(c.level < 0 ? 1 : c.level);
    std::vector<std::string> want = {level};
    if (c.check != nullptr) want.push_back(c.check);
    want.push_back("RevisionInnerDirty RESULT=0");
    // Exactly two lines (LEVEL, RESULT) or three when a failed check is traced between them.
    ASSERT_EQ(lines.size(), want.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.front(), want.front());
    EXPECT_EQ(lines.back(), want.back());
    if (c.check != nullptr) {
      EXPECT_NE(lines[1].find(c.check), std::string::npos) << lines[1];
    }
  }
}

TEST_F(ProcessLayerTest, ProcessNeedsTheViewsRight) {
  struct Case {
    const char* name;
    bool securityOn;
    std::vector<const char*> resources;
    bool allRights;
    host::Status expected;
  };
  // The setup resource alone grants Process; inquiry alone does not; with security off, every user
  // passes.
  const std::vector<Case> cases = {
      {"security off", false, {}, false, 0},
      {"administrator", true, {}, true, 0},
      {"setup resource", true, {kResourceSetup}, false, 0},
      {"inquiry only", true, {kResourceInquiry}, false, host::VIEW_NO_RIGHTS},
      {"no resource", true, {}, false, host::VIEW_NO_RIGHTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.securityOn) SignOnWith(c.resources, c.allRights);
    else ASSERT_EQ(host::secSetLinkSecurity(session_, link_, false), 0);
    const ViewHandle view = OpenProcess();
    ASSERT_NE(view, 0u);
    ASSERT_EQ(PutInt(view, qxtprc::kSubview, qxtprc::kTestView), 0);
    const int before = host::viewOpenCount();
    // Cleared so the refusal must produce exactly one message, checked below.
    host::msgClear(session_);
    EXPECT_EQ(host::viewProcess(rvh_, view), c.expected);
    // Rights answered to the host stay all rights either way.
    uint32_t rights = 0;
    EXPECT_EQ(host::viewInstanceSecurity(rvh_, view, &rights), 0);
    EXPECT_EQ(rights, kRightsAll);
    EXPECT_EQ(host::viewSecurity(rvh_, session_, link_, &rights), 0);
    EXPECT_EQ(rights, kRightsAll);
    if (c.expected == host::VIEW_NO_RIGHTS) {
      // Refused before anything ran: no run counted, no subview opened.
      EXPECT_EQ(GetInt(view, qxtprc::kRuns), 0);
      EXPECT_EQ(host::viewOpenCount(), before);
      const std::vector<host::Message> messages = host::msgAll(session_);
      ASSERT_EQ(messages.size(), 1u);
      // The single message must contain the process operation's own text.
      EXPECT_NE(messages[0].text.find(host::textGet(host::kAppQX, OpText(host::OP_PROCESS))),
                std::string::npos)
          << messages[0].text;
    } else {
      EXPECT_EQ(GetInt(view, qxtprc::kRuns), 1);
      EXPECT_EQ(host::viewOpenCount(), before + 1);
    }
    CloseProcess(view);
    // Called at the end of every case, before the next case sets the link's security again.
    host::secForgetSession(session_);
  }
}

TEST_F(ProcessLayerTest, OperationsAnswerTheirFixedValues) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  // Exists answers 1 both before and after the record changes.
  int32_t exists = 0;
  EXPECT_EQ(host::viewExists(rvh_, view, &exists), 0);
  EXPECT_EQ(exists, 1);
  int32_t dirty = -1;
  EXPECT_EQ(host::viewDirty(rvh_, view, &dirty), 0);
  // Dirty follows the instance's changed flag: 0 right after open, 1 after any put.
  EXPECT_EQ(dirty, 0);
  ASSERT_EQ(PutOperation(view, 1), 0);
  EXPECT_EQ(host::viewDirty(rvh_, view, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(host::viewExists(rvh_, view, &exists), 0);
  EXPECT_EQ(exists, 1);

  uint16_t keys = 9;
  EXPECT_EQ(host::viewKeyCount(rvh_, view, &keys), 0);
  EXPECT_EQ(keys, 0);
  char name[32];
  uint16_t segments = 0;
  int32_t fields[13] = {};
  host::msgClear(session_);
  // The view has no key, so asking for key 0 answers VIEW_BAD_KEY and posts exactly one message.
  EXPECT_EQ(host::viewKey(rvh_, view, 0, name, &segments, fields), host::VIEW_BAD_KEY);
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
  // Only order 0, the current order, is accepted; any other number answers VIEW_BAD_KEY.
  EXPECT_EQ(host::viewOrder(rvh_, view, 0), 0);
  EXPECT_EQ(host::viewOrder(rvh_, view, 1), host::VIEW_BAD_KEY);
  EXPECT_EQ(host::viewUnlock(rvh_, view), 0);

  char buffer[16] = {};
  uint16_t answer = 9;
  EXPECT_EQ(host::viewComposites(rvh_, session_, buffer, &answer), 0);
  EXPECT_EQ(answer, 0);
  int32_t words[4] = {};
  int32_t count = 0;
  EXPECT_EQ(host::viewInstanceInfo(rvh_, view, 0, words, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[0], 0x40);
}

TEST_F(ProcessLayerTest, PostFiresTheRevisionNotifications) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  Heard heard;
  ASSERT_EQ(host::viewInstanceNotify(rvh_, view, Listen, reinterpret_cast<intptr_t>(&heard), 0), 0);
  // A plain post fires POSTING then POSTED, and nothing is stored.
  EXPECT_EQ(host::viewPost(rvh_, view), 0);
  EXPECT_EQ(heard.reasons, (std::vector<int32_t>{host::REVISION_POSTING, host::REVISION_POSTED}));
  heard.reasons.clear();
  heard.refuse = host::REVISION_POSTING;
  // The listener refuses POSTING. Its VIEW_CHECK_FAILED becomes the post's answer, and CANCELLED
  // replaces POSTED.
  EXPECT_EQ(host::viewPost(rvh_, view), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(heard.reasons,
            (std::vector<int32_t>{host::REVISION_POSTING, host::REVISION_CANCELLED}));
  ASSERT_EQ(host::viewInstanceNotify(rvh_, view, Listen, reinterpret_cast<intptr_t>(&heard), 1), 0);
}

TEST_F(ProcessLayerTest, BrowseAndFilterTestTheOneRecord) {
  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  ASSERT_EQ(PutOperation(view, 2), 0);
  struct Case {
    const char* filter;
    bool matches;
  };
  // An empty filter matches. "RUNS = 0" holds because Process never ran on this instance.
  for (const Case& c : {Case{"OPERATION = 2", true}, Case{"OPERATION = 1", false}, Case{"", true},
                        Case{"OPERATION > 0 AND RUNS = 0", true}}) {
    SCOPED_TRACE(c.filter);
    ASSERT_EQ(host::viewBrowse(rvh_, view, c.filter, true), 0);
    EXPECT_EQ(host::viewFetch(rvh_, view), c.matches ? 0 : host::VIEW_END);
    // The second fetch always ends, because the one record counts as delivered since the browse
    // began.
    EXPECT_EQ(host::viewFetch(rvh_, view), host::VIEW_END);  // one record at most
    int32_t count = -1;
    EXPECT_EQ(host::viewFilterCount(rvh_, view, c.filter, 0, &count), 0);
    EXPECT_EQ(count, c.matches ? 1 : 0);
  }
  // A filter that names no field of the view is reported and delivers
  // nothing.
  host::msgClear(session_);
  // NOSUCH names no field, so compiling fails; exactly one message is posted, and fetches deliver
  // nothing until the next browse.
  EXPECT_TRUE(host::isError(host::viewBrowse(rvh_, view, "NOSUCH = 1", true)));
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
  EXPECT_EQ(host::viewFetch(rvh_, view), host::VIEW_END);
}

TEST_F(ProcessLayerTest, StateLivesFromOpenToCloseAndGoesWithAFailedOpen) {
  // The plug-in stays loaded across the opens, so only the instances count.
  RvHandle held = 0;
  // Holding a load keeps the plug-in resident, so memLiveCount changes only with instance
  // allocations.
  ASSERT_EQ(host::rvLoad(session_, kProcessId, &held), 0);
  const int64_t baseline = host::memLiveCount();

  host::Status s = 0;
  EXPECT_EQ(OpenProcess(qxtprc::kFailOpenData, &s), 0u);
  EXPECT_EQ(s, host::HOST_BAD_ARGUMENT);
  // The failed open left nothing allocated, so the state made at open was destroyed with it.
  EXPECT_EQ(host::memLiveCount(), baseline);

  host::msgClear(session_);
  EXPECT_EQ(OpenProcess(qxtprc::kNoStateData, &s), 0u);
  // VIEW_NO_MEMORY comes with exactly one message and, again, no leftover allocation.
  EXPECT_EQ(s, host::VIEW_NO_MEMORY);
  EXPECT_EQ(host::msgAll(session_).size(), 1u);
  EXPECT_EQ(host::memLiveCount(), baseline);

  const ViewHandle view = OpenProcess();
  ASSERT_NE(view, 0u);
  ASSERT_EQ(PutInt(view, qxtprc::kSubview, -1), 0);
  ASSERT_EQ(host::viewProcess(rvh_, view), 0);
  // Running the hook leaves the instance holding more live allocations than the baseline until
  // close.
  EXPECT_GT(host::memLiveCount(), baseline);
  CloseProcess(view);
  // Closing returns to the baseline, so the state and everything it held were freed.
  EXPECT_EQ(host::memLiveCount(), baseline);
  // Releases the load taken at 608.
  host::rvRelease(held);
}

}  // namespace
}  // namespace tmpl
