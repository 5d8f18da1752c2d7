// The key order of QX0310 (op 21) and what a filter selection (op -10052)
// does to it. The extension keeps an order of its own (the instance's
// current key) in step with the base's:
//
//   op 21, the current key       0; the base is not asked, nobody is told
//   op 21, a negative key        the key message (32700) naming QX0310,
//                                VIEW_BAD_KEY; the base is not asked
//   op 21, any other key         the own order becomes the key, then the
//                                base's op 21 with it (the base's
//                                INSTANCE_ORDER reaches the subscribers);
//                                a browse that is a filter selection is
//                                selected again in the new order, so that
//                                a browse the extension re-issues later
//                                (after a key put, a count) keeps it.
//                                When the base refuses the key (one it
//                                does not have: its message, VIEW_BAD_KEY)
//                                the own order stays as it was, so the
//                                same key is refused again
//   op -10052 in key k           the selection's key becomes the order, as
//                                the template's filter selection sets it:
//                                the base is given op 21 with k (a base
//                                older than 50A, browsed without a key,
//                                takes the order from it)
//
// Each handler takes the view's descriptor and the request as the
// extension's entry point received them, and answers the status for the
// caller (mapped for the operation).
#ifndef QXAMF_AMF_ORDER_H
#define QXAMF_AMF_ORDER_H

#include <cstdint>

#include "host/roto.h"
#include "host/status.h"
#include "template/descriptor.h"
#include "template/instance.h"

namespace qxamf {

// The per-instance state the order needs (the view's own state object):
// the current browse when it is a filter selection, to select it again.
void* NewOrderState(tmpl::ViewInstance* v);
void DeleteOrderState(void* state);

// Op 21.
host::Status Order(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, host::RotoRequest* r,
                   int32_t size);

// Op -10052: the template's filter selection, then its key taken as the
// order.
host::Status FilterSelect(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v,
                          host::RotoRequest* r, int32_t size);

// Op 18 (after the filter rewrite): the template's browse; the current
// browse is no longer a filter selection.
host::Status PlainBrowse(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, host::RotoRequest* r,
                         int32_t size);

}  // namespace qxamf

#endif  // QXAMF_AMF_ORDER_H
