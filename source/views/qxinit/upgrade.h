// Upgrading a company's product data from an older layout, step by step.
//
// The stored version and level of the product's application record name
// the first step to run (FirstUpgradeStep); every step from it through the
// last numbered one runs in order, then the final step, which brings what
// every older level lacks to the current layout: the options' SMTP port
// widened to 32 bits (its stored values kept), the output views' tables
// made anew (their rows are lost).
//
// Each step runs in one file transaction of the activation view (a level
// of the company link) and is written so that running it again does no
// harm (fields that exist are not added again, tables that are gone are
// not dropped again). When a step has
// committed, the application record gets the version and level whose first
// step is the next one, so an upgrade that fails or is stopped resumes at
// the step it had not finished. A stored version and level the table does
// not know (older than the first upgradable one, between two known ones,
// or newer than this release) is refused with a message, the record
// unchanged.
#ifndef QXINIT_UPGRADE_H
#define QXINIT_UPGRADE_H

#include <cstddef>
#include <cstdint>

#include "activation.h"
#include "host/table.h"

namespace qxinit {

// The numbered steps run 1..kLastStep; kFinalStep is the final one.
inline constexpr int kLastStep = 14;
inline constexpr int kFinalStep = kLastStep + 1;
// What FirstUpgradeStep answers for data at the current version and level.
inline constexpr int kNoStep = 0;
// ... and for a version and level it does not know.
inline constexpr int kUnknownVersion = -1;

// The first step for stored `version` (3 characters) and `level`:
// 1..kFinalStep, kNoStep or kUnknownVersion.
int FirstUpgradeStep(const char* version, int16_t level);

// The version (3 characters and a NUL) and level whose first step is
// `step` (2..kFinalStep), or the current ones for kFinalStep + 1.
void VersionBefore(int step, char version[4], int16_t* level);

// One change of a step.
struct UpgradeChange {
  enum Kind : int {
    kAddFields,     // add `fields` (count) to stored table `name` after anchor
    kDropTable,     // drop stored table `name` when it exists
    kCreateView,    // make the tables of view `name` where missing
    kDropView,      // drop every table of view `name` that exists
    kSyncAccounts,  // QXAMF made and in step with the accounts
    kWidenFields,   // give `fields` (count; their names and types) of stored
                    // table `name` those wider integer types
  };
  Kind kind;
  const char* name;  // table name (kAddFields, kDropTable) or view ID
  const host::FieldEntry* fields;
  int count;
  const char* anchor;
};

struct UpgradeStep {
  int number;  // 1..kFinalStep
  const UpgradeChange* changes;
  size_t count;
};

// The steps of this release, in order: steps 1..14, then the final step.
extern const UpgradeStep kUpgradeSteps[kFinalStep];

// Runs the upgrade of data at stored `version` and `level` with `steps`
// (kUpgradeSteps, or a variant in tests): every step from the first one
// through the final one, each in one file transaction of run.view (the
// activation view's instance on run.link, required) and followed
// by the update of the product's record (see above). Unknown versions:
// message, VIEW_REFUSED, nothing changed. Stops at the first failing step
// (its work rolled back, the record naming it as the next step) with its
// status. The application records are not written at the end: the caller
// writes the current version into both.
host::Status RunUpgrade(ActivationRun& run, const char* version, int16_t level,
                        const UpgradeStep* steps = kUpgradeSteps, size_t stepCount = kFinalStep);

}  // namespace qxinit

#endif  // QXINIT_UPGRADE_H
