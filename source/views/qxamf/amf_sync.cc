// Keeping QXAMF in step with GLAMF (amf_sync.h).
#include "amf_sync.h"

namespace qxamf {
namespace {

// Only accounts with no QXAMF row are added; each copies the account's audit stamp and starts with
// category 0.
constexpr char kAddMissing[] =
    "INSERT INTO QXAMF (ACCTID, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, GRPCAT) SELECT ACCTID, "
    "AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, 0 FROM GLAMF WHERE NOT EXISTS (SELECT ACCTID From "
    "QXAMF WHERE QXAMF.ACCTID = GLAMF.ACCTID)";

// Deletes the rows of accounts that GLAMF no longer holds.
constexpr char kRemoveGone[] =
    "DELETE FROM QXAMF WHERE NOT EXISTS (SELECT ACCTID From GLAMF WHERE GLAMF.ACCTID = "
    "QXAMF.ACCTID)";

// An active account takes its group's category; one without a group, or
// whose group is not defined, takes 0.
constexpr char kGroupCategories[] =
    "UPDATE QXAMF SET GRPCAT = COALESCE((SELECT GLACGRP.GRPCOD FROM GLAMF, GLACGRP WHERE "
    "GLAMF.ACCTID = QXAMF.ACCTID AND GLACGRP.ACCTGRPCOD = GLAMF.ACCTGRPCOD), 0) WHERE ACCTID IN "
    "(SELECT ACCTID FROM GLAMF WHERE ACTIVESW = 1)";

}  // namespace

host::Status qxamfSyncAccounts(host::LinkId link, int64_t* added, int64_t* removed) {
  // The counts are zeroed first, so after any failure the caller reads 0.
  if (added != nullptr) *added = 0;
  if (removed != nullptr) *removed = 0;
  int16_t level = 0;
  uint32_t id = 0;
  host::Status s = host::lnkBeginTrans(link, &level, &id);
  if (s != host::VIEW_OK) return s;
  int64_t inserted = 0, deleted = 0;
  // Rows are inserted before the category update, so an active account added in this run already
  // gets its group's category; an inactive one keeps 0.
  s = host::sqlExecute(link, kAddMissing, &inserted);
  if (s == host::VIEW_OK) s = host::sqlExecute(link, kRemoveGone, &deleted);
  if (s == host::VIEW_OK) s = host::sqlExecute(link, kGroupCategories);
  if (s != host::VIEW_OK) {
    // The failing statement's status is returned; the rollback's own status is not checked.
    host::lnkRollbackTrans(link, &level, id);
    return s;
  }
  s = host::lnkCommitTrans(link, &level, id);
  if (s != host::VIEW_OK) return s;
  // Counts are reported only once the commit has succeeded.
  if (added != nullptr) *added = inserted;
  if (removed != nullptr) *removed = deleted;
  return host::VIEW_OK;
}

}  // namespace qxamf
