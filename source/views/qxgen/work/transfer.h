// Writing a run's work tables into the output views, all or nothing.
//
// TransferRun copies every row of the run (SEQNO = the run number) from
// the work tables into the output views of the same tables, in this order:
//   QXLINE -> QX0400, QXTTLS -> QX0405, QXHEAD -> QX0401,
//   QXHDR1..QXHDR5 -> QX0411..QX0415, QXCUBE -> QX0410 and QX0420
// Column k of a row is view field k + 1 with the view field's size. A row
// is copied into the view's stored record in one block (per run of fields)
// and inserted into the view's table on the generator's link, without a
// transaction level of its own; the put's verification is kept as checks
// on the row (no NUL in a text, packed values canonical, list values in
// their lists). A row those checks refuse, or whose insert fails, goes
// through the view instead: all its fields in one field block (verify on),
// then the view's insert; a put that failed is not followed by an insert. Before the
// cube, QX0420 loses the records of the run's report specification
// (browse "REPORTID = <quoted ID>", delete each record fetched), and every
// cube row then goes into QX0420 too, with its code-and-description labels
// (FormatLabel, last_cube.h).
//
// The request's `record` is written last, in the same transaction.
// The whole transfer runs in one file transaction of the instance (a level
// of its link), which every output view opened on that link shares,
// QX0420's delete included. The last cancel poll of the run comes
// before the commit. Any failure or cancel rolls the transaction back:
// afterwards no view holds a row of the run and QX0420 keeps the report's
// previous cube. After a success the run's output is committed, so the
// caller must not report a later cancel for it.
//
// Statuses: 0 (or 10, or a negative status passed on from a host call);
// 1234 after a cancel, with "Print run cancelled by user." (severity 1);
// SQLite's code after "SQL SELECT error: %s  " (prepare), "SQL error:
// Could not bind to index %d" (bind) or "SQL error: %s\n" (a step that
// neither gave a row nor ended); the host's status of a failed put, insert,
// record clear, browse, fetch or delete (a fetch ends a loop only with
// VIEW_END) or of the transaction calls. Failing calls are traced with
// "ERRNUM #%d IN '%s' LINE #%d EXECUTING '%s'", those of a database (the
// bind, the transaction, the run's record) with "DB_ERRNUM …" in front.
#ifndef QXGEN_WORK_TRANSFER_H
#define QXGEN_WORK_TRANSFER_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/meter.h"
#include "host/status.h"
#include "template/instance.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

struct TransferRequest {
  // The generator's instance: its session takes the messages, its link
  // holds the transaction (the output views must be open on that link).
  tmpl::ViewInstance* instance = nullptr;
  // Answers the open output views "QX0400" .. "QX0420" (work_catalogue.h).
  ViewOpener open;
  // The run number, packed (10 bytes).
  unsigned char seqno[kPackedBytes] = {};
  // The report specification's ID (REPTDEFID, up to 12 characters; trailing
  // blanks do not count).
  std::string reportId;
  // The run's meter: per-row progress text and cancel test when a text
  // update is due, and the poll before the commit. 0: neither.
  host::MeterId meter = 0;
  // Written in the same transaction after the rows (the run's record,
  // host/runs.h), so that a run's output never stands without it; its
  // failure rolls the transfer back. Empty: nothing.
  std::function<host::Status()> record;
};

host::Status TransferRun(WorkDb& db, const WorkCatalogue& catalogue, const TransferRequest& r);

// The check a row's value of view field `e` passes before the row is
// stored without the view's put: the put with its checks would take the
// value as it is (tmpl::PutKeepsValue) and, for a field with list `list`
// (nullptr for none), finds it in the list (tmpl::ListHolds). The put asks
// the same functions, so the two cannot take different values.
bool DirectValuePasses(const host::FieldEntry& e, const tmpl::EditRecord* list, const void* value);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_TRANSFER_H
