// DetailFindLine and DetailLines on the detail test view QX9981, run in this process
// (its definition is compiled into the template tests) so that the
// lookup sees the very instance the operations work on: stored lines,
// pending inserts, updates and deletes, other headers, the caller's own
// line, and a browse in progress that must not lose its place.
#include "detail_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "descriptor.h"
#include "host/link.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/table.h"
#include "instance.h"
#include "tests/plugins/qxtdtl/qxtdtl_view.h"

namespace tmpl {
namespace {

class DetailLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_lookup_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    previousDir_ = host::dbDirectory();
    std::string error;
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = host::sessionOpen("TESTER", "SAMLTD");
    host::sessionSetDate(session_, 20250115);
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
    host::RotoRequest r{};
    r.op = host::OP_CREATE;
    r.lParam = session_;
    r.wParam = link_;
    ASSERT_EQ(Roto(&r), 0);
    r = {};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = session_;
    r.wParam = link_;
    ASSERT_EQ(Roto(&r), 0);
    v_ = static_cast<ViewInstance*>(r.lpv);
    ASSERT_NE(v_, nullptr);
  }

  void TearDown() override {
    if (v_ != nullptr) Op(host::OP_CLOSE);
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static int16_t Roto(host::RotoRequest* r) {
    return templateRoto(qxtdtl::kView, r, host::kRotoHeaderSize);
  }
  int16_t Op(int32_t op) {
    host::RotoRequest r{};
    r.op = op;
    r.lpv = v_;
    if (op == host::OP_BROWSE) r.wParam = 1;
    return Roto(&r);
  }
  int16_t Put(int32_t field, const void* value, int32_t size) {
    host::RotoRequest r{};
    r.op = host::OP_PUT;
    r.lpv = v_;
    r.lField = field;
    r.lpArg1 = const_cast<void*>(value);
    r.lParam = size;
    return Roto(&r);
  }
  // Makes line (hdr, seq) with ID `id` the instance's record.
  void SetLine(const std::string& hdr, int32_t seq, const std::string& id) {
    ASSERT_EQ(Put(qxtdtl::kHdrId, hdr.c_str(), static_cast<int32_t>(hdr.size())), 0);
    ASSERT_EQ(Put(qxtdtl::kSeqno, &seq, sizeof seq), 0);
    ASSERT_EQ(Put(qxtdtl::kLineId, id.c_str(), static_cast<int32_t>(id.size())), 0);
  }
  void Write(int32_t op, const std::string& hdr, int32_t seq, const std::string& id) {
    SetLine(hdr, seq, id);
    ASSERT_EQ(Op(op), 0) << op << " " << hdr << "/" << seq;
  }

  // A probe image for (hdr, id).
  std::vector<unsigned char> Probe(const std::string& hdr, const std::string& id, int32_t seq = 0) {
    std::vector<unsigned char> p(qxtdtl::kRecordLength, ' ');
    std::memcpy(p.data() + qxtdtl::kOffHdrId, hdr.data(), hdr.size());
    std::memcpy(p.data() + qxtdtl::kOffSeqno, &seq, sizeof seq);
    std::memcpy(p.data() + qxtdtl::kOffLineId, id.data(), id.size());
    return p;
  }
  // The line number of line `id` of header `hdr` as the instance sees it,
  // or -1 when it sees none.
  int32_t Find(const std::string& hdr, const std::string& id,
               const std::vector<unsigned char>* exclude = nullptr) {
    const std::vector<unsigned char> probe = Probe(hdr, id, 2500);
    std::vector<unsigned char> out(qxtdtl::kRecordLength, 0);
    bool found = true;
    EXPECT_EQ(DetailFindLine(v_, 1, probe.data(), exclude ? exclude->data() : nullptr, out.data(),
                             &found),
              0);
    if (!found) return -1;
    int32_t seq = 0;
    std::memcpy(&seq, out.data() + qxtdtl::kOffSeqno, sizeof seq);
    return seq;
  }

  std::filesystem::path dir_;
  std::string previousDir_;
  // Stored: H1 1000 A, 2000 B, 3000 C; H2 1000 P. Pending: D inserted, B
  // deleted, C renamed E. (A change of the header key drops pending lines:
  // each header posts.)
  void StoredAndPending() {
    Write(host::OP_INSERT, "H1", 1000, "A");
    Write(host::OP_INSERT, "H1", 2000, "B");
    Write(host::OP_INSERT, "H1", 3000, "C");
    ASSERT_EQ(Op(host::OP_POST), 0);
    Write(host::OP_INSERT, "H2", 1000, "P");
    ASSERT_EQ(Op(host::OP_POST), 0);
    Write(host::OP_INSERT, "H1", 4000, "D");
    Write(host::OP_DELETE, "H1", 2000, "B");
    Write(host::OP_UPDATE, "H1", 3000, "E");
  }

  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  ViewInstance* v_ = nullptr;
};

TEST_F(DetailLookupTest, SeesStoredLinesThroughPendingChanges) {
  ASSERT_NO_FATAL_FAILURE(StoredAndPending());

  const struct {
    const char* hdr;
    const char* id;
    int32_t seq;  // -1: not seen
  } cases[] = {
      {"H1", "A", 1000},                   // stored, unchanged (before the probe's position)
      {"H1", "D", 4000},                   // pending insert (after it)
      {"H1", "B", -1},                     // pending delete
      {"H1", "C", -1},                     // its stored ID, changed pending
      {"H1", "E", 3000},                   // the pending ID
      {"H1", "P", -1},                     // a line of another header
      {"H2", "P", 1000}, {"H3", "A", -1},  // a header without lines
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.hdr, c.id), c.seq) << c.hdr << "/" << c.id;

  // The caller's own line is passed over when named.
  const std::vector<unsigned char> own = Probe("H1", "", 1000);
  EXPECT_EQ(Find("H1", "A", &own), -1);
  EXPECT_EQ(Find("H1", "D", &own), 4000);
}

// Every line DetailLines lists for a header, as "SEQNO ID" in line order.
TEST_F(DetailLookupTest, ListsEachLineItSeesOnce) {
  ASSERT_NO_FATAL_FAILURE(StoredAndPending());
  const auto lines = [&](const std::vector<unsigned char>& probe,
                         const std::vector<unsigned char>* exclude) {
    std::vector<std::vector<unsigned char>> out;
    EXPECT_EQ(DetailLines(v_, probe.data(), exclude ? exclude->data() : nullptr, &out), 0);
    std::vector<std::string> seen;
    for (const std::vector<unsigned char>& l : out) {
      int32_t seq = 0;
      std::memcpy(&seq, l.data() + qxtdtl::kOffSeqno, sizeof seq);
      std::string id(reinterpret_cast<const char*>(l.data() + qxtdtl::kOffLineId), 1);
      seen.push_back(std::to_string(seq) + " " + id);
    }
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  const std::vector<std::string> h1 = {"1000 A", "3000 E", "4000 D"};
  // From before, between and on a line of the header (a line at the
  // probe's place is met both ways, and listed once).
  EXPECT_EQ(lines(Probe("H1", "", 0), nullptr), h1);
  EXPECT_EQ(lines(Probe("H1", "", 2500), nullptr), h1);
  EXPECT_EQ(lines(Probe("H1", "", 3000), nullptr), h1);
  const std::vector<unsigned char> own = Probe("H1", "", 1000);
  EXPECT_EQ(lines(own, &own), (std::vector<std::string>{"3000 E", "4000 D"}));
  EXPECT_EQ(lines(Probe("H2", "", 0), nullptr), std::vector<std::string>{"1000 P"});
  EXPECT_EQ(lines(Probe("H3", "", 0), nullptr), std::vector<std::string>{});
}

TEST_F(DetailLookupTest, LeavesTheBrowsePositionAndRecordAlone) {
  for (int32_t seq : {1000, 2000, 3000})
    Write(host::OP_INSERT, "H1", seq, "L" + std::to_string(seq));
  ASSERT_EQ(Op(host::OP_POST), 0);
  ASSERT_EQ(Op(host::OP_BROWSE), 0);
  ASSERT_EQ(Op(host::OP_FETCH), 0);
  const std::vector<unsigned char> record(v_->images[0], v_->images[0] + qxtdtl::kRecordLength);
  EXPECT_EQ(Find("H1", "L3000"), 3000);
  EXPECT_EQ(Find("H1", "L1000"), 1000);
  EXPECT_EQ(std::vector<unsigned char>(v_->images[0], v_->images[0] + qxtdtl::kRecordLength),
            record);
  // The walk goes on with the second line.
  ASSERT_EQ(Op(host::OP_FETCH), 0);
  int32_t seq = 0;
  std::memcpy(&seq, v_->images[0] + qxtdtl::kOffSeqno, sizeof seq);
  EXPECT_EQ(seq, 2000);
}

TEST_F(DetailLookupTest, RefusesBadArguments) {
  const std::vector<unsigned char> probe = Probe("H1", "A");
  bool found = true;
  EXPECT_EQ(DetailFindLine(v_, 2, probe.data(), nullptr, nullptr, &found), host::HOST_BAD_ARGUMENT);
  EXPECT_FALSE(found);
  EXPECT_EQ(DetailFindLine(v_, -1, probe.data(), nullptr, nullptr, &found),
            host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(DetailFindLine(v_, 1, nullptr, nullptr, nullptr, &found), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(DetailFindLine(v_, 1, probe.data(), nullptr, nullptr, nullptr),
            host::HOST_BAD_ARGUMENT);
}

}  // namespace
}  // namespace tmpl
