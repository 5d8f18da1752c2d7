// Looking a line up among the lines a detail instance sees.
//
// A detail view's own code sometimes needs another line of the same
// header by a key other than the current order (a line that names another
// line by its ID, say). The stored table alone is not enough while the
// user edits: lines inserted into the line cache and not yet posted are
// part of what the user sees, and lines deleted pending are not.
// DetailFindLine walks the instance's line cache (detail_layer.h) through
// a list of its own laid over it, so the instance's browse position and
// its pending changes are left exactly as they were.
#ifndef TEMPLATE_DETAIL_LOOKUP_H
#define TEMPLATE_DETAIL_LOOKUP_H

#include <cstdint>
#include <vector>

#include "host/revlist.h"
#include "host/status.h"
#include "instance.h"

namespace tmpl {

// The list the detail instance `v` reads its lines through: the pending
// lines over the table with the line cache, the table's own list without
// it; 0 when `v` is not an open detail instance with a stored table.
// Defined by the detail layer (detail_layer.cc); the list stays owned by
// the instance and must not be freed, written or positioned by the caller.
host::RevListId DetailLineList(const ViewInstance* v);

// Finds the line whose fields of key `key` hold the same bytes as in
// `probe`, among the lines `v` sees: the stored lines through its pending
// inserts, updates and deletes. Within the current order's header prefix
// only (the lines of probe's header when the order begins with the header
// key, else every line).
//   v        an open detail instance; not changed (record, position,
//            pending lines all stay).
//   key      index of one of the view's keys (0 .. keyCount - 1); its
//            fields must lie in the first stored table.
//   probe    a record image of the first stored table (imageLength[0]
//            bytes) holding the values to look for, and the header key.
//   exclude  nullptr, or an image whose key 0 fields name one line to pass
//            over (the caller's own line, whose stored values are stale
//            while it edits them).
//   out      nullptr, or imageLength[0] bytes that receive the line found.
//   found    set to true when a line was found, else false.
// Answers 0 (found or not), HOST_BAD_ARGUMENT for a bad key or null
// probe/found, HOST_BAD_HANDLE when `v` has no line list, or the list's
// failing status (nothing is posted, the caller reports; except a line
// that cannot be read because a stored value does not fit its field,
// which names itself: messages.h PostUnfitValue). *out is written only
// when a line was found.
host::Status DetailFindLine(ViewInstance* v, int32_t key, const unsigned char* probe,
                            const unsigned char* exclude, unsigned char* out, bool* found);

// Every line `v` sees among the lines of probe's header (the stored lines
// through its pending inserts, updates and deletes), each once, as
// imageLength[0] bytes into *out (emptied first), in no set order.
//   v, probe, exclude  as for DetailFindLine; key 0's fields must lie in
//            the first stored table.
// Answers 0, HOST_BAD_ARGUMENT, HOST_BAD_HANDLE when `v` has no line list,
// or the list's failing status (nothing is posted; *out may hold part of
// the lines).
host::Status DetailLines(ViewInstance* v, const unsigned char* probe, const unsigned char* exclude,
                         std::vector<std::vector<unsigned char>>* out);

}  // namespace tmpl

#endif  // TEMPLATE_DETAIL_LOOKUP_H
