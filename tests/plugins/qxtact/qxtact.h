// The test activation module qxtact: a view plug-in written against the
// plug-in boundary (no view template) that also exports the six activate*
// entry points, for the activation driver's tests (host/activate.h).
//
// Its view has one field: 1 OPERATION, 16-bit, 1 after open; a put of 1 or
// 2 is taken, anything else refused with VIEW_CHECK_FAILED. Process stands
// in for a check view: with the setting QXTACT_FINDINGS=N it posts the
// heading "Checks\n", N error findings "finding i" and the summary
// "K Error(s) found in Checks\n" (K the errors the host counted meanwhile)
// and " ", heading and summary each under a held summary setting
// (host/longop.h), and answers 1140 when it posted findings, else 0;
// without the setting it answers 103.
//
// Every entry point writes one trace line "qxtact: NAME ..." (the tests
// capture the trace), and answers 0 unless the setting QXTACT_ANSWER reads
// "NAME=N": that entry point then answers N. activateSetup opens the view
// (kViewId) on the handle's session and link and fills the block: flag 1,
// kSteps steps, the instance; activateInvoke reports steps 1..kSteps-1
// (not the last) through the block's callback, posts "qxtact: invoked with OPERATION n"
// (severity 1) to the handle's session and traces it, and (unless told to
// fail) writes the application record of QX at "69A" level 4 for
// OPERATION 1 or deletes it for 2, as a product's module would;
// activateCleanup closes the view.
//
// Variants: libqxtact.so (all six), libqxtact_noinvoke.so (without
// activateInvoke), and libqxtact_leaves.so, whose activateSetup leaves
// block.instance null.
#ifndef QXTACT_H
#define QXTACT_H

#include <cstdint>

#include "host/roto.h"

namespace qxtact {

inline constexpr uint32_t kViewId = host::viewIdFromText("QX9950");
inline constexpr int32_t kSteps = 4;

}  // namespace qxtact

#endif  // QXTACT_H
