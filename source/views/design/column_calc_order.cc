// The calculation order of calculation columns (column_calc_order.h).
//
// Map: references of one line (LineRefs), the refusal helpers, CalcOrder.
#include "design/column_calc_order.h"

#include <array>
#include <bitset>

#include "design/column_codes.h"
#include "design/column_messages.h"
#include "design/formula_refs.h"

namespace qxdesign::cold {

namespace {

using Refs = std::bitset<kMaxColumns + 1>;

std::string Trimmed(const std::string& code) {
  size_t len = code.size();
  while (len > 0 && (code[len - 1] == ' ' || code[len - 1] == '\0')) --len;
  return code.substr(0, len);
}

CalcOrderResult Refuse(int32_t message, std::vector<std::string> args) {
  CalcOrderResult r;
  r.kind = CalcOrderResult::kRefused;
  r.message = message;
  r.args = std::move(args);
  return r;
}

// What a refusal of one line says; message 0 when the line is sound.
struct LineProblem {
  int32_t message = 0;
  std::vector<std::string> args;
};

// The state the references are checked against: which column numbers have
// a line (any FUNCTION) and which take part in the order (FUNCTION > 0).
struct SetColumns {
  Refs present;
  Refs counted;
};

// Adds the column named by `code` (a required single reference) to `out`.
// `blankMessage` is posted when it is blank (0: blank allowed, no
// reference).
LineProblem AddSingle(const ColumnLine& line, const std::string& code, int32_t blankMessage,
                      const SetColumns& set, Refs* out) {
  const int k = ColumnNumber(code);
  const std::string self = Trimmed(line.colId);
  if (k == 0) {
    if (blankMessage != 0) return {blankMessage, {self}};
    return {};
  }
  if (k == kNotAColumn) return {kMsgNotAColumnCode, {self, Trimmed(code)}};
  if (!set.present[k]) return {kMsgMissingColumn, {self, ColumnName(k)}};
  if (set.counted[k]) out->set(k);
  return {};
}

// The columns calculation column `line` uses, into `out`.
LineProblem LineRefs(const ColumnLine& line, const SetColumns& set, Refs* out) {
  const std::string self = Trimmed(line.colId);
  switch (line.calcType) {
    case kCalcColumns:
      for (int i = 0; i < kOperandCount; ++i) {
        LineProblem p = AddSingle(line, line.refs[kRefCol1 + i], 0, set, out);
        if (p.message != 0) return p;
      }
      return {};
    case kCalcRange: {
      const std::string& from = line.refs[kRefColFrom];
      const std::string& to = line.refs[kRefColTo];
      if (ColumnNumber(from) == 0) return {kMsgFromBlank, {self}};
      if (ColumnNumber(to) == 0) return {kMsgToBlank, {self}};
      for (const std::string* end : {&from, &to}) {
        if (ColumnNumber(*end) == kNotAColumn) return {kMsgNotAColumnCode, {self, Trimmed(*end)}};
      }
      // A range covers whatever columns lie in it; gaps in it are no fault.
      for (int k = ColumnNumber(from); k <= ColumnNumber(to); ++k)
        if (set.counted[k]) out->set(k);
      return {};
    }
    case kCalcPercent2: {
      LineProblem p = AddSingle(line, line.refs[kRefColPer1], kMsgPercentBlank, set, out);
      if (p.message != 0) return p;
      return AddSingle(line, line.refs[kRefColPer2], kMsgPercentOfBlank, set, out);
    }
    case kCalcPercent1: return AddSingle(line, line.refs[kRefColPer1], kMsgPercentBlank, set, out);
    case kCalcFormula:
      for (const FormulaRef& f : FindFormulaRefs(line.formula)) {
        if (f.number == kNotAColumn) return {kMsgNotAColumnCode, {self, "{COL" + f.code + "}"}};
        if (!set.present[f.number]) return {kMsgMissingColumn, {self, ColumnName(f.number)}};
        if (set.counted[f.number]) out->set(f.number);
      }
      return {};
    default: return {};
  }
}

}  // namespace

CalcOrderResult CalcOrder(const std::vector<ColumnLine>& lines) {
  SetColumns set;
  std::array<const ColumnLine*, kMaxColumns + 1> byNumber{};
  bool anyCalc = false;
  for (const ColumnLine& line : lines) {
    const int c = ColumnNumber(line.colId);
    if (c < 1) return Refuse(kMsgBadColumnId, {Trimmed(line.colId)});
    if (set.present[c]) return Refuse(kMsgDuplicateColumn, {ColumnName(c)});
    set.present.set(c);
    byNumber[c] = &line;
    if (line.function > 0) set.counted.set(c);
    if (line.function == kFunctionCalc) anyCalc = true;
  }
  if (!anyCalc) return {};

  // uses[c]: the columns c waits for; usedBy[k]: the columns waiting for k.
  std::array<Refs, kMaxColumns + 1> uses{};
  std::array<Refs, kMaxColumns + 1> usedBy{};
  for (int c = 1; c <= kMaxColumns; ++c) {
    const ColumnLine* line = byNumber[c];
    if (line == nullptr || line->function != kFunctionCalc) continue;
    LineProblem p = LineRefs(*line, set, &uses[c]);
    if (p.message != 0) return Refuse(p.message, std::move(p.args));
    for (int k = 1; k <= kMaxColumns; ++k)
      if (uses[c][k]) usedBy[k].set(c);
  }

  std::array<size_t, kMaxColumns + 1> pending{};
  std::vector<int> stack;
  size_t nodes = 0;
  for (int c = 1; c <= kMaxColumns; ++c) {
    if (!set.counted[c]) continue;
    ++nodes;
    pending[c] = uses[c].count();
    if (pending[c] == 0) stack.push_back(c);
  }
  CalcOrderResult r;
  size_t ordered = 0;
  while (!stack.empty()) {
    const int top = stack.back();
    stack.pop_back();
    if (!r.order.empty()) r.order += ',';
    r.order += ColumnName(top);
    ++ordered;
    for (int w = 1; w <= kMaxColumns; ++w) {
      if (!usedBy[top][w]) continue;
      if (--pending[w] == 0) stack.push_back(w);
    }
  }
  if (ordered != nodes) return Refuse(kMsgCircular, {});
  r.kind = CalcOrderResult::kOrdered;
  return r;
}

}  // namespace qxdesign::cold
