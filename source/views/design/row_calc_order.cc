// The calculation order of a row set (row_calc_order.h): nodes, dependencies,
// and Kahn's topological sort.
#include "design/row_calc_order.h"

#include <algorithm>
#include <map>
#include <set>

namespace qxdesign::rowd {
namespace {

// Only fiscal-data and calculation rows take part in the order. A reference to a title row, a base
// row or any other type finds no node and so adds no dependency.
bool IsNode(const RowRefs& r) { return r.type == kTypeFiscal || r.type == kTypeCalc; }

// The first row (any type) with ID `id`; -1 when none.
long FindRow(const std::vector<RowRefs>& rows, const std::string& id) {
  // Scans the rows in the order given, not in line order, and compares trimmed IDs. When two rows
  // share an ID, the first one listed wins, whatever its type.
  for (size_t i = 0; i < rows.size(); ++i)
    if (TrimId(rows[i].rowId) == id) return static_cast<long>(i);
  return -1;
}

}  // namespace

// Stops at the first failing row in the order given. Within a row, ROWFROM is checked in full
// before ROWTO, so a missing ROWFROM is reported even when ROWTO is blank too.
bool CheckRangeEnds(const std::vector<RowRefs>& rows, RowProblem* problem) {
  for (const RowRefs& r : rows) {
    if (r.type != kTypeCalc || r.calcType != kCalcRange) continue;
    const std::string self = TrimId(r.rowId);
    const std::string ends[2] = {TrimId(r.rowFrom), TrimId(r.rowTo)};
    long at[2] = {-1, -1};
    for (int e = 0; e < 2; ++e) {
      // The end is trimmed first, so an end of "  " counts as blank.
      if (ends[e].empty()) {
        *problem = {e == 0 ? kTextRangeFromBlank : kTextRangeToBlank, {self}};
        return false;
      }
      at[e] = FindRow(rows, ends[e]);
      if (at[e] < 0) {
        *problem = {kTextRangeEndMissing, {self, ends[e]}};
        return false;
      }
      // FindRow matches rows of any type, so an end that names a title or base row is found here
      // and refused.
      if (!IsNode(rows[static_cast<size_t>(at[e])])) {
        *problem = {kTextRangeEndType, {self, ends[e]}};
        return false;
      }
    }
    // Compares SEQNO, not the IDs. Fiscal 30 listed before Fiscal 10 passes as the range 30..10.
    // Equal lines pass, which allows a range of one row.
    if (rows[static_cast<size_t>(at[0])].seqNo > rows[static_cast<size_t>(at[1])].seqNo) {
      *problem = {kTextRangeReversed, {self, ends[0], ends[1]}};
      return false;
    }
  }
  return true;
}

CalcOrder RowCalcOrder(const std::vector<RowRefs>& rows) {
  // Nodes in line order (by SEQNO; rows given out of order still work).
  std::vector<size_t> nodes;
  for (size_t i = 0; i < rows.size(); ++i)
    if (IsNode(rows[i])) nodes.push_back(i);
  // stable_sort keeps rows with equal SEQNO in the order given, so ties stay deterministic.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](size_t a, size_t b) { return rows[a].seqNo < rows[b].seqNo; });
  const size_t n = nodes.size();
  // emplace never overwrites, so the first node in line order holding an ID owns it.
  std::map<std::string, size_t> position;  // row ID -> node position (first row wins)
  for (size_t p = 0; p < n; ++p) position.emplace(TrimId(rows[nodes[p]].rowId), p);
  auto nodeOf = [&](const std::string& ref) -> long {
    auto it = position.find(TrimId(ref));
    // A blank reference maps to -1 even if some node has a blank ID, so blank fields add no
    // dependency.
    return it == position.end() || it->first.empty() ? -1 : static_cast<long>(it->second);
  };

  // dependsOn[u]: the distinct nodes u refers to.
  std::vector<std::set<size_t>> dependsOn(n);
  for (size_t u = 0; u < n; ++u) {
    const RowRefs& r = rows[nodes[u]];
    if (r.type != kTypeCalc) continue;
    switch (r.calcType) {
      case kCalcList:
        for (const std::string& ref : r.rows) {
          const long v = nodeOf(ref);
          if (v >= 0) dependsOn[u].insert(static_cast<size_t>(v));
        }
        break;
      case kCalcRange: {
        const long f = nodeOf(r.rowFrom), t = nodeOf(r.rowTo);
        if (f < 0 || t < 0) break;
        // The range covers node positions between the two ends in either direction. With nodes 10,
        // 20, 30 at positions 0, 1, 2, row 20 ranging 30..10 gets f=2 and t=0, so it depends on
        // 0..2. That includes itself, so the set is circular.
        for (long v = std::min(f, t); v <= std::max(f, t); ++v)
          dependsOn[u].insert(static_cast<size_t>(v));
        break;
      }
      case kCalcFormula:
        // Every node's ID is tried as a whole token. "{ROW1}" cannot match inside "{ROW10}"
        // because the brace must follow. Blank IDs are skipped, since "{ROW}" would otherwise
        // count.
        for (size_t v = 0; v < n; ++v) {
          const std::string id = TrimId(rows[nodes[v]].rowId);
          if (!id.empty() && r.formula.find("{ROW" + id + "}") != std::string::npos)
            dependsOn[u].insert(v);
        }
        break;
      default: break;
    }
  }

  // Kahn: a node is ready when everything it refers to is done.
  std::vector<std::vector<size_t>> usedBy(n);
  std::vector<size_t> pending(n);
  for (size_t u = 0; u < n; ++u) {
    // dependsOn is a set, so a row named twice needs only one completion to become ready.
    pending[u] = dependsOn[u].size();
    for (size_t v : dependsOn[u]) usedBy[v].push_back(u);
  }
  // ready serves as a FIFO queue read through `next`. Nodes with no dependencies start it in line
  // order.
  std::vector<size_t> ready;
  for (size_t u = 0; u < n; ++u)
    if (pending[u] == 0) ready.push_back(u);
  CalcOrder out;
  std::vector<size_t> order;
  size_t next = 0;
  while (next < ready.size()) {
    const size_t v = ready[next++];
    order.push_back(nodes[v]);
    for (size_t u : usedBy[v])
      if (--pending[u] == 0) ready.push_back(u);
  }
  // Any node never reached lies on a cycle or depends on one. order is then left unmoved, so
  // out.order stays empty.
  if (order.size() != n) {
    out.circular = true;
    return out;
  }
  // order holds indexes into `rows` (nodes[v]), not node positions.
  out.order = std::move(order);
  return out;
}

}  // namespace qxdesign::rowd
