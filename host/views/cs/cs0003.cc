// CS0003: currencies of the system database (1 CURID, 2 CURNAME, 3 SYMBOL,
// 4 DECIMALS, 5 SYMBOLPOS, 6 THOUSSEP, 7 DECSEP, 8 NEGDISP). DECIMALS is
// checked by the rule of host/master_rules.h (0 to 3) when it is put with
// checks on and when the record is verified.
#include <cstring>
#include <iterator>

#include "host/master_rules.h"
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"

namespace {

constexpr int32_t kDecimals = 4;

host::Status CheckDecimals(tmpl::ViewInstance* v, int32_t, const void* value) {
  int16_t decimals = 0;
  std::memcpy(&decimals, value, sizeof decimals);
  return hostview::refuseFault(v, host::currencyDecimalsFault(decimals));
}

constexpr hostview::FieldRule kRules[] = {{kDecimals, CheckDecimals}};

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"CS0003", 61150, &host::tables::csCurrencies()};
  spec.rules = kRules;
  spec.ruleCount = std::size(kRules);
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
