// Stored records whose values their view's rules refuse, named in one
// line: the same line wherever such a record is met, typed values aside.
//
// A value written behind a view's back (an older file, another program, a
// hand edit) can lie outside its field's list or range. The rules that
// refuse it are the view's own: its field table (lists, masks) and field
// checks, the same that refuse the value when it is typed. Whoever uses or
// checks stored records (the generator before a run, the integrity check,
// the report-set runner before its first report) lets the view verify the
// record it holds, and on a refusal asks this module for the one line that
// says what is wrong where:
//
//   Company SAMINC, view QX0121, record CYPYV A: FUNCTION 99 is refused
//   (Invalid input. Function 99 is not one of 0 to 9.)
//
// The field is found by putting each field's own value back with checks on
// (a put checks a value by the same rules as the verification), the first
// the view refuses; when a put refuses none, the first field the
// verification marked refused (kFieldRefused: a record check that names
// the field its rule is about, so that a blank PRINTDIR of a folder set is
// named as its field); a record refused as a whole (no single field) is
// named without one. The value is shown as host/value_text.h shows a
// stored value (a text quoted, its control characters as \xHH). Every view
// is reached through the runtime, by its handles, so that this serves any
// view, the product's and the host's, and any program.
//
// A record that cannot be read at all, because a stored value does not fit
// its field, names itself: the view that reads it posts its line
// (host/link.h storedValueFaultLine),
//
//   Company SAMINC, view QX0120, record CYPYV: FONTRED1 100000 is refused
//   (the value does not fit its field in table QXCOLH)
//
// (so does a record a row of which is missing, missingRowLine below), and
// a verification that fails because it met such a record (a lookup of
// another record) answers that line, not one of its own record: the fault
// is the other record's.
#ifndef HOST_STORED_RECORD_H
#define HOST_STORED_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"

namespace host {

// Bits of a field's attribute word (viewAttribs) that a client reads: the
// field is enabled, editable (a client may put it), and refused by the
// view's last verification (its field check, or a record check about its
// value; kept until the next verification).
inline constexpr uint32_t kFieldEnabled = 0x002;
inline constexpr uint32_t kFieldEditable = 0x004;
inline constexpr uint32_t kFieldRefused = 0x100;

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
// and `status` is not 0. `value` is shown as given (fieldValueText or
// quotedText made it); WORDS are a view's messages, whose record texts
// may be Latin-1: they are made UTF-8 like the rest of the line.
std::string storedRecordLine(const std::string& orgId, const std::string& viewId,
                             const std::string& key, const std::string& field,
                             const std::string& value, const std::string& words, Status status = 0);

// The line of a record keyed `key` (its key 0's values) of view `viewId`
// on company `org` ("" on a link of no company) that cannot be read
// because its row in table `table` is missing (a two-table view's second
// row, written behind the view's back):
//   "Company SAMINC, view QX0190, record BSCYPY: the record is refused
//    (its row in table QXREPT2 does not exist)"
// namesMissingRow tells such a line.
std::string missingRowLine(const std::string& org, const std::string& viewId,
                           const std::string& key, const std::string& table);
bool namesMissingRow(const std::string& line);

// The values of key 0's fields of the record view `view` holds, blank-
// separated as the lines above name a record ("CYPYV A"); "(key unknown)"
// when the view does not say its key.
std::string recordKeyText(RvHandle rvh, ViewHandle view);

// The line of a company's record that activation writes and that is gone
// (deleted through its view or behind its back), keyed `key` (its key 0's
// values) of view `viewId` in company `org`, with the remedy:
//   "Company SAMINC, view QX0001, record QX01: the record does not exist
//    (klvadmin activate SAMINC writes it again)"
// The run that needs the record stops in it and the integrity check names
// it in it.
std::string missingActivationRecordLine(const std::string& org, const std::string& viewId,
                                        const std::string& key);

// Takes every message from index `keep` on off the stack of session `s`
// and answers the error texts among them, joined by blanks (a text
// repeated is kept once); the messages before `keep` stay.
std::string withdrawErrors(SessionId s, size_t keep);

// The line a view posted on session `s`, from message `keep` on, for a
// record that cannot be read: because a stored value does not fit its
// field, when that record is link `link`'s last error (host/link.h), or
// because a row of it is missing (missingRowLine); "" when there is none.
std::string unfitValueLine(SessionId s, LinkId link, size_t keep);

// Verifies the record `view` (session `s`, link `link`) holds, which
// `viewId` names in the line, in company `orgId`. When the view refuses
// it: the field whose value it refuses is looked for; the messages the view
// posted meanwhile are taken off the session's stack (those posted before
// stay), and the fault's line is filled in, not posted. The record's fields
// may have been put again with their own values; the record is not
// written. Errors of the calls other than a refusal count as a refusal of
// the record, except a record the verification could not read: then the
// fault is `unreadable`, with that record's line.
StoredFault verifyStoredRecord(SessionId s, LinkId link, RvHandle rvh, ViewHandle view,
                               const std::string& orgId, const std::string& viewId);

}  // namespace host

#endif  // HOST_STORED_RECORD_H
