// The generation run of QX0900 (Process command 0 after the request's
// check): GenerateReportRun.
//
// A run opens its own in-memory work database (work/work_db.h), creates the
// eleven work tables, takes a run number from CS0020 in a transaction of its
// own, reads the specification's row set and column set and loads their
// lines into QXROWD and QXCOLD, runs the company loop and the consolidation
// pass, and writes every work table of the run into the output views under
// the run number in one transaction (work/transfer.h). The work database is
// closed on every path. On success the request's SEQNO holds the run
// number.
//
// Statuses: 0 (or a warning kept from a host call); 1234 after "Print run
// cancelled by user." with nothing of the run left in the output views;
// an error status after its message otherwise ("Internal Error. Could not
// get a sequence number." when CS0020 answers a zero run number).
#ifndef QXGEN_GEN_RUN_H
#define QXGEN_GEN_RUN_H

#include <vector>

#include "gen_steps.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

// The companies of the run, in the order the loop visits them:
//   SORTBY 3 with SWCOYGRP on: the members of the company groups from
//     COYGROUP to COYGROUP (QX0010, then each group's lines in QX0011),
//     each with its member's rate type;
//   SORTBY 3 with SWCOYGRP off: the companies (ORGTYPE 1) of AS0020 from
//     COYFROM to COYTO, each with GL0005's default rate type;
//   any other SORTBY: the session company with its rate type.
// A fetch ends a browse only with VIEW_END; any other error fails the list.
host::Status CompanyList(tmpl::ViewInstance* v, std::vector<RunCompany>* out);

// The run, as the table of steps in gen_run.cc: the request's check
// ("genVerify (lpv)"), the work database and its tables, the run number,
// the definitions ("Opening Views..."), the row and column lines, the
// company loop, the consolidation pass, the transfer. A failing step is
// traced with its call text under "qxgen4" (gen_trace.h).
host::Status GenerateReportRun(tmpl::ViewInstance* v);

}  // namespace qxgen

#endif  // QXGEN_GEN_RUN_H
