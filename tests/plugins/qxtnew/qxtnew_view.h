// QX9986, the newer-build test view: the "68A" template build (dated
// 2020-05-26) with 64-bit integer fields, built without composites, one
// stored table QXTNEW.
//
//   view field  name    type           size  notes
//   1           CODE    text           8     key 0; key 1 segment 2
//   2           BIG     64-bit int     8     key 1 segment 1
//   3           AMOUNT  decimal (2)    10
//   4           TOTAL   64-bit int     8
//   5           KIND    64-bit int     8     list -5 / 7
// The audit stamp follows CODE in the table and is not a view field.
//
// The view tests rights (kViewCheckRights) but has no security list, so
// every user holds all rights; it answers operations 2 and 12 itself
// (kViewNoComposites, kViewDirtyInline).
#ifndef QXTNEW_VIEW_H
#define QXTNEW_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxtnew {

inline constexpr char kViewId[] = "QX9986";
inline constexpr int32_t kTextBase = 9930;
inline constexpr uint16_t kRecordLength = 66;
inline constexpr int16_t kKindDefault = -5;  // first value of KIND's list
inline constexpr int16_t kKindOther = 7;

// View field numbers.
enum Field : int32_t {
  kCode = 1,
  kBig = 2,
  kAmount = 3,
  kTotal = 4,
  kKind = 5,
  kFieldCount = 5,
};

// Byte offsets in the QXTNEW record image.
inline constexpr uint16_t kOffCode = 0, kOffBig = 32, kOffAmount = 40, kOffTotal = 50,
                          kOffKind = 58;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtnew

#endif  // QXTNEW_VIEW_H
