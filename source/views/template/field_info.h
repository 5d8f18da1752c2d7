// Field information: what fields and keys a view has, their names, types,
// attribute words and presentations; and the instance's attribute words.
//
// Attribute word of a view field (one per field in the instance):
//   0x001 changed since the record was initialised, read or written
//         (set by a changing put, cleared by ClearChange)
//   0x002 enabled: a field without it cannot be got, put or presented
//   0x004 editable: a field without it cannot be put
//   0x008 segment of the key of the current order
//   0x010, 0x040 the view's own static flags, passed through
//   0x080 segment of key 0
// The initial word is the definition's flags XOR 6 (instance open).
//
// Every operation that takes an instance first answers the instance's
// eValidation when it holds an error. Out buffers are the caller's and are
// not kept; a required out pointer that is null answers VIEW_BAD_SIZE with
// nothing written.
#ifndef TEMPLATE_FIELD_INFO_H
#define TEMPLATE_FIELD_INFO_H

#include <cstddef>
#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// Pseudo-field numbers.
inline constexpr int32_t kPseudoEtag = 999999992;
inline constexpr int32_t kPseudoWord993 = 999999993;
inline constexpr int32_t kPseudoWord994 = 999999994;
inline constexpr int32_t kPseudoOne = 999999995;
inline constexpr int32_t kPseudoUnposted = 999999996;
inline constexpr int32_t kPseudoWord997 = 999999997;
inline constexpr int32_t kPseudoView = 999999998;  // the view itself (genName)
inline constexpr int32_t kPseudoExtension = 999999999;

inline constexpr size_t kFieldNameSize = 10;
inline constexpr size_t kLabelSize = 32;  // blank-padded label of genName and genKey
inline constexpr size_t kMaskTextMax = 255;

// Operation 5: for 1 <= index <= N writes the field number at that
// position to *number and the 10-character blank-padded field name to
// name; 0. Else message 32701 and VIEW_BAD_POSITION (1141).
host::Status genField(ViewInstance* v, int32_t index, char* name, int32_t* number);

// Operation 6: the field's attribute word; a segment of the current key
// (0x008) always reads as enabled and editable. Invalid field: message
// 32702, VIEW_BAD_FIELD (1142).
host::Status genAttribs(ViewInstance* v, int32_t field, uint32_t* word);

// Operation 7: out[0..3] = type, size, decimals, 0. Invalid field: 32702,
// 1142.
host::Status genType(ViewInstance* v, int32_t field, uint16_t* out);

// Operation 23: for key < the view's key count, the key's name text
// blank-padded into 32 characters, its segment count and its view field
// numbers in segment order (fields holds at least the segment count). Any
// other key: message 32700, VIEW_BAD_KEY (1121).
host::Status genKey(ViewInstance* v, int32_t key, char* name, uint16_t* count, int32_t* fields);

// Operation 24: the 10-character name and the 32-character blank-padded
// label (no terminators). kPseudoView gives 10 blanks and the view's
// description. A null description is not written. Invalid field: 32702,
// 1142.
host::Status genName(ViewInstance* v, int32_t field, char* name, char* description);

// Operation -10250: the 10-character name; then with a description buffer
// of size > 0: size 1 receives a single NUL, a larger size the label text
// (NUL-terminated, cut to size - 1). Invalid field: 32702, 1142.
host::Status genFieldName(ViewInstance* v, int32_t field, char* name, char* description,
                          int32_t size);

// Operation -10251: *exists = 1 for a valid field number, else 0. Always 0,
// never a message (VIEW_BAD_SIZE only for a null out).
host::Status genFieldExists(ViewInstance* v, int32_t field, int32_t* exists);

// Operation 27: the field's list or edit mask.
//   Summary (mask and values both null): summary[0] the kind ('L', 'M', or
//   ' ' for none); for 'L' and 'M' a 16-bit count at byte 1 and a 16-bit
//   total text length at byte 3 (the texts with their NULs: each list
//   label, or the mask text). The summary buffer holds 5 bytes.
//   Data: the mask text into mask (size bytes, NUL-terminated), or for a
//   list at most its count values into values, their labels NUL-separated
//   into texts (size bytes; a label that does not fit is cut and ends the
//   list) and the number of entries written into *count.
//   Asking the mask of a list, the values of a mask or the values of an
//   empty list: VIEW_REFUSED (1000), nothing written. No presentation: 0,
//   nothing written but the summary's kind.
// Statuses: 1142 after 32702 for an invalid field; 1143 after 32704 for a
// field that is not enabled.
host::Status genPresentation(ViewInstance* v, int32_t field, char* mask, int16_t* values,
                             uint16_t* count, char* texts, int32_t size);

// The presentation of valid view field n for the current record: the
// view's presentation hook's answer when it has one, else the field's
// attribute entry (nullptr for none). Every use of a presentation (list
// set-up, put, verification, presentation requests) goes through here.
// presentation.cc.
const EditRecord* FieldPresentation(ViewInstance* v, int32_t n);

// The blank-padded 10-character name of a valid field, else 32702 and
// 1142. The filter compiler's name-only callback.
host::Status xxxNameOnly(ViewInstance* v, int32_t field, char* name);

// The filter compiler's field-name callback: xxxNameOnly, then, when that
// succeeded, the name of the entry with the same field index in the field
// array of the table the instance's filter context names (the field's own
// name in a single-table view). `description` is not written.
host::Status FilterFieldName(ViewInstance* v, int32_t field, char* name, char* description);

// The filter compiler's key callback: *count = 0, then genKey for a key the
// view has; 0 without a message for any other key.
host::Status KeyCallback(ViewInstance* v, int32_t key, char* name, uint16_t* count,
                         int32_t* fields);

// Clears `bits` in every field's attribute word; answers eValidation.
host::Status ClearAttribs(ViewInstance* v, uint32_t bits);

// recordChanged = 0 and the changed bit (0x001) cleared in every field.
host::Status ClearChange(ViewInstance* v);

// For each segment of `key` from the last to the first with a valid field:
// clears `bits`, and sets them again when `set` is non-zero. Answers 0, or
// eValidation when it holds an error (nothing changed then).
host::Status SetKeyFieldAttribs(ViewInstance* v, int32_t key, int32_t set, uint32_t bits);

// SetKeyFieldAttribs for key - base; nothing when key < base.
host::Status SetKeyAttribs(ViewInstance* v, int32_t key, int32_t base, int32_t set, uint32_t bits);

// Adapters from the request record (rotoEntry's operation table).
host::Status OpField(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpAttribs(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpType(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpKey(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpName(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpPresentation(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                            int32_t);
host::Status OpFieldName(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);
host::Status OpFieldExists(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r, int32_t);

}  // namespace tmpl

#endif  // TEMPLATE_FIELD_INFO_H
