// Stored records whose values their view's rules refuse.
//
// A value written behind a view's back (an older file, another program, a
// hand edit) can lie outside its field's list or range. The rules that
// refuse it are the view's own: its field table (lists, masks) and field
// checks, the same that refuse the value when it is typed. Whoever uses or
// checks stored records (the generator before a run, the integrity check)
// lets the view verify the record it holds, and on a refusal asks this
// module for the one line that says what is wrong where:
//
//   Company SAMINC, view QX0121, record CYPYV A: FUNCTION 99 is refused
//   (Invalid input. Function 99 is not one of 0 to 9.)
//
// The field is found by putting each field's own value back with checks on
// (a put checks a value by the same rules as the verification), the first
// the view refuses; when a put refuses none, the first field the
// verification marked refused (template/descriptor.h kAttrRefused: a
// record check that names the field its rule is about, so that a blank
// PRINTDIR of a folder set is named as its field, as a run names it); a
// record refused as a whole (no single field) is named without one. Every
// view reaches the module through the runtime, by its handles, so it
// serves any view of the product.
//
// A record that cannot be read at all, because a stored value does not fit
// its field, names itself: the view that reads it posts its line
// (template/messages.h PostUnfitValue),
//
//   Company SAMINC, view QX0120, record CYPYV: FONTRED1 100000 is refused
//   (the value does not fit its field in table QXCOLH)
//
// (so does a record a row of which is missing, MissingRowLine there), and
// a verification that fails because it met such a record (a lookup of
// another record) answers that line, not one of its own record: the fault
// is the other record's.
#ifndef DESIGN_STORED_FAULT_H
#define DESIGN_STORED_FAULT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"

namespace qxdesign {

// What a verification of the record a view holds found.
struct StoredFault {
  bool refused = false;  // the view refused the record
  std::string line;      // the one line naming it (empty when not refused)
  // Error messages the verification and the search posted on the session
  // and that were taken off it again (the line stands for them); a caller
  // that counts the host's error posts subtracts them.
  uint64_t withdrawnErrors = 0;
  // The verification met a record that cannot be read (not this record):
  // `line` is that record's own line.
  bool unreadable = false;
};

// The one line of a refused stored record: "Company ORG, view VIEW,
// record KEY: FIELD VALUE is refused (WORDS)"; "the record is refused"
// when `field` is empty; "(status N)" stands for WORDS when they are empty
// and `status` is not 0.
std::string StoredFaultLine(const std::string& orgId, const char* viewId, const std::string& key,
                            const std::string& field, const std::string& value,
                            const std::string& words, host::Status status = 0);

// Takes every message from index `keep` on off the stack of session `s`
// and answers the error texts among them, joined by blanks (a text
// repeated is kept once); the messages before `keep` stay.
std::string WithdrawErrors(host::SessionId s, size_t keep);

// The line a view posted on session `s`, from message `keep` on, for a
// record that cannot be read: because a stored value does not fit its
// field, when that record is link `link`'s last error (host/link.h), or
// because a row of it is missing (template/messages.h MissingRowLine); ""
// when there is none.
std::string UnfitValueLine(host::SessionId s, host::LinkId link, size_t keep);

// Verifies the record `view` (session `s`, link `link`) holds, which
// `viewId` names in the line, in company `orgId`. When the view refuses
// it: the field whose value it refuses is looked for; the messages the view
// posted meanwhile are taken off the session's stack (those posted before
// stay), and the fault's line is filled in, not posted. The record's fields
// may have been put again with their own values; the record is not
// written. Errors of the calls other than a refusal count as a refusal of
// the record, except a record the verification could not read: then the
// fault is `unreadable`, with that record's line.
StoredFault VerifyStoredRecord(host::SessionId s, host::LinkId link, host::RvHandle rvh,
                               host::ViewHandle view, const std::string& orgId, const char* viewId);

}  // namespace qxdesign

#endif  // DESIGN_STORED_FAULT_H
