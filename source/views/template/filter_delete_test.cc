// Filter delete (-10050) of every layer kind, in one table: the plain
// browse view QX9974, the two-table view QX9985, and the header view QX9980
// with its detail QX9981 composed and with no detail attached (the lines go
// all the same), each loaded through
// the runtime. Every case deletes by a filter on the key only or on another
// field, or is vetoed by a subscriber (before anything is deleted, or after
// everything was), and checks the rows left in every table of the view and
// the deleting/deleted notifications the view fired, in their order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/runtime.h"
#include "host/table.h"
#include "qxt2tb_view.h"
#include "qxtbrw_view.h"
#include "qxtdtl_view.h"
#include "qxthdr_view.h"
#include "runtime_db_testing.h"

namespace tmpl {
namespace {

using host::RvHandle;
using host::ViewHandle;

// The notifications a view fired: "deleting" and "deleted" in order; a
// refusal answers `refuse` for reason `refuseReason`.
struct Heard {
  std::vector<std::string> events;
  int32_t refuseReason = -1;
};

int16_t Listen(intptr_t context, int32_t reason, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  auto* heard = reinterpret_cast<Heard*>(context);
  if (reason == host::RECORD_DELETING) heard->events.push_back("deleting");
  if (reason == host::RECORD_DELETED) heard->events.push_back("deleted");
  return reason == heard->refuseReason ? host::VIEW_REFUSED : 0;
}

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
  return s;
}

// What a case does to the view.
enum class Action { kKeyFilter, kOtherFilter, kVetoBefore, kVetoAfter };

const char* ActionName(Action a) {
  switch (a) {
    case Action::kKeyFilter: return "key-only filter";
    case Action::kOtherFilter: return "non-key filter";
    case Action::kVetoBefore: return "veto at deleting";
    case Action::kVetoAfter: return "veto at deleted";
  }
  return "?";
}

class FilterDeleteTest : public testing::RuntimeDbTest {
 protected:
  FilterDeleteTest() : RuntimeDbTest("SAMLTD") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX9974", "libqxtbrw.so"},
              {"QX9985", "libqxt2tb.so"},
              {"QX9980", "libqxthdr.so"},
              {"QX9981", "libqxtdtl.so"},
              {"QX9990", "libqxtest.so"}});
    for (const char* id : {"QX9974", "QX9985", "QX9980", "QX9981", "QX9990"}) CreateTables(id);
    host::msgClear(session_);
  }

  host::Status PutText(RvHandle rvh, ViewHandle view, int32_t field, const std::string& text) {
    return host::viewPut(rvh, view, field, text.c_str(), static_cast<int32_t>(text.size()), false);
  }
  host::Status PutInt(RvHandle rvh, ViewHandle view, int32_t field, int32_t value) {
    return host::viewPut(rvh, view, field, &value, sizeof value, false);
  }

  // The rows of a stored table by the `keySize` characters at their start,
  // each key once per row, in key order: "A A B".
  std::string Rows(const host::TableSpec& spec, size_t keySize) {
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, &spec, 0, &h), 0);
    host::TableInfo info{};
    EXPECT_EQ(host::tblInfo(link_, h, &info), 0);
    std::vector<unsigned char> rec(info.recordLength);
    std::string out;
    host::Status s = host::tblBrowse(link_, h, 0, rec.data(), rec.size(), 0, 0, nullptr);
    while (s == 0) {
      out += (out.empty() ? "" : " ") +
             Trim(std::string(reinterpret_cast<char*>(rec.data()), keySize));
      s = host::tblFetch(link_, h, rec.data(), rec.size());
    }
    EXPECT_EQ(s, host::DB_END_OF_TABLE);
    host::tblClose(link_, h);
    return out;
  }

  // The helpers below are public: the case table calls them.
 public:
  // --- the views of the table -------------------------------------------------------

  // QX9974: C1 in G1, C2 and C3 in G2.
  ViewHandle PlainRows(RvHandle* rvh) {
    const ViewHandle v = Open("QX9974", rvh);
    const char* rows[][2] = {{"C1", "G1"}, {"C2", "G2"}, {"C3", "G2"}};
    for (const auto& row : rows) {
      EXPECT_EQ(host::viewInit(*rvh, v), 0);
      EXPECT_EQ(PutText(*rvh, v, qxtbrw::kCode, row[0]), 0);
      EXPECT_EQ(PutText(*rvh, v, qxtbrw::kName, std::string("Name ") + row[0]), 0);
      EXPECT_EQ(PutText(*rvh, v, qxtbrw::kGrp, row[1]), 0);
      EXPECT_EQ(PutInt(*rvh, v, qxtbrw::kQty, 1), 0);
      EXPECT_EQ(host::viewInsert(*rvh, v), 0);
    }
    return v;
  }
  std::string PlainStored() { return Rows(*qxtbrw::kView.tables[0].spec, 6); }

  // QX9985 (its predefined record removed first): C1 in K1, C2 and C3 in
  // K2, each with a row in both tables.
  ViewHandle TwoTableRows(RvHandle* rvh) {
    const ViewHandle v = Open("QX9985", rvh);
    host::RotoRequest r{};
    r.op = host::OP_DELETE_ALL;
    EXPECT_EQ(host::viewCall(*rvh, v, &r, host::kRotoHeaderSize), 0);
    const char* rows[][2] = {{"C1", "K1"}, {"C2", "K2"}, {"C3", "K2"}};
    for (const auto& row : rows) {
      EXPECT_EQ(host::viewInit(*rvh, v), 0);
      EXPECT_EQ(PutText(*rvh, v, qxt2tb::kCode, row[0]), 0);
      EXPECT_EQ(PutText(*rvh, v, qxt2tb::kCategory, row[1]), 0);
      EXPECT_EQ(PutText(*rvh, v, qxt2tb::kNote, std::string("Note ") + row[0]), 0);
      EXPECT_EQ(host::viewInsert(*rvh, v), 0);
    }
    return v;
  }
  std::string TwoTableStored() {
    return Rows(*qxt2tb::kView.tables[0].spec, 8) + " | " + Rows(*qxt2tb::kView.tables[1].spec, 8);
  }

  // QX9980 with QX9981 composed: A kind 1 with 2 lines, B kind 2 with 1, C
  // kind 2 with 2. With `keepDetail` false the detail is closed again
  // (the header then has none attached) once the sets are stored.
  ViewHandle HeaderRows(RvHandle* rvh, bool keepDetail) {
    const ViewHandle h = Open("QX9980", rvh);
    RvHandle dRvh = 0;
    const ViewHandle d = Open("QX9981", &dRvh);
    const host::CompositeHandle toDetail[1] = {{dRvh, d}};
    const host::CompositeHandle toHeader[1] = {{*rvh, h}};
    EXPECT_EQ(host::viewCompCnt(*rvh, h, 1), 0);
    EXPECT_EQ(host::viewCompose(*rvh, h, toDetail), 0);
    EXPECT_EQ(host::viewCompCnt(dRvh, d, 1), 0);
    EXPECT_EQ(host::viewCompose(dRvh, d, toHeader), 0);
    const std::pair<const char*, int> sets[] = {{"A", 2}, {"B", 1}, {"C", 2}};
    for (const auto& [id, lines] : sets) {
      EXPECT_EQ(host::viewInit(*rvh, h), 0);
      EXPECT_EQ(PutText(*rvh, h, qxthdr::kHdrId, id), 0);
      EXPECT_EQ(PutInt(*rvh, h, qxthdr::kKind, id[0] == 'A' ? 1 : 2), 0);
      for (int i = 1; i <= lines; ++i) {
        EXPECT_EQ(PutInt(dRvh, d, qxtdtl::kSeqno, 1000 * i), 0);
        EXPECT_EQ(PutText(dRvh, d, qxtdtl::kLineId, "L" + std::to_string(i)), 0);
        EXPECT_EQ(host::viewInsert(dRvh, d), 0);
      }
      EXPECT_EQ(host::viewInsert(*rvh, h), 0);
    }
    if (!keepDetail) {
      const host::CompositeHandle none[1] = {{0, 0}};
      EXPECT_EQ(host::viewCompose(*rvh, h, none), 0);
      CloseOpened(dRvh, d);
    }
    return h;
  }
  std::string HeaderStored() {
    const host::TableSpec headers{
        {'Q', 'X', 'T', 'H', 'D', 'R', ' ', ' '}, 36, 1, 1, host::kTableStored, 1, 0};
    return Rows(headers, 12) + " | " + Rows(*qxtdtl::kView.tables[0].spec, 12);
  }

  void CloseOpened(RvHandle rvh, ViewHandle view) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->first == rvh && it->second == view) {
        host::viewClose(rvh, view);
        open_.erase(it);
        return;
      }
    }
  }
  void CloseAll() {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) host::viewClose(it->first, it->second);
    open_.clear();
  }
};

// One view kind: how its rows are made and read back, its two filters, and
// what is left after each of them.
struct Kind {
  const char* name;
  std::function<ViewHandle(FilterDeleteTest*, RvHandle*)> make;
  std::function<std::string(FilterDeleteTest*)> stored;
  const char* keyFilter;
  const char* otherFilter;
  const char* all;         // every row, as made
  const char* afterKey;    // left by the key-only filter
  const char* afterOther;  // left by the non-key filter
};

TEST_F(FilterDeleteTest, EveryLayerLeavesTheRowsItsFilterKeepsAndNotifiesInOrder) {
  using T = FilterDeleteTest;
  const Kind kinds[] = {
      {"plain", [](T* t, RvHandle* r) { return t->PlainRows(r); },
       [](T* t) { return t->PlainStored(); }, "CODE = \"C1\"", "GRP = \"G2\"", "C1 C2 C3", "C2 C3",
       "C1"},
      {"two-table", [](T* t, RvHandle* r) { return t->TwoTableRows(r); },
       [](T* t) { return t->TwoTableStored(); }, "CODE = \"C1\"", "CATEGORY = \"K2\"",
       "C1 C2 C3 | C1 C2 C3", "C2 C3 | C2 C3", "C1 | C1"},
      {"header with its detail", [](T* t, RvHandle* r) { return t->HeaderRows(r, true); },
       [](T* t) { return t->HeaderStored(); }, "HDRID = \"A\"", "KIND = 2", "A B C | A A B C C",
       "B C | B C C", "A | A A"},
      // No detail attached: the header opens its detail for the delete.
      {"header without a detail", [](T* t, RvHandle* r) { return t->HeaderRows(r, false); },
       [](T* t) { return t->HeaderStored(); }, "HDRID = \"A\"", "KIND = 2", "A B C | A A B C C",
       "B C | B C C", "A | A A"},
  };
  const Action actions[] = {Action::kKeyFilter, Action::kOtherFilter, Action::kVetoBefore,
                            Action::kVetoAfter};
  for (const Kind& k : kinds) {
    for (Action a : actions) {
      SCOPED_TRACE(std::string(k.name) + ", " + ActionName(a));
      RvHandle rvh = 0;
      const ViewHandle v = k.make(this, &rvh);
      ASSERT_EQ(k.stored(this), k.all);
      Heard heard;
      ASSERT_EQ(host::viewInstanceNotify(rvh, v, Listen, reinterpret_cast<intptr_t>(&heard), 0), 0);
      const char* filter = a == Action::kKeyFilter ? k.keyFilter : k.otherFilter;
      if (a == Action::kVetoBefore) heard.refuseReason = host::RECORD_DELETING;
      if (a == Action::kVetoAfter) heard.refuseReason = host::RECORD_DELETED;
      const host::Status s = host::viewFilterDelete(rvh, v, filter, 0);
      switch (a) {
        case Action::kKeyFilter:
          EXPECT_EQ(s, 0);
          EXPECT_EQ(k.stored(this), k.afterKey);
          EXPECT_EQ(heard.events, (std::vector<std::string>{"deleting", "deleted"}));
          break;
        case Action::kOtherFilter:
          EXPECT_EQ(s, 0);
          EXPECT_EQ(k.stored(this), k.afterOther);
          EXPECT_EQ(heard.events, (std::vector<std::string>{"deleting", "deleted"}));
          break;
        case Action::kVetoBefore:
          EXPECT_TRUE(host::isError(s)) << s;
          EXPECT_EQ(k.stored(this), k.all);
          EXPECT_EQ(heard.events, std::vector<std::string>{"deleting"});
          break;
        case Action::kVetoAfter:
          EXPECT_TRUE(host::isError(s)) << s;
          EXPECT_EQ(k.stored(this), k.all);
          EXPECT_EQ(heard.events, (std::vector<std::string>{"deleting", "deleted"}));
          break;
      }
      heard.refuseReason = -1;
      // Next case: empty tables, fresh instances.
      host::RotoRequest r{};
      r.op = host::OP_DELETE_ALL;
      ASSERT_EQ(host::viewCall(rvh, v, &r, host::kRotoHeaderSize), 0);
      CloseAll();
      host::msgClear(session_);
    }
  }
}

}  // namespace
}  // namespace tmpl
