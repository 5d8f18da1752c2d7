// Page headers and column headings (headers/headers.h).
//
// GenerateHeaders writes a section's page header (one QXHEAD row: margins
// in twips, the ten title texts with their variables expanded, the
// switches and the formatting of the title and heading lines) and its five
// column-heading rows (QXHDR1..QXHDR5: the formatting of heading line n and
// every column's heading text on that line), then labels the company's
// cube rows of the section with the headings. A section that has its
// header already (the next company of a consolidation) only gets the cube
// labels of the new company.
//
// What the rows are made from is read by headers/heading_texts.h; the SQL is
// work/header_store.h's.
//
// Map: the page header row; the heading rows and cube labels; the steps.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design/column_codes.h"
#include "design/column_messages.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "headers/heading_texts.h"
#include "headers/text_vars.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/session.h"
#include "host/text.h"
#include "template/messages.h"
#include "template/viewcalls.h"
#include "work/header_store.h"

namespace qxgen {
namespace {

using qxdesign::DesignView;
using work::BoundValue;
using work::ColumnKind;
using work::WorkColumn;
using work::WorkTable;
using work::WorkTableId;

constexpr size_t kLabelWidth = 35;  // LABELn of QXCUBE

// --- the page header row --------------------------------------------------------------

// A margin (3 decimals, in the options' unit) in twips: times 1440 for
// inches (units 1), else times 566.929 for centimetres. A margin that does
// not come out as a 32-bit number posts its message and counts as 0.
int32_t MarginTwips(tmpl::ViewInstance* v, const unsigned char* margin, int32_t units) {
  if (margin == nullptr) return 0;
  unsigned char factor[10], twips[10];
  host::decFromText(factor, 10, 3, units == 1 ? "1440.000" : "566.929");
  int64_t whole = 0;
  if (host::decMul(twips, 10, 0, margin, 10, 3, factor, 10, 3) == host::VIEW_OK &&
      host::decToInt64(twips, 10, 0, &whole) == host::VIEW_OK && whole >= INT32_MIN &&
      whole <= INT32_MAX)
    return static_cast<int32_t>(whole);
  host::msgPostText(v->hpib, tmpl::kSeverityError,
                    "Internal Error. BCD value can not be converted to Long value.");
  return 0;
}

std::vector<unsigned char> BytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::vector<unsigned char>(b, b + n);
}
std::vector<unsigned char> Int16Bytes(int32_t x) {
  const auto y = static_cast<int16_t>(x);
  return BytesOf(&y, sizeof y);
}
std::vector<unsigned char> Int32Bytes(int32_t x) { return BytesOf(&x, sizeof x); }
std::vector<unsigned char> IntBytes(const WorkColumn& c, int32_t x) {
  return c.kind == ColumnKind::kInt16 ? Int16Bytes(x) : Int32Bytes(x);
}

// The QXHEAD row of the section: run, section, margins, the expanded
// titles, the request's switches, and every column named like a field of
// the report specification copied from it (rounding, switches, the
// title-line and heading-line formatting). The page width and column
// positions are left to the column layout.
host::Status InsertHeader(tmpl::ViewInstance* v, work::WorkDb& db, const RunDefinitions& run,
                          const WorkTable& t, const CompanyRun& c,
                          const std::array<std::string, kTitleTexts>& texts) {
  const DefinitionRecord& rept = run.rept;
  std::vector<BoundValue> values;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const WorkColumn& col = t.columns[i];
    const std::string& n = col.name;
    if (n == "SEQNO") {
      values.push_back({i, BytesOf(RunSeqNo(v), 10)});
    } else if (n == "SECTNO") {
      values.push_back({i, IntBytes(col, c.sectNo)});
    } else if (n == "MGNLEFT" || n == "MGNRIGHT" || n == "MGNTOP" || n == "MGNBOTTOM") {
      values.push_back({i, IntBytes(col, MarginTwips(v, RecBytes(rept, DesignView::kRept, n, 10),
                                                     run.pageUnits))});
    } else if (n.size() > 4 && n.compare(0, 4, "TEXT") == 0 && col.kind == ColumnKind::kText) {
      const int k = std::atoi(n.c_str() + 4);
      if (k < 1 || k > kTitleTexts) continue;
      const std::string text = fitField(texts[static_cast<size_t>(k - 1)], kHeaderTextWidth);
      values.push_back({i, BytesOf(text.data(), text.size())});
    } else if (n == "SWRPTOPTNS") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwRptOptns))});
    } else if (n == "SWAUDTINFO") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwAudtInfo))});
    } else if (n == "SWPAGENOS") {
      values.push_back({i, IntBytes(col, tmpl::RecordInt16(v, kSwPageNos))});
    } else if (const unsigned char* b = RecBytes(rept, DesignView::kRept, n, col.size)) {
      values.push_back({i, BytesOf(b, col.size)});
    }
  }
  return GEN_TRACED(kTraceSteps, work::InsertValues(db, t, values));
}

// --- the heading rows and cube labels ---------------------------------------------------

// The QXHDRn row of heading line n: the line's formatting from the column
// set header (every column before the column texts named like its field
// for line n: SUPRESS -> SUPRESSn ... SPANLIKE -> SPANLIKEn) and each
// column's expanded heading on that line; `colh` is the run's column set
// header.
host::Status InsertHeadingRow(tmpl::ViewInstance* v, work::WorkDb& db, const DefinitionRecord& colh,
                              const WorkTable& t, int n, const CompanyRun& c,
                              const std::vector<HeadingColumn>& cols) {
  std::vector<BoundValue> values;
  const std::string line = std::to_string(n);
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const WorkColumn& col = t.columns[i];
    if (col.name == "SEQNO") {
      values.push_back({i, BytesOf(RunSeqNo(v), 10)});
      continue;
    }
    if (col.name == "SECTNO") {
      values.push_back({i, IntBytes(col, c.sectNo)});
      continue;
    }
    if (const unsigned char* b = RecBytes(colh, DesignView::kColh, col.name + line, col.size))
      values.push_back({i, BytesOf(b, col.size)});
    if (col.name == "SPANLIKE") break;  // the per-column families follow
  }
  for (const HeadingColumn& h : cols) {
    const int k = t.Find("COL" + qxdesign::ColumnName(h.number));
    if (k < 0) continue;
    const std::string& text = h.text[static_cast<size_t>(n - 1)];
    values.push_back({static_cast<size_t>(k), BytesOf(text.data(), text.size())});
  }
  // The texts go in at their full 120 characters, wider than the column's
  // 35: the column layout compares the first 35 of neighbouring headings
  // and the transfer cuts them to the view's width.
  return GEN_TRACED(kTraceSteps, work::InsertValues(db, t, values));
}

// Labels the company's cube rows of the section (the one place the cube's
// labels are written): for heading line n, a column whose expanded heading
// is not blank labels LABELn of its own cube rows and of those of every
// column up to the one its HDRTOn names (none when that lies before it),
// in column order, so that a later heading takes its own columns back. The
// headings come from the column set, not from the heading rows, so that a
// heading the column layout merged into its neighbour's cell (SPANLIKE)
// still labels its column. A label is the heading's first 35 characters.
host::Status WriteLabels(tmpl::ViewInstance* v, work::WorkDb& db, const CompanyRun& c,
                         const std::vector<HeadingColumn>& cols) {
  const unsigned char* seqno = RunSeqNo(v);
  const std::string org = Padded(c.id.orgId, 6);
  work::CubeLabelWriter labels(db);
  host::RunningStatus s;
  for (const HeadingColumn& h : cols) {
    for (int n = 0; n < kHeadingLines; ++n) {
      const std::string text = fitField(h.text[static_cast<size_t>(n)], kLabelWidth);
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      const int last = std::min(h.spanTo[static_cast<size_t>(n)], qxdesign::kMaxColumns);
      for (int i = h.number; i <= last; ++i)
        if (!s.Ok(labels.Write(n + 1, text, seqno, c.sectNo, qxdesign::ColumnCode(i), org)))
          return s;
    }
  }
  return s;
}

}  // namespace

// --- the steps ------------------------------------------------------------------------------

host::Status LabelCubeRows(GenRun& run, CompanyRun& c) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  // Dates follow the user's locale, through a locale object of this call.
  const TextLocale locale("");
  Headings hd;
  host::RunningStatus s;
  if (!s.Ok(PrepareHeadings(run, c, locale, &hd))) return s;
  return s.Merge(WriteLabels(v, db, c, hd.cols));
}

namespace {

// The title texts' context of company `c`'s section: its company block
// (the group's name in a consolidation over a company group), its
// calendar and report period, the request's ranges and choices, the
// page's segment values and the definitions' codes and descriptions.
host::Status TitleContext(tmpl::ViewInstance* v, const RunDefinitions& run, const CompanyRun& c,
                          const Headings& hd, HeaderContext* ctx) {
  // The session company's profile outlives the run: the instance's state.
  const GeneratorState* gs = State(v);
  const HeaderChoice& choice = hd.choice;
  std::string groupName;
  host::RunningStatus s;
  if (!s.Ok(GroupName(v, choice, &groupName)) || !s.Ok(SegmentValueDescs(v, &ctx->curSegValue)))
    return s;
  ctx->company =
      headerCompany(choice, CompanyBlock(c.profile), CompanyBlock(gs->company), groupName);
  ctx->calendar = hd.calendar;
  ctx->fiscalYear = hd.year;
  ctx->fiscalPeriod = c.fiscPeriod;
  ctx->sessionDate = host::sessionDate(v->hpib);
  ctx->systemDate = host::dateToday();
  ctx->systemTime = host::timeNow();
  ctx->reportType = tmpl::RecordInt16(v, kRptType);
  ctx->swConsol = choice.swConsol;
  ctx->sortBy = choice.sortBy;
  ctx->sortBySeg = RequestText(v, kSortBySeg, 6);
  ctx->acctFrom = RequestText(v, kAcctFrom, 45);
  ctx->acctTo = RequestText(v, kAcctTo, 45);
  ctx->groupFrom = RequestText(v, kGroupFrom, 12);
  ctx->groupTo = RequestText(v, kGroupTo, 12);
  for (int n = 1; n <= kSegments; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    ctx->segDesc[i] = RequestText(v, SegDesc(n), 60);
    ctx->segFrom[i] = RequestText(v, SegFrom(n), 15);
    ctx->segTo[i] = RequestText(v, SegTo(n), 15);
  }
  ctx->reportCode = RequestText(v, kReptDefId, 12);
  ctx->reportDesc = run.rept.Empty() ? RequestText(v, kReptDefIdD, 250)
                                     : RecText(run.rept, DesignView::kRept, "DESC");
  ctx->rowSetId =
      run.rowh.Empty() ? run.rowSetId : RecText(run.rowh, DesignView::kRowh, "ROWSETID");
  ctx->rowDesc = run.rowh.Empty() ? run.rowSetDesc : RecText(run.rowh, DesignView::kRowh, "DESC");
  // Without a column set header the report's set and no description.
  ctx->colSetId =
      run.colh.Empty() ? run.ReportColSetId() : RecText(run.colh, DesignView::kColh, "COLSETID");
  ctx->colDesc = run.colh.Empty() ? std::string() : RecText(run.colh, DesignView::kColh, "DESC");
  ctx->dataSetId =
      run.data.Empty() ? run.dataSetId : RecText(run.data, DesignView::kData, "DATASETID");
  ctx->dataDesc = run.data.Empty() ? run.dataSetDesc : RecText(run.data, DesignView::kData, "DESC");
  ctx->rounding = hd.rounding;
  ctx->rateType = RequestText(v, kRateType, 2);
  std::memcpy(ctx->rateExch.data(), tmpl::FieldData(v, kRateExch, v->images), ctx->rateExch.size());
  int32_t rateDate = 0;
  if (host::dateUnpack(tmpl::FieldData(v, kRateDate, v->images), &rateDate) != host::VIEW_OK)
    rateDate = 0;
  ctx->rateDate = rateDate;
  return s;
}

}  // namespace

host::Status GenerateHeaders(GenRun& gen, CompanyRun& c) {
  tmpl::ViewInstance* v = gen.v;
  work::WorkDb& db = gen.db;
  assert(v != nullptr && db.IsOpen());
  const RunDefinitions& run = gen.defs;
  const work::WorkCatalogue* cat = &gen.cat;
  host::RunningStatus s;

  // Dates follow the user's locale, through a locale object of this call.
  const TextLocale locale("");
  Headings hd;
  bool exists = false;
  if (!s.Ok(PrepareHeadings(gen, c, locale, &hd)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, work::HeaderRowExists(db, RunSeqNo(v), c.sectNo, &exists))))
    return s;
  const std::vector<HeadingColumn>& cols = hd.cols;
  if (exists) return s.Merge(WriteLabels(v, db, c, cols));

  host::meterSetText(gen.meter, "Generate Headers...");
  if (host::meterCancelled(gen.meter)) return CancelledByUser(v);

  // The title texts.
  HeaderContext ctx;
  ctx.locale = &locale;
  if (!s.Ok(TitleContext(v, run, c, hd, &ctx))) return s;
  std::array<std::string, kTitleTexts> texts;
  for (int k = 1; k <= kTitleTexts; ++k)
    texts[static_cast<size_t>(k - 1)] = expandHeader(
        RecPadded(run.rept, DesignView::kRept, "TEXT" + std::to_string(k), kHeaderTextWidth), ctx);

  if (!s.Ok(InsertHeader(v, db, run, (*cat)[WorkTableId::kHead], c, texts))) return s;
  for (int n = 1; n <= kHeadingLines; ++n) {
    const auto t = static_cast<WorkTableId>(static_cast<int>(WorkTableId::kHdr1) + n - 1);
    if (!s.Ok(InsertHeadingRow(v, db, run.colh, (*cat)[t], n, c, cols))) return s;
  }
  return s.Merge(WriteLabels(v, db, c, cols));
}

}  // namespace qxgen
