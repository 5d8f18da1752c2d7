// Selection criteria of a column of amounts.
//
// A column of FUNCTION 5 to 8 adds up only the fiscal sets its selection
// criteria (SELCRIT) select. The criteria are a filter that the company's
// fiscal-set view GL0031 takes: put field 225 = 1, browse with the
// criteria, put field 227 = 100 (host/views/README.md). GL0031 refuses
// criteria that name a field it cannot tell sets apart by, or that do not
// compile, with its own message. The report generator puts the criteria of
// each such column into force before the column's amounts; the column
// details view asks GL0031 the same question when the criteria are typed,
// so that a run does not meet criteria it cannot use.
#ifndef DESIGN_COLUMN_CRITERIA_H
#define DESIGN_COLUMN_CRITERIA_H

#include <cstdint>
#include <string>

namespace qxdesign::cold {

// GL0031: 1 while criteria are in force (0 suspends them).
inline constexpr int32_t kFiscalCriteriaSwitch = 225;
// GL0031: the share, in percent, of the selected amount an amount answers.
inline constexpr int32_t kFiscalCriteriaPercent = 227;

// Whether a column of `function` with selection criteria `selCrit`
// (trailing blanks removed) reads its amounts under criteria.
bool ColumnHasCriteria(int32_t function, const std::string& selCrit);

}  // namespace qxdesign::cold

#endif  // DESIGN_COLUMN_CRITERIA_H
