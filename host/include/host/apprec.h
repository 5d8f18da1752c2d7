// Application records: which applications are active in a company, at
// which data version and level.
//
// The records live in the system database (table APPREC, one row per
// company, application and product), so that the host knows for every
// company which products extend which applications. A handle is opened for
// one company of a session and used on the session's system link.
#ifndef HOST_APPREC_H
#define HOST_APPREC_H

#include <cstdint>

#include "host/session.h"
#include "host/status.h"

namespace host {

using AppRecHandle = uint16_t;  // 0 is never a valid handle

#pragma pack(push, 1)
// The application record as the products see it (36 bytes).
struct AppRecord {
  char app[2];       // the application the record is about, e.g. "QX", "GL"  (key)
  char seq[2];       // "00"                                                   (key)
  char host[24];     // the host's own fields (set by the host on insert)
  char product[2];   // the product that owns the record, e.g. "QX"           (key)
  char version[3];   // data version, e.g. "69A"
  int16_t level;     // data level
  char reserved[1];  // 0
};
#pragma pack(pop)
static_assert(sizeof(AppRecord) == 36, "application record is 36 bytes");

// Opens a handle for company `org` (nullptr: the session's company). The
// APPREC table is created in system.db when missing. 0; HOST_BAD_HANDLE
// (unknown session); HOST_BAD_ARGUMENT (no company); the statuses of
// lnkSystem, tblCreate and tblOpen.
Status apprOpen(SessionId s, const char* org, AppRecHandle* out);

// Releases a handle. HOST_BAD_HANDLE for an unknown one.
Status apprClose(AppRecHandle h);

// Reads the record with rec's key (app, seq, product) into *rec.
// 0; DB_NOT_FOUND (119); HOST_BAD_HANDLE.
Status apprRead(AppRecHandle h, AppRecord* rec);

// Inserts the product's own record (app equal to product) or another
// application's record (app different from product); the other kind
// answers HOST_BAD_ARGUMENT. The host fields are filled (session date and
// user) in the row and in *rec. 0; DB_KEY_EXISTS; table statuses.
Status apprInsertOwn(AppRecHandle h, AppRecord* rec);
Status apprInsertOther(AppRecHandle h, AppRecord* rec);

// Replaces version and level of the record with rec's key (the host fields
// stay). 0; DB_NOT_FOUND; table statuses.
Status apprUpdate(AppRecHandle h, const AppRecord* rec);

// Deletes the record with rec's key. 0; DB_NOT_FOUND; table statuses.
Status apprDelete(AppRecHandle h, const AppRecord* rec);

}  // namespace host

#endif  // HOST_APPREC_H
