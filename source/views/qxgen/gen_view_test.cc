// The QX0900 definition: the request record's layout and every text number
// it names.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/field_table.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/trace.h"
#include "template/descriptor.h"
#include "template/instance.h"
#include "template/view_trace.h"

namespace qxgen {
namespace {

// Field names are fixed-width and blank-padded, so trailing blanks are stripped to compare against
// bare names such as "TYPE".
std::string Name(int32_t n) {
  const host::FieldEntry& e = tmpl::FieldDef(kView, n);
  std::string s(e.name, sizeof e.name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The request is never stored, so the descriptor must pass its own check with 122 fields, no keys
// and no stored tables.
TEST(GenView, RecordLayoutAddsUp) {
  ASSERT_EQ(tmpl::DescriptorCheck(kView), 0);
  EXPECT_EQ(kView.fieldCount, 122);
  EXPECT_EQ(kView.tables[0].spec->recordLength, 2198);
  EXPECT_EQ(kView.tables[0].spec->fieldCount, 122);
  EXPECT_EQ(kView.keyCount, 0);
  EXPECT_EQ(kView.storedTableCount, 0);
  // Fields packed in number order with no gaps.
  uint32_t offset = 0;
  // Each field must start where the previous one ended, and the widths must sum to exactly 2198.
  // SEG1ID at 1166 means fields 1 to 50 take 1166 bytes.
  for (int32_t n = 1; n <= kFieldCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(tmpl::FieldDef(kView, n).offset, offset);
    offset += tmpl::FieldDef(kView, n).wLength;
  }
  EXPECT_EQ(offset, 2198u);
  EXPECT_EQ(tmpl::FieldDef(kView, kSeg1Id).offset, 1166);
}

TEST(GenView, BoundaryFieldsByNumber) {
  struct Case {
    int32_t n;
    const char* name;
    uint16_t type, width, decimals;
  };
  // One or two fields from each end of every group, plus the first field of segments 1, 2 and 10.
  // A wrong width anywhere shifts the offsets checked above, so these pin down the names, types
  // and decimals.
  const Case cases[] = {
      {1, "TYPE", host::kTypeInt16, 2, 0},        {2, "REPTDEFID", host::kTypeText, 12, 0},
      {3, "REPTDEFIDD", host::kTypeText, 250, 0}, {7, "FISCPER", host::kTypeInt16, 2, 0},
      {20, "RATEEXCH", host::kTypeDecimal, 8, 7}, {22, "RATEDATE", host::kTypeDate, 5, 0},
      {28, "ACCTTO", host::kTypeText, 45, 0},     {48, "PRINTDIR", host::kTypeText, 255, 0},
      {50, "COLLATE", host::kTypeInt16, 2, 0},    {51, "SEG1ID", host::kTypeText, 6, 0},
      {56, "SEG1TO", host::kTypeText, 15, 0},     {57, "SEG1SWCON", host::kTypeInt16, 2, 0},
      {58, "SEG2ID", host::kTypeText, 6, 0},      {114, "SEG10ID", host::kTypeText, 6, 0},
      {116, "SEG10DESC", host::kTypeText, 60, 0}, {120, "SEG10SWCON", host::kTypeInt16, 2, 0},
      {121, "SEQNO", host::kTypeDecimal, 10, 0},  {122, "PROCESSCMD", host::kTypeInt16, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::FieldEntry& e = tmpl::FieldDef(kView, c.n);
    EXPECT_EQ(Name(c.n), c.name);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.wLength, c.width);
    EXPECT_EQ(e.decimals, c.decimals);
  }
  // Confirms the SegId and SegSwCon formulas against the names: for n = 10, SegId gives 114 and
  // SegSwCon gives 120.
  for (int n = 1; n <= kSegments; ++n) {
    EXPECT_EQ(Name(SegId(n)), "SEG" + std::to_string(n) + "ID");
    EXPECT_EQ(Name(SegSwCon(n)), "SEG" + std::to_string(n) + "SWCON");
  }
}

TEST(GenView, FlagsChecksAndViewTable) {
  for (int32_t n = 1; n <= kFieldCount; ++n) {
    SCOPED_TRACE(Name(n));
    // Only FISCPER and SORTBY start with kAttrStatic40, and no field carries options.
    const bool flagged = n == kFiscPer || n == kSortBy;
    EXPECT_EQ(kView.attrs[n].initialFlags, flagged ? tmpl::kAttrStatic40 : 0u);
    EXPECT_EQ(kView.attrs[n].options, 0u);
  }
  const std::set<int32_t> checked = {kReptDefId, kGroupId,  kFiscYr,     kCurnCode,  kRateType,
                                     kRateExch,  kCoyGroup, kEmailMsgId, kRecipient, kRecGroup,
                                     kAcctFrom,  kAcctTo,   kGroupFrom,  kGroupTo,   kGrpSortFr,
                                     kGrpSortTo, kCoyFrom,  kCoyTo};
  for (int32_t n = 1; n <= kFieldCount; ++n) {
    // A segment's switch, FROM and TO (its fields 7, 5 and 6).
    const int inSegment = (n - kSeg1Id) % 7;
    const bool segChecked =
        n >= kSeg1Id && n < kSeqNo && (inSegment == 6 || inSegment == 4 || inSegment == 5);
    // A check hook must exist exactly on the listed fields and on each segment's FROM, TO and
    // switch, and on no other field.
    EXPECT_EQ(kView.attrs[n].check != nullptr, checked.count(n) == 1 || segChecked) << Name(n);
  }
  ASSERT_EQ(tmpl::CompositeCount(kView), 48);
  EXPECT_EQ(kView.onDemandComposites, 48);
  struct Slot {
    int32_t slot;
    const char* view;
    uint32_t flags, system;
  };
  // The slots the header marks as written expect flags 0 and the others 0x40. systemLink is 1 only
  // for the three system-database views. GLASV1 + 3 is slot 21 and QXHDR1 + 4 is slot 27.
  const Slot slots[] = {
      {CSSEQN, "CS0020", 0, 0},     {GLABK, "GL0022", 0x40, 0},   {QXLINE, "QX0400", 0, 0},
      {QXREPT, "QX0190", 0x40, 0},  {QXDATA, "QX0130", 0x40, 0},  {GLASV1 + 3, "GL0021", 0x40, 0},
      {QXHEAD, "QX0401", 0, 0},     {QXHDR1 + 4, "QX0415", 0, 0}, {QXRPGH, "QX0020", 0x40, 0},
      {kCS0004, "CS0004", 0x40, 1}, {kCS0005, "CS0005", 0x40, 1}, {ASORGS, "AS0020", 0x40, 1},
      {kQX0030, "QX0030", 0x40, 0}, {kQX0040, "QX0040", 0x40, 0}, {kQX0035, "QX0035", 0x40, 0},
      {QXTTLS, "QX0405", 0, 0},     {QXCUBE, "QX0410", 0, 0},     {QXINFO, "QX0420", 0, 0}};
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.slot);
    EXPECT_STREQ(kView.composites[s.slot].viewId, s.view);
    EXPECT_EQ(kView.composites[s.slot].openFlags, s.flags);
    EXPECT_EQ(kView.composites[s.slot].systemLink, s.system);
  }
  ASSERT_EQ(kView.securityCount, 2);
  EXPECT_EQ(std::string(kView.security[0].resource), "QXREPORTER");
  EXPECT_EQ(kView.security[0].rights, 0x1Fu);
  // The second resource name is compared with its trailing blank.
  EXPECT_EQ(std::string(kView.security[1].resource), "QXCOMMINQ ");
  EXPECT_EQ(kView.security[1].rights, 0x08u);
}

// The text numbers of application QX that resources/qx.txt defines.
std::set<int> ResourceTexts() {
  // Only lines of the form "<number> = ..." count; other lines are skipped. A missing file yields
  // an empty set, which the test then rejects.
  std::ifstream in(std::string(KLV_SOURCE_DIR) + "/resources/qx.txt");
  std::set<int> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int n = 0;
    std::string eq;
    if (s >> n >> eq && eq == "=") out.insert(n);
  }
  return out;
}

// A null presentation adds nothing; masks come from 'M' records and list texts from 'L' records,
// and any other kind is ignored.
void Collect(const tmpl::EditRecord* p, std::set<int>* masks, std::set<int>* lists) {
  if (p == nullptr) return;
  if (p->kind == 'M') masks->insert(static_cast<int>(p->maskText));
  for (uint16_t i = 0; p->kind == 'L' && i < p->count; ++i) lists->insert(p->texts[i]);
}

TEST(GenView, EveryTextTheDefinitionNamesExists) {
  const std::set<int> texts = ResourceTexts();
  ASSERT_FALSE(texts.empty());
  std::set<int> labels, masks, lists;
  for (int32_t n = 1; n <= kFieldCount; ++n) {
    labels.insert(kView.attrs[n].label);
    Collect(kView.attrs[n].presentation, &masks, &lists);
  }
  // The two FISCPER lists hang on no field's attributes, so they are collected here; they alone
  // bring in 9303 and 9304.
  Collect(&kFiscPer13, &masks, &lists);
  Collect(&kFiscPer14, &masks, &lists);
  // Labels 9004..9124 and 9137; masks 9203..9251; lists within 9252..9304
  // (the adjustment and closing periods 9303 and 9304).
  std::set<int> wantLabels;
  // 9004..9124 is kTextBase + 3 + n for fields 1 to 121, and PROCESSCMD takes 9137 instead of
  // 9125.
  for (int t = 9004; t <= 9124; ++t) wantLabels.insert(t);
  wantLabels.insert(9137);
  EXPECT_EQ(labels, wantLabels);
  // 49 distinct masks whose lowest is 9203 and highest is 9251 must use every number in that
  // range.
  EXPECT_EQ(masks.size(), 49u);
  EXPECT_EQ(*masks.begin(), 9203);
  EXPECT_EQ(*masks.rbegin(), 9251);
  EXPECT_EQ(*lists.begin(), 9252);
  EXPECT_EQ(*lists.rbegin(), 9304);
  for (const std::set<int>* group : {&labels, &masks, &lists})
    for (int t : *group) EXPECT_EQ(texts.count(t), 1u) << "text " << t;
  // 9000 and 9001 must exist in the resources although no field names them.
  for (int t : {kTextBase, kTextBase + 1}) EXPECT_EQ(texts.count(t), 1u) << t;
}

}  // namespace
}  // namespace qxgen

namespace qxgen {
namespace {

TEST(GenTrace, LongLinesAreCutAndFailuresNamed) {
  host::traceCapture(8);
  // The 2500-character text is cut to 1997 characters, returning 1999. The warning and the
  // negative status are returned untraced, so only two lines are captured.
  EXPECT_EQ(TracePrintf("%s", std::string(2500, 'x').c_str()), 1999);
  EXPECT_EQ(TraceFailed(host::VIEW_WARNING, "qxgen", 7, "warned (v)"), host::VIEW_WARNING);
  EXPECT_EQ(TraceFailed(-20, "qxgen", 8, "informed (v)"), -20);
  EXPECT_EQ(GEN_TRACED("qxgen1", host::Status{1140}), 1140);
  const std::vector<std::string> lines = host::traceCaptured();
  host::traceCapture(0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(kTraceMaxChars, 'x'));
  // rfind at position 0 tests for a prefix, because the traced line number follows the macro's
  // position in this file.
  EXPECT_EQ(lines[1].rfind("ERRNUM #1140 IN 'qxgen1' LINE #", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("EXECUTING 'host::Status{1140}'"), std::string::npos) << lines[1];
}

// GEN_TRACED_AS names the call by the text it is given.
TEST(GenTrace, AGivenCallTextIsTraced) {
  host::traceCapture(4);
  // The given text, not the expression host::Status{119}, must appear in the trace.
  EXPECT_EQ(
      GEN_TRACED_AS(kTraceSteps, "viewExtendedRead (CSSEQN->rvh, CSSEQN->view)", host::Status{119}),
      119);
  const std::vector<std::string> lines = host::traceCaptured();
  host::traceCapture(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERRNUM #119 IN 'qxgen4' LINE #", 0), 0u) << lines[0];
  // Taking the substring from " EXECUTING " checks that the line ends exactly with the quoted call
  // text.
  EXPECT_EQ(lines[0].substr(lines[0].find(" EXECUTING ")),
            " EXECUTING 'viewExtendedRead (CSSEQN->rvh, CSSEQN->view)'");
}

// The template's failed steps are traced by the view that traces (QX0900)
// and only for an error; a view without the trace flag traces none.
TEST(GenTrace, TemplateStepsTraceInTheTracingViewOnly) {
  // The two instances differ only in whether their descriptor carries kViewTrace.
  tmpl::ViewDescriptor quiet = kView;
  quiet.flags &= ~tmpl::kViewTrace;
  tmpl::ViewInstance traced{}, other{};
  traced.desc = &kView;
  other.desc = &quiet;
  host::traceCapture(8);
  // Of these four calls only the 1140 error under the tracing view leaves a line, and it is traced
  // under the source 'qxgen'.
  EXPECT_EQ(TMPL_TRACED(&traced, "Step (lpv)", host::Status{1140}), 1140);
  EXPECT_EQ(TMPL_TRACED(&traced, "Warned (lpv)", host::Status{host::VIEW_WARNING}),
            host::VIEW_WARNING);
  EXPECT_EQ(TMPL_TRACED(&traced, "Informed (lpv)", host::Status{-20}), -20);
  EXPECT_EQ(TMPL_TRACED(&other, "Quiet (lpv)", host::Status{1140}), 1140);
  const std::vector<std::string> lines = host::traceCaptured();
  host::traceCapture(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERRNUM #1140 IN 'qxgen' LINE #", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].find(" EXECUTING ")), " EXECUTING 'Step (lpv)'");
}

}  // namespace
}  // namespace qxgen
