// Revision lists: pass-through lists over tables and lists of pending
// changes over lists (see host/revlist.h).
//
// Map: key values and their order | list records | reads and walks (a
// merge of the base and the pending changes) | changes | new line keys |
// commit | public calls.
#include "host/revlist.h"

#include <cstring>
#include <map>
#include <memory>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/record.h"
#include "host/text.h"
#include "table_internal.h"

namespace host {

namespace {

using Key = std::vector<db::SqlValue>;

// SQLite's order of two values: NULL < numbers < text < blob; text and
// blobs by bytes (BINARY collation), then length.
int compareSql(const db::SqlValue& a, const db::SqlValue& b) {
  auto cls = [](int k) {
    return k == SQLITE_NULL                             ? 0
           : (k == SQLITE_INTEGER || k == SQLITE_FLOAT) ? 1
           : k == SQLITE_TEXT                           ? 2
                                                        : 3;
  };
  int ca = cls(a.kind), cb = cls(b.kind);
  if (ca != cb) return ca < cb ? -1 : 1;
  // Two NULLs compare equal, and the two values of any other pair of classes are already ordered
  // by class rank alone.
  if (ca == 0) return 0;
  if (ca == 1) {
    // Two integers compare exactly; any pair with a float goes through double, so the integer 3
    // and the float 3.0 compare equal.
    if (a.kind == SQLITE_INTEGER && b.kind == SQLITE_INTEGER) return a.i < b.i ? -1 : a.i > b.i;
    double x = a.kind == SQLITE_INTEGER ? static_cast<double>(a.i) : a.d;
    double y = b.kind == SQLITE_INTEGER ? static_cast<double>(b.i) : b.d;
    return x < y ? -1 : x > y;
  }
  // Text and blobs compare their common prefix with memcmp, then the length decides: "ab" against
  // "abc" has equal first two bytes, so the shorter one sorts first and the result is -1.
  size_t n = a.s.size() < b.s.size() ? a.s.size() : b.s.size();
  int c = memcmp(a.s.data(), b.s.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return a.s.size() < b.s.size() ? -1 : a.s.size() > b.s.size();
}

// Compares value by value, stopping at the shorter key or after n values, so a key that is a
// prefix of the other compares equal; with n = 1, {5,"x"} and {5,"y"} compare equal, which is how
// walks hold leading order values fixed.
int compareKey(const Key& a, const Key& b, size_t n = SIZE_MAX) {
  for (size_t i = 0; i < a.size() && i < b.size() && i < n; ++i)
    if (int c = compareSql(a[i], b[i])) return c;
  return 0;
}

// Orders the pending map by every key value, in the same order as compareSql.
struct KeyLess {
  bool operator()(const Key& a, const Key& b) const { return compareKey(a, b) < 0; }
};

// One pending change: kind is kRevInsert, kRevUpdate or kRevDelete, and image is the full record;
// for a delete it is the image of the record being hidden.
struct Change {
  uint16_t kind = 0;
  std::string image;
};

// A list reads either straight through its own table handle (base 0) or through another list,
// holding its own inserts, updates and deletes in pending until they are committed down.
struct List {
  RevListId id = 0;
  LinkId link = 0;
  RevListId base = 0;   // 0: a list over a table
  TableHandle own = 0;  // the table list's own handle
  db::Layout layout;
  uint16_t key = 0;
  uint16_t readKey = 0;         // key used for reads by the order values
  std::vector<uint16_t> order;  // order columns
  // Gap added to the last line key when rvlNewLineKey finds no following record.
  int32_t step = 1000;
  // Number of leading order values that rvlNext holds fixed while walking.
  int prefix = 0;
  int mode = 0;
  std::map<Key, Change, KeyLess> pending;
  // Walk state: pos is the key last returned or set by rvlPosition, inclusive says whether a
  // record at pos itself may be returned, and dir is 1 or -1.
  bool positioned = false;
  Key pos;
  bool inclusive = true;
  int dir = 1;
  // Status of the latest call and the detail of the latest failure, both set through setError.
  Status last = 0;
  RevListError err{};
};

// Owns every list; lists over lists name their base by id rather than by pointer, so a freed base
// shows up as a failed lookup.
std::map<RevListId, std::unique_ptr<List>> g_lists;
RevListId g_nextList = 1;

// A zero status only clears last; err keeps the detail of the previous failure.
void setError(List* l, Status st, uint16_t op, const std::string& text) {
  l->last = st;
  if (st == 0) return;
  l->err = RevListError{};
  l->err.size = sizeof(RevListError);
  l->err.status = st;
  l->err.operation = static_cast<int16_t>(op);
  textCopyKeepingEnds(l->err.text, text, sizeof l->err.text);
}

List* findList(RevListId id) {
  auto it = g_lists.find(id);
  return it == g_lists.end() ? nullptr : it->second.get();
}

// The base list of an overlay, or nullptr (also for a table list).
List* baseOf(List* l) { return l->base ? findList(l->base) : nullptr; }

// A table list is always usable; a list over a list only while its direct base id is still
// registered.
bool usable(List* l) { return l->base == 0 || baseOf(l) != nullptr; }

// A record's key is the values of its order columns, taken from the image.
Status keyOf(const List* l, const void* image, Key* out) {
  return db::imageValues(l->layout, l->order, image, out);
}

// A record image of recordLength bytes with every field set to its empty value.
std::string blankImage(const db::Layout& lay) {
  std::string s(lay.recordLength, '\0');
  for (const FieldEntry& f : lay.fields) db::emptyField(f, s.data() + f.offset);
  return s;
}

// An image with the order fields set from `k`.
Status keyImage(const List* l, const Key& k, std::string* img) {
  *img = blankImage(l->layout);
  // Order fields past the end of k keep their empty values.
  for (size_t i = 0; i < l->order.size() && i < k.size(); ++i) {
    const FieldEntry& f = l->layout.fields[l->order[i]];
    if (Status st = db::valueToField(f, k[i], img->data() + f.offset)) return st;
  }
  return 0;
}

// ---- reads and walks -----------------------------------------------------

Status getRecord(List* l, const Key& k, std::string* image) {
  // Over a list, a pending change wins: a pending delete hides the record even if the base has it;
  // otherwise the lookup recurses down the chain of bases to a table list.
  if (l->base) {
    auto it = l->pending.find(k);
    if (it != l->pending.end()) {
      if (it->second.kind == kRevDelete) return DB_NOT_FOUND;
      *image = it->second.image;
      return 0;
    }
    List* b = baseOf(l);
    if (b == nullptr) return HOST_BAD_HANDLE;
    return getRecord(b, k, image);
  }
  // A table list builds a search image from the key and reads it by readKey; image is replaced
  // only on success.
  std::string img;
  if (Status st = keyImage(l, k, &img)) return st;
  Status st = tblRead(l->link, l->own, l->readKey, img.data(), img.size());
  if (st == 0) *image = std::move(img);
  return st;
}

// The first record after `pos` (at it when `inclusive`) in direction `dir`
// whose first `pinned` order values equal pos's. 0 or DB_END_OF_TABLE.
Status firstAfter(List* l, const Key& pos, bool inclusive, int dir, size_t pinned,
                  std::string* image, Key* key) {
  if (l->base == 0) {
    std::string img;
    if (Status st = keyImage(l, pos, &img)) return st;
    // Browses from the key image by the list's key, holding the first `pinned` segments fixed.
    uint16_t opts = kBrowseFromRecord | (dir < 0 ? kBrowseDescending : 0);
    Status st = tblBrowse(l->link, l->own, l->key, img.data(), img.size(), static_cast<int>(pinned),
                          opts, nullptr);
    Key k;
    while (st == 0) {
      if ((st = keyOf(l, img.data(), &k)) != 0) return st;
      // Browsing from pos can land on pos itself; when not inclusive, fetch onward until the key
      // differs.
      if (inclusive || compareKey(k, pos) != 0) break;
      st = tblFetch(l->link, l->own, img.data(), img.size());
    }
    if (st != 0) return st;
    *image = std::move(img);
    *key = std::move(k);
    return 0;
  }
  List* b = baseOf(l);
  if (b == nullptr) return HOST_BAD_HANDLE;
  // Over a list, merges the base's next record with the nearest pending change; the loop repeats
  // only when the change chosen is a pending delete.
  Key cur = pos;
  bool inc = inclusive;
  for (;;) {
    std::string bImg;
    Key bKey;
    Status bs = firstAfter(b, cur, inc, dir, pinned, &bImg, &bKey);
    if (bs != 0 && bs != DB_END_OF_TABLE) return bs;
    // The pending change nearest to cur in the direction.
    auto it = l->pending.end();
    // Ascending takes the first pending key at or after cur (strictly after when not inclusive);
    // descending takes the element before the upper or lower bound, and none if that bound is
    // begin().
    if (dir > 0) {
      it = inc ? l->pending.lower_bound(cur) : l->pending.upper_bound(cur);
    } else {
      auto ub = inc ? l->pending.upper_bound(cur) : l->pending.lower_bound(cur);
      if (ub != l->pending.begin()) it = std::prev(ub);
    }
    // The pending change counts only if its first `pinned` values match pos; pos is used instead
    // of cur because cur moves past deletes.
    bool haveO = it != l->pending.end() && compareKey(it->first, pos, pinned) == 0;
    bool haveB = bs == 0;
    if (!haveO && !haveB) return DB_END_OF_TABLE;
    // On equal keys the pending change wins, so it overrides the base record: base next key 7 and
    // a pending delete at 7 gives cur = 7, not inclusive, and the next pass returns the base
    // record after 7.
    bool takeO =
        haveO &&
        (!haveB || (dir > 0 ? compareKey(it->first, bKey) <= 0 : compareKey(it->first, bKey) >= 0));
    if (!takeO) {
      *image = std::move(bImg);
      *key = std::move(bKey);
      return 0;
    }
    if (it->second.kind != kRevDelete) {
      *image = it->second.image;
      *key = it->first;
      return 0;
    }
    cur = it->first;  // a pending delete hides the base record: go past it
    inc = false;
  }
}

// ---- changes -------------------------------------------------------------

Status applyInsert(List* l, const std::string& image) {
  Key k;
  if (Status st = keyOf(l, image.data(), &k)) return st;
  // A table list writes the record straight to its table.
  if (l->base == 0) {
    std::string img = image;
    return tblInsert(l->link, l->own, img.data(), img.size());
  }
  std::string have;
  Status st = getRecord(l, k, &have);
  // An insert fails with DB_KEY_EXISTS when the key is visible through the pending changes and the
  // bases; any other status except DB_NOT_FOUND passes up.
  if (st == 0) return DB_KEY_EXISTS;
  if (st != DB_NOT_FOUND) return st;
  auto it = l->pending.find(k);
  if (it != l->pending.end()) it->second = Change{kRevUpdate, image};  // was a pending delete
  else l->pending[k] = Change{kRevInsert, image};
  return 0;
}

Status applyUpdate(List* l, const std::string& image) {
  Key k;
  if (Status st = keyOf(l, image.data(), &k)) return st;
  // On a table list, the table call with readKey comes first, then the update.
  if (l->base == 0) {
    std::string img = image;
    if (Status st = tblRelease(l->link, l->own, l->readKey, img.data(), img.size())) return st;
    return tblUpdate(l->link, l->own, img.data(), img.size());
  }
  std::string have;
  // The key comes from the image itself, so an update replaces the visible record with the same
  // order values and fails if none is visible.
  if (Status st = getRecord(l, k, &have)) return st;
  auto it = l->pending.find(k);
  if (it != l->pending.end()) it->second.image = image;  // insert stays insert, update stays update
  else l->pending[k] = Change{kRevUpdate, image};
  return 0;
}

Status applyDelete(List* l, const std::string& image) {
  Key k;
  if (Status st = keyOf(l, image.data(), &k)) return st;
  if (l->base == 0) {
    std::string img = image;
    if (Status st = tblRelease(l->link, l->own, l->readKey, img.data(), img.size())) return st;
    return tblDelete(l->link, l->own);
  }
  std::string have;
  // The visible image is kept with the delete, so a commit can hand the base a full record.
  if (Status st = getRecord(l, k, &have)) return st;
  auto it = l->pending.find(k);
  // Deleting a pending insert cancels it outright, leaving nothing to commit; a pending update
  // turns into a delete.
  if (it != l->pending.end() && it->second.kind == kRevInsert) l->pending.erase(it);
  else l->pending[k] = Change{kRevDelete, have};
  return 0;
}

// Common entry checks: list usable, record size right.
List* enter(RevListId id, size_t size, bool needSize, Status* st) {
  // On failure *st is set and nullptr returned; when the base was freed, the error is still
  // recorded on this list.
  List* l = findList(id);
  if (l == nullptr || !usable(l)) {
    *st = HOST_BAD_HANDLE;
    if (l) setError(l, *st, 0, "the base list was freed");
    return nullptr;
  }
  // needSize false skips the size check for calls that take no record.
  if (needSize && size != l->layout.recordLength) {
    *st = DB_BAD_RECORD;
    setError(l, *st, 0, "record of the wrong size");
    return nullptr;
  }
  *st = 0;
  return l;
}

// Ids come from a counter that wraps past 0 back to 1 and skips ids still in use; after the
// bounded number of tries it returns 0 and the list is destroyed with l.
RevListId addList(std::unique_ptr<List> l) {
  for (int tries = 0; tries < 1000000; ++tries) {
    RevListId id = g_nextList++;
    if (g_nextList == 0) g_nextList = 1;
    if (id != 0 && !g_lists.count(id)) {
      l->id = id;
      g_lists[id] = std::move(l);
      return id;
    }
  }
  return 0;
}

// Fills a caller-supplied error block; a null err is ignored.
void fail(RevListError* err, Status st, const char* text) {
  if (err == nullptr) return;
  *err = RevListError{};
  err->size = sizeof(RevListError);
  err->status = st;
  textCopyKeepingEnds(err->text, text, sizeof err->text);
}

}  // namespace

namespace db {

// Removes every list on the link; the unique_ptrs free them.
void revlistsCloseForLink(LinkId id) {
  for (auto it = g_lists.begin(); it != g_lists.end();) {
    if (it->second->link == id) it = g_lists.erase(it);
    else ++it;
  }
}

}  // namespace db

// ---- public calls --------------------------------------------------------

RevListId rvlCreateOverTable(LinkId link, TableHandle h, uint16_t key, int32_t step,
                             RevListError* err) {
  db::Table* t = db::tableFind(link, h);
  if (t == nullptr) {
    fail(err, HOST_BAD_HANDLE, "unknown table handle");
    return 0;
  }
  // The key number must exist in the table's layout and step must be positive.
  if (key >= t->layout.keys.size() || step <= 0) {
    fail(err, HOST_BAD_ARGUMENT, "bad key number or step");
    return 0;
  }
  auto l = std::make_unique<List>();
  l->link = link;
  l->layout = t->layout;
  l->key = key;
  // Exact reads, updates and deletes go through key 0 when the chosen key is nonzero and allows
  // duplicates; otherwise through the chosen key.
  l->readKey = (key != 0 && (t->layout.keys[key].flags & kKeyDuplicates)) ? 0 : key;
  l->order = t->layout.orderColumns(key);
  l->step = step;
  TableSpec spec{};
  // The spec name is filled with spaces, then takes at most the first 8 bytes of the layout name.
  memset(spec.name, ' ', sizeof spec.name);
  memcpy(spec.name, l->layout.name.data(), l->layout.name.size() < 8 ? l->layout.name.size() : 8);
  spec.recordLength = l->layout.recordLength;
  spec.fieldCount = static_cast<uint16_t>(l->layout.fields.size());
  spec.keyCount = static_cast<uint16_t>(l->layout.keys.size());
  spec.kind = kTableStored;
  spec.key0Segments = static_cast<uint16_t>(l->layout.keys[0].segments.size());
  Status st = tblOpen(link, &spec, 0, &l->own);
  if (st != 0) {
    fail(err, st, "cannot open the list's table");
    return 0;
  }
  TableHandle own = l->own;
  RevListId id = addList(std::move(l));
  // When no id is free, the table handle just opened is closed and 0 returned.
  if (id == 0) {
    tblClose(link, own);
    fail(err, HOST_BAD_ARGUMENT, "too many lists");
  }
  return id;
}

// A list over a list shares the base's link, layout, key, step and current prefix, and has no
// table handle of its own.
RevListId rvlCreateOverList(RevListId base, RevListError* err) {
  List* b = findList(base);
  if (b == nullptr || !usable(b)) {
    fail(err, HOST_BAD_HANDLE, "unknown base list");
    return 0;
  }
  auto l = std::make_unique<List>();
  l->link = b->link;
  l->base = base;
  l->layout = b->layout;
  l->key = b->key;
  l->readKey = b->readKey;
  l->order = b->order;
  l->step = b->step;
  l->prefix = b->prefix;
  RevListId id = addList(std::move(l));
  if (id == 0) fail(err, HOST_BAD_ARGUMENT, "too many lists");
  return id;
}

// Freeing a base leaves its overlays registered, but enter rejects them from then on.
void rvlFree(RevListId id) {
  auto it = g_lists.find(id);
  if (it == g_lists.end()) return;
  if (it->second->own) tblClose(it->second->link, it->second->own);
  g_lists.erase(it);
}

Status rvlSetPrefix(RevListId id, int segments) {
  Status st;
  List* l = enter(id, 0, false, &st);
  if (!l) return st;
  // The prefix may run from 0 up to the number of order columns; 0 leaves walks unrestricted.
  if (segments < 0 || static_cast<size_t>(segments) > l->order.size()) {
    setError(l, HOST_BAD_ARGUMENT, 0, "prefix longer than the key");
    return HOST_BAD_ARGUMENT;
  }
  l->prefix = segments;
  l->last = 0;
  return 0;
}

// Returns the previous mode, or -1 for an unknown id, and stores the new mode as 0 or 1.
int rvlSetMode(RevListId id, int mode) {
  List* l = findList(id);
  if (l == nullptr) return -1;
  int prev = l->mode;
  l->mode = mode ? 1 : 0;
  return prev;
}

Status rvlRead(RevListId id, void* rec, size_t size) {
  Status st;
  List* l = enter(id, size, true, &st);
  // A null rec on a valid list returns HOST_BAD_ARGUMENT without recording it.
  if (!l || rec == nullptr) return l ? HOST_BAD_ARGUMENT : st;
  Key k;
  std::string img;
  st = keyOf(l, rec, &k);
  if (st == 0) st = getRecord(l, k, &img);
  // On success the whole visible record is copied over the caller's image.
  if (st == 0) memcpy(rec, img.data(), size);
  setError(l, st, 0, "read");
  return st;
}

// Like rvlRead, but the caller's image is left untouched: 0 means a record with this key is
// visible.
Status rvlExists(RevListId id, const void* rec, size_t size) {
  Status st;
  List* l = enter(id, size, true, &st);
  if (!l || rec == nullptr) return l ? HOST_BAD_ARGUMENT : st;
  Key k;
  std::string img;
  st = keyOf(l, rec, &k);
  if (st == 0) st = getRecord(l, k, &img);
  setError(l, st, 0, "exists");
  return st;
}

Status rvlPosition(RevListId id, const void* key, size_t size, int direction) {
  Status st;
  List* l = enter(id, size, true, &st);
  if (!l) return st;
  if (key == nullptr || (direction != 1 && direction != -1)) {
    setError(l, HOST_BAD_ARGUMENT, 0, "bad position");
    return HOST_BAD_ARGUMENT;
  }
  // Only the key values of the given image are kept, and the next rvlNext may return a record at
  // that key itself.
  st = keyOf(l, key, &l->pos);
  l->positioned = st == 0;
  l->inclusive = true;
  l->dir = direction;
  setError(l, st, 0, "position");
  return st;
}

// Each call returns the first record past pos in dir, then moves pos onto it and turns inclusive
// off, so repeated calls walk on; with prefix 1 and pos {5,0}, the walk ends with DB_END_OF_TABLE
// once the first value leaves 5.
Status rvlNext(RevListId id, void* rec, size_t size) {
  Status st;
  List* l = enter(id, size, true, &st);
  if (!l || rec == nullptr) return l ? HOST_BAD_ARGUMENT : st;
  if (!l->positioned) {
    setError(l, DB_NO_CURRENT, 0, "next without a position");
    return DB_NO_CURRENT;
  }
  std::string img;
  Key k;
  st = firstAfter(l, l->pos, l->inclusive, l->dir, static_cast<size_t>(l->prefix), &img, &k);
  if (st == 0) {
    memcpy(rec, img.data(), size);
    l->pos = std::move(k);
    l->inclusive = false;
  }
  setError(l, st, 0, "next");
  return st;
}

namespace {

// The entry of a change call: the list and record checked, the change
// applied, its status kept as the list's last error.
Status changeCall(RevListId id, const void* rec, size_t size, uint16_t kind,
                  Status (*apply)(List*, const std::string&), const char* what) {
  Status st;
  List* l = enter(id, size, true, &st);
  if (!l || rec == nullptr) return l ? HOST_BAD_ARGUMENT : st;
  // The change works on a copy of the caller's record; kind is recorded as the operation of any
  // error.
  st = apply(l, std::string(static_cast<const char*>(rec), size));
  setError(l, st, kind, what);
  return st;
}

}  // namespace

Status rvlInsert(RevListId id, const void* rec, size_t size) {
  return changeCall(id, rec, size, kRevInsert, applyInsert, "insert");
}

Status rvlUpdate(RevListId id, const void* rec, size_t size) {
  return changeCall(id, rec, size, kRevUpdate, applyUpdate, "update");
}

Status rvlDelete(RevListId id, const void* rec, size_t size) {
  return changeCall(id, rec, size, kRevDelete, applyDelete, "delete");
}

Status rvlNewLineKey(RevListId id, void* rec, size_t size) {
  Status st;
  List* l = enter(id, size, true, &st);
  if (!l || rec == nullptr) return l ? HOST_BAD_ARGUMENT : st;
  // The last segment of the list's key is the line key; it must be a decimal, date, time or
  // integer field.
  const std::vector<uint16_t>& segs = l->layout.keys[l->key].segments;
  const FieldEntry& f = l->layout.fields[segs.back()];
  uint8_t* p = static_cast<uint8_t*>(rec) + f.offset;
  bool packed = f.type == kTypeDecimal || f.type == kTypeDate || f.type == kTypeTime;
  bool integer = f.type == kTypeInt16 || f.type == kTypeInt32 || f.type == kTypeInt64;
  if (!packed && !integer) {
    setError(l, HOST_BAD_ARGUMENT, 0, "line key is not a number");
    return HOST_BAD_ARGUMENT;
  }
  int64_t anchor = 0;
  if (packed) {
    // anchor is the line key of rec as an integer.
    if ((st = decToInt64(p, f.wLength, f.decimals, &anchor)) != 0) {
      setError(l, st, 0, "line key");
      return st;
    }
  } else {
    anchor = db::loadInt(p, f.wLength);
  }
  // The next record with the same leading segments.
  Key pos;
  if ((st = keyOf(l, rec, &pos)) != 0) return st;
  // Positions past every record whose line key equals the anchor.
  std::string img;
  Key next;
  // All segments but the line key are held fixed, so the search stays among records with rec's
  // leading values.
  size_t lead = segs.size() - 1;
  Status ns = firstAfter(l, pos, false, 1, lead, &img, &next);
  if (ns != 0 && ns != DB_END_OF_TABLE) {
    setError(l, ns, 0, "new line key");
    return ns;
  }
  // The field's range: a packed field allows up to 18 integer digits, so 5 integer digits gives
  // -99999..99999; a 2-byte integer gives -32768..32767.
  int64_t lo, hi;
  if (packed) {
    __int128 lim = 1;
    for (int i = 0; i < decDigits(f.wLength) - f.decimals && i < 18; ++i) lim *= 10;
    hi = static_cast<int64_t>(lim - 1);
    lo = -hi;
  } else {
    int bytes = f.wLength > 8 ? 8 : f.wLength;
    hi = bytes >= 8 ? INT64_MAX : (int64_t{1} << (bytes * 8 - 1)) - 1;
    lo = -hi - 1;
  }
  __int128 value;
  if (ns == 0) {
    int64_t succ;
    const uint8_t* q = reinterpret_cast<const uint8_t*>(img.data()) + f.offset;
    if (packed) decToInt64(q, f.wLength, f.decimals, &succ);
    else succ = db::loadInt(q, f.wLength);
    // A value strictly between needs a gap of at least 2: anchor 10 and next 11 leaves no room,
    // anchor 10 and next 20 gives 15.
    if (static_cast<__int128>(succ) - anchor < 2) {
      setError(l, DB_NOT_FOUND, 0, "no room for a new line");
      return DB_NOT_FOUND;
    }
    value = anchor + (static_cast<__int128>(succ) - anchor) / 2;
  } else {
    // With no following record, the new key is anchor plus step, so 10 with step 1000 gives 1010.
    value = static_cast<__int128>(anchor) + l->step;
  }
  // The value is held in __int128, so anchor plus step cannot wrap before this check.
  if (value > hi || value < lo) {
    setError(l, DB_NOT_FOUND, 0, "line key would overflow");
    return DB_NOT_FOUND;
  }
  // Only the line key field of rec is rewritten; nothing is inserted.
  if (packed) st = decFromInt64(p, f.wLength, f.decimals, static_cast<int64_t>(value));
  else db::storeInt(p, f.wLength > 8 ? 8 : f.wLength, static_cast<int64_t>(value));
  setError(l, st, 0, "new line key");
  return st;
}

// Number of pending changes, or 0 for an unknown id.
int32_t rvlPending(RevListId id) {
  List* l = findList(id);
  return l ? static_cast<int32_t>(l->pending.size()) : 0;
}

// Commits the lowest pending key into the base through the base's own change rules, returning 1
// with kind, work and before filled, 0 once nothing is pending, or 2 on failure; callers repeat
// until 0.
int rvlCommitNext(RevListId inner, void* work, void* before, size_t size, uint16_t* kind,
                  RevListError* err) {
  Status st;
  List* l = enter(inner, size, true, &st);
  if (l == nullptr || l->base == 0) {
    fail(err, l ? HOST_BAD_ARGUMENT : st, l ? "not a list of pending changes" : "unknown list");
    return 2;
  }
  if (l->pending.empty()) {
    l->last = 0;
    return 0;
  }
  List* b = baseOf(l);
  auto it = l->pending.begin();
  std::string prior;
  bool hadPrior = getRecord(b, it->first, &prior) == 0;
  const Change& c = it->second;
  switch (c.kind) {
    case kRevInsert: st = applyInsert(b, c.image); break;
    case kRevUpdate: st = applyUpdate(b, c.image); break;
    default: st = applyDelete(b, c.image); break;
  }
  // A refused change stays pending, so a later call tries it again.
  if (st != 0) {
    setError(l, st, c.kind, "the base refused a change");
    if (err) *err = l->err;
    return 2;
  }
  if (kind) *kind = c.kind;
  if (work) memcpy(work, c.image.data(), size);
  // before is written only when the base had a record at that key before the change.
  if (before && hadPrior) memcpy(before, prior.data(), size);
  l->pending.erase(it);
  l->last = 0;
  return 1;
}

// Status of the list's latest call, or HOST_BAD_HANDLE for an unknown id.
Status rvlStatus(RevListId id) {
  List* l = findList(id);
  return l ? l->last : HOST_BAD_HANDLE;
}

// Copies the latest failure's detail, with size set to this block's size.
Status rvlError(RevListId id, RevListError* err) {
  List* l = findList(id);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (err == nullptr) return HOST_BAD_ARGUMENT;
  *err = l->err;
  err->size = sizeof(RevListError);
  return 0;
}

}  // namespace host
