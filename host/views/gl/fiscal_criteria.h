// Selection criteria of the fiscal-set view GL0031: a filter over the key
// fields that tell one account's fiscal sets apart (year, designator,
// currency, currency type), kept by the instance after a browse made while
// field 225 is 1, and applied to the sets its keyed reads and amount gets
// look at (see host/views/README.md).
#ifndef HOST_VIEWS_GL_FISCAL_CRITERIA_H
#define HOST_VIEWS_GL_FISCAL_CRITERIA_H

#include <cstdint>
#include <string>

#include "host/filter.h"
#include "host/status.h"

namespace gl0031 {

// The view fields a criteria filter may name: 2 FSCSYR, 3 FSCSDSG,
// 4 FSCSCURN, 5 FSCSCURTYP.
inline constexpr int32_t kCriteriaFields[] = {2, 3, 4, 5};

// The message of a criteria filter that names another field.
std::string criteriaRefusal(const std::string& field);

// True when filter `f` names only the criteria fields; otherwise false
// with *other the number of a field it names besides them.
bool criteriaFieldsOnly(const host::Filter* f, int32_t* other);

// The key values of one fiscal set as the criteria test them: the year
// (4 characters), designator, currency (3) and currency type, each in
// its stored form.
struct SetKeyValues {
  const char* year;
  const char* designator;
  const char* currency;
  const char* currencyType;
};

// Whether the set of `key` meets criteria `f` (nullptr: every set does).
// 0 yes, FILTER_NO_MATCH no, or the evaluation's error status.
host::Status criteriaSelect(const host::Filter* f, const SetKeyValues& key);

// `amount` (10-byte packed, 3 decimals) scaled to `percent` of itself,
// rounded half away from zero to 3 decimals; 100 leaves it alone.
host::Status scaleToPercent(unsigned char amount[10], int percent);

}  // namespace gl0031

#endif  // HOST_VIEWS_GL_FISCAL_CRITERIA_H
