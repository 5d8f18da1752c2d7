// What the rows of a row set name among themselves (row_references.h).
//
// Map: texts; formula tokens; the dependencies and their strongly
// connected parts; the rule.
#include "design/row_references.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "host/text.h"

namespace qxdesign::rowd {
namespace {

// --- texts ------------------------------------------------------------------------------

// `format` with its %s slots taking `args` in order (a slot without an
// argument takes nothing), as the message stack fills a posted text.
std::string Fill(std::string_view format, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t at = 0; at < format.size(); ++at) {
    if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      ++at;
    } else {
      out += format[at];
    }
  }
  return out;
}

// Text `number` of application QX, filled with `args`.
std::string QxText(uint16_t number, std::initializer_list<std::string> args = {}) {
  return Fill(host::textGet(host::kAppQX, number), args);
}

bool IsNode(const RowRefs& r) { return r.type == kTypeFiscal || r.type == kTypeCalc; }

// The indexes of `rows` in line order (by SEQNO; equal lines keep their order).
std::vector<size_t> LineOrder(const std::vector<RowRefs>& rows) {
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows[a].seqNo < rows[b].seqNo; });
  return order;
}

// --- formula tokens --------------------------------------------------------------------

// A "{ROW<id>}" token: where it starts, the ID between "{ROW" and the next
// closing brace, and the token as written.
struct Token {
  size_t pos;
  std::string id;
  std::string text;
};

// Every token of `formula`, left to right. A "{ROW" without a closing brace
// after it is no token (the formula does not compile, which the run says).
std::vector<Token> FormulaTokens(const std::string& formula) {
  std::vector<Token> out;
  for (size_t p = formula.find("{ROW"); p != std::string::npos; p = formula.find("{ROW", p + 1)) {
    const size_t close = formula.find('}', p + 4);
    if (close == std::string::npos) break;
    out.push_back({p, formula.substr(p + 4, close - p - 4), formula.substr(p, close - p + 1)});
  }
  return out;
}

// --- the dependencies and their strongly connected parts ----------------------------------

// Per row, the nodes it depends on (the calculation order's dependencies,
// row_calc_order.h): `nodes` are the fiscal-data and calculation rows in
// line order, `nodeOf` answers the node an ID names (or -1).
template <typename NodeOf>
std::vector<std::vector<size_t>> Dependencies(const std::vector<RowRefs>& rows,
                                              const std::vector<size_t>& nodes, NodeOf nodeOf) {
  std::vector<std::vector<size_t>> out(rows.size());
  std::vector<long> position(rows.size(), -1);
  for (size_t p = 0; p < nodes.size(); ++p) position[nodes[p]] = static_cast<long>(p);
  for (size_t u : nodes) {
    const RowRefs& r = rows[u];
    if (r.type != kTypeCalc) continue;
    if (r.calcType == kCalcList) {
      for (const std::string& ref : r.rows)
        if (const long v = nodeOf(TrimId(ref)); v >= 0) out[u].push_back(static_cast<size_t>(v));
    } else if (r.calcType == kCalcRange) {
      const long f = nodeOf(TrimId(r.rowFrom)), t = nodeOf(TrimId(r.rowTo));
      if (f < 0 || t < 0) continue;
      const long a = position[static_cast<size_t>(f)], b = position[static_cast<size_t>(t)];
      for (long p = std::min(a, b); p <= std::max(a, b); ++p)
        out[u].push_back(nodes[static_cast<size_t>(p)]);
    } else if (r.calcType == kCalcFormula) {
      for (const Token& t : FormulaTokens(r.formula))
        if (const long v = nodeOf(t.id); v >= 0) out[u].push_back(static_cast<size_t>(v));
    }
  }
  return out;
}

// The strongly connected part of each row of the graph `edges` (Tarjan's
// algorithm, without recursion): two rows share a part exactly when each
// depends on the other, directly or through others.
std::vector<size_t> StrongParts(const std::vector<std::vector<size_t>>& edges) {
  constexpr size_t kNone = SIZE_MAX;
  const size_t n = edges.size();
  std::vector<size_t> index(n, kNone), low(n, 0), part(n, kNone), stack;
  std::vector<bool> onStack(n, false);
  std::vector<std::pair<size_t, size_t>> calls;  // row, next edge
  size_t next = 0, parts = 0;
  for (size_t root = 0; root < n; ++root) {
    if (index[root] != kNone) continue;
    calls.emplace_back(root, 0);
    while (!calls.empty()) {
      const size_t v = calls.back().first;
      if (index[v] == kNone) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (calls.back().second < edges[v].size()) {
        const size_t w = edges[v][calls.back().second++];
        if (index[w] == kNone) calls.emplace_back(w, 0);
        else if (onStack[w]) low[v] = std::min(low[v], index[w]);
        continue;
      }
      if (low[v] == index[v]) {
        size_t w = kNone;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          part[w] = parts;
        } while (w != v);
        ++parts;
      }
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
    }
  }
  return part;
}

// The number of "ROW1".."ROW10" (1..10), else 0.
int RowRefNumber(std::string_view field) {
  if (field.size() < 4 || field.size() > 5 || field.substr(0, 3) != "ROW") return 0;
  int k = 0;
  for (char c : field.substr(3)) {
    if (c < '0' || c > '9') return 0;
    k = k * 10 + (c - '0');
  }
  return k >= 1 && k <= kRowRefCount && field[3] != '0' ? k : 0;
}

}  // namespace

// --- the rule ---------------------------------------------------------------------------

RowSetRule::RowSetRule(const std::vector<RowRefs>& rows) : rows_(rows) {
  std::vector<size_t> nodes;
  for (size_t i : LineOrder(rows)) {
    const std::string id = TrimId(rows[i].rowId);
    if (IsNode(rows[i])) nodes.push_back(i);
    if (id.empty()) continue;
    rowById_.emplace(id, i);
    if (IsNode(rows[i])) nodeById_.emplace(id, i);
  }
  part_ =
      StrongParts(Dependencies(rows, nodes, [this](const std::string& id) { return NodeOf(id); }));
}

long RowSetRule::RowOf(const std::string& id) const {
  const auto it = rowById_.find(id);
  return it == rowById_.end() ? -1 : static_cast<long>(it->second);
}

long RowSetRule::NodeOf(const std::string& id) const {
  const auto it = nodeById_.find(id);
  return it == nodeById_.end() ? -1 : static_cast<long>(it->second);
}

bool RowSetRule::Circular(size_t i, long named) const {
  if (named < 0) return false;
  const auto v = static_cast<size_t>(named);
  return v == i || part_[v] == part_[i];
}

bool RowSetRule::NameFault(size_t i, std::string_view field, const std::string& value,
                           RowRefFault* fault) const {
  const RowRefs& r = rows_[i];
  const std::string id = TrimId(value);
  if (id.empty()) return false;
  const bool calc = r.type == kTypeCalc;
  const long at = RowOf(id);
  std::string words;
  if (id == TrimId(r.rowId)) words = calc ? kCalcRowIsSelf : kBaseRowIsSelf;
  else if (at < 0) words = Fill(calc ? kCalcRowMissing : kBaseRowMissing, {id});
  else if (!calc && !IsNode(rows_[static_cast<size_t>(at)])) words = kBaseRowType;
  else if (calc && r.calcType == kCalcRange && RowRefNumber(field) == 0 &&
           !IsNode(rows_[static_cast<size_t>(at)]))
    words = QxText(kTextRangeEndType, {TrimId(r.rowId), id});
  else if (calc && r.calcType == kCalcList && RowRefNumber(field) > 0 && Circular(i, NodeOf(id)))
    words = QxText(kTextCircular);
  if (words.empty()) return false;
  *fault = {i, std::string(field), id, std::move(words)};
  return true;
}

bool RowSetRule::FormulaFault(size_t i, RowRefFault* fault) const {
  const RowRefs& r = rows_[i];
  if (r.type != kTypeCalc || r.calcType != kCalcFormula) return false;
  const std::string self = TrimId(r.rowId);
  for (const Token& t : FormulaTokens(r.formula)) {
    std::string words;
    if (RowOf(t.id) < 0) words = Fill(kFormulaRowMissing, {self, t.id, t.text});
    else if (Circular(i, NodeOf(t.id))) words = QxText(kTextCircular);
    if (words.empty()) continue;
    const size_t piece = std::min(t.pos / kFormulaPieceSize, size_t{kFormulaPieces - 1});
    const size_t from = piece * kFormulaPieceSize;
    const std::string text =
        from < r.formula.size() ? r.formula.substr(from, kFormulaPieceSize) : std::string();
    *fault = {i, "FORMULA" + std::to_string(piece + 1), TrimId(text), std::move(words)};
    return true;
  }
  return false;
}

bool RowSetRule::CheckField(size_t i, std::string_view field, RowRefFault* fault) const {
  const RowRefs& r = rows_[i];
  if (const int k = RowRefNumber(field); k > 0)
    return r.type != kTypeCalc || !NameFault(i, field, r.rows[k - 1], fault);
  if (field == "ROWFROM" || field == "ROWTO")
    return r.type != kTypeCalc ||
           !NameFault(i, field, field == "ROWTO" ? r.rowTo : r.rowFrom, fault);
  if (field == "BASEROW") return r.type != kTypeBase || !NameFault(i, field, r.baseRow, fault);
  if (field.substr(0, 7) != "FORMULA") return true;
  RowRefFault found;
  if (!FormulaFault(i, &found) || (field != "FORMULA" && field != found.field)) return true;
  *fault = std::move(found);
  return false;
}

bool RowSetRule::CheckRange(size_t i, RowRefFault* fault) const {
  const RowRefs& r = rows_[i];
  if (r.type != kTypeCalc || r.calcType != kCalcRange) return true;
  const std::string self = TrimId(r.rowId), from = TrimId(r.rowFrom), to = TrimId(r.rowTo);
  const long a = RowOf(from), b = RowOf(to);
  // An end that names no row, or no fiscal-data or calculation row, is
  // its field's fault alone (NameFault).
  if (a < 0 || b < 0 || !IsNode(rows_[static_cast<size_t>(a)]) ||
      !IsNode(rows_[static_cast<size_t>(b)]))
    return true;
  const int32_t first = rows_[static_cast<size_t>(a)].seqNo;
  const int32_t last = rows_[static_cast<size_t>(b)].seqNo;
  std::string words;
  if (first > last) {
    words = QxText(kTextRangeReversed, {self, from, to});
  } else if ((r.seqNo != 0 && first <= r.seqNo && r.seqNo <= last) ||
             std::count(part_.begin(), part_.end(), part_[i]) > 1) {
    // Its own line inside, or a row inside that depends on it: the range's
    // rows are all it depends on, so a cycle through it runs through one.
    words = QxText(kTextCircular);
  }
  if (words.empty()) return true;
  *fault = {i, "", "", std::move(words)};
  return false;
}

bool RowSetRule::CheckRow(size_t i, RowRefFault* fault) const {
  static constexpr std::string_view kFields[] = {"ROW1",    "ROW2",  "ROW3",    "ROW4",   "ROW5",
                                                 "ROW6",    "ROW7",  "ROW8",    "ROW9",   "ROW10",
                                                 "ROWFROM", "ROWTO", "BASEROW", "FORMULA"};
  for (std::string_view f : kFields)
    if (!CheckField(i, f, fault)) return false;
  return CheckRange(i, fault);
}

bool CheckRowReferences(const std::vector<RowRefs>& rows, RowRefFault* fault) {
  const RowSetRule rule(rows);
  for (size_t i : LineOrder(rows))
    if (!rule.CheckRow(i, fault)) return false;
  return true;
}

}  // namespace qxdesign::rowd
