// Field get and put on the current record image, by view field number, and
// the record-image helpers used around fetches.
//
// Get copies a field into the caller's buffer in the caller's size; put
// normalises the caller's value to the field's type and size, applies the
// field's edit mask, checks it when asked (list, date, validation
// callback), stores it when it differs from the stored value, marks the
// field and the record changed and calls the view's put hook. Both answer
// the pseudo-fields:
//
//   999999999  the record's extension bytes (stored record length beyond
//              the definition's), bounded by the caller's size both ways
//   999999997  16-bit instance word (0 after open)     get, put
//   999999996  16-bit: 1 while unposted revisions wait  get only
//   999999995  16-bit constant 1                        get only
//   999999994  32-bit instance word (1 after open)     get, put
//   999999993  16-bit instance word (1 after open)     get, put
//   999999992  the 30-character entity tag              GetETAG, PutETAG
//
// A word pseudo-field with a buffer smaller than its word answers
// VIEW_BAD_SIZE with nothing read or written. The FIELD_VALUE notifications
// after a changing put are fired by rotoEntry, not here.
#ifndef TEMPLATE_FIELD_ACCESS_H
#define TEMPLATE_FIELD_ACCESS_H

#include <cstddef>
#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Size of the entity tag: date (8 digits), time (8 digits), AUDTUSER (8),
// AUDTORG (6).
inline constexpr int32_t kEtagSize = 30;

// Operation 8: copies field n into buf (size bytes). The view's get hook,
// when it has one, runs first (mapped for operation 8; an error ends the
// get).
//   Decimals, dates and times of another size than the field's are
//   converted to a packed value of the caller's size (at most 10 bytes; the
//   bytes of a longer buffer beyond the field's size are zero).
//   Other types: the buffer gets the type's empty value (blanks for text,
//   else zero bytes), then the first min(size, field size) bytes of the
//   value.
// Statuses: 1000 after message 32702 for a field number outside the view;
// an eValidation error; 1143 after message 32704 for a field that is not
// enabled; VIEW_BAD_SIZE for a null buffer, a negative size, or a packed
// value that does not fit the caller's size (nothing written).
host::Status genGet(ViewInstance* v, int32_t n, void* buf, int32_t size);

// Operation 9: stores buf (size bytes) into field n; `verify` asks for the
// field's checks (so does the field's kFieldCheckAlways option).
//   1. Normalise (NormalizeFieldBuffer); then with checks and without the
//      instance's no-validation flag: a value that fails the edit mask,
//      the list (list fields without a callback) or the date test, or the
//      validation callback, is refused with 1140 after its message.
//   2. Equal to the stored value (by the type's compare): only the put
//      hook runs; nothing is marked.
//   3. Different: the value is stored, valueChanged, recordChanged and the
//      field's changed bit set, verified cleared; a key field of the
//      current order drops the browse position. Then the put hook. When
//      the hook answers an error the previous value and every flag the put
//      changed are restored, so a refused value never stays in the record.
// Statuses: 1142 after 32702 out of range; eValidation error; 1143 not
// enabled (32704); 1144 not editable (32705); 1140 failed check; 1080 no
// memory (32703); VIEW_BAD_SIZE null buffer or negative size; the hook's
// status mapped for operation 9. Any refusal leaves the field, its
// attribute word and the instance's flags as they were.
host::Status genPut(ViewInstance* v, int32_t n, const void* buf, int32_t size, bool verify);

// Normalises `src` (srcSize bytes) into `target` (the field's size) for
// field n; *maskFailed = 1 when the field's edit mask refuses the value.
//   text: blank-filled, then source characters until a NUL, the field size
//   or srcSize;
//   decimal, date, time: converted from srcSize bytes when that differs from
//   the field's size (a value that does not fit: message 32707 and 1140),
//   then brought into canonical form;
//   other types: the type's empty value, then the first min(srcSize, field
//   size) bytes.
// Returns 0, 1140, or 1080 after message 32703.
host::Status NormalizeFieldBuffer(ViewInstance* v, int32_t n, const void* src, int32_t srcSize,
                                  void* target, int32_t* maskFailed);

// The entity tag: 8-digit date and 8-digit time of the audit stamp (zero
// filled on the left), AUDTUSER and AUDTORG, 30 characters, no NUL.
// A size other than 30: message 32718 and 1081. PutETAG takes a differing
// tag over as the new audit stamp and sets recordChanged; a tag whose date
// or time part is not a number answers 1140 and changes nothing. In a view
// without a stored table the tag reads as zeros and blanks and a put does
// nothing.
host::Status GetETAG(ViewInstance* v, void* buf, int32_t size);
host::Status PutETAG(ViewInstance* v, const void* buf, int32_t size);

// Operations 29 and 30: get or put of `count` fields; field i has number
// fields[i] and size sizes[i], its value at the running offset of data.
// Statuses merge (a new status replaces a kept 0, negative or 10); the loop
// stops at the first error, the fields before it stay got or put.
// VIEW_BAD_SIZE for a negative count or null lists with a positive count.
host::Status genBlockGet(ViewInstance* v, int32_t count, const int32_t* fields,
                         const uint16_t* sizes, void* data);
host::Status genBlockPut(ViewInstance* v, int32_t count, const int32_t* fields,
                         const uint16_t* sizes, const void* data, bool verify);

// Record-image helpers of the fetch layer. CopyRecords copies every
// table's image of `source` over `target`; SwapBuffers exchanges the image
// pointers of the two sets table by table; CompareKey answers the first
// non-zero type compare of the fields of `key` (key 0 by default) between
// the current images and `other`, 0 when all are equal (1 for a key the
// view does not have).
void CopyRecords(ViewInstance* v, unsigned char** target, unsigned char* const* source);
void SwapBuffers(ViewInstance* v, unsigned char** a, unsigned char** b);
int CompareKey(ViewInstance* v, unsigned char* const* other, int32_t key = 0);

// Adapters from the request record.
host::Status OpBlockGet(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpBlockPut(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_FIELD_ACCESS_H
