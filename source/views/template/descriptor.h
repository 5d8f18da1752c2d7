// The definition data of a view: one static, read-only ViewDescriptor per
// view plug-in.
//
// The template code is the same in every plug-in; the descriptor is what
// makes a plug-in one view rather than another: its ID and texts, its
// tables with their fields and keys, the per-field attributes, the views it
// is composed with, the security resources that grant rights on it, its
// hooks, and the flags that pick the template's build variant (build text,
// layer kind, whether operations test rights). The template only ever reads
// a descriptor; nothing in it is copied per instance.
//
// The host-format records (host::TableSpec, host::FieldEntry and the KeySpec
// words, host/table.h) are handed to the host's table calls unchanged, so
// they keep their byte layout. Everything else here is the template's own
// in-memory layout.
//
// Map:
//   hooks and field checks        ViewHook, FieldCheck, NoHook
//   presentation, attributes      EditRecord, FieldAttr
//   tables and keys               TableDef, ViewKey
//   composites and security       CompositeEntry, SecurityEntry
//   build variant                 LayerKind, descriptor flags
//   the descriptor                ViewDescriptor and its inline accessors
//   exported entry points         KLV_VIEW_ENTRY_POINTS
#ifndef TEMPLATE_DESCRIPTOR_H
#define TEMPLATE_DESCRIPTOR_H

#include <cstddef>
#include <cstdint>

#include "host/roto.h"
#include "host/status.h"
#include "host/stored_record.h"
#include "host/table.h"

namespace tmpl {

struct ViewInstance;
struct ViewDescriptor;
struct ExtensionDef;  // layer_defs.h
struct ProcessDef;    // layer_defs.h

// --- hooks ---------------------------------------------------------------

// A view hook: called by the template at a fixed point (record defaults,
// after a changing put, process, end of verification, after open, after
// table creation). Returns a status merged by the caller.
using ViewHook = host::Status (*)(ViewInstance* v);

// The put hook receives the field number and its normalised value.
using PutHook = host::Status (*)(ViewInstance* v, int32_t field, const void* value, uint16_t size);

// The get hook receives the field number and the caller's buffer and size.
using GetHook = host::Status (*)(ViewInstance* v, int32_t field, void* buffer, int32_t size);

// A field's validation callback: checks `value` (the field's size) for field
// `field`; returns 0 when it passes, else an error (it posts its own
// message).
using FieldCheck = host::Status (*)(ViewInstance* v, int32_t field, const void* value);

// The hook of a view that fills none: does nothing and answers 0.
host::Status NoHook(ViewInstance* v);

// The view's own state object, one per instance (a process view's run
// state, say). StateNew makes it when the instance opens, after the record
// was initialised and before the after-open hook; nullptr means out of
// memory and fails the open (message 32703, VIEW_NO_MEMORY). StateDelete
// destroys it when the instance closes and when an open fails after it
// was made; it is never called with nullptr. The template keeps the
// pointer in the instance (ViewInstance::state) and never looks inside.
using StateNew = void* (*)(ViewInstance* v);
using StateDelete = void (*)(void* state);

// --- presentation and attributes ----------------------------------------

// A field's presentation: a list of values ('L') or an edit mask ('M').
struct EditRecord {
  char kind;              // 'L' list of values, 'M' edit mask
  uint16_t count;         // list entries ('L'); 1 for a mask
  uint32_t maskText;      // 'M': text number of the edit mask (application QX)
  const int16_t* values;  // 'L': count values
  const uint16_t* texts;  // 'L': count text numbers, the text of each value
};

// Attribute word bits of a view field (one 32-bit word per field).
inline constexpr uint32_t kAttrChanged = 0x001;
inline constexpr uint32_t kAttrEnabled = 0x002;
inline constexpr uint32_t kAttrEditable = 0x004;
inline constexpr uint32_t kAttrOrderKey = 0x008;  // segment of the current order's key
inline constexpr uint32_t kAttrStatic10 = 0x010;  // view's own flag, passed on untested
inline constexpr uint32_t kAttrStatic40 = 0x040;  // view's own flag, passed on untested
inline constexpr uint32_t kAttrKey0 = 0x080;      // segment of key 0
// The last verification refused the record for this field's value (its
// field check, or a record check that names the field, MarkRefused); set
// until the next verification (a header's write that fails puts its record
// back as it was, marks included), and no attribute change to subscribers.
inline constexpr uint32_t kAttrRefused = 0x100;
// The bits a client reads through the host are the host's
// (host/stored_record.h).
static_assert(kAttrEnabled == host::kFieldEnabled && kAttrEditable == host::kFieldEditable &&
              kAttrRefused == host::kFieldRefused);
// The initial attribute word is the definition's flags XOR this mask, so a
// field starts enabled and editable unless its definition says otherwise.
inline constexpr uint32_t kAttrInitialXor = kAttrEnabled | kAttrEditable;

// FieldAttr.options bit 0: check the field on every put, even without the
// caller's verify flag.
inline constexpr uint32_t kFieldCheckAlways = 0x1;

// One view field: where it lives and how it behaves. Entry 0 of a view's
// attribute table is a sentinel with tblNo -1.
struct FieldAttr {
  uint16_t label;                  // text number of the field's label (application QX)
  int32_t tblNo;                   // index of the field's table; -1 in the sentinel
  int32_t fieldIndex;              // index in that table's FieldEntry array
  FieldCheck check;                // validation callback or nullptr
  const EditRecord* presentation;  // list or mask, or nullptr
  uint32_t options;                // kFieldCheckAlways
  uint32_t initialFlags;           // attribute word at open, XOR kAttrInitialXor
};

// --- tables and keys -----------------------------------------------------

// One table of the view: stored tables first, then calculated ones.
struct TableDef {
  const host::TableSpec* spec;
  const host::FieldEntry* fields;  // spec->fieldCount entries
  const uint16_t* keySpec;         // host KeySpec words; nullptr for a calculated table
  size_t keySpecWords;             // number of u16 words in keySpec
};

inline constexpr int kMaxViewKeySegments = 13;

// One key of the view (a key of its first stored table).
struct ViewKey {
  uint16_t nameText;  // text number of the key's name: B + 2 + key
  uint16_t segmentCount;
  int32_t fields[kMaxViewKeySegments];  // view field numbers; 0 past segmentCount
};

// --- composites and security --------------------------------------------

// One composite view. The list is ordered by category: header, detail,
// hierarchy, then the composites opened on demand.
struct CompositeEntry {
  char viewId[7];       // six-character view ID and a NUL
  uint32_t openFlags;   // 0x40 for lookups and read-only views, else 0
  uint32_t systemLink;  // 1: open on the session's system-database link
  uint32_t options;     // bit 0 subscribe to it, bit 1 open by ID
};

// One security resource granting rights on the view. `also` names a
// further resource that must be held as well (an AND chain), or nullptr.
struct SecurityEntry {
  const char* resource;  // 10 characters, blank-padded
  uint32_t rights;       // rights mask (0x01 insert ... 31 all)
  const SecurityEntry* also;
};

// --- build variant -------------------------------------------------------

// The layer of the template a view is built with.
enum class LayerKind : uint8_t {
  kPlain,        // one stored table (+ calculated), lookups on demand
  kHeader,       // header view: composite 0 is its detail
  kDetail,       // detail view with a line cache: composite 0 is its header
  kTwoTable,     // two stored tables sharing key 0
  kNoComposite,  // plain view without composites
  kProcess,      // process view: one request table, never stored
  // Header view with the header layer (header_layer.h): composite 0 is its
  // detail, which holds the header's lines; key values, cancel, post and
  // deletes are passed down to it.
  kHeaderLines,
  // Extension of another view (extension_layer.h): the base view answers
  // for its own fields and records, the view's table adds fields of its own
  // kept by the base's key 0.
  kExtension,
};

// Descriptor flags.
inline constexpr uint32_t kViewCheckRights = 0x0001;  // operations test the rights mask
inline constexpr uint32_t kViewSaveNesting =
    0x0002;  // call context carries the host's nesting counter
inline constexpr uint32_t kViewDirtyInline = 0x0004;    // Dirty answers the changed flag itself
inline constexpr uint32_t kViewNoComposites = 0x0008;   // Composites answers 0
inline constexpr uint32_t kViewStampOnUpdate = 0x0010;  // update stamps LASTMNBY and DATELASTMN
inline constexpr uint32_t kViewLateInit =
    0x0020;  // the open initialises the record after its last step
inline constexpr uint32_t kViewTrace =
    0x0040;  // failed checks, notifications and filter texts are traced (view_trace.h)
inline constexpr uint32_t kViewQuietPost =
    0x0080;  // post and revision post write no "no longer supported" trace (revisions.h)

// Template builds: the identification answer of request 1.
inline constexpr uint16_t kBuild63A = 0x63A;  // dated 2014-08-15
inline constexpr uint16_t kBuild64A = 0x64A;  // extension and cube builds
inline constexpr uint16_t kBuild68A = 0x68A;  // the build with 64-bit integer fields
inline constexpr uint16_t kLevel56A = 0x56A;  // request 2, every build

// The presentation hook: the presentation of view field `field` (valid)
// for the current record, or nullptr for none. The template only reads the
// answer, which must outlive the call.
using PresentationHook = const EditRecord* (*)(ViewInstance* v, int32_t field);

// The view's hooks; unused ones are NoHook (never nullptr).
struct ViewHooks {
  ViewHook initNonBlankFields;  // record defaults
  PutHook putEtc;               // after a put (nullptr: none)
  ViewHook processEtc;          // operation 31
  ViewHook verifyEtc;           // end of verification
  ViewHook afterOpen;           // last step of an open
  ViewHook afterCreate;         // after the tables were created
  // Fills the calculated fields of the current record after it was read,
  // fetched (before the browse filter tests it) or initialised; nullptr:
  // none. Last, with a default, so existing definitions need not list it.
  ViewHook calcFields = nullptr;
  // Runs before a record is deleted, inside the delete's transaction (of
  // each record of a delete all or filter delete too); an error vetoes the
  // delete, and what it wrote is rolled back with it. nullptr: none.
  ViewHook beforeDelete = nullptr;
  // Runs before a get of a view field (a view that fills fields on demand);
  // an error ends the get. nullptr: none.
  GetHook getEtc = nullptr;
  // Answers every field's presentation in place of its attribute entry (a
  // view whose masks follow the record's values); nullptr: the attribute
  // entries answer.
  PresentationHook presentationEtc = nullptr;
  // The view's own state object (StateNew above); nullptr: none. Both or
  // neither.
  StateNew newState = nullptr;
  StateDelete deleteState = nullptr;
};

// --- the descriptor ------------------------------------------------------

struct ViewDescriptor {
  char viewId[7];     // "QX0120"
  int32_t textBase;   // B: B+0 description, B+1 name, B+2.. key names
  uint16_t build;     // kBuild63A ...
  int32_t buildDate;  // yyyymmdd answered with the build
  uint16_t level;     // kLevel56A
  LayerKind layer;
  uint32_t flags;  // kView* flags

  const TableDef* tables;  // tableCount entries, stored tables first
  int32_t tableCount;
  int32_t storedTableCount;

  const ViewKey* keys;  // keyCount entries
  int32_t keyCount;

  const FieldAttr* attrs;    // fieldCount + 1 entries (entry 0 the sentinel)
  int32_t fieldCount;        // N
  const int32_t* fieldList;  // positions 1..N -> field number; nullptr: position n is field n

  const CompositeEntry* composites;
  int32_t headerComposites;     // HDR_CMP_COUNT
  int32_t detailComposites;     // DTL_CMP_COUNT
  int32_t hierarchyComposites;  // HCHY_CMP_COUNT
  int32_t onDemandComposites;   // opened on demand

  const SecurityEntry* security;
  int32_t securityCount;

  ViewHooks hooks;

  // LayerKind::kExtension: the base view and the own fields; nullptr for
  // every other layer. Last, with a default, so other definitions need not
  // list it.
  const ExtensionDef* extension = nullptr;

  // LayerKind::kProcess: what the process view adds to the process layer
  // (the right its Process needs); nullptr for a process view that adds
  // nothing and for every other layer.
  const ProcessDef* process = nullptr;

  // The name the view's post and revision-post trace lines give it
  // ("colh" for QX0120: "WARNING: colhPost is no longer supported ...");
  // nullptr: its view ID. Views flagged kViewQuietPost write no such line.
  const char* postTraceName = nullptr;
};

// Number of view fields and keys (operations 4 and 22, and the field-count
// callback of the filter compiler).
inline int32_t FieldCount(const ViewDescriptor& d) { return d.fieldCount; }
inline int32_t KeyCount(const ViewDescriptor& d) { return d.keyCount; }

// CMP_COUNT: all composites of the view, every category.
inline int32_t CompositeCount(const ViewDescriptor& d) {
  return d.headerComposites + d.detailComposites + d.hierarchyComposites + d.onDemandComposites;
}

// The view field at list position `pos` (1..N).
inline int32_t FieldAtPosition(const ViewDescriptor& d, int32_t pos) {
  return d.fieldList ? d.fieldList[pos] : pos;
}

// True when n names a real view field (1..N with a table).
inline bool FieldValid(const ViewDescriptor& d, int32_t n) {
  return n >= 1 && n <= d.fieldCount && d.attrs[n].tblNo >= 0 && d.attrs[n].tblNo < d.tableCount;
}

// The host-format entry of view field n. The caller checks FieldValid first.
inline const host::FieldEntry& FieldDef(const ViewDescriptor& d, int32_t n) {
  const FieldAttr& a = d.attrs[n];
  return d.tables[a.tblNo].fields[a.fieldIndex];
}

// True for the builds with 64-bit integer fields (kBuild68A and later).
inline bool BuildHasInt64(const ViewDescriptor& d) { return d.build >= kBuild68A; }

// False for views built without composites: their put passes no key value
// on to composite views (the header layer asks this before it does).
inline bool PutPassesKeys(const ViewDescriptor& d) { return (d.flags & kViewNoComposites) == 0; }

// Checks a descriptor once, when a plug-in first uses it: counts agree, the
// sentinel is in place, every field names an entry inside its table's
// record, keys name real fields. Returns 0 or HOST_BAD_ARGUMENT.
host::Status DescriptorCheck(const ViewDescriptor& d);

// --- exported entry points -------------------------------------------------

// The template's identification and operation entry points for view `d`.
// Neither throws.
int16_t templateIdentify(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept;
int16_t templateRoto(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept;

}  // namespace tmpl

// Defines a plug-in's two exported entry points as thin wrappers passing
// its descriptor to the template. Use once, at namespace scope, in the
// plug-in's own source: the template is a static library, so the exported
// symbols must be defined in the plug-in itself.
#define KLV_VIEW_ENTRY_POINTS(descriptor)                                      \
  KLV_EXPORT int16_t identifyEntry(host::RotoRequest* request, int32_t size) { \
    return tmpl::templateIdentify((descriptor), request, size);                \
  }                                                                            \
  KLV_EXPORT int16_t rotoEntry(host::RotoRequest* request, int32_t size) {     \
    return tmpl::templateRoto((descriptor), request, size);                    \
  }

#endif  // TEMPLATE_DESCRIPTOR_H
