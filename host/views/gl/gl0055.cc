// GL0055: account groups (1 ACCTGRPCOD, 2 ACCTGRPDES, 3 ACCTGRPSCD,
// 4 GRPCOD category 10..210). GRPCOD is checked by the rule of
// host/master_rules.h when it is put with checks on and when the record
// is verified.
#include <cstring>
#include <iterator>

#include "host/master_rules.h"
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"

namespace {

constexpr int32_t kGrpCod = 4;

host::Status CheckCategory(tmpl::ViewInstance* v, int32_t, const void* value) {
  int16_t code = 0;
  std::memcpy(&code, value, sizeof code);
  return hostview::refuseFault(v, host::groupCategoryFault(code));
}

constexpr hostview::FieldRule kRules[] = {{kGrpCod, CheckCategory}};

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"GL0055", 61040, &host::tables::glAccountGroups()};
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
