// Compact descriptions of the organisation and user tables. AS0020 numbers
// its view fields from 0, so the comments give both numbers.
#include "as_tables.h"

namespace host::tables {

namespace {

constexpr FieldRun kOrganisations[] = {
    text("ORGID", 6),     // view 0 (table 1)
    text("ORGDESC", 60),  // view 1 (2)
    int16("ORGTYPE"),     // view 2 (3): kOrgSystem or kOrgCompany
    text("SYSORGID", 6),  // view 3 (4): system database of a company
    text("HOMECUR", 3),   // view 4 (5): functional currency of a company
};

constexpr FieldRun kUsers[] = {
    text("USERID", 8),     // 1
    text("USERNAME", 60),  // 2
    text("EMAIL1", 60),    // 3
    text("EMAIL2", 60),    // 4
    text("PHONE", 30),     // 5
    text("LANGUAGE", 3),   // 6
    int16("USERSTATUS"),   // 7 1 active, 0 locked
};

}  // namespace

const TableLayout& asOrganisations() {
  static const TableLayout t({"ASORGS", 1, kOrganisations, {}});
  return t;
}
const TableLayout& asUsers() {
  static const TableLayout t({"ASUSERS", 1, kUsers, {}});
  return t;
}

}  // namespace host::tables
