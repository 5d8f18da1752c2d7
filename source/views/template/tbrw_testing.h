// Test support for the tests that drive the browse test view QX9974
// (included by *_test.cc only): the module loaded once (ViewModule); a fixture
// with a data directory and company link of its own, on which each test
// gets a fresh QXTBRW table with 17 records; request helpers; a
// notification recorder; and the reference walk: the filter engine
// evaluated on every record of the table in key order.
#ifndef TEMPLATE_TBRW_TESTING_H
#define TEMPLATE_TBRW_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/filter.h"
#include "host/link.h"
#include "host/record.h"
#include "host/security.h"
#include "host/text.h"
#include "plugin_db_testing.h"
#include "testing.h"
#include "tests/plugins/qxtbrw/qxtbrw_view.h"

namespace tmpl::testing::tbrw {

using qxtbrw::kView;

constexpr size_t kRecordSize = 44;
constexpr size_t kCalcOffset = 44;  // CALCQTY behind the record in a reference image

struct Row {
  std::string code, name, grp, amount;
  int32_t qty;
};

// 17 rows whose group order differs from their code order.
inline std::vector<Row> SeedRows() {
  // Row i gets code "C%02d" of i+1, a name from this list cycled by i % 5 with i appended, group
  // "G" of i*7 % 3 + 1, amount i*3 with cents (i*25) % 100, and qty (i*5) % 11. For example, i=3
  // gives "C04", "Delta3", "G1", "9.75" and 4.
  const char* names[] = {"Alpha", "Beta", "Bravo", "Gamma", "Delta"};
  std::vector<Row> rows;
  // Groups cycle G1, G2, G3 while codes rise: i=0,1,2 give G1, G2, G3 and i=3 gives G1 again.
  for (int i = 0; i < 17; ++i) {
    char code[16], amount[32];
    std::snprintf(code, sizeof code, "C%02d", i + 1);
    std::snprintf(amount, sizeof amount, "%d.%02d", i * 3, (i * 25) % 100);
    rows.push_back({code, std::string(names[i % 5]) + std::to_string(i),
                    "G" + std::to_string(i * 7 % 3 + 1), amount, (i * 5) % 11});
  }
  return rows;
}

// --- the reference: the filter engine on every record --------------------------

struct RefField {
  const char* name;
  uint16_t offset, size, type, decimals;
  bool stored;
};
// The offsets and sizes mirror the record layout that Seed writes. A field's id is its position
// here plus one: RefLookup hands out i + 1 and RefGet subtracts 1.
constexpr RefField kRefFields[] = {
    {"CODE", 0, 6, host::kTypeText, 0, true},
    {"NAME", 6, 20, host::kTypeText, 0, true},
    {"GRP", 26, 4, host::kTypeText, 0, true},
    {"AMOUNT", 30, 10, host::kTypeDecimal, 2, true},
    {"QTY", 40, 4, host::kTypeInt32, 0, true},
    {"CALCQTY", kCalcOffset, 4, host::kTypeInt32, 0, false},
};

// Matches by exact length and bytes, so a prefix or a different case finds nothing and false is
// returned.
inline bool RefLookup(void*, const char* name, size_t len, host::FilterField* out) {
  for (size_t i = 0; i < std::size(kRefFields); ++i) {
    const RefField& f = kRefFields[i];
    if (std::strlen(f.name) == len && std::memcmp(f.name, name, len) == 0) {
      *out = {static_cast<int32_t>(i + 1), f.type, f.size, f.decimals, f.stored};
      return true;
    }
  }
  return false;
}

// ctx is the reference image from Expected; id is one that RefLookup produced, so it lies in 1..6.
inline const void* RefGet(void* ctx, int32_t id) {
  return static_cast<const unsigned char*>(ctx) + kRefFields[id - 1].offset;
}

// Strips the blank or NUL padding of fixed-size fields and of GetText's zero-filled buffer.
inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Notifications seen by a subscriber: reason and info.
struct Seen {
  // Kept in arrival order; Count tallies the events with one reason.
  std::vector<std::pair<int32_t, intptr_t>> events;
  int Count(int32_t reason) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const auto& e) { return e.first == reason; }));
  }
};

// Matches the notify callback's shape: context is the Seen* that Subscribe passes in lpArg2. The
// remaining arguments are ignored and 0 is returned.
inline int16_t Record(intptr_t context, int32_t reason, uint32_t, intptr_t info, intptr_t, intptr_t,
                      intptr_t) {
  reinterpret_cast<Seen*>(context)->events.push_back({reason, info});
  return 0;
}

class TbrwTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // This fixture's plugin_ and Roto hide the base class's, so requests go to libqxtbrw.so; the
    // base SetUp has already checked libqxtest.so and opened session_.
    plugin_ = &ViewModule::Get("libqxtbrw.so");
    ASSERT_NE(plugin_->roto, nullptr) << dlerror();
    // A data directory of this test's own; the one in use before comes back
    // at the end.
    static int counter = 0;
    // Saved before the new directory is created; TearDown restores it only when it is not empty.
    previousDir_ = host::dbDirectory();
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_tbrw_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::string error;
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
    // Seed needs link_, so it runs after lnkOpen.
    Seed();
  }
  void TearDown() override {
    // Drop uses link_ and the open instances, so it runs before lnkClose.
    Drop();
    host::lnkClose(link_);
    host::secForgetSession(session_);
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in TearDown.
    std::filesystem::remove_all(dir_, ec);
    TemplateTest::TearDown();
  }

  // Creates QXTBRW through the view (operation 28) and fills it.
  void Seed() {
    // The view creates the table, but rows are inserted straight through the table API at the
    // layout's offsets.
    host::RotoRequest r = Request(host::OP_CREATE);
    r.lParam = session_;
    r.wParam = link_;
    ASSERT_EQ(Roto(&r), 0);
    rows_ = SeedRows();
    host::TableHandle h = 0;
    ASSERT_EQ(host::tblOpen(link_, kView.tables[0].spec, 0, &h), 0);
    for (const Row& row : rows_) {
      unsigned char rec[kRecordSize] = {};
      host::textToField(reinterpret_cast<char*>(rec), 6, row.code);
      host::textToField(reinterpret_cast<char*>(rec) + 6, 20, row.name);
      host::textToField(reinterpret_cast<char*>(rec) + 26, 4, row.grp);
      ASSERT_EQ(host::decFromText(rec + 30, 10, 2, row.amount.c_str()), 0);
      // QTY is copied as raw host-order bytes, the same way Expected reads it back.
      std::memcpy(rec + 40, &row.qty, 4);
      ASSERT_EQ(host::tblInsert(link_, h, rec, sizeof rec), 0);
    }
    ASSERT_EQ(host::tblClose(link_, h), 0);
    // Clears the messages produced by creating and filling the table, so tests see only their own.
    host::msgClear(session_);
  }

  // Closes the instances and drops QXTBRW (operation 32).
  void Drop() {
    // Every instance that OpenView recorded is closed before the table is dropped.
    for (ViewInstance* v : open_) CloseView(v);
    open_.clear();
    host::RotoRequest r = Request(host::OP_DROP);
    r.lParam = session_;
    r.wParam = link_;
    EXPECT_EQ(Roto(&r), 0);
  }

  int16_t Roto(host::RotoRequest* r) { return plugin_->roto(r, host::kRotoHeaderSize); }

  // A failed open still returns r.lpv but records it in open_ only when it is not null.
  ViewInstance* OpenView(int32_t flags = 0) {
    host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
    r.lParam = session_;
    r.wParam = link_;
    r.lField = flags;
    EXPECT_EQ(Roto(&r), 0);
    auto* v = static_cast<ViewInstance*>(r.lpv);
    if (v != nullptr) open_.push_back(v);
    return v;
  }
  void CloseView(ViewInstance* v) {
    host::RotoRequest r = Request(host::OP_CLOSE, v);
    EXPECT_EQ(Roto(&r), 0);
  }
  int16_t Op(int32_t op, ViewInstance* v) {
    host::RotoRequest r = Request(op, v);
    return Roto(&r);
  }
  int16_t Order(ViewInstance* v, int32_t key) {
    host::RotoRequest r = Request(host::OP_ORDER, v);
    r.lParam = key;
    return Roto(&r);
  }
  int16_t Browse(ViewInstance* v, const char* filter, bool ascending) {
    host::RotoRequest r = Request(host::OP_BROWSE, v);
    r.lpArg1 = const_cast<char*>(filter);
    r.wParam = ascending ? 1 : 0;
    return Roto(&r);
  }
  int16_t FilterSelect(ViewInstance* v, int32_t key, const char* filter, int32_t flags) {
    host::RotoRequest r = Request(host::OP_FILTER_SELECT, v);
    r.lParam = key;
    r.lpArg1 = const_cast<char*>(filter);
    r.lField = flags;
    return Roto(&r);
  }
  int16_t FilterFetch(ViewInstance* v, int32_t flags = 0) {
    host::RotoRequest r = Request(host::OP_FILTER_FETCH, v);
    r.lField = flags;
    return Roto(&r);
  }
  int16_t FilterCount(ViewInstance* v, const char* filter, uint32_t* count) {
    host::RotoRequest r = Request(host::OP_FILTER_COUNT, v);
    r.lpArg1 = const_cast<char*>(filter);
    r.lpArg2 = count;
    return Roto(&r);
  }
  int16_t FilterDelete(ViewInstance* v, const char* filter, int32_t flags) {
    host::RotoRequest r = Request(host::OP_FILTER_DELETE, v);
    r.lpArg1 = const_cast<char*>(filter);
    r.lField = flags;
    return Roto(&r);
  }
  int16_t PutView(ViewInstance* v, int32_t field, const std::string& text) {
    host::RotoRequest r = Request(host::OP_PUT, v);
    r.lField = field;
    r.lpArg1 = const_cast<char*>(text.c_str());
    r.lParam = static_cast<intptr_t>(text.size());
    return Roto(&r);
  }
  // The buffer is size bytes filled with NULs, so a short value comes back trimmed.
  std::string GetText(ViewInstance* v, int32_t field, int size) {
    std::string buf(static_cast<size_t>(size), '\0');
    host::RotoRequest r = Request(host::OP_GET, v);
    r.lField = field;
    r.lpArg1 = buf.data();
    r.lParam = size;
    EXPECT_EQ(Roto(&r), 0);
    return Trim(buf);
  }
  int16_t Subscribe(ViewInstance* v, Seen* seen) {
    host::RotoRequest r = Request(host::OP_INSTANCE_NOTIFY, v);
    r.lpArg1 = reinterpret_cast<void*>(&Record);
    r.lpArg2 = seen;
    return Roto(&r);
  }

  // Fetches (op) until the end; the codes in delivery order.
  std::vector<std::string> FetchAll(ViewInstance* v, int32_t op = host::OP_FETCH) {
    std::vector<std::string> codes;
    for (int guard = 0; guard < 100; ++guard) {
      const int16_t s = Op(op, v);
      if (s == host::VIEW_END) return codes;
      EXPECT_EQ(s, 0);
      if (s != 0) return codes;
      codes.push_back(GetText(v, qxtbrw::kCode, qxtbrw::kCodeSize));
    }
    ADD_FAILURE() << "no end of browse";
    return codes;
  }

  // The codes of the table's records in key `key` order (descending when
  // !ascending) that satisfy `filter` as the filter engine evaluates it
  // (reduced: its reduction instead).
  std::vector<std::string> Expected(const char* filter, uint16_t key, bool ascending,
                                    bool reduced = false) {
    host::Filter* f = nullptr;
    EXPECT_EQ(host::filterCompile(filter, RefLookup, nullptr, &f, nullptr), 0) << filter;
    if (reduced) {
      host::Filter* r = host::filterReduce(f);
      host::filterFree(f);
      f = r;
    }
    std::vector<std::string> codes;
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, kView.tables[0].spec, 0, &h), 0);
    // The image holds 48 bytes, but tblBrowse and tblFetch fill only the first 44; CALCQTY is
    // appended for each record.
    unsigned char image[kCalcOffset + 4] = {};
    host::Status s = host::tblBrowse(link_, h, key, image, kRecordSize, 0,
                                     ascending ? 0 : host::kBrowseDescending, nullptr);
    while (s == 0) {
      int32_t qty = 0;
      std::memcpy(&qty, image + 40, 4);
      // CALCQTY is QTY times 2, so a record with QTY 4 is tested with CALCQTY 8.
      const int32_t calc = qty * 2;
      std::memcpy(image + kCalcOffset, &calc, 4);
      // 0 means the record satisfies the filter.
      if (host::filterEvaluate(f, RefGet, image) == 0)
        codes.push_back(Trim(std::string(reinterpret_cast<char*>(image), 6)));
      s = host::tblFetch(link_, h, image, kRecordSize);
    }
    // The loop stops on any nonzero status; only end of table counts as a clean finish.
    EXPECT_EQ(s, host::DB_END_OF_TABLE);
    host::tblClose(link_, h);
    host::filterFree(f);
    return codes;
  }

  // Counts every row with a null filter; right after Seed this is 17.
  size_t TableCount() {
    host::TableHandle h = 0;
    EXPECT_EQ(host::tblOpen(link_, kView.tables[0].spec, 0, &h), 0);
    uint32_t n = 0;
    EXPECT_EQ(host::tblFilterCount(link_, h, nullptr, &n), 0);
    host::tblClose(link_, h);
    return n;
  }

  const ViewModule* plugin_ = nullptr;
  host::LinkId link_ = 0;
  std::vector<Row> rows_;
  // Filled by OpenView and emptied by Drop.
  std::vector<ViewInstance*> open_;
  Seen seen_;
  // Removed with its contents in TearDown.
  std::filesystem::path dir_;
  std::string previousDir_;
};

}  // namespace tmpl::testing::tbrw

#endif  // TEMPLATE_TBRW_TESTING_H
