// What the column layout and the cube share (gen_layout.cc,
// layout_cube.cc): messages and measures, the definition records' fields
// they read, the columns of a set as QXCOLD holds them, the page and the
// description column.
//
// Internal to the layout steps; the run reaches them through gen_steps.h.
//
// Map: measures; the definition records' fields; the columns of a set;
// the page and the description column.
#ifndef QXGEN_LAYOUT_COLUMNS_H
#define QXGEN_LAYOUT_COLUMNS_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/column_codes.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/paper.h"
#include "text_vars.h"
#include "work/columns.h"
#include "work/set_store.h"

namespace qxgen::layout {

using work::WorkTableId;

inline constexpr int kSeverityError = 3;
inline constexpr int kHeadingLines = 5;
inline constexpr size_t kHeadingWidth = 35;     // QXHDRn COLx and QXCUBE LABELn
inline constexpr int kNoBorderBackground = 17;  // BDRBGCOLn: the cell has no background
inline constexpr int kColumns = qxdesign::kMaxColumns;

inline constexpr char kMsgNotLong[] =
    "Internal Error. BCD value can not be converted to Long value.";
inline constexpr char kMsgBadColumnId[] =
    "Invalid Input. Column set %s has a column \"%s\" whose ID is not a column code (A to CU).";
inline constexpr char kMsgBadSpan[] =
    "Invalid Input. Column %s of column set %s spans heading line %d to \"%s\", which is not a "
    "column code (A to CU).";
inline constexpr char kMsgBadPaper[] =
    "Invalid Input. Report specification %s asks for paper size %d in orientation %d, which is "
    "not a paper the report can be laid out on.";
inline constexpr char kMsgNoHeader[] =
    "The page header of section %d of this run is missing: its columns cannot be positioned.";
inline constexpr char kMsgNoHeadings[] =
    "The column headings (QXHDR%d) of section %d of this run are missing: its columns cannot be "
    "positioned.";

// Posts `text` at severity 3.
inline void PostError(tmpl::ViewInstance* v, const std::string& text) {
  host::msgPostText(v->hpib, kSeverityError, text);
}

template <typename... Args>
inline std::string Format(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The run number (10 packed bytes) of the request.
inline const unsigned char* RunNumber(tmpl::ViewInstance* v) {
  return tmpl::FieldData(v, kSeqNo, v->images);
}

// --- measures ------------------------------------------------------------------

// A length in thousandths of a twip.
using Milli = int64_t;
inline constexpr Milli kTwip = 1000;

// a / b rounded half away from zero (b > 0), as the host's packed division
// rounds to three decimals.
inline Milli DivRound(Milli a, Milli b) {
  Milli q = a / b;
  const Milli r = a % b;
  if (2 * (r < 0 ? -r : r) >= b) q += a < 0 ? -1 : 1;
  return q;
}

// The largest measure taken, in either direction: one that fits 32 bits
// as whole twips. Sums of a few hundred such measures stay far inside 64
// bits.
inline constexpr Milli kMaxMeasure = Milli{INT32_MAX} * kTwip;

// MoneyToLong: a measure as whole twips (rounded half away from zero). A
// value outside 32 bits posts kMsgNotLong and answers VIEW_REFUSED.
inline host::Status ToLong(tmpl::ViewInstance* v, Milli m, int32_t* out) {
  const Milli whole = DivRound(m, kTwip);
  if (whole < INT32_MIN || whole > INT32_MAX) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = static_cast<int32_t>(whole);
  return host::VIEW_OK;
}

// ConvertToTwips: a packed measure (10 bytes, 3 decimals) in the options'
// unit, in thousandths of a twip: times 1440.000 when `units` is 1
// (inches), else times 566.929 (centimetres), by the host's packed
// multiplication. Missing bytes (a definition without the field) are 0. A
// value that is no packed number, or whose twips do not fit 32 bits,
// posts kMsgNotLong and answers VIEW_REFUSED.
inline host::Status ToTwips(tmpl::ViewInstance* v, const std::vector<unsigned char>* packed,
                            int32_t units, Milli* out) {
  *out = 0;
  if (packed == nullptr || packed->size() != work::kPackedBytes) return host::VIEW_OK;
  unsigned char factor[10] = {}, twips[10] = {};
  Milli m = 0;
  host::Status s = host::decFromScaled(factor, 10, units == 1 ? 1440000 : 566929);
  if (s == host::VIEW_OK) s = host::decMul(twips, 10, 3, packed->data(), 10, 3, factor, 10, 3);
  if (s == host::VIEW_OK) s = host::decToScaled64(twips, 10, &m);
  if (s != host::VIEW_OK || m > kMaxMeasure || m < -kMaxMeasure) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = m;
  return host::VIEW_OK;
}

// --- the definition records' fields ---------------------------------------------

// The number of the view field called `name` of a design view.
inline int32_t FieldNumber(qxdesign::DesignView view, std::string_view name) {
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  for (size_t i = 0; i < f.fields.size(); ++i)
    if (f.fields[i].name == name) return static_cast<int32_t>(i + 1);
  return 0;
}

// Fields of the report specification (QX0190) read here.
struct ReptFields {
  int32_t reptId, colSetId, pageSize, orientation, udHoriz, swMargins, mgnLeft, mgnRight, swCube;
};
inline const ReptFields& Rept() {
  static const ReptFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kRept, name);
    };
    return ReptFields{n("REPTDEFID"), n("COLSETID"), n("PAGESIZE"), n("ORIENTATN"), n("UDHORIZ"),
                      n("SWMARGINS"), n("MGNLEFT"),  n("MGNRIGHT"), n("SWCUBE")};
  }();
  return f;
}

// Fields of the column set header (QX0120): the description column.
struct ColhFields {
  int32_t colWCtrl, colWidth, swXPos, colXPos;
};
inline const ColhFields& Colh() {
  static const ColhFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kColh, name);
    };
    return ColhFields{n("COLWCTRL"), n("COLWIDTH"), n("SWXPOS"), n("COLXPOS")};
  }();
  return f;
}

// --- the columns of a set ----------------------------------------------------------

// What the layout and the cube take from a column's QXCOLD row.
struct SetColumn {
  std::string setId;  // COLSETID, trimmed
  std::string code;   // COLID as stored (3)
  int number = 0;     // 1..99
  int function = 0, fieldName = 0, fieldHash = 0, printCtrl = 0;
  int colWCtrl = 0, swXPos = 0;
  std::vector<unsigned char> width, extra, xpos;  // packed, page units
  std::array<int, kHeadingLines> spanTo{};        // HDRTOn's number, 0 when blank
  std::array<int, kHeadingLines> bgIndex{}, bgRed{}, bgGreen{}, bgBlue{};
};

// The columns read here, fixed at compile time (work/columns.h).
consteval int Cold(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kCold>(name));
}
consteval int Rowd(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kRowd>(name));
}
consteval int Line(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kLine>(name));
}
consteval int Cube(std::string_view name) {
  return static_cast<int>(work::Col<WorkTableId::kCube>(name));
}

// A packed column of a row.
inline std::vector<unsigned char> PackedAt(const work::RowBuffer& row, int col) {
  const unsigned char* p = row.at(static_cast<size_t>(col));
  return std::vector<unsigned char>(p, p + work::kPackedBytes);
}

// The columns with FUNCTION above 0 of set `setId` (every set in the table
// when empty), in COLSETID, COLID order, their codes checked.
inline host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db,
                                const work::WorkCatalogue& cat, const std::string& setId,
                                std::vector<SetColumn>* out) {
  out->clear();
  constexpr WorkTableId kT = WorkTableId::kCold;
  constexpr work::ColumnFamily hdrTo = work::Numbered<kT>("HDRTO", kHeadingLines),
                               bgCol = work::Numbered<kT>("BDRBGCOL", kHeadingLines),
                               bgRed = work::Numbered<kT>("BDRBGRED", kHeadingLines),
                               bgGrn = work::Numbered<kT>("BDRBGGRN", kHeadingLines),
                               bgBlu = work::Numbered<kT>("BDRBGBLU", kHeadingLines);
  const std::string key = setId.empty() ? std::string() : fitField(setId, 12);
  return work::ForEachPrintableColumn(db, cat[kT], key, [&](const work::RowBuffer& row) {
    SetColumn c;
    c.setId = row.Text(Cold("COLSETID"));
    c.code = row.Full(Cold("COLID"));
    c.number = qxdesign::ColumnNumber(c.code);
    if (c.number < 1) {
      PostError(v, Format(kMsgBadColumnId, c.setId.c_str(), Trimmed(c.code.data(), 3).c_str()));
      return host::Status{host::VIEW_CHECK_FAILED};
    }
    c.function = row.Int(Cold("FUNCTION"));
    c.fieldName = row.Int(Cold("FIELDNAME"));
    c.fieldHash = row.Int(Cold("FIELDHASH"));
    c.printCtrl = row.Int(Cold("PRINTCTRL"));
    c.colWCtrl = row.Int(Cold("COLWCTRL"));
    c.swXPos = row.Int(Cold("SWXPOS"));
    c.width = PackedAt(row, Cold("COLWIDTH"));
    c.extra = PackedAt(row, Cold("COLEXTSPAC"));
    c.xpos = PackedAt(row, Cold("COLXPOS"));
    for (int n = 1; n <= kHeadingLines; ++n) {
      const size_t i = static_cast<size_t>(n - 1);
      const std::string to = row.Full(hdrTo.At(n));
      c.spanTo[i] = qxdesign::ColumnNumber(to);
      if (c.spanTo[i] == qxdesign::kNotAColumn) {
        PostError(v, Format(kMsgBadSpan, Trimmed(c.code.data(), 3).c_str(), c.setId.c_str(), n,
                            Trimmed(to.data(), 3).c_str()));
        return host::Status{host::VIEW_CHECK_FAILED};
      }
      c.bgIndex[i] = row.Int(bgCol.At(n));
      c.bgRed[i] = row.Int(bgRed.At(n));
      c.bgGreen[i] = row.Int(bgGrn.At(n));
      c.bgBlue[i] = row.Int(bgBlu.At(n));
    }
    out->push_back(std::move(c));
    return host::Status{host::VIEW_OK};
  });
}

// The report's column set: the specification's COLSETID, else the one the
// run loaded first (trimmed).
inline std::string ReportColumnSet(tmpl::ViewInstance* v) {
  const GeneratorState* st = State(v);
  const std::string id = st->run.rept.Text(Rept().colSetId);
  return id.empty() ? st->run.colSetId : id;
}

// The sets QXCOLD holds (trimmed, in order).
inline host::Status SetsInTable(work::WorkDb& db, std::vector<std::string>* out) {
  out->clear();
  return work::ForEachColumnSetId(db, [&](std::string_view id) {
    out->push_back(Trimmed(id.data(), id.size()));
    return host::Status{host::VIEW_OK};
  });
}

// The set whose columns a section shows: the report's when QXCOLD holds
// the sets of column-set switches beside it; "" (the one set there) when
// it holds one set only.
inline host::Status SectionSet(tmpl::ViewInstance* v, work::WorkDb& db, std::string* setId,
                               std::vector<std::string>* sets) {
  const host::Status s = SetsInTable(db, sets);
  if (s != host::VIEW_OK) return s;
  *setId = sets->size() > 1 ? ReportColumnSet(v) : std::string();
  return host::VIEW_OK;
}

// --- the page and the description column ---------------------------------------------

// GetPageSize: the width the columns share, in thousandths of a twip: the
// paper's width (host/paper.h) or the specification's own (UDHORIZ) for a
// user-defined paper, less the side margins (MGNLEFT and MGNRIGHT when
// SWMARGINS is on, else an inch and a half), less 345 and 75 twips the
// report keeps free at the sides.
inline host::Status PageWidth(tmpl::ViewInstance* v, Milli* out) {
  const GeneratorState* st = State(v);
  const DefinitionRecord& r = st->run.rept;
  const int32_t units = st->run.pageUnits;
  const int paper = r.Int(Rept().pageSize);
  const int orientation = r.Int(Rept().orientation);
  Milli width = 0;
  host::Status s = host::VIEW_OK;
  if (paper == host::kPaperUser) {
    s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().udHoriz), units, &width));
    if (host::isError(s)) return s;
  } else {
    host::PaperSize p{};
    if (!host::paperSize(paper, orientation, &p)) {
      PostError(v, Format(kMsgBadPaper, r.Text(Rept().reptId).c_str(), paper, orientation));
      return host::VIEW_CHECK_FAILED;
    }
    width = p.widthMilli;
  }
  if (r.Int(Rept().swMargins) != 0) {
    Milli left = 0, right = 0;
    s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnLeft), units, &left));
    if (!host::isError(s))
      s = GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnRight), units, &right));
    if (host::isError(s)) return s;
    width -= left + right;
  } else {
    width -= host::kDefaultSideMarginsTwips * kTwip;
  }
  *out = width - 345 * kTwip - 75 * kTwip;
  return s;
}

// GetDescColSize: the description column's width (COLWIDTH when COLWCTRL
// is on, else three inches) and position (COLXPOS when SWXPOS is on, else
// 0) from the column set header.
struct DescColumn {
  Milli width = 3 * 1440 * kTwip;
  Milli xpos = 0;
  bool fixedWidth = false, fixedPos = false;
};
inline host::Status DescriptionColumn(tmpl::ViewInstance* v, DescColumn* out) {
  const GeneratorState* st = State(v);
  const DefinitionRecord& h = st->run.colh;
  *out = DescColumn{};
  out->fixedWidth = h.Int(Colh().colWCtrl) != 0;
  out->fixedPos = h.Int(Colh().swXPos) != 0;
  host::Status s = host::VIEW_OK;
  if (out->fixedWidth) s = ToTwips(v, h.Raw(Colh().colWidth), st->run.pageUnits, &out->width);
  if (!host::isError(s) && out->fixedPos)
    s = ToTwips(v, h.Raw(Colh().colXPos), st->run.pageUnits, &out->xpos);
  return GEN_TRACED("qxgen4", s);
}

}  // namespace qxgen::layout

#endif  // QXGEN_LAYOUT_COLUMNS_H
