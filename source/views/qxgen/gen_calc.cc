// Column and row calculations, totals and percentages (gen_steps.h).
#include "gen_steps.h"

namespace qxgen {

host::Status CalcColumns(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                         const CalcScope&) {
  return host::VIEW_OK;
}
host::Status CalcRows(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                      const CalcScope&) {
  return host::VIEW_OK;
}
host::Status CalcPercentages(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                             const CalcScope&) {
  return host::VIEW_OK;
}
host::Status CalcTotals(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                        const CalcScope&) {
  return host::VIEW_OK;
}
host::Status GetRowSeq(work::WorkDb&, const std::string&, int32_t* seq) {
  *seq = 0;
  return host::VIEW_OK;
}

}  // namespace qxgen
