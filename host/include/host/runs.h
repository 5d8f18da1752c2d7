// Run records: what the host keeps of every generation run of a company,
// keyed by the run number.
//
// A run's output lives in the product's output views under its run number;
// the host keeps beside it one record per run in the company database
// (table RUNREC):
//   SEQNO     the run number (key)
//   REPORTID  the report specification the run printed
//   MADE      when the record was written (UTC, "yyyy-mm-dd hh:mm:ss")
//   USERID    the session's user
//   MACHINE, BOOTID, PID, PSTART
//             the run's maker: the process that made the run and will
//             remove it again (host name, boot, process ID and the
//             process's start time in clock ticks since boot), or none
//             (PID 0) for a run that stays until it is deleted
//   REQUEST   the request the run was made from: the generator's request
//             fields by name, as text (numbers as digits, texts trimmed,
//             UTF-8), one "NAME=value" per line with "\\", "\n" and "\r"
//             escaped as "\\\\", "\\n" and "\\r"
// Further facts of a run (such as where a compact copy of its output is
// kept) become further columns of the same record.
//
// Which runs get a maker: a session marked by runSetTemporary (a batch
// program that deletes each run it made before it ends) records its
// process as the maker of the runs made on its links; every other
// session's runs (made through the console or another client, printed
// later) get none. A run whose maker has ended was left behind by a
// program that died; runMakerState tells.
//
// The record is written by the generator in the transaction that writes
// the run's output, and deleted in the transaction that deletes it, so
// that a run's output and its record come and go together.
#ifndef HOST_RUNS_H
#define HOST_RUNS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/link.h"
#include "host/session.h"
#include "host/status.h"
#include "host/table.h"

namespace host {

// The process that made a run; pid 0 for none.
struct RunMaker {
  std::string machine;  // the host name
  std::string boot;     // the boot's ID (/proc/sys/kernel/random/boot_id)
  int64_t pid = 0;
  uint64_t start = 0;  // clock ticks since boot (/proc/PID/stat field 22)
  bool none() const { return pid == 0; }
};

// This process as a maker.
RunMaker runThisProcess();

// Whether a run's maker still runs. kRunning also for a maker on another
// machine, which this process cannot see: only a maker known to have
// ended is kEnded (same machine and boot, and no process with its ID and
// start time; or the machine was booted since).
enum class MakerState { kNone, kRunning, kEnded };
MakerState runMakerState(const RunMaker& maker);

// The proof every process sees alike, whatever PID namespace or view of
// /proc it has: a maker holds an owner lock (host/owner_lock.h) on its
// lock file in the installation's data folder for its whole life
// ("DATA/.runklv-MACHINE-BOOT-PID-START.lock", named after the maker as
// its runs record it).
std::string runMakerLockPath(const std::string& dataDir, const RunMaker& maker);
// Takes this process's maker lock in `dataDir` for the rest of the
// process's life (runReleaseMakerLock ends it at a normal exit; after a
// kill the lock goes with the process and the file stays). True, or false
// and *why.
bool runHoldMakerLock(const std::string& dataDir, std::string* why);
// Ends this process's maker lock in `dataDir`, at a normal exit: the lock
// file is removed, unless a run this process made is still in a company
// file of the installation (its delete failed), or the company files
// cannot be read: then the file stays as the proof, seen alike by every
// process, that the run's maker has ended, and goes with the run
// (runForgetMaker). Nothing when this process (not a child of it) holds no
// maker lock.
void runReleaseMakerLock(const std::string& dataDir);
// Removes from `dataDir` the lock files of makers that have ended (their
// lock can be taken) and whose runs are all gone from every company file
// (DATA/*.db): the files runklvs that were killed left. Kept: a lock that
// is held or cannot be tested; a maker of this machine and boot whose
// process still runs; a file a run still names; every file when a company
// file cannot be read. The number of files removed.
int runForgetEndedMakers(const std::string& dataDir);
// Whether a run's maker still runs, by its lock in `dataDir`: kRunning
// while the lock is held or cannot be tested, kEnded once it can be taken.
// A maker without a lock file (a run recorded before makers held one) is
// judged by runMakerState(maker).
MakerState runMakerState(const RunMaker& maker, const std::string& dataDir);
// Removes the lock file of a maker that has ended (once none of its runs
// is left); nothing while the lock is held.
void runForgetMaker(const std::string& dataDir, const RunMaker& maker);

// Marks the runs session `s` makes from now on as runs of this process
// (true) or as runs that stay (false, every session's default). The mark
// goes when the session closes.
void runSetTemporary(SessionId s, bool temporary);

struct RunRecord {
  int64_t seqno = 0;
  std::string reportId;
  std::string made;
  std::string user;
  RunMaker maker;
  std::vector<std::pair<std::string, std::string>> request;  // field, value, in field order
  // The request's value of `field` ("" when it has none).
  std::string value(const std::string& field) const;
};

// Writes the record of run `seqno` on company link `link`, in the link's
// open transaction when there is one: the report `reportId`, the request
// from the record image `image` of the `count` fields `fields` (a secret
// field is never stored: it reads as ""), the session's user and, when
// the session is marked by runSetTemporary, this process as its maker. A
// record of the same number is replaced. 0; HOST_BAD_HANDLE for an unknown
// link; HOST_BAD_ARGUMENT for the system link or a run number below 1; the
// link's statuses (DB_LOCKED, DB_ERROR, DB_REFUSED).
Status runRecordWrite(LinkId link, int64_t seqno, const std::string& reportId,
                      const FieldEntry* fields, size_t count, const void* image);

// Reads the record of run `seqno`. 0; DB_NOT_FOUND (also when the company
// never had a record); link statuses.
Status runRecordRead(LinkId link, int64_t seqno, RunRecord* out);

// Every record of the company, in run number order, without their requests
// (`request` empty). 0 (an empty list when there is none); link statuses.
Status runRecordList(LinkId link, std::vector<RunRecord>* out);

// Deletes the record of run `seqno`, in the link's open transaction when
// there is one. 0 also when there is none; link statuses.
Status runRecordDelete(LinkId link, int64_t seqno);

// The cause of the last failed write on `link`, in a user's words:
// "company SAMINC is busy: another program is writing to it; waited 300
// seconds (KLV_BUSY_TIMEOUT)" for a lock another connection held past the
// bound of the wait (host/link.h), "no space left on the
// device of FILE" for a full disk, "" for any other cause.
std::string lnkWriteProblem(LinkId link);

}  // namespace host

#endif  // HOST_RUNS_H
