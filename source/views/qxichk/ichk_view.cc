// The definition data and the process hook of QX0999 (ichk_view.h).
#include "ichk_view.h"

#include <iterator>

#include "check_walk.h"
#include "design/field_table.h"
#include "host/roto.h"
#include "template/composites.h"
#include "template/viewcalls.h"

namespace qxichk {
namespace {

using host::kTypeBool;
using host::kTypeInt16;

// The table spec derived from the record length (10 bytes) and the field count (5).
constexpr host::TableSpec kSpec = qxdesign::CalculatedTableSpec(kRecordLength, kFieldCount);

// Each field is two bytes, laid end to end: RECID at offset 0, then the four booleans at 2, 4, 6
// and 8, filling exactly kRecordLength.
constexpr host::FieldEntry kFields[] = {
    {{'R', 'E', 'C', 'I', 'D', ' ', ' ', ' ', ' ', ' '}, 0, 2, kTypeInt16, 0},
    {{'C', 'H', 'K', 'O', 'R', 'P', 'H', 'A', 'N', ' '}, 2, 2, kTypeBool, 0},
    {{'F', 'I', 'X', 'O', 'R', 'P', 'H', 'A', 'N', ' '}, 4, 2, kTypeBool, 0},
    {{'C', 'H', 'K', 'S', 'E', 'T', 'U', 'P', ' ', ' '}, 6, 2, kTypeBool, 0},
    {{'F', 'I', 'X', 'S', 'E', 'T', 'U', 'P', ' ', ' '}, 8, 2, kTypeBool, 0},
};

// The only table: the instance record described by kSpec and kFields.
constexpr tmpl::TableDef kTables[] = {{&kSpec, kFields, nullptr, 0}};

// Six entries for five fields. Entries 1 to 5 take their labels from kTextBase+4 to +8 (8104 to
// 8108), and their third value counts 0 to 4 in the order of kFields.
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {kTextBase + 4, 0, 0, nullptr, nullptr, 0, 0},
    {kTextBase + 5, 0, 1, nullptr, nullptr, 0, 0},
    {kTextBase + 6, 0, 2, nullptr, nullptr, 0, 0},
    {kTextBase + 7, 0, 3, nullptr, nullptr, 0, 0},
    {kTextBase + 8, 0, 4, nullptr, nullptr, 0, 0},
};

// One composite per subview entry, in kSubviewIds order. All of them are declared on-demand in
// kView below.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0001", 0, 0, 0}, {"QX0010", 0, 0, 0}, {"QX0011", 0, 0, 0}, {"QX0020", 0, 0, 0},
    {"QX0021", 0, 0, 0}, {"QX0030", 0, 0, 0}, {"QX0035", 0, 0, 0}, {"QX0040", 0, 0, 0},
    {"QX0041", 0, 0, 0}, {"QX0110", 0, 0, 0}, {"QX0111", 0, 0, 0}, {"QX0120", 0, 0, 0},
    {"QX0121", 0, 0, 0}, {"QX0130", 0, 0, 0}, {"QX0190", 0, 0, 0}, {"QX0400", 0, 0, 0},
    {"QX0401", 0, 0, 0}, {"QX0411", 0, 0, 0}, {"QX0412", 0, 0, 0}, {"QX0413", 0, 0, 0},
    {"QX0414", 0, 0, 0}, {"QX0415", 0, 0, 0}, {"QX0405", 0, 0, 0},
};
// A subview added to one table but not the other stops the build here.
static_assert(std::size(kComposites) == kSubviewCount, "one composite per subview entry");

// The checked views through the instance's composite slots, opened with
// kCheckOpenFlags whatever the check was opened with: a check opened
// without validation (0x100) or in read-ahead mode must still have every
// record verified.
class InstanceViews final : public CheckViews {
 public:
  // Borrows the instance. The check's composite slots stay in it.
  explicit InstanceViews(tmpl::ViewInstance* v) : v_(v) {}
  // Closes every slot on the way out, so whatever the walk opened is closed when runIntegrityCheck
  // returns, error or not.
  ~InstanceViews() override {
    for (int e = 0; e < kSubviewCount; ++e) Close(e);
  }
  host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) override {
    host::Status s = host::VIEW_OK;
    // Opens only an empty slot. A slot already open is reused, and s stays VIEW_OK.
    if (tmpl::ViewOf(v_->composites[e]) == 0)
      s = tmpl::OpenCompositeView(v_, e, kCheckOpenFlags, nullptr, 0);
    *rvh = tmpl::RvhOf(v_->composites[e]);
    *view = tmpl::ViewOf(v_->composites[e]);
    // An open that reports no error but leaves no view becomes VIEW_CANNOT_LOAD. The caller never
    // gets success with a zero view.
    if (!host::isError(s) && *view == 0) return host::VIEW_CANNOT_LOAD;
    return s;
  }
  void Close(int e) override { tmpl::CloseComposite(v_, e); }

 private:
  tmpl::ViewInstance* v_;
};

}  // namespace

// Hands the walk the instance's session, link and view ID, with `views` as its source of subviews.
// `views` outlives the walk, so its destructor closes the composites afterwards.
host::Status runIntegrityCheck(tmpl::ViewInstance* v) {
  InstanceViews views(v);
  CheckRun run;
  run.session = v->hpib;
  run.link = v->wLinkNo;
  run.viewId = v->viewId;
  run.views = &views;
  return RunIntegrityCheck(run);
}

// A process view with no stored table, keys or security list. processEtc is the only hook that
// does work.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX0999",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kProcess,
    .flags = 0,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 0,
    .keys = nullptr,
    .keyCount = 0,
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = std::size(kComposites),
    .security = nullptr,
    .securityCount = 0,
    .hooks = {.initNonBlankFields = tmpl::NoHook,
              .putEtc = nullptr,
              .processEtc = runIntegrityCheck,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook},
};

}  // namespace qxichk
