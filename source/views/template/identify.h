// The identification entry point: questions about the plug-in itself.
//
// Requests (op of the request record):
//   1  build text (3 characters, no NUL) into the buffer in lParam, size
//      lField >= 3, and the build date (5-byte packed) into lpArg1
//   2  level text (3 characters) into lParam, size lField >= 3
//   4  description text B+0 into lParam, size lField, for the session in lpv
//   5  number of stored tables (u16) into lpArg1
//   6  8-character names of the stored tables, back to back, into lParam
//      while 8 more bytes fit in lField; 1081 when not all fit
//   other: 103, nothing written
// A request record shorter than RotoRequest, a missing buffer or a buffer
// too small for the answer gets VIEW_BAD_SIZE (1081) with nothing written
// (request 6 writes the names that fit).
#ifndef TEMPLATE_IDENTIFY_H
#define TEMPLATE_IDENTIFY_H

#include <cstdint>

namespace tmpl {

// Writes exactly three characters, no terminator: '0' | bits 8-11,
// '0' | bits 4-7, bits 0-3 + 55 (10 gives 'A'). 0x63A gives "63A".
void FormatVersion(uint16_t value, char* out);

}  // namespace tmpl

#endif  // TEMPLATE_IDENTIFY_H
