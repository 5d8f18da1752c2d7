// The user store of an installation: organisations, users, password
// hashes, security groups and sealed secrets, all in system.db.
//
// Tables (the first two are the host's organisation and user tables; the
// others belong to this store):
//   ASORGS    organisations: ORGID, ORGDESC, ORGTYPE, SYSORGID, HOMECUR
//   ASUSERS   users: USERID, USERNAME, EMAIL1, EMAIL2, PHONE, LANGUAGE,
//             USERSTATUS (1 active, 0 locked)
//   ASAUTH    USERID, PWHASH (Argon2id text form, never the password),
//             ADMIN (1: every right on every company)
//   ASSECGRP  security groups: ORGID, GROUPID, RESOURCE - the group grants
//             the resource in the company
//   ASSECUSR  members: ORGID, USERID, GROUPID
//   ASSECRET  sealed secrets: NAME, VALUE (the text of secretSeal)
//
// IDs: user IDs are 1 to 8, organisation IDs 1 to 6, group IDs and
// resources 1 to 10 characters of A-Z, 0-9 and '_' (checked by idValid).
//
// Every call works on an open link to the system database and posts one
// message naming the cause to the link's session for each failure other
// than a plain "not found" answer. Writes run in one transaction of their
// own: on failure nothing is left half-written.
#ifndef HOST_USERS_H
#define HOST_USERS_H

#include <string>
#include <vector>

#include "host/crypto.h"
#include "host/link.h"
#include "host/status.h"

namespace host {

// The identifier kinds and their most characters.
enum class IdKind { kUser = 8, kOrg = 6, kGroup = 10 };

// True when `id` is a valid identifier of that kind.
bool idValid(const std::string& id, IdKind kind);

// Creates the store's tables (ASORGS and ASUSERS too) that do not exist
// yet; existing tables are kept. 0 or the failing table call's status.
Status usersCreateTables(LinkId system);

// --- organisations -------------------------------------------------------------

struct Organisation {
  std::string id;
  std::string description;
  int type = 0;              // 0 the system database, 1 a company
  std::string homeCurrency;  // companies only
};

// Adds company `org` (ORGTYPE 1) with its description and functional
// currency (3 letters). 0; HOST_BAD_ARGUMENT (bad ID or currency);
// DB_KEY_EXISTS (the company exists); table statuses.
Status orgAdd(LinkId system, const Organisation& org);

// Removes organisation `id` (a company whose database could not be made).
// 0; DB_NOT_FOUND (no message); table statuses.
Status orgRemove(LinkId system, const std::string& id);

// Reads one organisation. 0; DB_NOT_FOUND (no message); table statuses.
Status orgFind(LinkId system, const std::string& id, Organisation* out);

// Every organisation of type `type` (1 companies) in ID order.
Status orgList(LinkId system, int type, std::vector<Organisation>* out);

// --- the installation's password cost -------------------------------------------
//
// An installation hashes its passwords at one cost (host/crypto.h), kept
// in the user store (table ASPWCOST, one row) when the installation is
// made, before its first user: the interactive cost for every real
// installation, the lowest for a test's scratch installation. A store
// without the row is at the interactive cost. userAdd and userSetPassword
// hash at the installation's cost, and userCheck refuses a hash made below
// it: a hash of the lowest cost signs on in a scratch installation only.

// The installation's cost. 0 with *cost set; HOST_BAD_ARGUMENT; table
// statuses (with a message).
Status passwordCostOf(LinkId system, PasswordCost* cost);

// Keeps `cost` as the installation's, making ASPWCOST when missing. A
// store that has users keeps the cost it has: HOST_BAD_ARGUMENT (with a
// message) for another one. 0; table statuses (with a message).
Status passwordCostSet(LinkId system, PasswordCost cost);

// --- users ------------------------------------------------------------------------

// Adds user `user` with the display name `name`, the password's Argon2id
// hash (at the installation's cost) and the administrator flag. The password itself is never
// stored. 0; HOST_BAD_ARGUMENT (bad ID, empty password); DB_KEY_EXISTS (the user exists);
// HOST_CRYPTO_ERROR; table statuses.
Status userAdd(LinkId system, const std::string& user, const std::string& name,
               const std::string& password, bool admin);

// Replaces the password hash of an existing user by one at the
// installation's cost. 0; DB_NOT_FOUND (with a
// message); HOST_BAD_ARGUMENT; HOST_CRYPTO_ERROR; table statuses.
Status userSetPassword(LinkId system, const std::string& user, const std::string& password);

// Sets the status of an existing user: 1 active, 0 locked (sign-on
// refuses a user whose status is not 1). 0; DB_NOT_FOUND (with a message);
// HOST_BAD_ARGUMENT (bad ID or a status other than 0 and 1); table statuses.
Status userSetStatus(LinkId system, const std::string& user, int status);

// Checks a sign-on: the user exists, is active and `password` matches its
// hash. 0 with *admin set; HOST_SIGNON_REFUSED for every refusal (no
// message: the caller says one thing for all, so that the answer does not
// tell which part was wrong), but for a right password whose hash was made
// below the installation's cost: refused with one message saying so and
// how to set the password again; table statuses for a store that cannot be
// read.
Status userCheck(LinkId system, const std::string& user, const std::string& password, bool* admin);

// True when the user exists (for the admin commands).
bool userExists(LinkId system, const std::string& user);

// Removes what the store keeps of `user` besides its user record (ASUSERS):
// its password hash (ASAUTH) and its grants, the memberships of the
// companies' groups (ASSECUSR), in one transaction, which nests in the
// caller's (the user view AS0003 calls it for each user it deletes, inside
// the delete's transaction, so that the user's record, password and
// grants go together or not at all). Nothing held is no error. 0; table
// statuses (with a message).
Status userForget(LinkId system, const std::string& user);

// --- the administrator's rights ----------------------------------------------------
//
// A user holds the administrator's rights when its ASAUTH row says ADMIN 1
// and its user record exists (a row a deleted user left behind holds
// none). An installation always keeps one such user: it is the user the
// way back from a lost password or a lock (klvadmin user password, user
// unlock) serves, and no one else may manage the others. So the last one
// can neither be deleted (the user view AS0003 vetoes the delete) nor lose
// the rights (userSetAdmin refuses). A locked administrator still holds
// them: `klvadmin user unlock` gives him back.

// Whether `user` holds the administrator's rights and no other user does.
// 0 with *last set (false for a user who holds none); table statuses (with
// a message).
Status userIsLastAdmin(LinkId system, const std::string& user, bool* last);

// Gives `user` the administrator's rights (`admin` true) or takes them
// away, in one transaction with the check that another user keeps them.
// Nothing to do answers 0. DB_NOT_FOUND (with a message) for a user that
// does not exist or has no password stored; VIEW_REFUSED with the message
// lastAdminRefusal(...) for the last administrator's rights; table
// statuses.
Status userSetAdmin(LinkId system, const std::string& user, bool admin);

// The words refusing `what` ("User ADMIN cannot be deleted") because
// `user` is the last administrator: why, and what to do first.
std::string lastAdminRefusal(const std::string& what, const std::string& user);

// --- security groups ----------------------------------------------------------------

// Grants `resource` to `user` in company `org`: the company's group named
// as the resource is made (granting it) when missing, and the user becomes
// a member. A grant already there changes nothing. 0; HOST_BAD_ARGUMENT;
// DB_NOT_FOUND (unknown user or company, with a message); table statuses.
Status grantResource(LinkId system, const std::string& org, const std::string& user,
                     const std::string& resource);

// The resources `user` holds in company `org` through its groups, sorted,
// each once. 0; table statuses.
Status grantsOf(LinkId system, const std::string& org, const std::string& user,
                std::vector<std::string>* resources);

// Whether `user` may use company `company`: an administrator may use every
// company, any other user a company in which it holds at least one grant.
// 0 with *allowed set (false also for an unknown user or company); table
// statuses (with a message).
Status companyAccess(LinkId system, const std::string& user, const std::string& company,
                     bool* allowed);

// --- sealed secrets -------------------------------------------------------------------

// Seals `plain` under `key` and stores it as secret `name` (replacing an
// earlier value). Only the sealed text reaches the database. 0;
// HOST_BAD_ARGUMENT (bad name); seal and table statuses.
Status secretStore(LinkId system, const SecretKey& key, const std::string& name,
                   const std::string& plain);

// Reads and opens secret `name`. 0; DB_NOT_FOUND (no message);
// HOST_SECRET_REFUSED (with a message naming the secret, never its value);
// table statuses.
Status secretFetch(LinkId system, const SecretKey& key, const std::string& name,
                   std::string* plain);

}  // namespace host

#endif  // HOST_USERS_H
