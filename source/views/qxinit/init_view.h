// QX0100, data activation (deliverable QXINIT): a process view whose
// Process makes, upgrades or drops the product's tables in the company of
// the session. Its record lives only in the instance:
//
//   view field  name       type        offset  notes
//   1           OPERATION  16-bit int  0       list 1 activate (or upgrade
//                                              when active), 2 deactivate
//   2           ACTIVE     boolean     2       read only: the product's
//                                              application record exists
//   3           VERSION    text 3      4       read only: its data version
//   4           LEVEL      16-bit int  7       read only: its data level
//
// ACTIVE, VERSION and LEVEL are filled from the application record when the
// record is initialised and again when Process ends; Process itself reads
// the record when it starts, so what a client put cannot steer it.
//
// Only a user holding every right of the setup resource (the administrator
// holds every right) may run Process: it can drop every product table.
//
// The host's data activation drives the same view through the six
// activate* entry points (qxinit.cc); it hands a block whose progress
// callback replaces the progress meter.
#ifndef QXINIT_INIT_VIEW_H
#define QXINIT_INIT_VIEW_H

#include <cstdint>

#include "host/activation.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxinit {

inline constexpr char kViewId[] = "QX0100";
inline constexpr int32_t kTextBase = 8000;
inline constexpr uint16_t kRecordLength = 9;

enum Field : int32_t {
  kOperation = 1,
  kActive = 2,
  kVersion = 3,
  kLevel = 4,
  kFieldCount = 4,
};

// OPERATION values.
inline constexpr int16_t kOpActivate = 1;
inline constexpr int16_t kOpDeactivate = 2;

// Texts of the OPERATION list: 8020 Activate, 8021 Deactivate.
inline constexpr uint16_t kTextOperations = 8020;

// The progress meter's title when no activation block is given.
inline constexpr char kMeterTitle[] = "Brelwick KLV Activation";

extern const tmpl::ViewDescriptor kView;

// The record defaults: OPERATION 1, ACTIVE/VERSION/LEVEL from the
// product's application record.
host::Status initRecord(tmpl::ViewInstance* v);

// Process (operation 31).
host::Status initProcess(tmpl::ViewInstance* v);

// The activation block the host's activation handed for the instance whose
// host handle is `view` (activateSetup), or nullptr to forget it.
void RememberBlock(host::ActivationBlock* block, host::ViewHandle view);

}  // namespace qxinit

#endif  // QXINIT_INIT_VIEW_H
