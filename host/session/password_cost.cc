// The installation's password cost, one row of the user store
// (host/users.h).
//
// Table ASPWCOST: COSTID (the row's key, always "PWHASH") and LEVEL (0 the
// interactive cost, 1 the lowest). A store without the table or the row
// is at the interactive cost, as is any LEVEL but 1.
#include <cstring>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/tables/as_tables.h"
#include "host/tables/host_tables.h"
#include "host/tables/layout_def.h"
#include "host/users.h"

namespace host {
namespace {

constexpr tables::FieldRun kCost[] = {
    tables::text("COSTID", 8),
    tables::int16("LEVEL"),
};
constexpr char kRowId[] = "PWHASH";
constexpr int16_t kLowestLevel = 1;

const tables::TableLayout& CostTable() {
  static const tables::TableLayout t({"ASPWCOST", 1, kCost, {}});
  return t;
}

Status CostFailed(LinkId system, const std::string& what, Status st) {
  msgPostText(lnkSession(system), 3, what + " failed (status " + std::to_string(st) + ")");
  return st;
}

// The table's one record image with its key set; LEVEL 0.
std::vector<char> CostRow() {
  const tables::TableLayout& t = CostTable();
  std::vector<char> rec(t.recordLength(), '\0');
  const FieldEntry& id = t.field("COSTID");
  std::memset(rec.data() + id.offset, ' ', id.wLength);
  std::memcpy(rec.data() + id.offset, kRowId, sizeof kRowId - 1);
  return rec;
}

// True when the store holds a user already (whose hash was made at the
// cost the store had then).
Status AnyUser(LinkId system, bool* any) {
  const tables::TableLayout& users = tables::asUsers();
  TableHandle h = 0;
  Status st = tblOpen(system, &users.spec(), 0, &h);
  if (st == DB_TABLE_MISSING) {
    *any = false;
    return 0;
  }
  if (st != 0) return CostFailed(system, "opening ASUSERS", st);
  std::vector<char> rec(users.recordLength(), '\0');
  st = tblBrowse(system, h, 0, rec.data(), rec.size(), 0, 0, nullptr);
  tblClose(system, h);
  *any = st == 0;
  if (st == DB_END_OF_TABLE) st = 0;
  return st == 0 ? 0 : CostFailed(system, "reading ASUSERS", st);
}

}  // namespace

Status passwordCostOf(LinkId system, PasswordCost* cost) {
  if (cost == nullptr) return HOST_BAD_ARGUMENT;
  *cost = PasswordCost::kInteractive;
  TableHandle h = 0;
  Status st = tblOpen(system, &CostTable().spec(), 0, &h);
  if (st == DB_TABLE_MISSING) return 0;
  if (st != 0) return CostFailed(system, "opening ASPWCOST", st);
  std::vector<char> rec = CostRow();
  st = tblRead(system, h, 0, rec.data(), rec.size());
  tblClose(system, h);
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return CostFailed(system, "reading ASPWCOST", st);
  int16_t level = 0;
  std::memcpy(&level, rec.data() + CostTable().field("LEVEL").offset, sizeof level);
  if (level == kLowestLevel) *cost = PasswordCost::kLowest;
  return 0;
}

Status passwordCostSet(LinkId system, PasswordCost cost) {
  PasswordCost now = PasswordCost::kInteractive;
  Status st = passwordCostOf(system, &now);
  if (st != 0) return st;
  bool any = false;
  st = AnyUser(system, &any);
  if (st != 0) return st;
  if (any && now != cost) {
    msgPostText(lnkSession(system), 3,
                "the password cost of an installation is set when it is made, before its "
                "first user; this one has users");
    return HOST_BAD_ARGUMENT;
  }
  std::string why;
  st = tables::createTables(system, {&CostTable()}, &why);
  if (st != 0) return CostFailed(system, "creating " + why, st);
  TableHandle h = 0;
  st = tblOpen(system, &CostTable().spec(), 0, &h);
  if (st != 0) return CostFailed(system, "opening ASPWCOST", st);
  std::vector<char> rec = CostRow();
  const int16_t level = cost == PasswordCost::kLowest ? kLowestLevel : 0;
  st = tblRead(system, h, 0, rec.data(), rec.size());
  std::memcpy(rec.data() + CostTable().field("LEVEL").offset, &level, sizeof level);
  if (st == 0) {
    st = tblUpdate(system, h, rec.data(), rec.size());
  } else if (st == DB_NOT_FOUND) {
    st = tblInsert(system, h, rec.data(), rec.size());
  }
  tblClose(system, h);
  return st == 0 ? 0 : CostFailed(system, "writing ASPWCOST", st);
}

}  // namespace host
