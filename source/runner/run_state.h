// The state of one run of runklv and the procedures over its session:
// stop signals, the lines a failure shows, sign-on, rights and views
// (startup.cc, the signals in runklv.cc), checked reads of fields and
// records, and what a company must hold before a statement prints
// (ledger.cc).
#ifndef KLV_RUNNER_RUN_STATE_H
#define KLV_RUNNER_RUN_STATE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "exit_status.h"
#include "host/host_session.h"

namespace runner {

// --- startup.cc, runklv.cc ------------------------------------------------------

// The views the runner holds open, by ID.
struct Views {
  std::map<std::string, std::unique_ptr<host::HostView>> open;
  host::HostView* operator[](const std::string& id) const;
};

// The state of one run of runklv.
struct RunState {
  host::HostSession session;
  Views views;
  std::string setId;          // the report set (word 4)
  int32_t reportCounter = 0;  // the current report within the set
  std::string runSeqNo;       // SEQNO of the set's first report
};

// True once SIGINT, SIGTERM, SIGHUP or SIGPIPE arrived (during a
// generation the generator's meter takes them as Ctrl-C and answers the
// run as cancelled; an e-mail being sent is aborted). The run stops before
// its next step, with its usual clean-up.
bool interrupted();
// Catches SIGINT, SIGTERM, SIGHUP and SIGPIPE (stop_signals.h) for
// interrupted(), the flag lowered, and lets them in where they were held:
// runklv holds them until the runner calls this first of all, before its
// libraries initialise (launch.cc, main.cc), so that a stop signal sent as
// runklv starts is told as later ones are.
void catchInterrupts();

// Reports one failure: the session's collected messages, one line each
// (then cleared), or `fallback` when there are none; through host::msgBox.
void showSessionErrors(RunState& run, const std::string& fallback);

// One line through host::msgBox.
void showLine(RunState& run, const std::string& text);

// The session's collected messages joined into one text (the collection
// cleared), or `fallback` when there are none.
std::string collectedErrors(RunState& run, const std::string& fallback = std::string());

// Signs on: initialises the session on KLV_DATA and signs on to `company`
// with the session date, the user and password checked before the company
// (exactly, case-sensitive; host/host_session.h says the refusals, each
// kExitSignOn). The password is wiped afterwards.
Failure signOn(RunState& run, const std::string& user, std::string* password,
               const std::string& company);

// Checks, before any view is opened, that the signed-on user holds the
// rights runklv needs in the company (unless security is off or the user
// holds every right): QXREPORTER to generate, QXCOMMINQ or QXSETUP to read
// the sets, messages and options, QXCOMMINQ or QXDESIGNER to read the
// report specifications. The refusal names the missing right.
Failure checkRights(RunState& run);

// Opens the views and reads the company's records: QX0001, CS0001, GL0005,
// the user in AS0003; composes the header and detail views. A company
// without the product's tables is told to be activated.
Failure openViews(RunState& run);

// Closes the views.
void closeViews(RunState& run);

// A session date (yyyymmdd) as the runner's lines show it: 2025-12-31.
std::string sessionDateText(int32_t date);

// --- ledger.cc -----------------------------------------------------------------

// Checks that the company holds what a statement is printed from: its
// profile (CS0001), a fiscal calendar (CS0002), the sequence record
// (CS0020), the G/L options (GL0005), an account segment in use (GL0022),
// account groups (GL0055), accounts (GL0001, the base of GL0110, which
// needs no activation), its functional currency (CS0003) and fiscal sets
// (GL0031). A failure (exit 1) names everything missing in one line and
// points to the README's section on one's own ledger.
Failure checkLedger(RunState& run);

// The failure of a session date that no fiscal year of the company holds
// (exit 1): "no fiscal year of company SAMINC holds the session date
// 2023-06-15 (KLV_SESSION_DATE)", followed by the fault of a year whose
// dates hold the day but that is no fiscal year (host/fiscal_check.h:
// ": fiscal year 2023 has 0 periods; a fiscal year has 12 or 13.").
Failure noFiscalYear(RunState& run);

// Gets `field` of `view` as text; a failure says which view and field.
Failure getField(RunState& run, const std::string& view, const std::string& field,
                 std::string* value);
// The same for a whole number field.
Failure getNumber(RunState& run, const std::string& view, const std::string& field, int* value);

// Puts `value` into the key field `field` of `view` and reads the record; a
// record not found or a refused put ends the run, naming view and key. A
// record not found, or a key the field refuses, says `missing` instead
// (with the refusal) when it is given, in the user's words ("report set X
// does not exist in company Y").
Failure readRecord(RunState& run, const std::string& view, const std::string& field,
                   const std::string& value, const std::string& missing = std::string());

// Lets `view` verify the record it holds by its own rules, as the value
// typed would be checked: a record it refuses ends the run (kExitFailure)
// in the one line `klvadmin check` names it with ("Company SAMINC, view
// QX0035, record CFO: ADDRESS "..." is refused (Invalid input. ...)",
// host/stored_record.h); so does a record the verification met and could
// not read, in that record's line.
Failure verifyRecord(RunState& run, const std::string& view);

}  // namespace runner

#endif  // KLV_RUNNER_RUN_STATE_H
