// Renumbering the rows of a row set (renumber.h).
#include "renumber.h"

#include <set>

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

// The opening of a formula token. sizeof counts the terminating NUL, so the length is one less: 4
// for "{ROW", which is what compare and substr below step over.
constexpr char kTokenOpen[] = "{ROW";
constexpr size_t kTokenOpenLen = sizeof kTokenOpen - 1;

using IdMap = std::vector<std::pair<std::string, std::string>>;

// Linear search in which the first pair whose old ID equals `id` wins. The returned pointer points
// into `map` and is only valid while the map lives unchanged.
const std::string* Find(const IdMap& map, const std::string& id) {
  for (const auto& p : map)
    if (p.first == id) return &p.second;
  return nullptr;
}

// Calls fn(id) for each "{ROW<id>}" token of `formula`, in the order
// RenameFormulaTokens meets them.
template <typename Fn>
void ForEachToken(const std::string& formula, Fn fn) {
  // Every position is tried, so text inside a token is scanned again. For "{ROW{ROW10}}" fn first
  // gets "{ROW10" and then "10". An ID like "{ROW10" is never a new ID, so the dangling check lets
  // it pass.
  for (size_t i = 0; i < formula.size(); ++i) {
    if (formula.compare(i, kTokenOpenLen, kTokenOpen) != 0) continue;
    const size_t close = formula.find('}', i + kTokenOpenLen);
    // With no '}' after this opening there is none after any later opening either, so no further
    // token can close and the scan stops.
    if (close == std::string::npos) return;
    fn(formula.substr(i + kTokenOpenLen, close - i - kTokenOpenLen));
  }
}

}  // namespace

// The reference is trimmed before lookup, so a padded "10          " finds the pair for "10" and
// comes back as the unpadded new ID. A blank or unmapped reference is returned untrimmed, padding
// and all.
std::string rowhRenameRef(const std::string& ref, const IdMap& map) {
  const std::string id = TrimId(ref);
  if (id.empty()) return ref;
  const std::string* to = Find(map, id);
  return to ? *to : ref;
}

// Reads only `formula` and appends to `out`, jumping past each rewritten token, so replaced text
// is never looked at again. The ID between "{ROW" and "}" is matched as it stands, without
// trimming.
std::string RenameFormulaTokens(const std::string& formula, const IdMap& map) {
  std::string out;
  size_t i = 0;
  while (i < formula.size()) {
    if (formula.compare(i, kTokenOpenLen, kTokenOpen) == 0) {
      const size_t close = formula.find('}', i + kTokenOpenLen);
      // An unclosed "{ROW10" falls through and is copied one character at a time.
      if (close != std::string::npos) {
        const std::string* to =
            Find(map, formula.substr(i + kTokenOpenLen, close - i - kTokenOpenLen));
        // An unmapped token such as "{ROW999}", or an opening whose ID is itself a token, copies
        // only its '{' here. The scan then goes on inside it, so "{ROW{ROW10}}" still becomes
        // "{ROW{ROW20}}".
        if (to != nullptr) {
          out += kTokenOpen + *to + "}";
          i = close + 1;
          continue;
        }
      }
    }
    out += formula[i++];
  }
  return out;
}

bool rowhRenumber(const std::vector<RowRefs>& rows, int32_t start, int32_t step, RenumberPlan* plan,
                  RowProblem* problem) {
  // The input checks run in this order, so start -1 with step 0 reports the start.
  if (start < 0) {
    *problem = {kTextStartNegative, {}};
    return false;
  }
  if (step == 0) {
    *problem = {kTextIncrementZero, {}};
    return false;
  }
  if (step < 0) {
    *problem = {kTextIncrementNegative, {}};
    return false;
  }

  // The map, in line order.
  IdMap map;
  std::set<std::string> oldIds, newIds;
  for (size_t k = 0; k < rows.size(); ++k) {
    // Computed in 64 bits so that a large start or step cannot wrap; an ID that grows too long is
    // refused just below instead.
    const int64_t number = int64_t{start} + static_cast<int64_t>(k) * step;
    std::string id = std::to_string(number);
    if (id.size() > kRowIdSize) {
      *problem = {kTextRenumberIdLong, {id}};
      return false;
    }
    // Old IDs are stored trimmed so that they match what rowhRenameRef and the dangling check look
    // up.
    const std::string old = TrimId(rows[k].rowId);
    map.emplace_back(old, id);
    oldIds.insert(old);
    newIds.insert(id);
  }

  // A reference that names no row must not come to name one.
  auto dangling = [&](const RowRefs& row, const std::string& ref) {
    const std::string id = TrimId(ref);
    // A blank reference passes, and so do one that names a row of the set (it will be renamed) and
    // one equal to no new ID. Example: rows 100 and 110 renumbered from 10 by 10 give 10 and 20,
    // so a reference "10" that named no row would start naming one and is refused.
    if (id.empty() || oldIds.count(id) != 0 || newIds.count(id) == 0) return false;
    *problem = {kTextRenumberDangling, {TrimId(row.rowId), id}};
    return true;
  };

  // Work happens on a copy. *plan is only assigned after every row has passed, so a refusal leaves
  // it as it was.
  RenumberPlan out;
  out.map = map;
  out.rows = rows;
  for (size_t k = 0; k < rows.size(); ++k) {
    const RowRefs& row = rows[k];
    RowRefs& to = out.rows[k];
    to.rowId = map[k].second;
    for (int n = 0; n < kRowRefCount; ++n) {
      // Each reference is checked before it is renamed, and the first dangling one ends the whole
      // plan.
      if (dangling(row, row.rows[n])) return false;
      to.rows[n] = rowhRenameRef(row.rows[n], map);
    }
    for (auto [from, dest] :
         {std::pair{&row.rowFrom, &to.rowFrom}, std::pair{&row.rowTo, &to.rowTo},
          std::pair{&row.baseRow, &to.baseRow}}) {
      if (dangling(row, *from)) return false;
      *dest = rowhRenameRef(*from, map);
    }
    bool bad = false;
    // The latch keeps the first dangling token's problem; dangling rewrites *problem every time it
    // returns true.
    ForEachToken(row.formula, [&](const std::string& id) {
      if (!bad && dangling(row, id)) bad = true;
    });
    if (bad) return false;
    to.formula = RenameFormulaTokens(row.formula, map);
    // Trailing padding does not count against kFormulaSize.
    if (TrimId(to.formula).size() > kFormulaSize) {
      *problem = {kTextRenumberFormulaLong, {TrimId(row.rowId)}};
      return false;
    }
  }
  *plan = std::move(out);
  return true;
}

}  // namespace qxrowh
