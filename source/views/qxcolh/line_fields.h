// The column lines as the header reaches them: the view field numbers of
// the detail QX0121 that the header's commands read and write, and the
// layout of its stored table QXCOLD as the header opens, probes or copies
// it. Field numbers are the detail view's, which the generator's transfer
// relies on as well, so they never change.
#ifndef QXCOLH_LINE_FIELDS_H
#define QXCOLH_LINE_FIELDS_H

#include <cstdint>

#include "host/table.h"

namespace qxcolh {

// View fields of QX0121.
inline constexpr int32_t kLineSetId = 1;    // COLSETID
inline constexpr int32_t kLineColId = 2;    // COLID
inline constexpr int32_t kLineHeader1 = 3;  // HEADER1..HEADER10: 3..12
inline constexpr int32_t kLineHdrTo1 = 13;  // HDRTO1..HDRTO10: 13..22
inline constexpr int32_t kLineFunction = 23;
inline constexpr int32_t kLineCalcType = 51;
inline constexpr int32_t kLineCol1 = 52;      // COL1..COL14, COLFROM, COLTO, COLPER1, COLPER2
inline constexpr int32_t kLineFormula = 136;  // the joined formula (1024)
inline constexpr int32_t kLineHeaderWidth = 120;

// The lines' table QXCOLD: key 0 COLSETID, COLID.
inline constexpr host::TableSpec kLinesSpec = {
    {'Q', 'X', 'C', 'O', 'L', 'D', ' ', ' '}, 3668, 136, 1, host::kTableStored, 2, 0};

}  // namespace qxcolh

#endif  // QXCOLH_LINE_FIELDS_H
