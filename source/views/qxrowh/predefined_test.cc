// The predefined row sets: a snapshot of every row's field values, their
// fit to QX0111's fields and lists, references and calculation order, and
// what the statements add up to per group category (the balance sheet
// balances, its profit line is the income statement's net income, the
// cash flow's activities add up to the change in cash).
#include "predefined.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "design/row_calc_order.h"
#include "design/row_defaults.h"
#include "design/row_refs.h"
#include "design/rowd_fields.h"

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

std::string FieldName(int32_t field) {
  const host::FieldEntry& e = qxdesign::rowd::Entry(field);
  std::string s(e.name, sizeof e.name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<const PredefinedRow*> RowsOf(const std::string& set) {
  size_t n = 0;
  const PredefinedRow* rows = PredefinedRows(&n);
  std::vector<const PredefinedRow*> out;
  for (size_t i = 0; i < n; ++i)
    if (set == rows[i].rowSetId) out.push_back(&rows[i]);
  return out;
}

// One line per row: set, SEQNO, then NAME=value for every field it sets
// (ROWSETID left out, texts in quotes).
std::string Render(const PredefinedRow& row) {
  std::string s = std::string(row.rowSetId) + " " + std::to_string(row.seqNo);
  for (const FieldValue& f : PredefinedRowFields(row)) {
    if (f.field == qxdesign::rowd::kRowSetId) continue;
    s += " " + FieldName(f.field) + "=" +
         (f.text ? "\"" + std::string(f.text) + "\"" : std::to_string(f.number));
  }
  return s;
}

TEST(Predefined, Headers) {
  size_t n = 0;
  const PredefinedHeader* h = PredefinedHeaders(&n);
  ASSERT_EQ(n, 3u);
  EXPECT_STREQ(h[0].rowSetId, "BS");
  EXPECT_STREQ(h[0].desc, "Balance Sheet");
  EXPECT_STREQ(h[1].rowSetId, "IS");
  EXPECT_STREQ(h[1].desc, "Income Statement");
  EXPECT_STREQ(h[2].rowSetId, "SCF");
  EXPECT_STREQ(h[2].desc, "Statement of Cash Flows");
  // The colours are (red, green, blue) with red in the low byte.
  const int rgb[kPredefinedColours][3] = {{60, 66, 79},    {88, 93, 105},   {230, 232, 236},
                                          {244, 245, 248}, {204, 204, 255}, {0, 120, 215},
                                          {255, 135, 40}};
  for (int i = 0; i < kPredefinedColours; ++i)
    EXPECT_EQ(kPredefinedColour[i], rgb[i][0] | rgb[i][1] << 8 | rgb[i][2] << 16) << i;
}

TEST(Predefined, RowCountsLineNumbersAndIds) {
  const struct {
    const char* set;
    size_t rows;
  } sets[] = {{"BS", 26}, {"IS", 14}, {"SCF", 20}};
  for (const auto& c : sets) {
    SCOPED_TRACE(c.set);
    const auto rows = RowsOf(c.set);
    ASSERT_EQ(rows.size(), c.rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]->seqNo, static_cast<int32_t>(1000 * (i + 1)));
      EXPECT_EQ(rows[i]->rowId, std::to_string(100 + 10 * i));
    }
  }
}

TEST(Predefined, EveryValueFitsItsField) {
  size_t n = 0;
  const PredefinedRow* rows = PredefinedRows(&n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(Render(rows[i]));
    for (const FieldValue& f : PredefinedRowFields(rows[i])) {
      ASSERT_TRUE(f.field >= 1 && f.field <= qxdesign::rowd::kViewFieldCount);
      ASSERT_LE(f.field, qxdesign::rowd::kStoredViewFields) << "only stored fields are written";
      const host::FieldEntry& e = qxdesign::rowd::Entry(f.field);
      if (f.text != nullptr) {
        EXPECT_EQ(e.type, host::kTypeText) << FieldName(f.field);
        EXPECT_LE(std::string(f.text).size(), e.wLength) << FieldName(f.field);
        continue;
      }
      EXPECT_EQ(e.type, host::kTypeInt16) << FieldName(f.field);
      const tmpl::EditRecord* p = qxdesign::rowd::Presentation(f.field);
      if (p == nullptr || p->kind != 'L') continue;
      bool listed = false;
      for (int k = 0; k < p->count; ++k) listed = listed || p->values[k] == f.number;
      EXPECT_TRUE(listed) << FieldName(f.field) << "=" << f.number;
    }
  }
}

// The rows of one set as the whole-set algorithms see them.
std::vector<RowRefs> Refs(const std::string& set) {
  std::vector<RowRefs> out;
  for (const PredefinedRow* p : RowsOf(set)) {
    RowRefs r;
    r.seqNo = p->seqNo;
    for (const FieldValue& f : PredefinedRowFields(*p)) {
      const std::string t = f.text ? f.text : "";
      if (f.field == qxdesign::rowd::kRowId) r.rowId = t;
      else if (f.field == qxdesign::rowd::kType) r.type = f.number;
      else if (f.field == qxdesign::rowd::kCalcType) r.calcType = f.number;
      else if (f.field == qxdesign::rowd::kRowFrom) r.rowFrom = t;
      else if (f.field == qxdesign::rowd::kRowTo) r.rowTo = t;
      else if (f.field == qxdesign::rowd::kBaseRow) r.baseRow = t;
      for (int k = 1; k <= kRowRefCount; ++k)
        if (f.field == qxdesign::rowd::Row(k)) r.rows[k - 1] = t;
    }
    out.push_back(r);
  }
  return out;
}

TEST(Predefined, ReferencesResolveAndNothingIsCircular) {
  for (const char* set : {"BS", "IS", "SCF"}) {
    SCOPED_TRACE(set);
    const std::vector<RowRefs> rows = Refs(set);
    std::map<std::string, int16_t> typeOf;
    for (const RowRefs& r : rows) typeOf[r.rowId] = r.type;
    for (const RowRefs& r : rows) {
      for (const std::string& ref : r.rows) {
        if (!ref.empty()) {
          EXPECT_EQ(typeOf.count(ref), 1u) << r.rowId << " -> " << ref;
        }
      }
      if (r.type == kTypeBase) {
        ASSERT_EQ(typeOf.count(r.baseRow), 1u) << r.rowId;
        EXPECT_LE(typeOf[r.baseRow], kTypeCalc) << r.rowId;
      }
    }
    RowProblem p;
    EXPECT_TRUE(CheckRangeEnds(rows, &p)) << p.text;
    EXPECT_FALSE(RowCalcOrder(rows).circular);
  }
}

// How many times each group category is counted into each row of a set:
// account rows count their categories once, calculation rows add up their
// operands (every predefined operand is added). The accounts without a
// category (GRPCAT 0) count as two categories of their own, split by the
// account type the rows' selection criteria name.
using Counts = std::map<int, int>;

constexpr int kNoCategoryBalanceSheet = 0;  // GRPCAT 0, ACCTTYPE not "I"
constexpr int kNoCategoryIncome = 1;        // GRPCAT 0, ACCTTYPE "I"

// What the selection criteria of `p` add to (OR) or keep of (AND) the
// categories of its group category selection. Only the criteria the sets
// use are known; any other text fails the test.
void ApplyCriteria(const PredefinedRow& p, Counts* c) {
  if (p.selCrit == nullptr) return;
  const std::string crit = p.selCrit;
  // An account type kept of GRPCAT 0 alone: one kind of the accounts
  // without a category.
  const bool noCategoryOnly = p.catFrom == 0 && p.catTo == 0;
  auto keepOnly = [&](int kind) { *c = Counts{{kind, 1}}; };
  if (p.selCritOp == 1 && crit == "GRPCAT = 0 AND ACCTTYPE = \"I\"") {
    ++(*c)[kNoCategoryIncome];
  } else if (p.selCritOp == 0 && noCategoryOnly && crit == "ACCTTYPE = \"I\"") {
    keepOnly(kNoCategoryIncome);
  } else if (p.selCritOp == 0 && noCategoryOnly && crit == "ACCTTYPE != \"I\"") {
    keepOnly(kNoCategoryBalanceSheet);
  } else {
    ADD_FAILURE() << p.rowSetId << " " << p.rowId << ": criteria " << crit;
  }
}

std::map<std::string, Counts> CategoryCounts(const std::string& set) {
  const auto rows = RowsOf(set);
  std::map<std::string, Counts> out;
  std::vector<std::string> line;  // row IDs of fiscal and calculation rows in line order
  for (const PredefinedRow* p : rows) {
    Counts c;
    if (p->type == 0) {
      // GRPCAT 0 takes the accounts without a category of both kinds.
      if (p->catFrom == 0) {
        ++c[kNoCategoryBalanceSheet];
        ++c[kNoCategoryIncome];
      }
      for (int g = std::max(p->catFrom, int16_t{10}); g <= p->catTo; g += 10) ++c[g];
      ApplyCriteria(*p, &c);
    } else if (p->type == 1) {
      std::vector<std::string> operands;
      if (p->rangeFrom != nullptr) {
        bool in = false;
        for (const std::string& id : line) {
          if (id == p->rangeFrom) in = true;
          if (in) operands.push_back(id);
          if (id == p->rangeTo) break;
        }
      } else {
        for (const char* id : p->list)
          if (id != nullptr) operands.push_back(id);
      }
      for (const std::string& id : operands)
        for (auto [g, k] : out.at(id)) c[g] += k;
    }
    if (p->type <= 1) line.push_back(p->rowId);
    out[p->rowId] = c;
  }
  return out;
}

Counts Sum(std::initializer_list<Counts> parts) {
  Counts out;
  for (const Counts& c : parts)
    for (auto [g, k] : c) out[g] += k;
  return out;
}

// Every category from `from` to `to` once, and the accounts without a
// category of the kinds given.
Counts EveryCategoryOnce(int from, int to, std::initializer_list<int> noCategory) {
  Counts out;
  for (int g = from; g <= to; g += 10) out[g] = 1;
  for (int k : noCategory) out[k] = 1;
  return out;
}

TEST(Predefined, StatementsAddUp) {
  const auto bs = CategoryCounts("BS"), is = CategoryCounts("IS"), scf = CategoryCounts("SCF");
  const auto both = {kNoCategoryBalanceSheet, kNoCategoryIncome};
  // Total assets and total liabilities and equity together take every
  // category exactly once: with balanced books they cancel (raw signs).
  EXPECT_EQ(Sum({bs.at("220"), bs.at("350")}), EveryCategoryOnce(10, 210, both));
  // The income statement's net income takes every income-statement
  // category once, and the balance sheet's profit line is the same.
  EXPECT_EQ(is.at("230"), EveryCategoryOnce(140, 210, {kNoCategoryIncome}));
  EXPECT_EQ(bs.at("330"), is.at("230"));
  // Operating, investing and financing flows with the change in cash take
  // every category once: the flows add up to the change in cash.
  EXPECT_EQ(Sum({scf.at("200"), scf.at("240"), scf.at("280"), scf.at("290")}),
            EveryCategoryOnce(10, 210, both));
  EXPECT_EQ(scf.at("100"), is.at("230"));
  // The accounts without a category are in the assets and in the
  // operating cash flow.
  EXPECT_EQ(bs.at("210"), (Counts{{kNoCategoryBalanceSheet, 1}}));
  EXPECT_EQ(bs.at("220").at(kNoCategoryBalanceSheet), 1);
  EXPECT_EQ(scf.at("200").at(kNoCategoryBalanceSheet), 1);
}

TEST(Predefined, RowsLandAtTheirOffsetsInTheRecordImage) {
  size_t n = 0;
  const PredefinedRow* rows = PredefinedRows(&n);
  const PredefinedRow& total = rows[12];  // BS 220 "Total Assets"
  ASSERT_STREQ(total.rowId, "220");
  std::vector<unsigned char> image(qxdesign::rowd::kStoredRecordLength, 0xEE);
  WritePredefinedRow(total, image.data());
  auto text = [&](size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(image.data() + offset), size);
  };
  auto i16 = [&](size_t offset) {
    return static_cast<int>(image[offset] | image[offset + 1] << 8);
  };
  auto i32 = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, image.data() + offset, sizeof v);
    return v;
  };
  EXPECT_EQ(text(0, 12), "BS          ");
  EXPECT_EQ(i32(12), 13000);
  EXPECT_EQ(image[16], 0xEE) << "the audit stamp is not written";
  EXPECT_EQ(text(40, 12), "220         ");
  EXPECT_EQ(text(52, 12), "Total Assets");
  EXPECT_EQ(image[52 + 254], ' ');
  EXPECT_EQ(i16(307), 1);                                                        // TYPE
  EXPECT_EQ(i16(757), 0);                                                        // CALCTYPE
  EXPECT_EQ(text(759, 48), "130         170         200         210         ");  // ROW1..4
  EXPECT_EQ(image[759 + 48], 0xEE) << "ROW5 is not named";
  EXPECT_EQ(i16(2222), 2);          // BLNKLINAFT
  EXPECT_EQ(i16(2236), 16);         // BACKGCOLOR
  EXPECT_EQ(i16(2242), 255);        // BGCBLUE
  EXPECT_EQ(i16(2244 + 148), 16);   // TXTBCKGCOL
  EXPECT_EQ(i16(2244 + 216), 1);    // TXTFNTSTYL
  EXPECT_EQ(i16(2478 + 130), 2);    // CURLINEBOT
  EXPECT_EQ(i16(2956 + 154), 255);  // NUMBCKGBLU
  EXPECT_EQ(image[2956 + 216], 0xEE) << "NUMFNTSTYL is not named";
}

TEST(Predefined, UnnamedFieldsKeepTheNewRecordDefaults) {
  size_t n = 0;
  const PredefinedRow* rows = PredefinedRows(&n);
  for (size_t i : {size_t{1}, size_t{12}}) {  // BS 110 (base row), BS 220 (highlighted)
    std::vector<unsigned char> image(qxdesign::rowd::kStoredRecordLength, 0);
    qxdesign::rowd::ApplyRowDefaults(image.data());
    WritePredefinedRow(rows[i], image.data());
    const int background = image[2236] | image[2237] << 8;
    EXPECT_EQ(background, rows[i].styles & kStyleHighlight ? 16 : 15) << rows[i].rowId;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[2478 + 156]), 9), "<Default>");
    EXPECT_EQ(image[2478 + 234], 3) << "CURNEGATIV";
  }
}

TEST(Predefined, Snapshot) {
  const std::vector<std::string> want = {
#include "predefined_snapshot.inc"
  };
  size_t n = 0;
  const PredefinedRow* rows = PredefinedRows(&n);
  ASSERT_EQ(n, want.size());
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(Render(rows[i]), want[i]) << i;
}

}  // namespace
}  // namespace qxrowh
