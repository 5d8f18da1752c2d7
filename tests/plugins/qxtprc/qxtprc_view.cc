// The definition data and the hooks of QX9960 (qxtprc_view.h).
#include "qxtprc_view.h"

#include <cstring>
#include <iterator>
#include <new>

#include "design/field_table.h"
#include "host/alloc.h"
#include "template/composites.h"
#include "template/instance.h"
#include "template/layer_defs.h"
#include "template/rights.h"
#include "template/table_layer.h"

namespace qxtprc {
namespace {

// Record image of the request (20 bytes), never stored.
constexpr auto kFieldTable = [] {
  // The sizes 2 + 4 + 6 + 4 + 4 add up to the 20 bytes of kRecordLength.
  qxdesign::FieldTableBuilder<5> b;
  b.One("OPERATION", host::kTypeInt16, 2);
  b.One("SUBVIEW", host::kTypeInt32, 4);
  b.One("CODE", host::kTypeText, 6);
  b.One("RUNS", host::kTypeInt32, 4);
  b.One("OPENED", host::kTypeInt32, 4);
  return b.Entries();
}();
constexpr uint16_t kRecordLength = 20;

// The table's spec is kRecordSpec, which is defined at the end of the file against the header's
// extern declaration; only its address is needed here.
constexpr tmpl::TableDef kTables[] = {
    {&kRecordSpec, kFieldTable.data(), nullptr, 0},
};

constexpr int16_t kOperationValues[] = {0, 1, 2};
constexpr uint16_t kOperationTexts[] = {kTextBase + 10, kTextBase + 11, kTextBase + 12};
// OPERATION's list holds the three Operation values, with texts kTextBase + 10 to kTextBase + 12,
// that is 9970 to 9972.
constexpr tmpl::EditRecord kOperationList = {'L', 3, 0, kOperationValues, kOperationTexts};

// With no keys, labels start at kTextBase + 3: OPERATION gets 9963 and OPENED gets 9967.
constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 2 + field); }

constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                         // sentinel
    {Label(kOperation), 0, 0, nullptr, &kOperationList, 0, 0},  // OPERATION
    {Label(kSubview), 0, 1, nullptr, nullptr, 0, 0},            // SUBVIEW
    {Label(kCode), 0, 2, nullptr, nullptr, 0, 0},               // CODE
    {Label(kRuns), 0, 3, nullptr, nullptr, 0, 0},               // RUNS
    {Label(kOpened), 0, 4, nullptr, nullptr, 0, 0},             // OPENED
};
static_assert(std::size(kAttrs) == kFieldCount + 1, "one attribute per field");

// Indexes follow the Subview enum; entries 0 and 2 name the same view, and only entry 2 carries
// kCmpSubscribe.
constexpr tmpl::CompositeEntry kSubviews[] = {
    {"QX9990", 0x40, 0, 0},                    // 0 the template test view
    {"QX9971", 0x40, 0, 0},                    // 1 registered nowhere
    {"QX9990", 0x40, 0, tmpl::kCmpSubscribe},  // 2 subscribed to
};
static_assert(std::size(kSubviews) == kSubviewCount, "subview table");

constexpr tmpl::ProcessDef kProcess = {&tmpl::kSetupSecurity[0]};

// The state object: made with the instance, counting its Process runs.
struct RunState {
  int32_t runs = 0;
};

// The length must match exactly and the bytes are compared with memcmp, so open data need not end
// in a terminator; "FAILOPEN" matches only an 8-byte open data with those bytes, not "FAILOPENX".
bool OpenDataIs(const tmpl::ViewInstance* v, const char* text) {
  const auto n = static_cast<int32_t>(std::strlen(text));
  return v->openDataLength == n && std::memcmp(v->openData, text, static_cast<size_t>(n)) == 0;
}

// The state is built in place in memory from host::memAlloc; returning nullptr for "NOSTATE"
// reports the same failure as an allocation that came back empty.
void* NewState(tmpl::ViewInstance* v) {
  if (OpenDataIs(v, kNoStateData)) return nullptr;
  void* block = host::memAlloc(sizeof(RunState));
  return block != nullptr ? new (block) RunState() : nullptr;
}

// This must mirror NewState: run the destructor, then hand the block back with host::memFree
// rather than delete.
void DeleteState(void* state) {
  static_cast<RunState*>(state)->~RunState();
  host::memFree(state);
}

// Any open data other than exactly "FAILOPEN", including none, lets the open succeed.
host::Status AfterOpen(tmpl::ViewInstance* v) {
  return OpenDataIs(v, kFailOpenData) ? host::HOST_BAD_ARGUMENT : host::VIEW_OK;
}

int32_t Int32(const tmpl::ViewInstance* v, int32_t field) {
  int32_t value = 0;
  std::memcpy(&value, tmpl::FieldData(v, field, v->images), sizeof value);
  return value;
}

void SetInt32(tmpl::ViewInstance* v, int32_t field, int32_t value) {
  std::memcpy(tmpl::FieldData(v, field, v->images), &value, sizeof value);
}

// Inserts a record with key CODE through subview c inside one file
// transaction of the instance: committed when `commit`, else rolled back.
host::Status InsertInTransaction(tmpl::ViewInstance* v, int32_t c, bool commit) {
  // The handles are read before the transaction begins; CODE goes to the subview's field 1 with
  // all 6 of its bytes.
  const host::RvHandle rvh = tmpl::SubviewRvh(v, c);
  const host::ViewHandle view = tmpl::SubviewView(v, c);
  host::Status s = tmpl::fileTransBegin(v);
  // When the begin fails no transaction is open, so its status is returned without a rollback.
  if (host::isError(s)) return s;
  s = host::viewInit(rvh, view);
  if (!host::isError(s))
    s = host::viewPut(rvh, view, 1, tmpl::FieldData(v, kCode, v->images), 6, false);
  if (!host::isError(s)) s = host::viewInsert(rvh, view);
  // A failed step and a requested rollback both roll back; after a failed step the step's error
  // stays the result, while a requested rollback returns the rollback's own status.
  if (host::isError(s) || !commit) {
    const host::Status r = tmpl::fileTransRollback(v);
    return host::isError(s) ? s : r;
  }
  return tmpl::fileTransCommit(v);
}

// Process: counts the run, opens the subview SUBVIEW names and works on it
// as OPERATION says (qxtprc_view.h), and tells how many subviews are open.
host::Status Process(tmpl::ViewInstance* v) {
  // RUNS is counted before anything can fail, so every call counts: the third Process on an
  // instance writes 3.
  auto* state = tmpl::ViewState<RunState>(v);
  SetInt32(v, kRuns, ++state->runs);
  const int32_t c = Int32(v, kSubview);
  const int16_t operation = tmpl::RecordInt16(v, kOperation);
  host::Status s = host::VIEW_OK;
  // Any negative SUBVIEW skips the subview and leaves s at VIEW_OK.
  if (c >= 0) {
    s = tmpl::OpenSubview(v, c);
    if (!host::isError(s) && operation != kRoundTrip) {
      // Operation 1 commits; 2, or any other nonzero value, rolls back.
      s = InsertInTransaction(v, c, operation == kInsertCommitted);
    } else if (!host::isError(s)) {
      const host::RvHandle rvh = tmpl::SubviewRvh(v, c);
      const host::ViewHandle view = tmpl::SubviewView(v, c);
      // The round trip reads back into the same CODE bytes it put, so afterwards CODE holds what
      // the subview returns for its field 1.
      unsigned char* code = tmpl::FieldData(v, kCode, v->images);
      s = host::viewPut(rvh, view, 1, code, 6, false);
      if (!host::isError(s)) s = host::viewGet(rvh, view, 1, code, 6);
    }
  }
  // This counts every subview with a nonzero view handle, including those opened by earlier runs,
  // and OPENED is written even when s holds an error.
  int32_t opened = 0;
  for (int32_t i = 0; i < kSubviewCount; ++i)
    if (tmpl::SubviewView(v, i) != 0) ++opened;
  SetInt32(v, kOpened, opened);
  return s;
}

}  // namespace

// Defined outside the anonymous namespace so that the header's extern declaration has its
// definition: five fields in a 20-byte record.
const host::TableSpec kRecordSpec = {{'Q', 'X', 'T', 'P', 'R', 'C', ' ', ' '},
                                     kRecordLength,
                                     static_cast<uint16_t>(kFieldTable.size()),
                                     0,
                                     host::kTableStored,
                                     0,
                                     0};

// All three subviews are on demand, the newState and deleteState hooks come as a pair, and Process
// is tied to the rights of kProcess.
const tmpl::ViewDescriptor kView = {
    .viewId = "QX9960",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kProcess,
    .flags = tmpl::kViewTrace,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 0,
    .keys = nullptr,
    .keyCount = 0,
    .attrs = kAttrs,
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kSubviews,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kSubviewCount,
    .security = nullptr,
    .securityCount = 0,
    .hooks =
        {
            .initNonBlankFields = tmpl::NoHook,
            .putEtc = nullptr,
            .processEtc = Process,
            .verifyEtc = tmpl::NoHook,
            .afterOpen = AfterOpen,
            .afterCreate = tmpl::NoHook,
            .newState = NewState,
            .deleteState = DeleteState,
        },
    .process = &kProcess,
};

}  // namespace qxtprc
