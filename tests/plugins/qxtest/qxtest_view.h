// QX9990, the template's test view: one stored table QXTEST with one key
// and fields of several types.
//
//   view field  name     type           size  flags
//   1           CODE     text           6     key 0
//   2           NAME     text           20
//   3           AMOUNT   decimal (2)    10
//   4           COUNT    32-bit int     4
//   5           ACTIVE   boolean        2
//   6           FIXED    text           4     not editable (definition 0x4)
//   7           HIDDEN   text           4     not enabled (definition 0x2)
// The audit stamp (AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG) follows CODE in
// the table and is not a view field.
#ifndef QXTEST_VIEW_H
#define QXTEST_VIEW_H

#include "template/descriptor.h"

namespace qxtest {

inline constexpr int32_t kTextBase = 9990;

// View field numbers.
enum Field : int32_t {
  kCode = 1,
  kName = 2,
  kAmount = 3,
  kCount = 4,
  kActive = 5,
  kFixed = 6,
  kHidden = 7,
  kFieldCount = 7,
};

// The view's definition.
extern const tmpl::ViewDescriptor kView;

}  // namespace qxtest

#endif  // QXTEST_VIEW_H
