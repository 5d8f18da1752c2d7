// A report set as its views hold it, read before its first report
// (set_records.cc): its delivery settings, the check that its lines name
// only records that exist, and its active reports. Private to the running
// of a set (report_set.cc, set_mail.cc).
#ifndef KLV_RUNNER_SET_RECORDS_H
#define KLV_RUNNER_SET_RECORDS_H

#include <string>
#include <vector>

#include "host/status.h"
#include "layout_params.h"
#include "run_state.h"
#include "set_settings.h"

namespace runner {

// Whether a browse's fetch answered its end (VIEW_END or
// DB_END_OF_TABLE) rather than a record or an error.
bool endOfBrowse(host::Status st);

// Reads the delivery settings of the set that `view` holds (its record
// read) into *s. A field that cannot be read fails naming view and field;
// a DELMETHOD or FORMAT outside 0 to 4 is refused (kExitFailure) naming
// the set and the value.
Failure readSetSettings(RunState& run, const std::string& view, SetSettings* s);

// The check of the set's lines before anything is generated: a line of
// QX0021 whose report specification is gone, and for e-mail a recipient
// or a member of the recipient group that is gone, stops the set
// (kExitFailure) in one line naming every such line ("line 3000 names
// report specification GONE, which does not exist"; "...; nothing was
// generated or sent"). Such a line reads active with blank texts, so that
// it comes here instead of a report being left out or fewer people
// mailed. A line whose code the lookup cannot take (its mask refuses it)
// stops the set in the line `klvadmin check` names it with (verifyRecord);
// a view that cannot be read or looked up otherwise fails naming it.
Failure checkSetLines(RunState& run, const SetSettings& set);

// The file names of the reports of a set that names its files by each
// report's FILENAME (DELMETHOD 3 or 4, not one merged PDF): a pattern
// naming a variable a file name does not take (host/file_name_rules.h,
// written behind the view's back) stops the set (kExitFailure) in the line
// `klvadmin check` names the specification with, its view verifying the
// record (verifyRecord). Other sets name no file by them.
Failure checkReportFileNames(RunState& run, const SetSettings& set,
                             const std::vector<SetReport>& reports);

// The active reports of the set that QX0020 holds, in line order, each
// with its specification's file name, layout and page (read from QX0190,
// the page in the options' measuring unit, QX0001 UNITS). A line that
// cannot be read fails naming QX0021 and the set; a report with no layout
// for its page size and orientation fails with kExitReport.
Failure activeReports(RunState& run, std::vector<SetReport>* reports);

}  // namespace runner

#endif  // KLV_RUNNER_SET_RECORDS_H
