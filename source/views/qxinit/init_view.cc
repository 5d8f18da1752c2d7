// The definition data and the process hook of QX0100 (init_view.h).
#include "init_view.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "activation.h"
#include "design/field_table.h"
#include "host/apprec.h"
#include "host/link.h"
#include "host/meter.h"
#include "host/roto.h"
#include "spec_mend.h"
#include "template/composites.h"
#include "template/field_info.h"
#include "template/layer_defs.h"
#include "template/messages.h"
#include "template/rights.h"
#include "template/viewcalls.h"
#include "upgrade.h"

namespace qxinit {
namespace {

using host::kTypeBool;
using host::kTypeInt16;
using host::kTypeText;

constexpr host::TableSpec kSpec = qxdesign::CalculatedTableSpec(kRecordLength, kFieldCount);

constexpr host::FieldEntry kFields[] = {
    {{'O', 'P', 'E', 'R', 'A', 'T', 'I', 'O', 'N', ' '}, 0, 2, kTypeInt16, 0},
    {{'A', 'C', 'T', 'I', 'V', 'E', ' ', ' ', ' ', ' '}, 2, 2, kTypeBool, 0},
    {{'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', ' ', ' '}, 4, 3, kTypeText, 0},
    {{'L', 'E', 'V', 'E', 'L', ' ', ' ', ' ', ' ', ' '}, 7, 2, kTypeInt16, 0},
};

constexpr tmpl::TableDef kTables[] = {{&kSpec, kFields, nullptr, 0}};

constexpr int16_t kOperationValues[] = {kOpActivate, kOpDeactivate};
constexpr uint16_t kOperationTexts[] = {kTextOperations, kTextOperations + 1};
constexpr tmpl::EditRecord kOperationList = {'L', std::size(kOperationValues), 0, kOperationValues,
                                             kOperationTexts};

// ACTIVE, VERSION and LEVEL start enabled but not editable.
constexpr uint32_t kReadOnly = tmpl::kAttrEditable;
constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {kTextBase + 4, 0, 0, nullptr, &kOperationList, tmpl::kFieldCheckAlways, 0},
    {kTextBase + 5, 0, 1, nullptr, nullptr, 0, kReadOnly},
    {kTextBase + 6, 0, 2, nullptr, nullptr, 0, kReadOnly},
    {kTextBase + 7, 0, 3, nullptr, nullptr, 0, kReadOnly},
};

// The subview table, opened by view ID on demand; GL0001 only looked up.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0001", 0, 0, 0}, {"QX0010", 0, 0, 0}, {"QX0011", 0, 0, 0},    {"QX0020", 0, 0, 0},
    {"QX0021", 0, 0, 0}, {"QX0030", 0, 0, 0}, {"QX0035", 0, 0, 0},    {"QX0040", 0, 0, 0},
    {"QX0041", 0, 0, 0}, {"QX0110", 0, 0, 0}, {"QX0111", 0, 0, 0},    {"QX0120", 0, 0, 0},
    {"QX0121", 0, 0, 0}, {"QX0130", 0, 0, 0}, {"QX0190", 0, 0, 0},    {"QX0400", 0, 0, 0},
    {"QX0405", 0, 0, 0}, {"QX0401", 0, 0, 0}, {"QX0411", 0, 0, 0},    {"QX0412", 0, 0, 0},
    {"QX0413", 0, 0, 0}, {"QX0414", 0, 0, 0}, {"QX0415", 0, 0, 0},    {"QX0410", 0, 0, 0},
    {"QX0420", 0, 0, 0}, {"GL0110", 0, 0, 0}, {"GL0001", 0x40, 0, 0},
};
static_assert(std::size(kComposites) == kSubviewCount, "one composite per subview entry");

// Process may drop every table of the product: it takes every right of the
// setup resource (an administrator holds every right). The process layer
// refuses anyone else with the rights message and 1060 before the hook runs.
constexpr tmpl::ProcessDef kProcess = {&tmpl::kSetupSecurity[0]};

// --- the activation block ------------------------------------------------------

host::ActivationBlock* gBlock = nullptr;
host::ViewHandle gBlockView = 0;

host::ActivationBlock* BlockFor(const tmpl::ViewInstance* v) {
  if (gBlock == nullptr || v->hostView == 0) return nullptr;
  return static_cast<host::ViewHandle>(v->hostView) == gBlockView ? gBlock : nullptr;
}

// --- the subviews through the instance's composite slots ----------------------

class InstanceSubviews final : public Subviews {
 public:
  explicit InstanceSubviews(tmpl::ViewInstance* v) : v_(v) {}
  ~InstanceSubviews() override {
    for (int e = 0; e < kSubviewCount; ++e) Close(e);
  }
  host::Status Load(int e, host::RvHandle* rvh) override {
    const host::Status s = tmpl::LoadOneView(v_, e);
    *rvh = tmpl::RvhOf(v_->composites[e]);
    if (!host::isError(s) && *rvh == 0) return host::VIEW_CANNOT_LOAD;
    return s;
  }
  host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) override {
    const host::Status s = tmpl::OpenComposite(v_, e);
    *rvh = tmpl::RvhOf(v_->composites[e]);
    *view = tmpl::ViewOf(v_->composites[e]);
    if (!host::isError(s) && *view == 0) return host::VIEW_CANNOT_LOAD;
    return s;
  }
  void Close(int e) override { tmpl::CloseComposite(v_, e); }

 private:
  tmpl::ViewInstance* v_;
};

// --- progress --------------------------------------------------------------------

class BlockProgress final : public Progress {
 public:
  explicit BlockProgress(host::ActivationBlock* b) : b_(b) {}
  void Step(int step) override {
    if (b_->progress != nullptr) b_->progress(b_->context, step, 0);
  }

 private:
  host::ActivationBlock* b_;
};

class MeterProgress final : public Progress {
 public:
  explicit MeterProgress(host::SessionId s) : meter_(host::meterOpen(s, kMeterTitle)) {}
  ~MeterProgress() override {
    if (meter_ != 0) host::meterClose(meter_);
  }
  void Step(int step) override {
    if (meter_ != 0) host::meterSetPercent(meter_, step * 100 / kProgressSteps);
  }

 private:
  host::MeterId meter_;
};

// The application records of the company the instance works in (its
// link's, which need not be the session's), for one Process or one record
// initialisation.
class AppRecords {
 public:
  explicit AppRecords(const tmpl::ViewInstance* v) {
    const std::string org = host::lnkOrg(v->wLinkNo);
    status_ = host::apprOpen(v->hpib, org.empty() ? nullptr : org.c_str(), &h_);
  }
  ~AppRecords() {
    if (h_ != 0) host::apprClose(h_);
  }
  host::Status status() const { return status_; }
  host::AppRecHandle handle() const { return h_; }

 private:
  host::AppRecHandle h_ = 0;
  host::Status status_ = 0;
};

// ACTIVE, VERSION and LEVEL as the record holds them (0, blanks, 0 when
// there is none).
host::Status Refresh(tmpl::ViewInstance* v, ActivationRun& run) {
  bool found = false;
  char version[4];
  int16_t level = 0;
  const host::Status s = ReadProductRecord(run, &found, version, &level);
  const int16_t active = found ? 1 : 0;
  std::memcpy(tmpl::FieldData(v, kActive, v->images), &active, sizeof active);
  unsigned char* at = tmpl::FieldData(v, kVersion, v->images);
  std::memset(at, ' ', 3);
  if (found) std::memcpy(at, version, 3);
  tmpl::SetRecordInt16(v, kLevel, found ? level : 0);
  return s;
}

}  // namespace

void RememberBlock(host::ActivationBlock* block, host::ViewHandle view) {
  gBlock = block;
  gBlockView = block != nullptr ? view : 0;
}

host::Status initRecord(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kOperation, kOpActivate);
  AppRecords records(v);
  if (records.status() != host::VIEW_OK) {
    tmpl::PostDbErrorAt(kView, v->hpib, 0, 0, records.status(), nullptr);
    return records.status();
  }
  ActivationRun run;
  run.desc = &kView;
  run.view = v;
  run.session = v->hpib;
  run.link = v->wLinkNo;
  run.apprec = records.handle();
  return Refresh(v, run);
}

host::Status initProcess(tmpl::ViewInstance* v) {
  const int16_t operation = tmpl::RecordInt16(v, kOperation);
  if (operation != kOpActivate && operation != kOpDeactivate) {
    tmpl::ErrorNotInList(v, kOperation, tmpl::FieldPresentation(v, kOperation));
    return host::VIEW_CHECK_FAILED;
  }
  AppRecords records(v);
  if (records.status() != host::VIEW_OK) {
    tmpl::PostDbErrorAt(kView, v->hpib, 0, 0, records.status(), nullptr);
    return records.status();
  }
  host::ActivationBlock* block = BlockFor(v);
  BlockProgress blockProgress(block);
  // The meter only when no block is given; closed when Process ends.
  std::unique_ptr<MeterProgress> meter;
  if (block == nullptr) meter = std::make_unique<MeterProgress>(v->hpib);
  InstanceSubviews views(v);
  ActivationRun run;
  run.desc = &kView;
  run.view = v;
  run.session = v->hpib;
  run.link = v->wLinkNo;
  run.apprec = records.handle();
  run.views = &views;
  run.progress = block != nullptr ? static_cast<Progress*>(&blockProgress) : meter.get();

  // The stored record decides, never what a client put into the view.
  bool active = false;
  char version[4];
  int16_t level = 0;
  host::Status s = ReadProductRecord(run, &active, version, &level);
  if (!host::isError(s)) {
    if (operation == kOpDeactivate) {
      s = Deactivate(run);
    } else {
      s = active ? RunUpgrade(run, version, level) : NewActivation(run);
      // Activating an active company again also puts right what an
      // activation before the company's records were put left behind: the
      // specifications' currency, the accounts' categories; and puts back
      // the options record, should it be gone.
      for (auto mend : {EnsureOptions, MendBalanceSheetMargins, MendSpecificationCurrencies,
                        SyncAccountExtension})
        if (active && !host::isError(s)) s = host::mergeStatus(s, mend(run));
      if (!host::isError(s)) s = host::mergeStatus(s, WriteAppRecords(run));
      if (!host::isError(s) && run.progress != nullptr) run.progress->Step(kProgressSteps);
    }
  }
  const host::Status r = Refresh(v, run);
  return host::isError(s) ? s : host::mergeStatus(s, r);
}

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0100",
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
    .hooks = {.initNonBlankFields = initRecord,
              .putEtc = nullptr,
              .processEtc = initProcess,
              .verifyEtc = tmpl::NoHook,
              .afterOpen = tmpl::NoHook,
              .afterCreate = tmpl::NoHook},
    .process = &kProcess,
};

}  // namespace qxinit
