// Opening and closing a view instance (open.h).
//
// Map: the instance block's layout; releasing what an instance owns; the
// open steps; close; table handles.
#include "open.h"

#include <cstring>

#include "composites.h"
#include "host/alloc.h"
#include "hostmap.h"
#include "init_verify.h"
#include "layer_ops.h"
#include "messages.h"
#include "notify.h"
#include "table_hook.h"
#include "view_browse.h"

namespace tmpl {
namespace {

// --- the instance block ------------------------------------------------------

// Offsets of the arrays that follow the fixed record in the one instance
// block, sized from the descriptor.
struct BlockLayout {
  size_t attribs, attribSnapshot, presentation, detailLinks;
  size_t tableHandles, tableOpen, tableInfo, imageLength;
  size_t images, savedImages, snapshotImages;
  size_t composites, stubFlags, cmpNotifyContext, onDemandOpened;
  size_t total;
};

size_t Place(size_t* at, size_t count, size_t elemSize, size_t align) {
  size_t off = (*at + align - 1) / align * align;
  *at = off + count * elemSize;
  return off;
}

template <typename T>
size_t PlaceArray(size_t* at, size_t count) {
  return Place(at, count, sizeof(T), alignof(T));
}

BlockLayout ComputeLayout(const ViewDescriptor& d) {
  const size_t words = static_cast<size_t>(d.fieldCount) + 1;
  const size_t tables = static_cast<size_t>(d.tableCount);
  const size_t stored = static_cast<size_t>(d.storedTableCount);
  const size_t comps = static_cast<size_t>(CompositeCount(d));
  const size_t onDemand = static_cast<size_t>(d.onDemandComposites);
  BlockLayout l{};
  size_t at = sizeof(ViewInstance);
  l.attribs = PlaceArray<uint32_t>(&at, words);
  l.attribSnapshot = PlaceArray<uint32_t>(&at, words);
  l.presentation = PlaceArray<uint32_t>(&at, words);
  l.detailLinks = PlaceArray<uint32_t>(&at, words);
  l.tableHandles = PlaceArray<uint16_t>(&at, stored);
  l.tableOpen = PlaceArray<uint8_t>(&at, stored);
  l.tableInfo = PlaceArray<host::TableInfo>(&at, stored);
  l.imageLength = PlaceArray<uint32_t>(&at, tables);
  l.images = PlaceArray<unsigned char*>(&at, tables);
  l.savedImages = PlaceArray<unsigned char*>(&at, tables);
  l.snapshotImages = PlaceArray<unsigned char*>(&at, tables);
  l.composites = PlaceArray<CompositeSlot>(&at, comps);
  l.stubFlags = PlaceArray<int32_t>(&at, comps);
  l.cmpNotifyContext = PlaceArray<CompositeNotifyContext>(&at, comps);
  l.onDemandOpened = PlaceArray<int32_t>(&at, onDemand);
  l.total = at;
  return l;
}

template <typename T>
T* At(void* block, size_t off) {
  return reinterpret_cast<T*>(static_cast<unsigned char*>(block) + off);
}

// Points the instance's arrays into its block (zero-filled by memAlloc).
void WireArrays(ViewInstance* v, const BlockLayout& l) {
  v->attribs = At<uint32_t>(v, l.attribs);
  v->attribSnapshot = At<uint32_t>(v, l.attribSnapshot);
  v->presentation = At<uint32_t>(v, l.presentation);
  v->detailLinks = At<uint32_t>(v, l.detailLinks);
  v->tableHandles = At<uint16_t>(v, l.tableHandles);
  v->tableOpen = At<uint8_t>(v, l.tableOpen);
  v->tableInfo = At<host::TableInfo>(v, l.tableInfo);
  v->imageLength = At<uint32_t>(v, l.imageLength);
  v->images = At<unsigned char*>(v, l.images);
  v->savedImages = At<unsigned char*>(v, l.savedImages);
  v->snapshotImages = At<unsigned char*>(v, l.snapshotImages);
  v->composites = At<CompositeSlot>(v, l.composites);
  v->stubFlags = At<int32_t>(v, l.stubFlags);
  v->cmpNotifyContext = At<CompositeNotifyContext>(v, l.cmpNotifyContext);
  v->onDemandOpened = At<int32_t>(v, l.onDemandOpened);
}

// --- releasing -------------------------------------------------------------------

// Frees everything the instance owns, then the instance. Each release is
// unconditional and tolerates what was never built, so the open's failure
// path and close share it.
void FreeInstance(ViewInstance* v) {
  // The view's own state goes first: it may still use the composites.
  if (v->state != nullptr) {
    v->desc->hooks.deleteState(v->state);
    v->state = nullptr;
  }
  host::memFree(v->readAheadBuffer);
  v->readAheadBuffer = nullptr;
  // Composites opened on demand are closed, handed-over ones detached.
  // The browse filter and the browse layer's state go with it.
  CloseComposites(v);
  BrowseRelease(v);
  for (int32_t t = 0; t < v->desc->tableCount; ++t) {
    host::memFree(v->images[t]);
    host::memFree(v->savedImages[t]);
    host::memFree(v->snapshotImages[t]);
    v->images[t] = v->savedImages[t] = v->snapshotImages[t] = nullptr;
  }
  TableLayerClose(v);
  host::memFree(v->openData);
  v->openData = nullptr;
  v->magic = 0;
  host::memFree(v);
}

// --- open ------------------------------------------------------------------------

// The descriptor most recently found sound (plug-ins have one descriptor,
// so the check runs once per process in practice).
const ViewDescriptor* gCheckedDescriptor = nullptr;

host::Status NoMemory(ViewInstance* v) {
  ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
  return host::VIEW_NO_MEMORY;
}

// Step 10: three record images per table. The first stored table's images
// take the stored record length when the host reported a longer one.
host::Status AllocateImages(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  for (int32_t t = 0; t < d.tableCount; ++t) {
    uint32_t len = d.tables[t].spec->recordLength;
    if (t == 0 && d.storedTableCount > 0 && v->tableInfo[0].recordLength > len)
      len = v->tableInfo[0].recordLength;
    v->imageLength[t] = len;
    v->images[t] = static_cast<unsigned char*>(host::memAlloc(len));
    if (v->images[t] == nullptr) return NoMemory(v);
    v->savedImages[t] = static_cast<unsigned char*>(host::memAlloc(len));
    if (v->savedImages[t] == nullptr) return NoMemory(v);
    v->snapshotImages[t] = static_cast<unsigned char*>(host::memAlloc(len));
    if (v->snapshotImages[t] == nullptr) return NoMemory(v);
  }
  return host::VIEW_OK;
}

// Step 11 and the key part of step 12: initial attribute words (the
// definition's flags XOR 6) and the key-0 mark on the segments of key 0.
void InitAttribs(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  for (int32_t n = 1; n <= d.fieldCount; ++n)
    v->attribs[n] = d.attrs[n].initialFlags ^ kAttrInitialXor;
  if (d.keyCount > 0) {
    const ViewKey& k = d.keys[0];
    for (int i = 0; i < k.segmentCount && i < kMaxViewKeySegments; ++i)
      if (FieldValid(d, k.fields[i])) v->attribs[k.fields[i]] |= kAttrKey0;
  }
}

// Merges a status of an open step: VIEW_SKIP (already reported) goes on and
// is remembered, as are warnings; an error ends the open. True to go on.
bool KeepGoing(host::Status step, host::Status* kept) {
  if (step == host::VIEW_SKIP) {
    if (!host::isError(*kept) && *kept != host::VIEW_SKIP) *kept = host::VIEW_SKIP;
    return true;
  }
  if (host::isError(step)) {
    *kept = step;
    return false;
  }
  if (*kept != host::VIEW_SKIP) *kept = host::mergeStatus(*kept, step);
  return true;
}

}  // namespace

host::Status OpenBody(const ViewDescriptor& d, intptr_t hostView, host::SessionId session,
                      uint16_t link, int32_t openFlags, const void* data, int32_t len, void** out) {
  if (out != nullptr) *out = nullptr;
  if (gCheckedDescriptor != &d) {
    if (DescriptorCheck(d) != host::VIEW_OK) return host::HOST_BAD_ARGUMENT;
    gCheckedDescriptor = &d;
  }
  // Step 1: open data is absent for a null pointer or a length of 0 or less.
  if (data == nullptr || len <= 0) {
    data = nullptr;
    len = 0;
  }

  // Step 2: the instance record with its arrays.
  const BlockLayout layout = ComputeLayout(d);
  auto* v = static_cast<ViewInstance*>(host::memAlloc(layout.total));
  if (v == nullptr) {
    ErrorNoMemoryAt(d, session, TextArg::Number(kTextOpBase));
    return host::VIEW_NO_MEMORY;
  }

  // Step 3: fixed fields (the block is zero-filled).
  WireArrays(v, layout);
  v->magic = kInstanceMagic;
  v->desc = &d;
  v->ops = &LayerOpsFor(d.layer);
  v->hpib = session;
  v->wLinkNo = link;
  v->hostView = hostView;
  v->openFlags = openFlags;
  const uint16_t capacity = static_cast<uint16_t>(openFlags & kOpenReadAheadSizeMask);
  v->readAheadCapacity = capacity != 0 ? capacity : kDefaultReadAheadCapacity;
  v->passOpenFlags = (openFlags & kOpenNoPassFlags) ? 0 : 1;
  v->viewId = host::viewIdFromText(d.viewId);
  v->subscribers = nullptr;
  v->subscriberTail = &v->subscribers;
  v->pseudo993 = 1;
  v->keyCount = static_cast<uint16_t>(d.keyCount);

  host::Status kept = host::VIEW_OK;

  // Step 4: the instance's own copy of the open data.
  if (data != nullptr) {
    v->openData = static_cast<unsigned char*>(host::memAlloc(static_cast<size_t>(len)));
    if (v->openData == nullptr) {
      kept = NoMemory(v);
      FreeInstance(v);
      return kept;
    }
    std::memcpy(v->openData, data, static_cast<size_t>(len));
    v->openDataLength = len;
  }

  // Step 5: the context handed to the host with each composite subscription.
  for (int32_t c = 0; c < CompositeCount(d); ++c) v->cmpNotifyContext[c] = {v, c};

  // Step 6: the host block carries its size in its first word.
  const uint16_t blockSize = sizeof v->hostBlock;
  std::memcpy(v->hostBlock, &blockSize, sizeof blockSize);

  // Steps 7 to 9: read-ahead and validation from the open flags, then the
  // table layer (link information, table setup and open).
  if (openFlags & kOpenReadAhead) v->readAhead = true;
  else if (openFlags & kOpenNoValidation) v->noValidation = true;
  if (!KeepGoing(TableLayerOpen(v), &kept)) {
    kept = mapDatabaseError(link, kept);
    FreeInstance(v);
    return kept;
  }
  if (v->readAhead) v->noValidation = false;

  // Step 10: pseudo-field words and the record images.
  v->pseudo997 = 0;
  v->pseudo994 = 1;
  host::Status s = AllocateImages(v);
  if (s != host::VIEW_OK) {
    FreeInstance(v);
    return s;
  }

  // Steps 11 and 12: attribute words, key-0 marks, key 0 as the order.
  InitAttribs(v);
  v->currentKey = 0;
  v->tableKey = 0;
  // The record's starting values (early form; late-init views wait for the
  // after-open hook).
  if (!KeepGoing(InitBodyGen(v, kInitOpen), &kept)) {
    FreeInstance(v);
    return kept;
  }
  // Key 0 is the order (its fields carry the order-key bit) and the browse
  // starts unfiltered and ascending.
  if (d.storedTableCount > 0 &&
      (!KeepGoing(OrderBody(v, 0, 0), &kept) || !KeepGoing(BrowseBody(v, nullptr, true), &kept))) {
    FreeInstance(v);
    return kept;
  }

  // Step 13: the read-ahead buffer, capacity records of the stored record
  // size (the table layer's size when it reported one).
  if (d.storedTableCount > 0) {
    if (v->readAheadRecordSize == 0)
      v->readAheadRecordSize = static_cast<uint16_t>(v->imageLength[0]);
    const size_t bytes = static_cast<size_t>(v->readAheadCapacity) * v->readAheadRecordSize;
    v->readAheadBuffer = static_cast<unsigned char*>(host::memAlloc(bytes));
    if (v->readAheadBuffer == nullptr) {
      s = NoMemory(v);
      FreeInstance(v);
      return s;
    }
  }

  // The view's own state object, before the after-open hook that may use
  // it.
  if (d.hooks.newState != nullptr) {
    v->state = d.hooks.newState(v);
    if (v->state == nullptr) {
      s = NoMemory(v);
      FreeInstance(v);
      return s;
    }
  }

  // Step 14: the view's after-open hook.
  ViewHook afterOpen = d.hooks.afterOpen ? d.hooks.afterOpen : NoHook;
  if (!KeepGoing(afterOpen(v), &kept) || !KeepGoing(InitBodyGen(v, kInitOpenLate), &kept)) {
    FreeInstance(v);
    return kept;
  }

  if (out != nullptr) *out = v;
  return kept;
}

host::Status genOpen(const ViewDescriptor& d, host::RotoRequest* r) {
  return OpenBody(d, 0, static_cast<host::SessionId>(r->lParam),
                  static_cast<uint16_t>(r->wParam & 0xFFFF), 0, nullptr, 0, &r->lpv);
}

host::Status genInstanceOpenOp(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) {
  const int32_t len = size - host::kRotoHeaderSize;
  return OpenBody(d, reinterpret_cast<intptr_t>(r->lpArg1), static_cast<host::SessionId>(r->lParam),
                  static_cast<uint16_t>(r->wParam & 0xFFFF), r->lField,
                  len > 0 ? host::rotoOpenData(r) : nullptr, len, &r->lpv);
}

host::Status genClose(ViewInstance* v) {
  NotifyFire(v, host::INSTANCE_CLOSING, 0, 0);
  FreeNotifies(v);
  FreeInstance(v);
  return host::VIEW_OK;
}

host::Status genHandles(ViewInstance* v, int32_t count, uint16_t* out) {
  int32_t n = v->desc->storedTableCount;
  if (count < n) n = count;
  if (n <= 0) return host::VIEW_OK;
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  std::memcpy(out, v->tableHandles, static_cast<size_t>(n) * sizeof(uint16_t));
  return host::VIEW_OK;
}

}  // namespace tmpl
