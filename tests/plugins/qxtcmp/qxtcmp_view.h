// QX9970, the composite test view: a header-style view with one stored
// table, a detail composite handed over by Compose, and composites opened
// on demand (a lookup on QX9990 and three test targets). It also exports
// the field block library.
//
//   view field  name     type         size  what a put does
//   1           CODE     text         6     key 0
//   2           LOOKUP   text         6     opens the lookup composite, puts
//                                           the value into QX9990's CODE and
//                                           reads it back into LKCODE
//   3           CMPNO    32-bit int   4     opens composite CMPNO on demand;
//                                           CMPINFO tells what happened
//   4           CMPINFO  32-bit int   4     -1: the slot holds no open view;
//                                           else field 7 (open flags) of a
//                                           raw test view in the slot, or 0
//   5           LKCODE   text         6
//
// Composites: 0 QX9990 detail; on demand 1 QX9990 (lookup), 2 QX9971
// (registered nowhere), 3 QX9981, 4 QX9982 (the tests register the raw test
// views there: one that answers no template version, one that does), 5
// QX9983 (a view the tests script; CMPINFO then is its stub flag), 6
// QX9982 again, opened through the runtime's open-by-ID call and subscribed
// to; every on-demand entry has open flags 0x40.
#ifndef QXTCMP_VIEW_H
#define QXTCMP_VIEW_H

#include "template/descriptor.h"

namespace qxtcmp {

inline constexpr int32_t kTextBase = 9970;

enum Field : int32_t {
  kCode = 1,
  kLookup = 2,
  kCmpNo = 3,
  kCmpInfo = 4,
  kLkCode = 5,
  kFieldCount = 5,
};

// Composite indexes.
enum Composite : int32_t {
  kDetail = 0,
  kLookupView = 1,
  kUnloadable = 2,
  kNoVersion = 3,
  kVersioned = 4,
  kScripted = 5,
  kById = 6,
  kCompositeCount = 7,
};

// The open flags of every on-demand entry.
inline constexpr int32_t kEntryOpenFlags = 0x40;

// Field 7 of the raw test view holds the open flags it was opened with.
inline constexpr int32_t kRawFlagsField = 7;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtcmp

#endif  // QXTCMP_VIEW_H
