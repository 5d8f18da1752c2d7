// CS0001: company profile, one record per company database (1 ORGID,
// 2 CONAME, 3..6 ADDR01..04, ... 19 PERDFSC, 21 HOMECUR; cs_tables.h).
// HOMECUR must name a currency of the system database, PERDFSC be 12 or
// 13 and each text of the name and address (companyLineFields) one line
// (the rules of host/master_rules.h), checked when they are put with
// checks on and when the record is verified.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/master_rules.h"
#include "host/tables/cs_tables.h"
#include "host/value_text.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int32_t kPeriods = 19, kHomeCur = 21;

host::Status CheckPeriods(tmpl::ViewInstance* v, int32_t, const void* value) {
  int16_t periods = 0;
  std::memcpy(&periods, value, sizeof periods);
  return hostview::refuseFault(v, host::companyPeriodsFault(periods));
}

host::Status CheckHomeCurrency(tmpl::ViewInstance* v, int32_t, const void* value) {
  const host::FieldEntry& e = host::tables::csCompany().field("HOMECUR");
  host::LinkId system = 0;
  host::Status st = host::lnkSystem(v->hpib, &system);
  if (st != host::VIEW_OK) return st;
  std::string fault;
  st = host::currencyCodeFault(system, "HOMECUR",
                               std::string(static_cast<const char*>(value), e.wLength), &fault);
  if (st != host::VIEW_OK) return st;
  return hostview::refuseFault(v, fault);
}

host::Status CheckOneLine(tmpl::ViewInstance* v, int32_t field, const void* value) {
  const host::tables::TableLayout& t = host::tables::csCompany();
  const int index = t.viewField(field);
  const host::FieldEntry& e = t.fields()[static_cast<size_t>(index)];
  std::string text(static_cast<const char*>(value), e.wLength);
  text.resize(std::min(text.find('\0'), text.size()));
  return hostview::refuseFault(
      v, host::companyLineFault(t.names()[static_cast<size_t>(index)], host::latin1ToUtf8(text)));
}

// The profile's rules: its number of periods, its currency, and its texts
// one line each.
const std::vector<hostview::FieldRule>& Rules() {
  static const std::vector<hostview::FieldRule> rules = [] {
    std::vector<hostview::FieldRule> out = {{kPeriods, CheckPeriods},
                                            {kHomeCur, CheckHomeCurrency}};
    const host::tables::TableLayout& t = host::tables::csCompany();
    for (const std::string& name : host::companyLineFields())
      out.push_back({hostview::viewFieldOf(t, t.find(name)), CheckOneLine});
    return out;
  }();
  return rules;
}

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"CS0001", 61100, &host::tables::csCompany()};
  spec.rules = Rules().data();
  spec.ruleCount = Rules().size();
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
