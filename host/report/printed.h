// The fields the report engine prints, per output view, and the handles
// the document builder reads them by.
//
// Every field the document builder reads stands once in the printed-field
// table of its view: QX0400's report lines (LineView), QX0401's page
// header rows (HeadView), QX0405's group totals (TotalView) and the column
// heading lines of QX0411 to QX0415 (HeadingView). An entry is a field or
// a family of fields (COLA..COLCU, TEXT1..TEXT10, TXTFNTNAME..NUMFNTNAME).
//
// A row of a view holds the values of its table's fields in table order,
// a family's members side by side, so that every printed field has a fixed
// place in the row: its slot. The handles below (lines::kTitleLft,
// heads::kXpos, ...) are those slots, worked out at compile time from the
// table by name (slotOf is consteval): a name the table lacks, or one asked
// for in another family, does not build, and a handle of one view does not
// read another view's row (Row<V> takes Slot<V, ...> only). When a run is
// opened (run.cc), every field of the table is resolved against the view's
// layout, and a view that lacks one refuses the run with a message naming
// the field; a line is then read with one block get.
//
// A field the document starts to print is one more entry in its view's
// table and one more handle here.
//
// Map: families and cell format groups; the tables; slots; rows; the
// handles of each view.
#ifndef HOST_REPORT_PRINTED_H
#define HOST_REPORT_PRINTED_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace host::report {

// --- families and cell format groups ----------------------------------------------------

inline constexpr int kAmountColumns = 99;  // A..CU
inline constexpr int kHeaderLines = 10;    // the page header lines of a section
inline constexpr int kHeadingLines = 5;    // the column heading lines, QX0411..QX0415

// How the fields of one table entry are named.
enum class Family : uint8_t {
  kOne,       // the name alone
  kColumns,   // the name + A..CU: one per amount column, 1 to 99
  kHeader,    // the name + 1..10: one per page header line
  kHeadings,  // the name + 1..5: one per column heading line
  kGroups,    // TXT, CUR, PER and NUM + the name: one per cell format group
  kAmounts,   // CUR, PER and NUM + the name: the groups of amounts
  kRates,     // PER and NUM + the name: the groups with decimals of their own
};

// The cell format groups of a report line, in their order: the text
// (description and titles), then the amounts of currency, percentage and
// number columns (COLTYPE 0, 1, 2).
enum class CellGroup : uint8_t { kTxt, kCur, kPer, kNum };

inline constexpr const char* kCellGroupPrefixes[] = {"TXT", "CUR", "PER", "NUM"};

// The number of fields of a family.
constexpr int familyMembers(Family f) {
  switch (f) {
    case Family::kOne: return 1;
    case Family::kColumns: return kAmountColumns;
    case Family::kHeader: return kHeaderLines;
    case Family::kHeadings: return kHeadingLines;
    case Family::kGroups: return 4;
    case Family::kAmounts: return 3;
    case Family::kRates: return 2;
  }
  return 0;
}

// The first cell format group of a group family.
constexpr CellGroup firstGroup(Family f) {
  return f == Family::kAmounts ? CellGroup::kCur
         : f == Family::kRates ? CellGroup::kPer
                               : CellGroup::kTxt;
}

constexpr bool numberedFamily(Family f) {
  return f == Family::kColumns || f == Family::kHeader || f == Family::kHeadings;
}

constexpr bool groupFamily(Family f) {
  return f == Family::kGroups || f == Family::kAmounts || f == Family::kRates;
}

// --- the tables ---------------------------------------------------------------------------

// One entry of a printed-field table.
struct Printed {
  const char* name;
  Family family = Family::kOne;
};

// QX0400: the report lines. The first five, NEWPGAFTER and RESETPGNO are
// the fields a LineSink sees before it asks for a line (kLineSelectFields,
// run.h).
struct LineView {
  static constexpr const char* kViewId = "QX0400";
  static constexpr Printed kFields[] = {
      {"SECTNO"},
      {"SUPRESS"},
      {"RECTYPE"},
      {"GROUPBY"},
      {"ROWSEQ"},
      {"TITLELFT"},
      {"TITLECEN"},
      {"TITLERGT"},
      {"GROUPDESC"},
      {"ACCTDESC"},
      {"INDENTCHRS"},
      {"BLNKLINBFR"},
      {"BLNKLINAFT"},
      {"NEWPGBEFOR"},
      {"NEWPGAFTER"},
      {"RESETPGNO"},
      {"BACKGCOLOR"},
      {"BGCRED"},
      {"BGCGREEN"},
      {"BGCBLUE"},
      {"PRNTBOTTOM"},
      {"TXTINTERPN"},
      {"COL", Family::kColumns},
      {"COLDEC", Family::kColumns},
      {"COLTYPE", Family::kColumns},
      {"SUPRESS", Family::kGroups},
      {"CANGROW", Family::kGroups},
      {"HZALIGN", Family::kGroups},
      {"LINETOP", Family::kGroups},
      {"LINEBOT", Family::kGroups},
      {"LINELFT", Family::kGroups},
      {"LINERGT", Family::kGroups},
      {"BCKGCOL", Family::kGroups},
      {"BCKGRED", Family::kGroups},
      {"BCKGGRN", Family::kGroups},
      {"BCKGBLU", Family::kGroups},
      {"FNTNAME", Family::kGroups},
      {"FNTSTYL", Family::kGroups},
      {"FNTSIZE", Family::kGroups},
      {"FNTCRED", Family::kGroups},
      {"FNTCGRN", Family::kGroups},
      {"FNTCBLU", Family::kGroups},
      {"FNTUNDR", Family::kGroups},
      {"FNTSTRK", Family::kGroups},
      {"BDRCRED", Family::kGroups},
      {"BDRCGRN", Family::kGroups},
      {"BDRCBLU", Family::kGroups},
      {"SUPIFZO", Family::kAmounts},
      {"NEGATIV", Family::kAmounts},
      {"REVSIGN", Family::kAmounts},
      {"DECIMAL", Family::kRates},
  };
};

// QX0401: one page header row per section.
struct HeadView {
  static constexpr const char* kViewId = "QX0401";
  static constexpr Printed kFields[] = {
      {"SECTNO"},
      {"SWMARGINS"},
      {"MGNLEFT"},
      {"MGNRIGHT"},
      {"MGNTOP"},
      {"MGNBOTTOM"},
      {"ROUNDING"},
      {"SWRPTOPTNS"},
      {"SWAUDTINFO"},
      {"SWPAGENOS"},
      {"PAGEWIDTH"},
      {"XPOSDESC"},
      {"WDTHDESC"},
      {"XPOS", Family::kColumns},
      {"WDTH", Family::kColumns},
      {"TEXT", Family::kHeader},
      {"BLNKLBFR", Family::kHeader},
      {"BLNKLAFT", Family::kHeader},
      {"SUPRESS", Family::kHeader},
      {"SUPBLNK", Family::kHeader},
      {"PRNTBTTM", Family::kHeader},
      {"NEWPGBFR", Family::kHeader},
      {"NEWPGAFT", Family::kHeader},
      {"RESETPGN", Family::kHeader},
      {"SECBGRED", Family::kHeader},
      {"SECBGGRN", Family::kHeader},
      {"SECBGBLU", Family::kHeader},
      {"CANGROW", Family::kHeader},
      {"HZALIGN", Family::kHeader},
      {"LINETOP", Family::kHeader},
      {"LINEBOT", Family::kHeader},
      {"LINELFT", Family::kHeader},
      {"LINERGT", Family::kHeader},
      {"FNTNAME", Family::kHeader},
      {"FNTSTYL", Family::kHeader},
      {"FNTSIZE", Family::kHeader},
      {"FONTRED", Family::kHeader},
      {"FONTGRN", Family::kHeader},
      {"FONTBLU", Family::kHeader},
      {"FNTUNDR", Family::kHeader},
      {"FNTSTRK", Family::kHeader},
      {"PRINTPG", Family::kHeader},
      {"PRNTPGFR", Family::kHeader},
      {"PRNTPGTO", Family::kHeader},
      {"TXTINTRP", Family::kHeader},
      {"BRDRRED", Family::kHeader},
      {"BRDRGRN", Family::kHeader},
      {"BRDRBLU", Family::kHeader},
      {"PRNTCPG", Family::kHeadings},
      {"PRNTCPFR", Family::kHeadings},
      {"PRNTCPTO", Family::kHeadings},
  };
};

// QX0405: the group totals.
struct TotalView {
  static constexpr const char* kViewId = "QX0405";
  static constexpr Printed kFields[] = {{"GROUPBY"}, {"GRPTTL", Family::kColumns}};
};

// QX0411 to QX0415: the column heading lines, one view per line of the
// heading, all with the same fields.
struct HeadingView {
  static constexpr const char* kViewId = "QX0411";
  static constexpr Printed kFields[] = {
      {"SECTNO"},
      {"SUPRESS"},
      {"SUPBLNK"},
      {"CANGROW"},
      {"HZALIGN"},
      {"LINETOP"},
      {"LINEBOT"},
      {"LINELFT"},
      {"LINERGT"},
      {"SECBGRED"},
      {"SECBGGRN"},
      {"SECBGBLU"},
      {"FNTNAME"},
      {"FNTSTYL"},
      {"FNTSIZE"},
      {"FONTRED"},
      {"FONTGRN"},
      {"FONTBLU"},
      {"FNTUNDR"},
      {"FNTSTRK"},
      {"COL", Family::kColumns},
      {"WDTH", Family::kColumns},
      {"SWBDRBG", Family::kColumns},
      {"BDRBGRED", Family::kColumns},
      {"BDRBGGRN", Family::kColumns},
      {"BDRBGBLU", Family::kColumns},
      {"TXTINTRP"},
      {"BRDRRED"},
      {"BRDRGRN"},
      {"BRDRBLU"},
  };
};

// The number of printed fields of view V: the values of one of its rows.
template <class V>
constexpr size_t printedWidth() {
  size_t n = 0;
  for (const Printed& p : V::kFields) n += static_cast<size_t>(familyMembers(p.family));
  return n;
}

// --- slots ----------------------------------------------------------------------------

// A printed field of view V in family F: the slot of its first member in a
// row of V.
template <class V, Family F>
struct Slot {
  uint16_t first;
};

// The slot of the entry of V's table named `name` in family F; a name the
// table lacks in that family is no constant expression (does not build).
template <class V, Family F>
consteval Slot<V, F> slotOf(std::string_view name) {
  size_t slot = 0;
  for (const Printed& p : V::kFields) {
    if (p.family == F && name == p.name) return Slot<V, F>{static_cast<uint16_t>(slot)};
    slot += static_cast<size_t>(familyMembers(p.family));
  }
  throw "not a printed field of the view in that family";
}

// The slot of member `n` of a numbered family: amount column 1 to 99, page
// header line 1 to 10, column heading line 1 to 5.
template <class V, Family F>
requires(numberedFamily(F)) size_t slotAt(Slot<V, F> field, int n) {
  assert(n >= 1 && n <= familyMembers(F));
  return field.first + static_cast<size_t>(n - 1);
}

// The slot of cell format group `g` of a group family; a group before the
// family's first (the text group of an amount field) has none.
template <class V, Family F>
requires(groupFamily(F)) size_t slotAt(Slot<V, F> field, CellGroup g) {
  assert(static_cast<int>(g) >= static_cast<int>(firstGroup(F)));
  return field.first + static_cast<size_t>(static_cast<int>(g) - static_cast<int>(firstGroup(F)));
}

// --- rows ---------------------------------------------------------------------------------

// The rows of output view V: each row the values of V's printed fields,
// printedWidth<V>() of them, in slot order (texts in UTF-8, numbers as
// decimal text, as HostView::get answers them).
template <class V>
struct RowSet {
  std::vector<std::vector<std::string>> rows;
};

// One row of a RowSet<V>, read by V's handles. The set must outlive the
// row and keep its rows in place while it is read.
template <class V>
class Row {
 public:
  Row(const RowSet<V>* set, size_t row) : set_(set), row_(row) { assert(set != nullptr); }

  const std::string& text(Slot<V, Family::kOne> field) const { return At(field.first); }
  template <Family F>
  requires(numberedFamily(F)) const std::string& text(Slot<V, F> field, int n) const {
    return At(slotAt(field, n));
  }
  template <Family F>
  requires(groupFamily(F)) const std::string& text(Slot<V, F> field, CellGroup g) const {
    return At(slotAt(field, g));
  }

  // The value as a whole number ("" and a text that is none read as 0).
  int32_t integer(Slot<V, Family::kOne> field) const { return Whole(text(field)); }
  template <Family F>
  requires(numberedFamily(F)) int32_t integer(Slot<V, F> field, int n)
  const { return Whole(text(field, n)); }
  template <Family F>
  requires(groupFamily(F)) int32_t integer(Slot<V, F> field, CellGroup g)
  const { return Whole(text(field, g)); }

 private:
  static int32_t Whole(const std::string& t) {
    return static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10));
  }
  const std::string& At(size_t slot) const {
    assert(row_ < set_->rows.size());
    assert(set_->rows[row_].size() == printedWidth<V>());
    assert(slot < printedWidth<V>());
    return set_->rows[row_][slot];
  }

  const RowSet<V>* set_;
  size_t row_;
};

using LineRow = Row<LineView>;
using HeadRow = Row<HeadView>;
using TotalRow = Row<TotalView>;
using HeadingRow = Row<HeadingView>;

// --- the handles of each view ------------------------------------------------------------

namespace lines {
inline constexpr auto kSectNo = slotOf<LineView, Family::kOne>("SECTNO");
inline constexpr auto kSupress = slotOf<LineView, Family::kOne>("SUPRESS");
inline constexpr auto kRecType = slotOf<LineView, Family::kOne>("RECTYPE");
inline constexpr auto kGroupBy = slotOf<LineView, Family::kOne>("GROUPBY");
inline constexpr auto kRowSeq = slotOf<LineView, Family::kOne>("ROWSEQ");
inline constexpr auto kTitleLft = slotOf<LineView, Family::kOne>("TITLELFT");
inline constexpr auto kTitleCen = slotOf<LineView, Family::kOne>("TITLECEN");
inline constexpr auto kTitleRgt = slotOf<LineView, Family::kOne>("TITLERGT");
inline constexpr auto kGroupDesc = slotOf<LineView, Family::kOne>("GROUPDESC");
inline constexpr auto kAcctDesc = slotOf<LineView, Family::kOne>("ACCTDESC");
inline constexpr auto kIndentChrs = slotOf<LineView, Family::kOne>("INDENTCHRS");
inline constexpr auto kBlnkLinBfr = slotOf<LineView, Family::kOne>("BLNKLINBFR");
inline constexpr auto kBlnkLinAft = slotOf<LineView, Family::kOne>("BLNKLINAFT");
inline constexpr auto kNewPgBefor = slotOf<LineView, Family::kOne>("NEWPGBEFOR");
inline constexpr auto kNewPgAfter = slotOf<LineView, Family::kOne>("NEWPGAFTER");
inline constexpr auto kResetPgNo = slotOf<LineView, Family::kOne>("RESETPGNO");
inline constexpr auto kBackgColor = slotOf<LineView, Family::kOne>("BACKGCOLOR");
inline constexpr auto kBgcRed = slotOf<LineView, Family::kOne>("BGCRED");
inline constexpr auto kBgcGreen = slotOf<LineView, Family::kOne>("BGCGREEN");
inline constexpr auto kBgcBlue = slotOf<LineView, Family::kOne>("BGCBLUE");
inline constexpr auto kPrntBottom = slotOf<LineView, Family::kOne>("PRNTBOTTOM");
inline constexpr auto kTxtInterpn = slotOf<LineView, Family::kOne>("TXTINTERPN");
// Per amount column.
inline constexpr auto kCol = slotOf<LineView, Family::kColumns>("COL");
inline constexpr auto kColDec = slotOf<LineView, Family::kColumns>("COLDEC");
inline constexpr auto kColType = slotOf<LineView, Family::kColumns>("COLTYPE");
// Per cell format group.
inline constexpr auto kGroupSupress = slotOf<LineView, Family::kGroups>("SUPRESS");
inline constexpr auto kCanGrow = slotOf<LineView, Family::kGroups>("CANGROW");
inline constexpr auto kHzAlign = slotOf<LineView, Family::kGroups>("HZALIGN");
inline constexpr auto kLineTop = slotOf<LineView, Family::kGroups>("LINETOP");
inline constexpr auto kLineBot = slotOf<LineView, Family::kGroups>("LINEBOT");
inline constexpr auto kLineLft = slotOf<LineView, Family::kGroups>("LINELFT");
inline constexpr auto kLineRgt = slotOf<LineView, Family::kGroups>("LINERGT");
inline constexpr auto kBckgCol = slotOf<LineView, Family::kGroups>("BCKGCOL");
inline constexpr auto kBckgRed = slotOf<LineView, Family::kGroups>("BCKGRED");
inline constexpr auto kBckgGrn = slotOf<LineView, Family::kGroups>("BCKGGRN");
inline constexpr auto kBckgBlu = slotOf<LineView, Family::kGroups>("BCKGBLU");
inline constexpr auto kFntName = slotOf<LineView, Family::kGroups>("FNTNAME");
inline constexpr auto kFntStyl = slotOf<LineView, Family::kGroups>("FNTSTYL");
inline constexpr auto kFntSize = slotOf<LineView, Family::kGroups>("FNTSIZE");
inline constexpr auto kFntCRed = slotOf<LineView, Family::kGroups>("FNTCRED");
inline constexpr auto kFntCGrn = slotOf<LineView, Family::kGroups>("FNTCGRN");
inline constexpr auto kFntCBlu = slotOf<LineView, Family::kGroups>("FNTCBLU");
inline constexpr auto kFntUndr = slotOf<LineView, Family::kGroups>("FNTUNDR");
inline constexpr auto kFntStrk = slotOf<LineView, Family::kGroups>("FNTSTRK");
inline constexpr auto kBdrCRed = slotOf<LineView, Family::kGroups>("BDRCRED");
inline constexpr auto kBdrCGrn = slotOf<LineView, Family::kGroups>("BDRCGRN");
inline constexpr auto kBdrCBlu = slotOf<LineView, Family::kGroups>("BDRCBLU");
// Per group of amounts (CUR, PER, NUM), and of rates (PER, NUM).
inline constexpr auto kSupIfZo = slotOf<LineView, Family::kAmounts>("SUPIFZO");
inline constexpr auto kNegativ = slotOf<LineView, Family::kAmounts>("NEGATIV");
inline constexpr auto kRevSign = slotOf<LineView, Family::kAmounts>("REVSIGN");
inline constexpr auto kDecimal = slotOf<LineView, Family::kRates>("DECIMAL");
}  // namespace lines

namespace heads {
inline constexpr auto kSectNo = slotOf<HeadView, Family::kOne>("SECTNO");
inline constexpr auto kSwMargins = slotOf<HeadView, Family::kOne>("SWMARGINS");
inline constexpr auto kMgnLeft = slotOf<HeadView, Family::kOne>("MGNLEFT");
inline constexpr auto kMgnRight = slotOf<HeadView, Family::kOne>("MGNRIGHT");
inline constexpr auto kMgnTop = slotOf<HeadView, Family::kOne>("MGNTOP");
inline constexpr auto kMgnBottom = slotOf<HeadView, Family::kOne>("MGNBOTTOM");
inline constexpr auto kRounding = slotOf<HeadView, Family::kOne>("ROUNDING");
inline constexpr auto kSwRptOptns = slotOf<HeadView, Family::kOne>("SWRPTOPTNS");
inline constexpr auto kSwAudtInfo = slotOf<HeadView, Family::kOne>("SWAUDTINFO");
inline constexpr auto kSwPageNos = slotOf<HeadView, Family::kOne>("SWPAGENOS");
inline constexpr auto kPageWidth = slotOf<HeadView, Family::kOne>("PAGEWIDTH");
inline constexpr auto kXposDesc = slotOf<HeadView, Family::kOne>("XPOSDESC");
inline constexpr auto kWdthDesc = slotOf<HeadView, Family::kOne>("WDTHDESC");
// Per amount column.
inline constexpr auto kXpos = slotOf<HeadView, Family::kColumns>("XPOS");
inline constexpr auto kWdth = slotOf<HeadView, Family::kColumns>("WDTH");
// Per page header line.
inline constexpr auto kText = slotOf<HeadView, Family::kHeader>("TEXT");
inline constexpr auto kBlnkLBfr = slotOf<HeadView, Family::kHeader>("BLNKLBFR");
inline constexpr auto kBlnkLAft = slotOf<HeadView, Family::kHeader>("BLNKLAFT");
inline constexpr auto kSupress = slotOf<HeadView, Family::kHeader>("SUPRESS");
inline constexpr auto kSupBlnk = slotOf<HeadView, Family::kHeader>("SUPBLNK");
inline constexpr auto kPrntBttm = slotOf<HeadView, Family::kHeader>("PRNTBTTM");
inline constexpr auto kNewPgBfr = slotOf<HeadView, Family::kHeader>("NEWPGBFR");
inline constexpr auto kNewPgAft = slotOf<HeadView, Family::kHeader>("NEWPGAFT");
inline constexpr auto kResetPgn = slotOf<HeadView, Family::kHeader>("RESETPGN");
inline constexpr auto kSecBgRed = slotOf<HeadView, Family::kHeader>("SECBGRED");
inline constexpr auto kSecBgGrn = slotOf<HeadView, Family::kHeader>("SECBGGRN");
inline constexpr auto kSecBgBlu = slotOf<HeadView, Family::kHeader>("SECBGBLU");
inline constexpr auto kCanGrow = slotOf<HeadView, Family::kHeader>("CANGROW");
inline constexpr auto kHzAlign = slotOf<HeadView, Family::kHeader>("HZALIGN");
inline constexpr auto kLineTop = slotOf<HeadView, Family::kHeader>("LINETOP");
inline constexpr auto kLineBot = slotOf<HeadView, Family::kHeader>("LINEBOT");
inline constexpr auto kLineLft = slotOf<HeadView, Family::kHeader>("LINELFT");
inline constexpr auto kLineRgt = slotOf<HeadView, Family::kHeader>("LINERGT");
inline constexpr auto kFntName = slotOf<HeadView, Family::kHeader>("FNTNAME");
inline constexpr auto kFntStyl = slotOf<HeadView, Family::kHeader>("FNTSTYL");
inline constexpr auto kFntSize = slotOf<HeadView, Family::kHeader>("FNTSIZE");
inline constexpr auto kFontRed = slotOf<HeadView, Family::kHeader>("FONTRED");
inline constexpr auto kFontGrn = slotOf<HeadView, Family::kHeader>("FONTGRN");
inline constexpr auto kFontBlu = slotOf<HeadView, Family::kHeader>("FONTBLU");
inline constexpr auto kFntUndr = slotOf<HeadView, Family::kHeader>("FNTUNDR");
inline constexpr auto kFntStrk = slotOf<HeadView, Family::kHeader>("FNTSTRK");
inline constexpr auto kPrintPg = slotOf<HeadView, Family::kHeader>("PRINTPG");
inline constexpr auto kPrntPgFr = slotOf<HeadView, Family::kHeader>("PRNTPGFR");
inline constexpr auto kPrntPgTo = slotOf<HeadView, Family::kHeader>("PRNTPGTO");
inline constexpr auto kTxtIntrp = slotOf<HeadView, Family::kHeader>("TXTINTRP");
inline constexpr auto kBrdrRed = slotOf<HeadView, Family::kHeader>("BRDRRED");
inline constexpr auto kBrdrGrn = slotOf<HeadView, Family::kHeader>("BRDRGRN");
inline constexpr auto kBrdrBlu = slotOf<HeadView, Family::kHeader>("BRDRBLU");
// Per column heading line.
inline constexpr auto kPrntCpg = slotOf<HeadView, Family::kHeadings>("PRNTCPG");
inline constexpr auto kPrntCpFr = slotOf<HeadView, Family::kHeadings>("PRNTCPFR");
inline constexpr auto kPrntCpTo = slotOf<HeadView, Family::kHeadings>("PRNTCPTO");
}  // namespace heads

namespace totals {
inline constexpr auto kGroupBy = slotOf<TotalView, Family::kOne>("GROUPBY");
inline constexpr auto kGrpTtl = slotOf<TotalView, Family::kColumns>("GRPTTL");
}  // namespace totals

namespace headings {
inline constexpr auto kSectNo = slotOf<HeadingView, Family::kOne>("SECTNO");
inline constexpr auto kSupress = slotOf<HeadingView, Family::kOne>("SUPRESS");
inline constexpr auto kSupBlnk = slotOf<HeadingView, Family::kOne>("SUPBLNK");
inline constexpr auto kCanGrow = slotOf<HeadingView, Family::kOne>("CANGROW");
inline constexpr auto kHzAlign = slotOf<HeadingView, Family::kOne>("HZALIGN");
inline constexpr auto kLineTop = slotOf<HeadingView, Family::kOne>("LINETOP");
inline constexpr auto kLineBot = slotOf<HeadingView, Family::kOne>("LINEBOT");
inline constexpr auto kLineLft = slotOf<HeadingView, Family::kOne>("LINELFT");
inline constexpr auto kLineRgt = slotOf<HeadingView, Family::kOne>("LINERGT");
inline constexpr auto kSecBgRed = slotOf<HeadingView, Family::kOne>("SECBGRED");
inline constexpr auto kSecBgGrn = slotOf<HeadingView, Family::kOne>("SECBGGRN");
inline constexpr auto kSecBgBlu = slotOf<HeadingView, Family::kOne>("SECBGBLU");
inline constexpr auto kFntName = slotOf<HeadingView, Family::kOne>("FNTNAME");
inline constexpr auto kFntStyl = slotOf<HeadingView, Family::kOne>("FNTSTYL");
inline constexpr auto kFntSize = slotOf<HeadingView, Family::kOne>("FNTSIZE");
inline constexpr auto kFontRed = slotOf<HeadingView, Family::kOne>("FONTRED");
inline constexpr auto kFontGrn = slotOf<HeadingView, Family::kOne>("FONTGRN");
inline constexpr auto kFontBlu = slotOf<HeadingView, Family::kOne>("FONTBLU");
inline constexpr auto kFntUndr = slotOf<HeadingView, Family::kOne>("FNTUNDR");
inline constexpr auto kFntStrk = slotOf<HeadingView, Family::kOne>("FNTSTRK");
inline constexpr auto kTxtIntrp = slotOf<HeadingView, Family::kOne>("TXTINTRP");
inline constexpr auto kBrdrRed = slotOf<HeadingView, Family::kOne>("BRDRRED");
inline constexpr auto kBrdrGrn = slotOf<HeadingView, Family::kOne>("BRDRGRN");
inline constexpr auto kBrdrBlu = slotOf<HeadingView, Family::kOne>("BRDRBLU");
// Per amount column.
inline constexpr auto kCol = slotOf<HeadingView, Family::kColumns>("COL");
inline constexpr auto kWdth = slotOf<HeadingView, Family::kColumns>("WDTH");
inline constexpr auto kSwBdrBg = slotOf<HeadingView, Family::kColumns>("SWBDRBG");
inline constexpr auto kBdrBgRed = slotOf<HeadingView, Family::kColumns>("BDRBGRED");
inline constexpr auto kBdrBgGrn = slotOf<HeadingView, Family::kColumns>("BDRBGGRN");
inline constexpr auto kBdrBgBlu = slotOf<HeadingView, Family::kColumns>("BDRBGBLU");
}  // namespace headings

}  // namespace host::report

#endif  // HOST_REPORT_PRINTED_H
