// The field block library against a scripted view served by the runtime:
// the view is registered in process, records every call it gets and
// answers the statuses a test sets, so that each path of a send (single,
// separate, packed; get and put) and each answer (0, 10, negative, error)
// can be seen from outside.
#include "fieldblock.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/runtime.h"
#include "host/session.h"

namespace tmpl {
namespace {

constexpr uint32_t kScriptId = host::viewIdFromText("QX9979");

// What the scripted view saw and what it answers.
struct Script {
  std::vector<std::string> calls;           // "get 3", "put 3 v1", "mget 4", "mput 4 v0"
  std::map<int32_t, host::Status> answers;  // single-field answer per field (default 0)
  host::Status multiAnswer = 0;             // answer of the multi-field calls
  std::map<int32_t, std::vector<unsigned char>> stored;  // values put, per field
};
Script gScript;
int gInstance;  // the instance the view hands out

// The value the view gets for `field`: its low byte repeated.
void Fill(int32_t field, void* to, size_t size) { std::memset(to, field & 0xFF, size); }

int16_t ScriptIdentify(host::RotoRequest* r, int32_t) {
  (void)r;
  return host::VIEW_NOT_SUPPORTED;  // no template version: plain Open
}

int16_t ScriptRoto(host::RotoRequest* r, int32_t) {
  auto answer = [](int32_t field) {
    auto it = gScript.answers.find(field);
    return it == gScript.answers.end() ? host::Status{0} : it->second;
  };
  switch (r->op) {
    case host::OP_OPEN:
    case host::OP_INSTANCE_OPEN: r->lpv = &gInstance; return 0;
    case host::OP_CLOSE: return 0;
    case host::OP_GET:
      gScript.calls.push_back("get " + std::to_string(r->lField));
      Fill(r->lField, r->lpArg1, static_cast<size_t>(r->lParam));
      return answer(r->lField);
    case host::OP_PUT: {
      gScript.calls.push_back("put " + std::to_string(r->lField) + " v" +
                              std::to_string(r->wParam & 0xFFFF));
      const auto* p = static_cast<const unsigned char*>(r->lpArg1);
      gScript.stored[r->lField].assign(p, p + r->lParam);
      return answer(r->lField);
    }
    case host::OP_BLOCK_GET:
    case host::OP_BLOCK_PUT: {
      const bool put = r->op == host::OP_BLOCK_PUT;
      gScript.calls.push_back((put ? "mput " : "mget ") + std::to_string(r->lParam) +
                              (put ? " v" + std::to_string(r->wParam & 0xFFFF) : ""));
      const auto* fields = static_cast<const int32_t*>(r->lpArg1);
      const auto* sizes = static_cast<const uint16_t*>(r->lpArg2);
      auto* data = static_cast<unsigned char*>(r->lpArg3);
      for (intptr_t i = 0; i < r->lParam; ++i) {
        if (put) gScript.stored[fields[i]].assign(data, data + sizes[i]);
        else Fill(fields[i], data, sizes[i]);  // also on an error answer
        data += sizes[i];
      }
      return gScript.multiAnswer;
    }
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

class FieldBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScript = Script{};
    host::rvRegistryDetach();
    ASSERT_EQ(host::registerStaticView(kScriptId, ScriptIdentify, ScriptRoto), 0);
    session_ = host::sessionOpen("TESTER", "SAMLTD");
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(host::rvLoad(session_, kScriptId, &rvh_), 0);
    ASSERT_EQ(host::viewOpen(rvh_, session_, 1, &view_), 0);
    baseline_ = host::memLiveCount();
  }

  void TearDown() override {
    host::memFailAt(0);
    EXPECT_EQ(host::viewClose(rvh_, view_), 0);
    host::rvRelease(rvh_);
    host::unregisterStaticView(kScriptId);
    host::sessionClose(session_);
  }

  // Blocks still allocated since SetUp.
  int64_t Live() const { return host::memLiveCount() - baseline_; }

  host::SessionId session_ = 0;
  host::RvHandle rvh_ = 0;
  host::ViewHandle view_ = 0;
  int64_t baseline_ = 0;
};

// Buffers of `count` entries of `size` bytes, preset to '#'.
struct Buffers {
  Buffers(int count, size_t size)
      : bytes(static_cast<size_t>(count), std::vector<unsigned char>(size, '#')) {}
  bool Untouched(int i) const {
    for (unsigned char c : bytes[static_cast<size_t>(i)])
      if (c != '#') return false;
    return true;
  }
  bool Holds(int i, int32_t field) const {
    for (unsigned char c : bytes[static_cast<size_t>(i)])
      if (c != (field & 0xFF)) return false;
    return true;
  }
  std::vector<std::vector<unsigned char>> bytes;
};

// Adds entries for fields first..first+count-1 over `buf`.
void AddFields(FieldBlock* b, Buffers* buf, int32_t first) {
  for (size_t i = 0; i < buf->bytes.size(); ++i)
    BLOCKLIB_Field(b, first + static_cast<int32_t>(i), buf->bytes[i].data(), buf->bytes[i].size());
}

TEST_F(FieldBlockTest, ArrayGrowsByFiftyWhenFull) {
  struct Case {
    int entries;
    int32_t capacity;
  };
  for (const Case& k : {Case{0, 100}, Case{100, 100}, Case{101, 150}, Case{151, 200}}) {
    SCOPED_TRACE(k.entries);
    gScript.calls.clear();
    Buffers buf(k.entries, 2);
    FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
    ASSERT_NE(b, nullptr);
    AddFields(b, &buf, 1);
    EXPECT_EQ(b->capacity, k.capacity);
    EXPECT_EQ(b->count, k.entries);
    EXPECT_EQ(b->failed, 0);
    ASSERT_EQ(BLOCKLIB_errDoGet(b), 0);
    for (int i = 0; i < k.entries; ++i) ASSERT_TRUE(buf.Holds(i, i + 1)) << i;
    EXPECT_EQ(Live(), 0);  // sent blocks are freed
  }
}

TEST_F(FieldBlockTest, EmptyBlockSendsNothing) {
  FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
  EXPECT_EQ(BLOCKLIB_errDoGet(b), 0);
  EXPECT_EQ(Live(), 0);
  b = BLOCKLIB_pBegin(rvh_, view_);
  BLOCKLIB_SuppressCancel(b);
  EXPECT_EQ(BLOCKLIB_errDoPut(b, true), 0);
  EXPECT_GT(Live(), 0);  // kept for one more send
  EXPECT_EQ(b->keep, 0);
  EXPECT_EQ(BLOCKLIB_errDoPut(b, true), 0);
  EXPECT_EQ(Live(), 0);
  EXPECT_TRUE(gScript.calls.empty());
}

// Which call a send makes: one entry always goes single, separate goes
// field by field, anything else in one multi-field call.
TEST_F(FieldBlockTest, SendChoosesTheCall) {
  struct Case {
    int entries;
    bool separate;
    bool put;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1, false, false, {"get 1"}},
      {1, false, true, {"put 1 v1"}},
      {3, true, false, {"get 1", "get 2", "get 3"}},
      {3, true, true, {"put 1 v1", "put 2 v1", "put 3 v1"}},
      {3, false, false, {"mget 3"}},
      {3, false, true, {"mput 3 v1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << k.entries << " separate " << k.separate << " put " << k.put);
    gScript = Script{};
    Buffers buf(k.entries, 3);
    for (int i = 0; i < k.entries; ++i) std::memset(buf.bytes[i].data(), 'a' + i, 3);
    FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
    AddFields(b, &buf, 1);
    if (k.separate) BLOCKLIB_Separate(b);
    EXPECT_EQ(k.put ? BLOCKLIB_errDoPut(b, true) : BLOCKLIB_errDoGet(b), 0);
    EXPECT_EQ(gScript.calls, k.calls);
    for (int i = 0; i < k.entries; ++i) {
      if (k.put) {
        EXPECT_EQ(gScript.stored[i + 1], std::vector<unsigned char>(3, 'a' + i));
      } else {
        EXPECT_TRUE(buf.Holds(i, i + 1));
      }
    }
    EXPECT_EQ(Live(), 0);
  }
}

TEST_F(FieldBlockTest, NullBlockIsRefusedOrIgnored) {
  EXPECT_EQ(BLOCKLIB_errDoGet(nullptr), host::BLOCK_FAILED);
  EXPECT_EQ(BLOCKLIB_errDoPut(nullptr, false), host::BLOCK_FAILED);
  char c = 0;
  BLOCKLIB_Field(nullptr, 1, &c, 1);
  BLOCKLIB_Separate(nullptr);
  BLOCKLIB_SuppressCancel(nullptr);
  BLOCKLIB_Cancel(nullptr);
  EXPECT_EQ(BLOCKLIB_pReplicate(nullptr), nullptr);
  EXPECT_TRUE(gScript.calls.empty());
  EXPECT_EQ(Live(), 0);
}

// The answer of a multi-field get decides whether the buffers are filled
// and whether a kept block survives: every answer that is no error counts
// as success (a warning included), an error touches no buffer.
TEST_F(FieldBlockTest, MultiGetAnswerDecidesBuffersAndKeep) {
  struct Case {
    host::Status answer;
    bool filled;
    bool kept;
  };
  const Case cases[] = {
      {0, true, true},
      {host::VIEW_WARNING, true, true},
      {-20, true, true},
      {host::VIEW_BAD_FIELD, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    gScript.multiAnswer = k.answer;
    Buffers buf(3, 4);
    FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
    AddFields(b, &buf, 7);
    BLOCKLIB_SuppressCancel(b);
    EXPECT_EQ(BLOCKLIB_errDoGet(b), k.answer);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(k.filled ? buf.Holds(i, 7 + i) : buf.Untouched(i)) << i;
    if (k.kept) {
      EXPECT_GT(Live(), 0);
      BLOCKLIB_Cancel(b);
    }
    EXPECT_EQ(Live(), 0);
  }
}

// Separate sends go on past warnings and informational answers and stop at
// the first error, leaving the fields before it done.
TEST_F(FieldBlockTest, SeparateSendStopsOnlyAtAnError) {
  struct Case {
    std::map<int32_t, host::Status> answers;
    host::Status result;
    int done;  // entries sent
  };
  const Case cases[] = {
      {{{2, host::VIEW_WARNING}, {3, -20}}, -20, 4},
      {{{2, host::VIEW_WARNING}}, host::VIEW_WARNING, 4},
      {{{2, host::VIEW_WARNING}, {3, host::VIEW_NOT_ENABLED}}, host::VIEW_NOT_ENABLED, 3},
      {{{1, host::VIEW_BAD_FIELD}}, host::VIEW_BAD_FIELD, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.result);
    gScript = Script{};
    gScript.answers = k.answers;
    Buffers buf(4, 2);
    FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
    AddFields(b, &buf, 1);
    BLOCKLIB_Separate(b);
    EXPECT_EQ(BLOCKLIB_errDoGet(b), k.result);
    EXPECT_EQ(gScript.calls.size(), static_cast<size_t>(k.done));
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(i < k.done ? buf.Holds(i, i + 1) : buf.Untouched(i)) << i;
    EXPECT_EQ(Live(), 0);
  }
}

// The packed work area is 8 bytes per entry plus the values and may not
// exceed 65535 bytes; an entry may not exceed 65535 bytes. Beyond, the
// send answers 9901 without calling the view or touching a buffer.
TEST_F(FieldBlockTest, OversizeBlocksFailWithoutOverrun) {
  struct Case {
    std::vector<size_t> sizes;
    host::Status result;
  };
  const Case cases[] = {
      {{32759, 32760}, 0},                   // 16 + 65519 = 65535
      {{32760, 32760}, host::BLOCK_FAILED},  // 65536
      {{65535, 1}, host::BLOCK_FAILED},      // each entry fits, the total does not
      {{65536, 1}, host::BLOCK_FAILED},      // an entry over 65535
      {{70000}, host::BLOCK_FAILED},         // even alone
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sizes[0]);
    gScript = Script{};
    std::vector<std::vector<unsigned char>> bufs;
    for (size_t s : k.sizes) bufs.emplace_back(s, '#');
    FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
    for (size_t i = 0; i < bufs.size(); ++i)
      BLOCKLIB_Field(b, static_cast<int32_t>(i + 1), bufs[i].data(), bufs[i].size());
    EXPECT_EQ(BLOCKLIB_errDoGet(b), k.result);
    EXPECT_EQ(gScript.calls.empty(), k.result != 0);
    for (size_t i = 0; i < bufs.size(); ++i)
      EXPECT_EQ(bufs[i][0], k.result == 0 ? static_cast<unsigned char>(i + 1) : '#');
    EXPECT_EQ(Live(), 0);
  }
}

// Out of memory at each allocation: begin and replicate give null and
// leave nothing; a failed growth fails the block; a failed work area fails
// the send. A failed send frees the block.
TEST_F(FieldBlockTest, AllocationFailures) {
  for (int64_t n : {1, 2}) {
    host::memFailAt(n);
    EXPECT_EQ(BLOCKLIB_pBegin(rvh_, view_), nullptr) << n;
    host::memFailAt(0);
    EXPECT_EQ(Live(), 0);
  }

  Buffers buf(100, 1);
  FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
  AddFields(b, &buf, 1);
  for (int64_t n : {1, 2}) {
    host::memFailAt(n);
    EXPECT_EQ(BLOCKLIB_pReplicate(b), nullptr) << n;
    host::memFailAt(0);
  }
  char extra = '#';
  host::memFailAt(1);
  BLOCKLIB_Field(b, 101, &extra, 1);
  host::memFailAt(0);
  EXPECT_EQ(b->failed, 1);
  EXPECT_EQ(b->count, 100);
  BLOCKLIB_Field(b, 102, &extra, 1);  // a failed block takes nothing more
  EXPECT_EQ(b->count, 100);
  BLOCKLIB_SuppressCancel(b);
  EXPECT_EQ(BLOCKLIB_errDoGet(b), host::BLOCK_FAILED);
  EXPECT_TRUE(gScript.calls.empty());
  EXPECT_EQ(Live(), 0);

  b = BLOCKLIB_pBegin(rvh_, view_);
  AddFields(b, &buf, 1);
  host::memFailAt(1);  // the work area
  EXPECT_EQ(BLOCKLIB_errDoPut(b, false), host::BLOCK_FAILED);
  host::memFailAt(0);
  EXPECT_TRUE(gScript.calls.empty());
  EXPECT_EQ(Live(), 0);
}

TEST_F(FieldBlockTest, ReplicaSharesBuffersAndFlags) {
  Buffers buf(120, 2);
  FieldBlock* b = BLOCKLIB_pBegin(rvh_, view_);
  AddFields(b, &buf, 1);
  BLOCKLIB_Separate(b);
  BLOCKLIB_SuppressCancel(b);
  FieldBlock* r = BLOCKLIB_pReplicate(b);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->entries, b->entries);
  EXPECT_EQ(r->capacity, 150);
  EXPECT_EQ(r->count, 120);
  EXPECT_EQ(r->separate, 1);
  EXPECT_EQ(r->keep, 1);
  EXPECT_EQ(r->failed, 0);
  BLOCKLIB_Cancel(b);
  EXPECT_EQ(BLOCKLIB_errDoGet(r), 0);  // the original's buffers get the values
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(buf.Holds(i, i + 1)) << i;
  BLOCKLIB_Cancel(r);  // kept after the send
  EXPECT_EQ(Live(), 0);
}

// The library as a plug-in exports it: the eight entry points of the
// composite test view's module, used on the scripted view.
TEST_F(FieldBlockTest, PluginExportsTheLibrary) {
  void* module = dlopen(KLV_PLUGIN_DIR "/libqxtcmp.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const char* names[] = {"BLOCKLIB_Cancel",         "BLOCKLIB_Field",     "BLOCKLIB_Separate",
                         "BLOCKLIB_SuppressCancel", "BLOCKLIB_errDoGet",  "BLOCKLIB_errDoPut",
                         "BLOCKLIB_pBegin",         "BLOCKLIB_pReplicate"};
  for (const char* name : names) EXPECT_NE(dlsym(module, name), nullptr) << name;

  using Begin = FieldBlock* (*)(uint64_t, uint64_t);
  using Field = void (*)(FieldBlock*, int32_t, void*, size_t);
  using Get = int16_t (*)(FieldBlock*);
  auto begin = reinterpret_cast<Begin>(dlsym(module, "BLOCKLIB_pBegin"));
  auto field = reinterpret_cast<Field>(dlsym(module, "BLOCKLIB_Field"));
  auto get = reinterpret_cast<Get>(dlsym(module, "BLOCKLIB_errDoGet"));
  ASSERT_TRUE(begin && field && get);
  Buffers buf(2, 4);
  FieldBlock* b = begin(rvh_, view_);
  ASSERT_NE(b, nullptr);
  field(b, 5, buf.bytes[0].data(), 4);
  field(b, 6, buf.bytes[1].data(), 4);
  EXPECT_EQ(get(b), 0);
  EXPECT_TRUE(buf.Holds(0, 5));
  EXPECT_TRUE(buf.Holds(1, 6));
  EXPECT_EQ(gScript.calls, std::vector<std::string>{"mget 2"});
  EXPECT_EQ(Live(), 0);
  dlclose(module);
}

}  // namespace
}  // namespace tmpl
