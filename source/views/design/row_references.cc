// What the rows of a row set name among themselves (row_references.h).
#include "design/row_references.h"

namespace qxdesign::rowd {
namespace {

// The type of the first row with ID `id`; false when the set holds none.
bool TypeOf(const std::vector<RowRefs>& rows, const std::string& id, int16_t* type) {
  for (const RowRefs& r : rows)
    if (TrimId(r.rowId) == id) {
      *type = r.type;
      return true;
    }
  return false;
}

// `format` with its one %s replaced by `id`.
std::string Filled(const char* format, const std::string& id) {
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, id);
  return text;
}

// The fields a row of its type names other rows in, in field order.
std::vector<std::pair<std::string, const std::string*>> NamesOf(const RowRefs& r) {
  std::vector<std::pair<std::string, const std::string*>> names;
  if (r.type == kTypeCalc) {
    for (int k = 0; k < kRowRefCount; ++k)
      names.emplace_back("ROW" + std::to_string(k + 1), &r.rows[k]);
    names.emplace_back("ROWFROM", &r.rowFrom);
    names.emplace_back("ROWTO", &r.rowTo);
  } else if (r.type == kTypeBase) {
    names.emplace_back("BASEROW", &r.baseRow);
  }
  return names;
}

// The row view's words for `id` named in a row of type `rowType` whose own
// ID is `self`; empty when the name passes.
std::string Refusal(const std::vector<RowRefs>& rows, int16_t rowType, const std::string& self,
                    const std::string& id) {
  const bool calc = rowType == kTypeCalc;
  if (id == self) return calc ? kCalcRowIsSelf : kBaseRowIsSelf;
  int16_t type = 0;
  if (!TypeOf(rows, id, &type)) return Filled(calc ? kCalcRowMissing : kBaseRowMissing, id);
  if (!calc && type != kTypeFiscal && type != kTypeCalc) return kBaseRowType;
  return {};
}

}  // namespace

bool CheckRowReferences(const std::vector<RowRefs>& rows, RowRefFault* fault) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string self = TrimId(rows[i].rowId);
    for (const auto& [field, value] : NamesOf(rows[i])) {
      const std::string id = TrimId(*value);
      if (id.empty()) continue;
      std::string words = Refusal(rows, rows[i].type, self, id);
      if (words.empty()) continue;
      *fault = {i, field, id, std::move(words)};
      return false;
    }
  }
  return true;
}

}  // namespace qxdesign::rowd
