// What the column layout and the cube share (layout/layout.cc,
// layout/cube.cc): messages and measures, the definition records' fields
// they read, the columns of a set as QXCOLD holds them, the page and the
// description column.
//
// Private to the layout room: the run reaches it through its face,
// layout/layout.h.
//
// Map: measures; the definition records' fields; the columns of a set;
// the page and the description column.
#ifndef QXGEN_LAYOUT_SET_COLUMNS_H
#define QXGEN_LAYOUT_SET_COLUMNS_H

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
#include "design/column_measure.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "headers/headers.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/paper.h"
#include "template/messages.h"
#include "work/columns.h"
#include "work/set_store.h"

namespace qxgen::layout {

using work::WorkTableId;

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
inline constexpr char kMsgNoRoom[] = "Invalid Input. Report specification %s: %s";
inline constexpr char kMsgNoHeader[] =
    "The page header of section %d of this run is missing: its columns cannot be positioned.";
inline constexpr char kMsgNoHeadings[] =
    "The column headings (QXHDR%d) of section %d of this run are missing: its columns cannot be "
    "positioned.";

// Posts `text` at severity 3.
inline void PostError(tmpl::ViewInstance* v, const std::string& text) {
  host::msgPostText(v->hpib, tmpl::kSeverityError, text);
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
host::Status ToLong(tmpl::ViewInstance* v, Milli m, int32_t* out);

// ConvertToTwips: a packed measure (10 bytes, 3 decimals) in the options'
// unit, in thousandths of a twip: times 1440.000 when `units` is 1
// (inches), else times 566.929 (centimetres), by the host's packed
// multiplication. Missing bytes (a definition without the field) are 0. A
// value that is no packed number, or whose twips do not fit 32 bits,
// posts kMsgNotLong and answers VIEW_REFUSED.
host::Status ToTwips(tmpl::ViewInstance* v, const std::vector<unsigned char>* packed, int32_t units,
                     Milli* out);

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
  int32_t reptId, colSetId, pageSize, orientation, udHoriz, udVert, swMargins, mgnLeft, mgnRight,
      mgnTop, mgnBottom, swCube;
};
const ReptFields& Rept();

// Fields of the column set header (QX0120): the description column.
struct ColhFields {
  int32_t colSetId, colWCtrl, colWidth, swXPos, colXPos;
};
const ColhFields& Colh();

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

// A measure (10 packed bytes, 3 decimals) of the column set, by the rule
// the column set views refuse it with when typed (design/column_measure.h):
// one no number, below 0 or past the bound posts the rule's line naming
// `where`, `field`, the value and the bound, and answers
// VIEW_CHECK_FAILED; missing bytes pass.
host::Status CheckMeasure(tmpl::ViewInstance* v, const std::string& where, const char* field,
                          const std::vector<unsigned char>* packed);
// COLWIDTH, COLEXTSPAC and COLXPOS of column `c`, in that order, each by
// CheckMeasure with the column's set and code.
host::Status CheckMeasures(tmpl::ViewInstance* v, const SetColumn& c);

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
host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                         const std::string& setId, std::vector<SetColumn>* out);

// The sets QXCOLD holds (trimmed, in order).
host::Status SetsInTable(work::WorkDb& db, std::vector<std::string>* out);

// The set whose columns a section shows: the report's (the run's
// definitions) when QXCOLD holds the sets of column-set switches beside
// it; "" (the one set there) when it holds one set only.
inline host::Status SectionSet(const GenRun& run, std::string* setId,
                               std::vector<std::string>* sets) {
  host::RunningStatus s;
  if (!s.Ok(SetsInTable(run.db, sets))) return s;
  *setId = sets->size() > 1 ? run.defs.ReportColSetId() : std::string();
  return s;
}

// --- the page and the description column ---------------------------------------------

// The page of the report specification has room (host/paper.h
// pageSetupFault, in the options' unit): a margin below 0 or a paper
// without room between its margins, stored behind the view's back, posts
// kMsgNoRoom naming the specification and the fields and answers
// VIEW_CHECK_FAILED, where the run laid out no amount column.
host::Status CheckPage(const GenRun& run);

// GetPageSize: the width the columns share, in thousandths of a twip: the
// paper's width (host/paper.h) or the specification's own (UDHORIZ) for a
// user-defined paper, less the side margins (MGNLEFT and MGNRIGHT when
// SWMARGINS is on, else an inch and a half), less 345 and 75 twips the
// report keeps free at the sides.
host::Status PageWidth(const GenRun& run, Milli* out);

// GetDescColSize: the description column's width (COLWIDTH when COLWCTRL
// is on, else three inches) and position (COLXPOS when SWXPOS is on, else
// 0) from the column set header. A measure that is taken is held to
// CheckMeasure first.
struct DescColumn {
  Milli width = 3 * 1440 * kTwip;
  Milli xpos = 0;
  bool fixedWidth = false, fixedPos = false;
};
host::Status DescriptionColumn(const GenRun& run, DescColumn* out);

}  // namespace qxgen::layout

#endif  // QXGEN_LAYOUT_SET_COLUMNS_H
