// QX0310 over the test base views (tests/plugins/qxtbas): the calls that
// depend on the base's template build, the answers merged with the base's,
// the operations answered with the base's help, and the optional-field
// rewrite of browse filters, each seen from the caller and, where the
// caller cannot tell, from the base's log of the operations it received.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "amf_entry.h"
#include "amf_testing.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/roto.h"
#include "host/security.h"
#include "host/trace.h"
#include "qxtbas.h"

namespace qxamf::testing {
namespace {

constexpr int32_t kDescField = 2;

class AmfBaseTest : public AmfTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxamf_base",
                      {{"GL0110", "libqxamf.so", "GL0001"},
                       {"QX9841", "libqxtbas41.so"},
                       {"QX9849", "libqxtbas49.so"},
                       {"QX9854", "libqxtbas54.so"},
                       {"QX9869", "libqxtbas69.so"}},
                      {"GL0110", "QX9869"});
    companyDb_ = new std::string((fs::path(host::dbDirectory()) / "SAMINC.db").string());
    if (status_ != 0) return;
    // Three accounts of the test base with values in their optional fields
    // (A~FLD00001 COSTCTR, A~FLD00002 PROJECT, A~FLD00003 REGION, T~FLD00001
    // JOBNO, as the sample's own locations in GL0500 number them).
    Exec(
        "INSERT INTO QXTBAS (ACCTID, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, ACCTDESC, "
        "A_FLD00001, A_FLD00002, A_FLD00003, T_FLD00001) VALUES "
        "('X1000', 0, 0, '', '', 'Cash', '100', 'P1', 'EAST', 'J1'), "
        "('X2000', 0, 0, '', '', 'Receivables', '200', 'P2', 'WEST', 'J2'), "
        "('X3000', 0, 0, '', '', 'Inventory', '100', 'P2', 'EAST', 'J1')");
  }

  void TearDown() override {
    AmfTest::TearDown();
    UseBase("GL0001");
    host::secSetLinkSecurity(session_, link_, false);
  }

  static void UseBase(const char* base) {
    ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("GL0110"), "libqxamf.so",
                               host::viewIdFromText(base)),
              0);
  }

  struct Log {
    std::vector<int32_t> ops;
    std::string texts;
    // The ops among `which`, in order.
    std::vector<int32_t> Only(std::initializer_list<int32_t> which) const {
      std::vector<int32_t> out;
      for (int32_t op : ops)
        if (std::find(which.begin(), which.end(), op) != which.end()) out.push_back(op);
      return out;
    }
    bool Has(int32_t op) const { return std::find(ops.begin(), ops.end(), op) != ops.end(); }
  };
  // The base's log since the last call (forwarded through the extension).
  static Log TakeLog(const View& v) {
    std::vector<int32_t> ops(4096);
    int32_t count = 0;
    std::vector<char> texts(16384);
    host::RotoRequest r{};
    r.op = qxtbas::kOpTakeLog;
    r.lParam = static_cast<intptr_t>(ops.size());
    r.lField = static_cast<int32_t>(texts.size());
    r.lpArg1 = ops.data();
    r.lpArg2 = &count;
    r.lpArg3 = texts.data();
    EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
    ops.resize(static_cast<size_t>(count));
    return {ops, texts.data()};
  }

  static std::vector<std::string> Accounts(const View& v, const std::string& filter,
                                           host::Status* browse = nullptr) {
    std::vector<std::string> out;
    const host::Status s = host::viewBrowse(v.rvh, v.view, filter.c_str(), true);
    if (browse != nullptr) *browse = s;
    if (host::isError(s)) return out;
    while (host::viewFetch(v.rvh, v.view) == 0) out.push_back(GetText(v, kAcctIdField, 45));
    return out;
  }
};

// --- the version branches ----------------------------------------------------

struct Branch {
  const char* base;
  bool instanceOpen;  // opened with op -10000 (else op 0)
  bool filterSelect;  // browsed by op -10052 and first fetched by -10051
  bool fieldName;     // op -10250 passed on (else answered through op 24)
};
const Branch kBranches[] = {
    {"QX9841", false, false, false},
    {"QX9849", true, false, false},
    {"QX9854", true, true, false},
    {"QX9869", true, true, true},
};

TEST_F(AmfBaseTest, TheBaseIsOpenedAsItsBuildKnows) {
  for (const Branch& b : kBranches) {
    UseBase(b.base);
    View v = Open();
    const Log log = TakeLog(v);
    EXPECT_TRUE(log.Has(b.instanceOpen ? host::OP_INSTANCE_OPEN : host::OP_OPEN)) << b.base;
    EXPECT_FALSE(log.Has(b.instanceOpen ? host::OP_OPEN : host::OP_INSTANCE_OPEN)) << b.base;
  }
}

TEST_F(AmfBaseTest, BrowseAndFirstFetchTakeTheBasesForm) {
  for (const Branch& b : kBranches) {
    UseBase(b.base);
    View v = Open();
    TakeLog(v);
    ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "ACCTDESC <> \"Cash\"", true), 0) << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000") << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X3000") << b.base;
    EXPECT_EQ(host::viewFetch(v.rvh, v.view), host::VIEW_END) << b.base;
    const Log log = TakeLog(v);
    const std::vector<int32_t> seen =
        log.Only({host::OP_BROWSE, host::OP_FILTER_SELECT, host::OP_FILTER_FETCH, host::OP_INIT,
                  host::OP_FETCH, host::OP_FETCH_LOCK});
    const std::vector<int32_t> expected =
        b.filterSelect ? std::vector<int32_t>{host::OP_FILTER_SELECT, host::OP_FILTER_FETCH,
                                              host::OP_FETCH, host::OP_FETCH}
                       : std::vector<int32_t>{host::OP_BROWSE, host::OP_INIT, host::OP_FETCH,
                                              host::OP_FETCH, host::OP_FETCH};
    EXPECT_EQ(seen, expected) << b.base;
    EXPECT_EQ(log.texts, "(ACCTDESC != \"Cash\")\n") << b.base;  // as the extension renders it
  }
}

TEST_F(AmfBaseTest, InstanceSecurityAsksTheBaseInItsForm) {
  for (const Branch& b : kBranches) {
    UseBase(b.base);
    View v = Open();
    uint32_t rights = 0;
    // Security off for the link: every right, the base not asked.
    TakeLog(v);
    ASSERT_EQ(host::viewInstanceSecurity(v.rvh, v.view, &rights), 0) << b.base;
    EXPECT_EQ(rights, 0x1Fu) << b.base;
    EXPECT_FALSE(TakeLog(v).Has(host::OP_SECURITY)) << b.base;

    ASSERT_EQ(host::secSetLinkSecurity(session_, link_, true), 0);
    ASSERT_EQ(host::viewInstanceSecurity(v.rvh, v.view, &rights), 0) << b.base;
    const Log log = TakeLog(v);
    if (b.filterSelect) {  // 50A and later: the base's own instance security
      EXPECT_TRUE(log.Has(host::OP_INSTANCE_SECURITY)) << b.base;
      EXPECT_EQ(rights, 0x1Fu) << b.base;  // the template's answer (no resources)
    } else {                               // older: op 20, whose answer the base makes its own
      EXPECT_TRUE(log.Has(host::OP_SECURITY)) << b.base;
      EXPECT_FALSE(log.Has(host::OP_INSTANCE_SECURITY)) << b.base;
      EXPECT_EQ(rights, qxtbas::kRights) << b.base;
    }
    ASSERT_EQ(host::secSetLinkSecurity(session_, link_, false), 0);
  }
}

host::Status FieldName(const AmfTest::View& v, int32_t field, char name[10], char* description,
                       int32_t size) {
  host::RotoRequest r{};
  r.op = host::OP_FIELD_NAME;
  r.lField = field;
  r.lpArg1 = name;
  r.lpArg2 = description;
  r.lParam = size;
  return host::viewCall(v.rvh, v.view, &r, sizeof r);
}

TEST_F(AmfBaseTest, FieldNameGoesThroughOp24BelowBuild55A) {
  for (const Branch& b : kBranches) {
    UseBase(b.base);
    View v = Open();
    char label[33] = {};
    char name[10];
    ASSERT_EQ(host::viewName(v.rvh, v.view, kDescField, name, label), 0);
    const std::string full = Trim(std::string(label, 32));
    TakeLog(v);
    char description[64];
    std::memset(description, '#', sizeof description);
    ASSERT_EQ(FieldName(v, kDescField, name, description, 5), 0) << b.base;
    EXPECT_EQ(std::string(name, 10), "ACCTDESC  ") << b.base;
    EXPECT_EQ(std::string(description), full.substr(0, 4)) << b.base;
    const Log log = TakeLog(v);
    EXPECT_EQ(log.Has(host::OP_FIELD_NAME), b.fieldName) << b.base;
    EXPECT_EQ(log.Has(host::OP_NAME), !b.fieldName) << b.base;
  }
}

TEST_F(AmfBaseTest, GrpcatsFieldNameIsTheExtensionsOwn) {
  View v = Open();
  char name[10];
  char description[64] = {};
  ASSERT_EQ(FieldName(v, static_cast<int32_t>(kGrpCatId), name, description, sizeof description),
            0);
  EXPECT_EQ(std::string(name, 10), "GRPCAT    ");
  EXPECT_EQ(std::string(description), "Group Category");
}

// --- identification ------------------------------------------------------------

struct Identity {
  std::string build;
  int64_t date = 0;
  std::string level;
  uint16_t tables = 0;
  std::string names;
  host::Status namesStatus = 0;
};

Identity Identify(host::SessionId session, int32_t namesSize) {
  Identity out;
  host::RvHandle rvh = 0;
  EXPECT_EQ(host::rvLoad(session, host::viewIdFromText("GL0110"), &rvh), 0);
  char text[3];
  unsigned char date[host::kDateSize] = {};
  EXPECT_EQ(host::rvIdentify(rvh, session, host::ID_BUILD, text, 3, date), 0);
  out.build.assign(text, 3);
  EXPECT_EQ(host::decToScaled64(date, host::kDateSize, &out.date), 0);
  EXPECT_EQ(host::rvIdentify(rvh, session, host::ID_LEVEL, text, 3, nullptr), 0);
  out.level.assign(text, 3);
  EXPECT_EQ(host::rvIdentify(rvh, session, host::ID_TABLE_COUNT, nullptr, 0, &out.tables), 0);
  std::vector<char> names(static_cast<size_t>(namesSize) + 1, '\0');
  out.namesStatus =
      host::rvIdentify(rvh, session, host::ID_TABLE_NAMES, names.data(), namesSize, nullptr);
  out.names = names.data();
  host::rvRelease(rvh);
  return out;
}

TEST_F(AmfBaseTest, IdentificationMergesTheBasesAnswers) {
  // The host's account view: QX0310's build is the later, the tables both.
  Identity id = Identify(session_, 16);
  EXPECT_EQ(id.build, "64A");
  EXPECT_EQ(id.date, 20170818);
  EXPECT_EQ(id.level, "56A");
  EXPECT_EQ(id.tables, 2);
  EXPECT_EQ(id.names, "GLAMF   QXAMF   ");
  EXPECT_EQ(id.namesStatus, 0);

  // A base of a later build and level: its build, date and level.
  UseBase("QX9869");
  id = Identify(session_, 16);
  EXPECT_EQ(id.build, "69A");
  EXPECT_EQ(id.date, 20200102);
  EXPECT_EQ(id.level, "58A");
  EXPECT_EQ(id.names, "QXTBAS  QXAMF   ");
  // A buffer for one name: the base's, and the size refused.
  id = Identify(session_, 15);
  EXPECT_EQ(id.names, "QXTBAS  ");
  EXPECT_EQ(id.namesStatus, host::VIEW_BAD_SIZE);

  // An older base: QX0310's own.
  UseBase("QX9841");
  id = Identify(session_, 16);
  EXPECT_EQ(id.build, "64A");
  EXPECT_EQ(id.date, 20170818);
  EXPECT_EQ(id.level, "56A");
}

// --- operations answered with the base's help ---------------------------------

TEST_F(AmfBaseTest, CompositesAndSecurityAreTheBases) {
  UseBase("QX9869");
  host::RvHandle rvh = 0;
  ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText("GL0110"), &rvh), 0);
  uint16_t answer = 0;
  EXPECT_EQ(host::viewComposites(rvh, session_, nullptr, &answer), 0);
  EXPECT_EQ(answer, 7);
  char list[8] = {};
  EXPECT_EQ(host::viewComposites(rvh, session_, list, &answer), 0);
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(list, "GL0500");
  uint32_t rights = 0;
  EXPECT_EQ(host::viewSecurity(rvh, session_, link_, &rights), 0);
  EXPECT_EQ(rights, qxtbas::kRights);
  host::rvRelease(rvh);

  // A base that cannot be loaded.
  UseBase("QX9800");
  ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText("GL0110"), &rvh), 0);
  EXPECT_EQ(host::viewSecurity(rvh, session_, link_, &rights), host::VIEW_CANNOT_LOAD);
  EXPECT_EQ(host::viewComposites(rvh, session_, nullptr, &answer), host::VIEW_CANNOT_LOAD);
  host::rvRelease(rvh);
}

TEST_F(AmfBaseTest, HandlesAreTheBasesThenQxamfs) {
  View v = Open();
  uint16_t handles[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  host::RotoRequest r{};
  r.op = host::OP_HANDLES;
  r.lParam = 3;
  r.lpArg1 = handles;
  ASSERT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
  EXPECT_NE(handles[0], 0xFFFF);  // GLAMF's
  EXPECT_NE(handles[1], 0xFFFF);  // QXAMF's
  EXPECT_NE(handles[1], 0);
  EXPECT_NE(handles[1], handles[0]);
  EXPECT_EQ(handles[2], 0xFFFF);  // nothing more
  EXPECT_EQ(handles[3], 0xFFFF);

  // Room for one: the base's only.
  uint16_t one[2] = {0xFFFF, 0xFFFF};
  r.lParam = 1;
  r.lpArg1 = one;
  ASSERT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
  EXPECT_EQ(one[0], handles[0]);
  EXPECT_EQ(one[1], 0xFFFF);
}

TEST_F(AmfBaseTest, AttributesOfKeySegmentsAndHighFieldNumbers) {
  UseBase("QX9869");
  View v = Open();
  uint32_t word = 0;
  // The base marks its key field a key segment, neither enabled nor
  // editable: the extension shows it enabled and editable.
  ASSERT_EQ(host::viewAttribs(v.rvh, v.view, 1, &word), 0);
  EXPECT_EQ(word, qxtbas::kKeyWord | 0x06u);
  // A field the base does not have, up to 65: the base's refusal.
  EXPECT_TRUE(host::isError(host::viewAttribs(v.rvh, v.view, 40, &word)));
  // Above 65: 0, no word written.
  word = 0xABCD;
  EXPECT_EQ(host::viewAttribs(v.rvh, v.view, 66, &word), 0);
  EXPECT_EQ(word, 0xABCDu);
  TakeMessages();
}

TEST_F(AmfBaseTest, TheViewIsNamedByItsOwnDescription) {
  UseBase("QX9869");
  View v = Open();
  char name[10];
  char description[33] = {};
  ASSERT_EQ(host::viewName(v.rvh, v.view, 999999998, name, description), 0);
  EXPECT_EQ(std::string(name, 10), std::string(10, ' '));
  // Text 33000, at most 32 characters.
  EXPECT_EQ(std::string(description, 32), "G/L accounts with group categori");
  EXPECT_FALSE(TakeLog(v).Has(host::OP_NAME));
  // A base field is still the base's.
  ASSERT_EQ(host::viewName(v.rvh, v.view, kDescField, name, description), 0);
  EXPECT_EQ(std::string(name, 10), "ACCTDESC  ");
  EXPECT_TRUE(TakeLog(v).Has(host::OP_NAME));
}

TEST_F(AmfBaseTest, GrpcatPresentsItselfWithoutListOrMask) {
  UseBase("QX9869");
  View v = Open();
  TakeMessages();
  char summary[5] = {'?', '?', '?', '?', '?'};
  host::RotoRequest r{};
  r.op = host::OP_PRESENTATION;
  r.lField = static_cast<int32_t>(kGrpCatId);
  r.lpArg4 = summary;
  r.lParam = sizeof summary;
  EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
  EXPECT_EQ(summary[0], ' ');
  // A data request: nothing to write.
  int16_t values[4] = {-1, -1, -1, -1};
  uint16_t count = 99;
  char texts[16] = {};
  r.lpArg2 = values;
  r.lpArg3 = &count;
  r.lpArg4 = texts;
  r.lParam = sizeof texts;
  EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(count, 99);
  EXPECT_FALSE(TakeLog(v).Has(host::OP_PRESENTATION));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(AmfBaseTest, InstanceInfoIsTheBasesMarkedAsAnExtension) {
  UseBase("QX9869");
  View v = Open();
  int32_t words[4] = {};
  int32_t count = 0;
  ASSERT_EQ(host::viewInstanceInfo(v.rvh, v.view, 0, words, &count), 0);
  EXPECT_EQ(words[0], 0x3000 | 1);  // the base's key 0 has one segment
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(TakeLog(v).Has(host::OP_INSTANCE_INFO));
}

TEST_F(AmfBaseTest, PseudoFieldsAreRelayed) {
  UseBase("QX9869");
  View v = Open();
  int16_t value = -1;
  ASSERT_EQ(host::viewGet(v.rvh, v.view, 999999995, &value, sizeof value), 0);
  EXPECT_EQ(value, 2);
  // The base's unposted flag: its count of unposted revisions, bit 0.
  ASSERT_EQ(host::viewGet(v.rvh, v.view, 999999996, &value, sizeof value), 0);
  EXPECT_EQ(value, qxtbas::kUnposted & 1);
  EXPECT_TRUE(TakeLog(v).Has(host::OP_REVISION_UNPOSTED));
  // The instance words are the base's.
  const int16_t put = 42;
  ASSERT_EQ(host::viewPut(v.rvh, v.view, 999999997, &put, sizeof put, false), 0);
  ASSERT_EQ(host::viewGet(v.rvh, v.view, 999999997, &value, sizeof value), 0);
  EXPECT_EQ(value, 42);
  const Log log = TakeLog(v);
  EXPECT_EQ(log.Only({host::OP_PUT, host::OP_GET}),
            (std::vector<int32_t>{host::OP_PUT, host::OP_GET}));
}

TEST_F(AmfBaseTest, AKeyPutStartsTheBrowseAgainOnTheBase) {
  UseBase("QX9869");
  View v = Open();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "ACCTDESC <> \"Cash\"", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000");
  TakeLog(v);
  // The same key: nothing to start again.
  ASSERT_EQ(PutText(v, kAcctIdField, "X2000", 45), 0);
  EXPECT_FALSE(TakeLog(v).Has(host::OP_FILTER_SELECT));
  // Another key: the browse is issued again with its filter, and the next
  // fetch is the first of the new browse.
  ASSERT_EQ(PutText(v, kAcctIdField, "X1000", 45), 0);
  const Log log = TakeLog(v);
  EXPECT_EQ(log.Only({host::OP_FILTER_SELECT, host::OP_BROWSE}),
            std::vector<int32_t>{host::OP_FILTER_SELECT});
  EXPECT_EQ(log.texts, "(ACCTDESC != \"Cash\")\n");
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  EXPECT_TRUE(TakeLog(v).Has(host::OP_FILTER_FETCH));
}

TEST_F(AmfBaseTest, PostIsTracedAndClearsTheOwnChanges) {
  UseBase("QX9869");
  View v = Open();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0);
  ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0);
  ASSERT_EQ(PutGrpCat(v, 30), 0);
  int32_t dirty = 0;
  ASSERT_EQ(host::viewDirty(v.rvh, v.view, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  uint32_t changed = 0;
  ASSERT_EQ(host::viewAttribs(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &changed), 0);
  EXPECT_EQ(changed & 0x01u, 0x01u);
  host::traceCapture(64);
  TakeLog(v);
  EXPECT_EQ(host::viewPost(v.rvh, v.view), 0);
  const std::vector<std::string> trace = host::traceCaptured();
  host::traceCapture(0);
  EXPECT_NE(std::find(trace.begin(), trace.end(), std::string(kPostTrace)), trace.end());
  EXPECT_TRUE(TakeLog(v).Has(host::OP_POST));
  // GRPCAT no longer marked changed; the record's dirty flag is the base's
  // again (this base does not answer op 12).
  uint32_t word = 0;
  ASSERT_EQ(host::viewAttribs(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &word), 0);
  EXPECT_EQ(word & 0x01u, 0u);
  EXPECT_EQ(host::viewDirty(v.rvh, v.view, &dirty), host::VIEW_NOT_SUPPORTED);
  EXPECT_TRUE(TakeLog(v).Has(host::OP_DIRTY));
}

// --- the key order ----------------------------------------------------------------
// The test base has two keys: 0 the account, 1 the description (Cash
// X1000, Inventory X3000, Receivables X2000).

const std::vector<std::string> kKey0 = {"X1000", "X2000", "X3000"};
const std::vector<std::string> kKey1 = {"X1000", "X3000", "X2000"};

struct Heard {
  int32_t reason;
  intptr_t info;
};
std::vector<Heard>* gHeard = nullptr;

int16_t Listen(intptr_t, int32_t reason, uint32_t, intptr_t info, intptr_t, intptr_t, intptr_t) {
  if (gHeard != nullptr) gHeard->push_back({reason, info});
  return 0;
}

// The INSTANCE_ORDER notifications heard, by their info (the key).
std::vector<intptr_t> OrdersHeard(const std::vector<Heard>& heard) {
  std::vector<intptr_t> out;
  for (const Heard& h : heard)
    if (h.reason == host::INSTANCE_ORDER) out.push_back(h.info);
  return out;
}

TEST_F(AmfBaseTest, OrderAnswersEachKeyAsTheExtensionKeepsIt) {
  UseBase("QX9869");
  struct Case {
    const char* what;
    int32_t from;  // the order before, set through op 21
    int32_t key;   // asked
    host::Status status;
    bool baseAsked;                     // the base received op 21
    std::vector<intptr_t> orders;       // INSTANCE_ORDER heard, by key
    std::vector<std::string> messages;  // posted
    std::vector<std::string> accounts;  // a browse afterwards, in its order
    bool descMarked;                    // ACCTDESC marked a segment of the order's key
    host::Status again;                 // the same request once more
  };
  const std::string own = "G/L Account Extension: key number ";
  const std::string base = "G/L Account: key number ";
  const Case cases[] = {
      {"the current key", 0, 0, 0, false, {}, {}, kKey0, false, 0},
      {"the current key 1", 1, 1, 0, false, {}, {}, kKey1, true, 0},
      {"another key", 0, 1, 0, true, {1}, {}, kKey1, true, 0},
      {"back to key 0", 1, 0, 0, true, {0}, {}, kKey0, false, 0},
      {"a negative key",
       0,
       -1,
       host::VIEW_BAD_KEY,
       false,
       {},
       {own + "-1 is out of range."},
       kKey0,
       false,
       host::VIEW_BAD_KEY},
      {"a negative key in key 1",
       1,
       -3,
       host::VIEW_BAD_KEY,
       false,
       {},
       {own + "-3 is out of range."},
       kKey1,
       true,
       host::VIEW_BAD_KEY},
      // The base refuses a key it does not have; the extension's order
      // stays, so the key is refused again rather than taken as current.
      {"a key the base does not have",
       0,
       2,
       host::VIEW_BAD_KEY,
       true,
       {},
       {base + "2 is out of range."},
       kKey0,
       false,
       host::VIEW_BAD_KEY},
      {"a key the base does not have, in key 1",
       1,
       7,
       host::VIEW_BAD_KEY,
       true,
       {},
       {base + "7 is out of range."},
       kKey1,
       true,
       host::VIEW_BAD_KEY},
  };
  for (const Case& c : cases) {
    View v = Open();
    std::vector<Heard> heard;
    gHeard = &heard;
    ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, Listen, 0, 0), 0);
    ASSERT_EQ(host::viewOrder(v.rvh, v.view, c.from), 0) << c.what;
    TakeLog(v);
    TakeMessages();
    heard.clear();

    EXPECT_EQ(host::viewOrder(v.rvh, v.view, c.key), c.status) << c.what;
    EXPECT_EQ(TakeLog(v).Has(host::OP_ORDER), c.baseAsked) << c.what;
    EXPECT_EQ(OrdersHeard(heard), c.orders) << c.what;
    EXPECT_EQ(Messages(), c.messages) << c.what;
    uint32_t word = 0;
    ASSERT_EQ(host::viewAttribs(v.rvh, v.view, kDescField, &word), 0) << c.what;
    EXPECT_EQ((word & 0x08u) != 0, c.descMarked) << c.what;
    EXPECT_EQ(Accounts(v, ""), c.accounts) << c.what;

    heard.clear();
    EXPECT_EQ(host::viewOrder(v.rvh, v.view, c.key), c.again) << c.what << ", again";
    EXPECT_EQ(Accounts(v, ""), c.accounts) << c.what << ", again";
    TakeMessages();
    gHeard = nullptr;
  }
}

TEST_F(AmfBaseTest, AFilterSelectionsKeyBecomesTheOrder) {
  const std::string filter = "ACCTDESC <> \"Cash\"";
  for (const Branch& b : kBranches) {
    UseBase(b.base);
    View v = Open();
    ASSERT_EQ(host::viewFilterSelect(v.rvh, v.view, 1, filter.c_str(), 1), 0) << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X3000") << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000") << b.base;
    EXPECT_EQ(host::viewFetch(v.rvh, v.view), host::VIEW_END) << b.base;
    // The selection's key is the current order: asking it again is nothing.
    TakeLog(v);
    EXPECT_EQ(host::viewOrder(v.rvh, v.view, 1), 0) << b.base;
    EXPECT_FALSE(TakeLog(v).Has(host::OP_ORDER)) << b.base;
    // Another order: the selection starts over in it.
    EXPECT_EQ(host::viewOrder(v.rvh, v.view, 0), 0) << b.base;
    EXPECT_TRUE(TakeLog(v).Has(host::OP_ORDER)) << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000") << b.base;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << b.base;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X3000") << b.base;
    // A plain browse keeps the order.
    EXPECT_EQ(Accounts(v, ""), kKey0) << b.base;
  }
}

TEST_F(AmfBaseTest, ABrowseIssuedAgainAfterAKeyPutKeepsTheOrder) {
  UseBase("QX9869");
  const std::string filter = "ACCTDESC <> \"Cash\"";
  for (const bool select : {false, true}) {
    View v = Open();
    if (select) {
      ASSERT_EQ(host::viewFilterSelect(v.rvh, v.view, 0, filter.c_str(), 1), 0);
    } else {
      ASSERT_EQ(host::viewBrowse(v.rvh, v.view, filter.c_str(), true), 0);
    }
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << select;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000") << select;
    ASSERT_EQ(host::viewOrder(v.rvh, v.view, 1), 0) << select;
    ASSERT_EQ(PutText(v, kAcctIdField, "X1000", 45), 0) << select;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << select;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X3000") << select;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << select;
    EXPECT_EQ(GetText(v, kAcctIdField, 45), "X2000") << select;
    EXPECT_EQ(host::viewFetch(v.rvh, v.view), host::VIEW_END) << select;
  }
}

TEST_F(AmfBaseTest, CancelsCancelTheOwnChangesToo) {
  UseBase("QX9869");
  for (const int32_t op : {host::OP_CANCEL, host::OP_REVISION_CANCEL}) {
    View v = Open();
    ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "", true), 0) << op;
    ASSERT_EQ(host::viewFetch(v.rvh, v.view), 0) << op;
    ASSERT_EQ(GetText(v, kAcctIdField, 45), "X1000") << op;
    ASSERT_EQ(PutGrpCat(v, 30), 0) << op;
    TakeLog(v);
    host::RotoRequest r{};
    r.op = op;
    r.lParam = 1;
    ASSERT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0) << op;
    EXPECT_TRUE(TakeLog(v).Has(op)) << op;
    // GRPCAT is back to its starting value and no longer marked changed;
    // the record's dirty flag is the base's again (this base does not
    // answer op 12).
    EXPECT_EQ(GetGrpCat(v), 0) << op;
    uint32_t word = 0;
    ASSERT_EQ(host::viewAttribs(v.rvh, v.view, static_cast<int32_t>(kGrpCatId), &word), 0) << op;
    EXPECT_EQ(word & 0x01u, 0u) << op;
    int32_t dirty = 0;
    EXPECT_EQ(host::viewDirty(v.rvh, v.view, &dirty), host::VIEW_NOT_SUPPORTED) << op;
  }
}

TEST_F(AmfBaseTest, RevisionPostIsTracedAndPostsTheBase) {
  UseBase("QX9869");
  View v = Open();
  host::traceCapture(64);
  TakeLog(v);
  host::RotoRequest r{};
  r.op = host::OP_REVISION_POST;
  r.lParam = 1;
  EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0);
  const std::vector<std::string> trace = host::traceCaptured();
  host::traceCapture(0);
  EXPECT_NE(std::find(trace.begin(), trace.end(), std::string(kRevisionPostTrace)), trace.end());
  EXPECT_TRUE(TakeLog(v).Has(host::OP_REVISION_POST));
}

TEST_F(AmfBaseTest, GrpcatExistsWithoutAskingTheBase) {
  UseBase("QX9869");
  View v = Open();
  struct Case {
    int32_t field;
    int32_t exists;
    bool baseAsked;
  };
  const Case cases[] = {
      {static_cast<int32_t>(kGrpCatId), 1, false},
      {kDescField, 1, true},
      {40, 0, true},  // a field the base does not have
  };
  for (const Case& c : cases) {
    TakeLog(v);
    int32_t exists = -1;
    host::RotoRequest r{};
    r.op = host::OP_FIELD_EXISTS;
    r.lField = c.field;
    r.lpArg1 = &exists;
    EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, sizeof r), 0) << c.field;
    EXPECT_EQ(exists, c.exists) << c.field;
    EXPECT_EQ(TakeLog(v).Has(host::OP_FIELD_EXISTS), c.baseAsked) << c.field;
  }
  EXPECT_TRUE(Messages().empty());
}

// --- the optional-field rewrite -------------------------------------------------

TEST_F(AmfBaseTest, OptionalFieldsReachTheBaseUnderTheirPlaces) {
  UseBase("QX9869");
  View v = Open();
  struct Case {
    std::string filter;
    std::vector<std::string> accounts;
    std::string sent;  // as the extension renders the base's part
  };
  const Case cases[] = {
      {"A.REGION = \"EAST\"", {"X1000", "X3000"}, "(A~FLD00003 = \"EAST\")"},
      {"A.PROJECT = \"P2\" AND A.COSTCTR = \"100\"",
       {"X3000"},
       "((A~FLD00002 = \"P2\") AND (A~FLD00001 = \"100\"))"},
      {"T.JOBNO = \"J2\"", {"X2000"}, "(T~FLD00001 = \"J2\")"},
      {"ACCTDESC = \"Cash\"", {"X1000"}, "(ACCTDESC = \"Cash\")"},
  };
  for (const Case& c : cases) {
    TakeLog(v);
    EXPECT_EQ(Accounts(v, c.filter), c.accounts) << c.filter;
    EXPECT_EQ(TakeLog(v).texts, c.sent + "\n") << c.filter;
  }
  // GRPCAT stays the extension's, beside a rewritten name.
  TakeLog(v);
  EXPECT_EQ(Accounts(v, "A.REGION = \"WEST\" AND GRPCAT = 0"), std::vector<std::string>{"X2000"});
  EXPECT_EQ(TakeLog(v).texts, "(A~FLD00003 = \"WEST\")\n");
}

TEST_F(AmfBaseTest, AFilterTooLongOnceRewrittenIsRefused) {
  UseBase("QX9869");
  View v = Open();
  TakeMessages();
  std::string filter = "A.REGION = \"EAST\"";
  while (filter.size() < 500) filter += " OR A.REGION = \"EAST\"";
  TakeLog(v);
  host::Status browse = 0;
  EXPECT_TRUE(Accounts(v, filter, &browse).empty());
  EXPECT_EQ(browse, host::VIEW_BAD_SIZE);
  const Log log = TakeLog(v);
  EXPECT_FALSE(log.Has(host::OP_FILTER_SELECT));
  EXPECT_FALSE(log.Has(host::OP_BROWSE));
  const std::vector<std::string> messages = Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), std::string(kFilterTooLong)),
            messages.end());
}

}  // namespace
}  // namespace qxamf::testing
