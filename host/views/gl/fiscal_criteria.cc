// Selection criteria of the fiscal-set view (fiscal_criteria.h).
#include "fiscal_criteria.h"

#include "host/decimal.h"

namespace gl0031 {

std::string criteriaRefusal(const std::string& field) {
  return "Selection criteria of fiscal sets may name only FSCSYR, FSCSDSG, FSCSCURN and "
         "FSCSCURTYP, not " +
         field + ".";
}

namespace {

// Renders field names of the criteria fields only; the first other field
// met is kept in *ctx.
bool OnlyCriteria(void* ctx, int32_t id, std::string* name) {
  for (int32_t n : kCriteriaFields)
    if (n == id) {
      *name = "F" + std::to_string(id);
      return true;
    }
  auto* other = static_cast<int32_t*>(ctx);
  if (*other == 0) *other = id;
  return false;
}

const void* KeyValue(void* ctx, int32_t id) {
  const auto* k = static_cast<const SetKeyValues*>(ctx);
  switch (id) {
    case 2: return k->year;
    case 3: return k->designator;
    case 4: return k->currency;
    case 5: return k->currencyType;
    default: return nullptr;
  }
}

}  // namespace

bool criteriaFieldsOnly(const host::Filter* f, int32_t* other) {
  *other = 0;
  if (f == nullptr) return true;
  if (host::filterRefersOnly(f, kCriteriaFields, 4)) return true;
  // The render stops at the first field it cannot name: that field.
  std::string text;
  host::filterRender(f, OnlyCriteria, other, &text);
  return false;
}

host::Status criteriaSelect(const host::Filter* f, const SetKeyValues& key) {
  if (f == nullptr) return 0;
  SetKeyValues k = key;
  return host::filterEvaluate(f, KeyValue, &k);
}

host::Status scaleToPercent(unsigned char amount[10], int percent) {
  if (percent == 100) return 0;
  __int128 x = 0;
  host::Status s = host::decToScaled(amount, 10, &x);
  if (s != 0) return s;
  const __int128 num = x * percent;
  const __int128 a = num < 0 ? -num : num;
  const __int128 q = (2 * a + 100) / 200;
  return host::decFromScaled(amount, 10, num < 0 ? -q : q);
}

}  // namespace gl0031
