// The one filter delete (operation -10050) of every layer kind.
//
// Each layer decides what a filter delete may do and how it deletes (its
// rights check, filter, refusals and its delete body: one table call, record
// by record, the lines with their headers, the base's records with the own
// rows); what happens around the deletes is the same for all and is here:
//   1. one transaction level of the instance's link;
//   2. RECORD_DELETING (info -10050, extra as the layer passes it), whose
//      error ends the delete with nothing deleted;
//   3. the layer's body;
//   4. RECORD_DELETED, whose error undoes the whole delete;
//   5. commit when the status is no error (a failed commit answers its
//      mapped status and leaves nothing deleted), else rollback;
//   6. the browse position reset and the record neither located, locked
//      nor verified, its change marks cleared.
// An extension deletes through its base view, which fires its own
// notifications and keeps its own record: kThroughBase runs steps 1, 3 and
// 5 only.
#ifndef TEMPLATE_FILTER_DELETE_H
#define TEMPLATE_FILTER_DELETE_H

#include <cstdint>
#include <functional>

#include "host/status.h"
#include "instance.h"

namespace tmpl {

enum class FilterDeleteKind : uint8_t {
  kOwnRecords,   // the view's own records: every step
  kThroughBase,  // an extension: the transaction and the body only
};

// Runs `body` inside steps 1-6 above and answers the merged status. The
// transaction's begin failing answers its mapped status, nothing else done.
host::Status FilterDeleteRun(ViewInstance* v, FilterDeleteKind kind, intptr_t extra,
                             const std::function<host::Status()>& body);

}  // namespace tmpl

#endif  // TEMPLATE_FILTER_DELETE_H
