// QX9960, the process test view: a request record that lives only in the
// instance, a process hook, three subviews opened on demand and a state
// object of the view's own.
//
//   view field  name       type        size  what it is
//   1           OPERATION  16-bit int  2     list 0, 1, 2 (verify refuses others):
//                                            what Process does with CODE, below
//   2           SUBVIEW    32-bit int  4     the subview Process opens; -1 none
//   3           CODE       text        6     put into the subview's field 1 by
//                                            Process and read back from it
//   4           RUNS       32-bit int  4     Process runs of this instance,
//                                            counted in the state object
//   5           OPENED     32-bit int  4     subviews open after Process
//
// Process opens the subview SUBVIEW names (none for -1) and then, by
// OPERATION: 0 puts CODE into its field 1 and reads it back; 1 inserts a
// record with key CODE inside a file transaction of the instance and
// commits it; 2 does the same and rolls the transaction back.
//
// Subviews: 0 QX9990 (the template test view), 1 QX9971 (registered
// nowhere), 2 QX9990 again, subscribed to. Every entry has open flags 0x40.
// Process needs QXSETUP's full mask. The view traces (kViewTrace).
//
// Open data steers the state object in tests: "NOSTATE" makes the state
// constructor fail (out of memory), "FAILOPEN" makes the after-open hook
// fail once the state exists.
#ifndef QXTPRC_VIEW_H
#define QXTPRC_VIEW_H

#include "host/table.h"
#include "template/descriptor.h"

namespace qxtprc {

inline constexpr int32_t kTextBase = 9960;

enum Field : int32_t {
  kOperation = 1,
  kSubview = 2,
  kCode = 3,
  kRuns = 4,
  kOpened = 5,
  kFieldCount = 5,
};

enum Operation : int16_t {
  kRoundTrip = 0,
  kInsertCommitted = 1,
  kInsertRolledBack = 2,
};

enum Subview : int32_t {
  kTestView = 0,
  kUnloadable = 1,
  kSubscribed = 2,
  kSubviewCount = 3,
};

inline constexpr char kNoStateData[] = "NOSTATE";
inline constexpr char kFailOpenData[] = "FAILOPEN";

// The request record's table (named, so a test can ask the host that no
// such table was ever made).
extern const host::TableSpec kRecordSpec;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxtprc

#endif  // QXTPRC_VIEW_H
