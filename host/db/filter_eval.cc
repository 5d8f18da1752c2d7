// Filter evaluation on record images, value comparison and LIKE matching.
#include <cstring>

#include "codec.h"
#include "filter_tree.h"
#include "host/decimal.h"
#include "host/table.h"

namespace host {

namespace db {

// Counts up to the first NUL within `size`, then drops trailing blanks: "AB  " of size 4 gives 2,
// and all blanks give 0.
size_t textLength(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != '\0') ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// Answers -1, 0 or 1 for two images of field `f`. Texts compare over their trimmed lengths, so "AB
// " equals "AB". When the common bytes agree, the shorter text sorts first: "AB" against "ABC"
// gives -1.
int compareValues(const FilterField& f, const void* a, const void* b) {
  switch (f.type) {
    case kTypeText: {
      const char* x = static_cast<const char*>(a);
      const char* y = static_cast<const char*>(b);
      size_t nx = textLength(x, f.size), ny = textLength(y, f.size);
      int c = memcmp(x, y, nx < ny ? nx : ny);
      if (c != 0) return c < 0 ? -1 : 1;
      return nx < ny ? -1 : nx > ny ? 1 : 0;
    }
    case kTypeDate:
    case kTypeTime:
    // Dates, times and decimals compare as decimals with the field's own size and decimals on both
    // sides.
    case kTypeDecimal: {
      int c = decCompare(a, f.size, f.decimals, b, f.size, f.decimals);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: {
      // The width is capped at 8 bytes before the two values are loaded.
      int size = f.size > 8 ? 8 : f.size;
      int64_t x = loadInt(a, size), y = loadInt(b, size);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case kTypeReal:
      // Only 8-byte reals compare as doubles; reals of any other size fall through to the bytewise
      // comparison below.
      if (f.size == 8) {
        double x, y;
        memcpy(&x, a, 8);
        memcpy(&y, b, 8);
        return x < y ? -1 : x > y ? 1 : 0;
      }
      break;
    default: break;
  }
  // Bytes, and reals that are not 8 bytes long, compare as unsigned bytes over the full field
  // size.
  int c = memcmp(a, b, f.size);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

bool opHolds(CmpOp op, int c) {
  switch (op) {
    case CmpOp::Eq: return c == 0;
    case CmpOp::Ne: return c != 0;
    case CmpOp::Lt: return c < 0;
    case CmpOp::Le: return c <= 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Ge: return c >= 0;
  }
  return false;
}

// 1 true, 0 false, -1 a value could not be had.
int eval(const FilterNode& n, FilterGetFn get, void* ctx) {
  // A -1 passes straight up. And stops at the first result that is not true, Or at the first that
  // is not false. So Or(missing, true) gives -1, while Or(true, missing) gives 1.
  switch (n.kind) {
    case FilterNode::True: return 1;
    case FilterNode::False: return 0;
    case FilterNode::Not: {
      int r = eval(*n.kids[0], get, ctx);
      // Not keeps -1, so a missing value never turns into a match.
      return r < 0 ? r : !r;
    }
    case FilterNode::And:
      for (const auto& k : n.kids) {
        int r = eval(*k, get, ctx);
        if (r <= 0) return r;
      }
      return 1;
    case FilterNode::Or:
      for (const auto& k : n.kids) {
        int r = eval(*k, get, ctx);
        if (r != 0) return r;
      }
      return 0;
    case FilterNode::Cmp: {
      const void* v = get(ctx, n.field.id);
      if (v == nullptr) return -1;
      return opHolds(n.op, compareValues(n.field, v, n.value.data())) ? 1 : 0;
    }
    case FilterNode::Like: {
      const char* v = static_cast<const char*>(get(ctx, n.field.id));
      if (v == nullptr) return -1;
      // The value is matched only up to its first NUL, with trailing blanks dropped.
      return filterLike(v, textLength(v, n.field.size), n.value.data(), n.value.size()) ? 1 : 0;
    }
  }
  return 0;
}

// Matches value[vi..] against pattern[pi..].
bool likeAt(const char* v, size_t vn, const char* p, size_t pn) {
  // Only the most recent '%' is remembered. On a mismatch, the pattern resumes just after that '%'
  // and the value one character past where the '%' last started.
  size_t vi = 0, pi = 0;
  size_t starP = SIZE_MAX, starV = 0;  // backtrack point of the last '%'
  while (vi < vn) {
    if (pi < pn && p[pi] == '%') {
      starP = ++pi;
      starV = vi;
      continue;
    }
    if (pi < pn) {
      char pc = p[pi];
      size_t step = 1;
      bool any = false;
      if (pc == '_') any = true;
      else if (pc == '\\' && pi + 1 < pn) {
        pc = p[pi + 1];
        step = 2;
      }
      if (any || pc == v[vi]) {
        pi += step;
        ++vi;
        continue;
      }
    }
    // With no '%' seen yet, a mismatch is final.
    if (starP == SIZE_MAX) return false;
    pi = starP;
    vi = ++starV;
  }
  while (pi < pn && p[pi] == '%') ++pi;
  return pi == pn;
}

}  // namespace
}  // namespace db

// Trailing blanks are dropped from both sides, so the pattern "%a  " acts as "%a".
bool filterLike(const char* value, size_t vlen, const char* pattern, size_t plen) {
  while (vlen > 0 && value[vlen - 1] == ' ') --vlen;
  while (plen > 0 && pattern[plen - 1] == ' ') --plen;
  return db::likeAt(value, vlen, pattern, plen);
}

Status filterEvaluate(const Filter* f, FilterGetFn get, void* ctx) {
  // An empty filter takes every record.
  if (f == nullptr || f->root == nullptr) return 0;
  if (get == nullptr) return HOST_BAD_ARGUMENT;
  int r = db::eval(*f->root, get, ctx);
  // A field that `get` cannot supply is reported as a bad argument, not as a mismatch.
  if (r < 0) return HOST_BAD_ARGUMENT;
  return r ? 0 : FILTER_NO_MATCH;
}

}  // namespace host
