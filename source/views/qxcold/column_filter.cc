// The account filter of a column (column_filter.h).
#include "column_filter.h"

#include <string_view>

#include "host/filter.h"
#include "host/master_rules.h"
#include "host/table.h"
#include "template/filter_text.h"

namespace qxcold {
namespace {

// Drops blanks at both ends but NULs only at the end; for example, " 7 " becomes "7".
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(b, e - b);
}

// The account's field of segment k (1..10): ACSEGVAL01 .. ACSEGVAL10.
std::string SegmentField(int k) {
  // Pads one-digit numbers with a zero, so 2 gives ACSEGVAL02 and 10 gives ACSEGVAL10.
  return std::string("ACSEGVAL") + (k < 10 ? "0" : "") + std::to_string(k);
}

// Keeps leading blanks, because a filter value is compared literally; only trailing blanks and
// NULs are dropped.
std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(0, e);
}

// The account fields a column's filter names, for the filter compiler:
// the segment values ACSEGVAL01..ACSEGVAL10, texts of a segment value's
// size.
bool AccountField(void*, const char* name, size_t len, host::FilterField* out) {
  // Compares the compiler's name with each of the ten segment field names; any other name, such as
  // ACCTID, is unknown here and makes the compile fail.
  const std::string_view n(name, len);
  for (int k = 1; k <= kMaxSegments; ++k) {
    if (n != SegmentField(k)) continue;
    *out = host::FilterField{k, host::kTypeText, host::kMaxSegmentLength, 0, true};
    return true;
  }
  return false;
}

}  // namespace

int coldSegmentNumber(const std::string& segNo) {
  const std::string t = Trim(segNo);
  if (t.empty()) return 0;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Checked after each digit, so a long string such as "99999999999" returns 0 before n can
    // overflow; leading zeros keep n at 0 and pass.
    if (n > kMaxSegments) return 0;
  }
  return n;
}

std::string coldColumnFilter(const ColumnSegments& c) {
  if (c.acctSegRef != kSegmentSelection) return "";
  const int k = coldSegmentNumber(c.segNo);
  if (k == 0) return "";
  const std::string name = SegmentField(k);
  const std::string from = TrimRight(c.from);
  // Any SWRANGE but 1 compares with the single value, and ACCTSEGTO is then ignored.
  if (c.swRange != 1) return "(" + name + " = " + tmpl::FilterQuote(from) + ")";
  const std::string to = TrimRight(c.to);
  // A blank upper end leaves the range open; a blank lower end still yields the condition >= "".
  if (to.empty()) return "(" + name + " >= " + tmpl::FilterQuote(from) + ")";
  return "(" + name + " >= " + tmpl::FilterQuote(from) + " AND " + name +
         " <= " + tmpl::FilterQuote(to) + ")";
}

std::string coldColumnFilterFault(const ColumnSegments& c) {
  const std::string filter = coldColumnFilter(c);
  // A column without a filter has nothing to compile, so it has no fault.
  if (filter.empty()) return "";
  host::FilterHolder f;
  host::FilterError err;
  // Compiles against AccountField only to learn whether the constants fit; the compiled filter in
  // f is not used further.
  if (host::filterCompile(filter.c_str(), AccountField, nullptr, f.out(), &err) == host::VIEW_OK)
    return "";
  return err.detail;
}

}  // namespace qxcold
