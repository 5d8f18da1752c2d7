// Printed amounts (amount.h).
#include "amount.h"

#include <cstring>

#include "host/decimal.h"

namespace host::report {
namespace {

// Groups the integer digits of `digits` by three with commas.
std::string Group(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes before each digit that has a multiple of three digits after it: "1234567" gets
    // commas before indexes 1 and 4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

Status formatAmount(const void* packed, const AmountStyle& style, PrintedAmount* out) {
  if (!decValid(packed, kStoredSize)) return HOST_INVALID_NUMBER;
  unsigned char v[kStoredSize];
  std::memcpy(v, packed, kStoredSize);
  // A reversed amount is negated on the local copy, so the caller's bytes are left as they are.
  if (style.reverse) decNegate(v, kStoredSize);
  int decimals = style.decimals < 0 ? 0 : style.decimals > 6 ? 6 : style.decimals;
  // Scaling by 10^k reads the same digits with k more decimals.
  int scale = 0;
  if (style.columnType == 0) {
    const int r = style.rounding >= 0 && style.rounding <= 7 ? style.rounding : 0;
    // Odd rounding codes also drop the decimals. Rounding 3 gives scale 3 and 0 decimals, so
    // 1234567.89 prints as 1235. Codes outside 0..7 act as 0.
    scale = (r / 2) * 3;
    if (r % 2 == 1) decimals = 0;
  }
  unsigned char p[kStoredSize];
  Status st = decResize(p, kStoredSize, decimals, v, kStoredSize, kStoredDecimals + scale,
                        Rounding::HalfAwayFromZero);
  if (st != 0) return st;
  PrintedAmount a;
  a.decimals = decimals;
  a.value = decToText(p, kStoredSize, decimals);
  a.zero = decSign(p, kStoredSize) == 0;
  // A zero under blankZero returns before any text is built, so a.text is left as constructed.
  if (a.zero && style.blankZero) {
    *out = a;
    return 0;
  }
  const bool negative = !a.value.empty() && a.value[0] == '-';
  std::string body = negative ? a.value.substr(1) : a.value;
  // Only negative style 3 groups thousands; the fraction after the dot keeps its digits ungrouped.
  if (style.negative == 3) {
    const size_t dot = body.find('.');
    body = Group(body.substr(0, dot)) + (dot == std::string::npos ? "" : body.substr(dot));
  }
  if (style.columnType == 1) body += '%';
  if (!negative) {
    a.text = body;
  } else if (style.negative == 1) {
    a.text = "(" + body + ")";
  } else if (style.negative == 2) {
    a.text = body + "-";
  } else {
    a.text = "-" + body;
  }
  *out = a;
  return 0;
}

Status formatAmountText(const std::string& amount, const AmountStyle& style, PrintedAmount* out) {
  unsigned char v[kStoredSize];
  // The text is read at the stored decimals and then formatted as a stored packed amount.
  const Status st = decFromText(v, kStoredSize, kStoredDecimals, amount.c_str());
  if (st != 0) return st;
  return formatAmount(v, style, out);
}

std::string spreadsheetFormat(const AmountStyle& style, int decimals) {
  std::string n = style.negative == 3 ? "#,##0" : "0";
  if (decimals > 0) n += "." + std::string(static_cast<size_t>(decimals), '0');
  if (style.columnType == 1) n += "\"%\"";
  std::string f;
  switch (style.negative) {
    case 1: f = n + ";(" + n + ")"; break;
    case 2: f = n + ";" + n + "-"; break;
    default: f = n + ";-" + n; break;
  }
  // Sections run positive;negative, and a trailing empty zero section leaves zeros blank: negative
  // 1 with 2 decimals and blankZero gives "0.00;(0.00);".
  if (style.blankZero) f += ";";
  return f;
}

}  // namespace host::report
