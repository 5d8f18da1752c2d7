// The account selection filter of a fiscal-data row (account_filter.h).
//
// Map: quoting helpers; one builder per kind of selection (account, group,
// group sort code, category, segment); the join of the four selections with
// the free criteria; masks and widths.
#include "account_filter.h"

#include "template/filter_text.h"

namespace qxrowd {
namespace {

constexpr size_t kAccountWidth = 45;
constexpr size_t kGroupWidth = 12;

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

std::string PadRight(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The forms shared by accounts, groups and segments. `like` picks the range
// form that also takes every value beginning with To; `blankBeforeClose`
// keeps the blank before the closing parenthesis of the plain range form
// that accounts and segments write.
std::string RangeForm(const std::string& name, const std::string& fromPadded, const std::string& to,
                      bool like, bool blankBeforeClose) {
  if (like)
    return "(" + name + " >= " + FilterQuote(fromPadded) + " AND (" + name +
           " <= " + FilterQuote(to) + " OR " + name + " LIKE " + FilterPrefixPattern(to) + "))";
  return "(" + name + " >= " + FilterQuote(fromPadded) + " AND " + name + " <= " + FilterQuote(to) +
         (blankBeforeClose ? " )" : ")");
}

// SELTYPE 1..3 on a text field; "" for any other type.
std::string SingleForm(const std::string& name, int16_t selType, const std::string& from) {
  switch (selType) {
    case kSelEqual: return "(" + name + " = " + FilterQuote(from) + ")";
    case kSelStartsWith: return "(" + name + " LIKE " + FilterPrefixPattern(from) + ")";
    case kSelNotEqual: return "(" + name + " != " + FilterQuote(from) + ")";
    default: return "";
  }
}

// rowdAcctFilter, rowdAcctGroupFilter and rowdAcctGroupSortFilter: a text
// field of `width` characters; the LIKE range form when To is shorter.
std::string CodeFilter(const char* name, size_t width, bool blankBeforeClose, const Selection& s) {
  const std::string from = TrimRight(s.from), to = TrimRight(s.to);
  if (s.selType != kSelRange) return SingleForm(name, s.selType, from);
  const bool like = to.size() >= 1 && to.size() < width;
  return RangeForm(name, like ? PadRight(from, width) : from, to, like, blankBeforeClose);
}

// rowdGrpCatFilter: numbers, no quoting.
std::string CategoryFilter(const Selection& s) {
  switch (s.selType) {
    case kSelRange:
      return "(GRPCAT >= " + std::to_string(s.grpCatFrom) +
             " AND GRPCAT <= " + std::to_string(s.grpCatTo) + ")";
    case kSelEqual:
    case kSelStartsWith: return "(GRPCAT = " + std::to_string(s.grpCatFrom) + ")";
    case kSelNotEqual: return "(GRPCAT != " + std::to_string(s.grpCatFrom) + ")";
    default: return "";
  }
}

// rowdSegmentFilter: segment k of length `len` (0 when the company has no
// such segment).
std::string SegmentFilter(int k, int len, const Selection& s) {
  const std::string name = std::string("ACSEGVAL") + (k < 10 ? "0" : "") + std::to_string(k);
  const std::string from = TrimRight(s.from), to = TrimRight(s.to);
  if (s.selType != kSelRange) return SingleForm(name, s.selType, from);
  // From fitted to the segment's length: a segment the company does not
  // have (length 0) compares with an empty From.
  const size_t width = len > 0 ? static_cast<size_t>(len) : 0;
  const std::string fromS = PadRight(from.substr(0, width), width);
  const bool like = !to.empty() && static_cast<int>(to.size()) < len;
  return RangeForm(name, fromS, to, like, true);
}

}  // namespace

std::string FilterQuote(const std::string& value) { return tmpl::FilterQuote(value); }

std::string FilterPrefixPattern(const std::string& prefix) {
  return tmpl::FilterPrefixPattern(prefix);
}

std::string rowdSelectionFilter(const Selection& s, const int16_t segLen[kSegments]) {
  switch (s.selectBy) {
    case kSelectAccount: return CodeFilter("ACCTID", kAccountWidth, true, s);
    case kSelectGroup: return CodeFilter("ACCTGRPCOD", kGroupWidth, false, s);
    case kSelectGroupSort: return CodeFilter("ACCTGRPSCD", kGroupWidth, false, s);
    case kSelectCategory: return CategoryFilter(s);
    default: break;
  }
  if (s.selectBy >= kSelectSegment1 && s.selectBy <= kSelectSegment10) {
    const int k = s.selectBy - kSelectSegment1 + 1;
    return SegmentFilter(k, segLen[k - 1], s);
  }
  return "";
}

bool rowdBuildFilter(const RowSelection& row, std::string* out) {
  out->clear();
  // rowdJoinSelection over the four selections.
  std::string joined;
  int counted = 0;
  for (const Selection& s : row.sel) {
    const std::string c = rowdSelectionFilter(s, row.segLen);
    if (c.empty()) continue;
    ++counted;
    if (!joined.empty()) joined += row.selOperator == 1 ? " OR " : " AND ";
    joined += c;
  }
  const std::string S = counted >= 2 ? "(" + joined + ")" : joined;
  const std::string P = TrimRight(row.selCrit);
  const std::string O = row.selCritOp == 1 ? " OR" : " AND";
  std::string result;
  if (!S.empty() && !P.empty()) result = "(" + S + " " + O + " (" + P + "))";
  else if (!S.empty()) result = S;
  else if (!P.empty()) result = "(" + P + ")";
  if (result.size() > kFilterMaxLength) return false;
  *out = std::move(result);
  return true;
}

std::string rowdSelectionMask(int16_t selectBy, const int16_t segLen[kSegments]) {
  if (selectBy == kSelectGroup || selectBy == kSelectGroupSort) return "%-12N";
  if (selectBy >= kSelectSegment1 && selectBy <= kSelectSegment10) {
    const int len = segLen[selectBy - kSelectSegment1];
    return len >= 1 && len <= 14 ? "%-" + std::to_string(len) + "N" : "%-15N";
  }
  return "";
}

int rowdSelectionWidth(int16_t selectBy, const int16_t segLen[kSegments]) {
  if (selectBy == kSelectGroup || selectBy == kSelectGroupSort)
    return static_cast<int>(kGroupWidth);
  if (selectBy >= kSelectSegment1 && selectBy <= kSelectSegment10) {
    const int len = segLen[selectBy - kSelectSegment1];
    if (len < 0) return 0;
    return len > static_cast<int>(kAccountWidth) ? static_cast<int>(kAccountWidth) : len;
  }
  return static_cast<int>(kAccountWidth);
}

}  // namespace qxrowd
