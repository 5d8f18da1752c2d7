// The account selection filter of a fiscal-data row (TYPE 0): up to four
// account selections and a free selection-criteria text turned into one
// filter text on the account view's fields (ACCTID, ACCTGRPCOD,
// ACCTGRPSCD, GRPCAT, ACSEGVAL01..ACSEGVAL10).
//
// Every value a user typed reaches the host filter language only as a
// quoted constant: a double quote inside it is doubled, and in a LIKE
// pattern the characters '%', '_' and '\' are escaped with '\', so a quote,
// a wildcard or a blank in a value can never change which accounts a row
// selects. Texts without such characters come out exactly as the plain
// forms below show.
//
// The result must fit the 1024-character FILTER field with its ending NUL
// (at most kFilterMaxLength characters); a longer one is refused, never
// cut, because a cut filter selects other accounts or does not compile.
//
// Pure functions: no host calls, no allocation beyond std::string.
#ifndef QXROWD_ACCOUNT_FILTER_H
#define QXROWD_ACCOUNT_FILTER_H

#include <cstdint>
#include <string>

#include "design/rowd_fields.h"

namespace qxrowd {

// What a selection selects on (SELECTBYn).
enum SelectBy : int16_t {
  kSelectNothing = 0,
  kSelectAccount = 1,
  kSelectGroup = 2,
  kSelectGroupSort = 3,
  kSelectCategory = 4,
  kSelectSegment1 = 5,  // 5..14: account segment 1..10
  kSelectSegment10 = 14,
  kSelectNothingToo = 15,
};

// How a selection compares (SELTYPEn).
enum SelType : int16_t {
  kSelRange = 0,
  kSelEqual = 1,
  kSelStartsWith = 2,
  kSelNotEqual = 3,
};

// The selections and segments of a row (design/rowd_fields.h).
using qxdesign::rowd::kSegments;
using qxdesign::rowd::kSelections;
inline constexpr size_t kFilterFieldSize = 1024;
inline constexpr size_t kFilterMaxLength = kFilterFieldSize - 1;

// Text number of the message a view posts when the filter would be too
// long (application QX; its argument is the row's ID).
inline constexpr uint16_t kTextFilterTooLong = 3530;

// One account selection of a row.
struct Selection {
  int16_t selectBy = 0;    // SELECTBYn
  int16_t selType = 0;     // SELTYPEn
  std::string from;        // SELECTFRn (trailing blanks are ignored)
  std::string to;          // SELECTTOn (trailing blanks are ignored)
  int16_t grpCatFrom = 0;  // GRPCATFRn
  int16_t grpCatTo = 0;    // GRPCATTOn
};

// The fields of a row that decide its filter.
struct RowSelection {
  Selection sel[kSelections];
  int16_t selOperator = 0;         // SELOPERATR: 1 joins the selections with OR, else AND
  int16_t selCritOp = 0;           // SELCRITOP: 1 joins with the criteria by OR, else AND
  std::string selCrit;             // SELCRIT, the free criteria (trailing blanks ignored)
  int16_t segLen[kSegments] = {};  // SEG1LEN..SEG10LEN
};

// The condition of one selection (empty for SELECTBY 0, 15, out of range,
// or an unknown SELTYPE). `segLen` holds the ten segment lengths.
std::string rowdSelectionFilter(const Selection& s, const int16_t segLen[kSegments]);

// Builds the whole filter of a TYPE 0 row into *out. Returns true; false
// when the text would be longer than kFilterMaxLength characters (*out is
// then empty and the row must be refused with kTextFilterTooLong).
bool rowdBuildFilter(const RowSelection& row, std::string* out);

// The edit mask text of SELECTFRn and SELECTTOn for `selectBy`: "%-12N"
// for groups and sort codes, "%-<k>N" for a segment of length k in 1..14,
// "%-15N" for a segment of any other length, and "" (the field's own
// presentation) for every other value.
std::string rowdSelectionMask(int16_t selectBy, const int16_t segLen[kSegments]);

// The width SELECTTOn is filled to with "Z" when SELECTBYn changes: 12 for
// groups and sort codes, the segment's length for a segment (0..45), 45
// otherwise.
int rowdSelectionWidth(int16_t selectBy, const int16_t segLen[kSegments]);

// A text constant of the filter language holding `value` exactly.
std::string FilterQuote(const std::string& value);

// A LIKE pattern constant matching every value that starts with `prefix`.
std::string FilterPrefixPattern(const std::string& prefix);

}  // namespace qxrowd

#endif  // QXROWD_ACCOUNT_FILTER_H
