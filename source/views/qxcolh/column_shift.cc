// Column insert and delete with their references (column_shift.h).
//
// Map: shared checks (Refuse, CheckCodes), InsertColumn, DeleteColumn,
// DeleteEmptyColumns.
#include "column_shift.h"

#include "design/column_codes.h"
#include "design/column_messages.h"
#include "design/formula_refs.h"

namespace qxcolh {

using qxdesign::FindFormulaRefs;
using qxdesign::FormulaRef;
using qxdesign::RewriteFormulaRefs;
using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnCode;
using qxdesign::ColumnName;
using qxdesign::ColumnNumber;
using qxdesign::kMaxColumns;
using qxdesign::kNotAColumn;

namespace {

std::string Trimmed(std::string_view code) {
  size_t len = code.size();
  while (len > 0 && (code[len - 1] == ' ' || code[len - 1] == '\0')) --len;
  return std::string(code.substr(0, len));
}

ShiftResult Refuse(int32_t message, std::vector<std::string> args) {
  ShiftResult r;
  r.message = message;
  r.args = std::move(args);
  return r;
}

// Refuses malformed or duplicate line codes and malformed references.
bool CheckCodes(const std::vector<ColumnLine>& lines, ShiftResult* refusal) {
  std::vector<bool> seen(kMaxColumns + 1, false);
  for (const ColumnLine& line : lines) {
    const int c = ColumnNumber(line.colId);
    if (c < 1) {
      *refusal = Refuse(kMsgBadColumnId, {Trimmed(line.colId)});
      return false;
    }
    if (seen[c]) {
      *refusal = Refuse(kMsgDuplicateColumn, {ColumnName(c)});
      return false;
    }
    seen[c] = true;
    for (const std::string& ref : line.refs) {
      if (ColumnNumber(ref) == kNotAColumn) {
        *refusal = Refuse(kMsgNotAColumnCode, {ColumnName(c), Trimmed(ref)});
        return false;
      }
    }
    for (const FormulaRef& f : FindFormulaRefs(line.formula)) {
      if (f.number == kNotAColumn) {
        *refusal = Refuse(kMsgNotAColumnCode, {ColumnName(c), "{COL" + f.code + "}"});
        return false;
      }
    }
  }
  return true;
}

// Applies `map` to every reference and the formula of `line`; false when
// the formula outgrows its field.
template <typename Map>
bool MapLine(ColumnLine* line, const Map& map) {
  for (std::string& ref : line->refs) {
    const int k = ColumnNumber(ref);
    if (k > 0) ref = ColumnCode(map(k));
  }
  line->formula = RewriteFormulaRefs(line->formula, map);
  return line->formula.size() <= kFormulaWidth;
}

// True when `line` names column k in a way a delete cannot keep: an
// operand, a percentage base, a formula placeholder, or a range of that
// column alone (for the calculation type the line uses or not: a stale
// field would come back to life with the wrong column).
bool NamesColumn(const ColumnLine& line, int k) {
  for (int i = 0; i < kOperandCount; ++i)
    if (ColumnNumber(line.refs[kRefCol1 + i]) == k) return true;
  if (ColumnNumber(line.refs[kRefColPer1]) == k || ColumnNumber(line.refs[kRefColPer2]) == k)
    return true;
  if (ColumnNumber(line.refs[kRefColFrom]) == k && ColumnNumber(line.refs[kRefColTo]) == k)
    return true;
  for (const FormulaRef& f : FindFormulaRefs(line.formula))
    if (f.number == k) return true;
  return false;
}

}  // namespace

ShiftResult InsertColumn(const std::vector<ColumnLine>& lines, std::string_view at) {
  const int n = ColumnNumber(at);
  if (n < 1) return Refuse(kMsgBadColumnId, {Trimmed(at)});
  ShiftResult refusal;
  if (!CheckCodes(lines, &refusal)) return refusal;
  const std::string last = ColumnName(kMaxColumns);
  for (const ColumnLine& line : lines) {
    if (ColumnNumber(line.colId) == kMaxColumns) return Refuse(kMsgSetFull, {last});
  }
  for (const ColumnLine& line : lines) {
    bool namesLast = false;
    for (const std::string& ref : line.refs) namesLast |= ColumnNumber(ref) == kMaxColumns;
    for (const FormulaRef& f : FindFormulaRefs(line.formula)) namesLast |= f.number == kMaxColumns;
    if (namesLast) return Refuse(kMsgRefersToLast, {Trimmed(line.colId), last});
  }
  ShiftResult r;
  r.lines = lines;
  const auto up = [n](int k) { return k >= n ? k + 1 : k; };
  for (ColumnLine& line : r.lines) {
    const int c = ColumnNumber(line.colId);
    line.colId = ColumnCode(up(c));
    if (!MapLine(&line, up)) return Refuse(kMsgFormulaTooLong, {ColumnName(up(c))});
  }
  r.ok = true;
  return r;
}

ShiftResult DeleteColumn(const std::vector<ColumnLine>& lines, std::string_view at) {
  const int n = ColumnNumber(at);
  if (n < 1) return Refuse(kMsgBadColumnId, {Trimmed(at)});
  ShiftResult refusal;
  if (!CheckCodes(lines, &refusal)) return refusal;
  bool exists = false;
  for (const ColumnLine& line : lines) exists |= ColumnNumber(line.colId) == n;
  if (!exists) return Refuse(kMsgNoSuchColumn, {ColumnName(n)});
  for (const ColumnLine& line : lines) {
    if (ColumnNumber(line.colId) != n && NamesColumn(line, n))
      return Refuse(kMsgColumnReferenced, {ColumnName(n), Trimmed(line.colId)});
  }

  ShiftResult r;
  const auto down = [n](int k) { return k > n ? k - 1 : k; };
  for (const ColumnLine& old : lines) {
    const int c = ColumnNumber(old.colId);
    if (c == n) continue;
    ColumnLine line = old;
    // Heading spans and range ends at the deleted column: a span or a
    // range ending there ends at the column before it (a span of the
    // column's own heading becomes blank); a range starting there keeps its
    // code, which the mapping below leaves to the column that moves into
    // the deleted column's place.
    for (int i = 0; i < kHeadingLines; ++i) {
      std::string& span = line.refs[kRefHdrTo1 + i];
      if (ColumnNumber(span) == n) span = ColumnCode(c < n - 1 ? n - 1 : 0);
    }
    std::string& to = line.refs[kRefColTo];
    if (ColumnNumber(to) == n) to = ColumnCode(n - 1);
    const int newC = down(c);
    line.colId = ColumnCode(newC);
    if (!MapLine(&line, down)) return Refuse(kMsgFormulaTooLong, {ColumnName(newC)});
    r.lines.push_back(std::move(line));
  }
  r.deleted = {ColumnCode(n)};
  r.ok = true;
  return r;
}

ShiftResult DeleteEmptyColumns(const std::vector<ColumnLine>& lines) {
  ShiftResult refusal;
  if (!CheckCodes(lines, &refusal)) return refusal;
  std::vector<bool> empty(kMaxColumns + 1, false);
  for (const ColumnLine& line : lines)
    if (line.function == kFunctionEmpty && line.headingsBlank)
      empty[ColumnNumber(line.colId)] = true;
  // From the last empty column to the first, as a series of single deletes
  // would refuse.
  for (int k = kMaxColumns; k >= 1; --k) {
    if (!empty[k]) continue;
    for (const ColumnLine& line : lines) {
      const int c = ColumnNumber(line.colId);
      if (!empty[c] && NamesColumn(line, k))
        return Refuse(kMsgColumnReferenced, {ColumnName(k), Trimmed(line.colId)});
    }
  }
  ShiftResult r;
  for (const ColumnLine& line : lines) {
    if (empty[ColumnNumber(line.colId)]) r.deleted.push_back(line.colId);
    else r.lines.push_back(line);
  }
  r.ok = true;
  return r;
}

}  // namespace qxcolh
