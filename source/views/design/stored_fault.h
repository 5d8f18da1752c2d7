// Stored records whose values their view's rules refuse, as the product's
// views name them: the host's one line of such a record
// (host/stored_record.h), under the names the design and setup views, the
// generator and the integrity check use.
//
//   Company SAMINC, view QX0121, record CYPYV A: FUNCTION 99 is refused
//   (Invalid input. Function 99 is not one of 0 to 9.)
//
// The field is the first whose own value the view refuses when put back,
// else the first the verification marked refused (template/descriptor.h
// kAttrRefused: a record check that names the field its rule is about, so
// that a blank PRINTDIR of a folder set is named as its field, as a run
// names it). A record that cannot be read at all names itself in the line
// its view posts (template/messages.h PostUnfitValue, MissingRowLine), and
// a verification that fails because it met such a record answers that
// line, not one of its own record.
#ifndef DESIGN_STORED_FAULT_H
#define DESIGN_STORED_FAULT_H

#include <cstddef>
#include <string>

#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"
#include "host/stored_record.h"

namespace qxdesign {

// What a verification of the record a view holds found (host/stored_record.h).
using StoredFault = host::StoredFault;

// The one line of a refused stored record (host::storedRecordLine).
inline std::string StoredFaultLine(const std::string& orgId, const char* viewId,
                                   const std::string& key, const std::string& field,
                                   const std::string& value, const std::string& words,
                                   host::Status status = 0) {
  return host::storedRecordLine(orgId, viewId, key, field, value, words, status);
}

// The errors posted on session `s` from message `keep` on, taken off its
// stack (host::withdrawErrors).
inline std::string WithdrawErrors(host::SessionId s, size_t keep) {
  return host::withdrawErrors(s, keep);
}

// The line of a record that cannot be read that a view posted from message
// `keep` on (host::unfitValueLine).
inline std::string UnfitValueLine(host::SessionId s, host::LinkId link, size_t keep) {
  return host::unfitValueLine(s, link, keep);
}

// Verifies the record `view` holds and names it when refused
// (host::verifyStoredRecord).
inline StoredFault VerifyStoredRecord(host::SessionId s, host::LinkId link, host::RvHandle rvh,
                                      host::ViewHandle view, const std::string& orgId,
                                      const char* viewId) {
  return host::verifyStoredRecord(s, link, rvh, view, orgId, viewId);
}

}  // namespace qxdesign

#endif  // DESIGN_STORED_FAULT_H
