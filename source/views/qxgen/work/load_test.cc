// Loading the predefined row set BS and column set CYPYV from the composed
// design views into QXROWD and QXCOLD: byte for byte as the views give
// them; a reload after emptying holds only the new set; a block that
// cannot be built fails the load.
#include "qxgen/work/load.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/runtime.h"
#include "qxgen/work/work_testing.h"
#include "template/viewcalls.h"

namespace qxgen::work {
namespace {

using testing::WorkInstallTest;
using Bytes = std::vector<unsigned char>;

class LoadTest : public WorkInstallTest {
 protected:
  void SetUp() override {
    WorkInstallTest::SetUp();
    cat_ = Catalogue();
    ASSERT_EQ(db_.Open(), 0);
    ASSERT_EQ(db_.CreateTables(cat_), 0);
  }
  void TearDown() override {
    host::memFailAt(0);
    EXPECT_EQ(db_.Close(), 0);
    WorkInstallTest::TearDown();
  }

  // The detail view composed under its header, the header on set `id`.
  tmpl::CompositeSlot Detail(const char* header, const char* detail, const std::string& id) {
    const View h = Open(header), d = Open(detail);
    Compose(h, d);
    std::string key = id;
    key.resize(12, ' ');
    EXPECT_EQ(host::viewPut(h.rvh, h.view, 1, key.data(), 12, false), 0);
    EXPECT_EQ(host::viewRead(h.rvh, h.view), 0) << id;
    return {tmpl::SlotHandle(d.rvh), tmpl::SlotHandle(d.view)};
  }

  // The lines the detail gives, each as its fields' bytes in order.
  std::vector<Bytes> ViewLines(const tmpl::CompositeSlot& d, const WorkTable& t) {
    std::vector<Bytes> out;
    EXPECT_EQ(tmpl::viewExtendedBrowse(d, "", true), 0);
    while (tmpl::viewExtendedFetch(d) == 0) {
      Bytes r;
      for (size_t k = 0; k < t.columns.size(); ++k) {
        Bytes v(t.columns[k].size);
        EXPECT_EQ(tmpl::viewExtendedGet(d, static_cast<int32_t>(k + 1), v.data(),
                                        static_cast<int32_t>(v.size())),
                  0);
        r.insert(r.end(), v.begin(), v.end());
      }
      out.push_back(r);
    }
    return out;
  }

  // The work table's rows in the view's form, in insert order.
  std::vector<Bytes> TableRows(const WorkTable& t) {
    std::vector<Bytes> out;
    Statement st;
    EXPECT_EQ(db_.Prepare("SELECT * FROM " + t.name + " ORDER BY rowid", &st), 0);
    RowBuffer row(t);
    size_t size = 0;
    for (const WorkColumn& c : t.columns) size += c.size;
    while (db_.Step(st) == SQLITE_ROW) {
      row.Read(st.get());
      out.emplace_back(row.at(0), row.at(0) + size);
    }
    return out;
  }

  WorkCatalogue cat_;
  WorkDb db_{session_};
};

TEST_F(LoadTest, RowAndColumnSetsArriveAsTheViewsGiveThem) {
  const WorkTable& rowd = cat_[WorkTableId::kRowd];
  const WorkTable& cold = cat_[WorkTableId::kCold];
  const tmpl::CompositeSlot rows = Detail("QX0110", "QX0111", "BS");
  const tmpl::CompositeSlot cols = Detail("QX0120", "QX0121", "CYPYV");
  ASSERT_EQ(LoadFromView(db_, rowd, rows), 0) << ::testing::PrintToString(TakeMessageTexts());
  ASSERT_EQ(LoadFromView(db_, cold, cols), 0) << ::testing::PrintToString(TakeMessageTexts());
  const std::vector<Bytes> wantRows = ViewLines(rows, rowd), wantCols = ViewLines(cols, cold);
  ASSERT_GT(wantRows.size(), 5u);
  ASSERT_GT(wantCols.size(), 1u);
  EXPECT_EQ(TableRows(rowd), wantRows);
  EXPECT_EQ(TableRows(cold), wantCols);

  // The column set switches: emptied and loaded again, QXCOLD holds only
  // the new set's columns.
  const tmpl::CompositeSlot other = Detail("QX0120", "QX0121", "CYTDPYV");
  ASSERT_EQ(db_.EmptyTable("QXCOLD"), 0);
  ASSERT_EQ(LoadFromView(db_, cold, other), 0);
  const std::vector<Bytes> got = TableRows(cold);
  EXPECT_EQ(got, ViewLines(other, cold));
  for (const Bytes& r : got) EXPECT_EQ(std::string(r.begin(), r.begin() + 12), "CYTDPYV     ");
  // Loading the same set again without emptying fails on the first key.
  EXPECT_EQ(LoadFromView(db_, cold, other), 1);
  const std::vector<std::string> m = TakeMessageTexts();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().substr(0, 36), "SQL error: UNIQUE constraint failed:");
}

TEST_F(LoadTest, ABlockThatCannotBeBuiltFailsTheLoad) {
  const WorkTable& rowd = cat_[WorkTableId::kRowd];
  const tmpl::CompositeSlot rows = Detail("QX0110", "QX0111", "BS");
  // The n-th allocation from the start of the load fails, for growing n,
  // until it is a record's field block: every one fails the load.
  bool blockFailed = false;
  for (int64_t n = 1; n <= 200 && !blockFailed; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(db_.EmptyTable("QXROWD"), 0);
    host::memFailAt(n);
    const host::Status s = LoadFromView(db_, rowd, rows);
    host::memFailAt(0);
    EXPECT_TRUE(host::isError(s)) << s;
    blockFailed = s == host::BLOCK_FAILED;
  }
  EXPECT_TRUE(blockFailed);
}

}  // namespace
}  // namespace qxgen::work
