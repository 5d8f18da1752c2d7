// Selection criteria of a column of amounts (column_criteria.h).
#include "design/column_criteria.h"

namespace qxdesign::cold {

bool ColumnHasCriteria(int32_t function, const std::string& selCrit) {
  return function >= 5 && function <= 8 && !selCrit.empty();
}

}  // namespace qxdesign::cold
