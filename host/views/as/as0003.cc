// AS0003: users of the installation (1 USERID, 2 USERNAME, 3 EMAIL1,
// 4 EMAIL2, 5 PHONE).
//
// The installation's last administrator is not deleted: a delete (or a
// delete of all or of a filter's records) that would remove the last user
// who holds the administrator's rights is vetoed with one message saying
// why (host/users.h), and nothing is deleted.
//
// Only an administrator writes users (hostview::kUserStoreSecurity); every
// signed-on user reads them.
//
// A user deleted takes its password hash and its grants with it
// (host/users.h userForget), in the delete's transaction: a user added
// again under the same ID starts without them, whether through klvadmin
// user add or by inserting its record here.
#include <string>

#include "host/message.h"
#include "host/tables/as_tables.h"
#include "host/users.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int32_t kUserIdField = 1;
constexpr int kSeverityError = 3;

// Before each user's record is deleted, inside the delete's transaction:
// the veto of the last administrator, then the user's password hash and
// grants removed.
host::Status DeleteUser(tmpl::ViewInstance* v) {
  const size_t size = tmpl::FieldDef(*v->desc, kUserIdField).wLength;
  std::string user(reinterpret_cast<const char*>(tmpl::FieldData(v, kUserIdField, v->images)),
                   size);
  while (!user.empty() && (user.back() == ' ' || user.back() == '\0')) user.pop_back();
  bool last = false;
  const host::Status st = host::userIsLastAdmin(v->wLinkNo, user, &last);
  if (st != 0) return st;
  if (last) {
    host::msgPostText(v->hpib, kSeverityError,
                      host::lastAdminRefusal("User " + user + " cannot be deleted", user) + ".");
    return host::VIEW_REFUSED;
  }
  return host::userForget(v->wLinkNo, user);
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({.viewId = "AS0003",
                                         .textBase = 61210,
                                         .table = &host::tables::asUsers(),
                                         .hooks = {.initNonBlankFields = tmpl::NoHook,
                                                   .putEtc = nullptr,
                                                   .processEtc = tmpl::NoHook,
                                                   .verifyEtc = tmpl::NoHook,
                                                   .afterOpen = tmpl::NoHook,
                                                   .afterCreate = tmpl::NoHook,
                                                   .beforeDelete = DeleteUser},
                                         .flags = tmpl::kViewCheckRights,
                                         .security = hostview::kUserStoreSecurity,
                                         .securityCount = 1});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
