// The link record behind a LinkId, shared by the database layer's files.
#ifndef HOST_DB_LINK_INTERNAL_H
#define HOST_DB_LINK_INTERNAL_H

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/message.h"

namespace host::db {

struct Link {
  LinkId id = 0;
  SessionId session = 0;
  std::string org;   // "" for the system database
  std::string user;  // the session's user and company (audit stamps)
  std::string sessionOrg;
  std::string path;
  sqlite3* db = nullptr;
  std::vector<uint32_t> levels;  // transaction ids, outermost first
  // Per open level (same index as levels): true for a read level
  // (lnkBeginReadTrans).
  std::vector<bool> readLevel;
  // A deferred transaction is open on the connection for the read levels
  // (only while no write level is open; see linkSuspendRead).
  bool snapshot = false;
  // Per open level (same index as levels): the ids of inner levels
  // committed into it, whose fate is now that level's.
  std::vector<std::vector<uint32_t>> carried;
  // The outcome (kTransCommitted, kTransRolledBack) of the most recently
  // ended ids, at most kRememberedOutcomes of them (lnkTransOutcome).
  std::map<uint32_t, int16_t> ended;
  uint32_t nextId = 1;
  bool failed = false;      // a write failed inside the open transaction
  uint64_t generation = 0;  // bumped by every change made through the link
  uint16_t tableSetup = 0;  // kSetup* bits (tblSetup)
  DbErrorBlock last{};
  // The stored value behind `last` when it was one that does not fit its
  // field (lnkStoredValueFault; table empty otherwise).
  StoredValueFault storedFault;
  // The wait for another connection's lock (busy handler): its bound, when
  // the current wait began, and how long the last wait that gave up had
  // waited (-1: none since the last error was recorded). waitedMs is the
  // wait behind the last error (-1 when it was no wait given up).
  struct BusyWait {
    int boundMs = 0;
    std::chrono::steady_clock::time_point began{};
    int64_t gaveUpMs = -1;
    int64_t waitedMs = -1;
  } busy;
  // The savepoint statements of each nesting depth (begin, release, roll
  // back to), prepared on first use and finalized when the link closes.
  std::vector<std::array<sqlite3_stmt*, 3>> savepoints;
};

// The open link with this number, or nullptr.
Link* linkFind(LinkId id);

// Records the engine's error `rc` (with the connection's message and
// `context`) as the link's last error and answers the host status for it:
// DB_LOCKED for busy/locked, DB_ERROR otherwise.
Status linkEngineError(Link* l, int rc, const std::string& context);

// --- the wait for another connection's lock (busy_wait.cc) ---

// The bound of the wait in milliseconds: dbSetBusyTimeout's, else the
// setting's (dbBusyTimeoutSetting), else the default.
int busyBoundMs();

// The engine's busy handler of a link (`arg` is the link's BusyWait):
// sleeps a little and has the engine try again, in short steps first, then
// every 50 milliseconds, until the bound has passed since the wait began;
// then records in gaveUpMs how long it waited and gives up (the statement
// answers SQLITE_BUSY). `count`: the calls before in this wait.
int busyWait(void* arg, int count);

// The link's file held by another connection, in the user's words:
// "company SAMINC is busy: another program is writing to it", and when the
// link waited for it and gave up "; waited 300 seconds (KLV_BUSY_TIMEOUT)"
// (tenths of a second below ten seconds).
std::string linkBusyText(const Link* l);
// The same for the file of company `org` ("" the system database), given
// up on after `waitedMs` (-1: no wait is told).
std::string busyText(const std::string& org, int64_t waitedMs);

// Records an error of the host's own (no engine code) as the last error.
void linkSetError(Link* l, Status status, const std::string& text);

// The index of the level that began the link's write transaction (the
// outermost write level), or levels.size() when no write level is open.
size_t linkWriteBase(const Link* l);

// Before a write: DB_REFUSED (recorded) when a failed write is pending.
// Ends the read levels' deferred transaction, so that a write made while
// only read levels are open runs as it would outside any level (its own
// transaction, waiting for the write lock as usual) and is never an
// upgrade of a read transaction that another writer could make fail.
Status linkWriteCheck(Link* l);

// After a write that failed with an engine error: inside a write
// transaction the link refuses further writes until the rollback of the
// level that began it.
void linkWriteFailed(Link* l);

// The read levels' deferred transaction: begun again before a read when
// read levels are open, no write level is, and a write or a write level
// ended it (linkResumeRead); ended before a write (linkSuspendRead). Both
// are no-ops when there is nothing to do; a failure to begin leaves the
// reads in their own transactions (slower, never wrong).
void linkResumeRead(Link* l);
void linkSuspendRead(Link* l);

// Every change through the link bumps the generation, so that browse pages
// read before it are read again.
inline void linkChanged(Link* l) { ++l->generation; }

// Finalizes the link's savepoint statements (Link::savepoints), before
// its connection closes (transactions.cc).
void savepointsFree(Link* l);

// Closes the objects that hang on a link (implemented beside them).
void tablesCloseForLink(LinkId id);
void revlistsCloseForLink(LinkId id);

// Registers the SQL functions the filter push-down uses (klv_like).
int registerSqlFunctions(sqlite3* db);

}  // namespace host::db

#endif  // HOST_DB_LINK_INTERNAL_H
