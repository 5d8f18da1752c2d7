// The administrator's rights in the user store (host/users.h).
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/users.h"
#include "users_internal.h"

namespace host {
namespace {

// Whether `user`'s ASAUTH row says ADMIN 1 and its user record exists.
Status HoldsRights(LinkId system, const std::string& user, bool* holds) {
  *holds = false;
  // A user with no user record holds no rights even if an ASAUTH row for it remains; that is an
  // answer, not an error, so the status is 0.
  if (!userExists(system, user)) return 0;
  store::Table auth(system, store::Auth());
  // A store without password hashes signs no one on: no one holds them.
  if (auth.status() == DB_TABLE_MISSING) return 0;
  // Any other open failure is posted as one message and its status returned, with *holds left
  // false.
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  const Status st = tblRead(system, auth.h(), 0, a.data(), a.size());
  // A user without an ASAUTH row has no password and so holds no rights.
  if (st == DB_NOT_FOUND) return 0;
  if (st != 0) return store::Failed(system, "reading ASAUTH", st);
  *holds = a.Int16("ADMIN") == 1;
  return 0;
}

// Whether a user other than `user` holds the administrator's rights.
Status AnotherAdmin(LinkId system, const std::string& user, bool* another) {
  *another = false;
  // IDs are gathered first and checked against the user records only after the block ends, so the
  // ASAUTH handle is closed before any userExists call.
  std::vector<std::string> flagged;
  {
    store::Table auth(system, store::Auth());
    if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
    store::Rec a(store::Auth());
    Status st = tblBrowse(system, auth.h(), 0, a.data(), a.size(), 0, 0, nullptr);
    // Browse positions on the first row and each fetch steps on; the loop stops at the first
    // nonzero status.
    for (; st == 0; st = tblFetch(system, auth.h(), a.data(), a.size()))
      if (a.Int16("ADMIN") == 1 && a.Text("USERID") != user) flagged.push_back(a.Text("USERID"));
    // DB_END_OF_TABLE is the normal end of the rows; any other status is a failure.
    if (st != DB_END_OF_TABLE) return store::Failed(system, "reading ASAUTH", st);
  }
  // A row whose user was deleted holds no rights.
  for (const std::string& u : flagged) *another = *another || userExists(system, u);
  return 0;
}

}  // namespace

// Example: ASAUTH rows for A and B both say ADMIN 1, but B's user record is gone; for A,
// HoldsRights says yes and AnotherAdmin finds no existing B, so *last is true.
Status userIsLastAdmin(LinkId system, const std::string& user, bool* last) {
  if (last == nullptr) return HOST_BAD_ARGUMENT;
  *last = false;
  bool holds = false;
  Status st = HoldsRights(system, user, &holds);
  // A user who holds no rights is never the last administrator, giving status 0 with *last false;
  // an error from the check is returned as it is.
  if (st != 0 || !holds) return st;
  bool another = false;
  st = AnotherAdmin(system, user, &another);
  if (st != 0) return st;
  *last = !another;
  return 0;
}

Status userSetAdmin(LinkId system, const std::string& user, bool admin) {
  if (!userExists(system, user)) {
    store::Post(system, "user " + user + " does not exist");
    return DB_NOT_FOUND;
  }
  store::Table auth(system, store::Auth());
  if (auth.status() != 0) return store::Failed(system, "opening ASAUTH", auth.status());
  // The check that another administrator stays and the change, at once.
  store::Trans trans(system);
  if (trans.status() != 0) return store::Failed(system, "starting a transaction", trans.status());
  store::Rec a(store::Auth());
  a.Set("USERID", user);
  Status st = tblRead(system, auth.h(), 0, a.data(), a.size());
  if (st == DB_NOT_FOUND) {
    store::Post(system, "user " + user + " cannot sign on: no password is stored for it");
    return st;
  }
  if (st != 0) return store::Failed(system, "reading ASAUTH", st);
  // The rights are already as asked, so nothing is written and the uncommitted transaction is
  // rolled back.
  if ((a.Int16("ADMIN") == 1) == admin) return 0;
  if (!admin) {
    bool last = false;
    // The row still says ADMIN 1 here because the update comes later, so the check counts this
    // user as holding the rights.
    st = userIsLastAdmin(system, user, &last);
    if (st != 0) return st;
    if (last) {
      store::Post(system, lastAdminRefusal(
                              "the administrator's rights cannot be taken from " + user, user));
      return VIEW_REFUSED;
    }
  }
  a.SetInt16("ADMIN", admin ? 1 : 0);
  st = tblUpdate(system, auth.h(), a.data(), a.size());
  if (st != 0) return store::Failed(system, "writing the rights of " + user, st);
  st = trans.Commit();
  if (st != 0) return store::Failed(system, "committing the rights of " + user, st);
  return 0;
}

std::string lastAdminRefusal(const std::string& what, const std::string& user) {
  return what + ": " + user +
         " is the last user who holds the administrator's rights; give them to another user "
         "first (klvadmin user admin USERID)";
}

}  // namespace host
