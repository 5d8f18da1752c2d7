// Which host tables live in which database, and their creation.
#include "host_tables.h"

#include "as_tables.h"
#include "cs_tables.h"
#include "gl_tables.h"
#include "host/table.h"

namespace host::tables {

const std::vector<const TableLayout*>& companyTables() {
  // Each list is a function-local static built once on first call, and its pointers stay valid
  // because the layouts are function statics too.
  static const std::vector<const TableLayout*> list = {
      &csCompany(),  &csFiscalCalendar(), &csSequence(),          &glOptions(),
      &glSegments(), &glSegmentValues(),  &glAccountGroups(),     &glAccounts(),
      &glRollups(),  &glFiscalSets(),     &glOptFieldLocations(),
  };
  return list;
}

const std::vector<const TableLayout*>& systemTables() {
  static const std::vector<const TableLayout*> list = {
      &asOrganisations(), &asUsers(),          &csCurrencies(),
      &csRateTypes(),     &csCurrencyTables(), &csRates(),
  };
  return list;
}

Status createTables(LinkId link, const std::vector<const TableLayout*>& list, std::string* why) {
  for (const TableLayout* t : list) {
    // An invalid layout stops the run before any probe of that table; tables earlier in the list
    // stay as they are.
    if (!t->valid()) {
      if (why) *why = t->name() + ": " + t->why();
      return DB_BAD_LAYOUT;
    }
    TableInfo info{};
    Status st = tblProbe(link, &t->spec(), &info);
    if (st == 0) continue;  // present: kept as it is
    // Any probe status other than 0 or DB_TABLE_MISSING skips the create and falls through to the
    // failure below.
    if (st == DB_TABLE_MISSING) {
      st = tblCreate(link, &t->spec(), t->fields().data(), t->keyWords().data());
    }
    if (st != 0) {
      if (why) *why = "table " + t->name();
      return st;
    }
  }
  return 0;
}

}  // namespace host::tables
