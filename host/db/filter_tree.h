// The compiled form of a filter: a tree of conditions.
#ifndef HOST_DB_FILTER_TREE_H
#define HOST_DB_FILTER_TREE_H

#include <memory>
#include <string>
#include <vector>

#include "host/filter.h"

namespace host::db {

enum class CmpOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct FilterNode {
  enum Kind : uint8_t { And, Or, Not, Cmp, Like, True, False };
  Kind kind = True;
  CmpOp op = CmpOp::Eq;
  FilterField field;    // Cmp, Like
  std::string value;    // Cmp: the constant in the field's image form (field.size bytes)
                        // Like: the pattern, trailing blanks dropped
  std::string canon;    // the constant as rendered text (without quotes)
  bool quoted = false;  // render the constant in quotes
  std::vector<std::unique_ptr<FilterNode>> kids;  // And, Or (2+), Not (1)
};

// The compiler's limits: the longest text and the deepest nesting of
// NOTs and parentheses it accepts.
inline constexpr size_t kFilterMaxText = 65535;
inline constexpr int kFilterMaxDepth = 200;

std::unique_ptr<FilterNode> cloneNode(const FilterNode& n);

// True when `c` may be part of a bare word (a field name or an unquoted
// constant).
bool filterWordChar(char c);

// Converts constant text `t` (as the lexer gave it) to field `f`'s image
// form *value, the text the filter renders for it *canon, and whether that
// text is rendered in quotes *quoted; false when `t` does not fit the field
// (the compiler's FILTER_BAD_CONSTANT).
bool filterConvert(const FilterField& f, const std::string& t, std::string* value,
                   std::string* canon, bool* quoted);

// Compares a field value with a constant of the same field (both in image
// form): <0, 0, >0. Text compares with trailing blanks (and anything after
// a NUL) ignored, by byte value.
int compareValues(const FilterField& f, const void* a, const void* b);

// The text of a text field up to its NUL, trailing blanks dropped.
size_t textLength(const char* p, size_t size);

}  // namespace host::db

struct host::Filter {
  std::unique_ptr<host::db::FilterNode> root;  // nullptr: the empty filter
};

#endif  // HOST_DB_FILTER_TREE_H
