// What the extension layer's parts share (extension_layer.cc, extension_browse.cc,
// extension_own.cc): the layer's state of an instance, the definition and
// the base's fields looked up, and the own row of the base's current
// record read, written and deleted. Private to the extension layer: no
// file outside this folder includes it (include_walls), and inside it only
// the layer's own files do.
//
// Map: the state; lookups; the own row; the key copy.
#ifndef TEMPLATE_EXTENSION_OWN_H
#define TEMPLATE_EXTENSION_OWN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "descriptor.h"
#include "host/browse.h"
#include "host/filter.h"
#include "host/status.h"
#include "instance.h"
#include "layer_defs.h"

namespace tmpl {

// --- the state -----------------------------------------------------------------------

struct BaseField {
  std::string name;       // blank-trimmed
  int32_t id = 0;         // the base's field number
  uint16_t type[4] = {};  // type, size, decimals, 0
};

struct ExtensionState {
  CompositeSlot base{};
  char baseBuild[3] = {'4', '1', 'A'};
  uint16_t baseKeyCount = 0;
  uint16_t keySegments = 0;
  int32_t keyFields[kMaxViewKeySegments] = {};
  uint16_t keySizes[kMaxViewKeySegments] = {};
  std::vector<BaseField> fields;  // base fields in list order (position - 1)

  // The browse: the whole filter, whether every record is tested against
  // it (it names an own field), the text sent to the base, and whether the
  // base's browse must be issued again before the next fetch (a count by
  // walking moved it).
  host::Filter* filter = nullptr;
  bool evaluate = false;
  std::string baseText;
  bool ascending = true;
  bool filterSelect = false;
  int32_t selectKey = 0;
  int32_t selectFlags = 0;
  bool rebrowse = false;
  bool browsing = false;    // a browse was issued (re-issued after a key put)
  bool firstFetch = false;  // the next base fetch is the first of its browse
  int32_t order = 0;        // the base's current key (op 21 passed on)
  host::Status failed = 0;  // the browse's filter did not compile (mapped)

  // The extension's subscribers. They are kept here, not in the template's
  // list, so the template's own change notifications (which name the
  // definition's field numbers) never reach them: they hear the base
  // through one relay subscribed on it while they are there, and the own
  // fields under their IDs.
  struct Subscriber {
    host::NotifyCallback callback;
    intptr_t context;
  };
  std::vector<Subscriber> subscribers;
  bool relaying = false;

  // Base values fetched for one evaluation, by position.
  std::vector<std::vector<unsigned char>> values;
  std::vector<bool> have;

  // The key range of a filter select in key-0 order (one text segment)
  // whose filter holds own-field conditions that the own fields' starting
  // values fail: only a base record with an own row that satisfies them
  // can match, so the base is asked for the keys from the first to the
  // last such own row (ownPart, bound to the own table). The range is taken
  // at the first fetch; when the base ends, the own rows are asked again
  // and a row that came to satisfy the conditions beyond the range carries
  // the browse on past it, so no record that matches by then is missed.
  host::Filter* ownPart = nullptr;
  bool rangePending = false;  // taken at the next fetch
  bool ranged = false;        // the base's browse carries rangeText
  bool emptyRange = false;    // no own row satisfied the conditions
  std::string rangeText;
  std::vector<unsigned char> lowKey, highKey;  // the range's ends (base key values)
  std::vector<unsigned char> startOwn;         // the own image as the open initialised it
  std::vector<unsigned char> scan;             // own rows read for the range
  bool quiet = false;  // the base's filter notifications are the layer's own

  // The own rows of a browse in key-0 order, read with the base's records
  // (ReadOwnRowInOrder): the own table's handle walks its key 0 beside the
  // base, so a page of own rows is one statement rather than one per record.
  // `ahead`: the handle's walk stands after the own row last delivered, as
  // of change mark `aheadMark` of the table's file (host::tblChangeMark); `peek` holds the row it
  // delivered next when that row was not the base record's (`peekEnd`: the
  // walk ended instead). A row is taken from the walk only when its key is
  // the base record's key byte for byte; any other record is read by key
  // as before. `inOrderOff`: the walk proved not to follow the base's order
  // (a record's own row was there but not next in the walk), so the rest of
  // the browse reads by key.
  bool ahead = false;
  bool havePeek = false;
  bool peekEnd = false;
  bool inOrderOff = false;
  // The own table's handle last browsed downwards (OwnRowEnd for the far
  // end of a range): a read by key would put the walk after its row
  // downwards, so the next walk starts upwards at the record's key instead.
  bool ownDescending = false;
  host::ChangeMark aheadMark;
  std::vector<unsigned char> peek;
};

namespace ext {

// --- lookups ---------------------------------------------------------------------------

const ExtensionDef& Def(const ViewInstance* v);
ExtensionState* State(const ViewInstance* v);
// The view error `s` of operation `op` as the extension answers it.
host::Status Mapped(int32_t op, host::Status s);
// True when the base's template build is `build` ("50A") or later. Older
// bases know fewer operations, so some calls take an older form.
bool BaseAtLeast(const ExtensionState* st, const char* build);
// The text of p[0..n) without trailing blanks and zero bytes.
std::string Trimmed(const char* p, size_t n);
// The descriptor's view field for own field ID `id`, or 0.
int32_t OwnField(const ViewInstance* v, int32_t id);
// The base field of number `id`, or nullptr.
const BaseField* FindBaseField(const ExtensionState* st, int32_t id);
// The own table's image, its size and its handle (0 when not open).
unsigned char* OwnImage(ViewInstance* v);
size_t OwnSize(const ViewInstance* v);
host::TableHandle OwnTable(const ViewInstance* v);

// --- the own row -------------------------------------------------------------------------

// Clears the own fields' change marks after the own row was read.
void OwnRowRead(ViewInstance* v);
// The own table's handle is used for something else than the walk beside
// the base's browse: the walk is no longer where it was.
void ForgetOwnWalk(ViewInstance* v);
// Reads the own row of the base's current record (key copied first).
// A base record without its own row (added behind the extension's back,
// through the base view or an import) reads as the own fields' starting
// values with status 0; its next update writes the row (WriteOwnRow). Any
// other failure is reported; a mapped status.
host::Status ReadOwnRow(ViewInstance* v, bool lock);
// ReadOwnRow for the records of a browse in the base's key-0 order,
// ascending, from the own table's walk beside the base where it can.
host::Status ReadOwnRowInOrder(ViewInstance* v);
// Writes the own image as the row of its key: rewritten when it exists,
// inserted when the base record has none yet. Reported; mapped.
host::Status WriteOwnRow(ViewInstance* v);
// Deletes the own row of the image's key; a missing row is no error.
host::Status DeleteOwnRow(ViewInstance* v);
// The own record's starting values (the key kept from the base).
host::Status InitOwn(ViewInstance* v, int32_t flags);

// --- the key copy ------------------------------------------------------------------------

// Copies the base's current key-0 values into the own table's key field,
// one after another, each with its size in the base; the rest of the field
// is blanked. 0, or the base's status of the first failing get.
host::Status CopyBaseKey(ViewInstance* v);

}  // namespace ext
}  // namespace tmpl

#endif  // TEMPLATE_EXTENSION_OWN_H
