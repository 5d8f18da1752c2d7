// Operations on compiled filters: copy, reduction, rendering, questions
// about the fields a filter refers to, and release.
#include <cstring>
#include <new>

#include "codec.h"
#include "host/decimal.h"
#include "host/table.h"

#include "filter_tree.h"

namespace host {

namespace db {

// Deep copy: each child is cloned in turn, so the copy shares no node with `n` and can outlive it.
std::unique_ptr<FilterNode> cloneNode(const FilterNode& n) {
  auto c = std::make_unique<FilterNode>();
  c->kind = n.kind;
  c->op = n.op;
  c->field = n.field;
  c->value = n.value;
  c->canon = n.canon;
  c->quoted = n.quoted;
  for (const auto& k : n.kids) c->kids.push_back(cloneNode(*k));
  return c;
}

namespace {

bool allFields(const FilterNode& n, bool (*pred)(const FilterField&, const void*),
               const void* ctx) {
  // Only Cmp and Like leaves are tested. True, False and an And or Or with no children pass, so a
  // tree with no leaf passes whatever `pred` says.
  if (n.kind == FilterNode::Cmp || n.kind == FilterNode::Like) return pred(n.field, ctx);
  for (const auto& k : n.kids)
    if (!allFields(*k, pred, ctx)) return false;
  return true;
}

// Replaces conditions on fields that are not stored by True (even NOT
// depth) or False (odd), then folds the constants away.
std::unique_ptr<FilterNode> reduce(const FilterNode& n, bool negated) {
  // Builds a childless node of kind `k`, used for the folded constants and for the new Not, And
  // and Or nodes.
  auto leaf = [](FilterNode::Kind k) {
    auto c = std::make_unique<FilterNode>();
    c->kind = k;
    return c;
  };
  switch (n.kind) {
    case FilterNode::Cmp:
    case FilterNode::Like:
      if (n.field.stored) return cloneNode(n);
      // True under an even number of NOTs and False under an odd number both become "accept" once
      // the NOTs apply, so the result is a relaxation. Example: in NOT (SWACTV = 1) AND TYPE = 2
      // the leaf becomes False, the Not turns it into True, and the And drops it, leaving TYPE =
      // 2.
      return leaf(negated ? FilterNode::False : FilterNode::True);
    case FilterNode::True:
    case FilterNode::False: return cloneNode(n);
    case FilterNode::Not: {
      auto k = reduce(*n.kids[0], !negated);
      if (k->kind == FilterNode::True) return leaf(FilterNode::False);
      if (k->kind == FilterNode::False) return leaf(FilterNode::True);
      auto c = leaf(FilterNode::Not);
      c->kids.push_back(std::move(k));
      return c;
    }
    case FilterNode::And:
    case FilterNode::Or: {
      bool isAnd = n.kind == FilterNode::And;
      auto c = leaf(n.kind);
      for (const auto& kid : n.kids) {
        auto k = reduce(*kid, negated);
        // A neutral child (True in And, False in Or) is dropped. An absorbing one decides the
        // whole node, so the remaining children are not reduced. Example: TYPE = 1 OR SWACTV = 1
        // reduces to True.
        if (k->kind == (isAnd ? FilterNode::True : FilterNode::False)) continue;  // neutral
        if (k->kind == (isAnd ? FilterNode::False : FilterNode::True)) return k;  // absorbing
        c->kids.push_back(std::move(k));
      }
      // Every child was neutral, so the node is its identity constant. A single survivor replaces
      // the node itself, so no one-child And or Or is left.
      if (c->kids.empty()) return leaf(isAnd ? FilterNode::True : FilterNode::False);
      if (c->kids.size() == 1) return std::move(c->kids[0]);
      return c;
    }
  }
  return cloneNode(n);
}

const char* opText(CmpOp op) {
  switch (op) {
    case CmpOp::Eq: return "=";
    case CmpOp::Ne: return "!=";
    case CmpOp::Lt: return "<";
    case CmpOp::Le: return "<=";
    case CmpOp::Gt: return ">";
    case CmpOp::Ge: return ">=";
  }
  return "=";
}

Status render(const FilterNode& n, FilterNameFn name, void* ctx, std::string* out) {
  switch (n.kind) {
    case FilterNode::True:
    case FilterNode::False:
      // Folded away by reduction; a bare constant cannot be written in the
      // language, so refuse rather than render something else.
      return FILTER_REFUSED;
    // No parentheses are added here, because every child written by render brings its own: NOT
    // (TYPE = 1).
    case FilterNode::Not: *out += "NOT "; return render(*n.kids[0], name, ctx, out);
    case FilterNode::And:
    case FilterNode::Or: {
      *out += "(";
      for (size_t i = 0; i < n.kids.size(); ++i) {
        if (i) *out += n.kind == FilterNode::And ? " AND " : " OR ";
        Status st = render(*n.kids[i], name, ctx, out);
        if (st != 0) return st;
      }
      *out += ")";
      return 0;
    }
    case FilterNode::Cmp:
    case FilterNode::Like: {
      std::string fn;
      // A missing name callback, an id it does not know, or an empty name all refuse the render
      // rather than write a condition without a field.
      if (name == nullptr || !name(ctx, n.field.id, &fn) || fn.empty()) return FILTER_NO_FIELD;
      *out += "(" + fn + " " + (n.kind == FilterNode::Like ? "LIKE" : opText(n.op)) + " ";
      if (n.quoted) {
        *out += "\"";
        // An embedded quote is doubled, so A"B is written as "A""B" and compiles back to the same
        // constant.
        for (char c : n.canon) {
          if (c == '"') *out += "\"";
          *out += c;
        }
        *out += "\"";
      } else {
        *out += n.canon;
      }
      *out += ")";
      return 0;
    }
  }
  return FILTER_REFUSED;
}

// Only '=' conditions at the root or inside And chains count. Anything under an Or or a Not can
// fail on some matching record, so it fixes no value.
void collectEquals(const FilterNode& n, std::vector<int32_t>* ids) {
  if (n.kind == FilterNode::Cmp && n.op == CmpOp::Eq) ids->push_back(n.field.id);
  if (n.kind == FilterNode::And)
    for (const auto& k : n.kids) collectEquals(*k, ids);
}

}  // namespace
}  // namespace db

bool filterIsEmpty(const Filter* f) { return f == nullptr || f->root == nullptr; }

bool filterRefersOnlyStored(const Filter* f) {
  if (filterIsEmpty(f)) return true;
  return db::allFields(
      *f->root, [](const FilterField& fld, const void*) { return fld.stored; }, nullptr);
}

bool filterRefersOnly(const Filter* f, const int32_t* ids, int count) {
  if (filterIsEmpty(f)) return true;
  struct Set {
    const int32_t* ids;
    int count;
  } set{ids, count};
  return db::allFields(
      *f->root,
      [](const FilterField& fld, const void* c) {
        const Set* s = static_cast<const Set*>(c);
        for (int i = 0; i < s->count; ++i)
          if (s->ids[i] == fld.id) return true;
        return false;
      },
      &set);
}

// Counts the leading key segments that each have an '=' in the top And chain, stopping at the
// first that has none. Example: segments {1,2,3} with ROWSETID = BS AND SEQNO = 3 AND TYPE > 1
// give 2; segments {3,1} give 0.
int filterKeyPrefix(const Filter* f, const int32_t* segments, int count) {
  if (filterIsEmpty(f) || segments == nullptr) return 0;
  std::vector<int32_t> eq;
  db::collectEquals(*f->root, &eq);
  int p = 0;
  for (; p < count; ++p) {
    bool fixed = false;
    for (int32_t id : eq) fixed = fixed || id == segments[p];
    if (!fixed) break;
  }
  return p;
}

namespace {

// The '=' condition of a top-level AND chain on field `id`, or nullptr.
const db::FilterNode* equalityOn(const db::FilterNode& n, int32_t id) {
  // Walks the same nodes as collectEquals, so for each segment that filterKeyPrefix counted this
  // finds an '=' and never returns nullptr. When a field has several, the first is used.
  if (n.kind == db::FilterNode::Cmp && n.op == db::CmpOp::Eq && n.field.id == id) return &n;
  if (n.kind == db::FilterNode::And)
    for (const auto& k : n.kids)
      if (const db::FilterNode* e = equalityOn(*k, id)) return e;
  return nullptr;
}

}  // namespace

Status filterBegin(const Filter* f, const int32_t* segments, int count, FilterPutFn put, void* ctx,
                   int* fixed) {
  // An empty filter gives p = 0, so the root is never dereferenced. *fixed is set before any put,
  // so it holds the prefix length even when a put fails.
  int p = filterKeyPrefix(f, segments, count);
  if (fixed) *fixed = p;
  for (int i = 0; i < p; ++i) {
    const db::FilterNode* e = equalityOn(*f->root, segments[i]);
    // The first non-zero status from `put` stops the loop and is returned. Segments already
    // written stay written.
    if (Status st = put(ctx, segments[i], e->value.data())) return st;
  }
  return 0;
}

Filter* filterCopy(const Filter* f) {
  try {
    // A null or empty input gives an empty filter, not nullptr; nullptr means only that the
    // allocation failed.
    Filter* c = new Filter;
    if (f && f->root) c->root = db::cloneNode(*f->root);
    return c;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Filter* filterReduce(const Filter* f) {
  try {
    Filter* c = new Filter;
    if (f && f->root) {
      c->root = db::reduce(*f->root, false);
      // A root reduced to True accepts everything, so it is stored as an empty filter. A root
      // reduced to False is kept, and rendering it returns FILTER_REFUSED.
      if (c->root->kind == db::FilterNode::True) c->root.reset();
    }
    return c;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Status filterRender(const Filter* f, FilterNameFn name, void* ctx, std::string* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  if (filterIsEmpty(f)) return 0;
  try {
    std::string s;
    Status st = db::render(*f->root, name, ctx, &s);
    // The text is built in a local string, so on any failure *out stays as cleared above.
    if (st == 0) *out = std::move(s);
    return st;
  } catch (const std::bad_alloc&) {
    return VIEW_NO_FILTER_MEMORY;
  }
}

Status filterRenderCondition(const std::string& name, const char* op, const FilterField& field,
                             const void* value, std::string* out) {
  static const char* const kOps[] = {"=", "!=", "<", "<=", ">", ">="};
  bool known = false;
  // Only the six comparison operators are accepted; LIKE, for example, gives HOST_BAD_ARGUMENT.
  for (const char* o : kOps) known = known || (op != nullptr && strcmp(o, op) == 0);
  if (!known || name.empty() || value == nullptr || out == nullptr) return HOST_BAD_ARGUMENT;
  const char* p = static_cast<const char*>(value);
  std::string c;
  bool quoted = false;
  switch (field.type) {
    case kTypeText:
      c.assign(p, db::textLength(p, field.size));
      quoted = true;
      break;
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal:
      if (!decValid(p, field.size)) return HOST_INVALID_NUMBER;
      // Decimals apply only to kTypeDecimal. Dates and times are written as whole numbers.
      c = decToText(p, field.size, field.type == kTypeDecimal ? field.decimals : 0);
      break;
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: c = std::to_string(db::loadInt(p, field.size > 8 ? 8 : field.size)); break;
    case kTypeReal: {
      double d;
      memcpy(&d, p, 8);
      char buf[40];
      // Seventeen significant digits are enough for a double to compile back to the same value.
      // For example, -1/3 is written as -0.33333333333333331.
      snprintf(buf, sizeof buf, "%.17g", d);
      c = buf;
      break;
    }
    default:
      // A one-byte bytes field is written as a number from 0 to 255. Other fields are written as
      // quoted text with their trailing NUL bytes removed.
      if (field.type == kTypeBytes && field.size == 1) {
        c = std::to_string(static_cast<unsigned char>(p[0]));
      } else {
        size_t n = field.size;
        while (n > 0 && p[n - 1] == '\0') --n;
        c.assign(p, n);
        quoted = true;
      }
      break;
  }
  // The condition is parenthesised and its quotes are doubled in the same way as render, so the
  // result compiles back as one condition.
  std::string t = "(" + name + " " + op + " ";
  if (quoted) {
    t += "\"";
    for (char ch : c) {
      if (ch == '"') t += "\"";
      t += ch;
    }
    t += "\"";
  } else {
    t += c;
  }
  *out = t + ")";
  return 0;
}

// Deleting nullptr does nothing. Otherwise the Filter releases its whole node tree through its
// owning root.
void filterFree(Filter* f) { delete f; }

}  // namespace host
