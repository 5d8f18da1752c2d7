// A row's names in a stored record of QXROWD: what the whole-set
// algorithms (row_refs.h) read of a row from its record image, and write
// back when they rename rows.
#ifndef DESIGN_ROW_IMAGE_H
#define DESIGN_ROW_IMAGE_H

#include "design/row_refs.h"

namespace qxdesign::rowd {

// The row held by `image`, a record of table QXROWD (its 3962 bytes, laid
// out as design/rowd_fields.h gives them): SEQNO, ROWID, TYPE, CALCTYPE,
// ROW1..ROW10, ROWFROM, ROWTO, BASEROW without trailing blanks, and
// FORMULA1..FORMULA3 laid end to end without trailing blanks.
RowRefs ReadRowRefs(const unsigned char* image);

// Writes the ID and the names of `r` (ROWID, ROW1..ROW10, ROWFROM, ROWTO,
// BASEROW blank-padded; the formula cut into FORMULA1..FORMULA3) into
// `image`, a record of QXROWD; the rest of the record stays.
void WriteRowRefs(const RowRefs& r, unsigned char* image);

}  // namespace qxdesign::rowd

#endif  // DESIGN_ROW_IMAGE_H
