// Carrying a compiled filter over to another field list by field name
// (filterBind): the tree the compiler would build from the filter's
// rendering, built from the tree itself.
//
// The rendering (filter_tree.cc) writes "NOT " before a negated part, an
// AND/OR group as "(a AND b)", a condition as "(NAME op constant)" with a
// text constant in quotes (a quote doubled) and a number bare. Parsing that
// text gives back the same shape of tree; what may change is each
// condition's field (looked up by name in the other list) and, with it,
// its constant, which the compiler converts from the rendered text. The
// binder does the same for each condition, and checks on the way every
// point where a name or constant would not come back as written; there it
// hands the whole filter to the text path, so that errors stay the
// compiler's own. The rendering's length and nesting are no such point:
// it wraps every condition and group in parentheses, so a filter whose own
// text the compiler took (up to 65535 characters, 200 levels) renders
// longer and deeper than the compiler takes, and the text path would
// refuse what the filter itself passed. The binder takes every tree the
// compiler can make; its depth bound only keeps the recursion finite.
#include <cctype>
#include <cstring>
#include <new>

#include "filter_tree.h"
#include "host/table.h"

namespace host {

namespace {

using db::FilterNode;

class Binder {
 public:
  Binder(FilterNameFn name, void* nameCtx, FilterLookupFn lookup, void* lookupCtx)
      : name_(name), nameCtx_(nameCtx), lookup_(lookup), lookupCtx_(lookupCtx) {}

  // Binds `n`, at `depth` in its tree, into *out; false when only the
  // text can tell the outcome.
  bool bind(const FilterNode& n, int depth, std::unique_ptr<FilterNode>* out) {
    if (depth > kMaxTreeDepth) return false;
    switch (n.kind) {
      case FilterNode::True:
      case FilterNode::False: return false;  // not renderable
      case FilterNode::Not: {
        auto c = std::make_unique<FilterNode>();
        c->kind = FilterNode::Not;
        c->kids.resize(1);
        if (!bind(*n.kids[0], depth + 1, &c->kids[0])) return false;
        *out = std::move(c);
        return true;
      }
      case FilterNode::And:
      case FilterNode::Or: {
        if (n.kids.empty()) return false;
        auto c = std::make_unique<FilterNode>();
        c->kind = n.kind;
        c->kids.resize(n.kids.size());
        for (size_t i = 0; i < n.kids.size(); ++i)
          if (!bind(*n.kids[i], depth + 1, &c->kids[i])) return false;
        *out = std::move(c);
        return true;
      }
      case FilterNode::Cmp:
      case FilterNode::Like: return condition(n, out);
    }
    return false;
  }

 private:
  // Deeper than any tree the compiler makes from a text within its limits
  // (a level of the text adds at most a NOT and a group).
  static constexpr int kMaxTreeDepth = 2 * db::kFilterMaxDepth + 8;

  static bool keyword(const std::string& w) {
    static const char* const kWords[] = {"AND", "OR", "NOT"};
    for (const char* k : kWords) {
      if (w.size() != strlen(k)) continue;
      size_t i = 0;
      while (i < w.size() && toupper(static_cast<unsigned char>(w[i])) == k[i]) ++i;
      if (i == w.size()) return true;
    }
    return false;
  }

  static bool bareWord(const std::string& w) {
    if (w.empty()) return false;
    for (char c : w)
      if (!db::filterWordChar(c)) return false;
    return true;
  }

  // "(NAME op constant)" with NAME the other list's name of the field.
  bool condition(const FilterNode& n, std::unique_ptr<FilterNode>* out) {
    std::string fn;
    if (name_ == nullptr || !name_(nameCtx_, n.field.id, &fn)) return false;
    // The name must come back as one field-name word.
    if (!bareWord(fn) || keyword(fn)) return false;
    // The constant must come back as the same token text: in quotes (no
    // NUL, which would end the text) or as one bare word.
    if (memchr(n.canon.data(), '\0', n.canon.size()) != nullptr) return false;
    if (!n.quoted && !bareWord(n.canon)) return false;
    auto c = std::make_unique<FilterNode>();
    if (lookup_ == nullptr || !lookup_(lookupCtx_, fn.data(), fn.size(), &c->field) ||
        c->field.id == 0)
      return false;
    c->op = n.op;
    if (n.kind == FilterNode::Like) {
      if (c->field.type != kTypeText) return false;
      std::string p = n.canon;
      while (!p.empty() && p.back() == ' ') p.pop_back();
      c->kind = FilterNode::Like;
      c->value = p;
      c->canon = p;
      c->quoted = true;
    } else {
      c->kind = FilterNode::Cmp;
      if (!db::filterConvert(c->field, n.canon, &c->value, &c->canon, &c->quoted)) return false;
    }
    *out = std::move(c);
    return true;
  }

  FilterNameFn name_;
  void* nameCtx_;
  FilterLookupFn lookup_;
  void* lookupCtx_;
};

}  // namespace

Status filterBind(const Filter* f, FilterNameFn name, void* nameCtx, FilterLookupFn lookup,
                  void* lookupCtx, Filter** out, FilterError* err) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = nullptr;
  try {
    if (filterIsEmpty(f)) {
      *out = new Filter;
      return 0;
    }
    Binder b(name, nameCtx, lookup, lookupCtx);
    std::unique_ptr<FilterNode> root;
    if (b.bind(*f->root, 0, &root)) {
      Filter* bound = new Filter;
      bound->root = std::move(root);
      *out = bound;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    return VIEW_NO_FILTER_MEMORY;
  }
  // Through the text: its outcome, error included, is the compiler's.
  std::string text;
  Status st = filterRender(f, name, nameCtx, &text);
  if (st != 0) {
    if (err) *err = FilterError{st, 0, std::string()};
    return st;
  }
  return filterCompile(text.c_str(), lookup, lookupCtx, out, err);
}

}  // namespace host
