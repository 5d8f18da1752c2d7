// The account filter of a column (its calculated field FILTER).
//
// A column may report only the accounts of one value, or of a range of
// values, of one account segment: ACCTSEGREF 1 selects by segment SEGNO
// (the segment's number, "000002" or "2", 1 to 10), SWRANGE 0 the one
// value ACCTSEG, SWRANGE 1 the range ACCTSEG to ACCTSEGTO (a blank
// ACCTSEGTO leaves the range open at the top). The filter is a condition
// on the account view's segment field ACSEGVAL01 .. ACSEGVAL10 of that
// number, which the generator ANDs with the row's and the page's filters:
//   one value   (ACSEGVAL02 = "200")
//   range       (ACSEGVAL02 >= "100" AND ACSEGVAL02 <= "300")
//   open range  (ACSEGVAL02 >= "100")
// ACCTSEGREF 0 (and any value but 1) selects no segment: the filter is
// empty and the column reports every account of the row. The column's
// company fields (COYREFTYPE, ORGID, GROUPID) select companies, which the
// generator decides per company before it reads any account, so they have
// no place in an account filter.
//
// Values reach the text only as quoted constants (template/filter_text.h),
// trailing blanks dropped: a quote, '%' or a blank inside a value is
// compared literally. Each must fit the account's segment field (15
// characters), as every filter constant must fit its field: a value that
// does not is refused where it is typed, by a run and by the integrity
// check (coldColumnFilterFault), where the account view would refuse the
// run's filter and leave the row it was joined to named instead.
//
// Pure functions: no host calls but the filter compiler.
#ifndef QXCOLD_COLUMN_FILTER_H
#define QXCOLD_COLUMN_FILTER_H

#include <cstdint>
#include <string>

namespace qxcold {

inline constexpr int16_t kSegmentSelection = 1;  // ACCTSEGREF: select by segment
inline constexpr int kMaxSegments = 10;

// The fields of a column that decide its filter.
struct ColumnSegments {
  int16_t acctSegRef = 0;  // ACCTSEGREF
  std::string segNo;       // SEGNO
  int16_t swRange = 0;     // SWRANGE
  std::string from;        // ACCTSEG
  std::string to;          // ACCTSEGTO
};

// The segment number SEGNO names: 1..10, or 0 when it is blank or no
// such number (leading and trailing blanks and leading zeros allowed).
int coldSegmentNumber(const std::string& segNo);

// The column's FILTER text (at most 2 x 2 x 45 + 60 characters, well
// inside the 1024 of the field); "" when the column selects no segment or
// names no segment 1..10.
std::string coldColumnFilter(const ColumnSegments& c);

// What keeps the accounts' fields (the host's account table) from taking
// the column's filter, in the filter compiler's words ("the constant
// "1234567890123456" does not fit field ACSEGVAL02, which takes at most 15
// characters"); "" when they take it, or the column has no filter.
std::string coldColumnFilterFault(const ColumnSegments& c);

}  // namespace qxcold

#endif  // QXCOLD_COLUMN_FILTER_H
