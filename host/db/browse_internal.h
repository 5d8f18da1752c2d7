// What the browse files share, private to the database layer:
//   keyset_browse.cc   the keyset walk (page queries, pages, the next record)
//                      and the browse, fetch, block and change-mark calls;
//   browse_start.cc    the checks of a filter and of a start, and the set-up
//                      of a browse (its order, filter, pinned values, start
//                      position and leads), browseReset and browseAfter;
//   filter_count_delete.cc  count and delete under a filter, and the
//                      compile and bind calls.
// Every call here takes the link and the open table it works on
// (LinkTable, found by db::findLinkTable) and records its failures as the
// link's last error where it says so.
#ifndef HOST_DB_BROWSE_INTERNAL_H
#define HOST_DB_BROWSE_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "host/filter.h"
#include "host/status.h"
#include "table_internal.h"

namespace host::db {

// A record image of a table, read by filterEvaluate through imageField.
struct ImageFields {
  const Layout* lay;
  const uint8_t* image;
};

// The FilterGetFn over an ImageFields (`ctx`): the bytes of field `id`
// (field index + 1) in the image, nullptr for an id outside the layout.
inline const void* imageField(void* ctx, int32_t id) {
  const ImageFields* c = static_cast<const ImageFields*>(ctx);
  if (id < 1 || static_cast<size_t>(id) > c->lay->fields.size()) return nullptr;
  return c->image + c->lay->fields[id - 1].offset;
}

// --- browse_start.cc ----------------------------------------------------------

// 0 when the compiled filter `f` may be used on the table (empty, or every
// condition names a field of the table as that field is); else
// HOST_BAD_ARGUMENT, the link's last error "filter was not compiled for
// table T".
Status checkCompiledFilter(LinkTable& c, const Filter* f);

// Compiles the filter text of a count, delete or browse for the table into
// *out (nullptr or "" leaves *out empty: no filter). 0, or a FILTER_*
// status with the link's last error naming it (compileTableFilter).
Status compileFilterText(LinkTable& c, const char* filter, FilterHolder* out);

// The checks of a browse's start made before its filter is looked at: key
// `key` exists, 0 <= prefix <= its segment count (else HOST_BAD_ARGUMENT,
// no error recorded), and with a record `rec` its `size` fits the handle
// (checkSize: DB_BAD_RECORD, recorded). 0 when all hold.
Status checkBrowseStart(LinkTable& c, uint16_t key, const void* rec, size_t size, int prefix);

// Sets up the handle's browse in key `key` under the compiled filter `f`
// (nullptr or empty for none) with `options` (kBrowse*): its order, the
// filter's WHERE text and parameters (pushed down unless
// kBrowseNoPushDown), the first `prefix` order values of `rec` pinned, the
// start at rec's key with kBrowseFromRecord, and the leading order columns
// every row shares. The browse keeps `f` when it has to evaluate it on
// records: taken from *own when the caller hands it over (own->get() ==
// f), else a copy. `rec` may be nullptr when nothing is pinned or started
// from the record. No record is read: the page queries are prepared by the
// first fetch.
// 0 (the browse active); the statuses of checkBrowseStart; HOST_BAD_ARGUMENT
// when a pinned or starting record is missing; a constant or key value with
// no stored form ("filter constant cannot be stored", "key value cannot be
// stored"); VIEW_NO_FILTER_MEMORY. On failure the handle has no browse.
Status browseStart(LinkTable& c, uint16_t key, const void* rec, size_t size, int prefix,
                   uint16_t options, const Filter* f, FilterHolder* own);

}  // namespace host::db

#endif  // HOST_DB_BROWSE_INTERNAL_H
