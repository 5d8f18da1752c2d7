// Test support for the detail-view layer's tests (included by
// detail_*_test.cc only).
//
// DetailTest drives the detail test view QX9981, loaded with dlopen and
// driven through its rotoEntry, on a fresh data directory per test. The
// stored table is looked at through the host's own revision list over it
// (no view code in between), and written behind the view's back by
// StoreDirect (another writer).
#ifndef TEMPLATE_DETAIL_TESTING_H
#define TEMPLATE_DETAIL_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/alloc.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/revlist.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "instance.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"

namespace tmpl::testing {

inline const char* kDetailPluginPath = KLV_PLUGIN_DIR "/libqxtdtl.so";

inline host::EntryPoint DetailRoto() {
  static host::EntryPoint roto = [] {
    void* h = dlopen(kDetailPluginPath, RTLD_NOW | RTLD_LOCAL);
    return h ? reinterpret_cast<host::EntryPoint>(dlsym(h, host::kRotoEntryName)) : nullptr;
  }();
  return roto;
}

class DetailTest : public ::testing::Test {
 protected:
  // A line as the tests name it: header ID and line number.
  using Line = std::pair<std::string, int32_t>;

  // Drops trailing spaces only, so "AB  " becomes "AB"; on an all-space string find_last_not_of
  // gives npos, npos + 1 wraps to 0 and the whole string is erased.
  static std::string Trim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The order matters: the entry point is checked first, and the old data directory is read before
  // the new one is created so TearDown can put it back. The pid plus a per-process counter gives
  // each test its own directory, such as klv_detail_<pid>_1.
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
    // OP_CREATE goes to the view with the session in lParam and the link in wParam; it runs before
    // the baseline is taken.
    ASSERT_EQ(Roto(&r), 0);
    // Live allocations are counted after creation, so a test's leak check compares against a state
    // that already holds the table.
    baseline_ = host::memLiveCount();
  }

  // memFailAt(0) runs before any close, so a setting a test left behind does not apply to the
  // closing calls. The error_code overload of remove_all keeps a failed removal from throwing.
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

  // Every session is recorded so TearDown closes its links and then the session. The date is fixed
  // so runs repeat.
  host::SessionId NewSession(const std::string& user) {
    host::SessionId s = host::sessionOpen(user, "SAMLTD");
    host::sessionSetDate(s, 20250115);
    sessions_.push_back(s);
    return s;
  }

  // The size passed is always kRotoHeaderSize.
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

  // The view writes the new instance into r.lpv, which starts null from r{}. The status comes back
  // through *status because the return value is the instance.
  ViewInstance* OpenOn(host::SessionId s, host::LinkId link, int32_t flags, int16_t* status) {
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = s;
    r.wParam = link;
    r.lField = flags;
    *status = Roto(&r);
    return static_cast<ViewInstance*>(r.lpv);
  }
  // EXPECT rather than ASSERT, so a failed open still returns whatever lpv holds and the test goes
  // on.
  ViewInstance* Open(int32_t flags = 0) {
    int16_t s = -1;
    ViewInstance* v = OpenOn(session_, link_, flags, &s);
    EXPECT_EQ(s, 0);
    return v;
  }
  int16_t Close(ViewInstance* v) { return Op(host::OP_CLOSE, v); }

  // wParam stays 0, so OpPut hands genPut false for its last argument.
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
  // n starts at -1, so a Get that writes nothing shows as -1.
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
  // Reads the full 12-byte field, which needs no terminator, and trims the trailing spaces.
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
    // The line ID is "L" plus seq, so seq 3 gives "L3". This tells view-written lines apart from
    // StoreDirect's "X3".
    ASSERT_EQ(PutText(v, qxtdtl::kLineId, "L" + std::to_string(seq)), 0);
    ASSERT_EQ(PutInt(v, qxtdtl::kAmount, amount), 0);
  }
  int16_t InsertLine(ViewInstance* v, const std::string& hdr, int32_t seq, int32_t amount = 0) {
    SetLine(v, hdr, seq, amount);
    return Op(host::OP_INSERT, v);
  }

  // Passes lParam 1 with &n as lpArg1. n stays -1 if the view writes nothing.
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
    // The guard caps a browse at 100 fetches, so a view that never answers VIEW_END still ends.
    // Any other non-zero status is a failure and stops the loop.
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
    // The spec is copied because tblOpen takes a non-const pointer.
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
      // memcpy reads seq at any alignment. The header is the record's first 12 bytes.
      std::memcpy(&seq, rec + qxtdtl::kOffSeqno, sizeof seq);
      out.emplace_back(Trim(std::string(reinterpret_cast<char*>(rec), 12)), seq);
    }
    // The list was built over h, so it is freed before the table closes.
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
    // Spaces fill every byte not written below. The audit-date and amount bytes are then zeroed,
    // and the ID is "X" plus seq, so seq 7 gives "X7".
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

  // Looks only at messages of the fixture's first session, not of sessions made by NewSession.
  bool Posted(int32_t number) {
    for (const host::Message& m : host::msgAll(session_))
      if (m.number == number) return true;
    return false;
  }

  host::EntryPoint roto_ = nullptr;
  std::filesystem::path dir_;
  // Empty means no directory was current before the test, and TearDown then sets none.
  std::string previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  int64_t baseline_ = 0;
  // Holds session_ too; TearDown closes each entry.
  std::vector<host::SessionId> sessions_;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_DETAIL_TESTING_H
