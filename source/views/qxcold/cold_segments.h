// The account segment structure of a column line: SEG1ID, SEG1TYPE,
// SEG1DESC, SEG1LEN .. SEG10LEN, from the company's active segments
// (GL0022).
//
// The fields are filled on demand, when a client first gets one of them
// after the record was initialised (a form showing the segment fields, the
// generator's copy of every field), not at every initialisation: a view
// that only moves column lines never reads the segment view. Each active
// segment goes to the slot of its own number (segment "000003" to SEG3..,
// template/account_segments.h), so an inactive segment before it leaves
// its own slot blank instead of shifting the later segments.
#ifndef QXCOLD_COLD_SEGMENTS_H
#define QXCOLD_COLD_SEGMENTS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// The get hook: before a get of a segment field while every SEGnID is
// blank, reads the active segments into the segment fields. 0; the
// status of the segment view when it cannot be opened or read (the get
// then fails with it). Gets of other fields: 0, nothing done.
host::Status ColdGetEtc(tmpl::ViewInstance* v, int32_t field, void* buffer, int32_t size);

}  // namespace qxcold

#endif  // QXCOLD_COLD_SEGMENTS_H
