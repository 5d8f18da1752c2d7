// The field checks of QX0190. Each answers VIEW_OK for a valid value; an
// invalid one posts its message (severity 3) and answers
// VIEW_CHECK_FAILED, or the error that kept the check from running (a
// lookup view that cannot be opened, an unreadable table).
#ifndef QXREPT_REPT_CHECKS_H
#define QXREPT_REPT_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxrept {

// Text of the report layout file check (application QX).
inline constexpr int32_t kMsgReportFileBlank = 7698;

// ROWSETID and COLSETID (12 characters): a row set (QX0110) and a column
// set (QX0120) that exist and are active; blank refused. DATASETID: the
// same against the data definitions (QX0130), blank allowed. The shared
// lookup check's texts with "Row Set Code", "Column Set Code" and "Data
// Set Code".
host::Status ReptCheckRowSet(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status ReptCheckColSet(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status ReptCheckDataSet(tmpl::ViewInstance* v, int32_t field, const void* value);

// CURNCODE (3 characters): not blank ("Invalid input. Currency Code cannot
// be blank.") and a currency of the installation ("Invalid input.
// Currency Code XYZ does not exist."), looked up trimmed in the system
// database.
host::Status ReptCheckCurrency(tmpl::ViewInstance* v, int32_t field, const void* value);

// RATETYPE (2 characters): the shared rate type rule
// (template/rate_type_check.h) for the record's CURNCODE.
host::Status ReptCheckRateType(tmpl::ViewInstance* v, int32_t field, const void* value);

// EMAILMSGID (16 characters), RECIPIENT and RECGROUP (12): blank allowed,
// else an e-mail message (QX0030), recipient (QX0035) or recipient group
// (QX0040) that exists and is active, whatever SWETYPE says; the shared
// check of template/lookup_record.h with "E-mail Message ID",
// "Recipient ID" and "Recipient Group ID".
host::Status ReptCheckEmailMessage(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status ReptCheckRecipient(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status ReptCheckRecGroup(tmpl::ViewInstance* v, int32_t field, const void* value);

// RPTFILE (255 characters): not blank when SWRPTFILE is not 0 or PAGESIZE
// is 5 (user-defined), in the words of host/paper.h layoutFileFault, which
// runklv gives a stored one.
host::Status ReptCheckReportFile(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxrept

#endif  // QXREPT_REPT_CHECKS_H
