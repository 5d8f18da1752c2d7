// The host filter engine: filter texts compiled once into a tree, evaluated
// on record images, rendered back to text, reduced to stored fields, bound
// from one field list to another without text, and (inside the database
// layer) pushed down to SQL with bound parameters.
//
// The language:
//   filter     := [ or ]                  (empty text: every record matches)
//   or         := and { OR and }
//   and        := unary { AND unary }
//   unary      := NOT unary | '(' or ')' | condition
//   condition  := FIELD op constant | FIELD LIKE constant
//   op         := = | != | <> | < | <= | > | >=
//   constant   := "text" (a "" inside it is one quote) | number | bare word
// Keywords are case-insensitive; field names are matched as written. A
// constant is converted to the field's type once, like a put, and must fit
// the field exactly or the filter is refused with FILTER_BAD_CONSTANT: text
// without its trailing blanks no longer than the field (it is never cut;
// it compares with trailing blanks ignored, so "" matches an all-blank
// field), numbers without lost digits and within range, a date a calendar
// day as yyyymmdd (0 for no date), a time a time of day as hhmmsscc.
// A bare word after an operator is always a constant, never a field, so an
// ID that happens to equal a field name still compares as an ID. LIKE takes
// a text pattern on a text field: '%' any run, '_' one character, '\'
// takes the next character literally; trailing blanks of value and pattern
// are ignored. Text comparisons are by byte value (code point), exact case.
//
// Compile errors (FILTER_* statuses of host/status.h): FILTER_NO_FIELD
// unknown field, FILTER_BAD_CONSTANT constant missing or not convertible
// (or an unclosed quote; for a constant its field cannot take, the error's
// detail says so: "the constant "ABCDEFGHIJKLXYZ" does not fit field
// ROWSETID, which takes at most 12 characters"), FILTER_BAD_OPERATOR missing or unknown operator
// (or LIKE on a field that is not text), FILTER_UNBALANCED a '(' without its
// ')' or a stray ')', FILTER_BAD_PARENTHESES '(' where a condition's parts
// belong or an empty "()", FILTER_BAD_BOOLEAN a missing or dangling
// AND/OR/NOT, FILTER_TOO_LONG a text longer than 65,535 characters (at
// position 65535, before anything is parsed), FILTER_TOO_DEEP parentheses
// and NOTs nested deeper than 200 levels (at the first token past the
// 200th). The compiler never posts; the caller reports with
// filterReportError.
#ifndef HOST_FILTER_H
#define HOST_FILTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"

namespace host {

struct Filter;  // a compiled filter; owned by the caller, freed with filterFree

// What the compiler needs to know of a field.
struct FilterField {
  int32_t id = 0;     // the caller's field number (never 0)
  uint16_t type = 0;  // kType* of host/table.h
  uint16_t size = 0;  // bytes of the value
  uint16_t decimals = 0;
  bool stored = true;  // false for a calculated field (dropped by reduction)
};

// Resolves `len` characters at `name` to a field; false when there is none.
using FilterLookupFn = bool (*)(void* ctx, const char* name, size_t len, FilterField* out);

// Gives the address of field `id`'s value bytes in the record being
// evaluated (valid until the next call), or nullptr when it cannot.
using FilterGetFn = const void* (*)(void* ctx, int32_t id);

// Gives the name to render for field `id`; false when it has none (the
// render then fails with FILTER_NO_FIELD).
using FilterNameFn = bool (*)(void* ctx, int32_t id, std::string* name);

struct FilterError {
  Status status = 0;
  int position = 0;    // 0-based character where the error was found
  std::string detail;  // e.g. the unknown field's name
  // FILTER_BAD_CONSTANT of a constant its field cannot take: that field's
  // number (`detail` then says the constant, the field and what the field
  // takes); 0 otherwise.
  int32_t field = 0;
};

// Compiles `text` (nullptr = empty). On success *out is a new filter and
// the answer is 0. On failure *out is nullptr, *err (may be nullptr) is
// filled and the FILTER_* status is answered; VIEW_NO_FILTER_MEMORY when
// memory runs out. Texts longer than 65535 characters or nested deeper
// than 200 levels are refused (FILTER_TOO_LONG / FILTER_TOO_DEEP).
Status filterCompile(const char* text, FilterLookupFn lookup, void* ctx, Filter** out,
                     FilterError* err);

// Evaluates a compiled filter on one record: 0 match, FILTER_NO_MATCH (22)
// no match, HOST_BAD_ARGUMENT when `get` gives no value for a field.
Status filterEvaluate(const Filter* f, FilterGetFn get, void* ctx);

// True when the filter has no condition (matches everything).
bool filterIsEmpty(const Filter* f);

// True when every condition names a stored field.
bool filterRefersOnlyStored(const Filter* f);

// True when every condition names one of the `count` fields in `ids`.
bool filterRefersOnly(const Filter* f, const int32_t* ids, int count);

// The number of leading segments of a key (field ids in key order) that
// the filter fixes to one value: each is compared with '=' in a condition
// that every match must satisfy (a top-level AND chain).
int filterKeyPrefix(const Filter* f, const int32_t* segments, int count);

// Writes a value into field `id` of the caller's record (image form,
// the field's size in bytes); answers 0 or a status that stops the call.
using FilterPutFn = Status (*)(void* ctx, int32_t id, const void* value);

// Starts a key-order browse: for the leading key segments the filter
// fixes (filterKeyPrefix), writes the fixed values into the caller's
// record through `put`, so that a browse pinned to that many segments
// walks exactly the records that can match. *fixed (may be nullptr)
// receives the count. 0, or the first failing put's status.
Status filterBegin(const Filter* f, const int32_t* segments, int count, FilterPutFn put, void* ctx,
                   int* fixed);

// A copy; nullptr when memory runs out.
Filter* filterCopy(const Filter* f);

// A copy reduced to stored fields: each condition on a field that is not
// stored becomes "true" where it counts positively and "false" under an odd
// number of NOTs, so the reduced filter lets through every record the full
// filter accepts (a relaxation). nullptr when memory runs out.
Filter* filterReduce(const Filter* f);

// Renders the filter as text of the same language, fields named by
// `name`, constants quoted and escaped, every condition in parentheses.
// An empty filter renders as "". 0 or FILTER_NO_FIELD.
Status filterRender(const Filter* f, FilterNameFn name, void* ctx, std::string* out);

// Carries a filter compiled against one field list (a view's, say) over to
// another that names its fields alike (a table's): answers exactly what
// filterCompile(text, lookup, lookupCtx) answers for the text that
// filterRender(f, name, nameCtx) writes, and *out and *err as it fills
// them, without writing and reading that text. Each condition's field is
// looked up by its rendered name and its constant converted to that
// field's type from the text the filter renders for it, as the compiler
// would; only a filter whose text could not compile as written (a name
// that is not a bare word, a lookup that fails, a constant the new field
// cannot take) goes through the text, so that its error is the compiler's
// to the character. The rendering's length and nesting do not count: a
// filter whose own text the compiler took binds whole, though its
// rendering (every condition and group in parentheses) may be longer or
// deeper than the compiler takes.
// A failing render answers its status with err->position 0.
// VIEW_NO_FILTER_MEMORY when memory runs out.
Status filterBind(const Filter* f, FilterNameFn name, void* nameCtx, FilterLookupFn lookup,
                  void* lookupCtx, Filter** out, FilterError* err);

// Renders one condition "(NAME op constant)" whose constant is a value in
// image form (`value`, field.size bytes), for writing key ranges and
// positions from a record. `op` is "=", "!=", "<", "<=", ">" or ">=". The
// text compiles back to a condition that compares with exactly that value.
// 0; HOST_BAD_ARGUMENT (unknown op, empty name); HOST_INVALID_NUMBER (a
// packed value that is not valid).
Status filterRenderCondition(const std::string& name, const char* op, const FilterField& field,
                             const void* value, std::string* out);

// Releases a compiled filter (nullptr is ignored).
void filterFree(Filter* f);

// Owns a compiled filter for the length of one operation and frees it at
// the end of its scope.
class FilterHolder {
 public:
  FilterHolder() = default;
  ~FilterHolder() { filterFree(f_); }
  FilterHolder(const FilterHolder&) = delete;
  FilterHolder& operator=(const FilterHolder&) = delete;
  Filter** out() { return &f_; }
  Filter* get() const { return f_; }
  void reset(Filter* f) {
    filterFree(f_);
    f_ = f;
  }
  // Hands the filter over to the caller, who frees it.
  Filter* release() {
    Filter* f = f_;
    f_ = nullptr;
    return f;
  }

 private:
  Filter* f_ = nullptr;
};

// The fixed phrase of a filter error status (host/message.h
// msgFilterPhrase: "Incorrect constant", "Invalid parentheses", "Invalid
// operator", "Unbalanced parentheses", "Field not found", "Invalid
// boolean", "Too long (over 65,535 characters)", "Nested too deep (over 200
// levels)"); "Filter error" for others.
const char* filterPhrase(Status status);

// Posts the filter error `status` of operation `op` as a database error
// report of kind 4 (one message; its text carries the phrase at character
// 31). FILTER_SKIP is passed on without a report. Answers `status`.
Status filterReportError(SessionId s, const char* app, const char* viewName, int32_t op,
                         Status status);

// Matches `value` against a LIKE pattern as described above (both given
// with their lengths; trailing blanks ignored).
bool filterLike(const char* value, size_t vlen, const char* pattern, size_t plen);

}  // namespace host

#endif  // HOST_FILTER_H
