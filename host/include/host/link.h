// Database links: the data directory, connections to its databases, nested
// transactions and raw SQL statements.
//
// One data directory is one installation: `system.db` (companies, users,
// currencies, application records) and one `<ORGID>.db` per company. A link
// is a numbered, open connection of a session to one of those files (SQLite
// in WAL mode). Every table handle and every view on a link shares the
// link's one transaction stack.
//
// Calls of one link run on one thread at a time (the session's thread).
#ifndef HOST_LINK_H
#define HOST_LINK_H

#include <cstdint>
#include <string>

#include "host/message.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

using LinkId = uint16_t;  // 0 is never a valid link

// Sets the data directory used by every later link open. The directory must
// exist and be readable and writable. Returns 0, or HOST_IO_ERROR when it is
// missing or unusable (the setting is then unchanged). `error` (may be
// nullptr) receives a text naming the directory and the cause.
Status dbSetDirectory(const std::string& dir, std::string* error = nullptr);

// Creates the data directory `dir` (and missing parents) with an empty
// catalogued system.db, then makes it the data directory. Existing files are
// kept. A directory made here is readable by its owner only (0700), and
// every database file the host creates (system.db, the companies' files,
// and with them their -wal and -shm files) is 0600: system.db holds the
// password hashes and the sealed secrets. HOST_IO_ERROR on failure, with
// the cause in `error`.
Status dbCreateDirectory(const std::string& dir, std::string* error = nullptr);

// Why `dir` cannot serve as an installation, in one line that names the
// directory or file and the cause, e.g. "data directory /d is not
// writable", "/d/system.db is damaged (file is not a database)", "/d is no
// installation (no system.db); bash scripts/run.sh /d (in the source tree)
// makes the sample installation there, klvadmin --data /d init an empty
// one" (a folder that does not exist is answered with the same two ways);
// "" when it can (the directory is usable and system.db reads and holds
// the view registry). Opens system.db read-only: nothing is written.
std::string dbInstallationProblem(const std::string& dir);

// The current data directory ("" when none is set).
std::string dbDirectory();

// How long a statement waits for another connection's lock (another
// program writing to the same file) before the call answers DB_LOCKED
// (124). Writers take their turns: one that finds the file held waits and
// tries again until the holder commits, up to this bound. The bound comes
// from the setting KLV_BUSY_TIMEOUT (whole seconds, 0 to 86400; default
// kBusyTimeoutDefaultSeconds), read when a link is opened, unless
// dbSetBusyTimeout set it in milliseconds (then the setting is not read
// again). A lock still held past the bound fails the call, and the link's
// last error says so in the user's words: "company SAMINC is busy: another
// program is writing to it; waited 300 seconds (KLV_BUSY_TIMEOUT)".
inline constexpr int kBusyTimeoutDefaultSeconds = 300;
inline constexpr int kBusyTimeoutMostSeconds = 86400;
void dbSetBusyTimeout(int ms);

// Reads KLV_BUSY_TIMEOUT: true with *ms the bound it gives (the default when
// it is unset or empty); false when it is no whole number of seconds from 0
// to kBusyTimeoutMostSeconds, with *why one line naming the setting and
// the form it takes (the programs refuse to start on it).
bool dbBusyTimeoutSetting(int* ms, std::string* why);

// Opens a link of session `s` to the system database (`org` nullptr or "")
// or to the company database <org>.db. The file must exist unless `create`
// is set, in which case an empty company database is made. Without
// `create` a company file must hold a company: a file that is empty, not a
// database, damaged (cut short included) or a database without the host's
// catalogue of tables is refused before anything is written to it
// ("Company file <path> is empty (0 bytes): it cannot be used."). With
// `create` (the making of a company) an existing file is taken as it is,
// so that a making that was interrupted finishes. On success *out is the
// new link number. Errors: HOST_BAD_HANDLE (unknown session),
// HOST_BAD_ARGUMENT (no data directory, bad ORGID), HOST_IO_ERROR (file
// missing, unreadable or no company), DB_LOCKED (another program held the
// file past the bound of the wait, waited for once, even in exclusive
// locking mode: "Cannot open database file <path>: company SAMINC is busy:
// another program is writing to it; waited 300 seconds
// (KLV_BUSY_TIMEOUT)."); the session gets one message naming the file.
// Nothing stays open on failure.
Status lnkOpen(SessionId s, const char* org, bool create, LinkId* out);

// The session's system link: opened on the first call and kept until
// lnkCloseSession. Same errors as lnkOpen.
Status lnkSystem(SessionId s, LinkId* out);

// Closes a link: rolls back an open transaction, closes every table handle
// and revision list on it. HOST_BAD_HANDLE for an unknown link.
Status lnkClose(LinkId link);

// Closes every link of the session (its system link included).
void lnkCloseSession(SessionId s);

// The session a link works for (0 for an unknown link), and its ORGID
// ("" for the system link).
SessionId lnkSession(LinkId link);
std::string lnkOrg(LinkId link);

// Nested transactions. A link's levels form one stack of write levels
// (lnkBeginTrans) and read levels (lnkBeginReadTrans), ended innermost
// first by lnkCommitTrans and lnkRollbackTrans. *level is the link's
// nesting level (levels of both kinds) after the call.
//
// The outermost write level begins the write transaction (BEGIN IMMEDIATE:
// the write lock is taken at once) and commits it to the file; write and
// read levels inside it are savepoints. Read levels outside any write
// level share one deferred transaction (BEGIN DEFERRED: no lock until the
// first read, never the write lock), so that their reads pay the file
// locks once and see one snapshot instead of each read being its own
// transaction; in WAL mode another connection may write meanwhile. Such a
// read level holds no writes: a table write or sqlExecute while only read
// levels are open ends the snapshot first and runs as it would outside
// any level (its own transaction, committed at once, waiting for the
// write lock as usual), and a write level begun there begins a write
// transaction afresh; the snapshot begins again at the next read. No
// write is ever an upgrade of the read transaction, so none fails for
// another writer having committed since the read began.
//
// lnkGetTransLevel: the current level (0 = none).
// lnkBeginTrans: opens a write level and writes its id (never 0) into *id.
//   DB_LOCKED when another connection holds the write lock; DB_REFUSED when
//   the link has a failed write pending (roll back first).
// lnkBeginReadTrans: opens a read level and writes its id (never 0) into
//   *id. Inside a write level it is a savepoint (DB_REFUSED while a failed
//   write is pending there). Takes no lock itself; DB_ERROR when the
//   engine refuses the begin.
// lnkCommitTrans: ends level `id`, which must be the innermost open level,
//   else TRANS_NONE (227) with nothing changed. Committing the outermost
//   write level commits to the file (read levels around it stay open);
//   when that commit fails, it is rolled back with every level inside it,
//   no write transaction stays open, and the failure status is answered
//   (DB_LOCKED, DB_ERROR). A commit while a failed write is pending rolls
//   the write transaction back the same way and answers DB_REFUSED.
//   Committing the outermost read level ends its snapshot.
// lnkRollbackTrans: undoes the work of level `id` (innermost only) and ends
//   it; outer levels keep their work. Rolling back the outermost write
//   level clears a pending failure. Rolling back a read level outside any
//   write level undoes nothing (it holds no writes).
Status lnkGetTransLevel(LinkId link, int16_t* level);
Status lnkBeginTrans(LinkId link, int16_t* level, uint32_t* id);
Status lnkBeginReadTrans(LinkId link, int16_t* level, uint32_t* id);
Status lnkCommitTrans(LinkId link, int16_t* level, uint32_t id);
Status lnkRollbackTrans(LinkId link, int16_t* level, uint32_t id);

// Whether the work of transaction level `id` (an id lnkBeginTrans gave on
// this link) took effect. A level committed inside an outer level shares
// that level's fate, so the answer is final only once the outermost level
// that carries it has ended. *outcome (out, required):
//   kTransOpen        the level, or a level it was committed into, is still
//                     open: its work may yet be committed or undone;
//   kTransCommitted   its work reached the file (the outermost write level
//                     that carried it committed; a read level outside any
//                     write level: it was committed);
//   kTransRolledBack  its work was undone: rolled back itself, carried by a
//                     level that was rolled back, or lost with a failed
//                     commit.
// Answers 0; HOST_BAD_HANDLE for an unknown link; HOST_BAD_ARGUMENT for a
// null outcome; TRANS_NONE (nothing written) for an id the link does not
// know: never given by it, or ended so long ago that it is no longer
// remembered (the link keeps the last kRememberedOutcomes ended ids).
enum TransOutcome : int16_t { kTransOpen = 0, kTransCommitted = 1, kTransRolledBack = 2 };
inline constexpr size_t kRememberedOutcomes = 4096;
Status lnkTransOutcome(LinkId link, uint32_t id, int16_t* outcome);

// Copies the link's last database error into *block (size preset by the
// caller is checked: it must be at least sizeof(DbErrorBlock)). detail is
// the engine's result code, status the host status, text the engine's
// message. 0, HOST_BAD_HANDLE, HOST_BAD_ARGUMENT.
Status lnkLastError(LinkId link, DbErrorBlock* block);

// A stored value that does not fit its field, as the table layer found it
// when it could not read a record: the table, the record's key (its key
// 0's values, host/value_text.h), the field's name and the value as the
// database holds it (a text quoted, a number in decimal, as it is stored).
// field and value are empty when the record fails as a whole.
struct StoredValueFault {
  std::string table;
  std::string key;
  std::string field;
  std::string value;
};

// The stored value behind the link's last error: 0 and *out when that
// error was a record that could not be read because a stored value does
// not fit its field ("stored value does not fit its field"); DB_NOT_FOUND
// when it was another or there was none; HOST_BAD_HANDLE,
// HOST_BAD_ARGUMENT for a null out.
Status lnkStoredValueFault(LinkId link, StoredValueFault* out);

// The fault as one line naming view `viewId` (the view the record was
// read through), in the words of a stored record a view refuses:
//   "view GL0031, record 1000 2025 A USD F: OPENBAL "abc" is refused (the
//    value does not fit its field in table GLAFS)"
// ("the record is refused" when no single field is named).
std::string storedValueFaultLine(const StoredValueFault& f, const std::string& viewId);

// True when `line` ends in fault f's line as storedValueFaultLine makes it
// for some view (whatever names the company or the view before it): the
// line a view posted for that record.
bool storedValueFaultNames(const StoredValueFault& f, const std::string& line);

// Posts the link's last database error for its session as one database
// error report (kind 0) naming view `viewName` of application `app`, and
// answers `status` (VIEW_SKIP is passed on without a report).
Status lnkReportError(LinkId link, const char* app, const char* viewName, Status status);

// Runs one SQL statement text on the link (for generator statements such
// as INSERT ... SELECT over the product's tables). The statement joins the
// link's open transaction, if any. Only one statement is allowed; trailing
// text other than blanks and one ';' answers HOST_BAD_ARGUMENT. Errors:
// DB_ERROR (the engine's message in the link's last error), DB_LOCKED,
// DB_REFUSED. Rows a SELECT returns are discarded. *changes (may be
// nullptr) receives the number of rows changed.
Status sqlExecute(LinkId link, const char* sql, int64_t* changes = nullptr);

}  // namespace host

#endif  // HOST_LINK_H
