// The start of a browse: the checks of a compiled filter and of a start,
// and the set-up of the handle's browse (browse_internal.h), which the
// first fetch then walks (keyset_browse.cc).
//
// Map: filters for the table | the set-up in steps | browseReset and
// browseAfter.
#include <algorithm>

#include "browse_internal.h"
#include "filter_sql.h"
#include "filter_tree.h"
#include "host/browse.h"

namespace host::db {

namespace {

// True when every condition of `n` names a field of the table as that
// field is (the filter was compiled for this table).
bool fitsTable(const Layout& lay, const FilterNode& n) {
  if (n.kind == FilterNode::Cmp || n.kind == FilterNode::Like) {
    const FilterField& ff = n.field;
    if (ff.id < 1 || static_cast<size_t>(ff.id) > lay.fields.size() || !ff.stored) return false;
    const FieldEntry& e = lay.fields[ff.id - 1];
    if (ff.type != e.type || ff.size != e.wLength || ff.decimals != e.decimals) return false;
    if (n.kind == FilterNode::Cmp) return n.value.size() == ff.size;
    return ff.type == kTypeText;
  }
  for (const auto& k : n.kids)
    if (!fitsTable(lay, *k)) return false;
  return true;
}

// The WHERE text and parameters of the browse's filter `f` (pushed down),
// its parameters numbered after the `prefix` pinned values; "1" when it is
// not pushed down or there is none. 0, or the failure of a constant that
// cannot be stored (the browse reset, the link's error set).
Status pushFilterDown(LinkTable& c, const Filter* f, int prefix) {
  const Layout& lay = c.t->layout;
  Browse& b = c.t->browse;
  if (!b.pushDown || f == nullptr) {
    b.whereFilter.assign(1, '1');  // (not = "1": GCC 12 -O3 false -Wrestrict)
    return 0;
  }
  std::vector<SqlValue> params;
  // Filter parameters are numbered after the pinned values.
  params.resize(static_cast<size_t>(prefix));
  Status st = filterToSql(
      f, [&](int32_t id) { return lay.sqlColumn(static_cast<size_t>(id - 1)); }, &b.whereFilter,
      &params, &b.complete, prefix > 0 ? kPinnedHeld : 0);
  if (st != 0) {
    browseReset(c.t);
    linkSetError(c.l, st, "filter constant cannot be stored");
    return st;
  }
  b.filterParams.assign(params.begin() + prefix, params.end());
  return 0;
}

// Keeps `f` in the browse when its records must be tested against it (no
// push-down, or a WHERE text that only narrows the rows): from *own when
// the caller hands it over, else a copy. 0, or VIEW_NO_FILTER_MEMORY (the
// browse reset, the link's error set).
Status keepFilter(LinkTable& c, const Filter* f, FilterHolder* own) {
  Browse& b = c.t->browse;
  if (f == nullptr || (b.pushDown && b.complete)) return 0;
  b.filter = own != nullptr && own->get() == f ? own->release() : filterCopy(f);
  if (b.filter != nullptr) return 0;
  browseReset(c.t);
  linkSetError(c.l, VIEW_NO_FILTER_MEMORY, "no memory for the browse filter");
  return VIEW_NO_FILTER_MEMORY;
}

// Pins the first `prefix` order values of `rec` and, with
// kBrowseFromRecord, starts the browse at rec's key (inclusive). 0 when
// neither is asked; HOST_BAD_ARGUMENT without a record; the failure of a
// key value that cannot be stored (the link's error set). The browse is
// reset on failure.
Status pinFromRecord(LinkTable& c, const void* rec, int prefix, uint16_t options) {
  Browse& b = c.t->browse;
  if (prefix == 0 && !(options & kBrowseFromRecord)) return 0;
  if (rec == nullptr) {
    browseReset(c.t);
    return HOST_BAD_ARGUMENT;
  }
  std::vector<SqlValue> vals;
  Status st = imageValues(c.t->layout, b.order, rec, &vals);
  if (st != 0) {
    browseReset(c.t);
    linkSetError(c.l, st, "key value cannot be stored");
    return st;
  }
  b.pinned.assign(vals.begin(), vals.begin() + prefix);
  if (options & kBrowseFromRecord) {
    b.pos = vals;
    b.havePos = true;
    b.inclusive = true;
  }
  return 0;
}

// The leading order columns every row of the browse shares: the `prefix`
// pinned ones and, for a filter pushed down whole, those its equalities
// fix (filterKeyPrefix). A position keeps at least its last order column
// to compare.
void setLeads(Browse& b, const Filter* f, int prefix) {
  const size_t most = b.order.empty() ? 0 : b.order.size() - 1;
  b.pinnedLead = std::min(static_cast<size_t>(prefix), most);
  b.rowLead = b.pinnedLead;
  if (f && b.pushDown && b.complete) {
    std::vector<int32_t> ids;
    for (uint16_t col : b.order) ids.push_back(static_cast<int32_t>(col) + 1);
    const int fixed = filterKeyPrefix(f, ids.data(), static_cast<int>(ids.size()));
    b.rowLead = std::max(b.rowLead, std::min(static_cast<size_t>(fixed), most));
  }
}

}  // namespace

Status checkCompiledFilter(LinkTable& c, const Filter* f) {
  if (filterIsEmpty(f) || fitsTable(c.t->layout, *f->root)) return 0;
  linkSetError(c.l, HOST_BAD_ARGUMENT, "filter was not compiled for table " + c.t->layout.name);
  return HOST_BAD_ARGUMENT;
}

Status compileFilterText(LinkTable& c, const char* filter, FilterHolder* out) {
  if (filter == nullptr || filter[0] == '\0') return 0;
  return compileTableFilter(c.t, c.l, filter, out->out(), nullptr);
}

Status checkBrowseStart(LinkTable& c, uint16_t key, const void* rec, size_t size, int prefix) {
  const Layout& lay = c.t->layout;
  if (key >= lay.keys.size()) return HOST_BAD_ARGUMENT;
  if (prefix < 0 || static_cast<size_t>(prefix) > lay.keys[key].segments.size())
    return HOST_BAD_ARGUMENT;
  if (rec != nullptr) {
    if (Status s = checkSize(c.t, c.l, size)) return s;
  }
  return 0;
}

Status browseStart(LinkTable& c, uint16_t key, const void* rec, size_t size, int prefix,
                   uint16_t options, const Filter* f, FilterHolder* own) {
  if (Status s = checkBrowseStart(c, key, rec, size, prefix)) return s;
  if (filterIsEmpty(f)) f = nullptr;
  browseReset(c.t);
  Browse& b = c.t->browse;
  b.key = key;
  b.ascending = !(options & kBrowseDescending);
  b.pushDown = !(options & kBrowseNoPushDown);
  c.t->layout.orderColumnsInto(key, &b.order);
  b.complete = true;
  if (Status s = pushFilterDown(c, f, prefix)) return s;
  if (Status s = keepFilter(c, f, own)) return s;
  if (Status s = pinFromRecord(c, rec, prefix, options)) return s;
  setLeads(b, f, prefix);
  b.active = true;
  b.generation = c.l->generation;
  return 0;
}

void browseReset(Table* t) {
  Browse& b = t->browse;
  b.clearFilter();
  // Every read starts a browse after its record: the rows of a page, the
  // order columns and the positions keep their storage for the next one.
  // A position's values count only with its flag (havePos, scanHave).
  std::vector<PageRow> page = std::move(b.page);
  std::vector<uint16_t> order = std::move(b.order);
  std::vector<SqlValue> pos = std::move(b.pos), scanPos = std::move(b.scanPos);
  b = Browse{};
  b.page = std::move(page);
  order.clear();
  b.order = std::move(order);
  b.pos = std::move(pos);
  b.scanPos = std::move(scanPos);
}

void browseAfter(Table* t, Link* l, uint16_t key, bool ascending,
                 const std::vector<SqlValue>& pos) {
  LinkTable c{l, t};
  if (browseStart(c, key, nullptr, 0, 0, ascending ? 0 : kBrowseDescending, nullptr, nullptr) != 0)
    return;
  t->browse.pos = pos;
  t->browse.havePos = true;
  t->browse.inclusive = false;
}

}  // namespace host::db
