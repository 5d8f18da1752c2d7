// The layer definitions a view declares in its descriptor: what an
// extension build adds (ViewDescriptor::extension, the extension layer)
// and what a process view adds (ViewDescriptor::process, the process
// layer). The behaviour behind them is the layers' own (extension_layer.h,
// process_layer.h), reached only through the descriptor and the dispatch.
//
// A public header of the template: product views include it, never a
// layer's own header. See CMakeLists.txt beside this file for the list of
// public headers.
#ifndef TEMPLATE_LAYER_DEFS_H
#define TEMPLATE_LAYER_DEFS_H

#include <cstdint>

#include "descriptor.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// --- extension (LayerKind::kExtension) ---------------------------------------------

inline constexpr int kMaxExtensionFields = 4;

// What makes a template build an extension. The descriptor's table 0 is the
// own table; its key 0 is one text field (keyField) that holds the base's
// key-0 values.
struct ExtensionDef {
  char servedViewId[7];                    // the view ID clients open ("GL0110")
  char baseViewId[7];                      // the base when the registry names none for servedViewId
  int32_t keyField;                        // the own table's view field holding the base key
  int32_t ownCount;                        // own fields shown after the base's
  int32_t ownFields[kMaxExtensionFields];  // their view fields in the descriptor
  uint32_t ownFieldIds[kMaxExtensionFields];  // the IDs clients address them by
};

// identifyEntry of an extension build (the extension's module exports it
// as its identify entry): the base (as the registry names it for the
// served view) is loaded and its answers merged with the own:
//   1  the later build of the two (build first, then date) with its date
//   2  the higher level
//   5  the base's table count + the own stored tables
//   6  the base's table names, then the own; VIEW_BAD_SIZE when the
//      caller's buffer cannot hold them all (the names that fit are written)
// Any other request is the template's. A base that cannot be loaded
// answers VIEW_CANNOT_LOAD to 5 and 6; 1 and 2 are then the extension's
// own answers (the module must load to report the missing base at open
// and to drop its table).
int16_t ExtensionIdentify(const ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept;

// --- process (LayerKind::kProcess) ----------------------------------------------------

// What a process view adds to the layer (ViewDescriptor::process).
struct ProcessDef {
  // The right Process needs: the user must hold every bit of
  // processRight->rights through processRight's resource (and its AND
  // chain), as SecurityPermissions counts it; a user holding all rights on
  // the link, and a link with security off, always do. nullptr: anyone may
  // run Process.
  const SecurityEntry* processRight;
};

// --- the subviews a process hook reaches (process layer) -----------------------------

// Opens subview c unless it is open: OpenComposite (composites.h). 0 when
// it is open; 100 after the composite message naming the view ID when its
// plug-in cannot be loaded; HOST_BAD_ARGUMENT for c outside the table;
// the open's error otherwise (the slot stays empty).
host::Status OpenSubview(ViewInstance* v, int32_t c);

// The runtime handles of open subview c (0 when it is not open).
host::RvHandle SubviewRvh(const ViewInstance* v, int32_t c);
host::ViewHandle SubviewView(const ViewInstance* v, int32_t c);

}  // namespace tmpl

#endif  // TEMPLATE_LAYER_DEFS_H
