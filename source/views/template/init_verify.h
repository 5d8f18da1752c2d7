// Record initialisation and verification, and the shared lookup check.
//
// Initialisation gives the record its starting values: every stored field
// its type's empty value, fields with a list the list's first value, then
// the view's own defaults (InitNonBlankFields); subscribers hear
// RECORD_INITIALIZED, the change marks are cleared and the browse starts
// over. Verification decides whether a record may be written: the field
// checks (edit mask, value list, date validity, the field's validation
// callback) over the fields concerned, then the view's VerifyEtc hook. A
// record that passed is not checked again until a put changes a value.
#ifndef TEMPLATE_INIT_VERIFY_H
#define TEMPLATE_INIT_VERIFY_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// InitBodyGen flag words of the operations; the open passes 0x18 first and
// 0x28 last, of which exactly one initialises (bits 0x30 pick it: views with
// kViewLateInit run the later one, every other view the earlier one).
inline constexpr int32_t kInitOpen = 0x18;
inline constexpr int32_t kInitOpenLate = 0x28;

// Initialises the record (steps above). Every step merges its status (a new
// status replaces a kept 0, negative or 10) and the call stops at the first
// error; the fields already cleared stay cleared. The hooks' statuses are
// mapped for the current operation.
host::Status InitBodyGen(ViewInstance* v, int32_t flags);

// Operation 13: InitBodyGen with flags 1.
host::Status InitBody(ViewInstance* v);
host::Status genInit(ViewInstance* v);
// Operation -10200: flags 8. Operation -10201: flags by the two low bits of
// `select`: 0 -> 10, 1 -> 6, 2 -> 11, 3 -> 2 (all initialise alike).
host::Status genRecordClear(ViewInstance* v);
host::Status genRecordGenerate(ViewInstance* v, int32_t select);

// Stored fields to their empty values (in a view without stored tables,
// every field of its request table), then the list defaults.
host::Status InitFields(ViewInstance* v);
// Field f takes its list's first value when it has a list ('L'): text and
// byte-string fields of size 1, 2 or 4 as a byte, 16-bit or 32-bit number,
// 32-bit integers sign-extended, 16-bit integers and booleans as is; any
// other type or size is left alone.
host::Status InitFieldList(ViewInstance* v, int32_t f);

// Operation 10 (all = 1), and the first step of insert (1) and update (0).
// At once 0 when the record was verified since its last change or the
// instance does not validate. Else for each enabled field that is checked
// (all, or its changed bit is set): list (without a callback), edit mask
// (rewriting the stored value to its masked form; message 32707), date
// validity (changed fields only), validation callback. Every failing field
// posts its message and the check goes on; a check that leaves an error in
// eValidation ends it at once with that error. Then VerifyEtc. Answers 0 (or
// a kept 10/negative) and marks the record verified, or the kept error, or
// VIEW_VERIFY_FAILED (1024). Each field refused carries kAttrRefused
// until the next verification (descriptor.h), the marks of the one before
// cleared first.
host::Status xxxVerify(ViewInstance* v, int32_t all);

// For a record check (VerifyEtc) whose refusal is about field `field`'s
// value: marks the field kAttrRefused, so that whoever names the refused
// record (design/stored_fault.h) names that field. Nothing for a field the
// view does not have.
void MarkRefused(ViewInstance* v, int32_t field);

// The field checks: 1 valid, 0 invalid after the field's message. Each
// answers 1 at once on an instance that does not validate.
//   VerifyList      the value, read as a number by the field's type and size
//                   (as InitFieldList), is one of the list's values; message
//                   32706
//   VerifyDate      date and time fields hold a valid packed value that is a
//                   real day (yyyymmdd, 0 = none) or time of day (hhmmsscc);
//                   decimals a valid packed value; message 32716
//   VerifyCallback  the field's validation callback answers 0; an answer
//                   other than 0 and 1140 is also left in eValidation
int VerifyList(ViewInstance* v, const EditRecord* list, int32_t field, const void* value);
int VerifyDate(ViewInstance* v, int32_t field, const void* value);
int VerifyCallback(ViewInstance* v, int32_t field, const void* value);

// The value checks of a put on the field's definition alone. A writer
// that stores records without the put (the generator's direct transfer)
// asks the same functions, so that it takes as they are exactly the values
// the put with its checks takes as they are.
//   PutKeepsValue    a value of the field's own size goes into the field
//                    unchanged by normalising: a text without a NUL
//                    (normalising ends a text at its first NUL), a packed
//                    value in the host's own form (PackedCanonical; any
//                    other is rewritten or refused), any value of another
//                    type
//   ListHolds        the value, read as a number by the field's type and
//                    size, is one of the list's values (VerifyList's test)
//   LoadMaskText     the text of edit record `mask` for session s into
//                    `text` (kMaskTextMax + 1 bytes; empty when the record
//                    names none): 0, or the text load's failure (`text`
//                    then empty)
//   MaskKeepsValues  a mask text that leaves every value as it is: empty
//                    or all blanks (EditMask)
bool PutKeepsValue(const host::FieldEntry& f, const void* value);
bool ListHolds(const EditRecord& list, const host::FieldEntry& f, const void* value);
host::Status LoadMaskText(host::SessionId s, const EditRecord& mask, char* text);
bool MaskKeepsValues(const char* text);

// Applies edit record `mask` (kind 'M') to the value of text field n
// (size bytes, rewritten to its masked form when it passes). Answers 1 when
// the value fits (also for a field that is not text, or an empty mask
// text), 0 when it does not or memory is short (eValidation becomes 1080
// unless it holds an error; message 32703).
int ApplyMask(ViewInstance* v, int32_t n, const EditRecord* mask, void* value, int32_t size);

// 1 when text is null, starts with a NUL, or its first n characters (at
// most 255) are blanks up to a NUL.
int IsBlank(const char* text, int32_t n);

// The request of VerifyLookup: is `code` a key of a record of another view?
struct LookupSpec {
  int32_t composite;   // index of the lookup view in the composite table
  int32_t keyField;    // field of the lookup view the code is put into
  int32_t codeLength;  // bytes of code (at most 255)
  const char* code;
  const char* displayName;  // names the code in the messages ("Column Set")
  int32_t required;         // 1: a blank code is an error
  int32_t checkExists;      // 1: a non-blank code must name a record
  int32_t activeTest;       // 1: the record's status field must not be 0
  int32_t inactiveTest;     // 1: the record's status field must not be 1
  int32_t statusField;      // the lookup view's 16-bit status field
};

// The three texts of VerifyLookup, posted with severity 3.
inline constexpr const char* kLookupBlank = "Invalid input. %s cannot be blank.";
inline constexpr const char* kLookupMissing = "Invalid input. %s %s does not exist.";
inline constexpr const char* kLookupInactive = "Invalid input. %s %s is inactive.";

// Checks a code against the lookup view (composite spec.composite, opened
// on demand): trimmed; blank and required -> "cannot be blank"; blank or no
// existence check -> valid; put into the key field (a refused put: invalid,
// the lookup view reported it); read, failing -> "does not exist"; status
// tests -> "is inactive". Answers 1 valid, 0 invalid. A code longer than
// 255 bytes, or a lookup composite that cannot be opened, answers 0 with
// the error left in eValidation.
int VerifyLookup(ViewInstance* v, const LookupSpec& spec);

// Adapters from the request record.
host::Status OpVerify(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpInit(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpRecordClear(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpRecordGenerate(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                              int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_INIT_VERIFY_H
