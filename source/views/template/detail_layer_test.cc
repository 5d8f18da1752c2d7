// Tests of the detail-view layer through the detail test view QX9981,
// loaded with dlopen and driven through its rotoEntry, on a fresh data
// directory per test. The stored table is looked at through the host's own
// revision list over it (no view code in between).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "detail_layer.h"
#include "field_info.h"
#include "host/alloc.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/revlist.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/security.h"
#include "host/session.h"
#include "host/table.h"
#include "instance.h"
#include "messages.h"
#include "records.h"
#include "rights.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"
#include "tests/plugins/qxthdr/qxthdr_view.h"

namespace tmpl::testing {
namespace {

inline const char* kDetailPluginPath = KLV_PLUGIN_DIR "/libqxtdtl.so";

host::EntryPoint DetailRoto() {
  static host::EntryPoint roto = [] {
    void* h = dlopen(kDetailPluginPath, RTLD_NOW | RTLD_LOCAL);
    return h ? reinterpret_cast<host::EntryPoint>(dlsym(h, host::kRotoEntryName)) : nullptr;
  }();
  return roto;
}

// A line as the tests name it: header ID and line number.
using Line = std::pair<std::string, int32_t>;

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class DetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roto_ = DetailRoto();
    ASSERT_NE(roto_, nullptr) << dlerror();
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_detail_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::string error;
    previousDir_ = host::dbDirectory();
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = NewSession("TESTER");
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
    host::RotoRequest r{};
    r.op = host::OP_CREATE;
    r.lParam = session_;
    r.wParam = link_;
    ASSERT_EQ(Roto(&r), 0);
    baseline_ = host::memLiveCount();
  }

  void TearDown() override {
    host::memFailAt(0);
    for (host::SessionId s : sessions_) {
      host::lnkCloseSession(s);
      host::sessionClose(s);
    }
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  host::SessionId NewSession(const std::string& user) {
    host::SessionId s = host::sessionOpen(user, "SAMLTD");
    host::sessionSetDate(s, 20250115);
    sessions_.push_back(s);
    return s;
  }

  int16_t Roto(host::RotoRequest* r) { return roto_(r, host::kRotoHeaderSize); }

  int16_t Op(int32_t op, ViewInstance* v, int32_t lField = 0, intptr_t lParam = 0,
             void* arg1 = nullptr) {
    host::RotoRequest r{};
    r.op = op;
    r.lpv = v;
    r.lField = lField;
    r.lParam = lParam;
    r.lpArg1 = arg1;
    return Roto(&r);
  }

  ViewInstance* OpenOn(host::SessionId s, host::LinkId link, int32_t flags, int16_t* status) {
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = s;
    r.wParam = link;
    r.lField = flags;
    *status = Roto(&r);
    return static_cast<ViewInstance*>(r.lpv);
  }
  ViewInstance* Open(int32_t flags = 0) {
    int16_t s = -1;
    ViewInstance* v = OpenOn(session_, link_, flags, &s);
    EXPECT_EQ(s, 0);
    return v;
  }
  int16_t Close(ViewInstance* v) { return Op(host::OP_CLOSE, v); }

  int16_t Put(ViewInstance* v, int32_t field, const void* value, int32_t size) {
    host::RotoRequest r{};
    r.op = host::OP_PUT;
    r.lpv = v;
    r.lField = field;
    r.lpArg1 = const_cast<void*>(value);
    r.lParam = size;
    return Roto(&r);
  }
  int16_t PutText(ViewInstance* v, int32_t field, const std::string& text) {
    return Put(v, field, text.c_str(), static_cast<int32_t>(text.size()));
  }
  int16_t PutInt(ViewInstance* v, int32_t field, int32_t value) {
    return Put(v, field, &value, sizeof value);
  }
  int32_t GetInt(ViewInstance* v, int32_t field) {
    int32_t n = -1;
    host::RotoRequest r{};
    r.op = host::OP_GET;
    r.lpv = v;
    r.lField = field;
    r.lpArg1 = &n;
    r.lParam = sizeof n;
    EXPECT_EQ(Roto(&r), 0);
    return n;
  }
  std::string GetHdr(ViewInstance* v) {
    char buf[12];
    host::RotoRequest r{};
    r.op = host::OP_GET;
    r.lpv = v;
    r.lField = qxtdtl::kHdrId;
    r.lpArg1 = buf;
    r.lParam = sizeof buf;
    EXPECT_EQ(Roto(&r), 0);
    return Trim(std::string(buf, sizeof buf));
  }

  // Puts a whole line; the caller inserts, updates or deletes it.
  void SetLine(ViewInstance* v, const std::string& hdr, int32_t seq, int32_t amount = 0) {
    ASSERT_EQ(PutText(v, qxtdtl::kHdrId, hdr), 0);
    ASSERT_EQ(PutInt(v, qxtdtl::kSeqno, seq), 0);
    ASSERT_EQ(PutText(v, qxtdtl::kLineId, "L" + std::to_string(seq)), 0);
    ASSERT_EQ(PutInt(v, qxtdtl::kAmount, amount), 0);
  }
  int16_t InsertLine(ViewInstance* v, const std::string& hdr, int32_t seq, int32_t amount = 0) {
    SetLine(v, hdr, seq, amount);
    return Op(host::OP_INSERT, v);
  }

  int32_t Unposted(ViewInstance* v) {
    int32_t n = -1;
    EXPECT_EQ(Op(host::OP_REVISION_UNPOSTED, v, 0, 1, &n), 0);
    return n;
  }
  int16_t Post(ViewInstance* v) { return Op(host::OP_POST, v); }

  // Every line the view's browse delivers (no filter, ascending).
  std::vector<Line> Fetched(ViewInstance* v, const char* filter = nullptr) {
    host::RotoRequest r{};
    r.op = host::OP_BROWSE;
    r.lpv = v;
    r.lpArg1 = const_cast<char*>(filter);
    r.wParam = 1;
    EXPECT_EQ(Roto(&r), 0);
    std::vector<Line> out;
    for (int guard = 0; guard < 100; ++guard) {
      const int16_t s = Op(host::OP_FETCH, v);
      if (s == host::VIEW_END) break;
      EXPECT_EQ(s, 0);
      if (s != 0) break;
      out.emplace_back(GetHdr(v), GetInt(v, qxtdtl::kSeqno));
    }
    return out;
  }

  // The stored table's lines in key order, read through the host's list.
  std::vector<Line> Stored() {
    host::TableSpec spec = *qxtdtl::kView.tables[0].spec;
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    host::RevListError err{};
    host::RevListId list = host::rvlCreateOverTable(link_, h, 0, 1000, &err);
    std::vector<Line> out;
    unsigned char rec[qxtdtl::kRecordLength] = {};
    EXPECT_EQ(host::rvlPosition(list, rec, sizeof rec, 1), 0);
    while (host::rvlNext(list, rec, sizeof rec) == 0) {
      int32_t seq = 0;
      std::memcpy(&seq, rec + qxtdtl::kOffSeqno, sizeof seq);
      out.emplace_back(Trim(std::string(reinterpret_cast<char*>(rec), 12)), seq);
    }
    host::rvlFree(list);
    host::tblClose(link_, h);
    return out;
  }

  // Writes a line straight into the table (another writer).
  void StoreDirect(const std::string& hdr, int32_t seq) {
    host::TableSpec spec = *qxtdtl::kView.tables[0].spec;
    host::TableHandle h = 0;
    ASSERT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    unsigned char rec[qxtdtl::kRecordLength];
    std::memset(rec, ' ', sizeof rec);
    std::memcpy(rec, hdr.data(), hdr.size());
    std::memset(rec + qxtdtl::kOffAudtDate, 0, 10);
    std::memcpy(rec + qxtdtl::kOffSeqno, &seq, sizeof seq);
    std::memset(rec + qxtdtl::kOffAmount, 0, 4);
    const std::string id = "X" + std::to_string(seq);
    std::memcpy(rec + qxtdtl::kOffLineId, id.data(), id.size());
    ASSERT_EQ(host::tblInsert(link_, h, rec, sizeof rec), 0);
    host::tblClose(link_, h);
  }

  bool Posted(int32_t number) {
    for (const host::Message& m : host::msgAll(session_))
      if (m.number == number) return true;
    return false;
  }

  host::EntryPoint roto_ = nullptr;
  std::filesystem::path dir_;
  std::string previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  int64_t baseline_ = 0;
  std::vector<host::SessionId> sessions_;
};

// --- the line cache -------------------------------------------------------------------------

TEST_F(DetailTest, LinesWaitInTheCacheUntilPostWritesThemTogether) {
  ViewInstance* v = Open();
  for (int32_t seq : {1000, 2000, 3000}) ASSERT_EQ(InsertLine(v, "H1", seq, seq / 10), 0);
  EXPECT_EQ(Unposted(v), 3);
  EXPECT_TRUE(Stored().empty());

  // A pending line reads back with its values.
  SetLine(v, "H1", 2000);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 0), 0);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kAmount), 200);

  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}, {"H1", 3000}}));
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

TEST_F(DetailTest, CancelDropsPendingChangesAndLeavesTheTable) {
  StoreDirect("H1", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 2000}}));

  ASSERT_EQ(Op(host::OP_CANCEL, v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}}));
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}}));
  Close(v);
}

TEST_F(DetailTest, FetchMergesPendingLinesWithStoredOnesOfTheCurrentHeaderOnly) {
  for (int32_t seq : {1000, 3000}) StoreDirect("H1", seq);
  StoreDirect("H0", 2000);
  StoreDirect("H2", 2000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 4000), 0);
  // Update of a stored line and delete of a pending one.
  SetLine(v, "H1", 3000, 77);
  ASSERT_EQ(Op(host::OP_UPDATE, v), 0);
  SetLine(v, "H1", 4000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);

  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}, {"H1", 3000}}));
  EXPECT_EQ(Fetched(v, "AMOUNT = 77"), (std::vector<Line>{{"H1", 3000}}));
  // Descending, and a bad filter that keeps failing the fetch.
  std::vector<Line> down;
  host::RotoRequest b{};
  b.op = host::OP_BROWSE;
  b.lpv = v;
  b.wParam = 0;
  ASSERT_EQ(Roto(&b), 0);
  while (Op(host::OP_FETCH, v) == 0) down.emplace_back(GetHdr(v), GetInt(v, qxtdtl::kSeqno));
  EXPECT_EQ(down, (std::vector<Line>{{"H1", 3000}, {"H1", 2000}, {"H1", 1000}}));
  b.lpArg1 = const_cast<char*>("NOSUCHFIELD = 1");
  b.wParam = 1;
  const int16_t bad = Roto(&b);
  EXPECT_TRUE(host::isError(bad));
  EXPECT_EQ(Op(host::OP_FETCH, v), bad);
  // The insert and its delete cancel out; the update and one insert wait.
  EXPECT_EQ(Unposted(v), 2);
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{
                          {"H0", 2000}, {"H1", 1000}, {"H1", 2000}, {"H1", 3000}, {"H2", 2000}}));
  Close(v);
}

TEST_F(DetailTest, DuplicateLineIsRefusedQuietlyAndPseudoFieldCountsEveryPendingChange) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  host::msgClear(session_);
  EXPECT_EQ(InsertLine(v, "H1", 1000), host::DB_KEY_EXISTS);
  EXPECT_TRUE(host::msgAll(session_).empty());
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  // Two pending changes: the flag is 1 (not the count's low bit).
  uint16_t flag = 9;
  host::RotoRequest r{};
  r.op = host::OP_GET;
  r.lpv = v;
  r.lField = kPseudoUnposted;
  r.lpArg1 = &flag;
  r.lParam = sizeof flag;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(Post(v), 0);
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(flag, 0);
  Close(v);
}

TEST_F(DetailTest, FetchWithoutBrowseWalksTheHeadersLinesAscending) {
  StoreDirect("H1", 2000);
  StoreDirect("H2", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 1000);
  ASSERT_EQ(Op(host::OP_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  EXPECT_EQ(Op(host::OP_FETCH, v), host::VIEW_END);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  // A filter fetch from a line just read passes over that line.
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(Op(host::OP_FILTER_FETCH, v), 0);
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 2000);
  Close(v);
}

TEST_F(DetailTest, DirtyAnswersTheRecordChangedFlag) {
  ViewInstance* v = Open();
  int32_t dirty = -1;
  ASSERT_EQ(Op(host::OP_DIRTY, v, 0, 0, &dirty), 0);
  EXPECT_EQ(dirty, 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 5), 0);
  ASSERT_EQ(Op(host::OP_DIRTY, v, 0, 0, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  Close(v);
}

// --- numbering -------------------------------------------------------------------------------

struct NumberCase {
  const char* name;
  std::vector<int32_t> lines;  // stored lines of H1
  int32_t current;             // line the record stands on
  int32_t select;              // RecordGenerate selector
  int16_t status;
  int32_t seq;  // line number of the new record
};

TEST_F(DetailTest, NewLinesAreNumberedBetweenLinesOrAfterTheLast) {
  const NumberCase cases[] = {
      {"between two lines", {1000, 2000}, 1000, 0, 0, 1500},
      {"after the last", {1000, 2000}, 2000, 0, 0, 3000},
      {"at the top", {1000, 2000}, 2000, 2, 0, 500},
      {"no room between", {1000, 1001}, 1000, 0, host::VIEW_CHECK_FAILED, 1000},
      {"first line of a header", {}, 0, 0, 0, 1000},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t flags : {0, kOpenNoLineCache}) {
      SCOPED_TRACE(flags);
      ViewInstance* v = Open(flags);
      ASSERT_EQ(Op(host::OP_DELETE_ALL, v), 0);
      for (int32_t seq : c.lines) StoreDirect("H1", seq);
      SetLine(v, "H1", c.current);
      host::msgClear(session_);
      EXPECT_EQ(Op(host::OP_RECORD_GENERATE, v, c.select), c.status);
      EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), c.seq);
      EXPECT_EQ(GetHdr(v), "H1");
      EXPECT_EQ(Posted(kMsgNoLineRoom), c.status != 0);
      Close(v);
    }
  }
}

TEST_F(DetailTest, GeneratedLineIsInsertedUnderItsOwnNumber) {
  StoreDirect("H1", 1000);
  StoreDirect("H1", 2000);
  for (int32_t flags : {0, kOpenNoLineCache}) {
    SCOPED_TRACE(flags);
    ViewInstance* v = Open(flags);
    SetLine(v, "H1", 1000);
    ASSERT_EQ(Op(host::OP_READ, v), 0);
    ASSERT_EQ(Op(host::OP_RECORD_GENERATE, v, 0), 0);
    const int32_t seq = GetInt(v, qxtdtl::kSeqno);
    ASSERT_EQ(PutText(v, qxtdtl::kLineId, "NEW" + std::to_string(flags)), 0);
    ASSERT_EQ(Op(host::OP_INSERT, v), 0);
    EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), seq);
    ASSERT_EQ(Post(v), 0);
    Close(v);
  }
  // One between 1000 and 2000, then one between 1000 and that one.
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 1250}, {"H1", 1500}, {"H1", 2000}}));
}

// --- without the line cache ------------------------------------------------------------------

TEST_F(DetailTest, OpenFlag0x80WritesTheTableAtOnce) {
  StoreDirect("H0", 1000);
  StoreDirect("H2", 1000);
  ViewInstance* v = Open(kOpenNoLineCache);
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H1", 1000}, {"H1", 2000}, {"H2", 1000}}));
  SetLine(v, "H1", 1000);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}}));
  SetLine(v, "H1", 2000);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  ASSERT_EQ(Op(host::OP_CANCEL, v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H1", 1000}, {"H2", 1000}}));
  Close(v);
}

// A line whose stored value does not fit its field (AMOUNT beyond 32 bits,
// written behind the view's back): the walk of its own header names it in
// one line at its turn and goes on past it; without the line cache a walk
// of another header never reads it.
TEST_F(DetailTest, ALineThatCannotBeReadNamesItselfAndStopsOnlyItsHeadersWalk) {
  for (const char* hdr : {"H0", "H1", "H2"})
    for (int32_t seq : {1000, 2000, 3000}) StoreDirect(hdr, seq);
  ASSERT_EQ(host::sqlExecute(link_,
                             "UPDATE QXTDTL SET AMOUNT = 5000000000 WHERE HDRID = 'H1'"
                             " AND SEQNO = 2000"),
            0);
  const std::string line =
      "Company SAMLTD, view QX9981, record H1 2000: AMOUNT 5000000000 is refused (the value does"
      " not fit its field in table QXTDTL)";
  // Each fetch: "H1 1000", or the error lines it posted, or "end".
  const auto walk = [&](ViewInstance* v, const std::string& hdr) {
    EXPECT_EQ(PutText(v, qxtdtl::kHdrId, hdr), 0);
    host::RotoRequest b{};
    b.op = host::OP_BROWSE;
    b.lpv = v;
    b.wParam = 1;
    EXPECT_EQ(Roto(&b), 0);
    std::vector<std::string> got;
    for (int guard = 0; guard < 8; ++guard) {
      host::msgClear(session_);
      const int16_t s = Op(host::OP_FETCH, v);
      if (s == host::VIEW_END) {
        got.push_back("end");
        break;
      }
      if (s == 0) {
        got.push_back(GetHdr(v) + " " + std::to_string(GetInt(v, qxtdtl::kSeqno)));
        continue;
      }
      for (const host::Message& m : host::msgAll(session_))
        if (m.severity == 3) got.push_back(m.text);
    }
    return got;
  };
  struct Case {
    const char* name;
    int32_t flags;
  };
  const Case cases[] = {{"no line cache", kOpenNoLineCache}, {"read-ahead", kOpenReadAhead | 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewInstance* v = Open(c.flags);
    EXPECT_EQ(walk(v, "H1"), (std::vector<std::string>{"H1 1000", line, "H1 3000", "end"}));
    for (const char* other : {"H0", "H2"}) {
      const std::string h(other);
      EXPECT_EQ(walk(v, h),
                (std::vector<std::string>{h + " 1000", h + " 2000", h + " 3000", "end"}));
    }
    Close(v);
  }
  // With the line cache the line names itself too.
  ViewInstance* v = Open();
  const std::vector<std::string> cached = walk(v, "H1");
  ASSERT_GE(cached.size(), 2u);
  EXPECT_EQ(cached[0], "H1 1000");
  EXPECT_EQ(cached[1], line);
  Close(v);
  host::msgClear(session_);
}

// --- dropping pending lines ------------------------------------------------------------------

TEST_F(DetailTest, HeaderKeyChangeAndOrderChangeDropPendingLines) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(Unposted(v), 1);
  ASSERT_EQ(PutText(v, qxtdtl::kHdrId, "H1"), 0);  // same value: nothing happens
  EXPECT_EQ(Unposted(v), 1);
  ASSERT_EQ(PutText(v, qxtdtl::kHdrId, "H9"), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(GetHdr(v), "H9");

  ASSERT_EQ(InsertLine(v, "H9", 1000), 0);
  ASSERT_EQ(Op(host::OP_ORDER, v, 0, 1), 0);
  EXPECT_EQ(Unposted(v), 0);
  ASSERT_EQ(Post(v), 0);
  EXPECT_TRUE(Stored().empty());
  Close(v);
}

// --- rekey ---------------------------------------------------------------------------------

TEST_F(DetailTest, RekeyMovesTheLinesFromTheCurrentOneToTheNewHeaderKey) {
  StoreDirect("H1", 1000);
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 3000), 0);
  SetLine(v, "H1", 1000);
  char oldKey[12], newKey[12];
  std::memset(oldKey, ' ', sizeof oldKey);
  std::memset(newKey, ' ', sizeof newKey);
  std::memcpy(oldKey, "H1", 2);
  std::memcpy(newKey, "H2", 2);
  host::RotoRequest r{};
  r.op = host::OP_REVISION_REKEY;
  r.lpv = v;
  r.lpArg1 = oldKey;
  r.lpArg2 = newKey;
  r.lParam = 11;  // not the header key's length
  r.lField = 0x10;
  EXPECT_EQ(Roto(&r), host::TRANS_TOO_DEEP);
  EXPECT_EQ(Unposted(v), 2);
  r.lParam = 12;
  r.lField = 0x20;  // not a move: nothing happens
  EXPECT_EQ(Roto(&r), 0);
  EXPECT_EQ(Unposted(v), 2);
  r.lField = 0x10;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(GetHdr(v), "H2");
  EXPECT_EQ(GetInt(v, qxtdtl::kSeqno), 1000);
  EXPECT_EQ(Unposted(v), 3);
  EXPECT_EQ(Fetched(v), (std::vector<Line>{{"H2", 1000}, {"H2", 2000}, {"H2", 3000}}));
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H2", 1000}, {"H2", 2000}, {"H2", 3000}}));
  Close(v);
}

// --- failures keep the lines -----------------------------------------------------------------

TEST_F(DetailTest, PostRefusedByTheTableFailsAndKeepsEveryLine) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  // Another writer stores line 2000 meanwhile.
  StoreDirect("H1", 2000);
  const int16_t s = Post(v);
  EXPECT_NE(s, 0);
  EXPECT_TRUE(host::isError(s));
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 2000}}));
  EXPECT_EQ(Unposted(v), 2);
  Close(v);
}

TEST_F(DetailTest, LinesPostedInACallersTransactionComeBackWhenItRollsBack) {
  ViewInstance* v = Open();
  ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
  ASSERT_EQ(InsertLine(v, "H1", 2000), 0);
  int16_t level = 0;
  uint32_t id = 0;
  // The header's write: its transaction, the lines posted inside it, then
  // the header row fails and the transaction is rolled back.
  ASSERT_EQ(host::lnkBeginTrans(link_, &level, &id), 0);
  ASSERT_EQ(Post(v), 0);
  EXPECT_EQ(Unposted(v), 0);
  ASSERT_EQ(host::lnkRollbackTrans(link_, &level, id), 0);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Unposted(v), 2);

  // Tried again, committed this time.
  ASSERT_EQ(host::lnkBeginTrans(link_, &level, &id), 0);
  ASSERT_EQ(Post(v), 0);
  ASSERT_EQ(host::lnkCommitTrans(link_, &level, id), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}, {"H1", 2000}}));
  Close(v);
}

TEST_F(DetailTest, PendingUpdateOverAnotherWritersChangeIsRefusedAtPost) {
  StoreDirect("H1", 1000);
  ViewInstance* mine = Open();
  SetLine(mine, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, mine), 0);
  ASSERT_EQ(PutInt(mine, qxtdtl::kAmount, 11), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, mine), 0);

  // Another user changes the same line in the table meanwhile.
  const host::SessionId other = NewSession("OTHER");
  host::LinkId otherLink = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &otherLink), 0);
  int16_t s = -1;
  ViewInstance* theirs = OpenOn(other, otherLink, kOpenNoLineCache, &s);
  ASSERT_EQ(s, 0);
  SetLine(theirs, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, theirs), 0);
  ASSERT_EQ(PutInt(theirs, qxtdtl::kAmount, 22), 0);
  ASSERT_EQ(Op(host::OP_UPDATE, theirs), 0);
  Close(theirs);

  host::msgClear(session_);
  EXPECT_EQ(Post(mine), host::VIEW_STALE_RECORD);
  EXPECT_TRUE(Posted(kMsgStaleRecord));
  EXPECT_EQ(Unposted(mine), 1);
  SetLine(mine, "H1", 1000);
  ViewInstance* check = Open(kOpenNoLineCache);
  SetLine(check, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, check), 0);
  EXPECT_EQ(GetInt(check, qxtdtl::kAmount), 22);
  Close(check);
  Close(mine);
}

TEST_F(DetailTest, ALineCopiedUnderTheKeyOfAPendingDeletePosts) {
  // Two stored lines written at different times: their stamps differ.
  StoreDirect("H1", 1000);
  StoreDirect("H1", 2000);
  ASSERT_EQ(host::sqlExecute(link_, "UPDATE QXTDTL SET AUDTTIME = 1010101 WHERE SEQNO = 1000"), 0);
  ViewInstance* v = Open();
  SetLine(v, "H1", 2000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(Op(host::OP_DELETE, v), 0);
  // Line 1000 read, then written under 2000's key with its own amount.
  SetLine(v, "H1", 1000);
  ASSERT_EQ(Op(host::OP_READ, v), 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kSeqno, 2000), 0);
  ASSERT_EQ(PutText(v, qxtdtl::kLineId, "COPY"), 0);
  ASSERT_EQ(PutInt(v, qxtdtl::kAmount, 77), 0);
  ASSERT_EQ(Op(host::OP_INSERT, v), 0);

  host::msgClear(session_);
  EXPECT_EQ(Post(v), 0);
  EXPECT_FALSE(Posted(kMsgStaleRecord));
  EXPECT_EQ(Unposted(v), 0);
  ViewInstance* check = Open(kOpenNoLineCache);
  SetLine(check, "H1", 2000);
  ASSERT_EQ(Op(host::OP_READ, check), 0);
  EXPECT_EQ(GetInt(check, qxtdtl::kAmount), 77);
  Close(check);
  Close(v);
}

// --- deletes ---------------------------------------------------------------------------------

TEST_F(DetailTest, FilterDeleteWithoutFilterTakesOnlyTheCurrentHeadersLines) {
  for (const char* h : {"H0", "H1", "H2"})
    for (int32_t seq : {1000, 2000}) StoreDirect(h, seq);
  ViewInstance* v = Open();
  SetLine(v, "H1", 1000);
  // A restricting browse does not narrow the header's delete.
  EXPECT_EQ(Fetched(v, "SEQNO > 1500"), (std::vector<Line>{{"H1", 2000}}));
  ASSERT_EQ(InsertLine(v, "H1", 3000), 0);
  ASSERT_EQ(Op(host::OP_FILTER_DELETE, v), 0);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H0", 2000}, {"H2", 1000}, {"H2", 2000}}));

  // With a filter: the lines it selects.
  host::RotoRequest r{};
  r.op = host::OP_FILTER_DELETE;
  r.lpv = v;
  r.lpArg1 = const_cast<char*>("SEQNO = 2000");
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H0", 1000}, {"H2", 1000}}));
  Close(v);
}

// --- rights ----------------------------------------------------------------------------------

TEST_F(DetailTest, ReadOnlyUserReadsLinesButCannotChangeThem) {
  StoreDirect("H1", 1000);
  const host::SessionId reader = NewSession("READER");
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(reader, "SAMLTD", false, &link), 0);
  ASSERT_EQ(host::secSetLinkSecurity(reader, link, true), 0);
  ASSERT_EQ(host::secGrant(reader, link, kResourceInquiry), 0);
  int16_t s = -1;
  ViewInstance* v = OpenOn(reader, link, 0, &s);
  ASSERT_EQ(s, 0);

  uint32_t rights = 0;
  ASSERT_EQ(Op(host::OP_INSTANCE_SECURITY, v, 0, 0, &rights), 0);
  EXPECT_EQ(rights, kRightRead);
  SetLine(v, "H1", 1000);
  EXPECT_EQ(Op(host::OP_READ, v), 0);
  EXPECT_EQ(Op(host::OP_UPDATE, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Op(host::OP_DELETE, v), host::VIEW_NO_RIGHTS);
  SetLine(v, "H1", 2000);
  EXPECT_EQ(Op(host::OP_INSERT, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Op(host::OP_RECORD_GENERATE, v, 1), host::VIEW_NO_RIGHTS);  // generate and insert
  EXPECT_EQ(Op(host::OP_FILTER_DELETE, v), host::VIEW_NO_RIGHTS);
  EXPECT_EQ(Unposted(v), 0);
  EXPECT_EQ(Post(v), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"H1", 1000}}));
  Close(v);
}

// --- open and memory -------------------------------------------------------------------------

TEST_F(DetailTest, OpenFailingForMemoryLeavesNothingBehind) {
  // Fail each host allocation of the open in turn: either the open works or
  // it fails cleanly, and nothing stays allocated.
  for (int n = 1; n < 40; ++n) {
    SCOPED_TRACE(n);
    host::memFailAt(n);
    int16_t s = -1;
    ViewInstance* v = OpenOn(session_, link_, 0, &s);
    host::memFailAt(0);
    if (s == 0) {
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(InsertLine(v, "H1", 1000), 0);
      EXPECT_EQ(Unposted(v), 1);
      Close(v);
      break;
    }
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(host::memLiveCount(), baseline_);
  }
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

// --- with the header view, through the runtime ------------------------------------------------

int32_t gRefuseReason = -1;

int16_t Refuser(intptr_t, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  return reason == gRefuseReason ? host::VIEW_CHECK_FAILED : 0;
}

class DetailPairTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    const std::string registry = (dir_ / "registry").string();
    ASSERT_EQ(host::rvRegistryCreate(session_, registry), 0);
    ASSERT_EQ(host::rvRegistryAttach(registry), 0);
    ASSERT_EQ(host::rvRegister(session_, kHeaderId, "libqxthdr.so", 0), 0);
    ASSERT_EQ(host::rvRegister(session_, kDetailId, "libqxtdtl.so", 0), 0);
    host::RvHandle rvh = 0;
    ASSERT_EQ(host::rvLoad(session_, kHeaderId, &rvh), 0);
    ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0);
    host::rvRelease(rvh);
    gRefuseReason = -1;
  }
  void TearDown() override {
    for (const auto& [rvh, view] : open_) host::viewClose(rvh, view);
    EXPECT_EQ(host::viewOpenCount(), 0);
    host::rvRegistryDetach();
    DetailTest::TearDown();
  }

  host::ViewHandle OpenView(uint32_t id, host::RvHandle* rvh) {
    host::ViewHandle view = 0;
    EXPECT_EQ(host::viewOpenById(session_, id, link_, 0, nullptr, 0, rvh, &view), 0);
    open_.push_back({*rvh, view});
    return view;
  }
  static host::Status Compose(host::RvHandle rvh, host::ViewHandle view, host::RvHandle otherRvh,
                              host::ViewHandle other) {
    const host::CompositeHandle list[1] = {{otherRvh, other}};
    host::Status s = host::viewCompCnt(rvh, view, 1);
    return s != 0 ? s : host::viewCompose(rvh, view, list);
  }

  static constexpr uint32_t kHeaderId = host::viewIdFromText("QX9980");
  static constexpr uint32_t kDetailId = host::viewIdFromText("QX9981");
  std::vector<std::pair<host::RvHandle, host::ViewHandle>> open_;
};

TEST_F(DetailPairTest, ComposeRefusesAHeaderWhoseKeyLeavesNoLineNumber) {
  host::RvHandle dRvh = 0, oRvh = 0;
  const host::ViewHandle d = OpenView(kDetailId, &dRvh);
  // Another detail as the "header": its key 0 is as long as the detail's.
  const host::ViewHandle other = OpenView(kDetailId, &oRvh);
  host::msgClear(session_);
  EXPECT_EQ(Compose(dRvh, d, oRvh, other), host::VIEW_COMPOSE_REFUSED);
  EXPECT_TRUE(Posted(kMsgComposition));
}

TEST_F(DetailPairTest, LinesComeBackWhenTheHeadersWriteFailsAfterPostingThem) {
  host::RvHandle hRvh = 0, dRvh = 0;
  const host::ViewHandle h = OpenView(kHeaderId, &hRvh);
  const host::ViewHandle d = OpenView(kDetailId, &dRvh);
  ASSERT_EQ(Compose(hRvh, h, dRvh, d), 0);
  ASSERT_EQ(Compose(dRvh, d, hRvh, h), 0);
  ASSERT_EQ(host::viewInit(hRvh, h), 0);
  ASSERT_EQ(host::viewPut(hRvh, h, qxthdr::kHdrId, "A", 1, false), 0);
  for (int32_t seq : {1000, 2000}) {
    ASSERT_EQ(host::viewRecordClear(dRvh, d), 0);
    const std::string id = "L" + std::to_string(seq);
    ASSERT_EQ(host::viewPut(dRvh, d, qxtdtl::kSeqno, &seq, sizeof seq, false), 0);
    ASSERT_EQ(host::viewPut(dRvh, d, qxtdtl::kLineId, id.data(), 5, false), 0);
    ASSERT_EQ(host::viewInsert(dRvh, d), 0);
  }
  // A subscriber of the detail refuses once the lines are in the table:
  // the header's whole write rolls back.
  ASSERT_EQ(host::viewInstanceNotify(dRvh, d, Refuser, 0, 0), 0);
  gRefuseReason = host::REVISION_POSTED;
  EXPECT_TRUE(host::isError(host::viewInsert(hRvh, h)));
  EXPECT_TRUE(Stored().empty());
  int32_t dirty = 0;
  ASSERT_EQ(host::viewDirty(hRvh, h, &dirty), 0);
  EXPECT_EQ(dirty, 1);
  uint16_t unposted = 0;
  ASSERT_EQ(host::viewGet(dRvh, d, kPseudoUnposted, &unposted, sizeof unposted), 0);
  EXPECT_EQ(unposted, 1);

  gRefuseReason = -1;
  ASSERT_EQ(host::viewInsert(hRvh, h), 0);
  EXPECT_EQ(Stored(), (std::vector<Line>{{"A", 1000}, {"A", 2000}}));
  ASSERT_EQ(host::viewGet(dRvh, d, kPseudoUnposted, &unposted, sizeof unposted), 0);
  EXPECT_EQ(unposted, 0);
}

}  // namespace
}  // namespace tmpl::testing
