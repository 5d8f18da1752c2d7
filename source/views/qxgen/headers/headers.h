// The headers room: page headers (QXHEAD), heading rows (QXHDR1..QXHDR5)
// and the labels of the cube rows, their texts expanded by the text
// variables.
//
// Inside the room: headers.cc (the steps), heading_texts.h/.cc (the
// texts of a section's headers and headings), text_vars.h/.cc (the text
// variables: pure functions, their own library qxgen_textvars). This
// header is the only one included from outside; it offers the text
// variables too (fitField and the calendar helpers), through text_vars.h.
#ifndef QXGEN_HEADERS_HEADERS_H
#define QXGEN_HEADERS_HEADERS_H

#include "gen_steps.h"
#include "headers/text_vars.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_db.h"

namespace qxgen {

// The section's page header (QXHEAD) and heading rows (QXHDR1..QXHDR5) with
// their texts expanded in company `c`'s calendar, and the labels of the
// company's cube rows of the section; a section that has its header
// already gets only the labels. A year missing from the company's calendar
// posts "Fiscal year %s does not exist in company %s." (DB_NOT_FOUND).
host::Status GenerateHeaders(GenRun& run, CompanyRun& c);
// The labels alone, for cube rows built after the headers (a
// consolidation's cube, built after the consolidation pass).
host::Status LabelCubeRows(GenRun& run, CompanyRun& c);

}  // namespace qxgen

#endif  // QXGEN_HEADERS_HEADERS_H
