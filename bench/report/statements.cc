// The statements of the benchmark (statements.h).
#include "statements.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace bench {

// Row set BS with columns CYPYV. Each account row takes an inclusive category range, so 120 takes
// 10 to 40. Uncategorized accounts go to 330 when of type I, otherwise to 210. A total may sum
// other totals, as 350 sums 300 and 340. The static is built on the first call, and the returned
// reference stays valid after it.
const Statement& balanceSheet() {
  static const Statement s = {"BS",
                              "CYPYV",
                              {{"120", 10, 40, Unclassified::kNone},
                               {"150", 50, 50, Unclassified::kNone},
                               {"160", 60, 60, Unclassified::kNone},
                               {"190", 70, 70, Unclassified::kNone},
                               {"210", 0, 0, Unclassified::kNotIncome},
                               {"250", 80, 90, Unclassified::kNone},
                               {"280", 100, 110, Unclassified::kNone},
                               {"320", 120, 130, Unclassified::kNone},
                               {"330", 140, 210, Unclassified::kIncome}},
                              {{"130", {"120"}},
                               {"170", {"150", "160"}},
                               {"200", {"190"}},
                               {"220", {"130", "170", "200", "210"}},
                               {"260", {"250"}},
                               {"290", {"280"}},
                               {"300", {"260", "290"}},
                               {"340", {"320", "330"}},
                               {"350", {"300", "340"}}}};
  return s;
}

// Row set IS with columns P12: one category per row, and uncategorized income accounts go to 220.
// Totals nest, as 230 sums 200, which sums 180, which sums 130. Each total is listed after the
// totals it reads.
const Statement& incomeStatement() {
  static const Statement s = {"IS",
                              "P12",
                              {{"110", 140, 140, Unclassified::kNone},
                               {"120", 150, 150, Unclassified::kNone},
                               {"140", 160, 160, Unclassified::kNone},
                               {"150", 170, 170, Unclassified::kNone},
                               {"160", 180, 180, Unclassified::kNone},
                               {"170", 190, 190, Unclassified::kNone},
                               {"190", 200, 200, Unclassified::kNone},
                               {"210", 210, 210, Unclassified::kNone},
                               {"220", 0, 0, Unclassified::kIncome}},
                              {{"130", {"110", "120"}},
                               {"180", {"130", "140", "150", "160", "170"}},
                               {"200", {"180", "190"}},
                               {"230", {"200", "210", "220"}}}};
  return s;
}

// The first row in declaration order that matches wins, so overlapping ranges resolve to the
// earlier row. Category 0 is what report_floor passes for inactive or ungrouped accounts. In BS,
// type 'I' skips 210 and returns 330. nullptr means no row fits, and report_floor's flush then
// drops the account.
const AccountRow* rowOf(const Statement& statement, int category, char type) {
  for (const AccountRow& r : statement.accounts) {
    if (category == 0) {
      if (r.unclassified == Unclassified::kIncome && type == 'I') return &r;
      if (r.unclassified == Unclassified::kNotIncome && type != 'I') return &r;
      if (r.catFrom == 0 && r.unclassified == Unclassified::kNone) return &r;
      continue;
    }
    // Example in BS: category 75 lies in no range (70 to 70, then 80 to 90), so the loop ends with
    // nullptr.
    if (category >= r.catFrom && category <= r.catTo) return &r;
  }
  return nullptr;
}

// Each (section, column) present gets every total written, even when the sum is 0. Rows missing
// from figures count as 0.
void addTotals(const Statement& statement, Figures* figures) {
  std::set<std::pair<int, std::string>> cells;  // (section, column)
  for (const auto& [k, v] : *figures) cells.insert({k.section, k.column});
  for (const auto& [section, column] : cells) {
    // Totals are summed in declaration order and read totals already written here. That is why 220
    // sees the new 130, 170 and 200.
    for (const TotalRow& t : statement.totals) {
      int64_t sum = 0;
      for (const char* r : t.rows) {
        auto it = figures->find(Key{section, r, column});
        if (it != figures->end()) sum += it->second;
      }
      (*figures)[Key{section, t.id, column}] = sum;
    }
  }
}

// Run this after addTotals, so total rows also get their calculated column. For CYPYV, an A of
// 1500000 and a B of 1200000 give a C of 300000 (thousandths).
void addCalculatedColumns(const Statement& statement, Figures* figures) {
  const bool twelve = std::string(statement.columnSet) == "P12";
  std::set<std::pair<int, std::string>> lines;  // (section, row)
  for (const auto& [k, v] : *figures) lines.insert({k.section, k.row});
  for (const auto& [section, row] : lines) {
    // Named locals for the lambda: clang 14 cannot capture a structured binding.
    const int lineSection = section;
    const std::string& lineRow = row;
    // Rows lacking a column count as 0. The lambda looks the row up again, so M sums only A to L.
    auto at = [&](const char* col) {
      auto it = figures->find(Key{lineSection, lineRow, col});
      return it == figures->end() ? 0 : it->second;
    };
    if (twelve) {
      int64_t sum = 0;
      for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
        sum += at(c);
      (*figures)[Key{section, row, "M"}] = sum;
    } else {
      (*figures)[Key{section, row, "C"}] = at("A") - at("B");
    }
  }
}

// The amount columns and then the calculated one, in the order printTotals reads COL fields.
const std::vector<std::string>& comparedColumns(const Statement& statement) {
  static const std::vector<std::string> bs = {"A", "B", "C"};
  static const std::vector<std::string> is = {"A", "B", "C", "D", "E", "F", "G",
                                              "H", "I", "J", "K", "L", "M"};
  return std::string(statement.columnSet) == "P12" ? is : bs;
}

// Amounts are in thousandths: -1234567 prints as "total 1 350 C -1234.567". Negating through
// uint64_t also covers INT64_MIN.
std::string totalLine(const Key& k, int64_t amount) {
  char buf[128];
  const char* sign = amount < 0 ? "-" : "";
  const uint64_t a = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::snprintf(buf, sizeof buf, "total %d %s %s %s%" PRIu64 ".%03" PRIu64, k.section,
                k.row.c_str(), k.column.c_str(), sign, a / 1000, a % 1000);
  return buf;
}

// The inverse of totalLine. On any mismatch it returns false and leaves k and amount untouched.
bool parseTotalLine(const std::string& line, Key* k, int64_t* amount) {
  char row[32], column[8], value[48];
  int section = 0;
  if (std::sscanf(line.c_str(), "total %d %31s %7s %47s", &section, row, column, value) != 4)
    return false;
  std::string v = value;
  const bool negative = !v.empty() && v[0] == '-';
  if (negative) v.erase(0, 1);
  const size_t dot = v.find('.');
  // Exactly three decimals are accepted: "12.500" gives 12500, while "12.5" is rejected.
  if (dot == std::string::npos || v.size() - dot != 4) return false;
  const int64_t whole = std::strtoll(v.substr(0, dot).c_str(), nullptr, 10);
  const int64_t frac = std::strtoll(v.substr(dot + 1).c_str(), nullptr, 10);
  *amount = (whole * 1000 + frac) * (negative ? -1 : 1);
  k->section = section;
  k->row = row;
  k->column = column;
  return true;
}

// Thousandths to hundredths, half away from zero: 1235 gives 124, -1235 gives -124, 1234 gives
// 123.
int64_t cents(int64_t amount) { return amount >= 0 ? (amount + 5) / 10 : -((-amount + 5) / 10); }

}  // namespace bench
