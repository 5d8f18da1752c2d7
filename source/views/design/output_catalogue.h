// The column catalogue of a generated run's output tables.
//
// A generation run leaves its report in seven tables, each behind an
// output view: the report lines (QXLINE), the page headers (QXHEAD and
// QXHEAD2), the group totals (QXTTLS), the column headings of heading line
// n (QXHDR1..QXHDR5, all alike), the cube of every run (QXCUBE) and the
// last cube of each report specification (QXINFO). The generator's work
// tables have the same columns in the same order, and the transfer puts
// work column n as view field n, so the columns are defined once, here, as
// compact family definitions expanded at compile time:
//
//   Letters(p)      p + column letters A..Z, AA..AZ, BA..BZ, CA..CU (99)
//   b.Family(p)     p + decimal number (TEXT1..TEXT10, LABEL1..LABEL5)
//   TwoDigit(p, s)  p + two-digit number + s (SEGVAL01..SEGVAL10,
//                   SEGVAL01D..SEGVAL10D)
//   LineFormat      the design views' line formatting families, family-
//                   major, numbered 1..10 (the page-header lines of QXHEAD2)
//   CellGroup(p)    one cell format group (cell_format.h) and its tail
//
// Every stored table holds its key fields first, then the audit stamp,
// then the rest without gaps; the view fields are the stored fields
// without the audit stamp, numbered from 1 (QX0401: QXHEAD's, then
// QXHEAD2's without its key). The builders below are constexpr so that the
// views' field tables are constants; output_catalogue.cc instantiates them
// once more for the callers that need the columns at run time.
//
// Presentations follow one rule: the values come from other records and
// must be stored exactly as the generator writes them (its field block is
// put with the verify flag set). Lists are declared on the page-header
// fields only, each the very list of the report specification's field the
// value is copied from; the report lines, totals, headings and cubes carry
// none (their sources' values pass unchanged). The edit masks
// of the key and code fields of the cube views are free-form (their mask
// texts are blank), because account numbers, group codes and report IDs
// may hold any characters, blanks and quotes included.
//
// Map: sizes and counts; presentations; family helpers; the table builders
// (one per table); the run-time catalogue.
#ifndef DESIGN_OUTPUT_CATALOGUE_H
#define DESIGN_OUTPUT_CATALOGUE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "cell_format.h"
#include "design/column_codes.h"
#include "design/field_table.h"
#include "design/heading_format.h"
#include "design/report_lists.h"
#include "host/table.h"
#include "host/table_store.h"
#include "template/descriptor.h"

namespace qxdesign {

// --- sizes and counts ------------------------------------------------------------------

inline constexpr int kAuditFields = 4;
inline constexpr int kPackedSize = 10;

// Stored fields (audit stamp included), key fields, record lengths and view
// fields of each table.
inline constexpr size_t kLineStored = 494;
inline constexpr int kLineKeys = 6;
inline constexpr uint16_t kLineLength = 4996;
inline constexpr int32_t kLineViewFields = 490;

inline constexpr size_t kHeadStored = 227;
inline constexpr uint16_t kHeadLength = 3420;
inline constexpr size_t kHead2Stored = 411;
inline constexpr uint16_t kHead2Length = 2588;
inline constexpr int kHeadKeys = 2;  // both tables
inline constexpr int32_t kHeadViewFields = 628;
inline constexpr int32_t kHead2FirstField = 224;  // QXHEAD2's first view field

inline constexpr size_t kTotalsStored = 107;
inline constexpr int kTotalsKeys = 2;
inline constexpr uint16_t kTotalsLength = 1157;
inline constexpr int32_t kTotalsViewFields = 103;

inline constexpr size_t kHeadingStored = 631;
inline constexpr int kHeadingKeys = 2;
inline constexpr uint16_t kHeadingLength = 4927;
inline constexpr int32_t kHeadingViewFields = 627;

inline constexpr size_t kCubeStored = 50;
inline constexpr int kCubeKeys = 7;
inline constexpr uint16_t kCubeLength = 1770;
inline constexpr int32_t kCubeViewFields = 46;

inline constexpr size_t kInfoStored = 34;
inline constexpr int kInfoKeys = 7;
inline constexpr uint16_t kInfoLength = 1500;
inline constexpr int32_t kInfoViewFields = 30;

// --- presentations -----------------------------------------------------------------

// The lists of the report specification (QX0190): the page header fields
// are copied from its fields of the same names and show its lists
// (report_lists.h).
inline constexpr const tmpl::EditRecord& kOutYesNo = rept::kYesNo;
inline constexpr const tmpl::EditRecord& kOutRounding = rept::kRounding_;
inline constexpr const tmpl::EditRecord& kOutBorder = rept::kBorder;
inline constexpr const tmpl::EditRecord& kOutFontStyle = rept::kFontStyle;
inline constexpr const tmpl::EditRecord& kOutAlign = rept::kAlign;
inline constexpr const tmpl::EditRecord& kOutInterp = rept::kInterp;
inline constexpr const tmpl::EditRecord& kOutPages = rept::kPages;

// The free-form mask of the key and code fields of the cube views (its
// text, 18000, is blank: every value fits unchanged).
inline constexpr uint32_t kOutputMaskText = 18000;
inline constexpr tmpl::EditRecord kOutFreeMask = {'M', 1, kOutputMaskText, nullptr, nullptr};

// The report specification's list of a page-header formatting family; the
// palette is not copied to the output tables.
constexpr const tmpl::EditRecord* ReportListOf(ListKind k) {
  return k == ListKind::kPalette ? nullptr : rept::ListOf(k);
}

// --- family helpers ----------------------------------------------------------------

// prefix + the letters of columns 1..99.
template <size_t N>
constexpr void Letters(FieldTableBuilder<N>& b, std::string_view prefix, uint16_t type,
                       uint16_t width, uint16_t decimals = 0) {
  for (int n = 1; n <= qxdesign::kMaxColumns; ++n) {
    char letters[2] = {};
    const int len = qxdesign::ColumnLetters(n, letters);
    b.Add(prefix, 0, std::string_view(letters, static_cast<size_t>(len)), type, width, decimals);
  }
}

// prefix + two-digit n + suffix, n = first..last.
template <size_t N>
constexpr void TwoDigit(FieldTableBuilder<N>& b, std::string_view prefix, int first, int last,
                        std::string_view suffix, uint16_t type, uint16_t width) {
  for (int n = first; n <= last; ++n) {
    char tail[8] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    size_t len = 2;
    for (char c : suffix) tail[len++] = c;
    b.Add(prefix, 0, std::string_view(tail, len), type, width);
  }
}

// Several one-field names, each a 16-bit field.
template <size_t N>
constexpr void Int16s(FieldTableBuilder<N>& b, std::initializer_list<std::string_view> names,
                      const tmpl::EditRecord* presentation = nullptr) {
  for (std::string_view name : names) b.One(name, host::kTypeInt16, 2, 0, presentation);
}

// One cell format group and its tail (cell_format.h).
template <size_t N>
constexpr void CellGroup(FieldTableBuilder<N>& b, const CellGroupSpec& g) {
  for (const CellMember& m : kCellMembers) b.Add(g.prefix, 0, m.name, m.type, m.size);
  if (g.tail == 0) b.Add(g.prefix, 0, kCellTextTail, host::kTypeInt16, 2);
  for (int i = 0; i < g.tail; ++i) b.Add(g.prefix, 0, kCellAmountTail[i], host::kTypeInt16, 2);
}

// The run number, first field of every run table.
template <size_t N>
constexpr void RunNumber(FieldTableBuilder<N>& b) {
  b.One("SEQNO", host::kTypeDecimal, kPackedSize, 0);
}

// --- the table builders ------------------------------------------------------------

// Each builder throws (so the table is not a constant) when its count or
// record length is not the one stated above.

constexpr FieldTableBuilder<kLineStored> LineTable() {
  using host::kTypeDecimal, host::kTypeInt16, host::kTypeInt32, host::kTypeText;
  FieldTableBuilder<kLineStored> b;
  RunNumber(b);
  b.One("SECTNO", kTypeInt32, 4);
  b.One("ROWSEQ", kTypeInt32, 4);
  b.One("SORTBY", kTypeText, 60);
  b.One("ORGID", kTypeText, 6);
  b.One("ACCTID", kTypeText, 45);
  b.Audit();
  b.One("GROUPBY", kTypeText, 125);
  b.Family("SORTSEG", 1, 4, kTypeText, 15);
  b.Family("SORTDESC", 1, 4, kTypeText, 60);
  b.One("ROWID", kTypeText, 12);
  for (std::string_view title : {"TITLELFT", "TITLECEN", "TITLERGT"}) b.One(title, kTypeText, 255);
  Int16s(b, {"RECTYPE", "INDENTCHRS", "BLNKLINBFR", "BLNKLINAFT", "SUPRESS", "PRNTBOTTOM", "NOZERO",
             "SUPRAUDT", "NEWPGBEFOR", "NEWPGAFTER", "RESETPGNO", "BACKGCOLOR", "BGCRED",
             "BGCGREEN", "BGCBLUE"});
  Letters(b, "COL", kTypeDecimal, kPackedSize, 3);
  Letters(b, "COLDEC", kTypeInt16, 2);
  Letters(b, "COLTYPE", kTypeInt16, 2);
  for (const CellGroupSpec& g : kCellGroups) CellGroup(b, g);
  b.One("ACCTBAL", kTypeText, 1);
  b.One("ACCTTYPE", kTypeText, 1);
  b.One("ACCTFMTTD", kTypeText, 45);
  b.One("ACCTGRPCOD", kTypeText, 12);
  b.One("ACCTGRPSCD", kTypeText, 12);
  b.One("ACCTGRPDES", kTypeText, 60);
  b.One("ACCTGRPCAT", kTypeInt16, 2);
  b.One("ACCGRPCATD", kTypeText, 60);
  TwoDigit(b, "ACSEGVAL", 1, 10, "", kTypeText, 15);
  b.One("ACCTSEGVAL", kTypeText, 15);
  TwoDigit(b, "SEGVALD", 1, 10, "", kTypeText, 60);
  b.One("ACCTDESC", kTypeText, 60);
  b.One("GROUPDESC", kTypeText, 255);
  if (b.count != kLineStored || b.offset != kLineLength) throw "QXLINE layout";
  return b;
}

// The page header's key: run and section.
template <size_t N>
constexpr void SectionKey(FieldTableBuilder<N>& b) {
  RunNumber(b);
  b.One("SECTNO", host::kTypeInt32, 4);
  b.Audit();
}

constexpr FieldTableBuilder<kHeadStored> HeadTable() {
  using host::kTypeInt16, host::kTypeInt32, host::kTypeText;
  FieldTableBuilder<kHeadStored> b;
  SectionKey(b);
  b.One("SWMARGINS", kTypeInt16, 2, 0, &kOutYesNo);
  for (std::string_view m : {"MGNLEFT", "MGNRIGHT", "MGNTOP", "MGNBOTTOM"}) b.One(m, kTypeInt32, 4);
  b.Family("TEXT", 1, 10, kTypeText, 255);
  b.One("ROUNDING", kTypeInt16, 2, 0, &kOutRounding);
  Int16s(b, {"SWRPTOPTNS", "SWAUDTINFO", "SWPAGENOS", "NODYNCOLS"}, &kOutYesNo);
  for (std::string_view m : {"PAGEWIDTH", "XPOSDESC", "WDTHDESC"}) b.One(m, kTypeInt32, 4);
  Letters(b, "XPOS", kTypeInt32, 4);
  Letters(b, "WDTH", kTypeInt32, 4);
  if (b.count != kHeadStored || b.offset != kHeadLength) throw "QXHEAD layout";
  return b;
}

// The formatting families a page-header or heading line shares with the
// design views (heading_format.h), without the four palette indexes: the
// generator copies the colours themselves.
template <size_t N>
constexpr void LineFormat(FieldTableBuilder<N>& b, int lines) {
  for (const LineFamily& f : kLineFormatFamilies)
    if (f.list != ListKind::kPalette)
      b.Family(f.prefix, 1, lines, f.type, f.width, 0, ReportListOf(f.list));
}

constexpr FieldTableBuilder<kHead2Stored> Head2Table() {
  using host::kTypeInt16;
  constexpr int kLines = kLinesPerFamily;
  FieldTableBuilder<kHead2Stored> b;
  SectionKey(b);
  b.Family("BLNKLBFR", 1, kLines, kTypeInt16, 2);
  b.Family("BLNKLAFT", 1, kLines, kTypeInt16, 2);
  for (std::string_view yesNo :
       {"SUPRESS", "SUPBLNK", "PRNTBTTM", "NEWPGBFR", "NEWPGAFT", "RESETPGN"})
    b.Family(yesNo, 1, kLines, kTypeInt16, 2, 0, &kOutYesNo);
  LineFormat(b, kLines);
  b.Family("PRINTPG", 1, kLines, kTypeInt16, 2, 0, &kOutPages);
  b.Family("PRNTPGFR", 1, kLines, kTypeInt16, 2);
  b.Family("PRNTPGTO", 1, kLines, kTypeInt16, 2);
  b.Family("PRNTCPG", 1, 5, kTypeInt16, 2, 0, &kOutPages);
  b.Family("PRNTCPFR", 1, 5, kTypeInt16, 2);
  b.Family("PRNTCPTO", 1, 5, kTypeInt16, 2);
  if (b.count != kHead2Stored || b.offset != kHead2Length) throw "QXHEAD2 layout";
  return b;
}

constexpr FieldTableBuilder<kTotalsStored> TotalsTable() {
  FieldTableBuilder<kTotalsStored> b;
  RunNumber(b);
  b.One("GROUPBY", host::kTypeText, 125);
  b.Audit();
  b.One("SECTNO", host::kTypeInt32, 4);
  b.One("ROWSEQ", host::kTypeInt32, 4);
  Letters(b, "GRPTTL", host::kTypeDecimal, kPackedSize, 3);
  if (b.count != kTotalsStored || b.offset != kTotalsLength) throw "QXTTLS layout";
  return b;
}

// The heading lines carry no lists: the values are the column set
// header's, passed through unchanged.
constexpr FieldTableBuilder<kHeadingStored> HeadingTable() {
  using host::kTypeInt16, host::kTypeInt32, host::kTypeText;
  FieldTableBuilder<kHeadingStored> b;
  SectionKey(b);
  Int16s(b, {"SUPRESS", "SUPBLNK"});
  for (const LineFamily& f : kLineFormatFamilies)
    if (f.list != ListKind::kPalette) b.One(f.prefix, f.type, f.width);
  b.One("SPANLIKE", kTypeInt16, 2);
  Letters(b, "COL", kTypeText, 35);
  Letters(b, "WDTH", kTypeInt32, 4);
  Letters(b, "SWBDRBG", kTypeInt16, 2);
  Letters(b, "BDRBGRED", kTypeInt16, 2);
  Letters(b, "BDRBGGRN", kTypeInt16, 2);
  Letters(b, "BDRBGBLU", kTypeInt16, 2);
  if (b.count != kHeadingStored || b.offset != kHeadingLength) throw "QXHDRn layout";
  return b;
}

// The line, company, account and column of one cube amount, after the
// run number or the report ID.
template <size_t N>
constexpr void CubeKey(FieldTableBuilder<N>& b) {
  b.One("SECTNO", host::kTypeInt32, 4);
  b.One("ROWSEQ", host::kTypeInt32, 4);
  b.One("ROWID", host::kTypeText, 12, 0, &kOutFreeMask);
  b.One("ORGID", host::kTypeText, 6, 0, &kOutFreeMask);
  b.One("ACCTID", host::kTypeText, 45, 0, &kOutFreeMask);
  b.One("COLID", host::kTypeText, 3, 0, &kOutFreeMask);
  b.Audit();
}

constexpr FieldTableBuilder<kCubeStored> CubeTable() {
  using host::kTypeInt16, host::kTypeText;
  FieldTableBuilder<kCubeStored> b;
  RunNumber(b);
  CubeKey(b);
  b.One("COYNAME", kTypeText, 60);
  b.One("GROUPBY", kTypeText, 125);
  b.One("GROUPDESC", kTypeText, 255);
  b.One("ACCTDESC", kTypeText, 60);
  b.One("ACCTTYPE", kTypeText, 20);
  b.One("NORMALBAL", kTypeText, 1);
  b.One("ACCTFMTTD", kTypeText, 45);
  b.One("ACCTGRPCOD", kTypeText, 12, 0, &kOutFreeMask);
  b.One("ACCTGRPSCD", kTypeText, 12, 0, &kOutFreeMask);
  b.One("ACCTGRPDES", kTypeText, 60);
  // No list: the category is the account group's, which has none.
  b.One("ACCTGRPCAT", kTypeInt16, 2);
  b.One("ACCGRPCATD", kTypeText, 60);
  TwoDigit(b, "SEGVAL", 1, 10, "", kTypeText, 15);
  b.One("ACCTSEGVAL", kTypeText, 15);
  TwoDigit(b, "SEGVAL", 1, 10, "D", kTypeText, 60);
  b.Family("LABEL", 1, 5, kTypeText, 35);
  b.One("AMOUNT", host::kTypeDecimal, kPackedSize, 3);
  if (b.count != kCubeStored || b.offset != kCubeLength) throw "QXCUBE layout";
  return b;
}

constexpr FieldTableBuilder<kInfoStored> InfoTable() {
  using host::kTypeText;
  FieldTableBuilder<kInfoStored> b;
  b.One("REPORTID", kTypeText, 12, 0, &kOutFreeMask);
  CubeKey(b);
  b.One("COYNAME", kTypeText, 60);
  b.One("ACCTFMTTD", kTypeText, 45);
  b.One("ACCTDESC", kTypeText, 60);
  b.One("ACCTTYPE", kTypeText, 20);
  b.One("ACCTGROUP", kTypeText, 75);
  b.One("ACCTGRPSRT", kTypeText, 75);
  b.One("ACCTGRPCAT", kTypeText, 70);
  TwoDigit(b, "SEGMENT", 1, 10, "", kTypeText, 80);
  b.Family("LABEL", 1, 5, kTypeText, 35);
  b.One("AMOUNT", host::kTypeDecimal, kPackedSize, 3);
  if (b.count != kInfoStored || b.offset != kInfoLength) throw "QXINFO layout";
  return b;
}

// --- views over the built tables ---------------------------------------------------

// Where view field n (1..viewFields) of a one-table view lies: the keys
// are stored fields 0..keys-1, the other fields follow the audit stamp.
template <size_t V>
constexpr std::array<FieldPlace, V + 1> OutputPlaces(int keys) {
  std::array<FieldPlace, V + 1> p{};
  p[0] = {-1, 0};
  for (size_t n = 1; n <= V; ++n) {
    const int32_t i = static_cast<int32_t>(n) - 1;
    p[n] = {0, i < keys ? i : i + kAuditFields};
  }
  return p;
}

// Host key words of key 0 over the first `keys` fields, unique.
template <int K>
constexpr std::array<uint16_t, K + 2> OutputKeySpec() {
  std::array<uint16_t, K + 2> k{};
  k[0] = 0;
  k[1] = K;
  for (int i = 0; i < K; ++i) k[static_cast<size_t>(i + 2)] = static_cast<uint16_t>(i);
  return k;
}

// The view's key 0: view fields 1..keys, named by text `nameText`.
constexpr tmpl::ViewKey OutputKey(uint16_t nameText, int keys) {
  tmpl::ViewKey k{nameText, static_cast<uint16_t>(keys), {}};
  for (int i = 0; i < keys; ++i) k.fields[i] = i + 1;
  return k;
}

// The host table definition of a built stored table. The tables a run
// writes and its deletion removes are stored compactly (host/table.h,
// kTableCompact): `compact` false keeps one column per field (QXINFO).
template <size_t N>
constexpr host::TableSpec OutputSpec(std::string_view name, const FieldTableBuilder<N>& b, int keys,
                                     bool compact = true) {
  host::TableSpec t = StoredTableSpec(name, b, 1, static_cast<uint16_t>(keys));
  if (compact) t.kind = host::kTableStored | host::kTableCompact;
  return t;
}

// --- the run-time catalogue --------------------------------------------------------

// The output tables.
enum class OutputTable : uint8_t { kLine, kHead, kHead2, kTotals, kHeading, kCube, kInfo };

// One stored table: its name, its fields in record order (audit stamp
// included) and its key fields (the first `keys`).
struct OutputTableInfo {
  const char* name;  // "QXLINE"; QXHDR1..QXHDR5 share "QXHDR" + line number
  const BuiltField* fields;
  size_t fieldCount;
  uint16_t recordLength;
  int keys;
};
const OutputTableInfo& OutputTableOf(OutputTable t);

// One column of a view and of the matching work table: what the
// generator's work table and the transfer's field block need.
struct OutputColumn {
  std::string_view name;  // without its padding
  uint16_t type;          // host::kType*
  uint16_t size;          // bytes put: 10 packed, 4 or 2 integers, n text
  uint16_t decimals;
  const tmpl::EditRecord* presentation;  // the view field's list or mask, or nullptr
};

// The columns of the view over table `t` in view-field order: column i is
// view field i + 1. kHead answers the 628 fields of QX0401 (QXHEAD's, then
// QXHEAD2's without its key); kHead2 answers QXHEAD2's part alone.
std::vector<OutputColumn> OutputColumns(OutputTable t);

}  // namespace qxdesign

#endif  // DESIGN_OUTPUT_CATALOGUE_H
