// The one shell of the setup and design views: the header-and-lines views
// (company groups QX0010/QX0011, report groups QX0020/QX0021, recipient
// groups QX0040/QX0041, row sets QX0110/QX0111, column sets QX0120/QX0121),
// the record views beside them (recipients QX0035, e-mail messages QX0030,
// options QX0001, data definitions QX0130, report specifications QX0190).
//
// Each of them is one stored table (two for QX0190), with its key fields
// first, then the audit stamp, then the rest, optionally followed by a
// calculated record; it tests rights against a security list and keeps
// its composites as header, detail, then opened on demand. A view states
// what is its own in one SetupViewDef and takes its descriptor from
// SetupDescriptor, which counts the tables, keys, fields and composites
// from the arrays themselves.
//
// Map: presentations; the fields a setup record starts with; field places;
// the descriptor.
#ifndef DESIGN_SETUP_VIEW_H
#define DESIGN_SETUP_VIEW_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "design/field_table.h"
#include "template/descriptor.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxdesign {

// --- presentations -----------------------------------------------------------------

// A list presentation: value i shows text texts[i]. Both arrays must have
// static storage (the record keeps pointers to them).
template <size_t N>
constexpr tmpl::EditRecord ListOf(const int16_t (&values)[N], const uint16_t (&texts)[N]) {
  return {'L', static_cast<uint16_t>(N), 0, values, texts};
}

// An edit mask whose mask is text `maskText` of application QX.
constexpr tmpl::EditRecord MaskOf(uint32_t maskText) {
  return {'M', 1, maskText, nullptr, nullptr};
}

// The list of a two-valued switch: 0 shows text FirstText, 1 the next
// (Inactive/Active, No/Yes).
template <uint16_t FirstText>
struct SwitchList {
  static constexpr int16_t kValues[] = {0, 1};
  static constexpr uint16_t kTexts[] = {FirstText, static_cast<uint16_t>(FirstText + 1)};
  static constexpr tmpl::EditRecord kList = ListOf(kValues, kTexts);
};

// --- the fields a setup record starts with -------------------------------------------

// The record of a setup view with one key field: the key `key` (text of
// `keyWidth` bytes, mask `keyMask`), the audit stamp, the description
// `desc` (text, 60), the active switch SWACTV (list `active`) and the
// maintenance stamps DATEINAC, DATELASTMN and LASTMNBY (flag 10: shown
// only; the template's stamps fill them).
template <size_t N>
constexpr void SetupRecordHead(FieldTableBuilder<N>& b, std::string_view key, uint16_t keyWidth,
                               const tmpl::EditRecord* keyMask, std::string_view desc,
                               const tmpl::EditRecord* active) {
  b.One(key, host::kTypeText, keyWidth, 0, keyMask);
  b.Audit();
  b.One(desc, host::kTypeText, 60);
  b.One("SWACTV", host::kTypeInt16, 2, 0, active);
  b.One("DATEINAC", host::kTypeDate, 5, 0, nullptr, tmpl::kAttrStatic10);
  b.One("DATELASTMN", host::kTypeDate, 5, 0, nullptr, tmpl::kAttrStatic10);
  b.One("LASTMNBY", host::kTypeText, 12, 0, nullptr, tmpl::kAttrStatic10);
}

// The key of a group's lines: the group GROUPID (text 12, mask
// `groupMask`), the line number SEQNO, then the audit stamp.
template <size_t N>
constexpr void GroupLineKey(FieldTableBuilder<N>& b, const tmpl::EditRecord* groupMask) {
  b.One("GROUPID", host::kTypeText, 12, 0, groupMask);
  b.One("SEQNO", host::kTypeInt32, 4);
  b.Audit();
}

// Host key words of a unique key 0 over the first `K` stored fields.
template <int K>
constexpr std::array<uint16_t, K + 2> FirstFieldsKeySpec() {
  std::array<uint16_t, K + 2> k{};
  k[1] = K;
  for (int i = 0; i < K; ++i) k[static_cast<size_t>(i + 2)] = static_cast<uint16_t>(i);
  return k;
}

// --- field places ------------------------------------------------------------------

// Where the V view fields of a setup view lie: fields 1..keys are stored
// fields 0..keys-1; fields keys+1..storedFields (the last stored view
// field) follow the audit stamp; the rest are the calculated record's
// (table 1), in order.
template <size_t V>
constexpr std::array<FieldPlace, V + 1> SetupPlaces(int32_t keys, int32_t storedFields) {
  std::array<FieldPlace, V + 1> p{};
  p[0] = {-1, 0};
  for (int32_t n = 1; n <= static_cast<int32_t>(V); ++n) {
    if (n <= keys) p[n] = {0, n - 1};
    else if (n <= storedFields) p[n] = {0, n - 1 + 4};  // after the four audit fields
    else p[n] = {1, n - storedFields - 1};
  }
  return p;
}

// --- the descriptor ----------------------------------------------------------------

// tmpl::ViewHooks with every hook defaulted to none, so that a view names
// only the hooks it has.
struct SetupHooks {
  tmpl::ViewHook initNonBlankFields = tmpl::NoHook;
  tmpl::PutHook putEtc = nullptr;
  tmpl::ViewHook processEtc = tmpl::NoHook;
  tmpl::ViewHook verifyEtc = tmpl::NoHook;
  tmpl::ViewHook afterOpen = tmpl::NoHook;
  tmpl::ViewHook afterCreate = tmpl::NoHook;
  tmpl::ViewHook calcFields = nullptr;
  tmpl::ViewHook beforeDelete = nullptr;
  tmpl::GetHook getEtc = nullptr;
  tmpl::PresentationHook presentationEtc = nullptr;
};

// What one setup view names of its own. The arrays must have static
// storage: the descriptor keeps pointers into them.
struct SetupViewDef {
  char viewId[7];  // "QX0040"
  int32_t textBase;
  tmpl::LayerKind layer;
  uint32_t flags = tmpl::kViewCheckRights;
  std::span<const tmpl::TableDef> tables;  // stored tables first, then the calculated one
  int32_t storedTables = 1;
  std::span<const tmpl::ViewKey> keys;
  std::span<const tmpl::FieldAttr> attrs;  // entry 0 the sentinel, then view fields 1..N
  // Header composites first, then detail ones, then those opened on demand.
  std::span<const tmpl::CompositeEntry> composites = {};
  int32_t headerComposites = 0;
  int32_t detailComposites = 0;
  std::span<const tmpl::SecurityEntry> security;
  SetupHooks hooks = {};
  // The name of its post trace lines ("colh" gives "colhPost"); nullptr:
  // the view ID.
  const char* postTraceName = nullptr;
};

// The descriptor of setup view `d`: build 63A of 2014-08-15, level 56A,
// every field in its own position, no hierarchy composites.
constexpr tmpl::ViewDescriptor SetupDescriptor(const SetupViewDef& d) {
  const auto count = [](auto span) { return static_cast<int32_t>(span.size()); };
  tmpl::ViewDescriptor v = {
      .viewId = {},
      .textBase = d.textBase,
      .build = tmpl::kBuild63A,
      .buildDate = 20140815,
      .level = tmpl::kLevel56A,
      .layer = d.layer,
      .flags = d.flags,
      .tables = d.tables.data(),
      .tableCount = count(d.tables),
      .storedTableCount = d.storedTables,
      .keys = d.keys.data(),
      .keyCount = count(d.keys),
      .attrs = d.attrs.data(),
      .fieldCount = count(d.attrs) - 1,
      .fieldList = nullptr,
      .composites = d.composites.data(),
      .headerComposites = d.headerComposites,
      .detailComposites = d.detailComposites,
      .hierarchyComposites = 0,
      .onDemandComposites = count(d.composites) - d.headerComposites - d.detailComposites,
      .security = d.security.data(),
      .securityCount = count(d.security),
      .hooks = {.initNonBlankFields = d.hooks.initNonBlankFields,
                .putEtc = d.hooks.putEtc,
                .processEtc = d.hooks.processEtc,
                .verifyEtc = d.hooks.verifyEtc,
                .afterOpen = d.hooks.afterOpen,
                .afterCreate = d.hooks.afterCreate,
                .calcFields = d.hooks.calcFields,
                .beforeDelete = d.hooks.beforeDelete,
                .getEtc = d.hooks.getEtc,
                .presentationEtc = d.hooks.presentationEtc},
      .postTraceName = d.postTraceName,
  };
  for (size_t i = 0; i < sizeof v.viewId; ++i) v.viewId[i] = d.viewId[i];
  return v;
}

// --- group headers ------------------------------------------------------------------

// What a group header that holds the setup record head alone (QX0010,
// QX0040) names of its own. A literal type, so that it is a template
// argument.
struct GroupHeaderDef {
  char viewId[7];         // "QX0010"
  char table[9];          // its stored table, "QXCOYH"
  char detailId[7];       // the lines' view, its one detail composite
  int32_t textBase;       // B: B+2 the key's name, B+3+n field n's label
  uint32_t groupMask;     // the mask text of GROUPID
  uint16_t inactiveText;  // SWACTV's texts: Inactive, then Active
  char postTraceName[8];  // the name of its post trace lines ("coyh")
};

// The fields of such a header: GROUPID, DESC, SWACTV, DATEINAC,
// DATELASTMN and LASTMNBY (SetupRecordHead), keyed by GROUPID, stamped
// when made and changed.
inline constexpr int32_t kGroupHeaderGroupId = 1;
inline constexpr int32_t kGroupHeaderFieldCount = 6;
inline constexpr uint16_t kGroupHeaderStoredFields = 10;  // with the audit stamp
inline constexpr uint16_t kGroupHeaderRecordLength = 120;

template <GroupHeaderDef D>
struct GroupHeaderView {
  static constexpr tmpl::EditRecord kGroupMask = MaskOf(D.groupMask);
  static constexpr auto BuildStored() {
    FieldTableBuilder<kGroupHeaderStoredFields> b;
    SetupRecordHead(b, "GROUPID", 12, &kGroupMask, "DESC", &SwitchList<D.inactiveText>::kList);
    if (b.offset != kGroupHeaderRecordLength) throw "group header layout";
    return b;
  }
  static constexpr auto kStored = BuildStored();
  static constexpr auto kStoredEntries = kStored.Entries();
  static constexpr host::TableSpec kSpec = StoredTableSpec(D.table, kStored, 1, 1);
  static constexpr auto kKeySpec = FirstFieldsKeySpec<1>();  // GROUPID, unique
  static constexpr tmpl::TableDef kTables[] = {
      {&kSpec, kStoredEntries.data(), kKeySpec.data(), kKeySpec.size()},
  };
  static constexpr tmpl::ViewKey kKeys[] = {
      {static_cast<uint16_t>(D.textBase + 2), 1, {kGroupHeaderGroupId}},
  };
  static constexpr const BuiltField* kBuilt[] = {kStored.fields.data()};
  static constexpr auto kAttrs = BuildAttrs<kGroupHeaderFieldCount>(
      SetupPlaces<kGroupHeaderFieldCount>(1, kGroupHeaderFieldCount), kBuilt, D.textBase + 3);
  static constexpr tmpl::CompositeEntry kComposites[] = {
      {{D.detailId[0], D.detailId[1], D.detailId[2], D.detailId[3], D.detailId[4], D.detailId[5],
        '\0'},
       0,
       0,
       0},  // 0 the member lines (detail)
  };
  static constexpr tmpl::ViewDescriptor kView = SetupDescriptor({
      .viewId = {D.viewId[0], D.viewId[1], D.viewId[2], D.viewId[3], D.viewId[4], D.viewId[5],
                 '\0'},
      .textBase = D.textBase,
      .layer = tmpl::LayerKind::kHeaderLines,
      .tables = kTables,
      .keys = kKeys,
      .attrs = kAttrs,
      .composites = kComposites,
      .detailComposites = 1,
      .security = tmpl::kSetupSecurity,
      .hooks = {.initNonBlankFields = tmpl::StampNewRecord, .putEtc = tmpl::StampAfterPut},
      .postTraceName = D.postTraceName,
  });
};

}  // namespace qxdesign

#endif  // DESIGN_SETUP_VIEW_H
