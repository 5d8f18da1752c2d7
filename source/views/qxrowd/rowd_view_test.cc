// The definition of QX0111: counts, offsets and boundary names of both
// tables and of the view fields, presentations and flags, keys and
// composites; then the real module through the runtime (identification,
// field and key information of an open instance).
#include "rowd_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/text.h"
#include "template/rights.h"
#include "template/runtime_db_testing.h"

namespace qxrowd {
namespace {

// Copies the fixed-width name and strips only trailing blanks, so a blank-padded "SEQNO     "
// compares equal to "SEQNO".
std::string Name(const host::FieldEntry& e) {
  std::string s(e.name, sizeof e.name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One expected table entry: its index in the table's field list, then the name, byte offset, width
// and type it must have.
struct EntryCase {
  int index;
  const char* name;
  uint16_t offset, size, type;
};

// Checks each case against `t.fields[c.index]` and expects zero decimals for every listed entry;
// SCOPED_TRACE puts the entry's name on any failure.
void CheckEntries(const tmpl::TableDef& t, const EntryCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const EntryCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const host::FieldEntry& e = t.fields[c.index];
    EXPECT_EQ(Name(e), c.name);
    EXPECT_EQ(e.offset, c.offset);
    EXPECT_EQ(e.wLength, c.size);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.decimals, 0);
  }
}

// Short names for the type codes, to keep the case tables on one line per entry.
constexpr uint16_t T = host::kTypeText, I16 = host::kTypeInt16, I32 = host::kTypeInt32;

// The stored table QXROWD: the record length 3962 is the last entry's end, SUPRAUDT at 3960 plus
// 2. Entries 3 and 4 are not listed; they fill the 13 bytes between AUDTDATE's end (21) and
// AUDTORG (34).
TEST(RowdView, StoredTableLayout) {
  const tmpl::TableDef& t = kView.tables[0];
  EXPECT_EQ(std::string(t.spec->name, 8), "QXROWD  ");
  EXPECT_EQ(t.spec->recordLength, 3962);
  EXPECT_EQ(t.spec->fieldCount, 220);
  EXPECT_EQ(t.spec->keyCount, 2);
  EXPECT_EQ(t.spec->key0Segments, 2);
  const EntryCase cases[] = {
      {0, "ROWSETID", 0, 12, T},
      {1, "SEQNO", 12, 4, I32},
      {2, "AUDTDATE", 16, 5, host::kTypeDate},
      {5, "AUDTORG", 34, 6, T},
      {6, "ROWID", 40, 12, T},
      {7, "DESC", 52, 255, T},
      {8, "TYPE", 307, 2, I16},
      {9, "DATSRCE", 309, 2, I16},
      {10, "SELECTBY1", 311, 2, I16},
      {11, "OPTFIELD1", 313, 12, T},
      {12, "SELTYPE1", 325, 2, I16},
      {13, "SELECTFR1", 327, 45, T},
      {14, "SELECTTO1", 372, 45, T},
      {16, "GRPCATTO1", 419, 2, I16},
      {17, "SELECTBY2", 421, 2, I16},
      {37, "GRPCATTO4", 749, 2, I16},
      {38, "SELOPERATR", 751, 2, I16},
      {41, "CALCTYPE", 757, 2, I16},
      {42, "ROW1", 759, 12, T},
      {51, "ROW10", 867, 12, T},
      {52, "ROW1OP", 879, 2, I16},
      {61, "ROW10OP", 897, 2, I16},
      {62, "ROWFROM", 899, 12, T},
      {63, "ROWTO", 911, 12, T},
      {64, "BASEROW", 923, 12, T},
      {65, "SELCRITOP", 935, 2, I16},
      {66, "SELCRIT1", 937, 250, T},
      {69, "SELCRIT4", 1687, 250, T},
      {70, "SELCRIT5", 1937, 24, T},
      {71, "COMMENT", 1961, 255, T},
      {72, "NODEMARK", 2216, 2, I16},
      {76, "SUPRESS", 2224, 2, I16},
      {81, "NEWPGAFTER", 2234, 2, I16},
      {82, "BACKGCOLOR", 2236, 2, I16},
      {85, "BGCBLUE", 2242, 2, I16},
      {86, "TXTTOOLTIP", 2244, 60, T},
      {91, "TXTCSSCLSS", 2312, 60, T},
      {106, "TXTFNTNAME", 2400, 60, T},
      {114, "TXTFNTSTRK", 2474, 2, I16},
      {115, "TXTINTERPN", 2476, 2, I16},
      {116, "CURTOOLTIP", 2478, 60, T},
      {145, "CURSUPIFZO", 2710, 2, I16},
      {147, "CURREVSIGN", 2714, 2, I16},
      {148, "PERTOOLTIP", 2716, 60, T},
      {180, "PERDECIMAL", 2954, 2, I16},
      {181, "NUMTOOLTIP", 2956, 60, T},
      {213, "NUMDECIMAL", 3194, 2, I16},
      {214, "FORMULA1", 3196, 250, T},
      {216, "FORMULA3", 3696, 250, T},
      {217, "SWAMOUNT", 3946, 2, I16},
      {218, "COLSETID", 3948, 12, T},
      {219, "SUPRAUDT", 3960, 2, I16},
  };
  // The listed entries are spot checks. The loop after them proves the whole layout is gapless:
  // for example ROWID 40+12 gives DESC at 52, and DESC 52+255 gives TYPE at 307.
  CheckEntries(t, cases, sizeof cases / sizeof cases[0]);
  // Every field follows the one before it without a gap.
  for (int i = 1; i < t.spec->fieldCount; ++i)
    EXPECT_EQ(t.fields[i].offset, t.fields[i - 1].offset + t.fields[i - 1].wLength) << i;
}

// The calculated record has no key spec. SELCRIT, FILTER and FORMULA take bytes 0 to 2798. Each of
// the ten segments is 70 bytes (ID 6, TYPE 2, DESC 60, LEN 2), so SEG2ID is at 2868 and SEG10ID at
// 2798+9*70=3428. SEG10LEN ends at 3498. That gives 3 + 40 = 43 entries.
TEST(RowdView, CalculatedRecordLayout) {
  const tmpl::TableDef& t = kView.tables[1];
  EXPECT_EQ(t.spec->recordLength, 3498);
  EXPECT_EQ(t.spec->fieldCount, 43);
  EXPECT_EQ(t.keySpec, nullptr);
  const EntryCase cases[] = {
      {0, "SELCRIT", 0, 1024, T},     {1, "FILTER", 1024, 1024, T},  {2, "FORMULA", 2048, 750, T},
      {3, "SEG1ID", 2798, 6, T},      {4, "SEG1TYPE", 2804, 2, I16}, {5, "SEG1DESC", 2806, 60, T},
      {6, "SEG1LEN", 2866, 2, I16},   {7, "SEG2ID", 2868, 6, T},     {39, "SEG10ID", 3428, 6, T},
      {42, "SEG10LEN", 3496, 2, I16},
  };
  CheckEntries(t, cases, sizeof cases / sizeof cases[0]);
}

// 259 view fields is the 220 stored entries less the 4 audit entries, plus the 43 calculated ones.
// MakeAttrs sets each label to kTextBase + 3 + n, so the expected 3003 + field puts kTextBase at
// 3000.
TEST(RowdView, ViewFieldsMapToTheirEntries) {
  EXPECT_EQ(kView.fieldCount, 259);
  EXPECT_EQ(tmpl::DescriptorCheck(kView), 0);
  const struct {
    int32_t field;
    const char* name;
  } cases[] = {
      {kRowSetId, "ROWSETID"},
      {kSeqNo, "SEQNO"},
      {kRowId, "ROWID"},
      {kType, "TYPE"},
      {SelectBy(1), "SELECTBY1"},
      {GrpCatTo(4), "GRPCATTO4"},
      {SelectFr(3), "SELECTFR3"},
      {kSelOperatr, "SELOPERATR"},
      {kCalcType, "CALCTYPE"},
      {Row(1), "ROW1"},
      {Row(10), "ROW10"},
      {RowOp(10), "ROW10OP"},
      {kRowFrom, "ROWFROM"},
      {kBaseRow, "BASEROW"},
      {SelCritPiece(1), "SELCRIT1"},
      {SelCritPiece(5), "SELCRIT5"},
      {kComment, "COMMENT"},
      {kNewPgAfter, "NEWPGAFTER"},
      {kBgcBlue, "BGCBLUE"},
      {SectionField(kTxt, kTooltip), "TXTTOOLTIP"},
      {95, "TXTBDRCOLR"},
      {99, "TXTBCKGCOL"},
      {106, "TXTFNTCOLR"},
      {SectionField(kTxt, kInterpn), "TXTINTERPN"},
      {SectionField(kCur, kTooltip), "CURTOOLTIP"},
      {125, "CURBDRCOLR"},
      {SectionField(kCur, kRevSign), "CURREVSIGN"},
      {157, "PERBDRCOLR"},
      {SectionField(kPer, kDecimal), "PERDECIMAL"},
      {190, "NUMBDRCOLR"},
      {201, "NUMFNTCOLR"},
      {SectionField(kNum, kDecimal), "NUMDECIMAL"},
      {FormulaPiece(1), "FORMULA1"},
      {kSwAmount, "SWAMOUNT"},
      {kColSetId, "COLSETID"},
      {kSupraudt, "SUPRAUDT"},
      {kSelCrit, "SELCRIT"},
      {kFilter, "FILTER"},
      {kFormula, "FORMULA"},
      {SegId(1), "SEG1ID"},
      {SegLen(1), "SEG1LEN"},
      {SegId(10), "SEG10ID"},
      {SegDesc(10), "SEG10DESC"},
      {SegLen(10), "SEG10LEN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tmpl::FieldValid(kView, c.field));
    EXPECT_EQ(Name(tmpl::FieldDef(kView, c.field)), c.name);
    EXPECT_EQ(kView.attrs[c.field].label, 3003 + c.field);
  }
  // The last calculated entry ends the numbering, so no view field lies past the segment lengths.
  EXPECT_EQ(SegLen(10), kViewFieldCount);
  // No stored field is left out but the audit stamp, and none twice.
  int stored[kStoredFieldCount] = {};
  for (int32_t n = 1; n <= kViewFieldCount; ++n)
    if (kView.attrs[n].tblNo == 0) ++stored[kView.attrs[n].fieldIndex];
  for (int i = 0; i < kStoredFieldCount; ++i)
    EXPECT_EQ(stored[i], i >= 2 && i <= 5 ? 0 : 1) << Name(kView.tables[0].fields[i]);
}

// For a mask only the mask text is checked. A list's texts are taken as consecutive: kType has 10
// texts, 3343 to 3352, with values 0 to 9. Only the first and last value are checked, so
// GrpCatFr's 22 entries may run 0 to 210 without being consecutive.
TEST(RowdView, PresentationsAndFlags) {
  const struct {
    int32_t field;
    char kind;            // 'M', 'L' or 0 for none
    uint16_t text;        // mask text, or the first list text
    uint16_t count;       // list entries
    int16_t first, last;  // list values
  } cases[] = {
      {kRowSetId, 'M', 3303, 1, 0, 0},
      {kRowId, 'M', 3304, 1, 0, 0},
      {OptField(1), 'M', 3305, 1, 0, 0},
      {SelectFr(1), 'M', 3306, 1, 0, 0},
      {SelectTo(1), 'M', 3307, 1, 0, 0},
      {SelectTo(4), 'M', 3316, 1, 0, 0},
      {Row(1), 'M', 3317, 1, 0, 0},
      {Row(10), 'M', 3326, 1, 0, 0},
      {kRowFrom, 'M', 3317, 1, 0, 0},
      {kRowTo, 'M', 3318, 1, 0, 0},
      {kBaseRow, 'M', 3329, 1, 0, 0},
      {kColSetId, 'M', 3330, 1, 0, 0},
      {SegId(1), 'M', 3331, 1, 0, 0},
      {SegId(10), 'M', 3340, 1, 0, 0},
      {kType, 'L', 3343, 10, 0, 9},
      {kDatSrce, 'L', 3353, 2, 0, 1},
      {SelectBy(4), 'L', 3355, 16, 0, 15},
      {kConsolBy, 'L', 3371, 16, 0, 15},
      {kSortOrd, 'L', 3387, 14, 0, 13},
      {kCalcType, 'L', 3401, 3, 0, 2},
      {SelType(2), 'L', 3425, 4, 0, 3},
      {kSelOperatr, 'L', 3429, 2, 0, 1},
      {kSelCritOp, 'L', 3431, 2, 0, 1},
      {SegType(3), 'L', 3433, 2, 1, 2},
      {GrpCatFr(1), 'L', 3435, 22, 0, 210},
      {GrpCatTo(4), 'L', 3435, 22, 0, 210},
      {kNodeMark, 'L', 3457, 3, 0, 2},
      {kBackgColor, 'L', 3460, 17, 0, 16},
      {125, 'L', 3460, 17, 0, 16},
      {201, 'L', 3460, 17, 0, 16},
      {SectionField(kPer, kLineRgt), 'L', 3477, 5, 0, 4},
      {SectionField(kTxt, kFntStyl), 'L', 3482, 4, 0, 3},
      {SectionField(kNum, kHzAlign), 'L', 3486, 5, 0, 4},
      {SectionField(kTxt, kInterpn), 'L', 3491, 3, 0, 2},
      {SectionField(kCur, kNegativ), 'L', 3494, 4, 0, 3},
      {SectionField(kNum, kDecimal), 'L', 3498, 10, 0, 9},
      {RowOp(7), 'L', 3508, 2, 0, 1},
      {kBlnkLinAft, 'L', 3510, 11, 0, 10},
      {kSwAmount, 'L', 3521, 3, 0, 2},
      {kNoZero, 'L', 3341, 2, 0, 1},
      {kSupraudt, 'L', 3341, 2, 0, 1},
      {SectionField(kCur, kRevSign), 'L', 3341, 2, 0, 1},
      {SectionField(kTxt, kFntStrk), 'L', 3341, 2, 0, 1},
      {kSeqNo, 0, 0, 0, 0, 0},
      {kDesc, 0, 0, 0, 0, 0},
      {kIndentChrs, 0, 0, 0, 0, 0},
      {kBgcRed, 0, 0, 0, 0, 0},
      {SectionField(kTxt, kFntSize), 0, 0, 0, 0, 0},
      {SectionField(kCur, kBdrCRed), 0, 0, 0, 0, 0},
      {kSelCrit, 0, 0, 0, 0, 0},
      {SegLen(2), 0, 0, 0, 0, 0},
  };
  // Several fields share one list record: the colour fields all use the 17-entry list at 3460, and
  // the two-entry list at 3341 serves four fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const tmpl::EditRecord* p = kView.attrs[c.field].presentation;
    if (c.kind == 0) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, c.kind);
    if (c.kind == 'M') {
      EXPECT_EQ(p->maskText, c.text);
      continue;
    }
    ASSERT_EQ(p->count, c.count);
    EXPECT_EQ(p->texts[0], c.text);
    EXPECT_EQ(p->texts[c.count - 1], c.text + c.count - 1);
    EXPECT_EQ(p->values[0], c.first);
    EXPECT_EQ(p->values[c.count - 1], c.last);
  }
  // Mirrors MakeAttrs. Fields past kStoredViewFields get kAttrStatic10, and the selection from/to
  // fields get kAttrStatic40 in place of that. Every other field starts with no flags.
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    uint32_t want = n > kStoredViewFields ? tmpl::kAttrStatic10 : 0;
    for (int i = 1; i <= kSelections; ++i)
      if (n == SelectFr(i) || n == SelectTo(i)) want = tmpl::kAttrStatic40;
    EXPECT_EQ(kView.attrs[n].initialFlags, want) << n;
  }
}

// The first key is two segments ending in SEQNO, and the second is ROWSETID then ROWID.
TEST(RowdView, KeysCompositesAndLayer) {
  ASSERT_EQ(kView.keyCount, 2);
  EXPECT_EQ(kView.keys[0].nameText, 3002);
  EXPECT_EQ(kView.keys[0].segmentCount, 2);
  EXPECT_EQ(kView.keys[0].fields[1], kSeqNo);
  EXPECT_EQ(kView.keys[1].nameText, 3003);
  EXPECT_EQ(kView.keys[1].fields[0], kRowSetId);
  EXPECT_EQ(kView.keys[1].fields[1], kRowId);
  const uint16_t want[] = {0, 2, 0, 1, host::kKeyDuplicates, 2, 0, 6};
  // The word count is asserted first, so the memcmp below compares exactly the stored key spec and
  // never reads past it.
  ASSERT_EQ(kView.tables[0].keySpecWords, sizeof want / sizeof want[0]);
  EXPECT_EQ(std::memcmp(kView.tables[0].keySpec, want, sizeof want), 0);
  EXPECT_EQ(kView.layer, tmpl::LayerKind::kDetail);
  ASSERT_EQ(tmpl::CompositeCount(kView), 6);
  EXPECT_EQ(kView.headerComposites, 1);
  const char* ids[] = {"QX0110", "GL0110", "GL0022", "GL0055", "QX0111", "QX0120"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(kView.composites[i].viewId, ids[i]);
    // The header composite opens with no flags; the others open with 0x40, rowd_view.cc's kLookup.
    EXPECT_EQ(kView.composites[i].openFlags, i == 0 ? 0u : 0x40u);
  }
  // The lines view carries the full designer security list, the same rights as the header.
  EXPECT_EQ(kView.securityCount, tmpl::kSecurityListCount);  // the header's rights
}

// Every text the definition names exists: labels, key names, masks and
// list entries; and the filter message the view posts.
TEST(RowdView, EveryTextExists) {
  // A text counts as existing when the QX lookup returns a non-empty string.
  auto has = [](int number) { return !host::textGet(host::kAppQX, number).empty(); };
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    EXPECT_TRUE(has(kView.attrs[n].label)) << n;
    const tmpl::EditRecord* p = kView.attrs[n].presentation;
    if (p == nullptr) continue;
    if (p->kind == 'M') {
      EXPECT_TRUE(has(p->maskText)) << n;
    }
    // Only list presentations have entry texts; masks were checked just above.
    for (int k = 0; p->kind == 'L' && k < p->count; ++k) EXPECT_TRUE(has(p->texts[k])) << n;
  }
  for (int k = 0; k < kView.keyCount; ++k) EXPECT_TRUE(has(kView.keys[k].nameText));
  // These pin a few exact texts. The filter's label is "Account Filter", SELECTFR1's mask is 3306,
  // and the filter-length message names 1023, one less than FILTER's 1024-byte width.
  EXPECT_EQ(host::textGet(host::kAppQX, kTextBase + 3 + kFilter), "Account Filter");
  EXPECT_EQ(host::textGet(host::kAppQX, 3306), "%-45X");
  EXPECT_NE(host::textGet(host::kAppQX, kTextFilterTooLong).find("1023"), std::string::npos);
}

// --- the module through the runtime ------------------------------------------------

class RowdModule : public tmpl::testing::RuntimeDbTest {
 protected:
  // The view ID is turned into its numeric form at compile time for rvLoad.
  static constexpr uint32_t kId = host::viewIdFromText("QX0111");

  // Unlike RowSetPair, the company is opened without a second argument.
  RowdModule() : RuntimeDbTest("SAMLTD") {}

  // The module must be registered before rvLoad can find it. If the load fails, ASSERT ends the
  // test before its body runs.
  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX0111", "libqxrowd.so"}});
    ASSERT_EQ(host::rvLoad(session_, kId, &rvh_), 0);
  }

  // Releases only a load that succeeded. It then expects no module to stay loaded, so an instance
  // or load leaked by the test fails here.
  void TearDown() override {
    if (rvh_ != 0) host::rvRelease(rvh_);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }

  host::RvHandle rvh_ = 0;
};

// The table-name answer is given 16 bytes of room, but only the first 8 are checked, the
// blank-padded QXROWD. The table count is 1, so only the stored table is reported and not the
// calculated record. The description is text kTextBase.
TEST_F(RowdModule, IdentifiesItself) {
  char buf[64] = {};
  ASSERT_EQ(host::rvIdentify(rvh_, session_, host::ID_TABLE_NAMES, buf, 16, nullptr), 0);
  EXPECT_EQ(std::string(buf, 8), "QXROWD  ");
  uint16_t count = 0;
  ASSERT_EQ(host::rvIdentify(rvh_, session_, host::ID_TABLE_COUNT, buf, 0, &count), 0);
  EXPECT_EQ(count, 1);
  std::memset(buf, 0, sizeof buf);
  ASSERT_EQ(host::rvIdentify(rvh_, session_, host::ID_DESCRIPTION, buf, sizeof buf, nullptr), 0);
  EXPECT_EQ(std::string(buf), host::textGet(host::kAppQX, kTextBase));
}

// viewCreate comes before viewOpen on this empty company. For each field, viewField answers a
// 10-character blank-padded name, and viewType puts the type in word 0 and the width in word 1.
TEST_F(RowdModule, OpenInstanceAnswersFieldAndKeyInformation) {
  ASSERT_EQ(host::viewCreate(rvh_, session_, link_), 0);
  host::ViewHandle view = 0;
  ASSERT_EQ(host::viewOpen(rvh_, session_, link_, &view), 0);
  uint16_t count = 0;
  EXPECT_EQ(host::viewFieldCount(rvh_, view, &count), 0);
  EXPECT_EQ(count, kViewFieldCount);
  const struct {
    int32_t field;
    const char* name;
    uint16_t type, size;
  } cases[] = {
      {kRowSetId, "ROWSETID  ", host::kTypeText, 12},
      {kSeqNo, "SEQNO     ", host::kTypeInt32, 4},
      {kSupraudt, "SUPRAUDT  ", host::kTypeInt16, 2},
      {kFilter, "FILTER    ", host::kTypeText, 1024},
      {SegLen(10), "SEG10LEN  ", host::kTypeInt16, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char name[10];
    int32_t number = 0;
    ASSERT_EQ(host::viewField(rvh_, view, c.field, name, &number), 0);
    EXPECT_EQ(std::string(name, 10), c.name);
    EXPECT_EQ(number, c.field);
    uint16_t type[4] = {};
    ASSERT_EQ(host::viewType(rvh_, view, c.field, type), 0);
    EXPECT_EQ(type[0], c.type);
    EXPECT_EQ(type[1], c.size);
  }
  char name[10];
  int32_t number = 0;
  // One past the last field number must be refused.
  EXPECT_NE(host::viewField(rvh_, view, kViewFieldCount + 1, name, &number), 0);
  uint16_t keys = 0;
  EXPECT_EQ(host::viewKeyCount(rvh_, view, &keys), 0);
  EXPECT_EQ(keys, 2);
  char keyName[32];
  uint16_t segments = 0;
  int32_t fields[16] = {};
  // Key index 1 is the second key (ROWSETID, ROWID). Its name must begin with the label text
  // kTextBase+3, the 3003 the definition's key name uses.
  ASSERT_EQ(host::viewKey(rvh_, view, 1, keyName, &segments, fields), 0);
  EXPECT_EQ(segments, 2);
  EXPECT_EQ(fields[0], kRowSetId);
  EXPECT_EQ(fields[1], kRowId);
  const std::string label = host::textGet(host::kAppQX, kTextBase + 3);
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(std::string(keyName, label.size()), label);
  EXPECT_EQ(host::viewClose(rvh_, view), 0);
}

}  // namespace
}  // namespace qxrowd
