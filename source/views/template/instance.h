// The view instance record: one open use of a view by one caller.
//
// OpenBody (open.h) allocates the record in one host block sized from the
// view's descriptor: the fixed fields below, then the arrays they point to
// (attribute words, snapshot and presentation words, detail link words,
// table handles and information, image pointers, composite slots). The
// record images, the open data copy and the read-ahead buffer are separate
// host blocks owned by the instance. `lpv` of a request is a pointer to this
// record.
//
// Per-call fields (CallContext) are saved before every operation on the
// instance and restored after it, so a view may be re-entered from a
// notification callback, a composite or a hook (dispatch.cc).
#ifndef TEMPLATE_INSTANCE_H
#define TEMPLATE_INSTANCE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "descriptor.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/status.h"
#include "host/table.h"

namespace tmpl {

// The layers' own states, defined by the layer that keeps them.
struct BrowseState;
struct DetailState;
struct ExtensionState;
struct LayerOps;  // layer_ops.h

// Marks a live instance record; cleared when the record is freed.
inline constexpr uint32_t kInstanceMagic = 0x51585642;  // "QXVB"

// Open flags (lField of InstanceOpen).
inline constexpr int32_t kOpenReadAheadSizeMask = 0x3F;  // records per read-ahead block, 0 = 8
inline constexpr int32_t kOpenReadAhead = 0x40;
inline constexpr int32_t kOpenNoValidation = 0x100;  // only without read-ahead
inline constexpr int32_t kOpenNoPassFlags = 0x800;   // composites opened with flags 0
inline constexpr uint16_t kDefaultReadAheadCapacity = 8;

// Presentation-change word bits (one word per field).
inline constexpr uint32_t kPresentAttribs = 0x1;
inline constexpr uint32_t kPresentPresentation = 0x2;

// One subscriber of the instance's notifications. A node removed while the
// list is being fired is only marked dead and unlinked when the outermost
// firing ends, so a callback may unsubscribe itself or another subscriber.
struct NotifyNode {
  NotifyNode* next;
  host::NotifyCallback callback;
  intptr_t context;
  int32_t dead;
};

// A composite view as the host names it: the loaded plug-in and its open
// instance.
struct CompositeSlot {
  void* rvh;
  void* view;
};

// What the instance hands the host when it subscribes to composite c.
struct CompositeNotifyContext {
  ViewInstance* owner;
  int32_t index;
};

// The per-call context of an instance (SaveCall / RestoreCall).
struct CallContext {
  bool verifying;               // true while Verify runs
  bool valueChanged;            // the put in progress changed its field
  host::Status eValidation;     // status of the last validation
  host::RotoRequest* rotoView;  // request of the innermost call, or nullptr
  int32_t requestSize;
  int32_t filterContext;  // which table or composite filter callbacks name
  uint16_t transLevel;    // the link's transaction level seen last
  bool inCall;            // call marker: false between calls
  int32_t nesting;        // the host's call-nesting counter (kViewSaveNesting)
};

inline constexpr int kMaxTransLevels = 10;

struct ViewInstance {
  uint32_t magic;              // kInstanceMagic while open
  const ViewDescriptor* desc;  // the view this instance belongs to
  const LayerOps* ops;         // the record of the view's layer kind (layer_ops.h)

  // The per-call context: saved before every operation on the instance
  // and restored after it (SaveCall / RestoreCall, one assignment each).
  CallContext call;

  host::SessionId hpib;  // host session
  uint16_t wLinkNo;      // database link
  bool fetchPositioned;  // browse: position taken
  bool firstFetch;       // browse: next fetch is the first
  bool ascending;        // browse direction
  void* browseFilter;    // compiled browse filter (host), or nullptr
  bool recordChanged;    // unsaved changes in the record
  bool verified;         // passed verification since the last change
  bool located;          // current record exists in the table
  uint16_t currentKey;   // key of the current order
  uint16_t tableKey;     // key used for table calls
  uint16_t keyCount;     // keys of the first stored table
  uint16_t pseudo997;    // pseudo-field 999999997 (0 at open)
  int32_t pseudo994;     // pseudo-field 999999994 (1 at open)
  uint16_t pseudo993;    // pseudo-field 999999993 (1 at open)

  uint32_t* attribs;                         // N + 1 attribute words, index = field number
  uint32_t* attribSnapshot;                  // N + 1, taken before V and A operations
  uint16_t* tableHandles;                    // S table handles
  uint8_t* tableOpen;                        // S flags: handle i is a valid open handle
  host::TableInfo* tableInfo;                // S, as the host reports it at open
  uint32_t* imageLength;                     // T bytes of each table's record image
  unsigned char** images;                    // T current record images
  unsigned char** savedImages;               // T images of the fetch layer
  unsigned char** snapshotImages;            // T images taken before V operations
  uint32_t* detailLinks;                     // N + 1 header-layer words
  CompositeSlot* composites;                 // C
  int32_t* stubFlags;                        // C
  CompositeNotifyContext* cmpNotifyContext;  // C
  int32_t* onDemandOpened;                   // D

  void* readAheadFilters[2];       // read-ahead filter handles (host)
  unsigned char* readAheadBuffer;  // capacity x record size
  uint16_t readAheadCount;         // records in the buffer
  uint16_t readAheadNext;          // next record to hand out

  int32_t transIds;
  int32_t transIdStack[kMaxTransLevels];

  intptr_t hostView;             // host's handle of this instance (0 after Open)
  bool noValidation;             // open flag 0x100 without read-ahead
  bool readAhead;                // read-ahead mode
  bool passOpenFlags;            // false with open flag 0x800
  uint16_t readAheadCapacity;    // records per read-ahead block
  uint16_t readAheadRecordSize;  // bytes per read-ahead record

  unsigned char* openData;  // own copy of the open data, or nullptr
  int32_t openDataLength;
  int32_t openFlags;
  uint32_t viewId;  // the view's ID in the host's 32-bit form

  bool filterSelectMode;  // filter-select mode (-10052) in force
  bool locked;            // the current record is locked by this instance

  NotifyNode* subscribers;      // head of the subscriber list
  NotifyNode** subscriberTail;  // the last node's next link (or &subscribers)
  int32_t firing;               // NotifyFire depth on this instance
  int32_t deadNodes;            // nodes marked dead during firing

  unsigned char hostBlock[26];  // handed to the host at open; first word = 26

  uint32_t* presentation;    // N + 1 presentation-change words
  uint32_t anyPresentation;  // some presentation-change word is set
  BrowseState* browseState;  // browse layer's own state (view_browse.cc), or nullptr
  DetailState* detailState;  // detail layer's line cache (detail_layer.cc), or nullptr
  ExtensionState*
      extensionState;  // extension layer's base binding (extension_layer.cc), or nullptr
  void* state;         // the view's own state object (ViewHooks::newState), or nullptr
};

// The view's own state object as its type (the view knows which it made).
template <typename T>
T* ViewState(const ViewInstance* v) {
  return static_cast<T*>(v->state);
}

// Current operation code of the instance: the innermost request's op, or 0
// outside a call.
inline int32_t CurrentOp(const ViewInstance* v) {
  return v && v->call.rotoView ? v->call.rotoView->op : 0;
}

// Resets the browse position: the next fetch starts over at the first
// record of the browse (fetchPositioned 0, firstFetch 1).
inline void BrowseReset(ViewInstance* v) {
  v->fetchPositioned = false;
  v->firstFetch = true;
}

// Address of view field n in the image set `images` (one image per table).
// The caller checks FieldValid first.
inline unsigned char* FieldData(const ViewInstance* v, int32_t n, unsigned char* const* images) {
  const FieldAttr& a = v->desc->attrs[n];
  return images[a.tblNo] + FieldDef(*v->desc, n).offset;
}

// The 16-bit integer view field n of the current record, read or written
// in place (no checks, no change marks).
inline int16_t RecordInt16(const ViewInstance* v, int32_t n) {
  int16_t value = 0;
  std::memcpy(&value, FieldData(v, n, v->images), sizeof value);
  return value;
}
inline void SetRecordInt16(ViewInstance* v, int32_t n, int16_t value) {
  std::memcpy(FieldData(v, n, v->images), &value, sizeof value);
}

}  // namespace tmpl

#endif  // TEMPLATE_INSTANCE_H
