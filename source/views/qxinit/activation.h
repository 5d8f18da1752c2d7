// What data activation does in a company: make the product's tables (with
// their predefined records), bring QXAMF in step with the accounts, write
// the application records, and drop the product's tables again.
//
// The steps work on the views of the subview table by entry (kSubviewIds),
// reached through a Subviews object: the process view hands its composite
// slots (init_view.cc), tests may hand the runtime directly. Every step
// posts its own message where it fails and answers the status.
//
// Map:
//   the subview table            kSubviewIds, EntryOf
//   the caller's side            Subviews, Progress, ActivationRun
//   one view's tables            CreateViewTables, DropViewTables
//   the stages                   NewActivation, Deactivate
//   the application records      ReadProductRecord, WriteAppRecords
#ifndef QXINIT_ACTIVATION_H
#define QXINIT_ACTIVATION_H

#include <cstdint>

#include "host/apprec.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxinit {

// The data version and level this release writes.
inline constexpr char kDataVersion[4] = "69A";
inline constexpr int16_t kDataLevel = 4;

// The subview table, in order: entries 0..24 are the product's views,
// 25 the account view (whose create makes QXAMF and fills it), 26 the
// host's accounts (read only).
inline constexpr int kSubviewCount = 27;
inline constexpr int kProductViews = 25;
inline constexpr int kEntryAccounts = 25;    // GL0110
inline constexpr int kEntryGlAccounts = 26;  // GL0001
extern const char* const kSubviewIds[kSubviewCount];

// The entry of view `viewId` ("QX0400"), or -1.
int EntryOf(const char* viewId);

// Where the steps find the views of the subview table.
class Subviews {
 public:
  virtual ~Subviews() = default;
  // Entry e's plug-in, loaded on first use: 0 with *rvh, or 100 after the
  // message naming the view that cannot be loaded.
  virtual host::Status Load(int e, host::RvHandle* rvh) = 0;
  // An open instance of entry e on the company link: 0 with both handles,
  // or the open's status (message posted).
  virtual host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) = 0;
  // Closes what Open opened (nothing when nothing is open).
  virtual void Close(int e) = 0;
};

// Progress of a new activation: steps 1..kProgressSteps, the last one when
// the activation is complete.
inline constexpr int kProgressSteps = 27;
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Step(int step) = 0;
};

// One run of activation in one company.
struct ActivationRun {
  const tmpl::ViewDescriptor* desc = nullptr;  // the activation view (names reports)
  // The activation view's instance on `link`: the upgrade's steps are its
  // file transactions (table_layer.h), levels of that link.
  tmpl::ViewInstance* view = nullptr;
  host::SessionId session = 0;
  host::LinkId link = 0;          // the company's link
  host::AppRecHandle apprec = 0;  // application records of the company
  Subviews* views = nullptr;
  Progress* progress = nullptr;  // may be nullptr
};

// Makes the tables of entry e when any of them is missing: all exist,
// nothing is done; none exists, the view creates them (with its predefined
// records) in one transaction of the link, so that they appear together
// or not at all; some exist, the view's create is refused on the first
// that exists and the status is answered (message posted). A failing
// probe is reported as a database error and answered.
host::Status CreateViewTables(ActivationRun& run, int e);

// Drops every table of entry e that exists (a view whose tables are only
// partly there loses the ones present); a missing table is no error.
host::Status DropViewTables(ActivationRun& run, int e);

// Whether every table of entry e exists: *all true; *any true when at
// least one does. A failing probe is reported and answered.
host::Status ProbeViewTables(ActivationRun& run, int e, bool* all, bool* any);

// The options record "QX01" (entry 0, QX0001), as activation writes it
// (options_mend.cc): inserted with the options view's own defaults when it
// does not exist, which a new activation does and activating an active
// company again does too, putting back options that were deleted (the
// remedy the run and the integrity check name for them,
// host/stored_record.h missingActivationRecordLine); an existing record is
// not touched. The view reports its own failure; its status is answered.
host::Status EnsureOptions(ActivationRun& run);

// QXAMF in step with the accounts: the account view's tables made when
// missing (its create fills them), then the missing rows added, orphans
// removed and categories set in one transaction of the link. A failure is
// reported as a database error and answered.
host::Status SyncAccountExtension(ActivationRun& run);

// A new activation: the tables of entries 0..25 (progress after each),
// the options record "QX01" when missing, QXAMF in step, all in one
// transaction of the link. Stops at the first error, its work undone.
host::Status NewActivation(ActivationRun& run);

// A deactivation: the product's application record deleted first (absent
// is fine), then the tables of entries 0..24 dropped in one transaction of
// the link. Stopped anywhere, it leaves a company that reads as not
// activated with all of the product's tables or none, which deactivating
// again finishes and activating again makes whole (a drop that fails is
// undone whole, the record gone). QXAMF, the account views' tables and
// the record of GL stay.
host::Status Deactivate(ActivationRun& run);

// The product's application record: 0 with *found and, when found, the
// version (3 characters and a NUL) and level; a failing read is reported
// and answered.
host::Status ReadProductRecord(ActivationRun& run, bool* found, char version[4], int16_t* level);

// Writes version and level into the record of application `app` ("QX" or
// "GL"): updated when it exists, inserted otherwise. Failures are reported
// and answered.
host::Status WriteAppRecord(ActivationRun& run, const char* app, const char* version,
                            int16_t level);

// The records of GL then QX at the current version and level: the
// product's own record, which says the company is activated, last.
host::Status WriteAppRecords(ActivationRun& run);

}  // namespace qxinit

#endif  // QXINIT_ACTIVATION_H
