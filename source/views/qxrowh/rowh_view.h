// QX0110, the row set header view: a row set's ID, description, active
// switch, maintenance stamp and sixteen custom colours, with the commands
// that work on the whole set (calculated PROCESSCMD and its arguments).
//
//   view fields  1..24  the stored fields of QXROWH without the audit stamp
//                25..28 calculated: PROCESSCMD, COPYTO, RENSTARTNO, RENINCRMNT
//   key          0 ROWSETID
//   texts        base 2000: 2002 key name, label of field n 2003 + n,
//                masks 2103..2104, lists 2105..2114
//
// The definition, the new-record defaults and the maintenance stamps are
// here; the commands of PROCESSCMD are in set_commands.h, the predefined
// sets written when the tables are created in after_create.h. The view is
// built on the header layer: its rows are QX0111 (composite 0), written,
// deleted and copied with the header.
#ifndef QXROWH_ROWH_VIEW_H
#define QXROWH_ROWH_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxrowh {

inline constexpr int32_t kTextBase = 2000;
inline constexpr uint16_t kStoredRecordLength = 188;
inline constexpr uint16_t kStoredFieldCount = 28;
inline constexpr uint16_t kCalcRecordLength = 18;
inline constexpr uint16_t kCalcFieldCount = 4;
inline constexpr int32_t kViewFieldCount = 28;
inline constexpr int kCustomColours = 16;

enum Field : int32_t {
  kRowSetId = 1,
  kDesc = 2,
  kSwActv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kSwAutoNo = 7,
  kIncrement = 8,
  kProcessCmd = 25,
  kCopyTo = 26,
  kRenStartNo = 27,
  kRenIncrmnt = 28,
};

// CUSTCOLn, n = 1..16.
constexpr int32_t CustCol(int n) { return 8 + n; }

// PROCESSCMD values.
enum Command : int16_t {
  kCmdNone = 0,
  kCmdCalcOrder = 1,
  kCmdRenumber = 2,
  kCmdMoveUp = 3,
  kCmdMoveDown = 4,
  kCmdCopySet = 5,
};

// The defaults of the renumbering arguments on a new record.
inline constexpr int16_t kDefaultRenStart = 10;
inline constexpr int16_t kDefaultRenStep = 10;

// The view's definition (rowh_view.cc).
extern const tmpl::ViewDescriptor kView;

}  // namespace qxrowh

#endif  // QXROWH_ROWH_VIEW_H
