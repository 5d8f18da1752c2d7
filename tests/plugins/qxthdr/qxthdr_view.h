// QX9980, the header test view: the headers whose lines are the detail test
// view QX9981 (its composite 0). One stored table QXTHDR and a calculated
// table of command fields.
//
//   view field  name    type        size  notes
//   1           HDRID   text        12    key 0; key 1 segment 2
//   2           DESCR   text        20
//   3           KIND    32-bit int  4     key 1 segment 1
//   4           COPYTO  text        12    calculated: target of the copy command
//   5           CMD     16-bit int  2     calculated: Process runs command 1 (copy)
//   6           KIND2   32-bit int  4     calculated: KIND * 2
//
// Composites: 0 QX9981 (detail, handed over by Compose), 1 QX9990 (a
// lookup opened on demand; never receives a cascaded operation).
//
// Hooks: KIND2 is filled by the calculated-fields hook; Process with CMD 1
// copies the set to COPYTO (header and lines).
#ifndef QXTHDR_VIEW_H
#define QXTHDR_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxthdr {

inline constexpr char kViewId[] = "QX9980";
inline constexpr int32_t kTextBase = 9880;

// Messages of the copy command.
inline constexpr int32_t kMsgSetExists = 9890;
inline constexpr int32_t kMsgSetBlank = 9891;

// View field numbers.
enum Field : int32_t {
  kHdrId = 1,
  kDescr = 2,
  kKind = 3,
  kCopyTo = 4,
  kCmd = 5,
  kKind2 = 6,
  kFieldCount = 6,
};

// Composite indexes.
enum Composite : int32_t {
  kDetail = 0,
  kLookup = 1,
  kCompositeCount = 2,
};

// Process commands (CMD).
inline constexpr int16_t kCmdCopy = 1;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxthdr

#endif  // QXTHDR_VIEW_H
