// The status mappings. See host/statusmap.h for the table.
#include "host/statusmap.h"

namespace host {

// Every status passes through unchanged; the op is accepted but never consulted.
Status rvMapOpStatus(int32_t op, Status status) {
  (void)op;
  return status;
}

Status rvMapViewErrorToExtended(int32_t op, Status status) {
  (void)op;
  return status;
}

// Two statuses are renamed: the database's end of table becomes VIEW_END and a failed verification
// becomes VIEW_REFUSED. The link is ignored.
Status rvMapDatabaseErrorToExtended(uint16_t link, Status status) {
  (void)link;
  if (status == DB_END_OF_TABLE) return VIEW_END;
  if (status == VIEW_VERIFY_FAILED) return VIEW_REFUSED;
  return status;
}

Status rvMapFilterErrorToExtended(int32_t filterOp, Status status) {
  (void)filterOp;
  return status;
}

// Only FILTER_SKIP changes, to VIEW_SKIP.
Status rvMapFilterErrorToDatabase(int32_t filterOp, Status status) {
  (void)filterOp;
  if (status == FILTER_SKIP) return VIEW_SKIP;
  return status;
}

}  // namespace host
