// The per-layer-kind operations record: everything that differs between
// the template's layers, in one static, read-only record per LayerKind.
//
// A layer is what a view's LayerKind picks: its operation overrides (the
// handler of an operation the layer answers differently from the common
// code) and its hook slots, called by the common code at fixed points
// (after each call on the first stored table, after a fetched row, after a
// put, during an init, when the instance information is asked). The common
// code never names a layer function: it calls the slots through the
// null-checking wrappers below, so an empty slot costs one test and a new
// layer is one more record.
//
// The record of a descriptor is chosen once (LayerOpsFor, the table in
// layer_table.cc) and the instance keeps it (ViewInstance::ops, set when
// the instance opens). This header sits at the bottom of the template:
// it includes only the descriptor and the instance, so the layers and the
// common code both include it without reaching each other.
//
// Map: the operation handler type; table calls; the record; the lookup;
// wrappers.
#ifndef TEMPLATE_LAYER_OPS_H
#define TEMPLATE_LAYER_OPS_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// --- the operation handler type -------------------------------------------------

// The handler of one operation: unpacks the request record and runs the
// body. `v` is nullptr for the operations without an instance.
using OpHandler = host::Status (*)(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                   int32_t size);

// --- table calls ----------------------------------------------------------------------

// The record calls of the table layer on the first stored table, as the
// afterTableCall slot is told which one succeeded.
enum class TableCall : uint8_t { kRead, kInsert, kUpdate, kDelete, kUnlock, kEmpty };

// --- the record -----------------------------------------------------------------------

struct LayerOps {
  LayerKind kind = LayerKind::kPlain;
  const char* name = "";

  // The layer's handler of operation `op` for view `d`, or nullptr when
  // the common handler (or a build variant) serves it. Asked first, on
  // the instance path and the no-instance path alike, for every code
  // (unknown ones too: a layer may forward them). nullptr: no overrides.
  OpHandler (*handler)(const ViewDescriptor& d, int32_t op) = nullptr;

  // Table layer: after the open opened and probed every stored table;
  // an error fails the open (reported).
  host::Status (*afterTableOpen)(ViewInstance* v) = nullptr;
  // Table layer: after record call `call` on the first stored table, with
  // that call's status `first` (unmapped, reported); answers the call's
  // status (a layer keeping more than one table goes on to the others).
  // `lock` is the read's lock flag.
  host::Status (*afterTableCall)(ViewInstance* v, TableCall call, bool lock,
                                 host::Status first) = nullptr;
  // Fetch loop: how many leading segments of the order key a table walk
  // keeps at the values the first image holds when the walk starts (the
  // table reads no record outside them); nullptr: none.
  int32_t (*pinnedSegments)(const ViewInstance* v) = nullptr;
  // Fetch loop: a row of the first table was delivered into its image,
  // before the calculated fields and the filter see the record; an error
  // (mapped) ends the fetch.
  host::Status (*afterRowFetched)(ViewInstance* v, bool lock) = nullptr;

  // Put: after the put of view field n stored its value (`status` is the
  // put's so far, an error when the value was refused and taken back);
  // answers the put's status.
  host::Status (*afterPut)(ViewInstance* v, int32_t n, host::Status status) = nullptr;

  // Init: how many leading fields of the first table keep their values
  // when the record is initialised (nullptr: none).
  int32_t (*keptFields)(const ViewInstance* v) = nullptr;
  // Init: after RECORD_INITIALIZED, before the change marks are cleared;
  // an error ends the init.
  host::Status (*afterInit)(ViewInstance* v) = nullptr;

  // Operation -10003 (composites.h genInstanceInfo): the words and count
  // of this layer; nullptr: the segment count of key 0, count 1.
  host::Status (*instanceInfo)(ViewInstance* v, int32_t flags, int32_t* words,
                               int32_t* count) = nullptr;

  // Compose (operation 3) attaches the caller's first view as the header
  // (composite 0 of header kind).
  bool composeTakesHeader = false;
  // Post and revision post leave no obsolete-call trace line.
  bool quietPost = false;
  // The view's record is never stored: table calls do nothing and answer
  // 0; transactions are the link's as for any view (table_layer.h).
  bool tableless = false;
};

// --- the records ----------------------------------------------------------------------
// Each defined beside the layer it describes; the layers without code of
// their own are in layer_ops.cc.

extern const LayerOps kPlainLayer;        // kPlain, kNoComposite
extern const LayerOps kHeaderLayer;       // kHeader (layer_ops.cc)
extern const LayerOps kDetailLayer;       // detail_layer.cc
extern const LayerOps kTwoTableLayer;     // two_table.cc
extern const LayerOps kProcessLayer;      // process_layer.cc
extern const LayerOps kHeaderLinesLayer;  // header_layer.cc
extern const LayerOps kExtensionLayer;    // extension_layer.cc

// --- the lookup -----------------------------------------------------------------------

// The record of layer kind `kind` (every kind has one; an unknown value
// gets the plain layer's).
const LayerOps& LayerOpsFor(LayerKind kind);

// The record of the instance's view (chosen when the instance opened).
inline const LayerOps& LayerOf(const ViewInstance* v) {
  return v->ops != nullptr ? *v->ops : LayerOpsFor(v->desc->layer);
}

// --- wrappers (an empty slot answers what the common code would) ------------------

inline host::Status LayerAfterTableOpen(ViewInstance* v) {
  const auto f = LayerOf(v).afterTableOpen;
  return f != nullptr ? f(v) : host::VIEW_OK;
}

inline host::Status LayerAfterTableCall(ViewInstance* v, TableCall call, bool lock,
                                        host::Status first) {
  const auto f = LayerOf(v).afterTableCall;
  return f != nullptr ? f(v, call, lock, first) : first;
}

inline host::Status LayerAfterRowFetched(ViewInstance* v, bool lock) {
  const auto f = LayerOf(v).afterRowFetched;
  return f != nullptr ? f(v, lock) : host::VIEW_OK;
}

inline host::Status LayerAfterPut(ViewInstance* v, int32_t n, host::Status status) {
  const auto f = LayerOf(v).afterPut;
  return f != nullptr ? f(v, n, status) : status;
}

inline int32_t LayerPinnedSegments(const ViewInstance* v) {
  const auto f = LayerOf(v).pinnedSegments;
  return f != nullptr ? f(v) : 0;
}

inline int32_t LayerKeptFields(const ViewInstance* v) {
  const auto f = LayerOf(v).keptFields;
  return f != nullptr ? f(v) : 0;
}

inline host::Status LayerAfterInit(ViewInstance* v) {
  const auto f = LayerOf(v).afterInit;
  return f != nullptr ? f(v) : host::VIEW_OK;
}

}  // namespace tmpl

#endif  // TEMPLATE_LAYER_OPS_H
