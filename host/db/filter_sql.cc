// Filter push-down to SQL, and the SQL function klv_like that gives LIKE
// exactly the filter engine's meaning (SQLite's own LIKE folds case).
#include "filter_sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "filter_tree.h"
#include "host/table.h"
#include "link_internal.h"

namespace host::db {

namespace {

const char* sqlOp(CmpOp op) {
  switch (op) {
    case CmpOp::Eq: return " = ";
    case CmpOp::Ne: return " <> ";
    case CmpOp::Lt: return " < ";
    case CmpOp::Le: return " <= ";
    case CmpOp::Gt: return " > ";
    case CmpOp::Ge: return " >= ";
  }
  return " = ";
}

// The engine parses "a OR b OR c ..." into a chain as deep as it is long
// and refuses an expression deeper than 1000 levels, while each pair of
// parentheses costs room on its parser's small stack (some twenty nested
// levels in all). A chain of up to kFlatChain kids is written flat, as
// ever; a longer one as parenthesised blocks of about the square root of
// its length, joined flat: one level of parentheses more, and a depth of
// twice that root (some 200 for the 10,000 conditions a 65535-character
// filter can hold at most).
constexpr size_t kFlatChain = 256;

// The engine's parser keeps a stack of a hundred entries; every level of
// the WHERE text that is still open holds some: "NOT (" two, a chain's
// "(" one, a unary plus one and each "x OR" or "x AND" before a kid two
// more. `depth` counts them from the WHERE text's start. A condition is
// written only where its own tokens still fit (a LIKE needs more than a
// comparison), a NOT only where its kid does; what does not fit is
// relaxed as a condition on a field without a column is, and the records
// are then tested against the filter itself. A relaxed kid of a chain is
// still a "1" or "0" behind an "x OR", so a chain is written only where
// its deepest kid fits the stack as the last kids of a flat chain whose
// first sits at kCmpDepth do (kChainDepth): a chain in blocks puts a
// later block's kids an "x OR" and a "(" deeper than its first kid.
// Every filter without a chain in blocks that the engine took when
// written whole is still written whole; a chain in blocks may be relaxed
// a level short of the engine's limit.
constexpr int kCmpDepth = 90;
constexpr int kLikeDepth = 85;
constexpr int kNotCost = 2;
constexpr int kOpenCost = 1;
constexpr int kJoinCost = 2;
constexpr int kPlusCost = 1;
constexpr int kChainDepth = kCmpDepth + kJoinCost;

// The engine's planner takes the kids of nested ORs as one list, and for
// each kid of a list whose every kid an index might serve it weighs every
// index against the whole WHERE text again (its multi-index OR): a cost
// that grows with the square of the list, a few hundredths of a second per
// statement at a thousand kids and half a second at the five thousand a
// 65535-character filter easily holds. A list of equalities on one column
// it turns into an IN instead, at a cost that grows with its length. A
// list of more than kPlannedOr kids of any other kind is written behind a
// unary plus, which the planner does not look through: the plus leaves
// the list's value (true, false or NULL) as it is, so the same rows pass,
// each tested against the list after the rest of the WHERE text (or a
// scan) has chosen it.
constexpr size_t kPlannedOr = 1000;

// Every constant is a parameter; one that equals another of the same
// filter takes that one's number. A statement with thousands of
// parameters is cheap to prepare only when they are few distinct ones:
// the engine looks each number up in a list as it writes the program and
// compares each constant with those it has already set aside.
struct Params {
  std::vector<SqlValue>* values;
  std::unordered_map<std::string, size_t> numbers;  // a value's bytes -> its number
};

struct Emitter {
  const std::function<std::string(int32_t)>& column;
  std::string* out;
  Params* params;
  bool* complete;
};

// The parameter text for `v`: "?N", N the number of an equal value this
// filter already bound, else of `v` appended to the values. Equal means
// the same kind and the same bytes (a float by its bits: -0.0 and 0.0 stay
// two).
std::string param(Params* p, SqlValue v) {
  std::string key(1 + sizeof v.i + sizeof v.d, '\0');
  key[0] = static_cast<char>(v.kind);
  std::memcpy(&key[1], &v.i, sizeof v.i);
  std::memcpy(&key[1 + sizeof v.i], &v.d, sizeof v.d);
  key += v.s;
  auto [at, added] = p->numbers.emplace(std::move(key), p->values->size() + 1);
  if (added) p->values->push_back(std::move(v));
  return "?" + std::to_string(at->second);
}

// The kids the engine's planner sees in the OR list that `n` (an OR) heads,
// and whether they are all equalities on one field.
struct OrList {
  size_t count = 0;
  bool oneFieldEquals = true;
  int32_t field = 0;
};

void measureOr(const FilterNode& n, OrList* list) {
  for (const auto& kid : n.kids) {
    if (kid->kind == FilterNode::Or) {
      measureOr(*kid, list);
      continue;
    }
    if (++list->count == 1) list->field = kid->field.id;
    if (kid->kind != FilterNode::Cmp || kid->op != CmpOp::Eq || kid->field.id != list->field)
      list->oneFieldEquals = false;
  }
}

// True when the OR list that `n` heads is written behind a unary plus.
bool hiddenFromPlanner(const FilterNode& n) {
  OrList list;
  measureOr(n, &list);
  return list.count > kPlannedOr && !list.oneFieldEquals;
}

Status emit(const FilterNode& n, bool negated, int depth, const Emitter& e, bool inList = false);
Status emitCondition(const FilterNode& n, bool negated, int depth, const Emitter& e);

// The condition-free stand-in for a part of the filter left to the test on
// the record: true where it counts positively, false under an odd number
// of NOTs, so that the WHERE text only narrows the rows.
void relax(bool negated, const Emitter& e) {
  *e.complete = false;
  *e.out += negated ? "0" : "1";
}

// The kids of the AND or OR node `n`.
Status emitChain(const FilterNode& n, bool negated, int depth, const Emitter& e) {
  const char* join = n.kind == FilterNode::And ? " AND " : " OR ";
  const size_t count = n.kids.size();
  size_t block = count;
  if (count > kFlatChain) {
    block = 1;
    while (block * block < count) ++block;
  }
  std::string* out = e.out;
  *out += "(";
  depth += kOpenCost;
  for (size_t from = 0; from < count; from += block) {
    if (from) *out += join;
    const size_t to = std::min(count, from + block);
    int inBlock = depth + (from ? kJoinCost : 0);
    if (block < count) {
      *out += "(";
      inBlock += kOpenCost;
    }
    for (size_t i = from; i < to; ++i) {
      if (i > from) *out += join;
      if (Status st = emit(*n.kids[i], negated, inBlock + (i > from ? kJoinCost : 0), e,
                           n.kind == FilterNode::Or))
        return st;
    }
    if (block < count) *out += ")";
  }
  *out += ")";
  return 0;
}

// `inList`: `n` is the kid of an OR, so that an OR `n` belongs to its
// parent's list.
Status emit(const FilterNode& n, bool negated, int depth, const Emitter& e, bool inList) {
  std::string* out = e.out;
  switch (n.kind) {
    case FilterNode::True: *out += "1"; return 0;
    case FilterNode::False: *out += "0"; return 0;
    case FilterNode::Not:
      if (depth + kNotCost > kCmpDepth) {
        relax(negated, e);
        return 0;
      }
      *out += "NOT (";
      if (Status st = emit(*n.kids[0], !negated, depth + kNotCost, e)) return st;
      *out += ")";
      return 0;
    case FilterNode::And:
    case FilterNode::Or: {
      const bool hide = n.kind == FilterNode::Or && !inList && hiddenFromPlanner(n);
      const int plus = hide ? kPlusCost : 0;
      const int deepestKid = depth + plus + kOpenCost + kJoinCost +
                             (n.kids.size() > kFlatChain ? kOpenCost + kJoinCost : 0);
      if (deepestKid > kChainDepth) {
        relax(negated, e);
        return 0;
      }
      if (hide) *out += "+";
      return emitChain(n, negated, depth + plus, e);
    }
    case FilterNode::Cmp:
    case FilterNode::Like: break;
  }
  return emitCondition(n, negated, depth, e);
}

// The comparison or LIKE `n`. A field that is not stored, or has no column
// of its own (it lies in a compact table's encoded column), is left to the
// test on the record; so is a condition nested deeper than the engine's
// parser takes.
Status emitCondition(const FilterNode& n, bool negated, int depth, const Emitter& e) {
  std::string* out = e.out;
  std::string col = n.field.stored ? e.column(n.field.id) : std::string();
  if (col.empty() || depth > (n.kind == FilterNode::Like ? kLikeDepth : kCmpDepth)) {
    relax(negated, e);
    return 0;
  }
  Params* params = e.params;
  if (n.kind == FilterNode::Like) {
    SqlValue pat;
    pat.kind = SQLITE_TEXT;
    pat.s = textToUtf8(n.value.data(), n.value.size());
    // The literal prefix before the first wildcard bounds the range, which
    // lets an index serve "ACCTID LIKE 'x%'".
    std::string prefix;
    for (size_t i = 0; i < n.value.size(); ++i) {
      char c = n.value[i];
      if (c == '%' || c == '_') break;
      if (c == '\\') {
        if (i + 1 >= n.value.size()) {
          prefix.push_back(c);
          break;
        }
        c = n.value[++i];
      }
      prefix.push_back(c);
    }
    *out += "(";
    if (!prefix.empty()) {
      SqlValue pv;
      pv.kind = SQLITE_TEXT;
      pv.s = textToUtf8(prefix.data(), prefix.size());
      // Trailing blanks of the prefix were dropped from the stored value too.
      *out += col + " >= " + param(params, pv) + " AND ";
    }
    *out += "klv_like(" + col + ", " + param(params, pat) + "))";
    return 0;
  }
  FieldEntry fe{};
  fe.wLength = n.field.size;
  fe.type = n.field.type;
  fe.decimals = n.field.decimals;
  SqlValue v;
  if (Status st = fieldToValue(fe, n.value.data(), &v)) return st;
  *out += "(" + col + sqlOp(n.op) + param(params, v) + ")";
  return 0;
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
      sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // Both arguments are UTF-8 forms of Latin-1 texts; decode to bytes.
  const char* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int vn = sqlite3_value_bytes(argv[0]);
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  int pn = sqlite3_value_bytes(argv[1]);
  std::string vb(static_cast<size_t>(vn), ' '), pb(static_cast<size_t>(pn), ' ');
  utf8ToText(v, vn, vb.data(), vb.size());
  utf8ToText(p, pn, pb.data(), pb.size());
  sqlite3_result_int(ctx, filterLike(vb.data(), vb.size(), pb.data(), pb.size()) ? 1 : 0);
}

}  // namespace

Status filterToSql(const Filter* f, const std::function<std::string(int32_t)>& column,
                   std::string* where, std::vector<SqlValue>* params, bool* complete, int held) {
  *complete = true;
  if (filterIsEmpty(f)) {
    *where += "1";
    return 0;
  }
  std::string out;
  size_t mark = params->size();
  Params own{params, {}};
  Status st = emit(*f->root, false, held, Emitter{column, &out, &own, complete});
  if (st != 0) {
    params->resize(mark);
    return st;
  }
  *where += out;
  return 0;
}

int registerSqlFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(db, "klv_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    likeFunction, nullptr, nullptr, nullptr);
}

}  // namespace host::db
