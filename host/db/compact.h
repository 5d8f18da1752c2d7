// The encoded column of a compact table (kTableCompact): the fields outside
// every key as one JSON object, readable with SQLite's JSON functions.
//
// The object holds a member per field whose value differs from the empty
// value of its type, named as the field, in field order; a field that is
// not there holds its empty value (blanks, zero, packed zero). A member's
// value is the field's SQL form (codec.h) written as JSON:
//   TEXT      a string (the text's UTF-8, trailing blanks dropped; a secret
//             field's sealed text)
//   INTEGER   a number (packed decimals unscaled, as in their SQL column)
//   REAL      a number, the shortest that reads back exactly (1e999 and -1e999
//             for the infinities)
//   BLOB      a string of two hex digits per byte
// So `SELECT json_extract(klv_rest, '$.TITLELFT') FROM klv_compact_QXLINE`
// reads a field with sqlite3 (NULL where the field is empty, hence
// ifnull(..., '') for a text and ifnull(..., 0) for a number).
#ifndef HOST_DB_COMPACT_H
#define HOST_DB_COMPACT_H

#include <cstddef>
#include <string>

#include "codec.h"
#include "layout.h"

namespace host::db {

// Writes into *out the encoded column of the fields of `lay.restFields`
// that lie within the first `size` bytes of `image`. 0, or the status of
// a value that has no SQL form (fieldToValue's).
Status compactEncode(const Layout& lay, const void* image, size_t size, std::string* out);

// Writes the fields of `lay.restFields` within the first `size` bytes of
// `image` from the encoded column `text` (`len` bytes; nullptr for a NULL
// column, which holds every field empty). 0, DB_BAD_RECORD for a text that
// is not such an object, or valueToField's status for a value that does
// not fit its field; the image is then partly written.
Status compactDecode(const Layout& lay, const char* text, size_t len, void* image, size_t size);

// The member of the encoded column `text` (`len` bytes; nullptr for NULL)
// whose value does not fit its field, as compactDecode of a whole record
// meets it first: true with its field's index in *field and its value in
// *value as a stored value is named (host/value_text.h: a string quoted
// without its trailing blanks, a number as written). False when every
// member fits or the text is no such object (no one field to name).
bool compactUnfitMember(const Layout& lay, const char* text, size_t len, uint16_t* field,
                        std::string* value);

}  // namespace host::db

#endif  // HOST_DB_COMPACT_H
