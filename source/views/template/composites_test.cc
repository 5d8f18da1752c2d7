// Composite views through the runtime: the composite test view QX9970 is
// loaded by view ID from a registry in a temporary data directory, with
// the test view QX9990 and the raw test views registered as its
// composites (qxtcmp_view.h).
#include "composites.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "messages.h"
#include "runtime_db_testing.h"
#include "testing.h"
#include "tests/plugins/qxtcmp/qxtcmp_view.h"

namespace tmpl {
namespace {

using host::RvHandle;
using host::ViewHandle;

constexpr uint32_t kHeaderId = host::viewIdFromText("QX9970");
constexpr uint32_t kTestViewId = host::viewIdFromText("QX9990");
constexpr uint32_t kVersionedId = host::viewIdFromText("QX9982");
constexpr uint32_t kDetailViewId = host::viewIdFromText("QX9969");

class CompositeTest : public testing::RuntimeDbTest {
 protected:
  CompositeTest() : RuntimeDbTest("SAMLTD") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX9970", "libqxtcmp.so"},
              {"QX9990", "libqxtest.so"},
              {"QX9981", "librawview_old.so"},
              {"QX9982", "librawview.so"},
              {"QX9969", "libqxtcmpd.so"}});
    CreateTables(kHeaderId);
    CreateTables(kTestViewId);
    CreateTables(kDetailViewId);
    host::msgClear(session_);
  }

  void TearDown() override {
    // Every test closes what it opened; the composites go with their owner.
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }

  // Creates a view's tables where the view builds them (a view without the
  // operation has none to create).
  void CreateTables(uint32_t id) {
    RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, id, &rvh), 0);
    const host::Status s = host::viewCreate(rvh, session_, link_);
    EXPECT_TRUE(s == 0 || s == host::VIEW_NOT_SUPPORTED || s == host::DB_TABLE_EXISTS) << s;
    host::rvRelease(rvh);
  }

  // Loads and opens a view with InstanceOpen; the instance holds the
  // plug-in, so the load's own reference is dropped at once.
  ViewHandle Open(uint32_t id, int32_t flags = 0, RvHandle* rvhOut = nullptr) {
    RvHandle rvh = 0;
    ViewHandle view = 0;
    EXPECT_EQ(host::viewOpenById(session_, id, link_, flags, nullptr, 0, &rvh, &view), 0);
    if (rvhOut != nullptr) *rvhOut = rvh;
    return view;
  }

  host::Status PutInt(RvHandle rvh, ViewHandle view, int32_t field, int32_t value) {
    return host::viewPut(rvh, view, field, &value, sizeof value, false);
  }

  int32_t GetInt(RvHandle rvh, ViewHandle view, int32_t field) {
    int32_t value = -99;
    EXPECT_EQ(host::viewGet(rvh, view, field, &value, sizeof value), 0);
    return value;
  }

  // Asks the header to open composite c; *info receives CMPINFO.
  host::Status OpenCmp(RvHandle rvh, ViewHandle view, int32_t c, int32_t* info) {
    const host::Status s = PutInt(rvh, view, qxtcmp::kCmpNo, c);
    *info = GetInt(rvh, view, qxtcmp::kCmpInfo);
    return s;
  }

  int CountMessages(int32_t number) {
    int n = 0;
    for (const host::Message& m : host::msgAll(session_)) n += m.number == number;
    return n;
  }
};

// --- operation 2 and operation -10003 ------------------------------------------------

TEST_F(CompositeTest, CompositesAnswersTheOneComposedView) {
  struct Case {
    uint32_t id;
    bool withBuffer;
    uint16_t answer;
    const char* named;  // bytes in the buffer, nullptr: untouched
  };
  const Case cases[] = {
      {kHeaderId, false, 7, nullptr},     {kHeaderId, true, 1, "QX9990"},
      {kTestViewId, false, 0, nullptr},   {kTestViewId, true, 0, nullptr},
      {kDetailViewId, false, 7, nullptr}, {kDetailViewId, true, 1, "QX9970"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << k.id << " buffer " << k.withBuffer);
    RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, k.id, &rvh), 0);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    uint16_t answer = 0xBEEF;
    EXPECT_EQ(host::viewComposites(rvh, session_, k.withBuffer ? buffer : nullptr, &answer), 0);
    EXPECT_EQ(answer, k.answer);
    if (k.named != nullptr) {
      EXPECT_EQ(std::memcmp(buffer, k.named, 7), 0);  // six characters and the NUL
      EXPECT_EQ(buffer[7], '#');
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
    host::rvRelease(rvh);
  }
}

TEST_F(CompositeTest, InstanceInfoOfHeaderAndPlainView) {
  struct Case {
    uint32_t id;
    int32_t word;
  };
  const Case cases[] = {{kHeaderId, 0x21}, {kTestViewId, 1}};
  for (const Case& k : cases) {
    RvHandle rvh = 0;
    const ViewHandle view = Open(k.id, 0, &rvh);
    int32_t words[4] = {-1, -1, -1, -1};
    int32_t count = -1;
    EXPECT_EQ(host::viewInstanceInfo(rvh, view, 1, words, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(words[0], k.word);
    EXPECT_EQ(words[1], -1);
    EXPECT_EQ(host::viewClose(rvh, view), 0);
  }
}

// A detail view answers 1201 and, when asked with flag bit 0, the words of
// the header it was composed with; once the header is closed it answers
// for itself alone.
TEST_F(CompositeTest, InstanceInfoOfDetailIncludesItsHeader) {
  host::RvHandle hRvh = 0, dRvh = 0;
  const ViewHandle header = Open(kHeaderId, 0, &hRvh);
  const ViewHandle detail = Open(kDetailViewId, 0, &dRvh);
  const host::CompositeHandle list[1] = {{hRvh, header}};
  ASSERT_EQ(host::viewCompCnt(dRvh, detail, 1), 0);
  ASSERT_EQ(host::viewCompose(dRvh, detail, list), 0);
  struct Case {
    int32_t flags;
    int32_t count;
  };
  for (const Case& k : {Case{1, 2}, Case{0, 1}}) {
    int32_t words[4] = {-1, -1, -1, -1};
    int32_t count = -1;
    EXPECT_EQ(host::viewInstanceInfo(dRvh, detail, k.flags, words, &count), 0);
    EXPECT_EQ(count, k.count);
    EXPECT_EQ(words[0], 1201);
    EXPECT_EQ(words[1], k.count == 2 ? 0x21 : -1);
  }
  EXPECT_EQ(host::viewClose(hRvh, header), 0);
  int32_t words[4] = {-1, -1, -1, -1};
  int32_t count = -1;
  EXPECT_EQ(host::viewInstanceInfo(dRvh, detail, 1, words, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[1], -1);
  EXPECT_EQ(host::viewClose(dRvh, detail), 0);
}

// --- opening on demand ------------------------------------------------------------------

TEST_F(CompositeTest, OpenCompositeOutsideTheOnDemandRangeOpensNothing) {
  RvHandle rvh = 0;
  const ViewHandle view = Open(kHeaderId, 0, &rvh);
  const int open = host::viewOpenCount(), loaded = host::rvLoadedCount();
  for (int32_t c : {int32_t{qxtcmp::kDetail}, -1, int32_t{qxtcmp::kCompositeCount}, 99}) {
    SCOPED_TRACE(c);
    int32_t info = 0;
    EXPECT_EQ(OpenCmp(rvh, view, c, &info), 0);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(host::viewOpenCount(), open);
    EXPECT_EQ(host::rvLoadedCount(), loaded);
  }
  EXPECT_EQ(host::viewClose(rvh, view), 0);
}

TEST_F(CompositeTest, UnloadableCompositeAnswers100WithItsViewId) {
  RvHandle rvh = 0;
  const ViewHandle view = Open(kHeaderId, 0, &rvh);
  const int open = host::viewOpenCount(), loaded = host::rvLoadedCount();
  int32_t info = 0;
  EXPECT_EQ(OpenCmp(rvh, view, qxtcmp::kUnloadable, &info), host::VIEW_CANNOT_LOAD);
  EXPECT_EQ(host::viewOpenCount(), open);
  EXPECT_EQ(host::rvLoadedCount(), loaded);
  const std::string expected = testing::Formatted(kMsgCannotLoad, {"QX9970", "QX9971"});
  int found = 0;
  for (const host::Message& m : host::msgAll(session_))
    if (m.number == kMsgCannotLoad) {
      ++found;
      EXPECT_EQ(m.text, expected);
      EXPECT_EQ(m.severity, 3);
    }
  EXPECT_EQ(found, 1);
  // The slot stays empty: a second try fails the same way.
  EXPECT_EQ(OpenCmp(rvh, view, qxtcmp::kUnloadable, &info), host::VIEW_CANNOT_LOAD);
  EXPECT_EQ(CountMessages(kMsgCannotLoad), 2);
  EXPECT_EQ(host::viewClose(rvh, view), 0);
}

// The open a composite gets depends on its template version: one that gives
// none is opened with plain Open (no flags reach it); one that gives a
// version gets InstanceOpen with the entry's flags and the header's own
// flags less the read-ahead size and 0x800 (which withholds them). An entry
// opened by ID goes the same way through the runtime's open-by-ID call.
TEST_F(CompositeTest, OpenFollowsTheCompositesTemplateVersion) {
  struct Case {
    int32_t composite;
    int32_t headerFlags;
    int32_t flagsSeen;
  };
  const Case cases[] = {
      {qxtcmp::kNoVersion, 0, 0},
      {qxtcmp::kNoVersion, 0x1005, 0},
      {qxtcmp::kVersioned, 0, qxtcmp::kEntryOpenFlags},
      {qxtcmp::kVersioned, 0x1005, 0x1000 | qxtcmp::kEntryOpenFlags},
      {qxtcmp::kVersioned, 0x1805, qxtcmp::kEntryOpenFlags},
      {qxtcmp::kById, 0, qxtcmp::kEntryOpenFlags},
      {qxtcmp::kById, 0x1005, 0x1000 | qxtcmp::kEntryOpenFlags},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.composite << " flags " << std::hex << k.headerFlags);
    RvHandle rvh = 0;
    const ViewHandle view = Open(kHeaderId, k.headerFlags, &rvh);
    const int open = host::viewOpenCount();
    int32_t info = 0;
    EXPECT_EQ(OpenCmp(rvh, view, k.composite, &info), 0);
    EXPECT_EQ(info, k.flagsSeen);
    EXPECT_EQ(host::viewOpenCount(), open + 1);
    // Asking again uses the open composite.
    EXPECT_EQ(OpenCmp(rvh, view, k.composite, &info), 0);
    EXPECT_EQ(info, k.flagsSeen);
    EXPECT_EQ(host::viewOpenCount(), open + 1);
    // Closing the header closes it (the fixture checks nothing is left).
    EXPECT_EQ(host::viewClose(rvh, view), 0);
    EXPECT_EQ(host::viewOpenCount(), open - 1);
  }
}

TEST_F(CompositeTest, LookupCompositeIsUsedThroughTheViewCalls) {
  RvHandle rvh = 0;
  const ViewHandle view = Open(kHeaderId, 0, &rvh);
  ASSERT_EQ(host::viewPut(rvh, view, qxtcmp::kLookup, "AB12", 4, false), 0);
  char code[7] = {};
  ASSERT_EQ(host::viewGet(rvh, view, qxtcmp::kLkCode, code, 6), 0);
  EXPECT_STREQ(code, "AB12  ");
  // Every composite at once; all are closed with the header.
  int32_t info = 0;
  EXPECT_EQ(OpenCmp(rvh, view, qxtcmp::kNoVersion, &info), 0);
  EXPECT_EQ(OpenCmp(rvh, view, qxtcmp::kVersioned, &info), 0);
  EXPECT_EQ(host::viewOpenCount(), 4);
  EXPECT_EQ(host::viewClose(rvh, view), 0);
}

// --- the generator stub question ----------------------------------------------------------

// A view registered in process whose answer to the template-name question
// (op 24, pseudo-field 999999998) each case sets.
struct NameScript {
  host::Status status = 0;
  char name[11] = "          ";
};
NameScript gName;
int gScriptedInstance;

int16_t ScriptedIdentify(host::RotoRequest*, int32_t) { return host::VIEW_NOT_SUPPORTED; }

int16_t ScriptedRoto(host::RotoRequest* r, int32_t) {
  switch (r->op) {
    case host::OP_OPEN:
    case host::OP_INSTANCE_OPEN: r->lpv = &gScriptedInstance; return 0;
    case host::OP_CLOSE: return 0;
    case host::OP_NAME:
      if (r->lField != kFieldTemplateName) return host::VIEW_BAD_FIELD;
      std::memcpy(r->lpArg1, gName.name, 10);
      return gName.status;
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

// After opening, a composite is asked whether it is the generator stub. A
// view that does not answer the question is no stub; an error answer posts
// its message and closes the composite again.
TEST_F(CompositeTest, GeneratorStubQuestion) {
  constexpr uint32_t kScriptedId = host::viewIdFromText("QX9983");
  ASSERT_EQ(host::registerStaticView(kScriptedId, ScriptedIdentify, ScriptedRoto), 0);
  struct Case {
    host::Status answer;
    const char* name;
    host::Status status;  // of the open
    int32_t message;      // posted, 0: none
    int32_t stub;         // CMPINFO while open; -1: closed again
  };
  const Case cases[] = {
      {0, "CA-GENSTUB", 0, 0, 1},
      {0, "          ", 0, 0, 0},
      {host::VIEW_WARNING, "CA-GENSTUB", host::VIEW_WARNING, 0, 1},
      {host::VIEW_NOT_SUPPORTED, "CA-GENSTUB", 0, 0, 0},
      {host::VIEW_CANNOT_LOAD, "", host::VIEW_CANNOT_LOAD, kMsgCannotLoad, -1},
      {host::VIEW_COMPOSE_101, "", host::VIEW_COMPOSE_101, kMsgCompositeFailed, -1},
      {host::VIEW_COMPOSE_REFUSED, "", host::VIEW_COMPOSE_REFUSED, kMsgCompositeRefused, -1},
      {host::VIEW_REFUSED, "", host::VIEW_REFUSED, kMsgCompositeFailed, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    gName.status = k.answer;
    std::memset(gName.name, ' ', 10);
    std::memcpy(gName.name, k.name, std::strlen(k.name));
    host::msgClear(session_);
    host::RvHandle rvh = 0;
    const host::ViewHandle view = Open(kHeaderId, 0, &rvh);
    const int open = host::viewOpenCount();
    int32_t info = -5;
    EXPECT_EQ(OpenCmp(rvh, view, qxtcmp::kScripted, &info), k.status);
    if (k.stub >= 0) {
      EXPECT_EQ(info, k.stub);
      EXPECT_EQ(host::viewOpenCount(), open + 1);
    } else {
      EXPECT_EQ(host::viewOpenCount(), open);
    }
    const std::vector<host::Message> posted = host::msgAll(session_);
    if (k.message == 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].number, k.message);
      const std::string expected = k.message == kMsgCannotLoad
                                       ? testing::Formatted(k.message, {"QX9970", "QX9983"})
                                       : testing::Formatted(k.message, {"QX9970"});
      EXPECT_EQ(posted[0].text, expected);
    }
    EXPECT_EQ(host::viewClose(rvh, view), 0);
  }
  host::unregisterStaticView(kScriptedId);
}

// --- composites handed over by Compose ---------------------------------------------------

class HandedOverTest : public CompositeTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void Compose(RvHandle hRvh, ViewHandle header, RvHandle dRvh, ViewHandle detail) {
    const host::CompositeHandle list[1] = {{dRvh, detail}};
    ASSERT_EQ(host::viewCompCnt(hRvh, header, 1), 0);
    ASSERT_EQ(host::viewCompose(hRvh, header, list), 0);
  }
};

// Closing the header leaves the caller's detail open, and the header no
// longer listens to it: the detail's later notifications reach no freed
// instance.
TEST_P(HandedOverTest, ClosingTheHeaderLeavesTheDetailOpen) {
  RvHandle hRvh = 0, dRvh = 0;
  const ViewHandle header = Open(kHeaderId, 0, &hRvh);
  const ViewHandle detail = Open(GetParam(), 0, &dRvh);
  Compose(hRvh, header, dRvh, detail);
  int32_t info = -5;
  EXPECT_EQ(OpenCmp(hRvh, header, qxtcmp::kDetail, &info), 0);
  EXPECT_NE(info, -1);  // the header reaches its detail
  EXPECT_EQ(host::viewClose(hRvh, header), 0);
  EXPECT_EQ(host::viewOpenCount(), 1);
  int32_t value = 7;
  EXPECT_EQ(host::viewPut(dRvh, detail, 1, &value, sizeof value, false), 0);
  host::viewProcess(dRvh, detail);  // notifies subscribers in the raw view
  EXPECT_EQ(host::viewClose(dRvh, detail), 0);
}

// When the detail's owner closes it, the header forgets it: its next use of
// composite 0 finds an empty slot instead of a closed handle. Notifications
// other than the closing one change nothing.
TEST_P(HandedOverTest, HeaderForgetsADetailItsOwnerClosed) {
  RvHandle hRvh = 0, dRvh = 0;
  const ViewHandle header = Open(kHeaderId, 0, &hRvh);
  const ViewHandle detail = Open(GetParam(), 0, &dRvh);
  Compose(hRvh, header, dRvh, detail);
  host::viewProcess(dRvh, detail);  // RECORD_WRITTEN from the raw view
  int32_t info = -5;
  EXPECT_EQ(OpenCmp(hRvh, header, qxtcmp::kDetail, &info), 0);
  EXPECT_NE(info, -1);
  EXPECT_EQ(host::viewClose(dRvh, detail), 0);
  EXPECT_EQ(OpenCmp(hRvh, header, qxtcmp::kDetail, &info), 0);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(host::viewClose(hRvh, header), 0);
}

TEST_P(HandedOverTest, ComposeWithNoViewDetaches) {
  RvHandle hRvh = 0, dRvh = 0;
  const ViewHandle header = Open(kHeaderId, 0, &hRvh);
  const ViewHandle detail = Open(GetParam(), 0, &dRvh);
  Compose(hRvh, header, dRvh, detail);
  Compose(hRvh, header, 0, 0);
  int32_t info = -5;
  EXPECT_EQ(OpenCmp(hRvh, header, qxtcmp::kDetail, &info), 0);
  EXPECT_EQ(info, -1);
  // Closing the detail now reaches no header; closing the header touches
  // no detail.
  EXPECT_EQ(host::viewClose(dRvh, detail), 0);
  EXPECT_EQ(host::viewClose(hRvh, header), 0);
}

// A raw view written against the plug-in boundary and a template view.
INSTANTIATE_TEST_SUITE_P(Details, HandedOverTest, ::testing::Values(kVersionedId, kTestViewId));

}  // namespace
}  // namespace tmpl
