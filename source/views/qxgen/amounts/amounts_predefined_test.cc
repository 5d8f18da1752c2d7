// The predefined row and column sets through the account rows of QX0900
// (amounts_testing.h): every account line's ledger cells tie out to the
// test's own sums over GLAFS.
#include <gtest/gtest.h>

#include "amounts/amounts_testing.h"

namespace qxgen {
namespace {

using namespace amounts_testing;

// The predefined row sets BS, IS and SCF with the predefined column sets
// (each set once) on SAMINC: every account line's ledger cells are the
// test's own sums over GLAFS (raw signs).
class PredefinedTest : public AmountsTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxamounts_predef",
                      {{"QX0900", "libqxgen.so"},
                       {"GL0110", "libqxamf.so", "GL0001"},
                       {"QX0110", "libqxrowh.so"},
                       {"QX0111", "libqxrowd.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0121", "libqxcold.so"}},
                      {"GL0110", "QX0110", "QX0120"});
    host::sessionSetDate(session_, kToday);
    cache_->clear();
    // The account extension's categories, as the company step keeps them.
    if (status_ == 0) status_ = qxamf::qxamfSyncAccounts(link_);
  }

  // Loads set `id` of the detail view composed under its header into the
  // work table.
  void LoadSet(const char* header, const char* detail, const std::string& id, work::WorkTableId t) {
    const View h = Open(header), d = Open(detail);
    const host::CompositeHandle toDetail[1] = {{d.rvh, d.view}}, toHeader[1] = {{h.rvh, h.view}};
    ASSERT_EQ(host::viewCompCnt(h.rvh, h.view, 1), 0);
    ASSERT_EQ(host::viewCompose(h.rvh, h.view, toDetail), 0);
    ASSERT_EQ(host::viewCompCnt(d.rvh, d.view, 1), 0);
    ASSERT_EQ(host::viewCompose(d.rvh, d.view, toHeader), 0);
    const std::string key = Pad(id, 12);
    ASSERT_EQ(host::viewPut(h.rvh, h.view, 1, key.data(), 12, false), 0);
    ASSERT_EQ(host::viewRead(h.rvh, h.view), 0) << id;
    ASSERT_EQ(db_.EmptyTable(cat_[t].name), 0);
    ASSERT_EQ(work::LoadFromView(db_, cat_[t], {tmpl::SlotHandle(d.rvh), tmpl::SlotHandle(d.view)}),
              0);
  }
};

TEST_F(PredefinedTest, AccountLinesTieOutToTheFiscalSets) {
  std::vector<std::string> colSets;
  for (const auto& set : qxdesign::PredefinedColumnSets()) colSets.push_back(set.id);
  ASSERT_FALSE(colSets.empty());
  std::map<std::string, std::vector<std::string>> segs;  // ACCTID -> ACSEGVAL01..10
  for (const auto& r :
       Sql("SAMINC", "SELECT ACCTID, ACSEGVAL01, ACSEGVAL02, ACSEGVAL03 FROM GLAMF"))
    segs[r[0]] = {r[1], r[2], r[3]};
  size_t lines = 0, nonZero = 0;
  const char* const rowSets[] = {"BS", "IS", "SCF"};
  for (size_t r = 0; r < std::size(rowSets); ++r) {
    const char* rowSet = rowSets[r];
    LoadSet("QX0110", "QX0111", rowSet, work::WorkTableId::kRowd);
    // Every column set once, the row sets taking them in turn.
    for (size_t k = r; k < colSets.size(); k += std::size(rowSets)) {
      const std::string& colSet = colSets[k];
      SCOPED_TRACE(std::string(rowSet) + " with " + colSet);
      LoadSet("QX0120", "QX0121", colSet, work::WorkTableId::kCold);
      ASSERT_EQ(db_.EmptyTable("QXLINE"), 0);
      // The ledger columns as the test reads them.
      struct Col {
        std::string id, designator, rptYr, orgId, segValue;
        int function, code, number, offset, refType, segNo;
      };
      std::vector<Col> cols;
      {
        Statement st;
        ASSERT_EQ(
            db_.Prepare("SELECT COLID, FUNCTION, DESIGNATOR, RPTYR, RPTYROFF, FIELDNAME, "
                        "FIELDHASH, COYREFTYPE, ORGID, ACCTSEGREF, SEGNO, ACCTSEG FROM QXCOLD "
                        "WHERE FUNCTION BETWEEN 1 AND 8",
                        &st),
            0);
        while (db_.Step(st) == SQLITE_ROW) {
          auto text = [&](int i, size_t n) {
            std::string b(n, ' ');
            work::ColumnText(st.get(), i, b.data(), n);
            return Trimmed(b.data(), n);
          };
          Col c{text(0, 3),
                text(2, 1),
                text(3, 4),
                text(8, 6),
                text(11, 45),
                work::ColumnInt16(st.get(), 1),
                work::ColumnInt16(st.get(), 5),
                work::ColumnInt16(st.get(), 6),
                work::ColumnInt16(st.get(), 4),
                work::ColumnInt16(st.get(), 7),
                0};
          const std::string segNo = text(10, 6);
          c.segNo = work::ColumnInt16(st.get(), 9) == 1 && !segNo.empty() ? std::stoi(segNo) : 0;
          ASSERT_EQ(c.function, 2) << c.id;
          cols.push_back(c);
        }
      }
      std::vector<int32_t> rows;
      {
        Statement st;
        ASSERT_EQ(db_.Prepare("SELECT SEQNO FROM QXROWD WHERE TYPE = 0 ORDER BY SEQNO", &st), 0);
        while (db_.Step(st) == SQLITE_ROW) rows.push_back(work::ColumnInt32(st.get(), 0));
      }
      ASSERT_FALSE(rows.empty());
      CompanyRun& c = Company(0, "2024", 3);
      c.colSetId = colSet;
      for (int32_t seq : rows)
        ASSERT_EQ(ProcessAccountRow(run_, c, seq), 0)
            << seq << ::testing::PrintToString(TakeMessageTexts());
      for (const Col& col : cols) {
        SCOPED_TRACE(col.id);
        const int year = (col.rptYr.empty() ? 2024 : std::stoi(col.rptYr)) + col.offset;
        const char dsg = col.designator == "0" ? 'A' : col.designator[0];
        for (const auto& [acct, cell] : Cells(col.id)) {
          ++lines;
          std::optional<int64_t> x =
              Expected("SAMINC", acct, year, dsg, false, "USD", 'F', col.code, col.number, 3, k12);
          const bool applies = col.refType != 1 || col.orgId.empty() || col.orgId == "SAMINC";
          const bool selected =
              col.segNo == 0 || (col.segNo <= 3 && segs[acct][col.segNo - 1] == col.segValue);
          const int64_t want = applies && selected && x ? *x : 0;
          EXPECT_EQ(cell.amount, want) << acct;
          if (want != 0) ++nonZero;
        }
      }
    }
  }
  EXPECT_GT(lines, 300u);
  EXPECT_GT(nonZero, lines / 2);
}

}  // namespace
}  // namespace qxgen
