// Filter compiler: constant conversion, lexer and recursive-descent parser.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "codec.h"
#include "filter_tree.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/table.h"

namespace host {

namespace {

// Parses "[+-]digits[.digits]" (blanks around allowed) into a value
// scaled to `dec` decimals; false when it is not a number, loses a
// non-zero digit, or exceeds `maxDigits`.
bool parseScaled(const std::string& t, int dec, int maxDigits, __int128* out) {
  // Blanks are trimmed from both ends by moving `i` forward and `n` back, so " 12 " parses as
  // "12".
  size_t i = 0, n = t.size();
  while (i < n && t[i] == ' ') ++i;
  while (n > i && t[n - 1] == ' ') --n;
  bool neg = false;
  // Only one sign is taken: in "--5" the second '-' reaches the digit test and the text is
  // refused.
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  __int128 v = 0;
  int digits = 0, fracDigits = 0;
  bool any = false, point = false;
  for (; i < n; ++i) {
    char c = t[i];
    // Only the first point is accepted; a second '.' reaches the digit test and fails.
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isdigit(static_cast<unsigned char>(c))) return false;
    any = true;
    if (point) {
      // Fraction digits beyond `dec` must be zeros and are dropped: with dec=2, "1.250" gives 125,
      // while "1.255" is refused.
      if (fracDigits >= dec) {
        if (c != '0') return false;
        continue;
      }
      ++fracDigits;
    }
    // `digits` counts significant digits of the scaled value. Leading zeros of the whole part are
    // not counted ("007" counts 1), but every kept fraction digit is, because it becomes part of
    // `v`.
    if (v != 0 || c != '0' || point) ++digits;
    if (digits > 38) return false;
    v = v * 10 + (c - '0');
  }
  // Refuses texts with no digit at all, such as "", "+" or ".".
  if (!any) return false;
  // Scale to the field's decimals; a value that would pass 38 digits is
  // refused before it is multiplied (it could not fit any field).
  for (; fracDigits < dec; ++fracDigits) {
    // A zero value stays zero, so it adds no digits. Example: "12" with dec=2 becomes 1200 with 4
    // digits.
    if (v != 0 && ++digits > 38) return false;
    v *= 10;
  }
  // `v` is still the magnitude here, so the bound is symmetric. With maxDigits=5 and dec=2,
  // "999.99" gives 99999 and passes, while "1000" gives 100000 and is refused.
  __int128 limit = 1;
  for (int k = 0; k < maxDigits; ++k) limit *= 10;
  if (v >= limit) return false;
  *out = neg ? -v : v;
  return true;
}

// Writes a scaled integer back as decimal text. Example: v=-5, dec=2 gives digits "5", padded to
// "005", then "0.05" after the point goes in, then "-0.05".
std::string scaledText(__int128 v, int dec) {
  bool neg = v < 0;
  unsigned __int128 u =
      neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  std::string d;
  do {
    d.insert(d.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u);
  while (static_cast<int>(d.size()) <= dec) d.insert(d.begin(), '0');
  if (dec > 0) d.insert(d.end() - dec, '.');
  return (neg && v != 0 ? "-" : "") + d;
}

// The constant as a refusal shows it: as written (in quotes when it was
// quoted), its first 40 characters when it is longer.
std::string shownConstant(const std::string& t, bool quoted) {
  // Example: a 50-character constant shows as its first 40 characters followed by "...".
  constexpr size_t kShown = 40;
  std::string shown = t.size() > kShown ? t.substr(0, kShown) + "..." : t;
  return quoted ? "\"" + shown + "\"" : shown;
}

// What field `f` takes, for a constant it refused.
std::string fieldTakes(const FilterField& f) {
  switch (f.type) {
    case kTypeText: return "at most " + std::to_string(f.size) + " characters";
    case kTypeDate: return "a date as YYYYMMDD (0 for none)";
    case kTypeTime: return "a time of day as HHMMSSHH";
    case kTypeDecimal: {
      std::string t = "a number of at most " + std::to_string(decDigits(f.size)) + " digits";
      if (f.decimals > 0) t += ", " + std::to_string(f.decimals) + " of them decimals";
      return t;
    }
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: {
      // The range comes from the byte size, capped at 8. For size 2, hi = 2^15-1 = 32767, which
      // reads "from -32768 to 32767". Bool fields get the same whole-number range.
      const int size = f.size > 8 ? 8 : f.size;
      const __int128 hi = size >= 8 ? static_cast<__int128>(INT64_MAX)
                                    : (static_cast<__int128>(1) << (size * 8 - 1)) - 1;
      return "a whole number from " + scaledText(-hi - 1, 0) + " to " + scaledText(hi, 0);
    }
    case kTypeReal: return "a finite number";
    case kTypeBytes:
      if (f.size == 1) return "a whole number from 0 to 255";
      return "at most " + std::to_string(f.size) + " characters";
    default: return "no constant";
  }
}

// The detail of FILTER_BAD_CONSTANT for a constant `t` that field `name`
// (`f`) cannot take: the constant, the field and what the field takes.
std::string constantFault(const std::string& name, const FilterField& f, const std::string& t,
                          bool quoted) {
  return "the constant " + shownConstant(t, quoted) + " does not fit field " + name +
         ", which takes " + fieldTakes(f);
}

}  // namespace

namespace db {

// A word ends at a blank, a parenthesis, a quote or an operator character, so "AMT>=5" lexes as a
// word, an operator and a word.
bool filterWordChar(char c) {
  return c != '\0' && !isspace(static_cast<unsigned char>(c)) && c != '(' && c != ')' && c != '"' &&
         c != '=' && c != '!' && c != '<' && c != '>';
}

// Turns constant text into the field's stored bytes in `value` (exactly f.size bytes), its
// canonical text in `canon`, and whether that text is shown quoted. It returns false when the
// field cannot take the constant.
bool filterConvert(const FilterField& f, const std::string& t, std::string* value,
                   std::string* canon, bool* quoted) {
  // The value is zero-filled first, so a byte field given a shorter constant keeps zero bytes
  // after it.
  value->assign(f.size, '\0');
  char* p = value->data();
  switch (f.type) {
    case kTypeText: {
      // Trailing blanks are no part of a text (it compares without them);
      // what remains must fit the field whole: a cut constant would select
      // other records.
      size_t n = t.size();
      while (n > 0 && t[n - 1] == ' ') --n;
      if (n > f.size) return false;
      memcpy(p, t.data(), n);
      // Text is padded with blanks to the field size. Example: size 5 with "AB  " trims to n=2 and
      // stores "AB" followed by three blanks.
      memset(p + n, ' ', f.size - n);
      *canon = t.substr(0, n);
      *quoted = true;
      return true;
    }
    case kTypeDate:
    case kTypeTime:
    case kTypeDecimal: {
      // Dates and times take whole numbers only.
      int dec = f.type == kTypeDecimal ? f.decimals : 0;
      int digits = decDigits(f.size);
      __int128 v;
      // A size that yields no digits refuses every constant.
      if (digits <= 0 || !parseScaled(t, dec, digits, &v)) return false;
      // A date is a calendar day (or 0, no date) and a time a time of day,
      // as a put takes them.
      if (f.type == kTypeDate && (v < 0 || v > INT32_MAX || !dateValid(static_cast<int32_t>(v))))
        return false;
      // The range check comes before the cast, so the cast to int32_t cannot wrap a large value
      // into a valid-looking one.
      if (f.type == kTypeTime && (v < 0 || v > INT32_MAX || !timeValid(static_cast<int32_t>(v))))
        return false;
      // A value that decFromScaled cannot store in the field is refused.
      if (decFromScaled(p, f.size, v) != 0) return false;
      *canon = scaledText(v, dec);
      *quoted = false;
      return true;
    }
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeBool: {
      __int128 v;
      // Up to 19 digits are parsed, as many as INT64_MAX has. The field's own range is checked
      // next.
      if (!parseScaled(t, 0, 19, &v)) return false;
      int size = f.size > 8 ? 8 : f.size;
      __int128 hi = size >= 8 ? static_cast<__int128>(INT64_MAX)
                              : (static_cast<__int128>(1) << (size * 8 - 1)) - 1;
      // Example: for size 4, hi is 2147483647, so "-2147483649" is refused while "-2147483648"
      // passes.
      if (v > hi || v < -hi - 1) return false;
      storeInt(p, size, static_cast<int64_t>(v));
      *canon = scaledText(v, 0);
      *quoted = false;
      return true;
    }
    case kTypeReal: {
      // A real is only taken for an 8-byte field, the size of a double.
      if (f.size != 8) return false;
      std::string s = t;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      const char* b = s.c_str();
      while (*b == ' ') ++b;
      // Blank-only text is refused here, before strtod sees it.
      if (*b == '\0') return false;
      char* end = nullptr;
      errno = 0;
      double d = strtod(b, &end);
      // Refuses trailing characters after the number, ERANGE results such as "1e999", and
      // infinities or NaN.
      if (*end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
      memcpy(p, &d, 8);
      char buf[40];
      // "%.17g" gives enough significant digits to read back the same double.
      snprintf(buf, sizeof buf, "%.17g", d);
      *canon = buf;
      *quoted = false;
      return true;
    }
    case kTypeBytes:
      // A one-byte field takes a number. maxDigits 3 already refuses 1000 and above; the explicit
      // bounds then refuse 256..999 and negatives.
      if (f.size == 1) {
        __int128 v;
        if (!parseScaled(t, 0, 3, &v) || v < 0 || v > 255) return false;
        *reinterpret_cast<unsigned char*>(p) = static_cast<unsigned char>(v);
        *canon = scaledText(v, 0);
        *quoted = false;
        return true;
      }
      // Wider byte fields take the constant's raw characters like the default case.
      [[fallthrough]];
    default:
      // Unlike text, no trailing blanks are trimmed; the rest of the value stays zero.
      if (t.size() > f.size) return false;
      memcpy(p, t.data(), t.size());
      *canon = t;
      *quoted = true;
      return true;
  }
}

}  // namespace db

namespace {

using db::CmpOp;
using db::FilterNode;

using db::kFilterMaxDepth;
using db::kFilterMaxText;

enum class Tok { End, LParen, RParen, Op, Word, String, Bad };

struct Token {
  Tok kind = Tok::End;
  int pos = 0;
  std::string text;  // Word: as written; String: unescaped; Op: the operator
  // Set on a string token that reaches the end of the input without a closing quote.
  bool unclosed = false;
};

// Holds the input, a cursor `i_`, one lookahead token `cur_` and the error of the first failure.
// Every parse method starts with `cur_` at its first token and leaves `cur_` at the token after
// what it consumed.
class Parser {
 public:
  Parser(const char* text, size_t len, FilterLookupFn lookup, void* ctx)
      : s_(text), n_(len), lookup_(lookup), ctx_(ctx) {}

  Status run(std::unique_ptr<FilterNode>* out, FilterError* err) {
    next();
    // Blank or empty input compiles to no tree, which counts as success.
    if (cur_.kind == Tok::End) {
      out->reset();
      return 0;
    }
    std::unique_ptr<FilterNode> root;
    Status st = parseOr(&root, 0);
    // A token left after a whole expression means a stray ')' (unbalanced) or a missing AND/OR.
    if (st == 0 && cur_.kind != Tok::End) {
      st = fail(cur_.kind == Tok::RParen ? FILTER_UNBALANCED : FILTER_BAD_BOOLEAN, cur_.pos,
                cur_.text);
    }
    if (st != 0) {
      // `err` is written only on failure.
      if (err) *err = err_;
      return st;
    }
    *out = std::move(root);
    return 0;
  }

 private:
  // Returns `st` so callers can write `return fail(...)`. Each failure returns at once, so `err_`
  // holds the fault that stopped parsing.
  Status fail(Status st, int pos, const std::string& detail) {
    err_.status = st;
    err_.position = pos;
    err_.detail = detail;
    return st;
  }

  // Case-insensitive match against an uppercase `kw`. Only a Word can match, so a quoted "AND" is
  // never a keyword.
  bool keyword(const char* kw) const {
    if (cur_.kind != Tok::Word || cur_.text.size() != strlen(kw)) return false;
    for (size_t i = 0; i < cur_.text.size(); ++i)
      if (toupper(static_cast<unsigned char>(cur_.text[i])) != kw[i]) return false;
    return true;
  }

  void next() {
    while (i_ < n_ && isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    cur_ = Token{};
    // At the end of input the End token's position is the text length.
    cur_.pos = static_cast<int>(i_);
    if (i_ >= n_) return;
    char c = s_[i_];
    if (c == '(') {
      cur_.kind = Tok::LParen;
      ++i_;
      return;
    }
    if (c == ')') {
      cur_.kind = Tok::RParen;
      ++i_;
      return;
    }
    if (c == '=' || c == '!' || c == '<' || c == '>') {
      cur_.kind = Tok::Op;
      cur_.text.push_back(c);
      ++i_;
      // Takes a second character for "<=", ">=", "!=", "<>" and also "==". Operators other than
      // the six known ones are refused in parseCondition.
      if (i_ < n_ && (s_[i_] == '=' || (c == '<' && s_[i_] == '>'))) cur_.text.push_back(s_[i_++]);
      return;
    }
    if (c == '"') {
      cur_.kind = Tok::String;
      ++i_;
      for (;;) {
        if (i_ >= n_) {
          cur_.unclosed = true;
          return;
        }
        if (s_[i_] == '"') {
          // Inside a string a doubled quote stands for one: "a""b" yields a"b.
          if (i_ + 1 < n_ && s_[i_ + 1] == '"') {
            cur_.text.push_back('"');
            i_ += 2;
            continue;
          }
          ++i_;
          return;
        }
        cur_.text.push_back(s_[i_++]);
      }
    }
    // Any other character starts a word. Input never holds '\0' (strnlen bounds it), so the word
    // has at least one character and the cursor always advances.
    cur_.kind = Tok::Word;
    while (i_ < n_ && db::filterWordChar(s_[i_])) cur_.text.push_back(s_[i_++]);
  }

  bool atBoolean() const { return keyword("AND") || keyword("OR"); }

  // OR binds looser than AND, so "a AND b OR c" gives Or(And(a,b), c). A run of ORs becomes one
  // node with all kids, and a single operand is returned without a wrapper. Kids of a chain do not
  // add depth.
  Status parseOr(std::unique_ptr<FilterNode>* out, int depth) {
    std::unique_ptr<FilterNode> left;
    Status st = parseAnd(&left, depth);
    if (st != 0) return st;
    if (!keyword("OR")) {
      *out = std::move(left);
      return 0;
    }
    auto node = std::make_unique<FilterNode>();
    node->kind = FilterNode::Or;
    node->kids.push_back(std::move(left));
    while (keyword("OR")) {
      next();
      std::unique_ptr<FilterNode> right;
      st = parseAnd(&right, depth);
      if (st != 0) return st;
      node->kids.push_back(std::move(right));
    }
    *out = std::move(node);
    return 0;
  }

  Status parseAnd(std::unique_ptr<FilterNode>* out, int depth) {
    std::unique_ptr<FilterNode> left;
    Status st = parseUnary(&left, depth);
    if (st != 0) return st;
    if (!keyword("AND")) {
      *out = std::move(left);
      return 0;
    }
    auto node = std::make_unique<FilterNode>();
    node->kind = FilterNode::And;
    node->kids.push_back(std::move(left));
    while (keyword("AND")) {
      next();
      std::unique_ptr<FilterNode> right;
      st = parseUnary(&right, depth);
      if (st != 0) return st;
      node->kids.push_back(std::move(right));
    }
    *out = std::move(node);
    return 0;
  }

  Status parseUnary(std::unique_ptr<FilterNode>* out, int depth) {
    // Only NOT and parentheses raise `depth`. More than kFilterMaxDepth levels are refused, which
    // bounds the recursion.
    if (depth > kFilterMaxDepth) return fail(FILTER_TOO_DEEP, cur_.pos, "");
    // A condition is missing where the input ends, where ')' comes, or where AND/OR comes.
    if (cur_.kind == Tok::End || cur_.kind == Tok::RParen || atBoolean())
      return fail(FILTER_BAD_BOOLEAN, cur_.pos, "condition expected");
    // NOT applies to one unary only: "NOT a AND b" gives And(Not(a), b).
    if (keyword("NOT")) {
      next();
      auto node = std::make_unique<FilterNode>();
      node->kind = FilterNode::Not;
      std::unique_ptr<FilterNode> kid;
      Status st = parseUnary(&kid, depth + 1);
      if (st != 0) return st;
      node->kids.push_back(std::move(kid));
      *out = std::move(node);
      return 0;
    }
    if (cur_.kind == Tok::LParen) {
      // The position of '(' is kept so an unclosed parenthesis is reported where it opened.
      int open = cur_.pos;
      next();
      if (cur_.kind == Tok::RParen)
        return fail(FILTER_BAD_PARENTHESES, cur_.pos, "empty parentheses");
      Status st = parseOr(out, depth + 1);
      if (st != 0) return st;
      if (cur_.kind != Tok::RParen) {
        if (cur_.kind == Tok::End) return fail(FILTER_UNBALANCED, open, "'(' without ')'");
        return fail(FILTER_BAD_BOOLEAN, cur_.pos, cur_.text);
      }
      next();
      return 0;
    }
    return parseCondition(out);
  }

  // Parses field name, operator or LIKE, then constant, and builds a Cmp or Like leaf.
  Status parseCondition(std::unique_ptr<FilterNode>* out) {
    if (cur_.kind != Tok::Word) {
      // Quoted text where a field name belongs is reported as an unknown field.
      if (cur_.kind == Tok::String) return fail(FILTER_NO_FIELD, cur_.pos, cur_.text);
      return fail(FILTER_BAD_OPERATOR, cur_.pos, cur_.text);
    }
    auto node = std::make_unique<FilterNode>();
    int namePos = cur_.pos;
    std::string name = cur_.text;
    // The lookup fills node->field. A missing lookup, an unknown name or field id 0 all count as
    // no field.
    if (!lookup_ || !lookup_(ctx_, name.data(), name.size(), &node->field) || node->field.id == 0)
      return fail(FILTER_NO_FIELD, namePos, name);
    next();
    bool like = false;
    if (cur_.kind == Tok::Op) {
      const std::string& o = cur_.text;
      if (o == "=") node->op = CmpOp::Eq;
      else if (o == "!=" || o == "<>") node->op = CmpOp::Ne;
      else if (o == "<") node->op = CmpOp::Lt;
      else if (o == "<=") node->op = CmpOp::Le;
      else if (o == ">") node->op = CmpOp::Gt;
      else if (o == ">=") node->op = CmpOp::Ge;
      else return fail(FILTER_BAD_OPERATOR, cur_.pos, o);
    } else if (keyword("LIKE")) {
      like = true;
      // LIKE is only accepted on text fields.
      if (node->field.type != kTypeText)
        return fail(FILTER_BAD_OPERATOR, cur_.pos, "LIKE on " + name);
    } else if (cur_.kind == Tok::LParen || cur_.kind == Tok::RParen) {
      return fail(FILTER_BAD_PARENTHESES, cur_.pos, name);
    } else {
      return fail(FILTER_BAD_OPERATOR, cur_.pos, cur_.text);
    }
    next();
    if (cur_.kind == Tok::LParen)
      return fail(FILTER_BAD_PARENTHESES, cur_.pos, "constant expected");
    if (cur_.kind != Tok::Word && cur_.kind != Tok::String)
      return fail(FILTER_BAD_CONSTANT, cur_.pos, "constant expected");
    if (cur_.unclosed) return fail(FILTER_BAD_CONSTANT, cur_.pos, "unclosed quote");
    // Comparisons have this value overwritten by filterConvert.
    node->quoted = cur_.kind == Tok::String;
    if (like) {
      node->kind = FilterNode::Like;
      // A LIKE pattern is not converted; only its trailing blanks are dropped, and it is always
      // shown quoted.
      std::string p = cur_.text;
      while (!p.empty() && p.back() == ' ') p.pop_back();
      node->value = p;
      node->canon = p;
      node->quoted = true;
    } else {
      node->kind = FilterNode::Cmp;
      if (!db::filterConvert(node->field, cur_.text, &node->value, &node->canon, &node->quoted)) {
        fail(FILTER_BAD_CONSTANT, cur_.pos,
             constantFault(name, node->field, cur_.text, cur_.kind == Tok::String));
        // The field id is set after fail() fills err_, so the status is returned directly rather
        // than through fail.
        err_.field = node->field.id;
        return FILTER_BAD_CONSTANT;
      }
    }
    // Consumes the constant so the caller sees the token after the condition.
    next();
    *out = std::move(node);
    return 0;
  }

  const char* s_;
  size_t n_;
  size_t i_ = 0;
  FilterLookupFn lookup_;
  void* ctx_;
  Token cur_;
  FilterError err_;
};

}  // namespace

Status filterCompile(const char* text, FilterLookupFn lookup, void* ctx, Filter** out,
                     FilterError* err) {
  // A null `out` is refused before anything is written.
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = nullptr;
  // A null text is treated as empty, which compiles to no filter.
  if (text == nullptr) text = "";
  // strnlen reads at most kFilterMaxText+1 bytes, enough to tell an overlong text without scanning
  // all of it.
  size_t len = strnlen(text, kFilterMaxText + 1);
  if (len > kFilterMaxText) {
    if (err) *err = FilterError{FILTER_TOO_LONG, static_cast<int>(kFilterMaxText), ""};
    return FILTER_TOO_LONG;
  }
  // Allocation failure anywhere in parsing returns VIEW_NO_FILTER_MEMORY, without filling `err`.
  try {
    Parser p(text, len, lookup, ctx);
    std::unique_ptr<db::FilterNode> root;
    Status st = p.run(&root, err);
    if (st != 0) return st;
    Filter* f = new Filter;
    f->root = std::move(root);
    *out = f;
    return 0;
  } catch (const std::bad_alloc&) {
    return VIEW_NO_FILTER_MEMORY;
  }
}

}  // namespace host
