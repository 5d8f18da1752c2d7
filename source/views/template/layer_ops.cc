// The per-layer-kind records (layer_ops.h): the lookup, and the records of
// the layers without code of their own.
#include "layer_ops.h"

namespace tmpl {
namespace {

int32_t Key0Segments(const ViewDescriptor& d) {
  return d.keyCount > 0 ? d.keys[0].segmentCount : 0;
}

// Operation -10003 of a header view: the header bit with the segment
// count of key 0.
host::Status HeaderInstanceInfo(ViewInstance* v, int32_t, int32_t* words, int32_t* count) {
  words[0] = 0x20 | Key0Segments(*v->desc);
  *count = 1;
  return host::VIEW_OK;
}

}  // namespace

// One stored table (and calculated ones), lookups on demand: the common
// code alone.
const LayerOps kPlainLayer = {
    .kind = LayerKind::kPlain,
    .name = "plain",
};

// A header view whose detail is composite 0, without the header layer.
const LayerOps kHeaderLayer = {
    .kind = LayerKind::kHeader,
    .name = "header",
    .instanceInfo = HeaderInstanceInfo,
};

const LayerOps& LayerOpsFor(LayerKind kind) {
  switch (kind) {
    case LayerKind::kHeader: return kHeaderLayer;
    case LayerKind::kDetail: return kDetailLayer;
    case LayerKind::kTwoTable: return kTwoTableLayer;
    case LayerKind::kProcess: return kProcessLayer;
    case LayerKind::kHeaderLines: return kHeaderLinesLayer;
    case LayerKind::kExtension: return kExtensionLayer;
    case LayerKind::kPlain:
    case LayerKind::kNoComposite:
    default: return kPlainLayer;
  }
}

}  // namespace tmpl
